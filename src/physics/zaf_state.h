// The matrix-correction engine state: everything the ZAF and phi(rho-z)
// models know about the sample being corrected.
//
// Conventions (every model of the engine follows them):
//  - Per-element arrays run 1..MAXCHAN1. Entries 1..ElementCount are the
//    sample's channels in channel order (analysed channels first, then the
//    specified ones); in oxide mode entry ElementCount + 1 is the oxygen
//    appended by cation stoichiometry.
//  - A pair subscript (i, j) names the emitting element i first and the
//    matrix element j second: MACs(i, j) is the coefficient of i's line in
//    absorber j. Line and edge tables are subscripted (line or edge, element).
//  - Energies are keV, mass absorption coefficients cm2/g, concentrations
//    mass fractions. Values are stored as 32-bit floats and computed with
//    64-bit intermediates.
//
// The set-up operations of the engine replace the whole state for each new
// sample; the model operations read it and write their results into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "physics/empirical.h"
#include "physics/xray_files.h"
#include "physics/zaf_log.h"

namespace orvane {

// Line codes held in ZAFRecord::XrayIndexes.
inline constexpr int16_t kLineOxygen = 0;  // oxygen appended by stoichiometry (last matrix element)
inline constexpr int16_t kLineKa = 1;      // 1..6: a measured line, index into XraySymbols
inline constexpr int16_t kLineKb = 2;
inline constexpr int16_t kLineLa = 3;
inline constexpr int16_t kLineLb = 4;
inline constexpr int16_t kLineMa = 5;
inline constexpr int16_t kLineMb = 6;
inline constexpr int16_t kLineNone = 7;       // no measured line; after re-coding: by difference
inline constexpr int16_t kLineSpecified = 8;  // specified concentration
inline constexpr int16_t kLineStoichiometric = 9;  // calculated by stoichiometry to oxygen
inline constexpr int16_t kLineRelative = 11;       // calculated relative to another element

// Codes 1..6 are emitting lines; every element, whatever its code, is part
// of the matrix.
constexpr bool IsMeasuredLine(int code) { return code >= kLineKa && code <= kLineMb; }
constexpr bool IsBetaLine(int code) {
  return code == kLineKb || code == kLineLb || code == kLineMb;
}

// Edge codes of EdgeEnergies: 1 K, 2..4 L1..L3, 5..9 M1..M5.
inline constexpr int16_t kEdgeK = 1;
inline constexpr int16_t kEdgeL2 = 3;
inline constexpr int16_t kEdgeL3 = 4;
inline constexpr int16_t kEdgeM4 = 8;
inline constexpr int16_t kEdgeM5 = 9;

// The edge whose ionisation emits a line: Ka, Kb K; La L3; Lb L2; Ma M5; Mb M4.
constexpr int16_t EdgeOfLine(int line) {
  constexpr int16_t edges[] = {kEdgeK, kEdgeK, kEdgeL3, kEdgeL2, kEdgeM5, kEdgeM4};
  return edges[line - 1];
}

struct ZAFRecord {
  int16_t Number = 0;              // line, standard or composition number of the reports
  int16_t ElementCount = 0;        // channels, analysed and specified
  int16_t MatrixElementCount = 0;  // ElementCount, plus 1 with appended oxygen
  int16_t Iterations = 0;          // passes of the current calculation
  float Total = 0.0f;              // running sum of mass fractions during a pass

  Array1<float, MAXCHAN1> TakeOffCosecants;  // 1 / sin(take-off)
  Array1<float, MAXCHAN1> KiloVolts;         // beam energy E0 for the element's line, kV
  Array1<float, MAXCHAN1> OxideFactors;      // oxygen mass per unit mass of the element
  Array1<int16_t, MAXCHAN1> XrayIndexes;     // line codes above
  Array1<float, MAXCHAN1> AtomicNumbers;
  Array1<float, MAXCHAN1> AtomicWeights;
  Array1<float, MAXCHAN1> Concentrations;           // mass fractions
  Array1<float, MAXCHAN1> KRatios;                  // against the pure element
  Array1<float, MAXCHAN1> PureAbsorptionFactors;    // 1 / f(chi) in the pure element
  Array1<float, MAXCHAN1> SampleAbsorptionFactors;  // 1 / f(chi) in the sample

