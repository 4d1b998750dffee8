/*
 * Turns intensities into weight percents through a second-degree curve fitted per channel to the
 * run's standards, in place of the iterated matrix correction. The standards' average counts and
 * times are first collected into the shared curve state, and their percents into the analysis
 * record. For a data line the counts are then brought to the line's time, a curve is fitted
 * through them, and the curve is evaluated once at the line's intensities. Elements by oxygen, by
 * ratio and by difference follow from those percents, and the results go to the same per-line
 * arrays that the iterated analysis fills. The collecting steps must come before the drift step,
 * and the drift step before the fit.
 */
#include "analysis/curve.h"

#include <algorithm>
#include <string>

#include "analysis/analyze_line.h"
#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "analysis/type_layout.h"
#include "analysis/update_arrays.h"
#include "analysis/update_drift.h"
#include "common/checked.h"
#include "common/convert.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/least.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/ui.h"
#include "physics/zaf_report.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"

namespace orvane {

namespace {

constexpr const char* kGetStandards = "CurveGetStandards";
constexpr const char* kCalculateFit = "CurveCalculateFit";
constexpr int16_t kStandardType = 1;
// Atomic number of oxygen, used as an index into the atomic weight table.
constexpr int kOxygen = 8;
// The most standard points of one curve: every run standard and the origin.
constexpr int kMaxCurvePoints = MAXSTD + 1;

bool Debug() { return IsSet(Log().DebugMode); }

// Selects which pair of set arrays a channel uses. The loading and the drift step must both decide
// by it, or counts would be stored in one pair and read from the other.
bool IsMAN(const SampleRecord& sample, int k) { return IsMANBackground(sample.BackgroundType[k]); }

using report::Num8;

// A debug table row: each analysed channel's value in its picture, padded to 8.
std::string Cells(const SampleRecord& sample, const auto& valueOf, const std::string& picture) {
  std::string row;
  for (int k = 1; k <= sample.LastElm; ++k) row += Num8(valueOf(k), picture);
  return row;
}

std::string StandardLabel(int s) {
  return FormatText(NumTextPlain(SampleList().StandardNumbers[s]), Formats().FmtText5);
}

// The oxygen an element's oxide carries beyond the element itself.
float OxideOxygen(float wt, const SampleRecord& sample, int i) {
  // The oxide's weight less the element's. For 10 percent Si as SiO2 the oxide is 21.39 percent,
  // so 11.39 percent of oxygen is returned.
  return ToSingle(static_cast<double>(
                      ConvertElmToOxd(wt, sample.Symbol[i], sample.NumCat[i], sample.NumOxd[i])) -
                  wt);
}

// Lists the arrays of the channels without a MAN background; the set numbers passed in must be the
// ones counted for those arrays.
void LogDebugSets(const CurveSetCounts& counts, const SampleRecord& sample) {
  const CurveState& st = Curve();
  const FormatConstants& f = Formats();
  // The largest set number of all standards and channels, so a standard with fewer sets also shows
  // its unfilled slots.
  const int16_t sets = CurveGetMaxSets(counts);
  for (int s = 1; s <= SampleList().NumberOfStandards; ++s) {
    std::string row = StandardLabel(s);
    for (int k = 1; k <= sample.LastElm; ++k) row += Num8(counts(s, k), f.FmtInt8);
    IOWriteLog("\r\nStandard curve drift array set numbers:");
    IOWriteLog(row);
    IOWriteLog("Standard Drift Arrays Counts:");
    for (int n = 1; n <= sets; ++n) {
      IOWriteLog(Cells(
          sample, [&](int k) { return st.CurveDriftCounts(s, n, k); }, f.Fmt8d1));
    }
    IOWriteLog("Standard Drift Arrays Times:");
    for (int n = 1; n <= sets; ++n) {
      std::string line;
      for (int k = 1; k <= sample.LastElm; ++k)
        line += MiscAutoFormat(static_cast<float>(st.CurveDriftDateTimes(s, n, k)));
      IOWriteLog(line);
    }
  }
}

}  // namespace

// Sized for the largest run, so loading a further set needs no resizing. MAN channels have their
// own pair of arrays.
CurveState::CurveState() {
  CurveDriftCounts.ReDim(MAXSTD, MAXSET, MAXCHAN);
  CurveDriftDateTimes.ReDim(MAXSTD, MAXSET, MAXCHAN);
  CurveDriftCountsMAN.ReDim(MAXSTD, MAXSET, MAXCHAN);
  CurveDriftDateTimesMAN.ReDim(MAXSTD, MAXSET, MAXCHAN);
}

// One state for the whole program, built at the first call. CurveGetStandards fills it and
// CurveCalculateDrift reads it.
CurveState& Curve() {
  static CurveState state;
  return state;
}

// Walks the run's samples in order and appends the average of each usable standard sample as the
// next set of its standard and channel. stdsample is work space: every standard sample is loaded
// over the one before.
void CurveGetStandards(const SampleRecord& sample, SampleRecord& stdsample) {
  Trap(kGetStandards, [&] {
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Entering CurveGetStandards...");
    }
    CurveState& st = Curve();
    // The drift step looks at all MAXSET slots, filled or not, so sets left from an earlier call
    // would take part in its choice of times.
    st = CurveState{};
    CurveSetCounts counts, countsMAN;
    counts.Fill(0);
    countsMAN.Fill(0);

    const SampleListState& list = SampleList();
    for (int16_t r = 1; r <= list.NumberOfSamples; ++r) {
      if (list.SampleTypes[r] != kStandardType) continue;
      UI().ProgressText(ProgressWindow::StatusAnal, "Loading Count Data for " + SampleGetString(r));
      UI().Yield();
      if (IsSet(Status().StatusAnalCancelFlag)) Cancelled(kGetStandards);
      // The average below must be taken from corrected counts, so loading, correcting and
      // averaging keep this order.
      DataGetMDBSample(r, stdsample);
      DataCorrectData(0, stdsample);
      // Without a good line there is nothing to average, and the sample must not use up a set
      // number.
      if (stdsample.Datarows <= 0 || stdsample.GoodDatarows <= 0) continue;
      // Intensities change with take-off angle and beam energy, so a standard measured under other
      // conditions would not lie on the same curve. The match has to be exact.
      if (stdsample.TakeOff != sample.TakeOff || stdsample.KiloVolts != sample.KiloVolts) continue;
      AverageRecord average;
      MathCountAverage(average, stdsample);

      const int16_t s = RunStandardIndex(stdsample.Number);
      for (int k = 1; k <= sample.LastElm; ++k) {
        // The standard may hold the same line on another channel. The average is read at its
        // channel c but stored under k, the channel of the sample being analysed.
        const int16_t c = IPOS5(0, k, sample, stdsample);
        if (c == 0 || s == 0) continue;
        const bool man = IsMAN(sample, k);
        // A reference, so the increment below updates the table itself. Sets are numbered per
        // standard and channel: if the second of three samples of a standard lacks a channel, that
        // channel gets sets 1 and 2 while the others get 1 to 3.
        int16_t& n = man ? countsMAN(s, k) : counts(s, k);
        // n is still the number of sets already stored, so the test comes before the increment; a
        // set numbered MAXSET + 1 would lie outside the arrays.
        if (n >= MAXSET)
          Warn(kGetStandards, "Too many standard data sets for standard number " +
                                  NumText(stdsample.Number) + ". " +
                                  "Delete some standard sets for this standard number and try "
                                  "again.");
        ++n;
        (man ? st.CurveDriftCountsMAN : st.CurveDriftCounts)(s, n, k) = average.Averages[c];
        (man ? st.CurveDriftDateTimesMAN : st.CurveDriftDateTimes)(s, n, k) =
            average.AverageDateTime;
      }
    }
    IOWriteLog("Calibration curve correction arrays updated");
    if (Debug()) LogDebugSets(counts, sample);
  });
}

