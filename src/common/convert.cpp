/*
 * Converts compositions between weight, atomic, oxide and electron bases, and derives oxygen,
 * charge balance and mineral end-members from them. The conversions of whole arrays go through
 * Normalise, which computes every term and fraction before WriteAll stores any, and they use the
 * caller's atomic weights. The conversions that take symbols look the weights up in Tables()
 * instead. ConvertElmToOxd is the base of the three oxygen calculations, which take the oxygen of
 * a cation as its oxide weight less its element weight. ConvertMinerals rewrites the display
 * values of the analysis in place.
 */
#include "common/convert.h"

#include <array>
#include <iterator>
#include <vector>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"

namespace orvane {

namespace {

constexpr int kOxygen = 8;
// Fluorine, chlorine, bromine and iodine.
constexpr int kHalogens[] = {9, 17, 35, 53};

// First of entries 1..n of list equal to symbol (trimmed, case-insensitive);
// 0 when absent. A blank symbol names nothing and is never found, not even
// in a list with unfilled entries.
int16_t Position(int n, std::string_view symbol, View1<const std::string> list) {
  if (Trim(symbol).empty()) return 0;
  return IPOS1(static_cast<int16_t>(n), symbol, list);
}

// Atomic number of the element with this symbol, 0 when it is none.
int16_t ElementOf(std::string_view symbol) {
  return Position(MAXELM, symbol, Tables().ElementSymbols);
}

double AtomicWeight(int z) { return Tables().AtomicWeights[z]; }

// Writes computed values to the caller's array once all of them exist.
void WriteAll(int n, const std::vector<float>& values, View1<float> out) {
  // The size is checked before the first write, so an array that is too short is left as it was.
  if (n > out.Count()) RunTimeError(kSubscriptOutOfRange);
  for (int i = 1; i <= n; ++i) out[i] = values[static_cast<std::size_t>(i)];
}

// Values term(i), i = 1..n, normalised by their sum. zeroSumWarning names
// the procedure that refuses a zero sum; without it a zero sum gives zeros.
template <class Term>
void Normalise(int n, Term term, const char* zeroSumWarning, View1<float> out) {
  // A negative n counts as 0, which gives a zero sum and so a warning when a procedure is named.
  const int count = n > 0 ? n : 0;
  std::vector<double> terms(static_cast<std::size_t>(count) + 1, 0.0);
  double sum = 0.0;
  for (int i = 1; i <= count; ++i) {
    terms[static_cast<std::size_t>(i)] = term(i);
    sum += terms[static_cast<std::size_t>(i)];
  }
  Finite(sum);
  // Negative terms can cancel to 0 as well, so a zero sum does not mean that every term is 0.
  if (sum == 0.0 && zeroSumWarning != nullptr)
    Warn(zeroSumWarning, "Sum of concentrations is zero");

  // Fractions are collected apart from out, so out may be one of the input arrays and an overflow
  // midway changes nothing. Terms 2 and 6 give 0.25 and 0.75.
  std::vector<float> fractions(static_cast<std::size_t>(count) + 1, 0.0f);
  if (sum != 0.0)
    for (int i = 1; i <= count; ++i)
      fractions[static_cast<std::size_t>(i)] = ToSingle(terms[static_cast<std::size_t>(i)] / sum);
  WriteAll(count, fractions, out);
}

// Electron fractions with the atomic number raised to e.
void ElectronFractions(const char* procedure, int n, double e, View1<const float> Z,
                       View1<const float> A, View1<const float> c, View1<float> out) {
  // With e = 1, rounded weights and 50 percent each of oxygen (8, 16) and silicon (14, 28), both
  // terms are 25 and both fractions 0.5. A zero atomic weight raises "Division by zero".
  Normalise(
      n, [&](int i) { return Div(Pow(Z[i], e) * c[i], A[i]); }, procedure, out);
}

}  // namespace

// Scales the element's weight by oxide weight over cation weight. With rounded weights, SiO2 has
// 28 of silicon in 60 of oxide, so 28 percent Si becomes 60 percent oxide. An unknown symbol gives
// 0, and zero cations raise "Division by zero".
float ConvertElmToOxd(float wt, std::string_view symbol, int16_t cations, int16_t oxygens) {
  return Trap("ConvertElmToOxd", [&]() -> float {
    const int z = ElementOf(symbol);
    if (z == 0) return 0.0f;
    const double cationWeight = AtomicWeight(z) * cations;
    const double oxideWeight = cationWeight + AtomicWeight(kOxygen) * oxygens;
    return ToSingle(Div(wt * oxideWeight, cationWeight));
  });
}

// The inverse ratio of ConvertElmToOxd: 60 percent SiO2 gives back 28 percent Si with rounded
// weights.
float ConvertOxdToElm(float oxd, std::string_view symbol, int16_t cations, int16_t oxygens) {
  return Trap("ConvertOxdToElm", [&]() -> float {
    const int z = ElementOf(symbol);
    if (z == 0) return 0.0f;
    const double cationWeight = AtomicWeight(z) * cations;
    // An oxide without cations has no element to give back.
    if (cationWeight == 0.0) RunTimeError(kDivisionByZero);
    const double oxideWeight = cationWeight + AtomicWeight(kOxygen) * oxygens;
    return ToSingle(Div(oxd * cationWeight, oxideWeight));
  });
}

void ConvertWeightToAtomic(int16_t n, View1<const float> A, View1<const float> wt,
                           View1<float> out) {
  Trap("ConvertWeightToAtomic", [&] {
    // Passing no procedure name makes a composition of zeros come back as zeros instead of a
    // warning.
    Normalise(
        n, [&](int i) { return Div(wt[i], A[i]); }, nullptr, out);
  });
}

float ConvertChargeBalance(int16_t n, View1<const float> A, View1<const float> wt,
                           View1<const float> charge) {
  return Trap("ConvertChargeBalance", [&]() -> float {
    // The local array holds MAXCHAN fractions, so a larger n is refused before any input is read.
    if (n > MAXCHAN) RunTimeError(kSubscriptOutOfRange);
    Array1<float, MAXCHAN> fractions;
    ConvertWeightToAtomic(n, A, wt, fractions);
    double balance = 0.0;
    // Charges are weighted by atomic fraction: equal atoms of charge +1 and -1 give 0.5 - 0.5 = 0.
    // A positive result means too little negative charge.
    for (int i = 1; i <= n; ++i) balance += static_cast<double>(fractions[i]) * charge[i];
    return ToSingle(balance);
  });
}

void ConvertWeightToElectron(int16_t n, View1<const float> Z, View1<const float> A,
                             View1<const float> c, View1<float> out) {
  // A zero sum is refused here with a warning under this procedure's name, unlike in
  // ConvertWeightToAtomic.
  Trap("ConvertWeightToElectron",
       [&] { ElectronFractions("ConvertWeightToElectron", n, 1.0, Z, A, c, out); });
}

void ConvertWeightToElectron2(int16_t n, float e, View1<const float> Z, View1<const float> A,
                              View1<const float> c, View1<float> out) {
  Trap("ConvertWeightToElectron2",
       [&] { ElectronFractions("ConvertWeightToElectron2", n, e, Z, A, c, out); });
}

void ConvertElectronToWeight(int16_t n, View1<const float> Z, View1<const float> e,
                             View1<const float> A, View1<float> out) {
  Trap("ConvertElectronToWeight", [&] {
    // Undoes the weighting of ConvertWeightToElectron with e x A / Z. The results are fractions
    // that sum to 1, not percents, and a zero atomic number raises "Division by zero".
    Normalise(
        n, [&](int i) { return Div(static_cast<double>(e[i]) * A[i], Z[i]); }, nullptr, out);
  });
}

float ConvertHalogensToOxygen(int16_t n, View1<const std::string> symbols, View1<const float> wt) {
  return Trap("ConvertHalogensToOxygen", [&]() -> float {
    double oxygen = 0.0;
    for (int z : kHalogens) {
      // Position returns the first match, so a halogen measured on two channels counts once, with
      // the first channel's weight.
      const int16_t ip = Position(n, Tables().ElementSymbols[z], symbols);
      if (ip == 0) continue;
      // One oxygen (charge -2) stands for two halogen atoms (charge -1).
      const float perHalogen = ToSingle(Div(AtomicWeight(kOxygen), 2.0 * AtomicWeight(z)));
      // For fluorine with rounded weights the factor is 16 / 38 = 0.421, so 10 percent F stands
      // for 4.21 percent oxygen.
      oxygen += static_cast<double>(wt[ip]) * perHalogen;
    }
    return ToSingle(oxygen);
  });
}

float ConvertAtomToWeight(int16_t n, int16_t k, View1<const float> atoms,
                          View1<const std::string> symbols) {
  return Trap("ConvertAtomToWeight", [&]() -> float {
    const int zk = ElementOf(symbols[k]);
    // An unknown element k returns 0 before the sum is formed, so it never leads to the warning
    // below.
    if (zk == 0) return 0.0f;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      const int z = ElementOf(symbols[i]);
      // Entries with unknown symbols are left out of the sum, and the others are normalised
      // without them.
      if (z != 0) sum += static_cast<double>(atoms[i]) * AtomicWeight(z);
    }
    Finite(sum);
    if (!(sum > 0.0))
      Warn("ConvertAtomToWeight", "Bad atomic or formula sum = " + NumText(ToSingle(sum)));
    // One Si and two O atoms, with rounded weights, sum to 28 + 32 = 60, so Si is 46.67 weight
    // percent.
    return ToSingle(100.0 * atoms[k] * AtomicWeight(zk) / sum);
  });
}

