// Stopping-power terms S of the atomic-number correction, and the
// Pouchou-Pichoir inputs their absorption models share.
#include <array>
#include <cmath>

#include "common/checked.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"

namespace orvane {

namespace {

// Shorthands for one emitter i of the state.
struct Emitter {
  double e0, ec, u0, z, a;
};
Emitter emitter(const ZAFRecord& s, int i) {
  return {s.KiloVolts[i], s.CriticalEnergies[i], s.Overvoltages[i], s.AtomicNumbers[i],
          s.AtomicWeights[i]};
}

// Philibert and Tixier (1968): 1 / S = (A / Z) (U0 - 1 - (ln W / W)(li(W U0) - li(W))),
// W = 1.166 Ec / J
double philibertTixier(double zOverA, double u0, double w) {
  const double li = static_cast<double>(ZAFFNLint(ToSingle(w * u0))) - ZAFFNLint(ToSingle(w));
  return Div(zOverA, u0 - 1.0 - Div(Log(w), w) * li);
}

// Love, Cox and Scott (1978): S = (Z / A) / (1 + 16.05 sqrt(J / Ec) ((sqrt U0 - 1) / (U0 -
// 1))^1.07)
double loveScott(double zOverA, double u0, double j, double ec) {
  const double r = Div(Sqrt(u0) - 1.0, u0 - 1.0);
  return Div(zOverA, 1.0 + 16.05 * Sqrt(Div(j, ec)) * Pow(r, 1.07));
}

// Duncumb and Reed (1968): S(i, j) = 2 Z / (A (E0 + Ec)) ln(583 (E0 + Ec) / J[eV]),
// the stopping power at the mean energy (E0 + Ec) / 2
void stpDuncumbReedPure(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const Emitter x = emitter(s, i);
  for (int j = 1; j <= s.MatrixElementCount; ++j) {
    const double zj = s.AtomicNumbers[j];
    const double aj = s.AtomicWeights[j];
    const double jj = e.Work.IonizationPotentials[j];
    s.StoppingPowers(i, j) =
        ToSingle(Div(2.0 * zj, aj * (x.e0 + x.ec)) * Log(Div(583.0 * (x.e0 + x.ec), 1000.0 * jj)));
  }
}

void stpDuncumbReedSample(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  s.StoppingPowerCorrections[i] =
      ToSingle(ZAFMassWeighted(s, [&](int j) -> double { return s.StoppingPowers(i, j); }));
}

void stpPhilibertTixierPure(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const Emitter x = emitter(s, i);
  const double w = Div(1.166 * x.ec, e.Work.IonizationPotentials[i]);
  s.StoppingPowers(i, i) = ToSingle(philibertTixier(Div(x.z, x.a), x.u0, w));
}

// The sample's W from ln W = sum (C Z / A) ln(1.166 Ec / J) / sum (C Z / A)
void stpPhilibertTixierSample(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const Emitter x = emitter(s, i);
  double lnW = 0.0;
  for (int j = 1; j <= s.MatrixElementCount; ++j) {
    lnW += s.Concentrations[j] * Div(s.AtomicNumbers[j], s.AtomicWeights[j]) *
           Log(Div(1.166 * x.ec, e.Work.IonizationPotentials[j]));
  }
  const double zOverA = e.Work.SampleZOverA;
  const double w = Exp(Div(lnW, zOverA));
  s.StoppingPowerCorrections[i] = ToSingle(philibertTixier(zOverA, x.u0, w));
}

void stpLoveScottPure(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const Emitter x = emitter(s, i);
  s.StoppingPowers(i, i) =
      ToSingle(loveScott(Div(x.z, x.a), x.u0, e.Work.IonizationPotentials[i], x.ec));
}

void stpLoveScottSample(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const Emitter x = emitter(s, i);
  s.StoppingPowerCorrections[i] =
      ToSingle(loveScott(e.Work.SampleZOverA, x.u0, e.Work.SampleIonizationPotential, x.ec));
}

// The cross-section exponent and shell factor of emitter i, stored in the
// models' work for the absorption models that read them.
PapShell putPapShell(ZAFEngine& e, int i) {
  const ZAFRecord& s = e.ZAFState;
  const PapShell shell = PapShellConstants(s.AtomicNumbers[i], s.XrayIndexes[i]);
  e.Work.PapMExponents[i] = ToSingle(shell.m);
  e.Work.PapShellFactors[i] = ToSingle(shell.shellFactor);
  return shell;
}

void stpPapPure(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const Emitter x = emitter(s, i);
  const PapShell shell = putPapShell(e, i);
  s.StoppingPowers(i, i) = ToSingle(
      PapStoppingPower(x.u0, x.e0, e.Work.IonizationPotentials[i], Div(x.z, x.a), shell, x.a));
}

void stpPapSample(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const Emitter x = emitter(s, i);
  const PapShell shell{e.Work.PapMExponents[i], e.Work.PapShellFactors[i]};
  s.StoppingPowerCorrections[i] = ToSingle(PapStoppingPower(
      x.u0, x.e0, e.Work.SampleIonizationPotential, e.Work.SampleZOverA, shell, x.a));
}

// The phi(rho-z) integral: the generated intensity is the area under the
// curve, carried as the backscatter factor with S = 1, so the atomic-number
// correction is the ratio of the areas. The absorption model has just
// computed the area.
void stpPhiRhoZPure(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  s.BackscatterFactors(i, i) = ToSingle(e.Work.PhiRhoZAreas[i] * 1000.0);
  s.StoppingPowers(i, i) = 1.0f;
}

void stpPhiRhoZSample(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  s.BackscatterCorrections[i] = ToSingle(e.Work.PhiRhoZAreas[i] * 1000.0);
  s.StoppingPowerCorrections[i] = 1.0f;
}

constexpr std::array<StpModel, 6> kStpModels{{
    {1, "Duncumb and Reed (1968), NBS Spec. Publ. 298 (FRAME)", stpDuncumbReedPure,
     stpDuncumbReedSample},
    {2, "Philibert and Tixier (1968), NBS Spec. Publ. 298", stpPhilibertTixierPure,
     stpPhilibertTixierSample},
    {kStoppingNumerical, "numerical integration (not implemented)", nullptr, nullptr},
    {4, "Love, Cox and Scott (1978), J. Phys. D 11", stpLoveScottPure, stpLoveScottSample},
    {kStoppingPAP, "Pouchou and Pichoir (1991), Electron Probe Quantitation", stpPapPure,
     stpPapSample},
    {kStoppingPhiRhoZ, "area of the Gaussian phi(rho-z) curve", stpPhiRhoZPure, stpPhiRhoZSample},
}};
static_assert(CodesInOrder<StpModel>(kStpModels));

}  // namespace

std::span<const StpModel> StpModels() { return kStpModels; }

PapShell PapShellConstants(double z, int line) {
  // m: exponent of the cross-section; c, n: the shell's ionisation
  // constants; s: weight of the shell
  double m, s, c, n;
  if (line == kLineKa || line == kLineKb) {
    m = 0.86 + 0.12 * Exp(-z * z / 25.0);
    double zK = 0.0;
    if (z > 33.0) {
      zK = 0.14;
    } else if (z >= 12.0) {
      zK = 2.0988 - 0.569943 * z + 0.05759217 * z * z - 0.0026994591 * z * z * z +
           6.008776e-5 * z * z * z * z - 5.14088e-7 * z * z * z * z * z;
    }
    s = 1.0 - zK;
    c = Exp(2.373 * Log(z) - 8.902);
    n = 2.0;
  } else if (line == kLineLa || line == kLineLb) {
    m = 0.82;
    s = 0.979 - 0.00187 * z;
    c = Exp(2.946 * Log(z) - 13.94);
    n = 4.0;
  } else {
    m = 0.78;
    s = 1.0;
    c = 0.5 * Exp(2.946 * Log(z / 2.0) - 13.94);
    n = 6.0;
  }
  return {m, 0.38 * c * s * n};
}

PapDeceleration PapDecelerationTerms(double j) {
  return {{6.6e-6, 1.12e-5 * (1.35 - 0.45 * j * j), Div(2.2e-6, j)}, {0.78, 0.1, j / 4.0 - 0.5}};
}

double PapStoppingPower(double u0, double e0, double j, double zOverA, PapShell shell, double a) {
  // The deceleration law integrated against Q(U) term by term
  const double v0 = Div(e0, j);
  const auto [d, p] = PapDecelerationTerms(j);
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double t = 1.0 + p[k] - shell.m;
    const double ut = Pow(u0, t);
    sum += d[k] * Pow(Div(v0, u0), p[k]) * Div(t * ut * Log(u0) - ut + 1.0, t * t);
  }
  return Div(1.0, 66892.0 * Div(shell.shellFactor, a) * Div(Div(u0, v0), zOverA) * sum);
}