// Scans the whole table, including standards and channels not in use, so the caller must have set
// it to 0 before counting.
int16_t CurveGetMaxSets(const CurveSetCounts& counts) {
  int16_t most = 0;
  for (int s = 1; s <= MAXSTD; ++s)
    for (int k = 1; k <= MAXCHAN; ++k) most = std::max(most, counts(s, k));
  return most;
}

// Fills the record's percents by standard and channel, matching elements by symbol. It runs to
// LastChan, so specified elements get entries too, though the fit uses only the analysed ones.
// stdsample is overwritten by each standard's composition.
void CurveGetStdPercents(AnalysisRecord& analysis, const SampleRecord& sample,
                         SampleRecord& stdsample) {
  Trap("CurveGetStdPercents", [&] {
    const SampleListState& list = SampleList();
    for (int s = 1; s <= list.NumberOfStandards; ++s) {
      UpdateGetStandardComposition(list.StandardNumbers[s], stdsample);
      for (int k = 1; k <= sample.LastChan; ++k) {
        const int16_t j = IPOS1(stdsample.LastChan, sample.Symbol[k], stdsample.Symbol);
        // An element the standard does not hold is marked so: the entry
        // may still hold another sample's channel from an earlier call.
        analysis.StdPercents(s, k) = j > 0 ? stdsample.ElmPercent[j] : NotAnalyzedValue;
      }
    }
    if (Debug()) {
      IOWriteLog("\r\nStandard curve array percents:");
      for (int s = 1; s <= list.NumberOfStandards; ++s) {
        std::string row = StandardLabel(s);
        for (int k = 1; k <= sample.LastChan; ++k)
          row += Num8(analysis.StdPercents(s, k), Formats().Fmt8d3);
        IOWriteLog(row);
      }
    }
  });
}