float ConvertWeightToAtom(int16_t n, int16_t k, View1<const float> wt,
                          View1<const std::string> symbols) {
  return Trap("ConvertWeightToAtom", [&]() -> float {
    const int zk = ElementOf(symbols[k]);
    if (zk == 0) return 0.0f;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      const int z = ElementOf(symbols[i]);
      if (z != 0) sum += Div(wt[i], AtomicWeight(z));
    }
    Finite(sum);
    // The negated test refuses a negative sum as well as zero.
    if (!(sum > 0.0)) Warn("ConvertWeightToAtom", "Bad atomic sum = " + NumText(ToSingle(sum)));
    // The result is atomic percent, the reverse of ConvertAtomToWeight: 46.67 percent Si and 53.33
    // percent O give 1.667 and 3.333, so Si is 33.3.
    return ToSingle(100.0 * Div(wt[k], AtomicWeight(zk)) / sum);
  });
}

float ConvertOxygenFromCations(const SampleRecord& sample) {
  return Trap("ConvertOxygenFromCations", [&]() -> float {
    double oxygen = 0.0;
    for (int i = 1; i <= sample.LastChan; ++i) {
      // Oxygen's own channel is passed over, since only the oxygen bound to the other channels is
      // summed.
      if (i == sample.OxygenChannel) continue;
      const float wt = sample.ElmPercent[i];
      // With rounded weights, 28 percent Si as SiO2 adds 60 - 28 = 32 percent oxygen.
      oxygen += static_cast<double>(
                    ConvertElmToOxd(wt, sample.Symbol[i], sample.NumCat[i], sample.NumOxd[i])) -
                wt;
    }
    return ToSingle(oxygen);
  });
}

