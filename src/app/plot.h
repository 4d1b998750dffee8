// The comparison's plot: the points drawn into the main window's graph,
// the first-order least-squares fit with its read-out, and the line from
// the origin to the corner of the largest x and largest y (the "1:1"
// line).
#pragma once

#include <cstdint>
#include <string>

#include "app/graph.h"
#include "common/one_based.h"

namespace orvane {

// The element condition the points were collected for, with the probe
// database they came from.
struct PlotCondition {
  std::string ProbeDataFile;
  std::string PlotSymbol;  // element symbol
  std::string PlotXray;    // x-ray line
  int16_t PlotMotor = 0;   // spectrometer
  std::string PlotCrystal;
  float PlotTakeoff = 0;    // degrees
  float PlotKilovolts = 0;  // keV

  bool operator==(const PlotCondition&) const = default;
};

// The points of one comparison: x the standards' weight percents, y their
// intensities or k-raw values, labels mostly "". The arrays run from 1 to
// the number of points.
struct PlotPoints {
  PlotCondition condition;
  Dynamic<float> PlotXData;
  Dynamic<float> PlotYData;
  Dynamic<std::string> PlotLabels;
};

// The main window's choices that the plot reads.
struct PlotChoices {
  bool CheckDisplayBestFit = false;
  bool CheckDisplay11Line = false;
  bool UseCountIntensities = true;  // else k-raw values
  bool CheckUseUncorrectedIntensities = false;
};

struct PlotState {
  float PlotXMax = 0;       // largest x of the last plot, never below 0
  float PlotYMax = 0;       // largest y of the last plot, never below 0
  float PlotDeviation = 0;  // root-mean-square deviation of the last fit
  // The condition of the points now in the graph; the graph data file's
  // header.
  PlotCondition PlottedCondition;
  // The main window's read-outs: the fit, and the cursor's data position.
  std::string LabelFit;
  std::string LabelXPos;
  std::string LabelYPos;
};
PlotState& Plot();

// The title of a printed graph of points of condition: the run's file name
// and the condition as the element list shows it ("DEMO.MDB Si ka 1 TAP
// 15"), or "Graph" for points of no run.
std::string PlotJobTitle(const PlotCondition& condition);

// Loads the points into the graph and draws it with the 1:1 line and, when
// "Display Best Fit" is checked, the fit and its read-out in LabelFit
// (emptied first, so a failed fit leaves it empty). Points whose y are all
// 0 are the warning "No data to plot for element " + symbol + " " + x-ray
// line, and nothing is drawn.
void OrvanePlot(Graph& graph, const PlotPoints& points, const PlotChoices& choices);

// The graph as before the first plot: no points, no fitted curve, no
// titles, both axes scaled from the data again, shown empty; the plot's
// state (largest x and y, deviation, condition, fit read-out) forgotten.
void OrvanePlotEmpty(Graph& graph);

// Draws the line from data (0, 0) to (PlotXMax, PlotYMax) when "Display
// 1:1 Line" is checked; after every plot and every repaint of the graph.
void OrvaneDisplay11Line(Graph& graph, bool display11Line);

// Data point (x, y) of the graph in device coordinates; devX and devY are
// left as they were when an axis has no range.
void XrayPlotConvert(const Graph& graph, double x, double y, double& devX, double& devY);

// The y title for the window's intensity choices.
std::string PlotYTitle(const PlotChoices& choices);

}  // namespace orvane
