// The selection check before a set-up and the fixed order of one pass of
// the model operations.
#include "physics/zaf_models.h"

#include "common/checked.h"
#include "common/numtext.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"
#include "physics/zaf_fluorescence.h"

namespace orvane {

// NumText brings the space before the number, so none follows "selection".
std::string InvalidSelectionText(const ModelNameTable& names, int code) {
  return "Invalid " + std::string(names.Selection()) + " selection" + NumText(code);
}

// absorptionCode indexes the name table directly and must already be a valid code.
std::string PhiRhoZStoppingPowerText(int absorptionCode) {
  return StoppingPowerNames[kStoppingPhiRhoZ] + " cannot be used with " +
         AbsorptionNames[absorptionCode] +
         ", please select a Gaussian phi(pz) absorption correction";
}

void ZAFCheckSelections(const ZAFSelections& m, const char* procedure) {
  const struct {
    const ModelNameTable& names;
    int16_t code;
  } selections[] = {
      {IonizationPotentialNames, m.IMIP}, {BackscatterCoefficientNames, m.IBSC},
      {PhiEquationNames, m.IPHI},         {StoppingPowerNames, m.IZED},
      {BackscatterNames, m.IBKS},         {AbsorptionNames, m.IABS},
      {FluorescenceNames, m.IFLU},
  };
  // The ranges are checked first because the last refusal below looks up the absorption name by
  // its code.
  for (const auto& s : selections) {
    if (!s.names.Contains(s.code)) Warn(procedure, InvalidSelectionText(s.names, s.code));
  }
  if (m.IZED == kStoppingNumerical) Warn(procedure, kStoppingPowerNotImplemented);
  if (m.IZED == kStoppingPhiRhoZ && !IsGaussianPhiRhoZ(m.IABS)) {
    Warn(procedure, PhiRhoZStoppingPowerText(m.IABS));
  }
}

void ZAFModelPass(ZAFEngine& engine, int16_t mode) {
  if (mode == kPureMode) {
    ZAFBsc(engine, mode);
    ZAFMip(engine, mode);
  } else {
    ZAFMip(engine, mode);
    ZAFBsc(engine, mode);
  }
  // The absorption step fills Work.PhiRhoZAreas, so running ZAFStp first here would use areas left
  // by an earlier pass. Potentials and backscatter coefficients precede both branches, as the
  // Gaussian curves are built from them.
  if (engine.Models.IZED == kStoppingPhiRhoZ) {
    ZAFAbs(engine, mode);
    ZAFStp(engine, mode);
    ZAFBks(engine, mode);
  } else {
    ZAFStp(engine, mode);
    ZAFBks(engine, mode);
    ZAFAbs(engine, mode);
  }
  ZAFFlu(engine, mode);
}

// In sample mode the potential and Z / A are the same for every emitter and only eta depends on i.
// In pure mode all three belong to element i; iron gives 26 / 55.85 = 0.466.
ElectronTarget ZAFElectronTarget(const ZAFEngine& e, int16_t mode, int i) {
  const ZAFRecord& s = e.ZAFState;
  if (mode == kPureMode) {
    return {e.Work.IonizationPotentials[i], Div(s.AtomicNumbers[i], s.AtomicWeights[i]),
            e.Work.BackscatterCoefficients[i]};
  }
  return {e.Work.SampleIonizationPotential, e.Work.SampleZOverA,
          e.Work.SampleBackscatterCoefficients[i]};
}

// On entry the two correction slots hold the sample's own S and R, which are overwritten by the
// ratios, so call this once per sample pass. The (j, j) entries must come from an earlier pure
// pass. With S 180 against 200 and R 0.88 pure against 0.80, the factors are 0.9 and 1.1, their
// product 0.99.
void ZAFCompleteAtomicNumber(ZAFRecord& s, int j) {
  s.StoppingPowerCorrections[j] = DivF(s.StoppingPowerCorrections[j], s.StoppingPowers(j, j));
  s.BackscatterCorrections[j] = DivF(s.BackscatterFactors(j, j), s.BackscatterCorrections[j]);
  s.AtomicNumberCorrections[j] =
      ToSingle(static_cast<double>(s.StoppingPowerCorrections[j]) * s.BackscatterCorrections[j]);
}

}  // namespace orvane
