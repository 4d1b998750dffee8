// "Plot Data" over a probe database's standards: the element-condition
// list, the rows that give points and those that do not, the point values
// against hand calculations and published compositions, cancel and the
// refusal of a second command while one runs.
#include "app/orvane.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/update_arrays.h"
#include "app/graph_file.h"
#include "app/zoom.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "probedb/run_engine.h"
#include "readable_name.h"
#include "recording_graph.h"
#include "startup/startup.h"

namespace orvane::test {
namespace {

// One counted line of the fixture: the Mg channel's counts, then the Si
// channel's when the row measures it.
std::string Line(int number, int minute, bool silicon, long mgCounts, long siCounts) {
  std::string text = "line " + std::to_string(number) +
                     " good 2026-12-15 09:" + (minute < 10 ? "0" : "") + std::to_string(minute) +
                     ":00 20 " + std::to_string(mgCounts) + " 20 2000 10 2200 10";
  if (silicon) text += " " + std::to_string(siCounts) + " 20 1800 10 2000 10";
  return text + "\n";
}

constexpr long kMg72 = 120000;  // Mg peak counts of standard 72's lines
constexpr const char* kMg1 = "channel Mg ka 1 TAP 38392.9 38968.7 37817.0 off 50 3\n";

// Rows in list order:
//  1 standard 50 set 1, 3 lines      Mg 30 %
//  2 standard 50 set 2, 2 lines
//  3 standard 71, 2 lines            Mg exactly 0.01 %: no point
//  4 standard 72, 2 lines            Mg 0.0101 %: points
//  (rows 3 and 4 with other Mg and Si peak counts, so that a calibration
//  curve can pass through the three standards)
//  5 standard 50 set 3 at 15 kV plus one float step: no point at 15 kV
//  6 standard 50 set 4, Mg on spectrometer 1 first, then on 5: no point
//    for spectrometer 5
std::string FixtureRun() {
  std::string t = "run 1 20\n";
  int n = 0, minute = 0;
  const auto sample = [&](const std::string& head, const std::string& kv,
                          const std::vector<const char*>& channels, int lines, bool silicon,
                          long mgCounts = 200000, long siCounts = 150000) {
    t += head + "conditions 40 " + kv + " 20 1\n";
    for (const char* c : channels) t += c;
    for (int l = 0; l < lines; ++l) {
      std::string line = Line(++n, ++minute, silicon, mgCounts, siCounts);
      if (channels.size() == 2 && !silicon) line.pop_back(), line += " 200000 20 2000 10 2200 10\n";
      t += line;
    }
  };
  sample("sample standard 50 1 \"Forsterite\"\n", "15", {kMgChannel, kSiChannel}, 3, true);
  sample("sample standard 50 2 \"Forsterite\"\n", "15", {kMgChannel, kSiChannel}, 2, true);
  sample("sample standard 71 1 \"Limit Mg\"\n", "15", {kMgChannel, kSiChannel}, 2, true, 100000,
         160000);
  sample("sample standard 72 1 \"Above Mg\"\n", "15", {kMgChannel, kSiChannel}, 2, true, kMg72,
         170000);
  sample("sample standard 50 3 \"Forsterite\"\n", "15.000001", {kMgChannel, kSiChannel}, 2, true);
  sample("sample standard 50 4 \"Forsterite\"\n", "15", {kMg1, kMgChannel}, 2, false);
  return t;
}

// The corrected Mg rate of every fixture line, by hand: rates from counts
// and seconds, dead time 3 us (n / (1 - n tau)), the background
// interpolated linearly in position between the two off-peak rates, beam at
// the nominal 20 nA.
double HandMgRate(double onCounts = 200000) {
  const auto dt = [](double rate) { return rate / (1 - rate * 3e-6); };
  const double on = dt(onCounts / 20), hi = dt(2000.0 / 10), lo = dt(2200.0 / 10);
  const double f = (38392.9 - 37817.0) / (38968.7 - 37817.0);
  return on - (lo + f * (hi - lo));
}

class OrvaneFixture : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    auto standards = LineStandards();
    standards.push_back({72,
                         "Above Mg",
                         "",
                         kFalse,
                         {{"Mg", 0.0101f, 1, 1}, {"Si", 46.0f, 1, 2}, {"O", 53.98f, 0, 0}}});
    const std::string path = folder.Path("STANDARD2.MDB");
    MakeStandardDatabase(path, standards);
    StandardDb().StandardDataFile = path;
    StandardGetMDBIndex();
    MakeFixtureRun(FixtureRun());
    OrvaneLoad(state);
    Select("Mg ka 5 TAP 15");
    ui.progress.clear();
    ui.progressHidden = 0;
  }
  void Select(const std::string& text) {
    state.ComboIndex = -1;
    for (std::size_t k = 0; k < state.ComboElement.size(); ++k)
      if (state.ComboElement[k] == text && state.ComboIndex < 0)
        state.ComboIndex = static_cast<int>(k);
    ASSERT_GE(state.ComboIndex, 0) << text;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const GraphPoint& p : graph.points) labels.push_back(p.label);
    return labels;
  }
  OrvaneState state;
  RecordingGraph graph;
};

TEST_F(OrvaneFixture, TheConditionListHoldsEachChannelConditionOnceInFirstSeenOrder) {
  // Kilovolts one float step above 15 are a condition of their own; seven
  // significant digits show them as 15 all the same.
  const std::vector<std::string> expected = {"Mg ka 5 TAP 15", "Si ka 1 TAP 15", "Mg ka 5 TAP 15",
                                             "Si ka 1 TAP 15", "Mg ka 1 TAP 15"};
  EXPECT_EQ(state.ComboElement, expected);
  EXPECT_EQ(state.Conditions[0].Kilovolts, 15.0f);
  EXPECT_EQ(state.Conditions[2].Kilovolts, std::nextafter(15.0f, 16.0f));
  EXPECT_EQ(state.Conditions[4].Motor, 1);
  OrvaneState fresh;
  OrvaneLoad(fresh);
  EXPECT_EQ(fresh.ComboIndex, 4) << "the last entry is chosen";
}

TEST_F(OrvaneFixture, PointsComeFromTheMatchingRowsWithLabelsOncePerStandard) {
  OrvaneSave(state, graph, {.CheckUseUncorrectedIntensities = true});
  // 0.01 % is skipped, 0.0101 % gives points; the kilovolts one float step
  // away and the row whose first Mg channel is spectrometer 1 give none.
  const std::vector<std::string> labels = {"50", "", "", "", "", "72", ""};
  EXPECT_EQ(Labels(), labels);
  ASSERT_EQ(graph.points.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(graph.points[i].x, i < 5 ? 30.0f : 0.0101f) << i;
    EXPECT_NEAR(graph.points[i].y / HandMgRate(i < 5 ? 200000 : kMg72), 1.0, 1e-5) << i;
  }
  EXPECT_EQ(Plot().PlottedCondition.PlotSymbol, "Mg");
}

