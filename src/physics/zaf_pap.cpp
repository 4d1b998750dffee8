// The Pouchou-Pichoir phi(rho-z) models (Pouchou and Pichoir 1991, in
// Electron Probe Quantitation, Heinrich and Newbury eds., pp. 31-75): the
// full model "PAP" of two parabolic branches and the simplified model "XPP"
// of two exponentials. Both fit their distribution to the ionised area F and
// the surface ionisation phi0 and integrate it with absorption exp(-chi rho z).
#include <cmath>

#include "common/checked.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"

namespace orvane {

namespace {

double papArea(const PapInputs& in) {
  return PapArea(in.rOverS, in.shellFactor, in.a, in.u0, in.ec, in.m);
}

// PAP: phi = A1 (rho z - Rm)^2 + B up to the junction Rc, A2 (rho z - Rx)^2 from Rc to the
// ionisation range Rx, fitted to phi0, F, the depth Rm of the maximum and Rx.
double papFull(const PapInputs& in) {
  const double u0 = in.u0;
  const double e0 = in.e0;
  const double ec = in.ec;
  const double j = in.j;
  const double f = papArea(in);

  // Total trajectory R0 = integral of dE / (dE/d rho s) from Ec to E0 (eq. 8)
  const auto [d, p] = PapDecelerationTerms(j);
  double r0 = 0.0;
  for (int k = 0; k < 3; ++k) {
    r0 +=
        Div(Pow(j, 1.0 - p[k]) * d[k] * (Pow(e0, 1.0 + p[k]) - Pow(ec, 1.0 + p[k])) / (1.0 + p[k]),
            in.zOverA);
  }
  const double zm = in.zMass;
  const double zb = in.zLog;
  // Ionisation range Rx = q(U0, Z) R0
  const double q0 = 1.0 - 0.535 * Exp(-Pow(Div(21.0, zb), 1.2)) - 2.5e-4 * Pow(zb / 20.0, 3.5);
  const double rx =
      (q0 + (1.0 - q0) * Exp(-(u0 - 1.0) * zm / 40.0)) * (1.0 + Pow(u0, -Pow(zm, 0.45))) * r0;
  // Depth of the maximum
  const double rm = (0.11 + 0.41 * Exp(-Pow(zm / 12.75, 0.75))) *
                    (1.0 - Exp(-Pow(u0 - 1.0, 0.35) / 1.19)) *
                    (1.0 - Exp(-(u0 - 0.5) * Pow(zm, 0.4) / 4.0)) * rx;
  const double phi0 = PapPhi0(in.u0, in.eta);

  // Junction depth Rc that makes the area of the two branches F
  const double o = f - phi0 * rx / 3.0;
  const double rc =
      1.5 * (Div(o, phi0) -
             Div(Div(Sqrt(std::fabs((rx - rm) * o * ((rx - rm) * f - phi0 * rx * (rm + rx / 3.0)))),
                     phi0),
                 rx - rm));
  const double a1 = Div(Div(phi0, rm), rc - rx * (Div(rc, rm) - 1.0));
  const double b = phi0 - a1 * rm * rm;
  const double a2 = Div(a1 * (rc - rm), rc - rx);

  // Emitted intensity: the two branches integrated with exp(-chi rho z)
  const double chi = in.chi;
  const double dd = rc - rm;
  const double ec1 = Exp(-chi * rc);
  const double t1 = -Div(a1, chi) * ((dd * (dd + Div(2.0, chi)) + Div(2.0, chi * chi)) * ec1 -
                                     rm * (rm - Div(2.0, chi)) - Div(2.0, chi * chi));
  const double t2 = -Div(b, chi) * (ec1 - 1.0);
  const double t3 =
      -Div(a2, chi) * (Div(2.0, chi * chi) * Exp(-chi * rx) -
                       ((rc - rx) * (rc - rx + Div(2.0, chi)) + Div(2.0, chi * chi)) * ec1);
  const double generated = a1 / 3.0 * (dd * dd * dd + rm * rm * rm) + b * rc +
                           a2 / 3.0 * (rx - rc) * (rx - rc) * (rx - rc);
  return Div(t1 + t2 + t3, generated);
}

// XPP: phi = A exp(-a rho z) + (B rho z + phi0 - A) exp(-b rho z), fitted to phi0, F, the
// mean depth Rbar and the initial slope P (eqs. 28 to 35).
double papSimplified(const PapInputs& in) {
  const double u0 = in.u0;
  const double zs = in.zSimplified;
  const double f = papArea(in);
  const double phi0 = PapPhi0(in.u0, in.eta);

  const double x = 1.0 + 1.3 * Log(zs);
  const double y = 0.2 + zs / 200.0;
  double rbar = Div(f, 1.0 + Div(x * Log(1.0 + y * (1.0 - Pow(u0, -0.42))), Log(1.0 + y)));
  // the mean depth cannot put more than the whole area at the surface
  if (phi0 > Div(f, rbar)) rbar = Div(f, phi0);

  const double g = 1.0 - Div(10.0 * (1.0 - Div(1.0, 1.0 + u0 / 10.0)), zs * zs);
  const double slope = 0.22 * Log(4.0 * zs) * (1.0 - 2.0 * Exp(-(u0 - 1.0) * zs / 15.0)) *
                       Pow(g, 4.0) * Div(f, rbar * rbar);
  const double b = Div(std::sqrt(2.0) * (1.0 + Sqrt(1.0 - Div(rbar * phi0, f))), rbar);
  const double a = Div(slope + b * (2.0 * phi0 - b * f), b * f * (2.0 - b * rbar) - phi0);
  double eps = Div(a - b, b);
  // a = b is the limit of one exponential; A and B then grow as 1 / eps
  // while their difference stays finite, so a small eps stands in for 0
  constexpr double kMinEps = 1e-6;
  if (std::fabs(eps) < kMinEps) eps = eps < 0.0 ? -kMinEps : kMinEps;

  const double chi = in.chi;
  const double bigB = Div(b * b * f * (1.0 + eps) - slope - phi0 * b * (2.0 + eps), eps);
  const double bigA = Div((Div(bigB, b) + phi0 - b * f) * (1.0 + eps), eps);
  const double emitted =
      Div(phi0 + Div(bigB, b + chi) - bigA * Div(b * eps, b * (1.0 + eps) + chi), b + chi);
  return Div(emitted, f);
}

}  // namespace

double PapArea(double rOverS, double shellFactor, double a, double u0, double ec, double m) {
  const double f = Div(rOverS, shellFactor * 66892.0) * a;
  return Div(f, Div(Log(u0), ec * ec * Pow(u0, m)));
}

double PapPhi0(double u0, double eta) {
  return 1.0 + 3.3 * (1.0 - Pow(u0, 2.3 * eta - 2.0)) * Pow(eta, 1.2);
}

double ZAFPap(int variant, const PapInputs& in) {
  return Trap("ZAFPap", [&] { return variant == 1 ? papFull(in) : papSimplified(in); });
}

float ZAFPap2(float rc, float rm, float rx, float a1, float a2, float b, float chi) {
  return Trap("ZAFPap2", [&] {
    constexpr int kSteps = 40;
    double generated = 0.0;
    double emitted = 0.0;
    auto branch = [&](double from, double to, auto phi) {
      const double h = (to - from) / kSteps;
      for (int n = 0; n < kSteps; ++n) {
        const double z = from + (n + 0.5) * h;
        generated += phi(z) * h;
        emitted += phi(z) * Exp(-chi * z) * h;
      }
    };
    branch(0.0, rc, [&](double z) { return a1 * (z - rm) * (z - rm) + b; });
    branch(rc, rx, [&](double z) { return a2 * (z - rx) * (z - rx); });
    return ToSingle(Div(emitted, generated));
  });
}

}  // namespace orvane
