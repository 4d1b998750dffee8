/*
 * Turns the source tables into standards made up of element symbols and weight percents. The
 * element table is loaded first, because the builders look up atomic weights and oxide counts in
 * it by symbol. Formulas become symbol and count pairs, then percents by mass, with repeated
 * elements summed into one entry, and a shared helper packs each result into a record. The
 * measured tables pass over cells that are not positive numbers and rows left with nothing. A
 * symbol missing from the element table throws.
 */
#include "compositions.h"

#include <cctype>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "common/numtext.h"
#include "csv.h"

namespace standarddb {

namespace {

using orvane::StandardComposition;
using orvane::StandardElement;

// Adds percent of an element to the standard's list, keeping first-seen
// order, so that an element given by two oxides (FeO and Fe2O3) is one row.
void AddPercent(std::vector<std::pair<std::string, double>>& list, const std::string& symbol,
                double percent) {
  for (auto& [s, p] : list) {
    if (s == symbol) {
      p += percent;
      return;
    }
  }
  list.emplace_back(symbol, percent);
}

// Percents arrive as double and are narrowed to float only here, after the sums are made. Each
// element also carries the cation and oxygen counts of its common oxide, whether or not the
// standard is flagged to display as oxide.
StandardComposition MakeStandard(int number, const std::string& name,
                                 const std::string& description, bool oxide,
                                 const std::vector<std::pair<std::string, double>>& percents,
                                 const ElementList& elements) {
  StandardComposition s;
  s.number = static_cast<int16_t>(number);
  s.name = name;
  s.description = description;
  s.displayAsOxide = oxide ? orvane::kTrue : orvane::kFalse;
  for (const auto& [symbol, percent] : percents) {
    const ElementData& e = elements.Of(symbol);
    s.elements.push_back({e.symbol, static_cast<float>(percent), static_cast<int16_t>(e.cations),
                          static_cast<int16_t>(e.oxygens)});
  }
  return s;
}

}  // namespace

ElementList::ElementList(const std::string& path) {
  const std::vector<CsvRow> rows = ReadCsv(path);
  // Row 0 holds the column names, so the size check below counts elements, not lines.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const CsvRow& r = rows[i];
    ElementData e;
    e.z = std::stoi(Field(r, 0));
    e.symbol = Field(r, 1);
    e.weight = NumberField(r, 2);
    e.cations = std::stoi(Field(r, 3));
    e.oxygens = std::stoi(Field(r, 4));
    e.pure = Field(r, 5) == "yes";
    m_elements.push_back(e);
  }
  if (m_elements.size() != 94) throw std::runtime_error(path + " must list elements 1 to 94");
}

// Symbols match exactly, case included. The reference points into m_elements, so it must not
// outlive the list.
const ElementData& ElementList::Of(const std::string& symbol) const {
  for (const ElementData& e : m_elements) {
    if (e.symbol == symbol) return e;
  }
  throw std::runtime_error("unknown element " + symbol);
}

Formula ParseCountedFormula(const std::string& text) {
  Formula f;
  std::istringstream in(text);
  // The classic locale keeps the decimal point a dot, whatever global locale is set.
  in.imbue(std::locale::classic());
  std::string symbol;
  double count = 0;
  while (in >> symbol >> count) f.emplace_back(symbol, count);
  return f;
}

Formula ParseChemicalFormula(const std::string& text) {
  Formula f;
  std::size_t i = 0;
  while (i < text.size()) {
    // The cast is needed because a negative char passed to isupper is undefined. The loops below
    // consume the letters and digits of a symbol, so anything else, such as a bracket or a decimal
    // point, ends up here and throws.
    if (!std::isupper(static_cast<unsigned char>(text[i]))) {
      throw std::runtime_error("bad formula " + text);
    }
    std::string symbol(1, text[i++]);
    while (i < text.size() && std::islower(static_cast<unsigned char>(text[i])))
      symbol += text[i++];
    std::string digits;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
      digits += text[i++];
    // No digits means one atom: "PO4" gives P 1 and O 4. A symbol written twice stays as two
    // entries, which FormulaPercents merges.
    f.emplace_back(symbol, digits.empty() ? 1.0 : orvane::ParseNumber(digits).value_or(1.0));
  }
  return f;
}

std::vector<std::pair<std::string, double>> FormulaPercents(const Formula& formula,
                                                            const ElementList& elements) {
  // Two passes, because each share needs the total mass first. SiO2 with weights 28.086 and 15.999
  // has mass 60.084, giving Si 46.74 and O 53.26. An empty formula gives an empty list without
  // dividing.
  double mass = 0;
  for (const auto& [symbol, n] : formula) mass += n * elements.Of(symbol).weight;
  std::vector<std::pair<std::string, double>> percents;
  for (const auto& [symbol, n] : formula) {
    AddPercent(percents, symbol, 100.0 * n * elements.Of(symbol).weight / mass);
  }
  return percents;
}