TEST_F(OrvaneFixture, WeightingPointsFollowEveryPointAtTheOrigin) {
  OrvaneSave(state, graph, {.CheckUseZeroZeroPoint = true});
  ASSERT_EQ(state.Points.PlotXData.Count(), 14);
  for (int i = 2; i <= 14; i += 2) {
    EXPECT_EQ(state.Points.PlotXData[i], NotAnalyzedValue);
    EXPECT_EQ(state.Points.PlotYData[i], NotAnalyzedValue);
    EXPECT_EQ(state.Points.PlotLabels[i], "");
  }
  EXPECT_EQ(state.Points.PlotLabels[1], "50");
  EXPECT_EQ(state.Points.PlotLabels[11], "72");
}

TEST_F(OrvaneFixture, AverageModeGivesOnePointPerRowAtTheMeanIntensity) {
  OrvaneSave(state, graph,
             {.CheckUseAverageOfSample = true, .CheckUseUncorrectedIntensities = true});
  ASSERT_EQ(graph.points.size(), 3u);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"50", "", "72"}));
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(graph.points[i].y / HandMgRate(i < 2 ? 200000 : kMg72), 1.0, 1e-5);
}

// Standard 72's Mg lines at +3e38 and -3e38 cps (no dead time; line 2's
// background rates of 3e38 under an empty peak): their mean is 0, but
// their standard deviation, 4.2e38, does not fit a 32-bit number, so the
// sample's average fails. In average mode that average is the point: the
// plot stops with its error, and no point at 0 stands for it.
TEST_F(OrvaneFixture, AnAverageThatFailsStopsTheAveragePlotWithItsError) {
  {
    db::Database d = db::Database::Open(folder.Path("run.MDB"), false, false);
    const auto store = [&](const char* table, const db::Criteria& where,
                           const std::vector<std::pair<const char*, float>>& values) {
      db::Recordset rs = d.Select(table, where);
      ASSERT_FALSE(rs.Eof());
      rs.Edit();
      for (const auto& [column, value] : values) rs.Set(column, value);
      rs.Update();
    };
    store("Element", {db::Eq("ElementToRow", 4), db::Eq("ElementOrder", 1)}, {{"DeadTime", 0.0f}});
    store("Count", {db::Eq("CountToRow", 4), db::Eq("LineOrder", 1), db::Eq("ElementOrder", 1)},
          {{"OnCount", 3e38f}, {"OnCountTime", 1.0f}});
    store("Count", {db::Eq("CountToRow", 4), db::Eq("LineOrder", 2), db::Eq("ElementOrder", 1)},
          {{"OnCount", 0.0f},
           {"HiCount", 3e38f},
           {"LoCount", 3e38f},
           {"HiCountTime", 1.0f},
           {"LoCountTime", 1.0f}});
  }
  OrvaneLoad(state);
  Select("Mg ka 5 TAP 15");
  ExpectError(
      [&] {
        OrvaneSave(state, graph,
                   {.CheckUseAverageOfSample = true, .CheckUseUncorrectedIntensities = true});
      },
      "MathCountAverage", "Overflow", MsgKind::Error);
  EXPECT_TRUE(graph.points.empty());
}

TEST_F(OrvaneFixture, CorrectedPointsAreTheRateTimesTheStandardsFactorFromTheEngine) {
  // Each standard's factor from the engine directly, under a table of
  // correction presets: its composition against the same engine's
  // pure-element intensities.
  for (const int16_t preset : {int16_t{1}, int16_t{4}, int16_t{10}}) {
    RunApplyPreset(preset);
    Startup().ForceReloadFlag = kTrue;
    RecordingGraph g;
    OrvaneSave(state, g, {});
    ASSERT_EQ(g.points.size(), 7u);
    for (int16_t number : {int16_t{50}, int16_t{72}}) {
      const int16_t s = IPOS2(SampleList().NumberOfStandards, number, SampleList().StandardNumbers);
      ASSERT_GT(s, 0);
      SampleRecord sample = state.MeasuredSample;
      AnalysisRecord analysis;
      InitStandards(analysis);
      SampleRecord scratch;
      UpdateCalculate(engine, s, number, analysis, sample, scratch);
      const int16_t c = IPOS1(sample.LastElm, "Mg", sample.Symbol);
      const float factor = analysis.StdZAFFactors(4, s, c);
      EXPECT_GT(factor, 1.0f) << "Mg ka is absorbed in a silicate";
      const std::size_t at = number == 50 ? 0 : 5;
      EXPECT_NEAR(g.points[at].y / (HandMgRate(at == 0 ? 200000 : kMg72) * factor), 1.0, 1e-5)
          << number << " preset " << preset;
    }
  }
}

// The calibration curve uses no assigned-standard intensity: a k-raw value
// has no divisor, and is refused before any row is read or analysed.
TEST_F(OrvaneFixture, KRawValuesUnderTheCalibrationCurveAreRefusedBeforeTheAnalysis) {
  RunState().CorrectionFlag = 4;
  const int loads = state.Kept.Loads;
  for (const bool raw : {false, true}) {
    ExpectError(
        [&] {
          OrvaneSave(state, graph,
                     {.CheckUseUncorrectedIntensities = raw, .UseCountIntensities = false});
        },
        "OrvaneSave",
        "K-raw values cannot be plotted under the calibration curve correction: the curve uses "
        "no standard intensity to divide by. Choose \"Use Count Intensities\", or another matrix "
        "correction in \"ZAF Selections\" of the Analytical menu.",
        MsgKind::Warning);
    EXPECT_TRUE(graph.points.empty());
  }
  EXPECT_EQ(ui.progressHidden, 0) << "no progress window: nothing was analysed";
  EXPECT_TRUE(ui.progress.empty());
  EXPECT_EQ(state.Kept.Loads, loads);
  EXPECT_EQ(state.Kept.Analyses, 0);
  // Count intensities under the curve are plotted as before.
  OrvaneSave(state, graph, {});
  EXPECT_EQ(graph.points.size(), 7u);
}

// A plot that does not finish leaves nothing of the plot before it on the
// window: the fit and cursor read-outs empty and the graph cleared. The graph keeps the
// points the last finished plot loaded, so the graph data file holds those
// and its header names their condition, not the one chosen now.
struct UnfinishedPlot {
  const char* what;
  std::function<void(OrvaneState&, RecordingUI&, OrvaneChoices&)> prepare;
  std::string title;  // of the refusal; "" for a silent end
};
void PrintTo(const UnfinishedPlot& c, std::ostream* os) { *os << c.what; }

class OrvaneUnfinished : public OrvaneFixture,
                         public ::testing::WithParamInterface<UnfinishedPlot> {};

TEST_P(OrvaneUnfinished, LeavesNoFitAndTheFileOfTheLastFinishedPlot) {
  OrvaneSave(state, graph, {.CheckDisplayBestFit = true});
  ASSERT_EQ(graph.points.size(), 7u);
  ASSERT_FALSE(Plot().LabelFit.empty());
  const std::vector<GraphPoint> finished = graph.points;
  // The cursor over the finished plot.
  OrvaneGraphTrack(graph, true, 100, 100, 12.5, 2750);
  ASSERT_EQ(Plot().LabelXPos, " 12.5000");

  Select("Si ka 1 TAP 15");
  OrvaneChoices choices{.CheckDisplayBestFit = true};
  GetParam().prepare(state, ui, choices);
  graph.calls.clear();
  try {
    OrvaneSave(state, graph, choices);
    ADD_FAILURE() << "the plot finished";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), GetParam().title.empty() ? e.Procedure() : GetParam().title);
    EXPECT_EQ(e.Kind() == MsgKind::Silent, GetParam().title.empty()) << e.Text();
  }
  ui.onYield = nullptr;
  EXPECT_EQ(Plot().LabelFit, "");
  EXPECT_EQ(Plot().LabelXPos, "");
  EXPECT_EQ(Plot().LabelYPos, "");
  ASSERT_FALSE(graph.calls.empty());
  EXPECT_EQ(graph.calls.front(), "Clear");
  EXPECT_EQ(std::count(graph.calls.begin(), graph.calls.end(), "Draw"), 0);
  EXPECT_EQ(graph.points, finished);
  // The fixture's Mg channel of the plotted rows: spectrometer 5, TAP, at
  // 40 degrees and 15 kV.
  const std::string text = OrvaneWriteData(graph);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "\"" + Services().ProbeDataFile + "\" \"Mg\" \"ka\" \"5\" \"TAP\" \"40\" \"15\"");
}

