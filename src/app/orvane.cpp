#include "app/orvane.h"

#include <utility>

#include "analysis/analyze_line.h"
#include "analysis/curve.h"
#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "analysis/update_arrays.h"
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
#include "probedb/run_options.h"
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
bool RowMatches(const ElementCondition& k, const SampleRecord& s, int16_t& c) {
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
void AddPoints(OrvaneState& state, int16_t s, int16_t c, const OrvaneChoices& choices,
               int16_t& lastLabelled) {
  const SampleRecord& m = state.MeasuredSample;
  const AnalysisRecord& a = state.CurrentAnalysis;
  const bool curve =
      CorrectionPathOf(RunState().CorrectionFlag, "OrvaneSave") == CorrectionPath::CalibrationCurve;
  const float x = a.StdPercents(s, c);
  const float zaf = a.StdZAFFactors(4, s, c);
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
  if (choices.CheckUseAverageOfSample) {
    AverageRecord average;
    MathCountAverage(average, m);
    // The divisor of the average is the standard intensity of the last line.
    add(average.Averages[c], a.StdCounts[c]);
    return;
  }
  for (int16_t j = 1; j <= m.Datarows; ++j)
    if (m.LineStatus[j] != 0) add(m.CorData(j, c), Analyze().LineStdCounts(j, c));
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
    InitStandards(state.CurrentAnalysis);
    state.Conditions.clear();
    state.ComboElement.clear();
    state.ComboIndex = -1;
    if (Services().ProbeDataFile.empty()) Warn("OrvaneLoad", "No probe database loaded yet");
    {
      const ProgressScope progress(ProgressWindow::StatusAnal, "");
      UI().Yield();
      const SampleListState& list = SampleList();
      for (int16_t j = 1; j <= list.NumberOfSamples; ++j) {
        if (list.SampleTypes[j] != 1 || IsSet(list.SampleNoGoodData[j])) continue;
        UI().ProgressText(ProgressWindow::StatusAnal,
                          "Loading Count Data for " + SampleGetString(j));
        UI().Yield();
        DataGetMDBSample(j, state.StdSample);
        const SampleRecord& s = state.StdSample;
        if (s.Datarows == 0 || s.GoodDatarows == 0) continue;
        for (int16_t i = 1; i <= s.LastElm; ++i) {
          if (!OrvaneElementIsDifferent(state, i, s)) continue;
          ElementCondition k{s.Symbol[i],  s.Xray[i],         s.Motor[i],
                             s.Crystal[i], s.TakeOffArray[i], s.KiloVoltsArray[i]};
          state.ComboElement.push_back(OrvaneConditionText(k));
          state.Conditions.push_back(std::move(k));
        }
      }
    }
    UI().Yield();
    if (state.Conditions.empty()) Warn("OrvaneLoad", "No element conditions to load");
    state.ComboIndex = static_cast<int>(state.Conditions.size()) - 1;
  });
}

void OrvaneSave(OrvaneState& state, Graph& graph, const OrvaneChoices& choices) {
  Trap("OrvaneSave", [&] {
    ReentryGuard busy(state.Busy, "OrvaneSave");
    if (Services().ProbeDataFile.empty()) Warn("OrvaneSave", "No probe database loaded yet");
    if (state.ComboIndex < 0 || state.ComboIndex >= static_cast<int>(state.Conditions.size()))
      return;
    const ElementCondition k = state.Conditions[static_cast<std::size_t>(state.ComboIndex)];
    state.Points = PlotPoints{};
    state.Points.condition = {
        Services().ProbeDataFile, k.Symbol, k.Xray, k.Motor, k.Crystal, k.Takeoff, k.Kilovolts};
    graph.Clear();
    UpdateBeginCommand();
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
      int16_t lastLabelled = 0;
      const SampleListState& list = SampleList();
      for (int16_t i = 1; i <= list.NumberOfSamples; ++i) {
        if (list.SampleTypes[i] != 1 || IsSet(list.SampleNoGoodData[i])) continue;
        StandardGetMDBStandard(list.SampleNumbers[i], state.StdSample);
        const int16_t e = IPOS1(state.StdSample.LastElm, k.Symbol, state.StdSample.Symbol);
        if (e == 0 || !(state.StdSample.ElmPercent[e] > MinStdPercent)) continue;
        Step("OrvaneSave", "Loading Count Data for " + SampleGetString(i));
        DataGetMDBSample(i, state.MeasuredSample);
        int16_t c = 0;
        if (!RowMatches(k, state.MeasuredSample, c)) continue;
        const int16_t s = RunStandardIndex(state.MeasuredSample.Number);
        if (s == 0) continue;
        UpdateCalculate(*state.Engine, s, state.MeasuredSample.Number, state.CurrentAnalysis,
                        state.MeasuredSample, state.StdSample);
        OrvaneSingle(state, state.CurrentAnalysis, state.MeasuredSample, state.StdSample);
        // The analysis may add specified channels after the measured ones;
        // the element's channel keeps its place.
        AddPoints(state, s, c, choices, lastLabelled);
      }
      points = state.Points;
    }
    if (points.PlotXData.Empty()) Warn("OrvaneSave", "No points to plot");
    drop.kept = true;
    OrvanePlot(graph, points,
               {choices.CheckDisplayBestFit, choices.CheckDisplay11Line,
                choices.UseCountIntensities, choices.CheckUseUncorrectedIntensities});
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
    if (sample.Type == 1) {
      Step(proc, "Loading Standard Specified Elements...");
      StandardGetMDBStandard(sample.Number, stdsample);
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
          if (sample.BackgroundType[i] == 1) UpdateFitMAN(i, analysis, sample);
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
      StandardGetMDBStandard(sample.Number, stdsample);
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