// Gives drift(s, k), the intensity standard s would show on channel k at the time of this data
// line. As it depends on the line's time, it and the fit that follows belong to one line.
void CurveCalculateDrift(CurveDrift& drift, int16_t line, const AnalysisRecord& analysis,
                         const SampleRecord& sample) {
  (void)analysis;
  Trap("CurveCalculateDrift", [&] {
    const double t = sample.DateTime[line];
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Entering CurveCalculateDrift...");
    }
    const CurveState& st = Curve();
    const int16_t standards = SampleList().NumberOfStandards;
    for (int s = 1; s <= standards; ++s) {
      for (int k = 1; k <= sample.LastElm; ++k) {
        const bool man = IsMAN(sample, k);
        const Dynamic3<float>& counts = man ? st.CurveDriftCountsMAN : st.CurveDriftCounts;
        const Dynamic3<double>& times = man ? st.CurveDriftDateTimesMAN : st.CurveDriftDateTimes;

        // The standards' own sets, chosen and interpolated as the standard
        // intensity arrays are.
        SetTimes setTimes;
        // The selection takes the times of a single standard and channel as a plain one-based
        // list, so they are copied out of the three-dimensional array.
        for (int i = 1; i <= MAXSET; ++i) setTimes[i] = times(s, i, k);
        // later stays 0 when no second set is chosen. The call below then passes 0 for its time
        // and counts, because index 0 is not a set.
        int16_t earlier = 1, later = 0;
        UpdateSelectSets(t, setTimes, earlier, later);
        drift(s, k) =
            UpdateInterpolate(later, t, setTimes[earlier], later == 0 ? 0.0 : setTimes[later],
                              counts(s, earlier, k), later == 0 ? 0.0f : counts(s, later, k));
      }
    }
    if (Debug()) {
      IOWriteLog("\r\nStandard curve array counts:");
      for (int s = 1; s <= standards; ++s)
        IOWriteLog(StandardLabel(s) +
                   Cells(
                       sample, [&](int k) { return drift(s, k); }, Formats().Fmt8d1));
    }
  });
}