const UnfinishedPlot kUnfinished[] = {
    {"Cancel in the progress window",
     [](OrvaneState&, RecordingUI& ui, OrvaneChoices&) {
       ui.onYield = [] { Status().StatusAnalCancelFlag = kTrue; };
     },
     ""},
    {"k-raw values under the calibration curve",
     [](OrvaneState&, RecordingUI&, OrvaneChoices& c) {
       RunState().CorrectionFlag = 4;
       c.UseCountIntensities = false;
     },
     "OrvaneSave"},
    {"no row measured under the condition",
     [](OrvaneState& state, RecordingUI&, OrvaneChoices&) {
       state.Conditions[static_cast<std::size_t>(state.ComboIndex)].Crystal = "LIF";
     },
     "OrvaneSave"},
};
INSTANTIATE_TEST_SUITE_P(Cases, OrvaneUnfinished, ::testing::ValuesIn(kUnfinished),
                         NameBy([](const UnfinishedPlot& c) { return c.what; }));

// Standard 50's lines all have the same counts, so the intensity of the
// assigned standard 50 at any time is their rate: each line's k-raw value
// is its rate over that one, in line and in average mode.
TEST_F(OrvaneFixture, KRawValuesDivideByTheStandardIntensity) {
  for (const bool average : {false, true}) {
    RecordingGraph g;
    OrvaneSave(state, g,
               {.CheckUseAverageOfSample = average,
                .CheckUseUncorrectedIntensities = true,
                .UseCountIntensities = false});
    ASSERT_EQ(g.points.size(), average ? 3u : 7u);
    for (const GraphPoint& p : g.points) {
      const double expected = p.label == "72" || (&p - &g.points[0]) >= (average ? 2 : 5)
                                  ? HandMgRate(kMg72) / HandMgRate(200000)
                                  : 1.0;
      EXPECT_NEAR(p.y, expected, 1e-5) << average;
    }
  }
}

// The calibration curve analyses the rows by its own path: the plotted
// intensities are the same corrected counts.
TEST_F(OrvaneFixture, TheCalibrationCurvePathGivesTheSameRawIntensities) {
  RunState().CorrectionFlag = 4;
  OrvaneSave(state, graph, {.CheckUseUncorrectedIntensities = true});
  ASSERT_EQ(graph.points.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_NEAR(graph.points[i].y / HandMgRate(i < 5 ? 200000 : kMg72), 1.0, 1e-5);
  EXPECT_NE(std::find(ui.progress.begin(), ui.progress.end(),
                      "Loading Standard Calibration Curve Correction Arrays..."),
            ui.progress.end());
  EXPECT_EQ(std::find(ui.progress.begin(), ui.progress.end(), "Loading Standard Arrays..."),
            ui.progress.end());
}

TEST_F(OrvaneFixture, NoMatchingRowIsTheWarningAndNothingIsPlotted) {
  Select("Mg ka 1 TAP 15");
  state.Conditions[static_cast<std::size_t>(state.ComboIndex)].Crystal = "LIF";
  ExpectError([&] { OrvaneSave(state, graph, {}); }, "OrvaneSave", "No points to plot",
              MsgKind::Warning);
  EXPECT_TRUE(graph.points.empty());
  EXPECT_EQ(ui.progressHidden, 1);
}

TEST_F(OrvaneFixture, CancelAtAnyProgressTextEndsWithNothingPlotted) {
  // Every step text a full comparison shows, then a cancel at each.
  OrvaneSave(state, graph, {});
  std::set<std::string> texts(ui.progress.begin(), ui.progress.end());
  texts.erase("");
  ASSERT_TRUE(texts.count("Loading Standard Arrays..."));
  ASSERT_TRUE(texts.count("Calculating Line  1 ( 1 of  3)"));
  for (const std::string& text : texts) {
    RecordingGraph fresh;
    ui.progress.clear();
    ui.onYield = [&] {
      if (!ui.progress.empty() && ui.progress.back() == text) Status().StatusAnalCancelFlag = kTrue;
    };
    // Analysed afresh, as after a change of selections: otherwise the rows
    // analysed by the first comparison are kept and shown no step again.
    Startup().ForceReloadFlag = kTrue;
    // The procedure that saw the cancel titles nothing: the box is silent.
    try {
      OrvaneSave(state, fresh, {});
      ADD_FAILURE() << "no cancel at " << text;
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Kind(), MsgKind::Silent) << text;
    }
    EXPECT_TRUE(fresh.points.empty()) << text;
    EXPECT_EQ(state.Points.PlotXData.Count(), 0) << text;
    EXPECT_EQ(fresh.calls, (std::vector<std::string>{"Clear"})) << text;
    ui.onYield = nullptr;
    Status().StatusAnalCancelFlag = kFalse;
  }
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(OrvaneFixture, ASecondPlotWhileOneRunsIsRefusedAndTheFirstCompletes) {
  bool tried = false;
  ui.onYield = [&] {
    if (tried) return;
    tried = true;
    RecordingGraph other;
    ExpectError([&] { OrvaneSave(state, other, {}); }, "OrvaneSave",
                "Analysis calculation is already in progress, please try again later",
                MsgKind::Warning);
    ExpectError([&] { OrvaneLoad(state); }, "OrvaneLoad",
                "Analysis calculation is already in progress, please try again later",
                MsgKind::Warning);
  };
  OrvaneSave(state, graph, {});
  EXPECT_TRUE(tried);
  EXPECT_EQ(graph.points.size(), 7u);
  // A nested analysis is refused by its own guard as well.
  state.AnalysisInProgressFlag = kTrue;
  DataGetMDBSample(1, state.MeasuredSample);
  ExpectError(
      [&] { OrvaneSingle(state, state.CurrentAnalysis, state.MeasuredSample, state.StdSample); },
      "OrvaneSingle", "Analysis calculation is already in progress, please try again later",
      MsgKind::Warning);
}

TEST_F(OrvaneFixture, NoDatabaseIsRefusedByBothCommands) {
  Services().ProbeDataFile.clear();
  ExpectError([&] { OrvaneSave(state, graph, {}); }, "OrvaneSave", "No probe database loaded yet",
              MsgKind::Warning);
  ExpectError([&] { OrvaneLoad(state); }, "OrvaneLoad", "No probe database loaded yet",
              MsgKind::Warning);
  EXPECT_TRUE(state.ComboElement.empty());
}

// Every method that runs the standard's lines sets the matrix correction
// up for the standard first: ZAF through the standard arrays, the alpha
// factors after them, before the lines. The debug listing of that set-up
// appears once for each of the three rows that give points (standard 50's
// sets 1 and 2, standard 72), and the engine is left set up for the last
// of them. (A first plot computes the alpha factors, whose binaries are set
// up the same way; the second finds them computed, and is asked to analyse
// its rows again rather than take those the first kept.)
TEST_F(OrvaneFixture, EveryMethodSetsTheMatrixCorrectionUpForEachStandardBeforeItsLines) {
  const std::string setUp = "Loading element correction parameters...";
  for (const int16_t method : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{3}, int16_t{5}}) {
    SCOPED_TRACE(method);
    RunState().CorrectionFlag = method;
    Startup().ForceReloadFlag = kTrue;
    RecordingGraph first;
    OrvaneSave(state, first, {});
    Log().DebugMode = kTrue;
    LogText();
    ui.log.clear();
    // The rows the first plot analysed are analysed again, not taken as kept.
    Startup().ForceReloadFlag = kTrue;
    RecordingGraph g;
    OrvaneSave(state, g, {});
    Log().DebugMode = kFalse;
    EXPECT_EQ(g.points.size(), 7u);
    const std::string log = LogText();
    int count = 0;
    for (auto at = log.find(setUp); at != std::string::npos; at = log.find(setUp, at + 1)) ++count;
    EXPECT_EQ(count, 3);
    const ZAFSetUp& last = state.Engine->SetUpFor;
    EXPECT_EQ(last.kind, ZAFSetUp::Kind::Sample);
    EXPECT_EQ(last.Number, 72);
    EXPECT_EQ(last.Name, "Above Mg");
  }
}

