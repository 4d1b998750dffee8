// Mass absorption coefficients computed rather than tabulated.
//
// AbsorbGetMAC evaluates the McMaster et al. (1969, UCRL-50174) log-log
// fits of photoelectric, coherent and incoherent cross-sections held in
// ABSORB.DAT. AbsorbGetMACJTA and AbsorbGetMAC30 are two parametric
// formulas over an emission and an edge table: the shell-group fit used
// with the JTA corrections (Armstrong 1992) and Heinrich's (1987)
// "MAC30" expressions. The LINES.DAT and LINES2.DAT readers supply their
// tables.
//
// ABSORB.DAT is text of numeric fields separated by commas, blanks or line
// ends: for Z = 1..100 the nine edge energies in keV (K, L1..L3, M1..M5),
// then four blocks of five coefficients per element (c1..c5, c6..c10,
// c11..c15, c16..c20), each block running over Z = 1..100. c1 turns barns
// per atom into cm2/g; c2, c3 fit ln(photoelectric) below M5; c4, c5 in the
// M region; c6..c8 between the L edges; c9..c12 above K; c13..c16 coherent;
// c17..c20 incoherent; every fit is a polynomial in ln(E / keV).
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"
#include "physics/xray_settings.h"

namespace orvane {

struct AbsorbResult {
  float photoelectric = 0;  // cm2/g
  float coherent = 0;
  float incoherent = 0;
  float total = 0;
};

// The ABSORB.DAT tables, read on the first AbsorbGetMAC of the run.
struct AbsorbState {
  bool loaded = false;
  Matrix1<float, MAXEDG, MAXELM> edges_keV;
  Matrix1<float, 20, MAXELM> coefficients;
};
AbsorbState& Absorb();
// Forgets the loaded tables, so the next AbsorbGetMAC reads the file again.
void AbsorbInit();

// The four coefficients of absorber Za at energy E (keV); all 0 below
// 1 keV and for the absorbers the fits do not cover.
AbsorbResult AbsorbGetMAC(int16_t Za, float E_keV, const XrayDataSettings& settings);

// LINES.DAT: for 95 elements the energies (keV) of Ka, La, Ma and nine
// edge energies (keV).
struct LinesTable {
  Matrix1<float, 3, MAXELM> emission_keV;  // 1 Ka, 2 La, 3 Ma
  Matrix1<float, MAXEDG, MAXELM> edges_keV;
};
inline constexpr int kLinesElements = 95;

// LINES2.DAT: for 99 elements 12 emission and 12 edge energies (eV).
// Emission columns 1 Ka, 2 Kb, 3 La, 4 Lb and 10 Ma, 11 Mb are the ones the
// formulas use; edge columns are K, L1, L2, L3, M1..M5, N1, N2, N3.
struct Lines2Table {
  Matrix1<double, 12, MAXELM> emission_eV;
  Matrix1<double, 12, MAXELM> edges_eV;
};
inline constexpr int kLines2Elements = 99;

void AbsorbLoadLINESDataFile(const std::string& path, LinesTable& table);
void AbsorbLoadLINES2DataFile(const std::string& path, Lines2Table& table);

// Parametric coefficient (cm2/g) of energy E (keV; 0 takes the emitter's
// Ka, La or Ma energy from the table) in absorber Za. 0 when no value:
// beta lines, Za or Ze of 96 or more, a missing energy or edge.
float AbsorbGetMACJTA(float E_keV, int16_t Za, int16_t Ze, int16_t L, const LinesTable& lines,
                      const XrayDataSettings& settings);

// Heinrich (1987) coefficient (cm2/g) of line L of emitter Ze (or, with no
// emitter and line, of energy E in keV) in absorber Za. 0 when no value:
// Za or Ze above 99, a missing energy, a result that is not finite and
// positive.
float AbsorbGetMAC30(float E_keV, int16_t Za, int16_t Ze, int16_t L, const Lines2Table& lines);

// The Heinrich (1987) expressions themselves: the coefficient (cm2/g) of
// photons of W eV in absorber Za (1..100) of atomic weight A, whose edges
// K, L1..L3, M1..M5, N1 (eV) are edges_eV[1..10]; 0 when the expressions
// give no finite positive value.
float AbsorbMac30Formula(double W_eV, int Za, const double (&edges_eV)[11], double A);

}  // namespace orvane
