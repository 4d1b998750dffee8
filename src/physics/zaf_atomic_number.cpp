// Mean ionisation potentials, backscatter coefficients and stopping powers
// of the atomic-number correction.
#include "physics/zaf_atomic_number.h"

#include <array>
#include <cmath>

#include "common/checked.h"

namespace orvane {

namespace {

// ---------------------------------------------------------------------------
// Mean ionisation potential J, eV. Models 2 to 9 are fits of J / Z.

// Berger and Seltzer (1964): J = 9.76 Z + 58.5 Z^-0.19
double mipBergerSeltzer(double z, double) { return 9.76 * z + 58.5 * Pow(z, -0.19); }

// Duncumb and Da Casa (1967): J / Z = 14 (1 - e^-0.1Z) + 75.5 / Z^(Z/7.5) - Z / (100 + Z)
double mipDuncumbDaCasa(double z, double) {
  return z * (14.0 * (1.0 - Exp(-0.1 * z)) + Div(75.5, Pow(z, z / 7.5)) - z / (100.0 + z));
}

// Ruste and Zeller (1977): J / Z = 10.04 + 8.25 e^(-Z / 11.22)
double mipRusteZeller(double z, double) { return z * (10.04 + 8.25 * Exp(-z / 11.22)); }

// Springer (1967): J / Z = 9 (1 + Z^-2/3) + 0.03 Z
double mipSpringer(double z, double) { return z * (9.0 * (1.0 + Pow(z, -2.0 / 3.0)) + 0.03 * z); }

// Wilson (1941): J / Z = 11.5
double mipWilson(double z, double) { return z * 11.5; }

// Heinrich (1981): J / Z = 9.94 + 19.52 / Z
double mipHeinrich(double z, double) { return z * (9.94 + Div(19.52, z)); }

// Bloch (1933), as used by Love and Scott: J / Z = 13.5
double mipBloch(double z, double) { return z * 13.5; }

// Berger and Seltzer above Z 29 in the form J / Z = 9.76 + 58.5 Z^-1.19
double mipBergerSeltzerPerZ(double z) { return z * (9.76 + 58.5 * Pow(z, -1.19)); }

// Armstrong: Springer below Z 30, Berger and Seltzer from 30 on
double mipArmstrong(double z, double branchZ) {
  return branchZ < 30.0 ? mipSpringer(z, branchZ) : mipBergerSeltzerPerZ(z);
}

// Joy: Wilson below Z 13, Berger and Seltzer from 13 on
double mipJoy(double z, double branchZ) {
  return branchZ < 13.0 ? mipWilson(z, branchZ) : mipBergerSeltzerPerZ(z);
}

constexpr std::array<MipModel, 9> kMipModels{{
    {1, "Berger and Seltzer (1964), NAS-NRC Publ. 1133", mipBergerSeltzer},
    {2, "Duncumb and Da Casa (1967), Proc. Electron Microprobe Symp.", mipDuncumbDaCasa},
    {3, "Ruste and Zeller (1977), C. R. Acad. Sci. Paris 284", mipRusteZeller},
    {4, "Springer (1967), Neues Jahrb. Mineral. Abh. 106", mipSpringer},
    {5, "Wilson (1941), Phys. Rev. 60", mipWilson},
    {6, "Heinrich (1981), Electron Beam X-ray Microanalysis", mipHeinrich},
    {7, "Bloch (1933), Z. Phys. 81; Love and Scott (1978)", mipBloch},
    {8, "Armstrong: Springer (1967) below Z 30, Berger and Seltzer (1964) above", mipArmstrong},
    {9, "Joy: Wilson (1941) below Z 13, Berger and Seltzer (1964) above", mipJoy},
}};
static_assert(CodesInOrder<MipModel>(kMipModels));

// ---------------------------------------------------------------------------
// Backscatter coefficient eta of a pure element.

double polynomial(const std::array<double, 7>& c, double z) {
  double sum = 0.0;
  double power = 1.0;
  for (double ck : c) {
    sum += ck * power;
    power *= z;
  }
  return sum;
}

// Heinrich (1966): sixth-order fits in Z at 10, 15, 20 and 30 kV, each
// used from the midpoint below it.
double bscHeinrich(double z, double e0) {
  static constexpr std::array<double, 7> kBelow11 = {-0.007447, 0.0113,    3.298e-4, -2.045e-5,
                                                     3.994e-7,  -3.468e-9, 1.128e-11};
  static constexpr std::array<double, 7> kBelow16 = {-0.01322, 0.01191,   2.676e-4, -1.765e-5,
                                                     3.426e-7, -2.931e-9, 9.364e-12};
  static constexpr std::array<double, 7> kBelow21 = {-0.01392, 0.01104,  3.201e-4, -1.848e-5,
                                                     3.36e-7,  -2.68e-9, 7.907e-12};
  static constexpr std::array<double, 7> kFrom21 = {-0.01629, 0.009371999, 4.598e-4, -2.49e-5,
                                                    4.944e-7, -4.478e-9,   1.53e-11};
  const auto& c = e0 < 11.0 ? kBelow11 : e0 < 16.0 ? kBelow16 : e0 < 21.0 ? kBelow21 : kFrom21;
  const double eta = polynomial(c, z);
  // The fits go negative for the lightest elements at low voltage.
  return eta <= 0.0 ? 1e-6 : eta;
}

// Love and Scott (1978): eta20 (1 + G ln(E0 / 20)), eta20 and G cubic and
// quadratic in Z
double bscLoveScott(double z, double e0) {
  const double eta20 = (-52.3791 + 150.48371 * z - 1.67373 * z * z + 0.00716 * z * z * z) / 10000.0;
  const double g = (-1112.8 + 30.289 * z - 0.15498 * z * z) / 10000.0;
  return eta20 * (1.0 + g * Log(e0 / 20.0));
}

// Pouchou and Pichoir (1991): eta = 1.75e-3 Z + 0.37 (1 - exp(-0.015 Z^1.3))
double bscPouchouPichoir(double z, double) {
  return 0.00175 * z + 0.37 * (1.0 - Exp(-0.015 * Pow(z, 1.3)));
}

// Hungler and Kuchler (1983) with the energy term of August and Wernisch:
// eta = (a0 + a1 ln Z + a2 ln^2 Z + a3 ln^3 Z) (2.167e-4 Z + 0.9987) E0^(0.1382 - 0.9211 / sqrt Z)
double bscHunglerKuchler(double z, double e0) {
  const double lz = Log(z);
  const double eta = 0.1904 - 0.2236 * lz + 0.1292 * lz * lz - 0.01491 * lz * lz * lz;
  return eta * (2.167e-4 * z + 0.9987) * Pow(e0, 0.1382 - Div(0.9211, Sqrt(z)));
}

// The sample's eta as the mass-weighted mean of the pure elements' etas.
double sampleEtaMassWeighted(const ZAFEngine& e) {
  return ZAFMassWeighted(e.ZAFState,
                         [&](int j) -> double { return e.Work.BackscatterCoefficients[j]; });
}

// Pouchou and Pichoir (1991): eta of the sample at the mean Z = (sum C sqrt Z)^2
double sampleEtaPouchouPichoir(const ZAFEngine& e) {
  const ZAFRecord& s = e.ZAFState;
  const double zp = ZAFMassWeighted(s, [&](int j) { return Sqrt(s.AtomicNumbers[j]); });
  return bscPouchouPichoir(zp * zp, 0.0);
}

constexpr std::array<BscModel, 4> kBscModels{{
    {1, "Heinrich (1966), in The Electron Microprobe", bscHeinrich, sampleEtaMassWeighted},
    {2, "Love and Scott (1978), J. Phys. D 11", bscLoveScott, sampleEtaMassWeighted},
    {3, "Pouchou and Pichoir (1991), Electron Probe Quantitation", bscPouchouPichoir,
     sampleEtaPouchouPichoir},
    {4, "Hungler and Kuchler (1983), August and Wernisch (1989)", bscHunglerKuchler,
     sampleEtaMassWeighted},
}};
static_assert(CodesInOrder<BscModel>(kBscModels));

}  // namespace

std::span<const MipModel> MipModels() { return kMipModels; }
std::span<const BscModel> BscModels() { return kBscModels; }

void ZAFMip(ZAFEngine& engine, int16_t mode) {
  Trap("ZAFMip", [&] {
    const MipModel& model =
        ModelByCode<MipModel>(kMipModels, engine.Models.IMIP, "ZAFMip", IonizationPotentialNames);
    ZAFRecord& s = engine.ZAFState;
    ZAFModelWork& w = engine.Work;
    if (mode == kPureMode) {
      for (int j = 1; j <= s.MatrixElementCount; ++j) {
        const double z = s.AtomicNumbers[j];
        w.IonizationPotentials[j] = ToSingle(model.ionization_eV(z, z) / 1000.0);
      }
      return;
    }
    // Bethe's mean for a compound: ln J = sum (C Z / A) ln J / sum (C Z / A)
    double zOverA = 0.0;
    double lnJ = 0.0;
    for (int j = 1; j <= s.MatrixElementCount; ++j) {
      const double czA = s.Concentrations[j] * Div(s.AtomicNumbers[j], s.AtomicWeights[j]);
      zOverA += czA;
      lnJ += czA * Log(w.IonizationPotentials[j]);
    }
    w.SampleZOverA = ToSingle(zOverA);
    w.SampleIonizationPotential = ToSingle(Exp(Div(lnJ, zOverA)));
  });
}

float ZAFMip2(const ZAFEngine& engine, int i, float z) {
  return Trap("ZAFMip2", [&] {
    const MipModel& model =
        ModelByCode<MipModel>(kMipModels, engine.Models.IMIP, "ZAFMip2", IonizationPotentialNames);
    return ToSingle(model.ionization_eV(z, engine.ZAFState.AtomicNumbers[i]) / 1000.0);
  });
}

void ZAFBsc(ZAFEngine& engine, int16_t mode) {
  Trap("ZAFBsc", [&] {
    const BscModel& model = ModelByCode<BscModel>(kBscModels, engine.Models.IBSC, "ZAFBsc",
                                                  BackscatterCoefficientNames);
    ZAFRecord& s = engine.ZAFState;
    ZAFModelWork& w = engine.Work;
    if (mode == kPureMode) {
      for (int j = 1; j <= s.MatrixElementCount; ++j) {
        w.BackscatterCoefficients[j] = ToSingle(model.eta(s.AtomicNumbers[j], s.KiloVolts[j]));
      }
      return;
    }
    const float eta = ToSingle(model.sampleEta(engine));
    for (int j = 1; j <= s.MatrixElementCount; ++j) w.SampleBackscatterCoefficients[j] = eta;
  });
}

float ZAFFNLint(float x) {
  return Trap("ZAFFNLint", [&] {
    // Ei(a) = gamma + ln|a| + sum a^n / (n n!), a = ln x
    const double a = Log(x);
    double result = 0.577216 + Log(std::fabs(a));
    double power = 1.0;
    double factorial = 1.0;
    for (int n = 1;; ++n) {
      power *= a;
      factorial *= n;
      const double term = power / (n * factorial);
      result += term;
      if (n >= 3 && std::fabs(term) < 5e-5) break;
      Finite(result);
    }
    return ToSingle(result);
  });
}

}  // namespace orvane