TEST_F(OrvaneFixture, TheDetailLineGivesPercentIntensityAndFactor) {
  OrvaneSave(state, graph, {.DetailMode = true});
  const std::string log = LogText();
  EXPECT_NE(log.find("Standard  50, Percent " + MiscAutoFormat(30.0f) + ", CorData "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(", StdData "), std::string::npos);
  EXPECT_NE(log.find(", K-ratio "), std::string::npos);
}

// The demo run: every condition's corrected points lie on a line through
// the origin.
class OrvaneDemo : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(program + "DEMO.MDB")) << "written by the build";
    StandardDb().StandardDataFile = program + kStandardDatabaseName;
    StandardGetMDBIndex();
    OpenDemoRun();
  }
};

// The standard rows that must give points for a condition, counted from the
// database directly: (standard number, good lines) in row order.
std::vector<std::pair<int16_t, int>> MatchingRows(const ElementCondition& cond) {
  std::vector<std::pair<int16_t, int>> rows;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s, known;
    DataGetMDBSample(r, s);
    if (s.Type != 1 || s.GoodDatarows == 0) continue;
    StandardGetMDBStandard(s.Number, known);
    const int16_t e = IPOS1(known.LastElm, cond.Symbol, known.Symbol);
    const int16_t c = IPOS1(s.LastElm, cond.Symbol, s.Symbol);
    if (e == 0 || known.ElmPercent[e] <= 0.01f || c == 0 || s.Motor[c] != cond.Motor ||
        s.Xray[c] != cond.Xray || s.Crystal[c] != cond.Crystal)
      continue;
    rows.emplace_back(s.Number, s.GoodDatarows);
  }
  return rows;
}

struct Fit {
  double intercept = 0, slope = 0, deviation = 0, meanY = 0, interceptError = 0;
};
Fit FitOf(const std::vector<GraphPoint>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(points.size());
  for (const GraphPoint& p : points) {
    sx += p.x, sy += p.y, sxx += double(p.x) * p.x, sxy += double(p.x) * p.y;
  }
  Fit f;
  f.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  f.intercept = (sy - f.slope * sx) / n;
  double ss = 0;
  for (const GraphPoint& p : points) ss += std::pow(p.y - (f.intercept + f.slope * p.x), 2);
  f.deviation = std::sqrt(ss / n);
  f.meanY = sy / n;
  const double meanX = sx / n;
  f.interceptError =
      std::sqrt(ss / (n - 2)) * std::sqrt(1 / n + meanX * meanX / (sxx - n * meanX * meanX));
  return f;
}

// The conditions of the demo's element set-up in the order its standards
// first measure them (Mg, Al, Si, Ti, Cr, Mn, Fe and Ni metals, then O with
// quartz, Ca with lime, K with microcline); the unknowns measure nothing
// else and the wavescan's calcium line on the LIF of spectrometer 3, which
// no standard measures, is not one of them.
TEST_F(OrvaneDemo, TheConditionListHoldsTheSetUpsElevenStandardConditions) {
  OrvaneState state;
  OrvaneLoad(state);
  const std::vector<std::string> expected = {"Mg ka 5 TAP 15", "Al ka 5 TAP 15", "Si ka 1 TAP 15",
                                             "Ti ka 3 PET 15", "Cr ka 4 LIF 15", "Mn ka 4 LIF 15",
                                             "Fe ka 2 LIF 15", "Ni ka 2 LIF 15", "O ka 1 LDE1 15",
                                             "Ca ka 3 PET 15", "K ka 3 PET 15"};
  EXPECT_EQ(state.ComboElement, expected);
  for (const ElementCondition& c : state.Conditions) {
    EXPECT_EQ(c.Takeoff, 40.0f) << c.Symbol;
    EXPECT_EQ(c.Kilovolts, 15.0f) << c.Symbol;
  }
  // The run does hold rows of other types with conditions of their own.
  bool scanOnly = false;
  for (int16_t r = 1; r <= SampleList().NumberOfSamples; ++r) {
    SampleRecord s;
    DataGetMDBSample(r, s);
    for (int c = 1; c <= s.LastElm; ++c)
      scanOnly = scanOnly || (s.Type == 3 && s.Symbol[c] == "Ca" && s.Crystal[c] == "LIF");
  }
  EXPECT_TRUE(scanOnly);
  EXPECT_GT(SampleList().NumberOfUnknowns, 0);
}

TEST_F(OrvaneDemo, EveryConditionsCorrectedPointsLieOnALineThroughTheOrigin) {
  OrvaneState state;
  OrvaneLoad(state);
  ASSERT_GT(state.ComboElement.size(), 3u);
  double largestDeparture = 0;
  for (std::size_t k = 0; k < state.ComboElement.size(); ++k) {
    state.ComboIndex = static_cast<int>(k);
    const ElementCondition& cond = state.Conditions[k];
    // The rows that must give points, counted from the database directly.
    std::set<std::string> standards;
    int lines = 0;
    for (const auto& [number, good] : MatchingRows(cond)) {
      standards.insert(std::to_string(number));
      lines += good;
    }
    RecordingGraph graph;
    OrvaneSave(state, graph, {});
    ASSERT_EQ(static_cast<int>(graph.points.size()), lines) << state.ComboElement[k];
    std::set<std::string> labelled;
    for (const GraphPoint& p : graph.points)
      if (!p.label.empty()) labelled.insert(p.label);
    EXPECT_EQ(labelled, standards) << state.ComboElement[k];
    const Fit fit = FitOf(graph.points);
    RecordProperty(state.ComboElement[k] + " relative_deviation",
                   std::to_string(fit.deviation / fit.meanY));
    // Two standards at least, so that a line can be fitted.
    ASSERT_GE(standards.size(), 2u) << state.ComboElement[k];
    RecordProperty(state.ComboElement[k] + " intercept_errors",
                   std::to_string(std::fabs(fit.intercept) / fit.interceptError));
    // The intercept's standard error: the points' deviation grown by the
    // distance of their mean percent from the origin.
    EXPECT_LT(std::fabs(fit.intercept), 3 * fit.interceptError) << state.ComboElement[k];
    EXPECT_LT(fit.deviation / fit.meanY, 0.02) << state.ComboElement[k];

    // Without the correction factors the points leave the line through the
    // origin where the correction is large.
    RecordingGraph raw;
    OrvaneSave(state, raw, {.CheckUseUncorrectedIntensities = true});
    const Fit rawFit = FitOf(raw.points);
    const double departure = std::fabs(rawFit.intercept) / rawFit.interceptError;
    RecordProperty(state.ComboElement[k] + " raw_intercept_errors", std::to_string(departure));
    largestDeparture = std::max(largestDeparture, departure);
  }
  EXPECT_GT(largestDeparture, 10.0);
}

