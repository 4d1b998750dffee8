// Backscatter factors R of the atomic-number correction: the fraction of
// the ionisation that the backscattered electrons do not take away.
#include <algorithm>
#include <array>
#include <cmath>

#include "common/checked.h"
#include "common/convert.h"
#include "common/log.h"
#include "physics/zaf_atomic_number.h"

namespace orvane {

namespace {

// Models that define R(i, j) for every matrix element fill the row through
// this; the sample's R is then the weighted mean over the matrix.
template <class Fn>
void fillRow(ZAFEngine& e, int i, Fn r) {
  ZAFRecord& s = e.ZAFState;
  for (int j = 1; j <= s.MatrixElementCount; ++j) {
    s.BackscatterFactors(i, j) = ToSingle(r(s.AtomicNumbers[j], s.AtomicWeights[j]));
  }
}

// R = sum over the matrix of w(j) R(i, j): w the mass fractions, or with
// IELC 1 the electron fractions with Z^0.85 (the weighting that follows the
// backscatter of a compound more closely).
void bksMatrixMean(ZAFEngine& e, int i) {
  ZAFRecord& s = e.ZAFState;
  const int16_t n = s.MatrixElementCount;
  Array1<float, MAXCHAN1> weights = s.Concentrations;
  if (e.Models.IELC == 1) {
    ConvertWeightToElectron2(n, 0.85f, s.AtomicNumbers, s.AtomicWeights, s.Concentrations, weights);
  }
  double r = 0.0;
  for (int j = 1; j <= n; ++j) r += static_cast<double>(weights[j]) * s.BackscatterFactors(i, j);
  s.BackscatterCorrections[i] = ToSingle(r);
}

// No backscatter loss, R = 1: the model computes none (and under the
// phi(rho-z) stopping power the areas carry it instead).
void bksUnityPure(ZAFEngine& e, int i) {
  fillRow(e, i, [](double, double) { return 1.0; });
}
void bksUnitySample(ZAFEngine& e, int i) { e.ZAFState.BackscatterCorrections[i] = 1.0f; }

}  // namespace

// Duncumb and Reed (1968), FRAME-I: R = b - c ln(d Z + 25), b, c, d cubic in
// U0. The cubics were fitted over moderate overvoltages and run away above
// about U0 = 11 (R below 0 or above 1), so they are held at their value at
// U0 = 10 beyond it, and R is kept within [0, 1].
double FrameBackscatterFactor(double u0, double z) {
  const double u = std::min(u0, 10.0);
  const double c = 0.002703 * u * u * u - 0.05182 * u * u + 0.302 * u - 0.1836;
  const double b = 0.00873 * u * u * u - 0.1669 * u * u + 0.9662 * u + 0.4523;
  const double d = 0.887 - Div(3.44, u) + Div(9.33, u * u) - Div(6.43, u * u * u);
  return std::clamp(b - c * Log(d * z + 25.0), 0.0, 1.0);
}

namespace {

void bksDuncumbReedFramePure(ZAFEngine& e, int i) {
  const double u = e.ZAFState.Overvoltages[i];
  fillRow(e, i, [&](double z, double) { return FrameBackscatterFactor(u, z); });
}

// Duncumb and Reed (1968), COR-II: R = 1 + sum over k of P_k(W) 10^-2k Z^k,
// W = Ec / E0, each P_k a fifth-order polynomial
double corII(double z, double w) {
  static constexpr std::array<std::array<double, 6>, 5> kP = {{
      {-0.581, 2.162, -5.137, 9.213, -8.619, 2.962},
      {-1.609, -8.298, 28.791, -47.744, 46.54, -17.676},
      {5.4, 19.184, -75.733, 120.05, -110.7, 41.792},
      {-5.725, -21.645, 88.128, -136.06, 117.75, -42.445},
      {2.095, 8.947, -36.51, 55.694, -46.079, 15.851},
  }};
  static constexpr std::array<double, 5> kScale = {0.01, 1e-4, 1e-6, 1e-8, 1e-10};
  double r = 1.0;
  double zk = 1.0;
  for (std::size_t k = 0; k < kP.size(); ++k) {
    double pk = 0.0;
    double wn = 1.0;
    for (double c : kP[k]) {
      pk += c * wn;
      wn *= w;
    }
    zk *= z;
    r += pk * kScale[k] * zk;
  }
  return r;
}

void bksCorIIPure(ZAFEngine& e, int i) {
  const double w = Div(e.ZAFState.CriticalEnergies[i], e.ZAFState.KiloVolts[i]);
  fillRow(e, i, [&](double z, double) { return corII(z, w); });
}

// COR-II with Heinrich's atomic-weight form: 1 - R scaled by A / A(Z)
void bksCorIIHeinrichPure(ZAFEngine& e, int i) {
  const double w = Div(e.ZAFState.CriticalEnergies[i], e.ZAFState.KiloVolts[i]);
  fillRow(e, i, [&](double z, double a) {
    return 1.0 - (1.0 - corII(z, w)) * Div(a, 2.058183 * z - 0.7585 + 0.005077 * z * z);
  });
}

// Love and Scott (1978): R = 1 - eta (I(U0) + eta G(U0))^1.67
double loveScottR(double eta, double i, double g) { return 1.0 - eta * Pow(i + eta * g, 1.67); }

void bksLoveScottPure(ZAFEngine& e, int i) {
  const double l = Log(e.ZAFState.Overvoltages[i]);
  const double iu = 0.33148 * l + 0.05596 * l * l - 0.06339 * l * l * l + 0.00947 * l * l * l * l;
  const double gu =
      Div(2.87898 * l - 1.51307 * l * l + 0.81313 * l * l * l - 0.08241 * l * l * l * l,
          e.ZAFState.Overvoltages[i]);
  e.Work.LoveScottIFactors[i] = ToSingle(iu);
  e.Work.LoveScottGFactors[i] = ToSingle(gu);
  e.ZAFState.BackscatterFactors(i, i) =
      ToSingle(loveScottR(e.Work.BackscatterCoefficients[i], iu, gu));
}

void bksLoveScottSample(ZAFEngine& e, int i) {
  e.ZAFState.BackscatterCorrections[i] =
      ToSingle(loveScottR(e.Work.SampleBackscatterCoefficients[i], e.Work.LoveScottIFactors[i],
                          e.Work.LoveScottGFactors[i]));
}

// Myklebust (1984): R = 1 - 8.15168e-3 Z + 1.141e-3 E0 + 3.61325e-5 Z^2 + 9.58267e-3 Z e^-U0
void bksMyklebustPure(ZAFEngine& e, int i) {
  const double e0 = e.ZAFState.KiloVolts[i];
  const double u0 = e.ZAFState.Overvoltages[i];
  fillRow(e, i, [&](double z, double) {
    return 1.0 - 0.00815168 * z + 0.001141 * e0 + 3.61325e-5 * z * z + 0.00958267 * z * Exp(-u0);
  });
}

void bksPapPure(ZAFEngine& e, int i) {
  e.ZAFState.BackscatterFactors(i, i) =
      ToSingle(PapBackscatterFactor(e.Work.BackscatterCoefficients[i], e.ZAFState.Overvoltages[i]));
}

void bksPapSample(ZAFEngine& e, int i) {
  e.ZAFState.BackscatterCorrections[i] = ToSingle(
      PapBackscatterFactor(e.Work.SampleBackscatterCoefficients[i], e.ZAFState.Overvoltages[i]));
}

// August, Razka and Wernisch (1989): R = 1 + sum a(m, n) (1 / U0 - 1)^m Z^n, m + n <= 6
void bksAugustPure(ZAFEngine& e, int i) {
  static constexpr std::array<std::array<double, 5>, 5> kA = {{
      {0.005580848699, 0.0002709177328, -5.531081141e-6, 5.955796251e-8, -3.210316856e-10},
      {0.03401533559, -0.0001601761397, 2.473523226e-6, -3.020861042e-8, 0.0},
      {0.09916651666, -0.0004615018255, -4.332933627e-7, 0.0, 0.0},
      {0.1030099792, -0.0003113053618, 0.0, 0.0, 0.0},
      {0.03630169747, 0.0, 0.0, 0.0, 0.0},
  }};
  const double x = Div(1.0, e.ZAFState.Overvoltages[i]) - 1.0;
  fillRow(e, i, [&](double z, double) {
    double r = 1.0;
    for (int m = 1; m <= 5; ++m) {
      for (int n = 1; m + n <= 6; ++n) {
        r += kA[m - 1][n - 1] * std::pow(x, m) * std::pow(z, n);
      }
    }
    return r;
  });
}

// Springer (1967): R = sum over k of P_k(Z) W^k / 100, W = Ec / E0, each P_k quartic in Z
void bksSpringerPure(ZAFEngine& e, int i) {
  static constexpr std::array<std::array<double, 5>, 5> kP = {{
      {100.88, -0.7607, -0.0035702, 1.6329e-4, -9.6521e-7},
      {-0.61134, 0.60271, 0.016222, -4.5936e-4, 2.5267e-6},
      {-0.91447, 2.9326, -0.17636, 0.0028558, -1.3294e-5},
      {-0.70753, -4.6855, 0.29116, -0.0046797, 2.1597e-5},
      {1.3735, 1.9015, -0.12703, 0.0021144, -9.8423e-6},
  }};
  const double w = Div(e.ZAFState.CriticalEnergies[i], e.ZAFState.KiloVolts[i]);
  fillRow(e, i, [&](double z, double) {
    double r = 0.0;
    double wk = 1.0;
    for (const auto& p : kP) {
      r += (p[0] + p[1] * z + p[2] * z * z + p[3] * z * z * z + p[4] * z * z * z * z) * wk;
      wk *= w;
    }
    return r / 100.0;
  });
}

constexpr std::array<BksModel, 10> kBksModels{{
    {kBackscatterNone, "no backscatter loss (R = 1)", bksUnityPure, bksUnitySample},
    {1, "Duncumb and Reed (1968), FRAME-I", bksDuncumbReedFramePure, bksMatrixMean},
    {2, "Duncumb and Reed (1968), COR-II", bksCorIIPure, bksMatrixMean},
    {3, "Duncumb and Reed (1968), COR-II; Heinrich (1981)", bksCorIIHeinrichPure, bksMatrixMean},
    {4, "Love and Scott (1978), J. Phys. D 11", bksLoveScottPure, bksLoveScottSample},
    {5, "Myklebust (1984), J. Phys. (Paris) 45", bksMyklebustPure, bksMatrixMean},
    {kBackscatterMyklebustFiori, "Myklebust and Fiori (not implemented, R = 1)", bksUnityPure,
     bksUnitySample},
    {kBackscatterPAP, "Pouchou and Pichoir (1991), Electron Probe Quantitation", bksPapPure,
     bksPapSample},
    {8, "August, Razka and Wernisch (1989), Scanning 11", bksAugustPure, bksMatrixMean},
    {9, "Springer (1967), Neues Jahrb. Mineral. Abh. 106", bksSpringerPure, bksMatrixMean},
}};
static_assert(CodesInOrder<BksModel>(kBksModels));

}  // namespace

std::span<const BksModel> BksModels() { return kBksModels; }

bool BackscatterUsesElectronFractions(int code) {
  for (const BksModel& m : kBksModels)
    if (m.code == code) return m.sample == bksMatrixMean;
  return false;
}

double PapBackscatterFactor(double eta, double u0) {
  // R = 1 - eta W (1 - G(U0)), W the mean energy of the backscattered
  // electrons over E0 (Pouchou and Pichoir 1991, eq. 17)
  const double w = 0.595 + eta / 3.7 + Pow(eta, 4.55);
  const double q = Div(2.0 * w - 1.0, 1.0 - w);
  const double g = Div(Div(u0 - 1.0 - Div(1.0 - Pow(u0, -(q + 1.0)), q + 1.0), 2.0 + q),
                       1.0 + u0 * (Log(u0) - 1.0));
  return 1.0 - eta * w * (1.0 - g);
}

void ZAFBks(ZAFEngine& engine, int16_t mode) {
  Trap("ZAFBks", [&] {
    // Under the phi(rho-z) stopping power the areas are the backscatter
    // factors; nothing here may overwrite them.
    if (engine.Models.IZED == kStoppingPhiRhoZ) return;
    const BksModel& model =
        ModelByCode<BksModel>(kBksModels, engine.Models.IBKS, "ZAFBks", BackscatterNames);
    if (mode == kPureMode && model.code == kBackscatterMyklebustFiori) {
      ZAFNote(engine.Log(), [&] {
        return "Note: " + BackscatterNames[model.code] + ": the backscatter factors are taken as 1";
      });
    }
    ZAFRecord& s = engine.ZAFState;
    for (int i = 1; i <= s.ElementCount; ++i) {
      if (!IsMeasuredLine(s.XrayIndexes[i])) continue;
      if (mode == kPureMode) {
        model.pure(engine, i);
      } else {
        s.BackscatterCorrections[i] = 0.0f;
        model.sample(engine, i);
      }
    }
  });
}

}  // namespace orvane
