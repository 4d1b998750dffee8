/*
 * Fits a straight line to the natural logarithm of a channel's count rate against elapsed seconds
 * and stores the slope with the sample. The points come either from the data lines of another
 * unknown, or from the short counts stored for one data line of the sample itself; both routes
 * gather points with AddPoint and solve them with FitLine. The all-lines fit runs the single-line
 * fit on each good line and averages the slopes. Two further functions test or set the
 * self-calibration of the run's last sample row. The sample records behind Volatile() are shared
 * scratch space, so a reference into them holds its contents only until the next of these
 * functions loads a row.
 */
#include "analysis/volatile_fit.h"

#include <algorithm>
#include <string>

#include "common/checked.h"
#include "common/error.h"
#include "common/least.h"
#include "common/log.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/ui.h"
#include "probedb/data_volatile.h"
#include "probedb/probe_fields.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/sample_writer.h"

namespace orvane {

namespace {

constexpr const char* kFit = "VolatileCalculateFit";
constexpr const char* kFitSelf = "VolatileCalculateFitSelf";

constexpr int16_t kUnknownType = 2;
constexpr int16_t kSelfCalibration = 1;
constexpr int16_t kAssignedCalibration = 2;
// Files above this version record how a sample's volatile data were taken.
constexpr float kAcquisitionTypeVersion = 4.83f;
constexpr double kSecondsPerDay = 86400.0;
// The points of each line that the all-lines fit keeps at least room for.
constexpr int kSelfPointsRows = 50;

bool Debug() { return IsSet(Log().DebugMode); }

// Appends the point (elapsed seconds since t0, ln rate); the arrays grow
// by one.
void AddPoint(Dynamic<float>& x, Dynamic<float>& y, int16_t& n, double t0, double t, double rate) {
  // The sum is formed in double, so a count of 32767 reaches ToInt16 as 32768 and is not wrapped
  // beforehand.
  n = ToInt16(static_cast<double>(n) + 1);
  // The first point dimensions the arrays afresh, which drops the points of an earlier fit. With
  // no point at all the caller's arrays stay as they were, so npts and not the array size tells
  // what is valid.
  if (n == 1) {
    x.ReDim(1, 1);
    y.ReDim(1, 1);
  } else {
    x.ReDimPreserve(n);
    y.ReDimPreserve(n);
  }
  // Times are in days. The difference is taken in double before narrowing, because a day number
  // near 45000 held as a float has steps of about 337 seconds. A difference of 0.0005 days becomes
  // 43.2 seconds.
  x[n] = ToSingle((t - t0) * kSecondsPerDay);
  // The logarithm needs a rate above 0, which both callers check before adding the point. An
  // exponential loss of intensity becomes a straight line this way, and its slope is the loss rate
  // per second.
  y[n] = ToSingle(Log(rate));
}

// The straight line through the points: its slope and mean relative
// deviation.
void FitLine(int16_t n, const Dynamic<float>& x, const Dynamic<float>& y, float& slope,
             float& deviation) {
  // Two coefficients are fitted: c[1] is the intercept, which is not handed on, and c[2] the
  // slope. Callers come here with at least 2 points.
  Array1<float, 3> c;
  c.Fill(0);
  LeastMathFit(2, n, x, y, c);
  LeastDeviation(deviation, n, x, y, c);
  slope = c[2];
}

// The record is emptied first, so that nothing from the row it held before carries over.
void LoadRow(int16_t row, SampleRecord& record) {
  InitSample(record);
  DataGetMDBSample(row, record);
}

}  // namespace

VolatileState& Volatile() {
  static VolatileState state;
  return state;
}

void VolatileInit() {
  VolatileState& st = Volatile();
  InitSample(st.VolatileCalSample);
  InitSample(st.VolatileTmpSample);
}

void VolatileCalculateFit(int16_t calnumber, Dynamic<float>& x, Dynamic<float>& y, int16_t& npts,
                          int16_t chan, SampleRecord& sample) {
  Trap(kFit, [&] {
    npts = 0;
    SampleRecord& cal = Volatile().VolatileCalSample;
    InitSample(cal);
    // The code below uses the row, and later the channel, without testing again, so it depends on
    // Warn not returning here.
    const int16_t row = SampleGetRow(calnumber, kUnknownType, 1);
    if (row == 0) Warn(kFit, "Invalid sample number");
    DataGetMDBSample(row, cal);

    if (cal.GoodDatarows <= 1)
      Warn(kFit, "Element " + cal.Symbol[chan] + " in " + cal.Name +
                     " has too few good data lines. You must have at least 2 points in the "
                     "volatile element calibration sample to fit an assigned volatile "
                     "calibration.");
    if (VersionAbove(kAcquisitionTypeVersion) &&
        cal.VolatileAcquisitionType != kAssignedCalibration)
      Warn(kFit,
           "The assigned volatile calibration sample was not acquired using the Assigned "
           "Calibration Volatile Acquisition option." +
               WindowAdvice(" See the Special Options button in the Acquire! window for "
                            "details."));
    // The conditions are compared for exact equality, so 15 against 15.1 kilovolts is already a
    // mismatch.
    if (cal.TakeOff != sample.TakeOff || cal.KiloVolts != sample.KiloVolts ||
        cal.BeamCurrent != sample.BeamCurrent || cal.BeamSize != sample.BeamSize)
      Warn(kFit,
           "The selected volatile element calibration sample was acquired under different "
           "operating conditions");
    // The same element may sit in another channel of the calibration sample. From here c indexes
    // the counts of cal, while chan still indexes the slope and deviation of sample.
    const int16_t c = IPOS5(0, chan, sample, cal);
    if (c == 0)
      Warn(kFit, "The selected volatile element calibration sample does not contain " +
                     sample.Symbol[chan] + " " + sample.Xray[chan] + ", spec " +
                     NumTextPlain(sample.Motor[chan]) + " " + sample.Crystal[chan]);

    double t0 = 0;
    for (int l = 1; l <= cal.Datarows; ++l) {
      if (!IsSet(cal.LineStatus[l])) continue;
      const float rate = cal.OnCount(l, c);
      if (!(rate > 0)) continue;
      if (npts == 0) t0 = cal.DateTime[l];
      AddPoint(x, y, npts, t0, cal.DateTime[l], rate);
    }

    // The check of GoodDatarows does not guarantee two points: of 3 good lines, 2 with a rate of 0
    // leave a single point.
    if (npts < 2) {
      sample.VolatileSlopes[chan] = 0;
      return;
    }
    FitLine(npts, x, y, sample.VolatileSlopes[chan], sample.VolatileDeviations[chan]);
  });
}

void VolatileCalculateFitSelf(Dynamic<float>& x, Dynamic<float>& y, int16_t& linenumber,
                              int16_t& npts, int16_t line, int16_t chan, SampleRecord& sample) {
  Trap(kFitSelf, [&] {
    npts = 0;
    // Cleared before the checks, so that a fit stopped by one of them does not leave the slope of
    // an earlier line or calibration in place.
    sample.VolatileSlopes[chan] = 0;
    if (VersionAbove(kAcquisitionTypeVersion) && sample.VolatileAcquisitionType != kSelfCalibration)
      Warn(kFitSelf,
           "The current sample was not acquired using the Self Calibration Volatile "
           "Acquisition option." +
               WindowAdvice(" See the Special Options button in the Acquire! window for "
                            "details."));
    const int16_t row = SampleGetRow2(sample);
    if (row == 0) Warn(kFitSelf, "Invalid sample number");

    Dynamic<double> dates, rates;
    int16_t n = 0;
    // The points come from the stored short counts of this line, found by the sample's row in the
    // database, and not from the counts in the sample record.
    DataVolatileGetData(row, line, chan, dates, rates, n);
    double t0 = 0;
    for (int i = 1; i <= n; ++i) {
      if (!(rates[i] > 0)) continue;
      if (npts == 0) t0 = dates[i];
      AddPoint(x, y, npts, t0, dates[i], rates[i]);
    }

    linenumber = sample.LineNumber[line];
    if (Debug() && npts < 2) {
      const char* what = npts == 0 ? "no" : "one point";
      IOWriteLog("\r\nWARNING in VolatileCalculateFitSelf- " + std::string(what) +
                 " volatile self-calibration fit data for " + SampleGetString2(sample) + ", line " +
                 NumText(linenumber) + ", element " + sample.Symbol[chan]);
    }

    // The results go through locals that start at 0, so too few points overwrite both the slope
    // and the deviation of an earlier fit.
    float slope = 0, deviation = 0;
    if (npts >= 2) FitLine(npts, x, y, slope, deviation);
    sample.VolatileSlopes[chan] = slope;
    sample.VolatileDeviations[chan] = deviation;
  });
}

void VolatileCalculateFitSelfAll(Dynamic2<float>& xs, Dynamic2<float>& ys,
                                 Dynamic<int16_t>& linenumbers, int16_t& maxpts, int16_t& nlines,
                                 int16_t chan, SampleRecord& sample) {
  Trap("VolatileCalculateFitSelfAll", [&] {
    maxpts = 0;
    nlines = 0;
    double sum = 0;
    for (int16_t l = 1; l <= sample.Datarows; ++l) {
      if (!IsSet(sample.LineStatus[l])) continue;
      Dynamic<float> x, y;
      int16_t linenumber = 0, npts = 0;
      // Each call overwrites the channel's slope, which is why it is added to sum below before the
      // next line is fitted. The deviation is not averaged: the one left at the end is that of the
      // last good line.
      VolatileCalculateFitSelf(x, y, linenumber, npts, l, chan, sample);
      maxpts = std::max(maxpts, npts);
      nlines = ToInt16(static_cast<double>(nlines) + 1);

      // A line may hold more points than the usual room; the columns grow
      // to the longest line and keep what they hold.
      const int rows = std::max<int>(kSelfPointsRows, maxpts);
      Dynamic2<float> grownX, grownY;
      grownX.ReDim(rows, nlines);
      grownY.ReDim(rows, nlines);
      // For the first line this loop does not run, so whatever the caller's arrays held on entry
      // is discarded.
      for (int j = 1; j < nlines; ++j) {
        for (int i = 1; i <= xs.Rows(); ++i) {
          grownX(i, j) = xs(i, j);
          grownY(i, j) = ys(i, j);
        }
      }
      for (int i = 1; i <= npts; ++i) {
        grownX(i, nlines) = x[i];
        grownY(i, nlines) = y[i];
      }
      xs = std::move(grownX);
      ys = std::move(grownY);
      if (nlines == 1)
        linenumbers.ReDim(1, 1);
      else
        linenumbers.ReDimPreserve(nlines);
      linenumbers[nlines] = linenumber;
      sum += sample.VolatileSlopes[chan];
    }
    // A line with too few points counts with slope 0: slopes of -0.002, -0.004 and 0 give a mean
    // of -0.002.
    sample.VolatileSlopes[chan] = nlines > 0 ? ToSingle(sum / nlines) : 0.0f;
  });
}

Flag VolatileCheckSelfCalibration() {
  return Trap("VolatileCheckSelfCalibration", [&]() -> Flag {
    // This load replaces an assigned calibration sample left here by VolatileCalculateFit.
    SampleRecord& last = Volatile().VolatileCalSample;
    LoadRow(SampleList().NumberOfSamples, last);
    for (int c = 1; c <= last.LastElm; ++c)
      if (last.Order[c] == 1 && last.VolatileCorrectionUnks[c] == last.Number) return kTrue;
    return kFalse;
  });
}

void VolatileUpdateSelfCalibration() {
  Trap("VolatileUpdateSelfCalibration", [&] {
    VolatileState& st = Volatile();
    const SampleListState& list = SampleList();
    const int16_t lastRow = list.NumberOfSamples;

    bool previousSelf = false;
    SampleRecord& previous = st.VolatileTmpSample;
    // Walks back to the nearest unknown, passing over rows of other types, and looks no further
    // even when that unknown is not self-calibrated.
    for (int16_t r = static_cast<int16_t>(lastRow - 1); r >= 1; --r) {
      if (list.SampleTypes[r] != kUnknownType) continue;
      LoadRow(r, previous);
      if (previous.VolatileAcquisitionType == kSelfCalibration)
        for (int c = 1; c <= previous.LastChan; ++c)
          if (previous.VolatileCorrectionUnks[c] > 0) previousSelf = true;
      break;
    }

    // A second record is needed because the channel matching below reads the last and the previous
    // sample together.
    SampleRecord& last = st.VolatileCalSample;
    LoadRow(lastRow, last);
    for (int c = 1; c <= last.LastElm; ++c) {
      if (last.Order[c] != 1) continue;
      if (previousSelf) {
        const int16_t m = IPOS5(0, c, last, previous);
        // A channel that the previous unknown lacks, or did not correct, keeps the calibration it
        // already has in the last row.
        if (m == 0 || previous.VolatileCorrectionUnks[m] <= 0) continue;
      }
      last.VolatileCorrectionUnks[c] = last.Number;
    }
    DataReplaceAddSample(1, lastRow, last);
  });
}

}  // namespace orvane
