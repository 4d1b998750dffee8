#include "app/orvane.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analyze_line.h"
#include "analysis/curve.h"
#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "analysis/update_arrays.h"
#include "analysis/update_caches.h"
#include "analysis/update_drift.h"
#include "analysis/update_kfacs.h"
#include "analysis/volatile_fit.h"
#include "common/busy.h"
#include "common/checked.h"
#include "common/constants.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "physics/element_data.h"
#include "physics/zaf_engine.h"
#include "probedb/db_engine.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"
#include "startup/startup.h"

namespace orvane {

namespace {

// Shows the step in the analysis progress window and lets the event loop
// run; a Cancel there ends the procedure with nothing plotted.
void Step(const char* procedure, const std::string& text) {
  UI().ProgressText(ProgressWindow::StatusAnal, text);
  UI().Yield();
  if (IsSet(Status().StatusAnalCancelFlag)) Cancelled(procedure);
}

std::string LineText(const SampleRecord& sample, int16_t line) {
  return "Calculating Line " + NumText(static_cast<int64_t>(sample.LineNumber[line])) + " (" +
         NumText(static_cast<int64_t>(line)) + " of " +
         NumText(static_cast<int64_t>(sample.Datarows)) + ")";
}

// Whether a loaded standard row was measured under the condition, judged on
// the first analysed channel of the element (c, 0 when none).
bool RowMatches(const ElementCondition& k, const OrvaneRowConditions& s, int16_t& c) {
  c = 0;
  if (s.Datarows == 0 || s.GoodDatarows == 0) return false;
  if (!IsSet(s.CombinedConditionsFlag) && (k.Takeoff != s.TakeOff || k.Kilovolts != s.KiloVolts))
    return false;
  c = IPOS1(s.LastElm, k.Symbol, s.Symbol);
  if (c == 0) return false;
  if (k.Xray != s.Xray[c] || k.Crystal != s.Crystal[c] || k.Motor != s.Motor[c]) return false;
  if (IsSet(s.CombinedConditionsFlag) &&
      (k.Takeoff != s.TakeOffArray[c] || k.Kilovolts != s.KiloVoltsArray[c]))
    return false;
  return true;
}

// The points of one analysed row: one per good line, or one for the
// sample's average.
void AddPoints(OrvaneState& state, const OrvaneKeptRow& row, int16_t c,
               const OrvaneChoices& choices, int16_t& lastLabelled) {
  const OrvaneAnalysedLines& m = *row.Measured;
  const bool curve =
      CorrectionPathOf(RunState().CorrectionFlag, "OrvaneSave") == CorrectionPath::CalibrationCurve;
  const float x = row.StdPercents[c];
  const float zaf = row.StdZAFFactors[c];
  const auto add = [&](float base, float stdcounts) {
    float v = base;
    if (!choices.UseCountIntensities) v = DivF(base, stdcounts);
    if (choices.DetailMode) {
      std::string text = "Standard " + NumText(static_cast<int64_t>(m.Number)) + ", Percent " +
                         MiscAutoFormat(x) + ", CorData " + MiscAutoFormat(base);
      // The calibration curve uses no assigned-standard intensity: there is
      // no k-ratio to show.
      if (choices.UseCountIntensities && !curve)
        text += ", StdData " + MiscAutoFormat(stdcounts) + ", K-ratio " +
                MiscAutoFormat(DivF(base, stdcounts));
      text += ", Std-ZAF " + MiscAutoFormat(zaf);
      IOWriteLog(text);
    }
    const float y = choices.CheckUseUncorrectedIntensities
                        ? v
                        : ToSingle(static_cast<double>(v) * static_cast<double>(zaf));
    std::string label;
    if (m.Number != lastLabelled) {
      label = NumTextPlain(static_cast<int64_t>(m.Number));
      lastLabelled = m.Number;
    }
    PlotPoints& p = state.Points;
    const auto push = [&](float px, float py, std::string l) {
      const int n = p.PlotXData.Count() + 1;
      p.PlotXData.ReDimPreserve(n);
      p.PlotYData.ReDimPreserve(n);
      p.PlotLabels.ReDimPreserve(n);
      p.PlotXData[n] = px;
      p.PlotYData[n] = py;
      p.PlotLabels[n] = std::move(l);
    };
    push(x, y, std::move(label));
    if (choices.CheckUseZeroZeroPoint) push(NotAnalyzedValue, NotAnalyzedValue, "");
  };
  const auto goodLine = [&](int16_t j) { return m.GoodFor(j, c); };
  if (choices.CheckUseAverageOfSample) {
    // a sample without a line good for the channel has no average of it
    bool any = false;
    for (int16_t j = 1; j <= m.Datarows; ++j) any = any || goodLine(j);
    if (!any) return;
    if (m.AverageError) std::rethrow_exception(m.AverageError);
    // The divisor of the average is the standard intensity of the last line.
    add(m.Averages[c], row.StdCounts[c]);
    return;
  }
  for (int16_t j = 1; j <= m.Datarows; ++j)
    if (goodLine(j)) add(m.CorData(j, c), row.LineStdCounts(j, c));
}

// The analysis record as a newly started comparison holds it. Its
// standards' columns (percents, correction factors, betas) are what the
// analyses of the kept rows wrote under the options they were made under,
// and a method reads only those it writes itself: the alpha factors write
// no correction factor, so the ZAF ones of an earlier plot would stand.
// A rebuild of the arrays that is still pending stays pending.
void ForgetAnalysedStandards(AnalysisRecord& analysis) {
  const Flag pending = analysis.ReloadPendingFlag;
  analysis = AnalysisRecord{};
  InitStandards(analysis);
  analysis.ReloadPendingFlag = pending;
}

// Empties the kept rows unless they were made under the run, options,
// standard database and settings in force now; the analyses go with the
// standards' columns of the analysis record they were made with. The run
// is in the state `run` for the whole command (RunMark).
void KeepOrForget(OrvaneState& state, const db::FileMark& run) {
  OrvaneKeptAnalysis& kept = state.Kept;
  const SampleListState& list = SampleList();
  // Judged once this command's read of both files has begun: no commit of
  // another program can then come between the stamps and the rows read.
  const db::FileMark standards = db::ReadScopeMark(StandardDb().StandardDataFile);
  // The compositions read under the same state of the standard database
  // serve this command too, and the standard rows loaded under the same
  // state of the run.
  UpdateKeepCompositions(standards);
  UpdateKeepLoadedRows(run);
  if (kept.ProbeDataFile == Services().ProbeDataFile &&
      kept.StandardDataFile == StandardDb().StandardDataFile && kept.RunStamp == run &&
      kept.StandardStamp == standards && kept.NumberOfSamples == list.NumberOfSamples &&
      kept.LastLineNumber == list.LastLineNumber && kept.Options == RunState()) {
    if (!IsSet(Startup().ForceReloadFlag)) return;
    // A fresh analysis of the rows as read.
    ForgetAnalysedStandards(state.CurrentAnalysis);
    for (auto& [i, row] : kept.Rows) {
      std::shared_ptr<const PackedSampleRecord> loaded = std::move(row.Loaded);
      OrvaneRowConditions conditions = std::move(row.Conditions);
      row = OrvaneKeptRow{};
      row.Loaded = std::move(loaded);
      row.Conditions = std::move(conditions);
    }
    kept.Analyses = 0;
    return;
  }
  // The standard arrays were built from the standards' rows of another
  // state of the run: they are built again from the rows as now stored.
  if (kept.ProbeDataFile != Services().ProbeDataFile || !(kept.RunStamp == run))
    Startup().ForceReloadFlag = kTrue;
  ForgetAnalysedStandards(state.CurrentAnalysis);
  kept = OrvaneKeptAnalysis{};
  kept.ProbeDataFile = Services().ProbeDataFile;
  kept.StandardDataFile = StandardDb().StandardDataFile;
  kept.RunStamp = run;
  kept.StandardStamp = standards;
  kept.NumberOfSamples = list.NumberOfSamples;
  kept.LastLineNumber = list.LastLineNumber;
  kept.Options = RunState();
}

OrvaneRowConditions ConditionsOf(const SampleRecord& s) {
  OrvaneRowConditions k;
  k.Number = s.Number;
  k.Datarows = s.Datarows;
  k.GoodDatarows = s.GoodDatarows;
  k.LastElm = s.LastElm;
  k.CombinedConditionsFlag = s.CombinedConditionsFlag;
  k.TakeOff = s.TakeOff;
  k.KiloVolts = s.KiloVolts;
  k.Symbol = s.Symbol;
  k.Xray = s.Xray;
  k.Crystal = s.Crystal;
  k.Motor = s.Motor;
  k.TakeOffArray = s.TakeOffArray;
  k.KiloVoltsArray = s.KiloVoltsArray;
  return k;
}

// The record a row read is unpacked into, reused from one row to the next.
SampleRecord& ReadRecord() {
  static SampleRecord record;
  return record;
}

// Row i of the sample list as read from the run, read once. With
// `unpacked`, the record is left in ReadRecord() too.
OrvaneKeptRow& KeptRow(OrvaneKeptAnalysis& kept, int16_t i, bool unpacked = false) {
  const auto found = kept.Rows.find(i);
  if (found != kept.Rows.end()) {
    if (unpacked) found->second.Loaded->UnpackTo(ReadRecord());
    return found->second;
  }
  OrvaneKeptRow row;
  // The standard arrays may read it again in this command: one read serves
  // both.
  row.Loaded = UpdateReadSampleRowShared(i, &ReadRecord());
  row.Conditions = ConditionsOf(ReadRecord());
  ++kept.Loads;
  return kept.Rows.emplace(i, std::move(row)).first->second;
}

// What the points of the analysed record m read of it. Its average is
// taken now, as the points would take it; an average that fails is kept
// to fail where the points ask for it.
OrvaneAnalysedLines AnalysedLines(const SampleRecord& m) {
  OrvaneAnalysedLines lines;
  lines.Number = m.Number;
  lines.Datarows = m.Datarows;
  lines.CorData = m.CorData;
  lines.GoodFor.Fill(false);
  for (int16_t j = 1; j <= m.Datarows; ++j)
    for (int c = 1; c <= MAXCHAN; ++c) lines.GoodFor(j, c) = IsGoodLineFor(m, j, c);
  lines.AverageError = KeepError([&] {
    AverageRecord average;
    MathCountAverage(average, m);
    lines.Averages = average.Averages;
  });
  return lines;
}

// Analyses the row as standard s (index in the run's standards) and keeps
// what its points read.
void AnalyseRow(OrvaneState& state, OrvaneKeptRow& row, int16_t s) {
  row.Loaded->UnpackTo(state.MeasuredSample);
  UpdateCalculate(*state.Engine, s, state.MeasuredSample.Number, state.CurrentAnalysis,
                  state.MeasuredSample, state.StdSample);
  OrvaneSingle(state, state.CurrentAnalysis, state.MeasuredSample, state.StdSample);
  const AnalysisRecord& a = state.CurrentAnalysis;
  for (int c = 1; c <= MAXCHAN; ++c) {
    row.StdPercents[c] = a.StdPercents(s, c);
    row.StdZAFFactors[c] = a.StdZAFFactors(4, s, c);
  }
  row.StdCounts = a.StdCounts;
  const int16_t lines = state.MeasuredSample.Datarows;
  row.LineStdCounts.ReDim(lines, MAXCHAN);
  for (int16_t j = 1; j <= lines; ++j)
    for (int c = 1; c <= MAXCHAN; ++c) row.LineStdCounts(j, c) = Analyze().LineStdCounts(j, c);
  // Last: a row holding its analysed lines is complete.
  row.Measured = AnalysedLines(state.MeasuredSample);
  ++state.Kept.Analyses;
}

// The state of the open run that every read of this command sees: its
// mark, taken as the command's read of the run begins.
db::FileMark RunMark() { return db::ReadScopeMark(Services().ProbeDataFile); }

// The run's sample list and run standards as opening the run reads them,
// read again when the run is no longer in the state `run` they were read
// in: another program may have stored or deleted a sample since. True
// when they changed; the standard arrays are then built again, as after
// opening the run. A list the run no longer gives (a refusal) leaves the
// one held as it was.
bool RereadSampleList(const db::FileMark& run) {
  SampleListState& list = SampleList();
  const std::string& file = Services().ProbeDataFile;
  if (list.ReadFrom == file && list.ReadIn == run) return false;
  const SampleListState before = list;
  try {
    DataGetMDBIndex(file);
    DataStandard(1);
    DataLoadStandards();
  } catch (...) {
    list = before;
    throw;
  }
  // Read in this command's state of the run, whatever the mark its read
  // took.
  list.ReadIn = run;
  if (SameSampleList(list, before)) return false;
  IOWriteLog("The samples of " + file + " changed since they were read: the sample list is read " +
             "again (" + NumTextPlain(static_cast<int64_t>(list.NumberOfSamples)) +
             " sample rows, " + NumTextPlain(static_cast<int64_t>(list.NumberOfStandards)) +
             " standards)");
  Startup().ForceReloadFlag = kTrue;
  return true;
}

// Lists in state the element conditions of the run's standard rows with
// good data, in first-seen order, each row read once and kept for "Plot
// Data", in the analysis progress window the caller shows. A standard whose row cannot be read goes into LeftOut with the
// reason, named in the log, and in one warning unless `known` already
// names it.
void ListConditions(OrvaneState& state, const std::vector<OrvaneLeftOut>& known) {
  state.Conditions.clear();
  state.ComboElement.clear();
  state.ComboIndex = -1;
  state.LeftOut.clear();
  const SampleListState& list = SampleList();
  const auto addConditions = [&](const SampleRecord& s) {
    if (s.Datarows == 0 || s.GoodDatarows == 0) return;
    for (int16_t i = 1; i <= s.LastElm; ++i) {
      if (!OrvaneElementIsDifferent(state, i, s)) continue;
      ElementCondition k{s.Symbol[i],  s.Xray[i],         s.Motor[i],
                         s.Crystal[i], s.TakeOffArray[i], s.KiloVoltsArray[i]};
      state.ComboElement.push_back(OrvaneConditionText(k));
      state.Conditions.push_back(std::move(k));
    }
  };
  for (int16_t j = 1; j <= list.NumberOfSamples; ++j) {
    if (list.SampleTypes[j] != 1 || IsSet(list.SampleNoGoodData[j])) continue;
    UI().ProgressText(ProgressWindow::StatusAnal, "Loading Count Data for " + SampleGetString(j));
    UI().Yield();
    // A standard whose row cannot be read (counts that cannot be placed,
    // a damaged index) is left out, so that it hides nothing of the
    // others; a plot of an element it holds refuses it by name. Its
    // conditions keep their places when its channels and lines can be
    // read, so that no later condition changes its number; when they
    // cannot, the list cannot be numbered as the run is, and is
    // refused whole.
    const SampleRecord* loaded = nullptr;
    try {
      KeptRow(state.Kept, j, true);
      loaded = &ReadRecord();
    } catch (const OrvaneError& e) {
      if (e.Kind() == MsgKind::Silent) throw;
      const std::string why = (e.Procedure().empty() ? "" : e.Procedure() + ": ") + e.Text();
      IOWriteLog("Standard " + SampleGetString(j) + " could not be read for the element " +
                 "conditions: " + why);
      state.LeftOut.push_back({j, SampleGetString(j), why});
      SampleRecord channels;
      try {
        DataGetMDBChannels(j, channels);
      } catch (const OrvaneError& unread) {
        if (unread.Kind() == MsgKind::Silent) throw;
        state.Conditions.clear();
        state.ComboElement.clear();
        Warn("OrvaneLoad",
             SampleGetString(j) + " could not be read, nor its element conditions: " +
                 (unread.Procedure().empty() ? "" : unread.Procedure() + ": ") + unread.Text());
      }
      addConditions(channels);
      continue;
    }
    addConditions(*loaded);
  }
  std::string names;
  for (const OrvaneLeftOut& left : state.LeftOut) {
    const bool told = std::any_of(known.begin(), known.end(), [&](const OrvaneLeftOut& k) {
      return k.Name == left.Name && k.Reason == left.Reason;
    });
    if (!told) names += "\n" + left.Name + ": " + left.Reason;
  }
  if (!names.empty()) {
    UI().MsgBox("OrvaneLoad",
                "These standards could not be read; a plot that needs one of them is refused:" +
                    names,
                MsgKind::Warning);
  }
}

// The conditions of `of` that `in` does not hold, as the list shows them.
std::string ConditionsNotIn(const std::vector<ElementCondition>& of,
                            const std::vector<ElementCondition>& in) {
  std::string texts;
  for (const ElementCondition& k : of) {
    if (std::find(in.begin(), in.end(), k) != in.end()) continue;
    texts += (texts.empty() ? "" : ", ") + OrvaneConditionText(k);
  }
  return texts;
}

// The element conditions listed again from the run as stored, after its
// sample list changed: a change of them is said in the log, and the
// condition chosen stays chosen while the list holds it. Where it is no
// longer measured the plot is refused, naming it, with the last condition
// chosen, as a new list chooses it.
void FollowConditions(OrvaneState& state, const db::FileMark& run) {
  const std::vector<ElementCondition> before = state.Conditions;
  const int index = state.ComboIndex;
  const std::optional<ElementCondition> chosen =
      index >= 0 && index < static_cast<int>(before.size())
          ? std::optional<ElementCondition>(before[static_cast<std::size_t>(index)])
          : std::nullopt;
  // Rows of the list before are no rows of this one.
  state.Kept = OrvaneKeptAnalysis{};
  UpdateBeginCommand();
  KeepOrForget(state, run);
  ListConditions(state, std::vector<OrvaneLeftOut>(state.LeftOut));
  if (state.Conditions == before) {
    state.ComboIndex = index;
    return;
  }
  const std::string file = Services().ProbeDataFile;
  const std::string added = ConditionsNotIn(state.Conditions, before);
  const std::string gone = ConditionsNotIn(before, state.Conditions);
  std::string text = "The element conditions of " + file + " changed with its samples: " +
                     NumTextPlain(static_cast<int64_t>(state.Conditions.size())) + " conditions";
  if (!added.empty()) text += ", new " + added;
  if (!gone.empty()) text += ", no longer measured " + gone;
  if (state.Conditions.empty()) {
    IOWriteLog(text);
    Warn("OrvaneSave", "No element conditions to load");
  }
  const auto at = chosen ? std::find(state.Conditions.begin(), state.Conditions.end(), *chosen)
                         : state.Conditions.end();
  if (at != state.Conditions.end()) {
    state.ComboIndex = static_cast<int>(at - state.Conditions.begin());
    IOWriteLog(text + "; the chosen condition " + OrvaneConditionText(*chosen) + " stays chosen");
    return;
  }
  state.ComboIndex = static_cast<int>(state.Conditions.size()) - 1;
  IOWriteLog(text);
  if (chosen) {
    Warn("OrvaneSave", "No standard of " + file + " is measured under " +
                           OrvaneConditionText(*chosen) +
                           " any more: the element conditions were listed again from the run as "
                           "stored. Choose a condition and plot again.");
  }
}

}  // namespace

OrvaneState::OrvaneState() : Engine(std::make_unique<ZAFEngine>()) {
  InitStandards(CurrentAnalysis);
}

std::string OrvaneConditionText(const ElementCondition& k) {
  return k.Symbol + " " + k.Xray + NumText(static_cast<int64_t>(k.Motor)) + " " + k.Crystal +
         NumText(k.Kilovolts);
}

bool OrvaneElementIsDifferent(const OrvaneState& state, int16_t chan, const SampleRecord& s) {
  for (const ElementCondition& k : state.Conditions)
    if (k.Symbol == s.Symbol[chan] && k.Xray == s.Xray[chan] && k.Crystal == s.Crystal[chan] &&
        k.Motor == s.Motor[chan] && k.Takeoff == s.TakeOffArray[chan] &&
        k.Kilovolts == s.KiloVoltsArray[chan])
      return false;
  return true;
}

void OrvaneLoad(OrvaneState& state) {
  Trap("OrvaneLoad", [&] {
    ReentryGuard busy(state.Busy, "OrvaneLoad");
    // The condition list comes from one committed state of the run.
    const db::ReadScope read;
    InitStandards(state.CurrentAnalysis);
    state.Kept = OrvaneKeptAnalysis{};
    state.Conditions.clear();
    state.ComboElement.clear();
    state.ComboIndex = -1;
    state.LeftOut.clear();
    if (Services().ProbeDataFile.empty()) Warn("OrvaneLoad", "No probe database loaded yet");
    // The samples as the run stores them now.
    const db::FileMark run = RunMark();
    RereadSampleList(run);
    // The rows read for the list are kept for "Plot Data".
    UpdateBeginCommand();
    KeepOrForget(state, run);
    {
      const ProgressScope progress(ProgressWindow::StatusAnal, "");
      UI().Yield();
      ListConditions(state, {});
    }
    UI().Yield();
    if (state.Conditions.empty()) Warn("OrvaneLoad", "No element conditions to load");
    state.ComboIndex = static_cast<int>(state.Conditions.size()) - 1;
  });
}

void OrvaneSave(OrvaneState& state, Graph& graph, const OrvaneChoices& choices) {
  Trap("OrvaneSave", [&] {
    ReentryGuard busy(state.Busy, "OrvaneSave");
    // Whatever becomes of this plot, the window shows nothing of the one
    // before it: an empty frame, no fit and no cursor position. The graph
    // keeps the last plot's points, which "Save Data To File" writes.
    Plot().LabelFit.clear();
    Plot().LabelXPos.clear();
    Plot().LabelYPos.clear();
    graph.Clear();
    if (Services().ProbeDataFile.empty()) Warn("OrvaneSave", "No probe database loaded yet");
    // Refused before any row is read or analysed.
    if (!choices.UseCountIntensities && CorrectionPathOf(RunState().CorrectionFlag, "OrvaneSave") ==
                                            CorrectionPath::CalibrationCurve)
      Warn("OrvaneSave", kKRawUnderCurve);
    // Every row of the comparison, the standard arrays' rows included, and
    // every composition come from one committed state of each file.
    const db::ReadScope read;
    // A row corrected for the arrays and again for its points warns once.
    const DeadTimeWarningScope warnings;
    if (state.ComboIndex < 0 || state.ComboIndex >= static_cast<int>(state.Conditions.size()))
      return;
    state.Points = PlotPoints{};
    Status().StatusAnalCancelFlag = kFalse;
    PlotPoints points;
    // A comparison that stops keeps none of its points.
    struct DropOnFailure {
      PlotPoints& points;
      bool kept = false;
      ~DropOnFailure() {
        if (!kept) points = PlotPoints{};
      }
    } drop{state.Points};
    {
      const ProgressScope progress(ProgressWindow::StatusAnal, "");
      UI().Yield();
      // The samples as the run stores them now: a standard another program
      // stored since the list was read is plotted, one it deleted is not
      // looked for, and the element conditions follow them. A wait for a
      // run another program holds is shown in the progress window.
      const db::FileMark run = RunMark();
      if (RereadSampleList(run)) {
        try {
          FollowConditions(state, run);
        } catch (...) {
          // The next plot reads the list again and meets what stopped this
          // one.
          SampleList().ReadFrom.clear();
          throw;
        }
      }
      if (state.ComboIndex < 0 || state.ComboIndex >= static_cast<int>(state.Conditions.size()))
        return;
      const ElementCondition k = state.Conditions[static_cast<std::size_t>(state.ComboIndex)];
      state.Points.condition = {
          Services().ProbeDataFile, k.Symbol, k.Xray, k.Motor, k.Crystal, k.Takeoff, k.Kilovolts};
      UpdateBeginCommand();
      int16_t lastLabelled = 0;
      const SampleListState& list = SampleList();
      KeepOrForget(state, run);
      for (const auto& [i, row] : state.Kept.Rows) UpdateShareSampleRow(i, row.Loaded);
      for (int16_t i = 1; i <= list.NumberOfSamples; ++i) {
        if (list.SampleTypes[i] != 1 || IsSet(list.SampleNoGoodData[i])) continue;
        // The composition as the cache keeps it: looked at, not copied.
        const SampleRecord& composition = UpdateStandardComposition(list.SampleNumbers[i]).Record;
        const int16_t e = IPOS1(composition.LastElm, k.Symbol, composition.Symbol);
        if (e == 0 || !(composition.ElmPercent[e] > MinStdPercent)) continue;
        Step("OrvaneSave", "Loading Count Data for " + SampleGetString(i));
        OrvaneKeptRow& row = KeptRow(state.Kept, i);
        int16_t c = 0;
        if (!RowMatches(k, row.Conditions, c)) continue;
        const int16_t s = RunStandardIndex(row.Conditions.Number);
        if (s == 0) continue;
        if (!row.Measured) AnalyseRow(state, row, s);
        // The analysis may add specified channels after the measured ones;
        // the element's channel keeps its place.
        AddPoints(state, row, c, choices, lastLabelled);
      }
      points = state.Points;
    }
    if (points.PlotXData.Empty()) Warn("OrvaneSave", "No points to plot");
    drop.kept = true;
    OrvanePlot(graph, points,
               {choices.CheckDisplayBestFit, choices.CheckDisplay11Line,
                choices.UseCountIntensities, choices.CheckUseUncorrectedIntensities});
    // Intensities that all come out as nothing (a beam current far off,
    // counts of 0) are no comparison: the plot stands with a warning. At
    // most NotAnalyzedValue (1e-8), the value of one not there, counts as
    // nothing; the weighting points hold exactly that.
    bool allZero = true;
    for (int n = 1; n <= points.PlotYData.Count(); ++n)
      if (std::fabs(points.PlotYData[n]) > NotAnalyzedValue) allZero = false;
    if (allZero) Warn("OrvaneSave", kAllPointsZero);
  });
}

void OrvaneSingle(OrvaneState& state, AnalysisRecord& analysis, SampleRecord& sample,
                  SampleRecord& stdsample) {
  Trap("OrvaneSingle", [&] {
    if (sample.Type == 3 || sample.GoodDatarows == 0) return;
    DataCorrectData(IsSet(RunState().UseMANOnOffPeakElementsFlag) ? 1 : 0, sample);
    ReentryGuard analysing(state.AnalysisInProgressFlag, "OrvaneSingle");
    if (CorrectionPathOf(RunState().CorrectionFlag, "OrvaneSingle") ==
        CorrectionPath::CalibrationCurve)
      OrvaneSampleCurve(*state.Engine, analysis, sample, stdsample);
    else
      OrvaneSample(*state.Engine, analysis, sample, stdsample);
  });
}

void OrvaneSample(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                  SampleRecord& stdsample) {
  const char* const proc = "OrvaneSample";
  Trap(proc, [&] {
    Step(proc, "Loading Assigned Volatile Element Correction Fits...");
    const bool volatiles = IsSet(RunState().UseVolElFlag);
    Dynamic<float> vx, vy;
    if (volatiles)
      for (int16_t i = 1; i <= sample.LastElm; ++i) {
        const int16_t cal = sample.VolatileCorrectionUnks[i];
        if (cal <= 0 || cal == sample.Number) continue;
        int16_t npts = 0;
        VolatileCalculateFit(cal, vx, vy, npts, i, sample);
      }
    Step(proc, "Loading Standard Arrays...");
    UpdateAnalyze(engine, analysis, sample, stdsample);
    // The standard arrays set the matrix correction up for the sample only
    // under ZAF; the alpha factors need the same set-up (the sample's
    // default take-off and kilovolts per channel, its oxygen channel, the
    // pure-element intensities and the f(chi) caveats in the log).
    if (UsesAlphaFactors(proc)) ZAFSetZAF(engine, sample);
    if (sample.Type == 1) {
      Step(proc, "Loading Standard Specified Elements...");
      UpdateGetStandardComposition(sample.Number, stdsample);
    } else {
      stdsample = sample;
    }
    Flag first = kTrue;
    Analyze().IgnoreInvalidFactorsFlag = kFalse;
    for (int16_t j = 1; j <= sample.Datarows; ++j) {
      UI().Yield();
      if (sample.LineStatus[j] == 0) continue;
      Step(proc, LineText(sample, j));
      if (volatiles)
        for (int16_t i = 1; i <= sample.LastElm; ++i) {
          if (sample.VolatileCorrectionUnks[i] <= 0 ||
              sample.VolatileCorrectionUnks[i] != sample.Number)
            continue;
          int16_t linenumber = 0, npts = 0;
          VolatileCalculateFitSelf(vx, vy, linenumber, npts, j, i, sample);
        }
      InitLine(analysis);
      UpdateCalculateDrift(j, analysis, sample);
      if (IsSet(sample.AnyMANFlag))
        for (int16_t i = 1; i <= sample.LastElm; ++i)
          if (IsMANBackground(sample.BackgroundType[i])) UpdateFitMAN(i, analysis, sample);
      Flag bad = kFalse;
      int16_t line = j;
      AnalyzeWeightCalculate(engine, line, first, bad, analysis, sample, stdsample);
    }
  });
}

void OrvaneSampleCurve(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                       SampleRecord& stdsample) {
  const char* const proc = "OrvaneSampleCurve";
  Trap(proc, [&] {
    AnalyzeInitAnalysis(analysis);
    UpdateStdKfacs(engine, analysis, sample, stdsample);
    Flag& force = Startup().ForceReloadFlag;
    if (IsSet(UpdateChangedSample(sample)) || IsSet(analysis.ReloadPendingFlag) || IsSet(force)) {
      analysis.ReloadPendingFlag = kTrue;
      Step(proc, "Loading Standard Calibration Curve Correction Arrays...");
      CurveGetStandards(sample, stdsample);
      analysis.ReloadPendingFlag = kFalse;
      force = kFalse;
    }
    ElementGetData(sample);
    if (sample.Type == 1) {
      Step(proc, "Loading Standard Specified Elements...");
      UpdateStdElements(analysis, sample, stdsample);
      CurveGetStdPercents(analysis, sample, stdsample);
      UpdateGetStandardComposition(sample.Number, stdsample);
    } else {
      stdsample = sample;
    }
    ZAFGetOxygenChannel(sample);
    CurveDrift drift;
    CurveCoefficients coeffs;
    CurveDeviations devs;
    for (int16_t i = 1; i <= sample.Datarows; ++i) {
      if (sample.LineStatus[i] == 0) continue;
      Step(proc, LineText(sample, i));
      InitLine(analysis);
      CurveCalculateDrift(drift, i, analysis, sample);
      CurveCalculateFit(drift, coeffs, devs, analysis, sample);
      AnalyzeWeightCalculateCurve(engine, coeffs, devs, i, analysis, sample, stdsample);
    }
  });
}

}  // namespace orvane
