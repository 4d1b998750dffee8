// Composition conversions between the bases analysts use: element and
// oxide weight percent, atomic fractions, electron fractions, the oxygen
// equivalent of the halogens, the oxygen carried by the cations, excess
// oxygen, the charge balance and mineral end-members.
//
// Atomic weights A(el) come from the element table (Tables()): the element
// is found by its symbol among all MAXELM ElementSymbols, trimmed and
// without regard to letter case; oxygen is element 8. Weight percents and
// fractions are 32-bit floats; sums are formed in 64-bit and rounded once.
//
// Every conversion throws OrvaneError titled with its own name when it
// fails: a zero number of cations, atomic weight or atomic number met as a
// divisor is "Division by zero", a result beyond the 32-bit range
// "Overflow". A sum stops at its first failure, and output arrays are
// written only when the whole conversion has succeeded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/analysis_record.h"
#include "common/one_based_view.h"
#include "common/sample_record.h"

namespace orvane {

// Element weight percent to the weight percent of its oxide El(cations)
// O(oxygens): wt * (A(el) * cations + A(O) * oxygens) / (A(el) * cations).
// 0 when the symbol is no element.
float ConvertElmToOxd(float wt, std::string_view symbol, int16_t cations, int16_t oxygens);

// The reverse: oxd * A(el) * cations / (A(el) * cations + A(O) * oxygens).
float ConvertOxdToElm(float oxd, std::string_view symbol, int16_t cations, int16_t oxygens);

// Atomic fractions of elements 1..n from weight percents and atomic
// weights: out(i) = (wt(i) / A(i)) / sum of wt(j) / A(j); all 0 when the
// sum is 0.
void ConvertWeightToAtomic(int16_t n, View1<const float> A, View1<const float> wt,
                           View1<float> out);

// Net charge per atom: the sum of atomic fraction(i) * charge(i), 0 for a
// neutral composition. n is at most MAXCHAN.
float ConvertChargeBalance(int16_t n, View1<const float> A, View1<const float> wt,
                           View1<const float> charge);

// Electron fractions: out(i) = Z(i) * c(i) / A(i) / sum over j. A zero sum
// is the warning "Sum of concentrations is zero".
void ConvertWeightToElectron(int16_t n, View1<const float> Z, View1<const float> A,
                             View1<const float> c, View1<float> out);
// The same with the atomic number raised to an exponent:
// out(i) = Z(i)^e * c(i) / A(i) / sum over j (the atomic-number correction
// weights by Z^0.85).
void ConvertWeightToElectron2(int16_t n, float e, View1<const float> Z, View1<const float> A,
                              View1<const float> c, View1<float> out);
// Electron fractions back to weight fractions:
// out(i) = e(i) * A(i) / Z(i) / sum over j; all 0 when the sum is 0.
void ConvertElectronToWeight(int16_t n, View1<const float> Z, View1<const float> e,
                             View1<const float> A, View1<float> out);

// Oxygen equivalent of the halogens F, Cl, Br and I among symbols(1..n):
// each halogen X present adds wt(X) * A(O) / (2 * A(X)), the oxygen that
// the halogen replaces charge for charge.
float ConvertHalogensToOxygen(int16_t n, View1<const std::string> symbols, View1<const float> wt);

// Weight percent of element k in a formula of atoms(1..n) of symbols(1..n):
// 100 * atoms(k) * A(k) / sum of atoms(i) * A(i). Symbols that are no
// element are skipped; 0 when symbol k is none. A sum of 0 or less is the
// warning "Bad atomic or formula sum = " with the sum.
float ConvertAtomToWeight(int16_t n, int16_t k, View1<const float> atoms,
                          View1<const std::string> symbols);
// Atomic percent of element k from weight percents:
// 100 * (wt(k) / A(k)) / sum of wt(i) / A(i), symbols that are no element
// skipped; a sum of 0 or less is the warning "Bad atomic sum = " with it.
float ConvertWeightToAtom(int16_t n, int16_t k, View1<const float> wt,
                          View1<const std::string> symbols);

// Oxygen carried by the cations of the sample's channels 1..LastChan (its
// oxygen channel excepted) at their oxide stoichiometry (NumCat, NumOxd).
float ConvertOxygenFromCations(const SampleRecord& sample);
// The same for data line `line` from the analysis record's LineWeights.
float ConvertOxygenFromCations2(int16_t line, const AnalysisRecord& analysis,
                                const SampleRecord& sample);

// Excess oxygen of s2: its oxygen weight percent less the oxygen that every
// cation takes at its stoichiometry. The cations and oxygens of each
// element are those of s1's channel of the same element, or s2's own when
// s1 has none. 0 when s2 holds no oxygen; s2's oxygen itself when s1 is
// elemental (OxideOrElemental 2).
float ConvertTotalToExcess(const SampleRecord& s1, const SampleRecord& s2);

// Mineral end-members of every good data line, by the sample's MineralFlag,
// from and into the analysis record's LineConverted (slots 1 to 4):
// 1 olivine (Fo, Fa), 2 feldspar (Ab, An, Or), 3 pyroxene (Wo, En, Fs),
// 4 garnet (Ca, Mg, Fe, Mn), 5 garnet (Al, Fe, Cr), in percent of their
// sum. A line whose sum is 0 or less is the warning "Zero sum on line "
// with its number, and no line is changed.
void ConvertMinerals(AnalysisRecord& analysis, const SampleRecord& sample);

}  // namespace orvane