float ConvertOxygenFromCations2(int16_t line, const AnalysisRecord& analysis,
                                const SampleRecord& sample) {
  return Trap("ConvertOxygenFromCations2", [&]() -> float {
    double oxygen = 0.0;
    for (int i = 1; i <= sample.LastChan; ++i) {
      if (i == sample.OxygenChannel) continue;
      // Same sum as ConvertOxygenFromCations, but over one data line's weights; the sample
      // supplies only the symbols and the oxide formulas. The line matrix must have been
      // dimensioned by InitStandards.
      const float wt = analysis.LineWeights(line, i);
      oxygen += static_cast<double>(
                    ConvertElmToOxd(wt, sample.Symbol[i], sample.NumCat[i], sample.NumOxd[i])) -
                wt;
    }
    return ToSingle(oxygen);
  });
}

float ConvertTotalToExcess(const SampleRecord& s1, const SampleRecord& s2) {
  return Trap("ConvertTotalToExcess", [&]() -> float {
    const std::string& oxygenSymbol = Tables().ElementSymbols[kOxygen];
    const int16_t ox = Position(s2.LastChan, oxygenSymbol, s2.Symbol);
    // Without an oxygen channel in s2 there is nothing to compare, and the result is 0.
    if (ox == 0) return 0.0f;
    const float measured = s2.ElmPercent[ox];
    // In this mode the measured oxygen is returned whole, with nothing deducted for cations.
    if (s1.OxideOrElemental == 2) return measured;

    // Oxygen taken by the cations; oxygen itself takes none.
    double taken = 0.0;
    for (int i = 1; i <= s2.LastChan; ++i) {
      if (SameText(s2.Symbol[i], oxygenSymbol)) continue;
      // The oxide formula of s1 takes precedence, matched by symbol because the two samples may
      // order their channels differently; s2's own formula serves for elements s1 lacks.
      const int16_t j = Position(s1.LastChan, s2.Symbol[i], s1.Symbol);
      const int16_t cations = j != 0 ? s1.NumCat[j] : s2.NumCat[i];
      const int16_t oxygens = j != 0 ? s1.NumOxd[j] : s2.NumOxd[i];
      const float wt = s2.ElmPercent[i];
      taken += static_cast<double>(ConvertElmToOxd(wt, s2.Symbol[i], cations, oxygens)) - wt;
    }
    // The difference keeps its sign: 35 percent measured against 32 taken gives 3, and 30 measured
    // gives -2.
    return ToSingle(measured - taken);
  });
}

