// The standard comparison: the list of element conditions measured on the
// run's standards (OrvaneLoad) and "Plot Data" (OrvaneSave), which analyses
// every standard row of the chosen condition as if it were an unknown and
// plots its known weight percent against its corrected intensity or k-raw
// value, times its total correction factor unless raw values are asked for.
//
// The comparison's state lives in one OrvaneState the caller owns (the main
// window, the command-line driver, a test); it owns the matrix-correction
// engine the analyses use. Failures throw OrvaneError; a Cancel throws the
// silent one. In every case nothing is plotted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/graph.h"
#include "app/plot.h"
#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// The main window's choices read at the moment of "Plot Data".
struct OrvaneChoices {
  bool CheckUseAverageOfSample = false;
  bool CheckUseUncorrectedIntensities = false;  // "Use Raw Intensities"
  bool CheckUseZeroZeroPoint = false;           // "Use 0,0 Point Weighting"
  bool UseCountIntensities = true;              // else "Use K-Raw Values"
  bool DetailMode = false;                      // "&Detail Mode"
  bool CheckDisplayBestFit = false;
  bool CheckDisplay11Line = false;
};

// One entry of the element-condition list.
struct ElementCondition {
  std::string Symbol;
  std::string Xray;
  int16_t Motor = 0;
  std::string Crystal;
  float Takeoff = 0;
  float Kilovolts = 0;
};

struct OrvaneState {
  OrvaneState();
  std::unique_ptr<ZAFEngine> Engine;
  AnalysisRecord CurrentAnalysis;
  SampleRecord StdSample;
  SampleRecord MeasuredSample;

  // The element-condition list and the texts of the window's drop-down
  // list, entry k shown as item k - 1; ComboIndex -1 when none is chosen.
  std::vector<ElementCondition> Conditions;
  std::vector<std::string> ComboElement;
  int ComboIndex = -1;

  // The points of the last comparison (all of them, weighting points too).
  PlotPoints Points;

  // True while OrvaneSingle runs an analysis; Busy while a command of this
  // module runs (the event loop can start another at each yield).
  Flag AnalysisInProgressFlag = kFalse;
  Flag Busy = kFalse;
};

// The list text of a condition: "Si ka 1 TAP 15".
std::string OrvaneConditionText(const ElementCondition& condition);

// True when channel chan of the sample matches no entry of the list.
bool OrvaneElementIsDifferent(const OrvaneState& state, int16_t chan, const SampleRecord& sample);

// Builds the element-condition list from the run's standard rows with good
// data, in first-seen order; the last entry becomes the chosen one. An
// empty list is the warning "No element conditions to load".
void OrvaneLoad(OrvaneState& state);

// "Plot Data" for the chosen condition: collects the points and draws them
// (OrvanePlot). The graph is cleared first, so a comparison that stops
// leaves it empty. No point is the warning "No points to plot". A k-raw
// value in line mode divides by the standard intensity of its own line, in
// average mode by that of the last line; a zero one is "Division by zero".
// The calibration curve computes no standard intensity, so k-raw values
// are refused that way under it, and its detail lines leave out the
// standard intensity and the k-ratio.
void OrvaneSave(OrvaneState& state, Graph& graph, const OrvaneChoices& choices);

// Analyses one measured sample row: its counts corrected, every good line
// analysed, leaving the corrected intensities in the sample's CorData and
// the standards' factors in analysis. A nested call is refused.
void OrvaneSingle(OrvaneState& state, AnalysisRecord& analysis, SampleRecord& sample,
                  SampleRecord& stdsample);

// The two analysis paths of OrvaneSingle: matrix correction or alpha
// factors, and the calibration curve.
void OrvaneSample(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                  SampleRecord& stdsample);
void OrvaneSampleCurve(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                       SampleRecord& stdsample);

}  // namespace orvane
