#include "analysis/virtual_standard.h"

#include "common/checked.h"
#include "common/constants.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "probedb/run_options.h"
#include "startup/instrument.h"

namespace orvane {

VirtualState& Virtual() {
  static VirtualState state;
  return state;
}

void VirtualCalculate2(int16_t chan, const SampleRecord& sample, float& intensity) {
  const char* const proc = "VirtualCalculate2";
  intensity = 0;
  Trap(proc, [&] {
    VirtualRecord& v = Virtual().CurrentVirtual;
    v.VirElement = IPOS1(MAXELM, sample.Symbol[chan], Tables().ElementSymbols);
    if (v.VirElement == 0) Warn(proc, "Invalid vitual element");
    v.VirXray = IPOS1(MAXRAY, sample.Xray[chan], Tables().XraySymbols);
    if (v.VirXray == 0) Warn(proc, "Invalid virtual xray");
    v.VirMotor = sample.Motor[chan];
    v.VirCrystal = MiscGetCrystalIndex(
        ToInt16(static_cast<double>(v.VirMotor) + RunState().NumberOfFixedSpecs),
        sample.Crystal[chan]);
    if (v.VirCrystal == 0)
      Warn(proc, "Invalid crystal or crystal not available for this spectrometer");
    v.VirKilovolts = sample.KiloVoltsArray[chan];
    v.VirStandard = sample.StdAssign[chan];
    DataVirtualGet(v);
    intensity = ToSingle(static_cast<double>(v.VirIntensity) * RunState().NominalBeam);
  });
}

void VirtualCalculateIntensity(VirtualRecord& v) {
  const char* const proc = "VirtualCalculateIntensity";
  Trap(proc, [&] {
    if (v.VirFitElement2 == v.VirFitElement1)
      Warn(proc, "Unable to calculate virtual intensity fit");
    const float pure1 = DivF(v.VirFitIntensity1, v.VirFitKRatio1);
    const float pure2 = DivF(v.VirFitIntensity2, v.VirFitKRatio2);
    const float slope = ToSingle(static_cast<double>(pure2) - pure1);
    const float rise = ToSingle(static_cast<double>(slope) * (v.VirElement - v.VirFitElement1));
    const float step = DivF(rise, static_cast<float>(v.VirFitElement2 - v.VirFitElement1));
    const float pure = ToSingle(static_cast<double>(pure1) + step);
    v.VirIntensity = ToSingle(static_cast<double>(pure) * v.VirKRatio);
  });
}

}  // namespace orvane
