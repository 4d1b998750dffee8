// Points for the plot tests, built the way the comparison hands them over.
#pragma once

#include <initializer_list>
#include <string>

#include "app/plot.h"
#include "app/zoom.h"
#include "common/constants.h"

namespace orvane::test {

struct XY {
  float x;
  float y;
  const char* label = "";
};

inline PlotCondition SiCondition() {
  PlotCondition c;
  c.ProbeDataFile = "/data/runs/SiTest.MDB";
  c.PlotSymbol = "Si";
  c.PlotXray = "ka";
  c.PlotMotor = 1;
  c.PlotCrystal = "TAP";
  c.PlotTakeoff = 40;
  c.PlotKilovolts = 15.5f;
  return c;
}

// The points in order; with weighting, each is followed by the weighting
// point at (NotAnalyzedValue, NotAnalyzedValue) with an empty label.
inline PlotPoints MakePoints(std::initializer_list<XY> xy, bool weighting = false) {
  PlotPoints p;
  p.condition = SiCondition();
  const int n = static_cast<int>(xy.size()) * (weighting ? 2 : 1);
  p.PlotXData.ReDim(n);
  p.PlotYData.ReDim(n);
  p.PlotLabels.ReDim(n);
  int i = 0;
  for (const XY& point : xy) {
    ++i;
    p.PlotXData[i] = point.x;
    p.PlotYData[i] = point.y;
    p.PlotLabels[i] = point.label;
    if (!weighting) continue;
    ++i;
    p.PlotXData[i] = NotAnalyzedValue;
    p.PlotYData[i] = NotAnalyzedValue;
  }
  return p;
}

// Fresh module state for each test.
inline void ResetPlotState() {
  Plot() = PlotState{};
  Zoom() = ZoomState{};
}

}  // namespace orvane::test