TEST_F(OrvaneDemo, KRawValuesDivideEachLineByItsOwnStandardIntensityAndAnAverageByTheLastLines) {
  // Raw intensities over raw k-raw values give the standard intensity each
  // point was divided by: in line mode the one at the line's own time, in
  // average mode the one at the row's last line.
  OrvaneState state;
  OrvaneLoad(state);
  const auto condition = std::find_if(state.Conditions.begin(), state.Conditions.end(),
                                      [](const ElementCondition& c) { return c.Symbol == "Si"; });
  ASSERT_NE(condition, state.Conditions.end());
  state.ComboIndex = static_cast<int>(condition - state.Conditions.begin());
  const auto plot = [&](bool average, bool kraw) {
    RecordingGraph graph;
    OrvaneSave(state, graph,
               {.CheckUseAverageOfSample = average,
                .CheckUseUncorrectedIntensities = true,
                .UseCountIntensities = !kraw});
    return graph.points;
  };
  const auto lineCounts = plot(false, false), lineKraw = plot(false, true);
  const auto rowCounts = plot(true, false), rowKraw = plot(true, true);
  ASSERT_EQ(lineCounts.size(), lineKraw.size());
  ASSERT_EQ(rowCounts.size(), rowKraw.size());

  // The good lines of each matching row, in the order the points come.
  std::vector<int> lines;
  for (const auto& row : MatchingRows(*condition)) lines.push_back(row.second);
  ASSERT_EQ(lines.size(), rowCounts.size());

  bool drifted = false;  // some row's lines were divided by different intensities
  std::size_t at = 0;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    SCOPED_TRACE(row);
    const double first = lineCounts[at].y / lineKraw[at].y;
    const std::size_t last = at + static_cast<std::size_t>(lines[row]) - 1;
    const double ofLast = lineCounts[last].y / lineKraw[last].y;
    drifted = drifted || std::fabs(first / ofLast - 1) > 1e-5;
    EXPECT_NEAR(rowCounts[row].y / rowKraw[row].y, ofLast, 1e-5 * ofLast);
    at = last + 1;
  }
  EXPECT_EQ(at, lineCounts.size());
  EXPECT_TRUE(drifted) << "the demo run's standards drift between their lines";
}

// Runs the writer of the concurrent-plot check (python3 with SQLite of its
// own: another program) with args; waits for it when wait is set. Returns
// its process id, or its exit status after the wait.
int RunWriter(const std::vector<std::string>& args, bool wait) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("python3"));
    argv.push_back(const_cast<char*>(ORVANE_STATE_WRITER));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp("python3", argv.data());
    _exit(127);
  }
  if (!wait || child < 0) return child;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "Plot Data" while another program keeps switching every count and beam