  Matrix1<float, MAXRAY, MAXCHAN1> LineEnergies;        // (line, element), keV
  Matrix1<float, MAXRAY, MAXCHAN1> FluorescenceYields;  // (line, element)
  Matrix1<float, MAXEDG, MAXCHAN1> EdgeEnergies;        // (edge, element), keV

  Array1<float, MAXCHAN1> CriticalEnergies;    // edge energy Ec of the element's line, keV
  Array1<float, MAXCHAN1> Overvoltages;        // U0 = E0 / Ec
  Array1<float, MAXCHAN1> FluorescenceRatios;  // characteristic fluorescence F

  Matrix1<float, MAXCHAN1, MAXCHAN1> MACs;                // (emitter, absorber), cm2/g
  Matrix1<float, MAXCHAN1, MAXCHAN1> BackscatterFactors;  // R (emitter, matrix element)
  Matrix1<float, MAXCHAN1, MAXCHAN1> StoppingPowers;      // S (emitter, matrix element)

  // After a sample pass the sample's R and S of each line; the engine then
  // turns them into R(pure) / R(sample) and S(sample) / S(pure).
  Array1<float, MAXCHAN1> BackscatterCorrections;
  Array1<float, MAXCHAN1> StoppingPowerCorrections;
  Array1<float, MAXCHAN1> AtomicNumberCorrections;

  bool operator==(const ZAFRecord&) const = default;
};

// Work values of the models; they follow the state's lifecycle (replaced by
// every set-up, mode 0 fills what the sample passes reuse).
struct ZAFModelWork {
  // Atomic-number correction.
  Array1<float, MAXCHAN1> BackscatterCoefficients;        // eta of each element as a pure element
  Array1<float, MAXCHAN1> SampleBackscatterCoefficients;  // eta of the sample (same for all)
  Array1<float, MAXCHAN1> IonizationPotentials;           // J of each element, keV
  float SampleZOverA = 0.0f;                              // sum of C Z / A
  float SampleIonizationPotential = 0.0f;                 // keV
  Array1<float, MAXCHAN1> PapMExponents;      // exponent m of the ionisation cross-section
  Array1<float, MAXCHAN1> PapShellFactors;    // shell factor of the PAP stopping power
  Array1<float, MAXCHAN1> LoveScottIFactors;  // I(U0) of the Love-Scott backscatter factor
  Array1<float, MAXCHAN1> LoveScottGFactors;  // G(U0)

  // Absorption and phi(rho-z).
  Array1<float, MAXCHAN1> PhilibertH;             // h of each matrix element
  Array1<float, MAXCHAN1> AbsorptionSigmas;       // Lenard sigma or Heinrich gamma of the emitter
  Matrix1<float, MAXCHAN1, MAXCHAN1> MeanDepths;  // (matrix element, emitter)
  Array1<float, MAXCHAN1> PhiRhoZAreas;           // area under phi(rho-z) of each line

  // Characteristic fluorescence, indexed (analysed element j, exciter k).
  Matrix1<int16_t, MAXCHAN1, MAXCHAN1> FluTyp;         // excitation type, 0 for none
  Matrix1<float, MAXCHAN1, MAXCHAN1> LinWt;            // relative weight of the type
  Matrix1<float, MAXCHAN1, MAXCHAN1> FluYld;           // yield of k's exciting line
  Array1<float, MAXCHAN1> JmpFac;                      // (r - 1) / r of j's absorption edge
  Matrix1<float, MAXCHAN1, MAXCHAN1> FluOvervoltages;  // E0 of j / edge of k's exciting line
  // MACFlu[l](i, k): coefficient of line l of exciter k in matrix element i.
  Array1<Matrix1<float, MAXCHAN1, MAXCHAN1>, MAXRAY> MACFlu;
  float MACSmp = 0.0f;  // the sample's coefficient for the exciting line, during mode 1