std::vector<StandardComposition> PureElements(const ElementList& elements) {
  std::vector<StandardComposition> out;
  for (const ElementData& e : elements.All()) {
    // Standards are numbered by z, so an element not marked pure leaves a gap instead of shifting
    // later ones.
    if (!e.pure) continue;
    out.push_back(MakeStandard(e.z, e.symbol, e.symbol + " metal or element, pure", false,
                               {{e.symbol, 100.0}}, elements));
  }
  return out;
}

std::vector<StandardComposition> Compounds(const std::string& path, const ElementList& elements) {
  std::vector<StandardComposition> out;
  const std::vector<CsvRow> rows = ReadCsv(path);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const CsvRow& r = rows[i];
    const Formula formula = ParseCountedFormula(Field(r, 2));
    // The standard number comes from the table itself here, not from a running count.
    out.push_back(MakeStandard(std::stoi(Field(r, 0)), Field(r, 1), Field(r, 4), Field(r, 3) == "1",
                               FormulaPercents(formula, elements), elements));
  }
  return out;
}

std::vector<StandardComposition> MineralStandards(const std::string& path,
                                                  const ElementList& elements, int first) {
  const std::vector<CsvRow> rows = ReadCsv(path);
  if (rows.size() < 2) throw std::runtime_error(path + " has no element columns");
  const CsvRow& header = rows[0];
  // Columns: name, sum, file number, location, source, two comments, then
  // H2O and the element columns.
  constexpr std::size_t kFirstValue = 7;
  std::vector<StandardComposition> out;
  int number = first;
  // Row 0 names the columns and row 1 is passed over, so data begins at row 2.
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const CsvRow& r = rows[i];
    std::vector<std::pair<std::string, double>> percents;
    for (std::size_t c = kFirstValue; c < header.size(); ++c) {
      double fraction = 0;
      // Text such as "ND" counts as an absent element. Field gives "" past the end of a short row,
      // so missing cells are skipped the same way.
      if (!PlainNumber(Field(r, c), fraction) || fraction <= 0) continue;
      const std::string column = Field(header, c);
      if (column == "H2O") {
        // Water is split into its elements: a fraction of 0.05 adds about 0.56 percent H and 4.44
        // percent O, merged with any O of the same row.
        for (const auto& [s, p] : FormulaPercents(ParseChemicalFormula("H2O"), elements)) {
          AddPercent(percents, s, fraction * p);
        }
      } else {
        AddPercent(percents, column, 100.0 * fraction);
      }
    }
    if (percents.empty()) continue;
    std::string description = Field(r, 4);
    for (std::size_t c : {std::size_t{5}, std::size_t{6}}) {
      const std::string note = Field(r, c);
      if (!note.empty()) description += (description.empty() ? "" : "; ") + note;
    }
    // The number advances only for a kept row, so skipped rows leave no gaps, but a row inserted
    // midway renumbers those after it.
    out.push_back(MakeStandard(number++, Field(r, 0), description, false, percents, elements));
  }
  return out;
}

std::vector<StandardComposition> SmithsonianStandards(const std::string& path,
                                                      const ElementList& elements, int first) {
  const std::vector<CsvRow> rows = ReadCsv(path);
  if (rows.empty()) throw std::runtime_error(path + " is empty");
  const CsvRow& header = rows[0];
  constexpr std::size_t kFirstValue = 4;  // name, catalog number, EZID, IGSN
  std::vector<StandardComposition> out;
  int number = first;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const CsvRow& r = rows[i];
    std::vector<std::pair<std::string, double>> percents;
    for (std::size_t c = kFirstValue; c < header.size(); ++c) {
      std::string column = Field(header, c);
      double value = 0;
      if (!PlainNumber(Field(r, c), value) || value <= 0) continue;
      // Adsorbed water, an undefined rare-earth sum and the totals are not
      // compositions of the standard.
      if (column == "H2O-" || column == "REE2O3" || column == "Subtotal" || column == "Total") {
        continue;
      }
      // Read as written, "Co2" would mean two cobalt atoms, and "nB2O5" would throw at its
      // lowercase first letter.
      if (column == "Co2") column = "CO2";
      if (column == "nB2O5") column = "Nb2O5";
      const Formula formula = ParseChemicalFormula(column);
      for (const auto& [s, p] : FormulaPercents(formula, elements)) {
        // Cells are weight percents of the column's formula: SiO2 at 50 adds about 23.4 Si and
        // 26.6 O. Oxygen from all oxide columns gathers in one entry.
        AddPercent(percents, s, value * p / 100.0);
      }
    }
    if (percents.empty()) continue;
    const std::string description =
        "Smithsonian microbeam standard " + Field(r, 1) + " (IGSN " + Field(r, 3) + ")";
    out.push_back(MakeStandard(number++, Field(r, 0), description, true, percents, elements));
  }
  return out;
}

}  // namespace standarddb
