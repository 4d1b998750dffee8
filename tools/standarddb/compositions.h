// The compositions of STANDARD.MDB: pure elements, stoichiometric
// compounds, and the measured mineral, glass and alloy standards of the
// two public tables, as element weight percents.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "probedb/standard_db.h"

namespace standarddb {

struct ElementData {
  int z = 0;
  std::string symbol;
  double weight = 0;  // atomic weight
  int cations = 0;    // of the element's common oxide
  int oxygens = 0;
  bool pure = false;  // written as a pure-element standard
};

class ElementList {
 public:
  explicit ElementList(const std::string& path);
  const ElementData& Of(const std::string& symbol) const;
  const std::vector<ElementData>& All() const { return m_elements; }

 private:
  std::vector<ElementData> m_elements;
};

// Element symbol and count pairs.
using Formula = std::vector<std::pair<std::string, double>>;

// "Si 1 O 2": symbols and counts separated by blanks.
Formula ParseCountedFormula(const std::string& text);
// "Al2O3", "PO4": a chemical formula without brackets.
Formula ParseChemicalFormula(const std::string& text);

// Weight percents of each element of the formula, in formula order.
std::vector<std::pair<std::string, double>> FormulaPercents(const Formula& formula,
                                                            const ElementList& elements);

// The standards of each source, numbered from first on.
std::vector<orvane::StandardComposition> PureElements(const ElementList& elements);
std::vector<orvane::StandardComposition> Compounds(const std::string& path,
                                                   const ElementList& elements);
std::vector<orvane::StandardComposition> MineralStandards(const std::string& path,
                                                          const ElementList& elements, int first);
std::vector<orvane::StandardComposition> SmithsonianStandards(const std::string& path,
                                                              const ElementList& elements,
                                                              int first);

}  // namespace standarddb
