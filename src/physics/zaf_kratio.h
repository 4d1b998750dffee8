// The k-ratio of one x-ray line in a target of known composition against
// the pure element, by the engine's standard calculation: the service
// behind the command-line driver, the accuracy checks and the benchmarks.
//
// The target is built as a standard whose first channel is the emitter's
// line and whose other channels are the remaining elements as specified
// concentrations; its k-ratio comes from ZAFStd (its k-ratios alone,
// ZAFStdKRatios) for a one-channel sample assigned to it. The engine's
// model selections and run options apply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "physics/empirical_file.h"
#include "physics/zaf_state.h"

namespace orvane {

struct KRatioTarget {
  int16_t emitter = 0;  // atomic number
  int16_t line = 1;     // 1 ka, 2 kb, 3 la, 4 lb, 5 ma, 6 mb
  float kilovolts = 0;
  float takeoff_deg = 0;
  std::vector<std::pair<int16_t, float>> composition;  // (atomic number, mass fraction)
};

// The k-ratio of the emitter's line against the pure element; 0 when the
// emitter is not in the composition. Hydrogen and helium, which emit no
// line, are refused as the element check refuses a line without emission
// data: "No x-ray emission data for H ka", titled "ElementCheckXray".
float ZAFTargetKRatio(ZAFEngine& engine, const KRatioTarget& target);

// The same for many targets in turn: the work records are made once and
// only the channels a target used are emptied for the next, which gives the
// same k-ratios as fresh records.
class KRatioCalculator {
 public:
  explicit KRatioCalculator(ZAFEngine& engine);
  ~KRatioCalculator();
  KRatioCalculator(const KRatioCalculator&) = delete;
  KRatioCalculator& operator=(const KRatioCalculator&) = delete;

  float KRatio(const KRatioTarget& target);

 private:
  struct Records;
  ZAFEngine& m_engine;
  std::unique_ptr<Records> m_records;
};

// Parses one line "emitter,xray,kilovolts,takeoff,composition": emitter an
// element symbol, xray one of ka kb la lb ma mb, composition
// "Fe:0.759;Al:0.241" in mass fractions. A bad field is the warning
// "Invalid <field> ..." titled "KRatioParseLine"; so are an element named
// twice in the composition and a total above 1.0001, and kilovolts and a
// take-off outside the ranges the settings file accepts for its defaults
// (KiloVolts 1 to 100, Takeoff 1 to 90: the take-off's refusal is
// TakeOffOutsideText's, "take-off angle 95 is outside 1 to 90 degrees").
KRatioTarget KRatioParseLine(const std::string& line);

// Every record of the program folder's EMPMAC.DAT and EMPAPF.DAT
// (Files().EmpMACFileName, EmpAPFFileName).
struct KRatioEmpiricalValues {
  std::vector<EmpRecord> macs;
  std::vector<EmpRecord> apfs;
};
KRatioEmpiricalValues KRatioLoadEmpirical();

// Makes the engine's empirical lists what an analyst would add for a run on
// the target: the values whose emitter and absorber are both elements of
// its composition (more than MAXEMP of a kind is the warning "Too many
// empirical ... values for the target", titled "KRatioApplyEmpirical").
// Returns the area-peak factor the line analysis applies to the emitter's
// measured intensity: the APFs of its line in the other elements, weighted
// by their mass fractions (1 without any). The k-ratio of the peak
// intensities is then ZAFTargetKRatio / that factor.
float KRatioApplyEmpirical(ZAFEngine& engine, const KRatioEmpiricalValues& values,
                           const KRatioTarget& target);

// Makes the program folder's data files and element table ready for the
// engine without the rest of the start-up: the data-file paths, the symbol
// and format tables, CRYSTALS.DAT and ELEMENTS.DAT. programPath ends with
// "/".
void KRatioLoadProgramFolder(const std::string& programPath);

}  // namespace orvane
