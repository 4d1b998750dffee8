/*
 * Works out the standard intensities that hold at the date-time of one data line and fits a MAN
 * background through them. UpdateCalculateDrift clears the per-line values, then fills each
 * analysed channel from VirtualCalculate2 or from the drift arrays, where SelectSets picks the
 * sets on either side of the time and UpdateInterpolate blends them. UpdateFitMAN is a separate
 * call that has to follow for the same line: it reads the MANStdCounts left in the analysis
 * record, and the next reset wipes its coefficients.
 */
#include "analysis/update_drift.h"

#include <cstddef>
#include <string>

#include "analysis/update_arrays.h"
#include "analysis/update_kfacs.h"
#include "analysis/virtual_standard.h"
#include "common/checked.h"
#include "common/error.h"
#include "common/least.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/one_based_view.h"
#include "common/sample_search.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"

namespace orvane {

namespace {

bool Debug() { return IsSet(Log().DebugMode); }

// UpdateSelectSets over the times timeOf(1..MAXSET), read where they stand
// and in one pass: per line and channel this runs for the primary set and
// every interference and MAN slot.
template <class TimeOf>
void SelectSets(double t, TimeOf timeOf, int16_t& earlier, int16_t& later) {
  // With sets at 10, 20 and 30 and t = 20, the last set not after t is 2 and the first one after
  // it is 3. With t = 5, earlier keeps its default of 1 and later also becomes 1, which the final
  // test turns into 0. A zero date-time marks an empty set, so it may not become earlier.
  earlier = 1;
  later = 0;
  for (int16_t n = 1; n <= MAXSET; ++n) {
    const double time = timeOf(n);
    if (n >= 2 && time != 0 && t >= time) earlier = n;
    if (later == 0 && time > t) later = n;
  }
  // Sets need not stand in time order. For times 10, 30, 20 and t = 25, later is 2 but earlier is
  // 3; such a pair does not run forward, so earlier is used alone.
  if (earlier >= later) later = 0;
}

// The date-times of sets 1..MAXSET of one channel (and slot) of an array
// indexed set first: both ends' subscripts checked once, the sets between
// read at their stride, as every line reads them for every channel and slot.
class SetColumn {
 public:
  // The stride comes from the two end elements, so they must be sets 1 and MAXSET of one evenly
  // spaced column.
  SetColumn(const double& first, const double& last)
      : m_first(&first), m_stride((&last - &first) / (MAXSET - 1)) {}
  // n is not checked here; callers keep it within 1..MAXSET.
  double operator()(int n) const { return m_first[static_cast<std::ptrdiff_t>(n - 1) * m_stride]; }

