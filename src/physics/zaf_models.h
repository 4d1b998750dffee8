// What every model family of the matrix correction shares: the two modes
// of a model operation, the lookup of a model by its stored selection code,
// and the check of the selections before a set-up.
//
// A family is a table of entries in code order, each entry the model's
// code, its literature reference and the functions that compute it; the
// captions the dialogs and logs show are the correction-model name tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/error.h"
#include "common/model_names.h"
#include "physics/zaf_state.h"

namespace orvane {

// Mode 0 fills the pure-element quantities and the per-pair matrices once
// per set-up; mode 1 the sample's quantities at the current Concentrations.
inline constexpr int16_t kPureMode = 0;
inline constexpr int16_t kSampleMode = 1;

// "Invalid IABS selection 16": the refusal of a stored code outside its
// family's table.
std::string InvalidSelectionText(const ModelNameTable& names, int code);

// True when the table's entries carry the codes first, first + 1, ... in
// order, so that entry (code - first) is the model of that code.
template <class Entry>
constexpr bool CodesInOrder(std::span<const Entry> table) {
  for (std::size_t n = 0; n < table.size(); ++n) {
    if (table[n].code != table[0].code + static_cast<int>(n)) return false;
  }
  return true;
}

// The entry of a family table for a stored code; a code outside the table
// is refused with a warning titled `procedure`. names is the family's
// caption table, which names the selection.
template <class Entry>
const Entry& ModelByCode(std::span<const Entry> table, int code, const char* procedure,
                         const ModelNameTable& names) {
  const int first = table.front().code;
  if (code < first || code > table.back().code) Warn(procedure, InvalidSelectionText(names, code));
  return table[static_cast<std::size_t>(code - first)];
}

// Checks the stored selections before a matrix-correction set-up titled
// `procedure`: every code within its family, no stopping power that is not
// implemented, and under the phi(rho-z) stopping power an absorption model
// that computes the phi(rho-z) area. Warns and stops at the first fault.
void ZAFCheckSelections(const ZAFSelections& models, const char* procedure);

// The refusal of the stopping power that has no equations.
inline constexpr const char* kStoppingPowerNotImplemented =
    "Stopping Power (Numerical Integration) is not implemented, please select another stopping "
    "power correction";

// The refusal of an absorption model without a phi(rho-z) area under the
// stopping power that takes its terms from that area.
std::string PhiRhoZStoppingPowerText(int absorptionCode);

// The six model operations of one pass, in the engine's fixed order: mode
// 0 runs ZAFBsc, ZAFMip, mode 1 ZAFMip, ZAFBsc; then ZAFStp, ZAFBks,
// ZAFAbs, or under the phi(rho-z) stopping power ZAFAbs first (its areas
// are that model's terms); ZAFFlu last.
void ZAFModelPass(ZAFEngine& engine, int16_t mode);

// What the electrons of a model operation see for emitter i: its pure
// element in mode 0, the sample at the current Concentrations in mode 1.
struct ElectronTarget {
  double j_keV;   // mean ionisation potential: IonizationPotentials or SampleIonizationPotential
  double zOverA;  // Z / A, or the sample's sum of C Z / A
  double eta;     // BackscatterCoefficients or SampleBackscatterCoefficients
};
ElectronTarget ZAFElectronTarget(const ZAFEngine& engine, int16_t mode, int i);

// Completes the atomic-number correction of element j after a sample pass:
// S(sample) / S(pure), R(pure) / R(sample) and their product.
void ZAFCompleteAtomicNumber(ZAFRecord& zaf, int j);

}  // namespace orvane
