// Characteristic fluorescence: the intensity a measured line gains because
// characteristic x-rays of other elements ionise its shell, relative to the
// intensity the electrons produce directly (Reed 1965, Br. J. Appl. Phys.
// 16, with the excitation weights and M-line terms of Armstrong's
// implementation). FluorescenceRatios(j) holds this ratio F; the correction
// is 1 / (1 + F).
//
// Mode 0 decides once per set-up which line of which element excites which
// analysed line and gathers the coefficients that needs (exciting lines
// other than the MACs matrix holds come from the engine's LoadMac); mode 1
// computes F at the current composition.
#pragma once

#include <cstdint>
#include <span>

#include "physics/zaf_models.h"
#include "physics/zaf_state.h"

namespace orvane {

// One variant: whether M lines excite, and the factor by which the
// fluorescent intensity follows the overvoltages (u = (Uk - 1) / (U0 - 1),
// Uk of the exciting edge, U0 of the analysed line).
struct FluModel {
  int16_t code;
  const char* reference;
  bool mLinesExcite;
  double (*intensityFactor)(double u, double uk, double u0);
};
std::span<const FluModel> FluModels();

void ZAFFlu(ZAFEngine& engine, int16_t mode);

}  // namespace orvane
