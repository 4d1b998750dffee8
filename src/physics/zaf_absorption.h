// The absorption correction: for every element with a measured line the
// absorption factor 1 / f(chi), the x-ray intensity generated in the
// target over the intensity that leaves it towards the spectrometer.
//
// Mode 0 fills PureAbsorptionFactors (the line in its pure element), mode 1
// SampleAbsorptionFactors (in the sample at the current Concentrations);
// the correction is their ratio. chi = mu / rho x cosec(take-off).
//
// The models form one table indexed by IABS: six analytical f(chi) models,
// seven Gaussian phi(rho-z) models (zaf_phirhoz.h) and the two
// Pouchou-Pichoir models.
#pragma once

#include <cstdint>
#include <span>

#include "physics/zaf_models.h"
#include "physics/zaf_state.h"

namespace orvane {

// One absorption model. prepare (may be null) runs once in mode 0 before
// any element and fills the model's work values; absorption returns 1 / f
// of emitter i in the given mode.
struct AbsModel {
  int16_t code;
  const char* reference;
  void (*prepare)(ZAFEngine& engine);
  double (*absorption)(ZAFEngine& engine, int16_t mode, int i);
};
std::span<const AbsModel> AbsModels();

inline constexpr int16_t kAbsorptionPapFull = static_cast<int16_t>(Absorption::PouchouPichoirFull);
inline constexpr int16_t kAbsorptionPapSimplified =
    static_cast<int16_t>(Absorption::PouchouPichoirSimplified);
inline constexpr int16_t kAbsorptionProza = static_cast<int16_t>(Absorption::BastinProza);

// True for the absorption models whose phi(rho-z) area the stopping power
// of the phi(rho-z) integration can use (7 to 11, 14, 15).
bool IsGaussianPhiRhoZ(int absorptionCode);
// True for the models that need the Pouchou-Pichoir m and shell factor.
bool UsesPapShellInputs(int absorptionCode);

void ZAFAbs(ZAFEngine& engine, int16_t mode);

// The inputs of the Pouchou-Pichoir models for one emitter.
struct PapInputs {
  double e0, ec, u0, a;   // the emitter's E0, Ec (keV), U0 and atomic weight
  double m, shellFactor;  // PapMExponents, PapShellFactors
  double zMass;           // mass-weighted mean Z
  double zLog;            // log-weighted mean Z (full model)
  double zSimplified;     // (sum C sqrt Z)^2 (simplified model)
  double rOverS;          // backscatter factor over stopping power
  double j;               // mean ionisation potential, keV
  double eta;             // backscatter coefficient
  double zOverA;          // Z / A (full model)
  double chi;             // mu / rho x cosec, cm2/g
};

// f(chi), emitted over generated intensity: variant 1 the full model
// (Pouchou and Pichoir 1991, "PAP"), variant 2 the simplified one ("XPP").
double ZAFPap(int variant, const PapInputs& in);

// The area F of the Pouchou-Pichoir distribution: (R / S) / Q(E0), with the
// ionisation cross-section Q = ln U0 / (U0^m Ec^2) in its shell units; a
// the emitter's atomic weight.
double PapArea(double rOverS, double shellFactor, double a, double u0, double ec, double m);

// The Pouchou-Pichoir surface ionisation phi(0) of a target of backscatter
// coefficient eta at overvoltage u0 (Pouchou and Pichoir 1991):
// 1 + 3.3 (1 - U0^(2.3 eta - 2)) eta^1.2. Both of their models and the
// phi(0) equation of the same name use it.
double PapPhi0(double u0, double eta);

// The continuum absorption factor of every element with a measured line:
// the ratio sample / pure of a Heinrich quadratic f(chi) at the line's own
// energy, corrected for the continuum's depth distribution.
void ZAFGetContinuumAbsorption(Array1<float, MAXCHAN1>& values, const ZAFRecord& zaf);

// Emitted over generated intensity of the two-branch parabolic phi(rho-z),
// A1 (z - Rm)^2 + B to Rc and A2 (z - Rx)^2 to Rx, by the midpoint rule.
float ZAFPap2(float rc, float rm, float rx, float a1, float a2, float b, float chi);

}  // namespace orvane
