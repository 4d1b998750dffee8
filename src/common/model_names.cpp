/*
 * Holds the captions of the correction models and wraps each array in a ModelNameTable that turns
 * a selection code into its caption. The array index is the code minus the table's first code, so
 * the order of the strings is the numbering: moving one gives stored codes another caption. The
 * static_asserts compare lengths and cannot see a wrong order. A code outside its table yields the
 * text of UnknownSelection, and CorrectionMethodCaption deals with code 5 before it reaches the
 * table.
 */
#include "common/model_names.h"

#include "common/numtext.h"

namespace orvane {

namespace {

constexpr const char* kCorrectionMethod[] = {
    "ZAF or Phi-Rho-Z calculations",
    "Constant Alpha Factors (single coefficient)",
    "Linear Alpha Factors (double coefficient)",
    "Polynomial Alpha Factors (triple coefficient)",
    "Calibration Curve (multi-standard)",
};

constexpr const char* kEmpiricalAlpha[] = {
    "Empirical Alpha Factors Not Used",
    "Empirical Alpha Factors Used",
};

constexpr const char* kZAFPreset[] = {
    "Select Individual Corrections",
    "Armstrong/Love Scott (default)",
    "Conventional Philibert/Duncumb-Reed",
    "Heinrich/Duncumb-Reed",
    "Love-Scott I",
    "Love-Scott II",
    "Packwood Phi(pz) (EPQ-91)",
    "Bastin (original) Phi(pz)",
    "Bastin PROZA Phi(pz) (EPQ-91)",
    "Pouchou and Pichoir - Full",
    "Pouchou and Pichoir - Simplified",
};

constexpr const char* kIonizationPotential[] = {
    "Mean Ionization of Berger-Seltzer",
    "Mean Ionization of Duncumb-Da Casa",
    "Mean Ionization of Ruste and Zeller",
    "Mean Ionization of Springer",
    "Mean Ionization of Wilson",
    "Mean Ionization of Heinrich",
    "Mean Ionization of Bloch (Love-Scott)",
    "Mean Ionization of Armstrong (Springer-Berger)",
    "Mean Ionization of Joy (Wilson-Berger)",
};

constexpr const char* kBackscatterCoefficient[] = {
    "Backscatter Coefficient of Heinrich",
    "Backscatter Coefficient of Love-Scott",
    "Backscatter Coefficient of Pouchou and Pichoir",
    "Backscatter Coefficient of Hungler-Kuchler (A-W Mod.)",
};

constexpr const char* kPhiEquation[] = {
    "Phi(pz) Equation of Reuter",
    "Phi(pz) Equation of Love-Scott",
    "Phi(pz) Equation of Riveros",
    "Phi(pz) Equation of Pouchou and Pichoir",
    "Phi(pz) Equation of Karduck and Rehbach",
    "Phi(pz) Equation of August and Wernisch",
    "Phi(pz) Equation of Packwood",
};

// Codes run left to right, then down: the first line holds codes 1 and 2, the second 3 and 4, the
// third 5 and 6.
constexpr const char* kStoppingPower[] = {
    "Stopping Power of Duncumb-Reed (FRAME)", "Stopping Power of Philibert and Tixier",
    "Stopping Power (Numerical Integration)", "Stopping Power of Love-Scott",
    "Stopping Power of Pouchou and Pichoir",  "Stopping Power of Phi(pz) Integration",
};

// Entry 0 is code 0. The repeated caption has to stay because it fills code 3; without it
// Love-Scott would move from 4 to 3 and the later captions would be one code off.
constexpr const char* kBackscatter[] = {
    "No Backscatter (used for Packwood and Bastin original)",
    "Backscatter of Duncumb-Reed (FRAME-I)",
    "Backscatter of Duncumb-Reed (COR-II) and Heinrich",
    "Backscatter of Duncumb-Reed (COR-II) and Heinrich",
    "Backscatter of Love-Scott",
    "Backscatter of Myklebust-I",
    "Backscatter of Myklebust and Fiori (not implemented)",
    "Backscatter of Pouchou and Pichoir",
    "Backscatter of August, Razka and Wernisch",
    "Backscatter of Springer",
};

constexpr const char* kAbsorption[] = {
    "Absorption of Philibert (FRAME)",
    "Absorption of Heinrich (Quadratic Anal. Chem.)",
    "Absorption of Heinrich (Duplex 1989 MAS)",
    "Absorption of Love-Scott (1983 J. Phys. D.)",
    "Absorption of Sewell-Love-Scott (1985-I J. Phys. D.)",
    "Absorption of Sewell-Love-Scott (1985-II J. Phys. D.)",
    "Phi(pz) Absorption of Packwood-Brown 1982/XRS Alpha",
    "Phi(pz) Absorption of Bastin 1984/XRS Alpha",
    "Phi(pz) Absorption of Armstrong/Packwood-Brown 1981 MAS",
    "Phi(pz) Absorption of Bastin 1986/Scanning",
    "Phi(pz) Absorption of Riveros 1987/XRS",
    "Phi(pz) Absorption of Pouchou and Pichoir (Full)",
    "Phi(pz) Absorption of Pouchou and Pichoir (Simplified)",
    "Phi(pz) Absorption of Packwood (New)",
    "Phi(pz) Absorption of Bastin Proza (EPQ-91)",
};

// The first nine characters are the table file's base name padded with
// blanks.
constexpr const char* kMACTable[] = {
    "LINEMU   Henke (1985) < 10KeV / CITZMU > 10KeV",
    "CITZMU   Heinrich (1966) and Henke and Ebisu (1974)",
    "MCMASTER McMaster (modified by Rivers)",
    "MAC30    Heinrich (1987)",
    "MACJTA   Armstrong (1992)",
};

constexpr const char* kFluorescence[] = {
    "Reed/JTA w/ M-Line Correction and JTA Intensity Mod.",
    "Reed/JTA (CITZAF.BAS- original with no M-Line Correction)",
    "Reed/JTA w/ M-Line Correction Only",
    "Reed/JTA w/ M-Line Correction and Reed Intensity Mod.",
};

// Each table holds exactly one caption per code of its enum.
static_assert(std::size(kCorrectionMethod) == 5);
static_assert(std::size(kEmpiricalAlpha) == 2);
// A table that starts at code 0 has one entry more than its last code, hence the + 1: 10 + 1 = 11
// presets.
static_assert(std::size(kZAFPreset) == static_cast<int>(ZAFPreset::PouchouPichoirSimplified) + 1);
// A table that starts at code 1 has as many entries as its last code, here 9. The check names the
// last enumerator, so an enumerator added after it must be named here instead, or the comparison
// stays with the old end.
static_assert(std::size(kIonizationPotential) ==
              static_cast<int>(IonizationPotential::JoyWilsonBerger));
static_assert(std::size(kBackscatterCoefficient) ==
              static_cast<int>(BackscatterCoefficient::HunglerKuchler));
static_assert(std::size(kPhiEquation) == static_cast<int>(PhiEquation::Packwood));
static_assert(std::size(kStoppingPower) == static_cast<int>(StoppingPower::PhiRhoZIntegration));
static_assert(std::size(kBackscatter) == static_cast<int>(Backscatter::Springer) + 1);
static_assert(std::size(kAbsorption) == static_cast<int>(Absorption::BastinProza));
static_assert(std::size(kMACTable) == static_cast<int>(MACTable::MACJTA));
static_assert(std::size(kFluorescence) ==
              static_cast<int>(Fluorescence::ReedJTAMLineReedIntensity));

}  // namespace

// NumText puts a blank before a number that is not negative, so code 12 follows two blanks and
// code -1 follows one.
std::string UnknownSelection(int code) { return "Unknown selection " + NumText(code); }

std::string CorrectionMethodCaption(int code) {
  // Tested first because 5 lies past the table's last code, 4, and would otherwise read as an
  // unknown selection. NumTextPlain adds no blank of its own.
  if (code == 5) return "Unknown correction method " + NumTextPlain(code);
  return CorrectionMethodNames[code];
}

std::string ModelNameTable::operator[](int code) const {
  // Must precede the subtraction: code 0 in a table starting at 1 would give -1, which the cast
  // turns into a huge index. Within range, code 15 of AbsorptionNames reads entry 14.
  if (!Contains(code)) return UnknownSelection(code);
  return m_captions[static_cast<std::size_t>(code - m_first)];
}

// constinit makes the compiler refuse an initializer that would have to run at start-up, so other
// static objects can read the tables while they are being constructed. Each table keeps a span,
// not a copy, so its array must live as long as it does. The second argument has to equal the
// first code of the enum; the static_asserts do not test it.
constinit const ModelNameTable CorrectionMethodNames("CorrectionFlag", 0, kCorrectionMethod);
constinit const ModelNameTable EmpiricalAlphaNames("EmpiricalAlphaFlag", 1, kEmpiricalAlpha);
constinit const ModelNameTable ZAFPresetNames("IZAF", 0, kZAFPreset);
constinit const ModelNameTable IonizationPotentialNames("IMIP", 1, kIonizationPotential);
constinit const ModelNameTable BackscatterCoefficientNames("IBSC", 1, kBackscatterCoefficient);
constinit const ModelNameTable PhiEquationNames("IPHI", 1, kPhiEquation);
constinit const ModelNameTable StoppingPowerNames("IZED", 1, kStoppingPower);
constinit const ModelNameTable BackscatterNames("IBKS", 0, kBackscatter);
constinit const ModelNameTable AbsorptionNames("IABS", 1, kAbsorption);
constinit const ModelNameTable MACTableNames("MACTypeFlag", 1, kMACTable);
constinit const ModelNameTable FluorescenceNames("IFLU", 1, kFluorescence);

}  // namespace orvane