void ZAFPapShellInputs(ZAFEngine& engine) {
  ZAFRecord& s = engine.ZAFState;
  for (int i = 1; i <= s.ElementCount; ++i) {
    if (!IsMeasuredLine(s.XrayIndexes[i])) continue;
    putPapShell(engine, i);
  }
}

double ZAFPapROverS(const ZAFEngine& engine, int16_t mode, int i) {
  const ZAFRecord& s = engine.ZAFState;
  // Under the Pouchou-Pichoir pair the atomic-number correction of this
  // pass has just computed them.
  if (engine.Models.IZED == kStoppingPAP && engine.Models.IBKS == kBackscatterPAP) {
    if (mode == kPureMode) return Div(s.BackscatterFactors(i, i), s.StoppingPowers(i, i));
    return Div(s.BackscatterCorrections[i], s.StoppingPowerCorrections[i]);
  }
  const Emitter x = emitter(s, i);
  const PapShell shell{engine.Work.PapMExponents[i], engine.Work.PapShellFactors[i]};
  const ElectronTarget t = ZAFElectronTarget(engine, mode, i);
  // Under the phi(rho-z) stopping power these are the areas PROZA is about
  // to compute, kept in 64 bits as PROZA keeps them.
  if (engine.Models.IZED == kStoppingPhiRhoZ)
    return Div(PapBackscatterFactor(t.eta, x.u0),
               PapStoppingPower(x.u0, x.e0, t.j_keV, t.zOverA, shell, x.a));
  const float r = ToSingle(PapBackscatterFactor(t.eta, x.u0));
  const float stopping = ToSingle(PapStoppingPower(x.u0, x.e0, t.j_keV, t.zOverA, shell, x.a));
  return Div(r, stopping);
}

void ZAFQsCalc(int16_t, ZAFEngine&) {}

void ZAFStp(ZAFEngine& engine, int16_t mode) {
  Trap("ZAFStp", [&] {
    const StpModel& model =
        ModelByCode<StpModel>(kStpModels, engine.Models.IZED, "ZAFStp", StoppingPowerNames);
    if (model.pure == nullptr) Warn("ZAFStp", kStoppingPowerNotImplemented);
    // the areas this model copies exist only under the Gaussian models
    if (model.code == kStoppingPhiRhoZ && !IsGaussianPhiRhoZ(engine.Models.IABS)) {
      Warn("ZAFStp", PhiRhoZStoppingPowerText(engine.Models.IABS));
    }
    ZAFRecord& s = engine.ZAFState;
    for (int i = 1; i <= s.ElementCount; ++i) {
      if (!IsMeasuredLine(s.XrayIndexes[i])) {
        if (mode == kSampleMode) s.StoppingPowerCorrections[i] = 0.0f;
        continue;
      }
      if (mode == kPureMode) {
        model.pure(engine, i);
      } else {
        model.sample(engine, i);
      }
    }
  });
}

}  // namespace orvane