// Fits percent as a function of intensity, so a line's counts can be put straight into the curve
// without solving it. The coefficients hold only for the time at which drift was calculated.
void CurveCalculateFit(const CurveDrift& drift, CurveCoefficients& coeffs, CurveDeviations& devs,
                       const AnalysisRecord& analysis, const SampleRecord& sample) {
  Trap(kCalculateFit, [&] {
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Entering CurveCalculateFit...");
    }
    const bool zeroPoint = IsSet(RunState().UseZeroPointCalibrationCurveFlag);
    const int16_t standards = SampleList().NumberOfStandards;
    for (int k = 1; k <= sample.LastElm; ++k) {
      Array1<float, kMaxCurvePoints> x, y;
      int16_t n = 0;
      for (int s = 1; s <= standards; ++s) {
        // A standard that lacks the element, or has no intensity on this channel, gives no point.
        // Let through, its marker value or its zero count would pull the curve off.
        if (analysis.StdPercents(s, k) == NotAnalyzedValue || drift(s, k) == 0) continue;
        ++n;
        x[n] = drift(s, k);
        y[n] = analysis.StdPercents(s, k);
      }
      // With no element present, a background-corrected channel should count nothing, so the
      // origin is a fair point. A MAN channel's counts still include the background, and its curve
      // does not pass through zero.
      if (zeroPoint && !IsMAN(sample, k)) {
        ++n;
        x[n] = 0;
        y[n] = 0;
      }
      if (Debug()) {
        IOWriteLog("Channel " + NumText(k) + " for " + sample.Symbol[k] + ", npts " + NumText(n));
        std::string xs, ys;
        for (int i = 1; i <= n; ++i) {
          xs += Num8(x[i], Formats().Fmt8d1);
          ys += Num8(y[i], Formats().Fmt8d3);
        }
        IOWriteLog(xs);
        IOWriteLog(ys);
      }

      const std::string& symbol = sample.Symbol[k];
      const std::string rest = symbol + " on channel " + NumText(k) + ". " +
                               "Acquire additional standards that contain " + symbol +
                               " in order to use the calibration curve correction.";
      // n includes the origin if it was added. One usable standard therefore gives n = 2 with the
      // zero point and n = 1 without it.
      if (n == 0) Warn(kCalculateFit, "No valid standard intensity data to fit for " + rest);
      if (n == 1) Warn(kCalculateFit, "Only one standard for " + rest);

      // Degree 2 needs the three coefficients of c: constant, linear and squared term. Both are
      // set up anew for every channel.
      int16_t order = 2;
      Array1<float, 3> c;
      LeastSquares(order, n, x, y, c);
      LeastDeviation(devs[k], n, x, y, c);
      for (int j = 1; j <= 3; ++j) coeffs(j, k) = c[j];
    }
  });
}