 private:
  // Points into the caller's array, which has to outlive the column.
  const double* m_first;
  std::ptrdiff_t m_stride;
};

SetColumn ColumnOf(const Matrix1<double, MAXSET, MAXCHAN>& times, int chan) {
  return SetColumn(times(1, chan), times(MAXSET, chan));
}

SetColumn ColumnOf(const Dynamic3<double>& times, int slot, int chan) {
  return SetColumn(times(1, slot, chan), times(MAXSET, slot, chan));
}

std::string Values(const Array1<float, MAXMAN>& v, int n) {
  std::string text;
  for (int p = 1; p <= n; ++p) text += MiscAutoFormat(v[p]);
  return text;
}

}  // namespace

void UpdateSelectSets(double t, const SetTimes& times, int16_t& earlier, int16_t& later) {
  SelectSets(t, [&](int n) { return times[n]; }, earlier, later);
}

float UpdateInterpolate(int16_t later, double t, double t1, double t2, float v1, float v2) {
  // These cases return before t2 and v2 are used, so callers may pass placeholders for them when
  // later is 0. Equal times would otherwise divide by zero.
  if (later == 0 || !IsSet(RunState().UseDriftFlag) || t1 == t2) return v1;
  // The difference is rounded to single before it is scaled by the time. For 100 at time 10 and
  // 110 at time 20, t = 15 gives 100 + 10 * 5 / 10 = 105.
  const float difference = ToSingle(static_cast<double>(v2) - v1);
  return ToSingle(v1 + Div(static_cast<double>(difference) * (t - t1), t2 - t1));
}

void UpdateCalculateStdDrift(int16_t chan, double time, AnalysisRecord& analysis) {
  Trap("UpdateCalculateStdDrift", [&] {
    const UpdateArraysState& u = UpdateArrays();
    int16_t e = 0, l = 0;
    SelectSets(time, ColumnOf(u.StdDriftDateTimes, chan), e, l);
    const double te = u.StdDriftDateTimes(e, chan);
    // Set 0 does not exist in the arrays, so every read through l is guarded; te merely fills the
    // place.
    const double tl = l == 0 ? te : u.StdDriftDateTimes(l, chan);
    // Captures e and l by reference, so it must be used before the interference loop below selects
    // sets again.
    const auto at = [&](const UpdateArraysState::SetChan& v) {
      return UpdateInterpolate(l, time, te, tl, v(e, chan), l == 0 ? 0.0f : v(l, chan));
    };
    analysis.StdCounts[chan] = at(u.StdDriftCounts);
    analysis.StdCountTimes[chan] = at(u.StdDriftCountTimes);
    analysis.StdBeams[chan] = at(u.StdDriftBeams);
    // A row number cannot be blended, so it is the earlier set's even when the intensities are
    // interpolated.
    analysis.StdRows[chan] = u.StdDriftRows(e, chan);

    for (int k = 1; k <= MAXINTF; ++k) {
      // Each interference slot has date-times of its own, so its pair of sets can differ from the
      // primary standard's.
      SelectSets(time, ColumnOf(u.IntfDriftDateTimes, k, chan), e, l);
      analysis.IntfStdCounts(k, chan) = UpdateInterpolate(
          l, time, u.IntfDriftDateTimes(e, k, chan),
          l == 0 ? 0.0 : u.IntfDriftDateTimes(l, k, chan), u.IntfDriftCounts(e, k, chan),
          l == 0 ? 0.0f : u.IntfDriftCounts(l, k, chan));
    }
  });
}

void UpdateCalculateMANDrift(int16_t chan, double time, AnalysisRecord& analysis) {
  Trap("UpdateCalculateMANDrift", [&] {
    const UpdateArraysState& u = UpdateArrays();
    // Every slot is filled, assigned or not; UpdateFitMAN later skips those without a standard.
    for (int k = 1; k <= MAXMAN; ++k) {
      int16_t e = 0, l = 0;
      SelectSets(time, ColumnOf(u.MANDriftDateTimes, k, chan), e, l);
      analysis.MANStdCounts(k, chan) = UpdateInterpolate(
          l, time, u.MANDriftDateTimes(e, k, chan), l == 0 ? 0.0 : u.MANDriftDateTimes(l, k, chan),
          u.MANDriftCounts(e, k, chan), l == 0 ? 0.0f : u.MANDriftCounts(l, k, chan));
    }
  });
}

void UpdateCalculateDrift(int16_t line, AnalysisRecord& analysis, const SampleRecord& sample) {
  const char* const proc = "UpdateCalculateDrift";
  Trap(proc, [&] {
    // The reset runs to MAXCHAN rather than LastElm, so a sample with fewer channels than the one
    // before it finds no leftovers.
    for (int c = 1; c <= MAXCHAN; ++c) {
      analysis.StdCounts[c] = 0;
      analysis.StdCountTimes[c] = 0;
      analysis.StdBeams[c] = 0;
      analysis.StdRows[c] = 0;
      for (int k = 1; k <= MAXINTF; ++k) analysis.IntfStdCounts(k, c) = 0;
      for (int k = 1; k <= MAXMAN; ++k) analysis.MANStdCounts(k, c) = 0;
      for (int j = 1; j <= 3; ++j) analysis.MANFitCoefficients(j, c) = 0;
    }
    const double time = sample.DateTime[line];
    for (int16_t c = 1; c <= sample.LastElm; ++c) {
      // This branch fills only StdCounts; the channel's count time, beam, row and interference
      // values stay at the zeros set above.
      if (IsSet(sample.StdAssignsFlag[c])) {
        float intensity = 0;
        VirtualCalculate2(c, sample, intensity);
        analysis.StdCounts[c] = intensity;
      } else {
        UpdateCalculateStdDrift(c, time, analysis);
      }
    }
    // Runs once all channels are filled. A count of exactly zero is refused as well as a negative
    // one.
    for (int16_t c = 1; c <= sample.LastElm; ++c) {
      const bool checked = IsSet(RunState().UseAggregateIntensitiesFlag)
                               ? IPOS8(c, sample.Symbol[c], sample.Xray[c], sample) == 0
                               : !IsSet(sample.DisableQuantFlag[c]);
      if (checked && analysis.StdCounts[c] <= 0)
        Warn(proc, "Insufficient standard counts on standard " + NumText(sample.StdAssign[c]) +
                       " for " + sample.Symbol[c] + " " + sample.Xray[c] + " on spectrometer " +
                       NumText(sample.Motor[c]) + " using crystal " + sample.Crystal[c] + ". " +
                       "Make sure that valid data for the indicated standard has been "
                       "acquired at " +
                       NumText(sample.KiloVoltsArray[c]) + " kilovolts and " +
                       NumText(sample.TakeOff) + " takeoff angle.");
    }
    // Channels with another background type keep the zeros of the reset in MANStdCounts.
    for (int16_t c = 1; c <= sample.LastElm; ++c)
      if (IsMANBackground(sample.BackgroundType[c])) UpdateCalculateMANDrift(c, time, analysis);
  });
}

void UpdateFitMAN(int16_t chan, AnalysisRecord& analysis, const SampleRecord& sample) {
  const char* const proc = "UpdateFitMAN";
  Trap(proc, [&] {
    Array1<float, MAXMAN> x, y, a;
    int16_t n = 0;
    std::string numbers;
    const bool zaf = CorrectionPathOf(RunState().CorrectionFlag, proc) == CorrectionPath::ZAF;
    for (int k = 1; k <= MAXMAN; ++k) {
      const int16_t number = sample.MANStdAssign(k, chan);
      // Empty slots are skipped and the points packed into 1..n, so point n need not come from
      // slot n.
      if (number <= 0) continue;
      const int16_t s = RunStandardIndex(number);
      if (s == 0) Warn(proc, "MAN standard number " + NumText(number) + " is not in run");
      ++n;
      x[n] = analysis.StdZbars[s];
      y[n] = analysis.MANStdCounts(k, chan);
      // Only the ZAF path reads factor 1; alpha factors and calibration curves both take the beta.
      a[n] = zaf ? analysis.StdZAFFactors(1, s, chan) : analysis.StdBetas(s, chan);
      numbers += NumText(number);
    }

    int16_t order = sample.MANLinearFitOrder[chan];
    if (Debug()) {
      IOWriteLog("\nMAN fit data and coefficients for " + sample.Symbol[chan]);
      IOWriteLog(numbers);
      IOWriteLog("Order " + NumText(order) + " npts " + NumText(n));
      IOWriteLog("Z-bars: " + Values(x, n));
      IOWriteLog("Counts: " + Values(y, n));
      IOWriteLog("AbsCor: " + Values(a, n));
    }
    if (IsSet(RunState().UseMANAbsFlag) && IsSet(sample.MANAbsCorFlag[chan])) {
      // A factor of zero leaves the count as it is instead of wiping it out; a count of 200 with a
      // factor of 1.5 becomes 300.
      for (int p = 1; p <= n; ++p)
        if (a[p] != 0) y[p] = ToSingle(static_cast<double>(y[p]) * a[p]);
      if (Debug()) IOWriteLog("Counts: " + Values(y, n));
    }
    // Must come before the fit, which would otherwise be handed empty views.
    if (n == 0)
      Warn(proc, "No MAN data to fit for " + sample.Symbol[chan] + " " + sample.Xray[chan] +
                     " in sample " + SampleGetString2(sample));
    // The three coefficients kept per channel hold a second-order polynomial at most; order 3 is
    // logged and fitted as 2.
    if (order > kMaxMANFitOrder) {
      IOWriteLog("MAN fit order " + NumText(order) + " for " + sample.Symbol[chan] + " " +
                 sample.Xray[chan] + " is above the highest order; fitted as order " +
                 NumText(kMaxMANFitOrder));
      order = kMaxMANFitOrder;
    }
    Array1<float, 3> c;
    // The views cover just the n packed points, not the unused tail of the arrays.
    LeastSquares(order, n, View1<const float>(&x[1], n), View1<const float>(&y[1], n), c);
    for (int j = 1; j <= 3; ++j) analysis.MANFitCoefficients(j, chan) = c[j];
    if (Debug())
      IOWriteLog("Coeffs: " + MiscAutoFormat(c[1]) + MiscAutoFormat(c[2]) + MiscAutoFormat(c[3]));
  });
}

}  // namespace orvane
