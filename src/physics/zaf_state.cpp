#include "physics/zaf_state.h"

#include <algorithm>

#include "common/checked.h"

namespace orvane {

namespace {

template <class A>
void Clear(A& array, int n) {
  array.FillFirst(n, {});
}

// A table by (line or edge, element): every line, the first n elements.
template <class T, int R, int C>
void Clear(Matrix1<T, R, C>& table, int n) {
  table.FillBlock(R == C ? n : R, n, T{});
}

void ClearState(ZAFRecord& z, int n) {
  z.Number = z.ElementCount = z.MatrixElementCount = z.Iterations = 0;
  z.Total = 0;
  for (auto* a :
       {&z.TakeOffCosecants, &z.KiloVolts, &z.OxideFactors, &z.AtomicNumbers, &z.AtomicWeights,
        &z.Concentrations, &z.KRatios, &z.PureAbsorptionFactors, &z.SampleAbsorptionFactors,
        &z.CriticalEnergies, &z.Overvoltages, &z.FluorescenceRatios, &z.BackscatterCorrections,
        &z.StoppingPowerCorrections, &z.AtomicNumberCorrections})
    Clear(*a, n);
  Clear(z.XrayIndexes, n);
  Clear(z.LineEnergies, n);
  Clear(z.FluorescenceYields, n);
  Clear(z.EdgeEnergies, n);
  for (auto* m : {&z.MACs, &z.BackscatterFactors, &z.StoppingPowers}) Clear(*m, n);
}

void ClearWork(ZAFModelWork& w, int n) {
  for (auto* a :
       {&w.BackscatterCoefficients, &w.SampleBackscatterCoefficients, &w.IonizationPotentials,
        &w.PapMExponents, &w.PapShellFactors, &w.LoveScottIFactors, &w.LoveScottGFactors,
        &w.PhilibertH, &w.AbsorptionSigmas, &w.PhiRhoZAreas, &w.JmpFac})
    Clear(*a, n);
  w.SampleZOverA = w.SampleIonizationPotential = w.MACSmp = 0;
  Clear(w.MeanDepths, n);
  Clear(w.FluTyp, n);
  for (auto* m : {&w.LinWt, &w.FluYld, &w.FluOvervoltages}) Clear(*m, n);
  for (int l = 1; l <= MAXRAY; ++l) Clear(w.MACFlu[l], n);
}

}  // namespace

void ZAFInitZAF(ZAFEngine& engine) { ZAFResetFor(engine, 0); }

void ZAFResetFor(ZAFEngine& engine, int elements) {
  ClearState(engine.ZAFState, engine.UsedElements);
  ClearWork(engine.Work, engine.UsedElements);
  engine.UsedElements = static_cast<int16_t>(std::clamp(elements, 0, MAXCHAN1));
  engine.SetUpFor = ZAFSetUp{};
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