  bool operator==(const ZAFModelWork&) const = default;
};

// A value the sample passes compute of the set-up alone, kept by the first
// pass that needs it for the passes after it, with the set-up it belongs to.
struct ZAFSetUpValue {
  double value = 0.0;
  uint64_t setUp = 0;  // ZAFEngine::SetUp it was computed under; 0 none
};

// What the fluorescence's sample passes compute of the set-up alone: by j,
// 333000 / (E0^1.65 - Ec^1.65) of the Lenard sigma; by (j, k), the model's
// intensity factor of the overvoltages and A(j) / A(k). A value is computed
// where a pass first uses it, and fails there as it would in every pass; a
// set-up that serves one pass (a standard, a k-ratio) computes only what
// that pass uses, one that serves many passes computes it once.
struct ZAFFluSetUpValues {
  Array1<ZAFSetUpValue, MAXCHAN1> SigmaFactors;
  Matrix1<ZAFSetUpValue, MAXCHAN1, MAXCHAN1> IntensityFactors;
  Matrix1<ZAFSetUpValue, MAXCHAN1, MAXCHAN1> WeightRatios;
};

// The stored model selections (codes as the probe database's Run columns
// hold them). The defaults are the program's default preset.
struct ZAFSelections {
  int16_t IMIP = 1;  // mean ionisation potential
  int16_t IBSC = 2;  // backscatter coefficient
  int16_t IPHI = 2;  // phi(0) equation
  int16_t IZED = 4;  // stopping power
  int16_t IBKS = 4;  // backscatter correction
  int16_t IABS = 9;  // absorption correction
  int16_t IFLU = 1;  // characteristic fluorescence
  int16_t IELC = 0;  // 1: backscatter averaged with electron fractions

  bool operator==(const ZAFSelections&) const = default;
};

// One mass absorption coefficient for emitter i's line `line` in matrix
// element j (engine element indexes), cm2/g; 0 when no source has one.
using ZAFMacLoader = std::function<float(int16_t emitter, int16_t line, int16_t absorber)>;

// The run options the engine reads besides the model selections.
struct ZAFRunOptions {
  std::string ProgramPath;   // the program folder of the data files, ending with "/"
  float DefaultTakeOff = 0;  // degrees, for a sample whose TakeOff is 0
  int16_t MACTypeFlag = 1;   // the coefficient table: 1 LINEMU .. 5 MACJTA
  Flag UseMACFlag = kFalse;  // the run's empirical MACs before the table
  // Remove the oxygen equivalent of F, Cl, Br and I from the oxygen that the
  // cations carry.
  Flag UseOxygenFromHalogensCorrection = kFalse;
  // 0 (or 5) ZAF or phi(rho-z), 1 to 3 constant, linear or polynomial alpha
  // factors, 4 calibration curve: the fit the alpha factors are given.
  int16_t CorrectionFlag = 0;
  // 2: the empirical alpha factors of EMPFAC.DAT replace computed ones.
  int16_t EmpiricalAlphaFlag = 1;
  // The run's empirical lists: EmpMACs replace table coefficients under
  // UseMACFlag; both are listed by the MAC and APF reports.
  EmpList EmpMACs;
  EmpList EmpAPFs;
};

// What the state was last set up for: an iteration may only follow the
// set-up of the same sample.
struct ZAFSetUp {
  enum class Kind : int16_t { None, Sample, Standard };
  Kind kind = Kind::None;
  int16_t Number = 0;
  int16_t Type = 0;
  std::string Name;
  int16_t LastChan = 0;

  bool operator==(const ZAFSetUp&) const = default;
};

// What the data loads and the pure-element passes of set-ups left in the
// state, kept by everything they read (the key the set-up builds), so that
// a set-up of the same elements under the same conditions takes the stored
// blocks instead of reading and computing them again. The data of another
// program folder forget every entry: the folder's files do not change while
// the program runs.
class ZAFPureCache {
 public:
  // The stored blocks of key, or nullptr.
  const std::vector<std::byte>* Find(const std::string& folder, const std::string& key);
  void Keep(const std::string& key, std::vector<std::byte> blocks);
  std::size_t Size() const { return m_entries.size(); }

