// The absorption models of the ZAF corrections and the table of all fifteen.
#include "physics/zaf_absorption.h"

#include <array>
#include <cmath>

#include "common/checked.h"
#include "physics/zaf_atomic_number.h"
#include "physics/zaf_phirhoz.h"

namespace orvane {

namespace {

// chi = mu / rho cosec(take-off) of emitter i: the pure element's in mode 0,
// the sample's in mode 1.
double chiOf(const ZAFRecord& s, int16_t mode, int i) {
  const double mac = mode == kPureMode ? s.MACs(i, i) : ZAFSampleMac(s, i);
  return mac * s.TakeOffCosecants[i];
}

// E0^1.65 - Ec^1.65, the energy term of the Lenard coefficient
double lenardEnergyTerm(const ZAFRecord& s, int i) {
  return Pow(s.KiloVolts[i], 1.65) - Pow(s.CriticalEnergies[i], 1.65);
}

// Philibert (1963), FRAME: 1 / f = (1 + chi / sigma)(1 + h / (1 + h) chi / sigma),
// sigma = 4.5e5 / (E0^1.65 - Ec^1.65), h = 1.2 A / Z^2
void absPhilibertPrepare(ZAFEngine& e) {
  ZAFRecord& s = e.ZAFState;
  for (int j = 1; j <= s.MatrixElementCount; ++j) {
    e.Work.PhilibertH[j] =
        ToSingle(Div(1.2 * s.AtomicWeights[j], s.AtomicNumbers[j] * s.AtomicNumbers[j]));
  }
}

double absPhilibert(ZAFEngine& e, int16_t mode, int i) {
  const ZAFRecord& s = e.ZAFState;
  if (mode == kPureMode)
    e.Work.AbsorptionSigmas[i] = ToSingle(Div(450000.0, lenardEnergyTerm(s, i)));
  const double sigma = e.Work.AbsorptionSigmas[i];
  const double h = mode == kPureMode
                       ? e.Work.PhilibertH[i]
                       : ZAFMassWeighted(s, [&](int j) { return e.Work.PhilibertH[j]; });
  const double x = Div(chiOf(s, mode, i), sigma);
  return (1.0 + h / (1.0 + h) * x) * (1.0 + x);
}

// Heinrich (1969), quadratic: 1 / f = (1 + gamma chi)^2, gamma = 1.2e-6 (E0^1.65 - Ec^1.65)
double absHeinrichQuadratic(ZAFEngine& e, int16_t mode, int i) {
  const ZAFRecord& s = e.ZAFState;
  if (mode == kPureMode) e.Work.AbsorptionSigmas[i] = ToSingle(1.2e-6 * lenardEnergyTerm(s, i));
  const double x = 1.0 + e.Work.AbsorptionSigmas[i] * chiOf(s, mode, i);
  return x * x;
}

// Heinrich (1989), duplex: 1 / f = (1 + 1.65e-6 gamma chi)^2 / (1 + h 1.65e-6 gamma chi),
// gamma = E0^1.65 - Ec^1.65, h = 0.18 + 2 / gamma + 8e-6 Ec + 0.005 sqrt(Z)
double absHeinrichDuplex(ZAFEngine& e, int16_t mode, int i) {
  const ZAFRecord& s = e.ZAFState;
  if (mode == kPureMode) e.Work.AbsorptionSigmas[i] = ToSingle(lenardEnergyTerm(s, i));
  const double gamma = e.Work.AbsorptionSigmas[i];
  // the square root of the mass-weighted mean Z, not the mean of the roots
  const double zm = mode == kPureMode
                        ? s.AtomicNumbers[i]
                        : ZAFMassWeighted(s, [&](int j) { return s.AtomicNumbers[j]; });
  const double h = 0.18 + Div(2.0, gamma) + 8e-6 * s.CriticalEnergies[i] + 0.005 * Sqrt(zm);
  const double x = 1.65e-6 * gamma * chiOf(s, mode, i);
  return Div((1.0 + x) * (1.0 + x), 1.0 + h * x);
}

// Emission from a uniform layer of depth 2 rhoz: f = (1 - exp(-2 chi rhoz)) / (2 chi rhoz)
double inverseUniformLayer(double chi, double rhoz) {
  const double x = 2.0 * chi * rhoz;
  return Div(x, 1.0 - Exp(-x));
}

// Love and Scott (1983): the electron range rhozm = (A / Z)(7.87e-6 J^0.5 E0^1.5 + 7.35e-7 E0^2)
// in g/cm2, J and E0 in keV
double loveScottRange(double j_keV, double e0, double zOverA) {
  return Div(7.870001e-6 * Sqrt(j_keV) * Pow(e0, 1.5) + 7.35e-7 * e0 * e0, zOverA);
}

// Love and Scott (1983): mean depth rhoz = rhozm (0.49269 - 1.0987 eta + 0.78557 eta^2) ln U0
// / (0.70256 - 1.09865 eta + 1.0046 eta^2 + ln U0), rhozm the range above
double absLoveScott(ZAFEngine& e, int16_t mode, int i) {
  const ZAFRecord& s = e.ZAFState;
  const ElectronTarget t = ZAFElectronTarget(e, mode, i);
  const double eta = t.eta;
  const double e0 = s.KiloVolts[i];
  const double lu = Log(s.Overvoltages[i]);
  const double rhozm = loveScottRange(t.j_keV, e0, t.zOverA);
  const double rhoz = rhozm * (0.49269 - 1.0987 * eta + 0.78557 * eta * eta) * lu /
                      (0.70256 - 1.09865 * eta + 1.0046 * eta * eta + lu);
  return inverseUniformLayer(chiOf(s, mode, i), rhoz);
}

// Sewell, Love and Scott (1985): the mean depth of emitter i's ionisation in
// each matrix element j,
// rhoz = (A / Z)(7.87e-6 J^0.5 E0^1.5 + 7.35e-7 E0^2) ln U0 / ((2.4 + 0.07 Z) ln U0 + 1.04 + 0.48
// eta)
void absSewellPrepare(ZAFEngine& e) {
  ZAFRecord& s = e.ZAFState;
  for (int i = 1; i <= s.ElementCount; ++i) {
    if (!IsMeasuredLine(s.XrayIndexes[i])) continue;
    const double e0 = s.KiloVolts[i];
    const double lu = Log(s.Overvoltages[i]);
    for (int j = 1; j <= s.MatrixElementCount; ++j) {
      const double z = s.AtomicNumbers[j];
      const double range =
          loveScottRange(e.Work.IonizationPotentials[j], e0, Div(z, s.AtomicWeights[j]));
      e.Work.MeanDepths(j, i) = ToSingle(
          range * lu / ((2.4 + 0.07 * z) * lu + 1.04 + 0.48 * e.Work.BackscatterCoefficients[j]));
    }
  }
}

double sewellMeanDepth(const ZAFEngine& e, int16_t mode, int i) {
  if (mode == kPureMode) return e.Work.MeanDepths(i, i);
  return ZAFMassWeighted(e.ZAFState, [&](int j) { return e.Work.MeanDepths(j, i); });
}

// Sewell, Love and Scott (1985) I: uniform layer at the mean depth
double absSewellI(ZAFEngine& e, int16_t mode, int i) {
  return inverseUniformLayer(chiOf(e.ZAFState, mode, i), sewellMeanDepth(e, mode, i));
}

// Sewell, Love and Scott (1985) II: a quadrilateral phi(rho-z) from phi0
// up to its peak at rhozm and down to zero at rhozr, whose mean depth is rhoz
double absSewellII(ZAFEngine& e, int16_t mode, int i) {
  const ZAFRecord& s = e.ZAFState;
  const bool pure = mode == kPureMode;
  const double rhoz = sewellMeanDepth(e, mode, i);
  const double zm =
      pure ? s.AtomicNumbers[i] : ZAFMassWeighted(s, [&](int j) { return s.AtomicNumbers[j]; });
  const double eta = ZAFElectronTarget(e, mode, i).eta;
  const double u0 = s.Overvoltages[i];
  const double chi = chiOf(s, mode, i);

  const double a = 2.2 + 0.00188 * zm;
  const double b = 0.01 + 0.00719 * zm;
  const double phi0 = a - (a - 1.0) * Exp(b) * Exp(-b * Pow(u0, 1.23 - 1.25 * eta));
  const double rhozr = rhoz * (0.29 + Div(0.662 + 0.443 * Pow(u0, 0.2), Sqrt(zm)));
  const double bq = phi0 * (rhozr - 3.0 * rhoz);
  const double rhozm =
      Div(Sqrt(bq * bq - 4.0 * phi0 * rhozr * (rhozr - 3.0 * rhoz)) - bq, 2.0 * phi0);
  const double er = Exp(-chi * rhozr);
  const double f1 = Div(er * (rhozm - phi0 * rhozm) + phi0 * rhozm - rhozm, rhozr);
  const double f2 = f1 - er + phi0 * Exp(-chi * rhozm) + chi * (rhozm - rhozr) - phi0 + 1.0;
  const double f = Div(2.0 * f2, (rhozm - rhozr) * (rhozr + phi0 * rhozm) * chi * chi);
  return Div(1.0, f);
}

// PROZA's alpha of emitter i in matrix element j (named mean depths here):
// 2.1614e5 Z^1.163 / ((U0 - 1)^0.5 E0^1.25 A) sqrt(ln(1.166 E0 / J) / Ec)
void absProzaPrepare(ZAFEngine& e) {
  ZAFRecord& s = e.ZAFState;
  for (int i = 1; i <= s.ElementCount; ++i) {
    // only lines that are emitted: another element's default line may lie
    // above the beam energy
    if (!IsMeasuredLine(s.XrayIndexes[i])) continue;
    const double e0 = s.KiloVolts[i];
    const double ec = s.CriticalEnergies[i];
    const double u0 = s.Overvoltages[i];
    const double bethe = Sqrt(Div(Log(Div(1.166 * e0, e.Work.IonizationPotentials[i])), ec));
    for (int j = 1; j <= s.MatrixElementCount; ++j) {
      e.Work.MeanDepths(j, i) = ToSingle(Div(216140.0 * Pow(s.AtomicNumbers[j], 1.163),
                                             Sqrt(u0 - 1.0) * Pow(e0, 1.25) * s.AtomicWeights[j]) *
                                         bethe);
    }
  }
}

double absPhiRhoZ(ZAFEngine& e, int16_t mode, int i) { return ZAFPhiCalElement(e, mode, i); }

// The inputs of the Pouchou-Pichoir models for emitter i.
PapInputs papInputs(const ZAFEngine& e, int16_t mode, int i) {
  const ZAFRecord& s = e.ZAFState;
  PapInputs in{};
  in.e0 = s.KiloVolts[i];
  in.ec = s.CriticalEnergies[i];
  in.u0 = s.Overvoltages[i];
  in.a = s.AtomicWeights[i];
  in.m = e.Work.PapMExponents[i];
  in.shellFactor = e.Work.PapShellFactors[i];
  in.chi = chiOf(s, mode, i);
  const ElectronTarget t = ZAFElectronTarget(e, mode, i);
  in.j = t.j_keV;
  in.eta = t.eta;
  in.zOverA = t.zOverA;
  if (mode == kPureMode) {
    in.zMass = in.zLog = in.zSimplified = s.AtomicNumbers[i];
    in.rOverS = ZAFPapROverS(e, mode, i);
    return in;
  }
  in.zMass = ZAFMassWeighted(s, [&](int j) { return s.AtomicNumbers[j]; });
  in.zLog = Exp(ZAFMassWeighted(s, [&](int j) { return Log(s.AtomicNumbers[j]); }));
  const double roots = ZAFMassWeighted(s, [&](int j) { return Sqrt(s.AtomicNumbers[j]); });
  in.zSimplified = roots * roots;
  in.rOverS = ZAFPapROverS(e, mode, i);
  return in;
}

double absPapFull(ZAFEngine& e, int16_t mode, int i) {
  return Div(1.0, ZAFPap(1, papInputs(e, mode, i)));
}

double absPapSimplified(ZAFEngine& e, int16_t mode, int i) {
  return Div(1.0, ZAFPap(2, papInputs(e, mode, i)));
}

constexpr std::array<AbsModel, 15> kAbsModels{{
    {1, "Philibert (1963), X-ray Optics and X-ray Microanalysis; FRAME", absPhilibertPrepare,
     absPhilibert},
    {2, "Heinrich (1969), Anal. Chem. 44", nullptr, absHeinrichQuadratic},
    {3, "Heinrich (1989), Microbeam Analysis (duplex)", nullptr, absHeinrichDuplex},
    {4, "Love and Scott (1983), J. Phys. D 16", nullptr, absLoveScott},
    {5, "Sewell, Love and Scott (1985), J. Phys. D 18, model I", absSewellPrepare, absSewellI},
    {6, "Sewell, Love and Scott (1985), J. Phys. D 18, model II", absSewellPrepare, absSewellII},
    {7, "Packwood and Brown (1982), X-Ray Spectrom. 10", nullptr, absPhiRhoZ},
    {8, "Bastin, van Loo and Heijligers (1984), X-Ray Spectrom. 13", nullptr, absPhiRhoZ},
    {9, "Packwood and Brown (1981); Armstrong (1982)", nullptr, absPhiRhoZ},
    {10, "Bastin, Heijligers and van Loo (1986), Scanning 8", nullptr, absPhiRhoZ},
    {11, "Riveros, Castellano and Trincavelli (1987), X-Ray Spectrom. 16", nullptr, absPhiRhoZ},
    {kAbsorptionPapFull, "Pouchou and Pichoir (1991), PAP", nullptr, absPapFull},
    {kAbsorptionPapSimplified, "Pouchou and Pichoir (1991), XPP", nullptr, absPapSimplified},
    {14, "Packwood (1986)", nullptr, absPhiRhoZ},
    {kAbsorptionProza, "Bastin, Dijkstra and Heijligers (1998), PROZA", absProzaPrepare,
     absPhiRhoZ},
}};
static_assert(CodesInOrder<AbsModel>(kAbsModels));

}  // namespace

std::span<const AbsModel> AbsModels() { return kAbsModels; }

bool IsGaussianPhiRhoZ(int code) { return (code >= 7 && code <= 11) || code == 14 || code == 15; }

bool UsesPapShellInputs(int code) {
  return code == kAbsorptionPapFull || code == kAbsorptionPapSimplified || code == kAbsorptionProza;
}

void ZAFAbs(ZAFEngine& engine, int16_t mode) {
  Trap("ZAFAbs", [&] {
    const AbsModel& model =
        ModelByCode<AbsModel>(kAbsModels, engine.Models.IABS, "ZAFAbs", AbsorptionNames);
    ZAFRecord& s = engine.ZAFState;
    if (mode == kPureMode) {
      // the cross-section exponent and shell factor whatever the stopping power
      if (UsesPapShellInputs(model.code)) ZAFPapShellInputs(engine);
      if (model.prepare != nullptr) model.prepare(engine);
    }
    for (int i = 1; i <= s.ElementCount; ++i) {
      if (!IsMeasuredLine(s.XrayIndexes[i])) continue;
      const float absorption = ToSingle(model.absorption(engine, mode, i));
      if (mode == kPureMode) {
        s.PureAbsorptionFactors[i] = absorption;
      } else {
        s.SampleAbsorptionFactors[i] = absorption;
      }
    }
  });
}

void ZAFGetContinuumAbsorption(Array1<float, MAXCHAN1>& values, const ZAFRecord& s) {
  Trap("ZAFGetContinuumAbsorption", [&] {
    // Heinrich's quadratic f(chi) at the line's own energy (the continuum
    // at the line is generated deeper than the line: 1.15 p - 0.15 / p)
    auto continuum = [&](int i, double mac) {
      const double el = s.LineEnergies(s.XrayIndexes[i], i);
      const double gamma = 1.2e-6 * (Pow(s.KiloVolts[i], 1.65) - Pow(el, 1.65));
      double p = 1.0 + gamma * mac * s.TakeOffCosecants[i];
      p = p * p;
      return 1.15 * p - Div(0.15, p);
    };
    for (int i = 1; i <= s.ElementCount; ++i) {
      if (!IsMeasuredLine(s.XrayIndexes[i])) continue;
      values[i] = ToSingle(Div(continuum(i, ZAFSampleMac(s, i)), continuum(i, s.MACs(i, i))));
    }
  });
}

}  // namespace orvane