// reading of the run between two states (its own values, and counts 1.25
// and beams 1.1 times larger), one transaction at a time with pauses of 5
// to 30 ms: every plot is the plot of one state, none mixes rows of both.
// The plots go on until three are made and one has seen the other state,
// however slow the machine is; the writer then stops.
TEST_F(OrvaneDemo, PlotDataReadsOneCommittedStateWhileAnotherProgramWrites) {
  const std::string run = Services().ProbeDataFile;
  const std::string pristine = run + ".pristine";
  std::filesystem::copy_file(run, pristine);
  OrvaneState state;
  OrvaneLoad(state);
  state.ComboIndex = 2;  // Si ka 1 TAP 15, the condition with the most standards
  const auto plot = [&] {
    RecordingGraph graph;
    OrvaneSave(state, graph, {});
    std::vector<std::pair<float, float>> xy;
    for (const GraphPoint& p : graph.points) xy.emplace_back(p.x, p.y);
    return xy;
  };
  const auto stateA = plot();
  ASSERT_EQ(RunWriter({"--scale", run}, true), 0);
  const auto stateB = plot();
  std::filesystem::copy_file(pristine, run, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(plot(), stateA);
  ASSERT_NE(stateA, stateB);

  const std::string stop = run + ".stop";
  const int writer =
      RunWriter({"--switch", run, "--until", stop, "--pause", "0.005", "0.03"}, false);
  ASSERT_GT(writer, 0);
  int plots = 0, ofA = 0, ofB = 0, torn = 0, status = 0;
  bool ended = false;
  while (plots < 3 || ofB == 0) {
    if (waitpid(writer, &status, WNOHANG) != 0) {
      ended = true;
      break;
    }
    const auto points = plot();
    ++plots;
    if (points == stateA) {
      ++ofA;
    } else if (points == stateB) {
      ++ofB;
    } else {
      ++torn;
    }
  }
  EXPECT_FALSE(ended) << "the writer ended before it was told to";
  std::ofstream(stop) << "stop\n";
  if (!ended) waitpid(writer, &status, 0);
  RecordProperty("plots", plots);
  RecordProperty("plots_of_state_a", ofA);
  RecordProperty("plots_of_state_b", ofB);
  EXPECT_EQ(torn, 0) << plots << " plots";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
}

// The rows "Plot Data" analysed are kept for the next plot. Whatever the
// analysis depends on may change between two plots; the next plot must then
// be the one a fresh comparison makes, never the kept one.
std::vector<std::tuple<float, float, std::string>> PointsOf(const RecordingGraph& g) {
  std::vector<std::tuple<float, float, std::string>> points;
  for (const GraphPoint& p : g.points) points.emplace_back(p.x, p.y, p.label);
  return points;
}

// The plot of condition k (list index) by a new comparison state, every
// row analysed afresh.
std::vector<std::tuple<float, float, std::string>> FreshPlot(int k,
                                                             const OrvaneChoices& choices = {}) {
  OrvaneState fresh;
  OrvaneLoad(fresh);
  fresh.ComboIndex = k;
  Startup().ForceReloadFlag = kTrue;
  RecordingGraph g;
  OrvaneSave(fresh, g, choices);
  return PointsOf(g);
}

// Runs a command of other programs (the sqlite3 shell, touch, cp) through
// the shell; the test's own paths only.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A standard whose channels cannot be read holds conditions no one can
// tell: a list without them would give the later conditions other numbers,
// so it is refused whole, naming the standard and the reason.
TEST_F(OrvaneDemo, AStandardWhoseChannelsCannotBeReadRefusesTheListWhole) {
  OrvaneState before;
  OrvaneLoad(before);
  int16_t nickel = 0;  // the first row of the nickel metal standard, one channel (Ni ka)
  for (int16_t r = SampleList().NumberOfSamples; r >= 1; --r)
    if (SampleList().SampleTypes[r] == 1 && SampleList().SampleNumbers[r] == 28) nickel = r;
  ASSERT_GT(nickel, 0);
  const std::string row = std::to_string(nickel);
  Shell("sqlite3 '" + Services().ProbeDataFile + "' 'UPDATE Element SET ElementOrder = 2 WHERE " +
        "ElementToRow = " + row + "; UPDATE Count SET ElementOrder = 2 WHERE CountToRow = " + row +
        "'");
  OrvaneState state;
  ExpectError([&] { OrvaneLoad(state); }, "OrvaneLoad",
              SampleGetString(nickel) +
                  " could not be read, nor its element conditions: DataGetMDBSampleOnly: Sample  "
                  "28 Ni has 1 element channels whose element orders are not 1 to 1 (none at "
                  "element order 1, Ni ka at element order 2) in " +
                  Services().ProbeDataFile,
              MsgKind::Warning);
  EXPECT_TRUE(state.ComboElement.empty());
}

// A standard whose counts cannot be placed hides nothing of the others:
// the list keeps every condition at the place the undamaged run gives it
// (the standard's channels and lines are read), names the standard with
// the reason, and a plot of an element it holds refuses it where a plot of
// one it lacks goes on.
TEST_F(OrvaneDemo, AStandardThatCannotBeReadIsLeftOutOfTheListAndRefusedByItsElementsPlots) {
  OrvaneState before;
  OrvaneLoad(before);
  int16_t nickel = 0;  // the first row of the nickel metal standard
  for (int16_t r = SampleList().NumberOfSamples; r >= 1; --r)
    if (SampleList().SampleTypes[r] == 1 && SampleList().SampleNumbers[r] == 28) nickel = r;
  ASSERT_GT(nickel, 0);
  Shell("sqlite3 '" + Services().ProbeDataFile + "' 'DELETE FROM Count WHERE CountToRow = " +
        std::to_string(nickel) + " AND LineOrder = 1 AND ElementOrder = 1'");
  ui.boxes.clear();
  LogText();

  OrvaneState state;
  OrvaneLoad(state);
  const std::string log = LogText();
  EXPECT_EQ(state.ComboElement, before.ComboElement);
  // Line order 1 of the nickel row is line 22 of the run.
  const std::string why =
      "DataGetMDBSample: Sample  28 Ni, line  22, channel  1 (Ni ka) has no row "
      "of table Count in " +
      Services().ProbeDataFile;
  ASSERT_EQ(state.LeftOut.size(), 1u);
  EXPECT_EQ(state.LeftOut[0].Row, nickel);
  EXPECT_EQ(state.LeftOut[0].Reason, why);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "OrvaneLoad");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_EQ(ui.boxes[0].text,
            "These standards could not be read; a plot that needs one of them is refused:\n" +
                SampleGetString(nickel) + ": " + why);
  EXPECT_NE(log.find("Standard " + SampleGetString(nickel) +
                     " could not be read for the element conditions: DataGetMDBSample: "),
            std::string::npos)
      << log;

  const auto indexOf = [&](const std::string& condition) {
    const auto at = std::find(state.ComboElement.begin(), state.ComboElement.end(), condition);
    return at == state.ComboElement.end() ? -1 : static_cast<int>(at - state.ComboElement.begin());
  };
  state.ComboIndex = indexOf("Mg ka 5 TAP 15");
  ASSERT_GE(state.ComboIndex, 0);
  RecordingGraph magnesium;
  OrvaneSave(state, magnesium, {});
  EXPECT_FALSE(magnesium.points.empty());

  // The list holds nickel, as the undamaged run's does: plotting it reads
  // the nickel standard, which refuses the plot by name.
  state.ComboIndex = indexOf("Ni ka 2 LIF 15");
  ASSERT_GE(state.ComboIndex, 0);
  RecordingGraph plot;
  try {
    OrvaneSave(state, plot, {});
    ADD_FAILURE() << "the plot of nickel was not refused";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "DataGetMDBSample");
    EXPECT_NE(e.Text().find("has no row of table Count"), std::string::npos) << e.Text();
  }
  EXPECT_TRUE(plot.points.empty());
}

class OrvaneKept;
struct KeptChange {
  std::string what;
  void (*change)(OrvaneKept&);
};
void PrintTo(const KeptChange& c, std::ostream* os) { *os << c.what; }

class OrvaneKept : public OrvaneFixture, public ::testing::WithParamInterface<KeptChange> {
 public:
  // The fixture's standards with standard 50's magnesium changed.
  void WriteStandards(const std::string& path, float magnesium) {
    auto standards = LineStandards();
    for (StandardComposition& st : standards)
      if (st.number == 50) st.elements[0].percent = magnesium;
    standards.push_back({72,
                         "Above Mg",
                         "",
                         kFalse,
                         {{"Mg", 0.0101f, 1, 1}, {"Si", 46.0f, 1, 2}, {"O", 53.98f, 0, 0}}});
    std::filesystem::remove(path);
    MakeStandardDatabase(path, standards);
    StandardDb().StandardDataFile = path;
    StandardGetMDBIndex();
  }
  std::string FolderPath(const std::string& name) { return folder.Path(name); }
  // The fixture run with other magnesium counts, written at the same path
  // and opened, its condition list built anew.
  void OpenOtherRun() {
    std::string run = FixtureRun();
    for (std::size_t at; (at = run.find(" 200000 20 2000 ")) != std::string::npos;)
      run.replace(at, 16, " 210000 20 2000 ");
    MakeFixtureRun(run);
    OrvaneLoad(state);
    Select("Mg ka 5 TAP 15");
  }
  int Chosen() const { return state.ComboIndex; }
};

TEST_P(OrvaneKept, TheNextPlotAfterAChangeIsAFreshComparisonsPlot) {
  OrvaneSave(state, graph, {});
  const auto before = PointsOf(graph);
  ASSERT_FALSE(before.empty());
  GetParam().change(*this);
  RecordingGraph after;
  OrvaneSave(state, after, {});
  EXPECT_NE(PointsOf(after), before) << "the change moves the points";
  EXPECT_EQ(PointsOf(after), FreshPlot(Chosen()));
}

// The rows the condition list read serve the first plot: a change between
// the list and the plot must give the plot a fresh comparison makes.
TEST_P(OrvaneKept, TheFirstPlotAfterAChangeSinceTheListIsAFreshComparisonsPlot) {
  const auto before = FreshPlot(Chosen());
  ASSERT_FALSE(before.empty());
  GetParam().change(*this);
  OrvaneSave(state, graph, {});
  EXPECT_NE(PointsOf(graph), before) << "the change moves the points";
  EXPECT_EQ(PointsOf(graph), FreshPlot(Chosen()));
}

