// The atomic-number correction: the product of a stopping-power ratio
// S(sample) / S(pure) and a backscatter ratio R(pure) / R(sample).
//
// Four model families feed it, each a table indexed by its stored code:
//  - mean ionisation potential J (IMIP), also an input of the absorption
//    and phi(rho-z) models;
//  - backscatter coefficient eta (IBSC);
//  - stopping-power term S (IZED);
//  - backscatter factor R (IBKS).
// The operations take the mode (zaf_models.h) and read and write the engine
// state; emitters are the elements with a measured line (codes 1 to 6).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "physics/zaf_models.h"
#include "physics/zaf_state.h"

namespace orvane {

// Mean ionisation potential in eV of atomic number z; the two models with
// a split choose their branch by branchZ (the emitter's own Z).
struct MipModel {
  int16_t code;
  const char* reference;
  double (*ionization_eV)(double z, double branchZ);
};
std::span<const MipModel> MipModels();

// Backscatter coefficient of a pure element, and the sample's from the
// pure ones.
struct BscModel {
  int16_t code;
  const char* reference;
  double (*eta)(double z, double e0_keV);
  double (*sampleEta)(const ZAFEngine& engine);
};
std::span<const BscModel> BscModels();

// Stopping power: mode 0 fills StoppingPowers (a row or its diagonal) of
// emitter i, mode 1 the sample's StoppingPowerCorrections(i). A model the
// program does not implement has no functions.
struct StpModel {
  int16_t code;
  const char* reference;
  void (*pure)(ZAFEngine& engine, int i);
  void (*sample)(ZAFEngine& engine, int i);
};
std::span<const StpModel> StpModels();

// Backscatter factor: mode 0 fills BackscatterFactors of emitter i, mode 1
// the sample's BackscatterCorrections(i).
struct BksModel {
  int16_t code;
  const char* reference;
  void (*pure)(ZAFEngine& engine, int i);
  void (*sample)(ZAFEngine& engine, int i);
};
std::span<const BksModel> BksModels();

// True for the backscatter corrections whose sample factor is the weighted
// mean of the matrix elements' factors, the one mean that electron
// fractions (IELC 1) can weight instead of mass fractions.
bool BackscatterUsesElectronFractions(int code);

// named only, has no equations
inline constexpr int16_t kStoppingNumerical =
    static_cast<int16_t>(StoppingPower::NumericalIntegration);
inline constexpr int16_t kStoppingPAP = static_cast<int16_t>(StoppingPower::PouchouPichoir);
// from the phi(rho-z) areas
inline constexpr int16_t kStoppingPhiRhoZ = static_cast<int16_t>(StoppingPower::PhiRhoZIntegration);
inline constexpr int16_t kBackscatterNone = static_cast<int16_t>(Backscatter::None);
inline constexpr int16_t kBackscatterMyklebustFiori =
    static_cast<int16_t>(Backscatter::MyklebustFiori);
inline constexpr int16_t kBackscatterPAP = static_cast<int16_t>(Backscatter::PouchouPichoir);

void ZAFMip(ZAFEngine& engine, int16_t mode);
void ZAFBsc(ZAFEngine& engine, int16_t mode);
void ZAFStp(ZAFEngine& engine, int16_t mode);
void ZAFBks(ZAFEngine& engine, int16_t mode);

// J in keV of the selected model for the atomic number z (a mean Z, say);
// element i decides the branch of the split models.
float ZAFMip2(const ZAFEngine& engine, int i, float z);

// Ei(ln x), the logarithmic integral li(x), by its series.
float ZAFFNLint(float x);

// The numerical-integration stopping power has no equations: nothing.
void ZAFQsCalc(int16_t mode, ZAFEngine& engine);

// Pouchou and Pichoir (1991): the exponent m of the ionisation
// cross-section Q(U) = ln U / (U^m Ec^2) and the shell factor of their
// stopping power, for an emitter of atomic number z and line code line.
struct PapShell {
  double m;
  double shellFactor;
};
PapShell PapShellConstants(double z, int line);

// Pouchou and Pichoir (1991, eq. 5): the deceleration law
// dE/d(rho s) = -(M / J) / sum Dk (E / J)^Pk of a matrix of mean ionisation
// potential j_keV, its three coefficients Dk and exponents Pk; the stopping
// power and the full model's total trajectory integrate it.
struct PapDeceleration {
  std::array<double, 3> d;
  std::array<double, 3> p;
};
PapDeceleration PapDecelerationTerms(double j_keV);

// Pouchou and Pichoir (1991): the stopping-power term S of an emitter with
// overvoltage u0 at e0_keV in a matrix of mean ionisation potential j_keV
// and Z / A zOverA; a the emitter's atomic weight.
double PapStoppingPower(double u0, double e0_keV, double j_keV, double zOverA, PapShell shell,
                        double a);

// Pouchou and Pichoir (1991): the backscatter factor R for a target of
// backscatter coefficient eta at overvoltage u0.
double PapBackscatterFactor(double eta, double u0);

// The Duncumb-Reed FRAME-I backscatter factor of a line at overvoltage u0 in
// an element of atomic number z, within [0, 1].
double FrameBackscatterFactor(double u0, double z);

// Fills PapMExponents and PapShellFactors of every emitter (mode 0).
void ZAFPapShellInputs(ZAFEngine& engine);

// The Pouchou-Pichoir R / S of emitter i, of the pure element (mode 0) or
// the sample (mode 1), each held as a 32-bit float as the state holds them.
// The ionised area F = (R / S) A / (shell factor 66892 Q(U0)) of their
// absorption models (full, simplified, PROZA) is an area only with their own
// R and S: another model's S has other units and gives a k-ratio several
// times too small. So these models take R and S from here whatever
// backscatter and stopping-power models the atomic-number correction uses;
// under the Pouchou-Pichoir pair the values are the same. Needs
// PapMExponents and PapShellFactors (ZAFPapShellInputs).
double ZAFPapROverS(const ZAFEngine& engine, int16_t mode, int i);

}  // namespace orvane