namespace {

// Mineral end-members: the elements whose values (in the display basis)
// are normalised to 100, in slot order, and whether the slots after them
// up to 4 are cleared.
struct EndMemberSet {
  int16_t mineralFlag;
  const char* caption;
  int count;
  std::array<int, 4> elements;  // atomic numbers
  bool clearRemaining;
};

constexpr EndMemberSet kEndMemberSets[] = {
    {1, "olivine: forsterite (Mg), fayalite (Fe)", 2, {12, 26}, true},
    {2, "feldspar: albite (Na), anorthite (Ca), orthoclase (K)", 3, {11, 20, 19}, true},
    {3, "pyroxene: wollastonite (Ca), enstatite (Mg), ferrosilite (Fe)", 3, {20, 12, 26}, true},
    {4,
     "garnet: grossular (Ca), pyrope (Mg), almandine (Fe), spessartine (Mn)",
     4,
     {20, 12, 26, 25},
     true},
    {5, "garnet: Al, Fe, Cr sites", 3, {13, 26, 24}, false},
};

// ConvertMinerals finds a set by indexing with MineralFlag - 1, so a row added out of order would
// silently select the wrong mineral. This check stops the build instead.
constexpr bool EndMemberSetsInFlagOrder() {
  int flag = 1;
  for (const auto& set : kEndMemberSets)
    if (set.mineralFlag != flag++) return false;
  return true;
}
static_assert(EndMemberSetsInFlagOrder(), "end-member set i must have MineralFlag i");

// One line's end-members, held back until all lines have been computed.
struct LineEndMembers {
  int line;
  std::array<float, 4> percent;
};

}  // namespace

void ConvertMinerals(AnalysisRecord& analysis, const SampleRecord& sample) {
  Trap("ConvertMinerals", [&] {
    const int flag = sample.MineralFlag;
    // A flag outside the table, 0 included, leaves the analysis unchanged.
    if (flag < 1 || flag > static_cast<int>(std::size(kEndMemberSets))) return;
    const EndMemberSet& set = kEndMemberSets[flag - 1];

    std::array<int16_t, 4> channel{};
    for (int s = 0; s < set.count; ++s)
      channel[s] =
          Position(sample.LastChan, Tables().ElementSymbols[set.elements[s]], sample.Symbol);

    // The end-members overwrite slots that may hold the very values they
    // are computed from, so every line is computed before any is written.
    std::vector<LineEndMembers> results;
    for (int j = 1; j <= sample.Datarows; ++j) {
      // Lines whose status is not set are neither computed nor written, so they keep their display
      // values.
      if (!IsSet(sample.LineStatus[j])) continue;
      std::array<double, 4> value{};
      double sum = 0.0;
      for (int s = 0; s < set.count; ++s) {
        if (channel[s] != 0) value[s] = analysis.LineConverted(j, channel[s]);
        sum += value[s];
      }
      // One line without a positive sum fails the whole conversion; nothing has been written by
      // then, so every line still has its old values.
      if (!(sum > 0.0))
        Warn("ConvertMinerals", "Zero sum on line " + NumText(sample.LineNumber[j]));
      // For olivine, Mg 1.8 and Fe 0.2 sum to 2 and give 90 and 10 percent.
      LineEndMembers r{j, {}};
      // An element the sample lacks is an end-member of 0 percent.
      for (int s = 0; s < set.count; ++s) r.percent[s] = ToSingle(100.0 * value[s] / sum);
      results.push_back(r);
    }

    for (const auto& r : results) {
      // Results go to slots 1 up to the set's count, whatever elements those channels measure:
      // forsterite is in slot 1 even when Mg was on channel 5.
      for (int s = 0; s < set.count; ++s) analysis.LineConverted(r.line, s + 1) = r.percent[s];
      // Olivine clears slots 3 and 4; the Al, Fe, Cr set leaves slot 4 as it was.
      if (set.clearRemaining)
        for (int s = set.count; s < 4; ++s) analysis.LineConverted(r.line, s + 1) = 0.0f;
    }
  });
}

}  // namespace orvane