const KeptChange kKeptChanges[] = {
    {"a correction preset chosen in the selections",
     [](OrvaneKept&) {
       RunApplyPreset(4);
       Startup().ForceReloadFlag = kTrue;
     }},
    {"the MAC table of the run options changed with no reload asked",
     [](OrvaneKept&) { RunState().MACTypeFlag = 3; }},
    {"the standard database rewritten in place and chosen again",
     [](OrvaneKept& t) {
       t.WriteStandards(StandardDb().StandardDataFile, 28.0f);
       Startup().ForceReloadFlag = kTrue;
     }},
    {"another standard database chosen with no reload asked",
     [](OrvaneKept& t) { t.WriteStandards(t.FolderPath("STANDARD3.MDB"), 28.0f); }},
    {"the standard database rewritten in place by another program",
     [](OrvaneKept& t) { t.WriteStandards(StandardDb().StandardDataFile, 28.0f); }},
    {"the run's peak counts raised by another program",
     [](OrvaneKept&) {
       // The sqlite3 shell, a second process, writes the open run.
       const std::string command =
           "sqlite3 '" + Services().ProbeDataFile + "' 'UPDATE Count SET OnCount = OnCount * 1.05'";
       ASSERT_EQ(std::system(command.c_str()), 0) << command;
     }},
    {"another run opened at the same path", [](OrvaneKept& t) { t.OpenOtherRun(); }},
    // A write that leaves the file's size as it was, its last-write time
    // then put back as a restore or a touch does: only the file's own
    // change counter tells the states apart.
    {"the run's peak counts raised by another program, its time put back",
     [](OrvaneKept&) {
       const std::string run = Services().ProbeDataFile;
       Shell("touch -r '" + run + "' '" + run + ".time' && sqlite3 '" + run +
             "' 'UPDATE Count SET OnCount = OnCount * 1.05' && touch -r '" + run + ".time' '" +
             run + "'");
     }},
    {"the run restored from an edited copy that keeps the run's time (cp -p)",
     [](OrvaneKept&) {
       const std::string run = Services().ProbeDataFile;
       Shell("cp '" + run + "' '" + run + ".edited' && sqlite3 '" + run +
             ".edited' 'UPDATE Count SET OnCount = OnCount * 1.05' && touch -r '" + run + "' '" +
             run + ".edited' && cp -p '" + run + ".edited' '" + run + "'");
     }},
    {"the standard database changed by another program, its time put back",
     [](OrvaneKept&) {
       const std::string standards = StandardDb().StandardDataFile;
       Shell("touch -r '" + standards + "' '" + standards + ".time' && sqlite3 '" + standards +
             "' 'UPDATE Element SET Percent = Percent * 0.9' && touch -r '" + standards +
             ".time' '" + standards + "'");
     }},
};
INSTANTIATE_TEST_SUITE_P(Cases, OrvaneKept, ::testing::ValuesIn(kKeptChanges),
                         NameBy([](const KeptChange& c) { return c.what; }));

// A plot cancelled while it built the standard arrays for rows of another
// channel set leaves them emptied, and their rebuild pending. Another
// program then changes the standard database (a standard none of these
// rows relies on), so the next plot analyses its rows afresh: the pending
// rebuild is made before they are analysed, and the k-raw values divide by
// the standard intensities a fresh comparison gives (not refused for want
// of standard counts).
TEST_F(OrvaneFixture, APlotAfterOneCancelledInItsArraysRebuildsThem) {
  const OrvaneChoices kRaw{.CheckUseUncorrectedIntensities = true, .UseCountIntensities = false};
  Select("Mg ka 1 TAP 15");
  OrvaneSave(state, graph, kRaw);
  ASSERT_FALSE(graph.points.empty());

  Select("Mg ka 5 TAP 15");
  // Cancelled as the arrays, emptied, begin to take standard 50's sets.
  bool building = false;
  ui.onYield = [this, &building] {
    if (ui.progress.empty()) return;
    const std::string& text = ui.progress.back();
    if (text == "Loading Standard, Interference Standard and MAN Drift Correction Arrays...")
      building = true;
    if (building && text == "Loading Count Data for St   50 Set   1 Forsterite")
      Status().StatusAnalCancelFlag = kTrue;
  };
  ui.progress.clear();
  RecordingGraph cancelled;
  try {
    OrvaneSave(state, cancelled, kRaw);
    ADD_FAILURE() << "the plot was not cancelled";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Kind(), MsgKind::Silent) << e.Text();
  }
  ui.onYield = nullptr;
  Status().StatusAnalCancelFlag = kFalse;
  ASSERT_TRUE(building) << "the cancel came before the arrays";

  Shell("sqlite3 '" + StandardDb().StandardDataFile +
        "' \"UPDATE Element SET Percent = 99 WHERE Number = 23 AND Symbol = 'V'\"");
  RecordingGraph after;
  OrvaneSave(state, after, kRaw);
  ASSERT_FALSE(after.points.empty());
  EXPECT_EQ(PointsOf(after), FreshPlot(state.ComboIndex, kRaw));
}

TEST_F(OrvaneFixture, EachRowIsAnalysedOnceForEveryConditionAndOptionOfThePlot) {
  const int listed = state.Kept.Loads;
  OrvaneSave(state, graph, {});
  EXPECT_EQ(UpdateArrays().RowCache.Loads, 0) << "the rows the list read serve the plot";
  EXPECT_EQ(state.Kept.Loads, listed);
  const int analyses = state.Kept.Analyses;
  EXPECT_EQ(analyses, 3) << "the three rows of standards 50 and 72 with points";
  RecordingGraph again;
  OrvaneSave(state, again, {.CheckUseAverageOfSample = true});
  OrvaneSave(state, again, {});
  EXPECT_EQ(state.Kept.Analyses, analyses) << "the same rows are not analysed again";
  EXPECT_EQ(PointsOf(again), PointsOf(graph));
  Select("Si ka 1 TAP 15");
  RecordingGraph silicon;
  OrvaneSave(state, silicon, {});
  EXPECT_EQ(state.Kept.Analyses, analyses + 1) << "only standard 71's row is new";
  EXPECT_EQ(state.Kept.Loads, 6) << "each standard row read once";
  EXPECT_EQ(PointsOf(silicon), FreshPlot(state.ComboIndex));
}

// The standard rows loaded and corrected for the arrays of one plot serve
// the arrays of the next plots while the run stays in the same committed
// state under the same options: the second plot here rebuilds its arrays
// for row 6's other channel set from the rows the first loaded. A rebuild
// asked for, and another program's write, load them again.
TEST_F(OrvaneFixture, TheArraysOfTheNextPlotsOfAnUnchangedRunLoadNoStandardRowAgain) {
  const std::string rebuild =
      "Loading Standard, Interference Standard and MAN Drift Correction Arrays...";
  const auto rebuilt = [&] {
    return std::find(ui.progress.begin(), ui.progress.end(), rebuild) != ui.progress.end();
  };
  OrvaneSave(state, graph, {});
  ASSERT_TRUE(rebuilt());
  const int loads = UpdateArrays().RowLoads;
  ui.progress.clear();
  Select("Mg ka 1 TAP 15");
  RecordingGraph other;
  OrvaneSave(state, other, {});
  ASSERT_TRUE(rebuilt()) << "row 6's channels are another set-up";
  EXPECT_EQ(UpdateArrays().RowLoads, loads) << "the rows the first plot loaded serve";
  EXPECT_EQ(PointsOf(other), FreshPlot(state.ComboIndex));

  Startup().ForceReloadFlag = kTrue;
  const int beforeForced = UpdateArrays().RowLoads;
  RecordingGraph forced;
  OrvaneSave(state, forced, {});
  EXPECT_GT(UpdateArrays().RowLoads, beforeForced) << "a rebuild asked for loads the rows again";
  EXPECT_EQ(PointsOf(forced), PointsOf(other));

  // The sqlite3 shell, a second process, writes the open run.
  Shell("sqlite3 '" + Services().ProbeDataFile + "' 'UPDATE Count SET OnCount = OnCount * 1.05'");
  const int beforeWrite = UpdateArrays().RowLoads;
  RecordingGraph written;
  OrvaneSave(state, written, {});
  EXPECT_GT(UpdateArrays().RowLoads, beforeWrite) << "the rows as now stored are loaded";
  EXPECT_NE(PointsOf(written), PointsOf(other));
  EXPECT_EQ(PointsOf(written), FreshPlot(state.ComboIndex));
}

