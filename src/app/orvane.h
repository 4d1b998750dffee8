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
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/math_average.h"
#include "app/graph.h"
#include "app/plot.h"
#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "common/sample_record_patch.h"
#include "physics/zaf_state.h"
#include "probedb/db_engine.h"
#include "probedb/run_options.h"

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
  // Every field equal (the texts exactly, the numbers as 32-bit floats).
  bool operator==(const ElementCondition&) const = default;
};

// What the points of an analysed row read of the record the analysis left:
// its corrected intensities, which lines hold a value of each channel and
// the sample's average of them. A whole record is ten times the size.
struct OrvaneAnalysedLines {
  int16_t Number = 0;
  int16_t Datarows = 0;
  Dynamic2<float> CorData;                 // (line, chan)
  Matrix1<bool, MAXROW, MAXCHAN> GoodFor;  // IsGoodLineFor(line, chan)
  // The sample's average of CorData (MathCountAverage), or what stopped it:
  // that is thrown only when the average is asked for.
  AverageArray Averages;
  std::exception_ptr AverageError;
};

// What a standard row is matched to a condition on, taken when it is read:
// its number, lines and conditions, and the analysed channels' lines,
// spectrometers, crystals and conditions.
struct OrvaneRowConditions {
  int16_t Number = 0;
  int16_t Datarows = 0;
  int16_t GoodDatarows = 0;
  int16_t LastElm = 0;
  Flag CombinedConditionsFlag = kFalse;
  float TakeOff = 0;
  float KiloVolts = 0;
  ChanTexts Symbol, Xray, Crystal;
  ChanInts Motor;
  ChanArray TakeOffArray, KiloVoltsArray;
};

// A standard row of the run as read, and once analysed, what its points are
// made of: the analysed lines and, per channel, the standard's percent and
// total correction factor and the standard intensities the analysis left.
struct OrvaneKeptRow {
  // As read from the run, packed, shared with the standard arrays' rows of
  // each command; and what the conditions are matched on.
  std::shared_ptr<const PackedSampleRecord> Loaded;
  OrvaneRowConditions Conditions;
  // As the analysis left them; empty while the row is not analysed.
  std::optional<OrvaneAnalysedLines> Measured;
  ChanArray StdPercents;
  ChanArray StdZAFFactors;        // factor 4, the total correction
  ChanArray StdCounts;            // of the last analysed line
  Dynamic2<float> LineStdCounts;  // (line, chan)
};

// The standard rows read by the condition list and "Plot Data" and
// analysed by "Plot Data", kept for the next condition. The analysis of a
// row depends only on the run, its options and the correction selections,
// the standard database and the program's settings, never on the
// condition: the rows stay valid while the file, the run's size, the
// options and the standard database are those they were made under.
// Another program's write to the run or the standard database empties it.
// A change of selections or settings that asks for a rebuild
// (ForceReloadFlag) drops the analyses and keeps the rows as read: the run
// they were read from is unchanged. A new condition list reads the rows
// afresh. Whenever the analyses go, the standards' columns of the analysis
// record they were made with (OrvaneState::CurrentAnalysis) go back to a
// new record's: each method writes only its own columns and reads the
// others as they stand, so the ZAF factors of an earlier plot would stay
// in a plot under the alpha factors, which write none.
// A file's state is judged by its mark (db::FileMark), taken once the
// command's read of it has begun.
struct OrvaneKeptAnalysis {
  std::string ProbeDataFile;
  std::string StandardDataFile;
  db::FileMark RunStamp, StandardStamp;
  int16_t NumberOfSamples = 0;
  int16_t LastLineNumber = 0;
  RunOptions Options;
  std::map<int16_t, OrvaneKeptRow> Rows;  // by sample-list row
  int Loads = 0;                          // rows read from the run since it was last emptied
  int Analyses = 0;                       // rows analysed since it was last emptied
};

// A standard row the condition list could not read: its list text and the
// refusal ("DataGetMDBSample: Sample  12 Mg, line ...").
struct OrvaneLeftOut {
  int16_t Row = 0;
  std::string Name;
  std::string Reason;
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
  // The standard rows the last list could not read, in list order.
  std::vector<OrvaneLeftOut> LeftOut;

  // The points of the last comparison (all of them, weighting points too).
  PlotPoints Points;

  OrvaneKeptAnalysis Kept;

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
// empty list is the warning "No element conditions to load". A standard
// row that cannot be read is named with its refusal in LeftOut, the log
// and one warning; its conditions keep their places wherever its channels
// and lines can be read (a plot of one then refuses it by name), so the
// list numbers its conditions as the undamaged run does. The sample list is
// first read again when the run changed since it was read.
void OrvaneLoad(OrvaneState& state);

// "Plot Data" for the chosen condition: collects the points and draws them
// (OrvanePlot). It takes the run as stored when it starts: when another
// program stored or deleted a sample since the sample list was read, the
// list and the run standards are read again as opening the run reads them
// (said in the log), and with them the element-condition list. A change of
// the conditions is said in the log; the chosen condition stays chosen
// while a standard is measured under it, and is otherwise named in a
// warning, with nothing plotted and the last condition chosen. The graph is cleared first and the fit and cursor read-outs
// emptied, so a comparison that stops leaves an empty frame; the graph's
// points stay those of the last plot that loaded it. No point is the warning "No points
// to plot". A k-raw value in line mode divides by the standard intensity of
// its own line, in average mode by that of the last line; a zero one is
// "Division by zero". The calibration curve computes no standard
// intensity: k-raw values are refused under it before anything is read
// (kKRawUnderCurve), and its detail lines leave out the standard intensity
// and the k-ratio. A line whose rate of the element is
// beyond the dead-time limit gives no point. Points that are all 0 (at most
// NotAnalyzedValue) are drawn and then the warning kAllPointsZero.
inline constexpr const char* kKRawUnderCurve =
    "K-raw values cannot be plotted under the calibration curve correction: the curve uses no "
    "standard intensity to divide by. Choose \"Use Count Intensities\", or another matrix "
    "correction in \"ZAF Selections\" of the Analytical menu.";
inline constexpr const char* kAllPointsZero =
    "Every point to plot is zero: check the dead times, beam currents and counts of the plotted "
    "standards";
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