 private:
  std::string m_folder;
  std::unordered_map<std::string, std::vector<std::byte>> m_entries;
};

// The engine: its one state, the models' work values, the selections in
// force for this set-up and the services the models call. The caller owns
// it and passes it to every operation; nothing outside it is read by a
// model.
struct ZAFEngine {
  ZAFRecord ZAFState;
  ZAFModelWork Work;
  ZAFSelections Models;
  ZAFRunOptions Run;
  ZAFLogSink* Sink = &ProgramLogSink();  // caveats and debug listings
  ZAFSetUp SetUpFor;
  // The most matrix elements any set-up since the last full reset used:
  // every entry beyond it is still zero, so a reset clears only up to it.
  int16_t UsedElements = MAXCHAN1;
  // The most matrix elements whose entries in the models' blocks (all but
  // the arrays a set-up fills from its sample) an earlier set-up may have
  // left; ZAFClearStale clears them. 0 when none.
  int16_t StaleElements = 0;
  ZAFMacLoader LoadMac;  // coefficients of lines outside the MACs matrix
  // Counts the set-ups: every reset and every build of the fluorescence
  // tables starts another, which no value of FluSetUp belongs to.
  uint64_t SetUp = 1;
  ZAFFluSetUpValues FluSetUp;
  // The data files read by this engine's set-ups, kept for its life;
  // shared by copies of the engine.
  std::shared_ptr<XrayFileCache> DataFiles = std::make_shared<XrayFileCache>();
  // The outcomes of this engine's pure-element passes; shared by copies.
  std::shared_ptr<ZAFPureCache> PureCache = std::make_shared<ZAFPureCache>();

  ZAFLogSink& Log() const { return *Sink; }
};

// Zeroes the counts and every array of the state and of the models' work,
// and forgets what the engine was set up for. Only the entries the set-ups
// since the last reset can have written are cleared; the rest are zero.
void ZAFInitZAF(ZAFEngine& engine);

// The same, before a set-up of `elements` matrix elements: the reset also
// records that the coming set-up writes up to that many.
void ZAFResetFor(ZAFEngine& engine, int elements);

// The reset at the start of a set-up of `elements` matrix elements, in two
// steps: ZAFResetInputsFor clears the counts and the arrays the set-up
// fills from its sample; ZAFClearStale, once the set-up knows that it will
// write the blocks of `keep` elements whole (from the pure-element cache),
// zeroes what earlier set-ups left in the models' blocks outside them (keep
// 0: all of it). Between the two only the set-up's inputs are to be read.
void ZAFResetInputsFor(ZAFEngine& engine, int elements);
void ZAFClearStale(ZAFEngine& engine, int keep, int elements);

// The blocks of n matrix elements (those ZAFResetFor clears) and the
// counts and sums of the state and the models' work, as bytes; Restore
// writes what Save read.
void ZAFSaveBlocks(const ZAFRecord& zaf, const ZAFModelWork& work, int n,
                   std::vector<std::byte>& out);
void ZAFRestoreBlocks(ZAFRecord& zaf, ZAFModelWork& work, int n, const std::vector<std::byte>& in);

// The mass-weighted sum over the matrix, sum of Concentrations(j) x value(j)
// added in 64-bit: the sample's mean of a quantity the models know per
// element. Each product is taken in the type value returns (32-bit for a
// float), so a caller wanting 64-bit products returns double.
template <class Fn>
double ZAFMassWeighted(const ZAFRecord& zaf, Fn value) {
  double sum = 0.0;
  for (int j = 1; j <= zaf.MatrixElementCount; ++j) sum += zaf.Concentrations[j] * value(j);
  return sum;
}

// The sample's mass absorption coefficient for element i's line at the
// current composition: sum over the matrix of Concentrations(j) x MACs(i, j).
float ZAFSampleMac(const ZAFRecord& zaf, int i);

// The six correction factors handed to the analysis record, always in this
// order.
enum class ZAFFactor {
  Absorption = 1,     // SampleAbsorptionFactors / PureAbsorptionFactors
  Fluorescence = 2,   // 1 / (1 + FluorescenceRatios)
  AtomicNumber = 3,   // AtomicNumberCorrections
  Total = 4,          // absorption x atomic number / (1 + F): mass fraction / k-ratio
  StoppingPower = 5,  // StoppingPowerCorrections
  Backscatter = 6     // BackscatterCorrections
};
using ZAFFactorSet = Array1<float, kZAFFactorCount>;

inline float At(const ZAFFactorSet& set, ZAFFactor f) { return set[static_cast<int>(f)]; }

// The six factors of element i after a completed sample pass.
ZAFFactorSet ZAFFactors(const ZAFRecord& zaf, int i);

}  // namespace orvane
