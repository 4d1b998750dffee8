// Gaussian phi(rho-z) models of the absorption correction (IABS 7 to 11,
// 14 and 15): the depth distribution of the generated x-rays
//
//   phi(rho z) = gamma0 exp(-alpha^2 (rho z)^2)
//                - (gamma0 - phi0) exp(-alpha^2 (rho z)^2 - beta rho z)
//
// (Packwood and Brown 1981), described by alpha, beta, gamma0 and the
// surface ionisation phi0 from one of the phi(0) equations (IPHI). The area
// under the curve is the generated intensity; with absorption it is the
// emitted intensity, and their ratio is 1 / f(chi).
#pragma once

#include <cstdint>
#include <span>

#include "physics/zaf_models.h"
#include "physics/zaf_state.h"

namespace orvane {

// What a model's parameters depend on, for one emitter j.
struct PhiRhoZInputs {
  int j;              // the emitter
  int16_t mode;       // kPureMode or kSampleMode
  double e0, ec, u0;  // keV, keV, E0 / Ec
  double zm, am;      // mean Z and mean A of the target
  double jKeV;        // mean ionisation potential
  double eta;         // backscatter coefficient
  double mac;         // the target's mass absorption coefficient, cm2/g
  double cosec;       // 1 / sin(take-off)
};

struct GaussianParameters {
  double alpha = 0.0;   // cm2/g
  double beta = 0.0;    // cm2/g
  double gamma0 = 0.0;  // height of the Gaussian at the surface
};

// One phi(rho-z) model: parameters sets alpha, beta and gamma0 (which
// starts at the Packwood-Brown value) and may replace the mean Z; finish,
// when present, runs after phi0 is known (the models that fit beta to the
// ionised area).
struct PhiRhoZModel {
  int16_t code;
  const char* reference;
  void (*parameters)(const ZAFEngine& engine, PhiRhoZInputs& in, GaussianParameters& g);
  void (*finish)(const ZAFEngine& engine, const PhiRhoZInputs& in, double phi0,
                 GaussianParameters& g);
};
// The models in IABS order; the codes are not contiguous (12, 13 are the
// Pouchou-Pichoir models).
std::span<const PhiRhoZModel> PhiRhoZModels();

// The phi(0) equations, IPHI 1 to 7.
struct PhiZeroInputs {
  double u;      // overvoltage
  double eta;    // backscatter coefficient
  double z;      // (mean) atomic number
  double ec;     // critical energy, keV
  double zLine;  // atomic number of the emitter itself
  int line;      // the emitter's line code
};
struct Phi0Model {
  int16_t code;
  const char* reference;
  double (*phi0)(const PhiZeroInputs& in);
};
std::span<const Phi0Model> Phi0Models();

// Packwood and Brown's (1981) gamma0 = 5 pi U0 / ((U0 - 1) ln U0) (ln U0 - 5 + 5 U0^-0.2),
// in 64-bit: near U0 = 1 both factors vanish and their quotient tends to pi / 2.
double PackwoodBrownGamma0(double u0);

// PROZA's fits of x = beta / (2 alpha) as a function of N = exp(x^2) erfc(x)
// (Bastin, Dijkstra and Heijligers 1998), by ranges of N in (0, 1).
double ProzaHalfBetaOverAlpha(double n);

// exp(x^2) erfc(x) by the rational approximation of Abramowitz and Stegun
// (1964) 7.1.26, without its factor exp(-x^2).
float ZAFErrorFunction(float x);

// phi0 of emitter j by the selected equation.
float ZAFPhi(const ZAFEngine& engine, int j, float u0, float eta, float z, float ec);

// 1 / f(chi) of every emitter by the selected phi(rho-z) model, into
// PureAbsorptionFactors (mode 0) or SampleAbsorptionFactors (mode 1), with
// each area into PhiRhoZAreas.
void ZAFPhiCal(ZAFEngine& engine, int16_t mode);

// The same for one emitter j: stores its area and returns 1 / f.
double ZAFPhiCalElement(ZAFEngine& engine, int16_t mode, int j);

}  // namespace orvane
