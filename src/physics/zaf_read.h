// Loading the physical data of a set-up into the engine state: line and
// edge energies and fluorescence yields from XLINE.DAT, XEDGE.DAT and
// XFLUR.DAT, and the matrix of mass absorption coefficients from the
// run's empirical list, the table file of MACTypeFlag or the McMaster
// fits, in that order of precedence.
#pragma once

#include <cstdint>

#include "physics/xray_settings.h"
#include "physics/zaf_state.h"

namespace orvane {

// Energies (keV), yields, critical energies, overvoltages and the analysed
// line's energy of every matrix element.
void ZAFReadLn(ZAFRecord& zaf, const XrayDataSettings& settings);

// MACs(i, j) for every element i with a measured line and every matrix
// element j; a pair that no source knows gets 1.0 and a log warning.
void ZAFReadMu(ZAFRecord& zaf, const XrayDataSettings& settings);

// The coefficient of line L of element i in element j (engine indexes):
// the run's empirical MAC when UseMACFlag is set and one is there, else the
// table value, else the McMaster fit total; 0 when none has a value.
float ZAFLoadMac(int16_t i, int16_t L, int16_t j, const ZAFRecord& zaf,
                 const XrayDataSettings& settings);

// Fitted fluorescence yield of line 1..6 of element Z, for the lines that
// XFLUR.DAT leaves at 0; may be negative for light elements.
float ZAFCalculateFlurYield(int16_t Z, int16_t line);

}  // namespace orvane