// A row whose correction warned (rates beyond the counter's dead-time
// limit) is corrected, and warns, again in each later plot, as in a fresh
// one: standard 50's first set counts 300,000 on both channels' peaks in
// 1 s on its first two lines under a dead time of 10 us, so four lines are
// left out and named (more than the log buffer holds before it is shown)
// and the third gives the set's rates. Each condition is plotted twice in
// a row (where the arrays and the analyses would serve again), and row 6's
// other channel set rebuilds the arrays from the rows loaded before.
TEST_F(OrvaneFixture, ARowWhoseCorrectionWarnedWarnsAgainInEachLaterPlot) {
  {
    db::Database d = db::Database::Open(folder.Path("run.MDB"), false, false);
    for (int16_t element : {int16_t{1}, int16_t{2}}) {
      db::Recordset e =
          d.Select("Element", {db::Eq("ElementToRow", 1), db::Eq("ElementOrder", element)});
      ASSERT_FALSE(e.Eof());
      e.Edit();
      e.Set("DeadTime", 1e-5f);
      e.Update();
      for (int16_t line : {int16_t{1}, int16_t{2}}) {
        db::Recordset c = d.Select("Count", {db::Eq("CountToRow", 1), db::Eq("LineOrder", line),
                                             db::Eq("ElementOrder", element)});
        ASSERT_FALSE(c.Eof());
        c.Edit();
        c.Set("OnCount", 300000.0f);
        c.Set("OnCountTime", 1.0f);
        c.Update();
      }
    }
  }
  OrvaneLoad(state);
  std::vector<std::string> first;
  int plot = 0;
  for (const char* condition : {"Mg ka 1 TAP 15", "Mg ka 1 TAP 15", "Mg ka 5 TAP 15",
                                "Mg ka 5 TAP 15", "Mg ka 1 TAP 15"}) {
    ++plot;
    Select(condition);
    IODumpLog();
    ui.boxes.clear();
    ui.log.clear();
    RecordingGraph g;
    OrvaneSave(state, g, {});
    IODumpLog();
    std::vector<std::string> warnings;
    for (const RecordedBox& b : ui.boxes)
      if (b.title == "DataCorrectData") warnings.push_back(b.text);
    ASSERT_EQ(warnings.size(), 1u) << "plot " << plot << ", " << condition;
    EXPECT_EQ(warnings[0],
              "Sample  50 Forsterite, line  1, channel  1 (Mg ka): a count rate is at or beyond "
              "the dead-time limit (1 / 10 us), the line is left out for this channel");
    std::size_t named = 0;
    for (std::size_t at = ui.log.find("dead-time limit"); at != std::string::npos;
         at = ui.log.find("dead-time limit", at + 1))
      ++named;
    EXPECT_EQ(named, 4u) << "plot " << plot << ", " << condition << ": the lines left out";
    if (plot == 1) first = warnings;
    EXPECT_EQ(warnings, first) << "plot " << plot;
  }
}

// The standards' compositions read for one plot serve the next plots while
// the standard database is in the same committed state: another condition,
// another option and a rebuild of the arrays read none again.
TEST_F(OrvaneFixture, CompositionsServeThePlotsOfAnUnchangedStandardDatabase) {
  const int listed = UpdateArrays().CompositionCache.Reads;
  OrvaneSave(state, graph, {});
  const int reads = UpdateArrays().CompositionCache.Reads;
  EXPECT_EQ(reads - listed, 3) << "standards 50, 71 and 72, each read once";
  Select("Si ka 1 TAP 15");
  RecordingGraph silicon;
  OrvaneSave(state, silicon, {});
  Startup().ForceReloadFlag = kTrue;
  RecordingGraph rebuilt;
  OrvaneSave(state, rebuilt, {.CheckUseAverageOfSample = true});
  EXPECT_EQ(UpdateArrays().CompositionCache.Reads, reads) << "no composition read again";
  EXPECT_FALSE(PointsOf(silicon).empty());
  EXPECT_EQ(PointsOf(silicon), FreshPlot(state.ComboIndex));
}

// Another program changes a standard's composition between two plots: the
// second plot reads it again and shows it. Standard 72's magnesium, 0.0101 %
// for the first plot, is 0.02 % for the second; standard 50's stays 30 %.
TEST_F(OrvaneFixture, APlotAfterAnotherProgramChangedACompositionShowsTheChange) {
  OrvaneSave(state, graph, {});
  ASSERT_EQ(Labels(), (std::vector<std::string>{"50", "", "", "", "", "72", ""}));
  EXPECT_FLOAT_EQ(graph.points[5].x, 0.0101f);
  const int reads = UpdateArrays().CompositionCache.Reads;
  // The sqlite3 shell, a second process, writes the standard database.
  Shell("sqlite3 '" + StandardDb().StandardDataFile +
        "' \"UPDATE Element SET Percent = 0.02 WHERE Number = 72 AND Symbol = 'Mg'\"");
  RecordingGraph after;
  OrvaneSave(state, after, {});
  ASSERT_EQ(after.points.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_FLOAT_EQ(after.points[i].x, i < 5 ? 30.0f : 0.02f) << i;
  EXPECT_EQ(UpdateArrays().CompositionCache.Reads - reads, 3) << "each composition read afresh";
}

// On the demo run, every condition plotted after all the others (its rows
// analysed for earlier conditions) equals its plot by a fresh comparison.
TEST_F(OrvaneDemo, EveryConditionAfterTheOthersEqualsItsFreshPlot) {
  OrvaneState state;
  OrvaneLoad(state);
  const int count = static_cast<int>(state.ComboElement.size());
  for (int k = 0; k < count; ++k) {
    state.ComboIndex = k;
    RecordingGraph g;
    OrvaneSave(state, g, {.UseCountIntensities = false});
  }
  const int analyses = state.Kept.Analyses;
  for (int k = count - 1; k >= 0; --k) {
    state.ComboIndex = k;
    RecordingGraph kept;
    OrvaneSave(state, kept, {.UseCountIntensities = false});
    EXPECT_EQ(PointsOf(kept), FreshPlot(k, {.UseCountIntensities = false}))
        << state.ComboElement[static_cast<std::size_t>(k)];
  }
  EXPECT_EQ(state.Kept.Analyses, analyses);
}

}  // namespace
}  // namespace orvane::test
