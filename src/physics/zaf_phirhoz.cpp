// Gaussian phi(rho-z) models and the phi(0) equations.
#include "physics/zaf_phirhoz.h"

#include <array>
#include <cmath>

#include "common/checked.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"

namespace orvane {

namespace {

// pi as the models' constants were fitted with.
constexpr double kPi = 3.14159;

// ln(1.166 E0 / J): the Bethe logarithm at the beam energy
double betheLog(const PhiRhoZInputs& in) { return Log(Div(1.166 * in.e0, in.jKeV)); }

// Packwood and Brown (1982): alpha = 3.95e5 Z^0.95 / (A E0^1.25) sqrt(ln(1.166 E0 / J) / (E0 -
// Ec)), beta = 0.4 alpha Z^0.6
void prPackwoodBrown1982(const ZAFEngine&, PhiRhoZInputs& in, GaussianParameters& g) {
  g.alpha = 395000.0 * Pow(in.zm, 0.95) / (in.am * Pow(in.e0, 1.25)) *
            Sqrt(Div(betheLog(in), in.e0 - in.ec));
  g.beta = 0.4 * g.alpha * Pow(in.zm, 0.6);
}

// Bastin, van Loo and Heijligers (1984): alpha = 1.75e5 / (E0^1.25 (U0 - 1)^0.55) sqrt(ln(1.166 E0
// / J) / Ec)
double bastinAlpha(const PhiRhoZInputs& in) {
  return Div(175000.0, Pow(in.e0, 1.25) * Pow(in.u0 - 1.0, 0.55)) * Sqrt(Div(betheLog(in), in.ec));
}

// Bastin et al. (1984): beta = 0.4 alpha Z^1.7 / A (U0 - 1)^0.3, gamma0 x 0.98 e^(0.001 Z)
void prBastin1984(const ZAFEngine&, PhiRhoZInputs& in, GaussianParameters& g) {
  g.alpha = bastinAlpha(in);
  g.beta = 0.4 * g.alpha * Pow(in.zm, 1.7) / in.am * Pow(in.u0 - 1.0, 0.3);
  g.gamma0 = 0.98 * g.gamma0 * Exp(0.001 * in.zm);
}

// Packwood and Brown (1981), with Armstrong's (1982) constants:
// alpha = 2.97e5 Z^1.05 / (A E0^1.25) sqrt(ln(1.166 E0 / J) / (E0 - Ec)),
// beta = 8.5e5 Z^2 / (A E0^2 (gamma0 - 1))
void prPackwoodBrown1981(const ZAFEngine&, PhiRhoZInputs& in, GaussianParameters& g) {
  g.alpha = 297000.0 * Pow(in.zm, 1.05) / (in.am * Pow(in.e0, 1.25)) *
            Sqrt(Div(betheLog(in), in.e0 - in.ec));
  g.beta = Div(850000.0 * in.zm * in.zm, in.am * in.e0 * in.e0 * (g.gamma0 - 1.0));
}

// Bastin, Heijligers and van Loo (1986): gamma0 rational in U0 below 3, the
// Packwood-Brown form at U0 + 1 from 3 on; beta = alpha Z^(Z / (0.4765 + 0.5473 Z)) / A
void prBastin1986(const ZAFEngine&, PhiRhoZInputs& in, GaussianParameters& g) {
  const double u = in.u0;
  g.alpha = bastinAlpha(in);
  if (u < 3.0) {
    g.gamma0 = 1.0 + (u - 1.0) / (0.3384 + 0.4742 * (u - 1.0));
  } else {
    const double l = Log(u + 1.0);
    g.gamma0 = 15.70795 * (u + 1.0) / (u * l) * (l - 5.0 + 5.0 * Pow(u + 1.0, -0.2));
  }
  g.beta = g.alpha * Pow(in.zm, in.zm / (0.4765 + 0.5473 * in.zm)) / in.am;
}

// Riveros, Castellano and Trincavelli (1987): alpha = 2.14e5 Z^1.16 / (A E0^1.25)
// sqrt(ln(1.166 E0 / J) / (E0 - Ec)), beta = 1.09e4 Z^1.5 / (A (E0 - Ec)),
// gamma0 = (1 + eta) U0 ln U0 / (U0 - 1)
void prRiveros1987(const ZAFEngine&, PhiRhoZInputs& in, GaussianParameters& g) {
  g.alpha = 214000.0 * Pow(in.zm, 1.16) / (in.am * Pow(in.e0, 1.25)) *
            Sqrt(Div(betheLog(in), in.e0 - in.ec));
  g.beta = Div(10900.0 * Pow(in.zm, 1.5), in.am * (in.e0 - in.ec));
  g.gamma0 = Div((1.0 + in.eta) * in.u0 * Log(in.u0), in.u0 - 1.0);
}

// Packwood (1986, new): gamma0 = 10 pi U0 / (U0 - 1) (1 + 10 (U0^-0.1 - 1) / ln U0),
// alpha = (Z - 1.3) / Z 4.5e5 sqrt(Z / A) E0^-0.75 sqrt(sum C Z / A ln(1.166 (E0 + Ec) / 2J) /
// (E0^2 - Ec^2)), beta = 0.4 alpha Z^0.6, Z mass-weighted
void prPackwoodNew(const ZAFEngine& e, PhiRhoZInputs& in, GaussianParameters& g) {
  const ZAFRecord& s = e.ZAFState;
  const double u = in.u0;
  g.gamma0 = Div(u, u - 1.0) * 31.4159 * (1.0 + Div(10.0, Log(u)) * (Pow(u, -0.1) - 1.0));
  double zOverA, sumLog;
  if (in.mode == kPureMode) {
    zOverA = Div(in.zm, in.am);
    sumLog = zOverA * Log(Div(1.166 * (in.e0 + in.ec), 2.0 * in.jKeV));
  } else {
    double zm = 0.0;
    zOverA = 0.0;
    sumLog = 0.0;
    for (int i = 1; i <= s.MatrixElementCount; ++i) {
      const double c = s.Concentrations[i];
      const double czA = c * Div(s.AtomicNumbers[i], s.AtomicWeights[i]);
      zm += c * s.AtomicNumbers[i];
      zOverA += czA;
      sumLog += czA * Log(Div(1.166 * (in.e0 + in.ec), 2.0 * e.Work.IonizationPotentials[i]));
    }
    in.zm = zm;
  }
  g.alpha = Div(in.zm - 1.3, in.zm) * 450000.0 * Sqrt(zOverA) * Pow(in.e0, -0.75) *
            Sqrt(Div(sumLog, in.e0 * in.e0 - in.ec * in.ec));
  g.beta = 0.4 * g.alpha * Pow(in.zm, 0.6);
}

// Bastin, Dijkstra and Heijligers (1998), PROZA: alpha from the mean
// depths (harmonic mean over the matrix weighted by C Z / A), gamma0 a power
// of U0 with a low-energy correction below Ec 0.7 keV; Z mass-weighted
void prProza(const ZAFEngine& e, PhiRhoZInputs& in, GaussianParameters& g) {
  const ZAFRecord& s = e.ZAFState;
  const int j = in.j;
  if (in.mode == kPureMode) {
    g.alpha = e.Work.MeanDepths(j, j);
  } else {
    double zm = 0.0, zOverA = 0.0, weighted = 0.0;
    for (int i = 1; i <= s.MatrixElementCount; ++i) {
      const double c = s.Concentrations[i];
      const double czA = c * Div(s.AtomicNumbers[i], s.AtomicWeights[i]);
      zm += c * s.AtomicNumbers[i];
      zOverA += czA;
      weighted += Div(czA, e.Work.MeanDepths(i, j));
    }
    in.zm = zm;
    g.alpha = Div(1.0, Div(weighted, zOverA));
  }
  const double u = in.u0;
  if (u > 6.0) {
    g.gamma0 = 2.814333 * Pow(u, 0.262702 * Pow(in.zm, -0.1614454));
  } else {
    g.gamma0 =
        3.98352 * Pow(u, -0.0516861) * (1.2276233 - Pow(u, -1.225558 * Pow(in.zm, -0.1424549)));
  }
  if (in.ec < 0.7) g.gamma0 = g.gamma0 * in.ec / (1.05975 * in.ec - 0.041878);
}

}  // namespace

double ProzaHalfBetaOverAlpha(double n) {
  if (n >= 0.9) return 0.9628832 - 0.964244 * n;
  if (n > 0.8) return 1.122405 - 1.141942 * n;
  if (n > 0.7) return 13.4381 * Exp(-5.180503 * n);
  if (n > 0.57) return 5.909606 * Exp(-4.015891 * n);
  if (n > 0.306) return 4.852357 * Exp(-3.680818 * n);
  if (n > 0.102) return (1.0 - 0.5379956 * n) / (1.685638 * n);
  if (n > 0.056) return (1.0 - 1.043744 * n) / (1.60482 * n);
  if (n > 0.03165) return (1.0 - 2.749786 * n) / (1.447465 * n);
  return Div(1.0 - 4.894396 * n, 1.341313 * n);
}

namespace {

// beta such that the area under the curve is the Pouchou-Pichoir ionised
// area F: area = (sqrt pi / 2)(gamma0 - (gamma0 - phi0) N) / alpha with
// N = E(beta / 2 alpha)
void prProzaFinish(const ZAFEngine& e, const PhiRhoZInputs& in, double phi0,
                   GaussianParameters& g) {
  const int j = in.j;
  const double f = PapArea(ZAFPapROverS(e, in.mode, j), e.Work.PapShellFactors[j],
                           e.ZAFState.AtomicWeights[j], in.u0, in.ec, e.Work.PapMExponents[j]);
  const double halfRootPi = Sqrt(kPi) / 2.0;
  double n = Div(g.gamma0 - g.alpha * f / halfRootPi, g.gamma0 - phi0);
  if (n <= 0.0 || n >= 1.0) {
    // No Gaussian of this alpha holds the area: fit alpha at N = 1/2 instead
    g.alpha = Div((phi0 + g.gamma0) * halfRootPi, 2.0 * f);
    n = 0.5;
  }
  g.beta = 2.0 * g.alpha * ProzaHalfBetaOverAlpha(n);
}

constexpr std::array<PhiRhoZModel, 7> kPhiRhoZModels{{
    {7, "Packwood and Brown (1982), X-Ray Spectrom. 10", prPackwoodBrown1982, nullptr},
    {8, "Bastin, van Loo and Heijligers (1984), X-Ray Spectrom. 13", prBastin1984, nullptr},
    {9, "Packwood and Brown (1981); Armstrong (1982), Microbeam Analysis", prPackwoodBrown1981,
     nullptr},
    {10, "Bastin, Heijligers and van Loo (1986), Scanning 8", prBastin1986, nullptr},
    {11, "Riveros, Castellano and Trincavelli (1987), X-Ray Spectrom. 16", prRiveros1987, nullptr},
    {14, "Packwood (1986), in Quantitative Electron Probe Microanalysis", prPackwoodNew, nullptr},
    {kAbsorptionProza, "Bastin, Dijkstra and Heijligers (1998), X-Ray Spectrom. 27", prProza,
     prProzaFinish},
}};

// ---------------------------------------------------------------------------
// phi(0), the ionisation in a thin surface layer relative to an isolated one.

// Reuter (1972): 1 + 2.8 (1 - 0.9 / U) eta
double phiReuter(const PhiZeroInputs& in) { return 1.0 + 2.8 * (1.0 - Div(0.9, in.u)) * in.eta; }

// Love and Scott (1978): 1 + eta / (1 + eta) (I(U) + G(U) ln(1 + eta))
double phiLoveScott(const PhiZeroInputs& in) {
  const double u = in.u;
  const double i = 3.43378 - Div(10.7872, u) + Div(10.97628, u * u) - Div(3.62286, u * u * u);
  const double g = -0.59299 + Div(21.55329, u) - Div(30.55248, u * u) + Div(9.59218, u * u * u);
  return 1.0 + in.eta / (1.0 + in.eta) * (i + g * Log(1.0 + in.eta));
}

// Riveros et al. (1987): 1 + eta U ln U / (U - 1)
double phiRiveros(const PhiZeroInputs& in) {
  return 1.0 + Div(in.eta * in.u * Log(in.u), in.u - 1.0);
}

// Pouchou and Pichoir (1991): 1 + 3.3 (1 - U^(2.3 eta - 2)) eta^1.2
double phiPouchouPichoir(const PhiZeroInputs& in) { return PapPhi0(in.u, in.eta); }

// Karduck and Rehbach (1988): 1 + (1 - 1 / sqrt U)^((1 + 0.005 Z / Ec)(0.68 + 3.7 / Z)) c,
// c = (1 + 0.05 / Ec)(-0.01 + 0.04805 Z - 5.1599e-4 Z^2 + 2.0802e-6 Z^3)
double phiKarduckRehbach(const PhiZeroInputs& in) {
  const double z = in.z;
  const double c =
      (1.0 + Div(0.05, in.ec)) * (-0.01 + 0.04805 * z - 5.1599e-4 * z * z + 2.0802e-6 * z * z * z);
  const double power = (1.0 + Div(0.005 * z, in.ec)) * (0.68 + Div(3.7, z));
  return 1.0 + Pow(1.0 - Div(1.0, Sqrt(in.u)), power) * c;
}

// August and Wernisch (1991): the backscatter contribution integrated over
// an energy distribution of the backscattered electrons fitted in eta
double phiAugustWernisch(const PhiZeroInputs& in) {
  double m = 0.78;
  if (in.line == kLineKa || in.line == kLineKb) {
    m = 0.86 + 0.12 * Exp(-Pow(in.zLine / 5.0, 2.0));
  } else if (in.line == kLineLa || in.line == kLineLb) {
    m = 0.82;
  }
  const double eta = in.eta;
  const double c = 0.52 + 1.28 * eta - 0.72 * eta * eta;
  const double p = 67.2945 + 279.67 * c - 383.52 * c * c + 179.276 * c * c * c;
  const double q = 24.3 - 78.4 * c + 127.44 * c * c - 68.733 * c * c * c;
  const double d = Div(1.0, 1.3956 - 3.7819 * c + 4.5441 * c * c - 2.0704 * c * c * c);
  const double h = Div(eta, 0.5 + Div(8.34, p + 1.0) - Div(q, d + 1.0));
  const double lu = Log(in.u);
  const double t = m - p - 1.0;
  const double a = m - d - 1.0;
  const double tt = Div(-t * lu - 1.0 + Pow(in.u, t), t * t);
  const double ta = Div(-a * lu - 1.0 + Pow(in.u, a), a * a);
  return 1.0 + 2.0 * h * Div(ta + (8.34 - q) * tt, lu);
}

// Packwood (1986): 1 + 2.3561925 eta (1 - exp((1 - U) / 2))
double phiPackwood(const PhiZeroInputs& in) {
  return 1.0 + 2.3561925 * in.eta * (1.0 - Exp((1.0 - in.u) / 2.0));
}

constexpr std::array<Phi0Model, 7> kPhi0Models{{
    {1, "Reuter (1972), Proc. 6th ICXOM", phiReuter},
    {2, "Love and Scott (1978), J. Phys. D 11", phiLoveScott},
    {3, "Riveros, Castellano and Trincavelli (1987), X-Ray Spectrom. 16", phiRiveros},
    {4, "Pouchou and Pichoir (1991), Electron Probe Quantitation", phiPouchouPichoir},
    {5, "Karduck and Rehbach (1988), Microbeam Analysis", phiKarduckRehbach},
    {6, "August and Wernisch (1991), X-Ray Spectrom. 20", phiAugustWernisch},
    {7, "Packwood (1986), in Quantitative Electron Probe Microanalysis", phiPackwood},
}};
static_assert(CodesInOrder<Phi0Model>(kPhi0Models));

const PhiRhoZModel& phiRhoZModel(int code) {
  for (const PhiRhoZModel& m : kPhiRhoZModels) {
    if (m.code == code) return m;
  }
  Warn("ZAFPhiCal", InvalidSelectionText(AbsorptionNames, code));
}

// The inputs of emitter j: the pure element in mode 0; in mode 1 the
// sample with atom-weighted mean Z and A.
PhiRhoZInputs inputs(const ZAFEngine& e, int16_t mode, int j) {
  const ZAFRecord& s = e.ZAFState;
  PhiRhoZInputs in{};
  in.j = j;
  in.mode = mode;
  in.e0 = s.KiloVolts[j];
  in.ec = s.CriticalEnergies[j];
  in.u0 = Div(in.e0, in.ec);
  in.cosec = s.TakeOffCosecants[j];
  if (mode == kPureMode) {
    in.zm = s.AtomicNumbers[j];
    in.am = s.AtomicWeights[j];
    in.jKeV = e.Work.IonizationPotentials[j];
    in.eta = e.Work.BackscatterCoefficients[j];
    in.mac = s.MACs(j, j);
    return in;
  }
  double cz = 0.0, c = 0.0, atoms = 0.0;
  for (int i = 1; i <= s.MatrixElementCount; ++i) {
    const double ci = s.Concentrations[i];
    atoms += Div(ci, s.AtomicWeights[i]);
    cz += ci * Div(s.AtomicNumbers[i], s.AtomicWeights[i]);
    c += ci;
  }
  in.zm = Div(cz, atoms);
  in.am = Div(c, atoms);
  in.jKeV = ZAFMip2(e, j, ToSingle(in.zm));
  in.eta = e.Work.SampleBackscatterCoefficients[j];
  in.mac = ZAFSampleMac(s, j);
  return in;
}

}  // namespace

std::span<const PhiRhoZModel> PhiRhoZModels() { return kPhiRhoZModels; }
std::span<const Phi0Model> Phi0Models() { return kPhi0Models; }

double PackwoodBrownGamma0(double u0) {
  const double l = Log(u0);
  return Div(15.70795 * u0, l * (u0 - 1.0)) * (l - 5.0 + 5.0 * Pow(u0, -0.2));
}

float ZAFErrorFunction(float x) {
  return Trap("ZAFErrorFunction", [&] {
    const double t = Div(1.0, 1.0 + 0.3275911 * x);
    const double sum =
        t * (0.2548296 + t * (-0.28449672 + t * (1.4214138 + t * (-1.4531521 + t * 1.0614054))));
    return ToSingle(sum);
  });
}

float ZAFPhi(const ZAFEngine& engine, int j, float u0, float eta, float z, float ec) {
  return Trap("ZAFPhi", [&] {
    const Phi0Model& model =
        ModelByCode<Phi0Model>(kPhi0Models, engine.Models.IPHI, "ZAFPhi", PhiEquationNames);
    const PhiZeroInputs in{
        u0, eta, z, ec, engine.ZAFState.AtomicNumbers[j], engine.ZAFState.XrayIndexes[j]};
    return ToSingle(model.phi0(in));
  });
}

double ZAFPhiCalElement(ZAFEngine& engine, int16_t mode, int j) {
  return Trap("ZAFPhiCal", [&] {
    const PhiRhoZModel& model = phiRhoZModel(engine.Models.IABS);
    PhiRhoZInputs in = inputs(engine, mode, j);
    GaussianParameters g;
    g.gamma0 = PackwoodBrownGamma0(in.u0);
    model.parameters(engine, in, g);
    const double phi0 =
        ZAFPhi(engine, j, ToSingle(in.u0), ToSingle(in.eta), ToSingle(in.zm), ToSingle(in.ec));
    if (model.finish != nullptr) model.finish(engine, in, phi0, g);

    // Integrals of the curve without and with absorption exp(-chi rho z)
    const double chi = in.mac * in.cosec;
    const double halfRootPi = Sqrt(kPi) / 2.0;
    const double twoAlpha = 2.0 * g.alpha;
    const double area =
        halfRootPi *
        Div(g.gamma0 - (g.gamma0 - phi0) * ZAFErrorFunction(ToSingle(Div(g.beta, twoAlpha))),
            g.alpha);
    const double emitted =
        halfRootPi *
        Div(g.gamma0 * ZAFErrorFunction(ToSingle(Div(chi, twoAlpha))) -
                (g.gamma0 - phi0) * ZAFErrorFunction(ToSingle(Div(g.beta + chi, twoAlpha))),
            g.alpha);
    engine.Work.PhiRhoZAreas[j] = ToSingle(area);
    return Div(area, emitted);
  });
}

void ZAFPhiCal(ZAFEngine& engine, int16_t mode) {
  Trap("ZAFPhiCal", [&] {
    ZAFRecord& s = engine.ZAFState;
    for (int j = 1; j <= s.ElementCount; ++j) {
      if (!IsMeasuredLine(s.XrayIndexes[j])) continue;
      const float absorption = ToSingle(ZAFPhiCalElement(engine, mode, j));
      if (mode == kPureMode) {
        s.PureAbsorptionFactors[j] = absorption;
      } else {
        s.SampleAbsorptionFactors[j] = absorption;
      }
    }
  });
}

}  // namespace orvane
