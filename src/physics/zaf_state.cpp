#include "physics/zaf_state.h"

#include "common/checked.h"

namespace orvane {

ZAFEngine& ZAF() {
  static ZAFEngine engine;
  return engine;
}

ZAFRecord& ZAFState() { return ZAF().ZAFState; }

void ZAFInitZAF(ZAFEngine& engine) {
  engine.ZAFState = ZAFRecord{};
  engine.Work = ZAFModelWork{};
}

float ZAFSampleMac(const ZAFRecord& zaf, int i) {
  return ToSingle(ZAFMassWeighted(zaf, [&](int j) -> double { return zaf.MACs(i, j); }));
}

ZAFFactorSet ZAFFactors(const ZAFRecord& zaf, int i) {
  const double absorption = Div(zaf.SampleAbsorptionFactors[i], zaf.PureAbsorptionFactors[i]);
  const double fluorescence = Div(1.0, 1.0 + zaf.FluorescenceRatios[i]);
  const double atomicNumber = zaf.AtomicNumberCorrections[i];
  ZAFFactorSet f;
  f[static_cast<int>(ZAFFactor::Absorption)] = ToSingle(absorption);
  f[static_cast<int>(ZAFFactor::Fluorescence)] = ToSingle(fluorescence);
  f[static_cast<int>(ZAFFactor::AtomicNumber)] = ToSingle(atomicNumber);
  f[static_cast<int>(ZAFFactor::Total)] = ToSingle(absorption * atomicNumber * fluorescence);
  f[static_cast<int>(ZAFFactor::StoppingPower)] = zaf.StoppingPowerCorrections[i];
  f[static_cast<int>(ZAFFactor::Backscatter)] = zaf.BackscatterCorrections[i];
  return f;
}

}  // namespace orvane