// Works out one data line without iterating: specified elements first, then the curve for the
// analysed ones, then oxygen, then the elements that depend on the others. The steps must keep
// this order because each reads percents or oxygen left by those before it. stdsample supplies the
// specified elements' percents.
void AnalyzeWeightCalculateCurve(ZAFEngine& engine, const CurveCoefficients& coeffs,
                                 const CurveDeviations& devs, int16_t line,
                                 AnalysisRecord& analysis, SampleRecord& sample,
                                 const SampleRecord& stdsample) {
  Trap("AnalyzeWeightCalculateCurve", [&] {
    const bool debug = Debug();
    const FormatConstants& f = Formats();
    const auto symbols = [&](int last) {
      std::string row;
      for (int i = 1; i <= last; ++i) row += report::Text8(sample.Symbol[i]);
      return row;
    };
    const auto percents = [&]() {
      std::string row;
      for (int i = 1; i <= sample.LastChan; ++i) row += Num8(analysis.WtPercents[i], f.Fmt8d3);
      return row;
    };
    if (debug) {
      IOWriteLog("");
      IOWriteLog("Sample line number: " + NumText(sample.LineNumber[line]));
      IOWriteLog("Elements:\r\n" + symbols(sample.LastElm));
      for (int j = 1; j <= 3; ++j)
        IOWriteLog("Calibration curve coefficients " + NumText(j) + ":\r\n" +
                   Cells(
                       sample, [&](int k) { return coeffs(j, k); }, f.Fmt8d4));
    }

    // The specified elements, the oxygen of a standard as its excess over
    // the cations' oxides.
    float specifiedOxygen = 0;
    for (int i = 1; i <= sample.LastChan; ++i) {
      analysis.WtPercents[i] = 0;
      // Analysed channels only get their 0 here; the curve sets them below. For specified elements
      // the later assignments win: an EDS percent replaces the one from stdsample.
      if (i <= sample.LastElm) continue;
      const int16_t j = IPOS1(stdsample.LastChan, sample.Symbol[i], stdsample.Symbol);
      if (j > 0) analysis.WtPercents[i] = stdsample.ElmPercent[j];
      if (UsesEDSPercent(sample, line, i)) analysis.WtPercents[i] = sample.WeightPercent(line, i);
      if (i == sample.OxygenChannel) {
        // For a standard that holds oxygen, this replaces whatever was set above. The cations'
        // oxygen is added separately later, so storing the total here would count it twice.
        if (j > 0 && sample.Type == kStandardType)
          analysis.WtPercents[i] = ConvertTotalToExcess(sample, stdsample);
        specifiedOxygen = analysis.WtPercents[i];
      }
    }
    for (int i = 1; i <= sample.LastElm; ++i) {
      // Overwrites the sample's own data for this line, so everything below sees 0. The zero
      // background also makes the channel's peak-to-background 0.
      if (!IsSet(sample.DisableQuantFlag[i])) continue;
      sample.CorData(line, i) = 0;
      sample.BgdData(line, i) = 0;
    }
    if (debug) {
      IOWriteLog("Elements:\r\n" + symbols(sample.LastChan));
      std::string flags;
      for (int i = 1; i <= sample.LastChan; ++i)
        flags += MiscAutoFormatI(sample.DisableQuantFlag[i]);
      IOWriteLog("Disabled Quant Flag (zeroed intensity if set):\r\n" + flags);
      IOWriteLog("Unknown counts:\r\n" +
                 Cells(
                     sample, [&](int k) { return sample.CorData(line, k); }, f.Fmt8d1));
      IOWriteLog("Specified weights:\r\n" + percents());
    }

    // weight percent = c1 + c2 I + c3 I^2
    for (int i = 1; i <= sample.LastElm; ++i) {
      // Held in double so that the products and the sum are narrowed to single only once. With
      // coefficients 0.5, 0.02 and 0.000001, an intensity of 1000 gives 0.5 + 20 + 1 = 21.5
      // percent.
      const double intensity = sample.CorData(line, i);
      analysis.WtPercents[i] =
          ToSingle(coeffs(1, i) + coeffs(2, i) * intensity + coeffs(3, i) * intensity * intensity);
    }
    if (debug) IOWriteLog("Calculated weights:\r\n" + percents());

    const bool oxide = sample.OxideOrElemental == 1;
    double oxygen = 0;
    if (oxide) {
      // If oxygen is itself an analysed channel, specifiedOxygen is still 0 and replaces its curve
      // percent. The oxygen calculated from the cations stands in for it, and keeping both would
      // count oxygen twice.
      if (sample.OxygenChannel > 0) analysis.WtPercents[sample.OxygenChannel] = specifiedOxygen;
      for (int j = 1; j <= sample.LastChan; ++j)
        if (j != sample.OxygenChannel) oxygen += OxideOxygen(analysis.WtPercents[j], sample, j);
      // Halogens take the place of oxygen in the formula, so their equivalent is taken off the
      // oxygen calculated from the cations.
      if (IsSet(RunState().UseOxygenFromHalogensCorrection))
        oxygen -= ConvertHalogensToOxygen(sample.LastChan, sample.Symbol, analysis.WtPercents);
    }

    const auto channelOf = [&](const std::string& symbol) {
      return IPOS1(sample.LastChan, symbol, sample.Symbol);
    };
    // The ratio is atoms per oxygen atom, and the oxygen is the sum before this element's own is
    // added. With 16 percent oxygen and a ratio of 1/3, carbon gets 16 / 16.00 x 1/3 x 12.01 = 4.0
    // percent. The atomic weight of oxygen comes from the table because the sample may have no
    // oxygen channel.
    if (oxide && IsSet(sample.StoichiometryElementFlag)) {
      const int16_t i = channelOf(sample.StoichiometryElement);
      if (i > 0) {
        analysis.WtPercents[i] = ToSingle(Div(oxygen, Tables().AtomicWeights[kOxygen]) *
                                          sample.StoichiometryRatio * sample.AtomicWeights[i]);
        oxygen += OxideOxygen(analysis.WtPercents[i], sample, i);
      }
    }
    // Comes after the stoichiometric element, so it may be tied to that one. With 10 percent Fe
    // and a ratio of 0.5, Mg gets 10 / 55.85 x 0.5 x 24.31 = 2.18 percent.
    if (IsSet(sample.RelativeElementFlag)) {
      const int16_t i = channelOf(sample.RelativeElement);
      const int16_t j = channelOf(sample.RelativeToElement);
      if (i > 0 && j > 0) {
        analysis.WtPercents[i] = ToSingle(Div(analysis.WtPercents[j], sample.AtomicWeights[j]) *
                                          sample.RelativeRatio * sample.AtomicWeights[i]);
        if (oxide) oxygen += OxideOxygen(analysis.WtPercents[i], sample, i);
      }
    }
    // Must come last of the calculated elements, since it takes what all the others and their
    // oxygen leave of 100.
    if (IsSet(sample.DifferenceElementFlag)) {
      const int16_t i = channelOf(sample.DifferenceElement);
      if (i > 0) {
        double total = 0;
        for (int j = 1; j <= sample.LastChan; ++j) total += analysis.WtPercents[j];
        float remainder = ToSingle(100.0 - (total + oxygen));
        // Under oxides the remainder is element and oxygen together. If 40 percent is left for
        // SiO2, 18.70 is stored as Si and 21.30 goes to the oxygen. A total above 100 leaves a
        // negative remainder, which is stored as it is.
        if (oxide) {
          remainder =
              ConvertOxdToElm(remainder, sample.Symbol[i], sample.NumCat[i], sample.NumOxd[i]);
          oxygen += OxideOxygen(remainder, sample, i);
        }
        analysis.WtPercents[i] = remainder;
      }
    }

    // The engine needs the run's selections before it is used. The percents are copied to the
    // line's results only after ZAFCalZbar, so they are stored as that call leaves them.
    ZAFLoadRunSelections(engine);
    ZAFCalZbar(engine, ToSingle(oxygen), analysis, sample);
    if (debug) IOWriteLog("ZAFCal weights:\r\n" + percents());

    AnalyzeState& st = Analyze();
    for (int i = 1; i <= sample.LastChan; ++i) {
      analysis.LineWeights(line, i) = analysis.WtPercents[i];
      st.LineFitCoefficients1(line, i) = coeffs(1, i);
      st.LineFitCoefficients2(line, i) = coeffs(2, i);
      st.LineFitCoefficients3(line, i) = coeffs(3, i);
      st.LineFitDeviations(line, i) = devs[i];
      // The stored counts are already net of background, so it is added back for the peak. A net
      // 900 on a background of 100 gives 1000 / 100 = 10.
      const float background = sample.BgdData(line, i);
      st.LinePeakToBackgrounds(line, i) =
          background != 0
              ? ToSingle((static_cast<double>(sample.CorData(line, i)) + background) / background)
              : 0.0f;
      // No standard intensity or matrix factor was used for this line, so the counts are stored as
      // 0 and the ratios and factors as a neutral 1. This also clears values left by an earlier
      // analysis.
      st.LineStdCounts(line, i) = 0;
      st.LineKraws(line, i) = 1;
      st.LineUnkKfacs(line, i) = 1;
      st.LineZAFCors(line, i) = 1;
      st.LineUnkBetas(line, i) = 1;
    }
    // Both iteration counts are 0 because nothing was iterated. The summary is read from the
    // record, so it is stored after the last step that can change it.
    AnalyzeStoreLineSummary(line, 0, 0, analysis, sample);
  });
}

}  // namespace orvane
