#include "analysis/math_average.h"

#include <cmath>
#include <vector>

#include "common/checked.h"
#include "common/error.h"

namespace orvane {

namespace {

// Where the extremes start, so that the first value replaces them.
constexpr float kMinimumStart = 1e10f;
constexpr float kMaximumStart = -1e10f;

void ClearEntries(AverageRecord& a, int count) {
  for (AverageArray* m :
       {&a.Averages, &a.Sdevs, &a.SqrtAverages, &a.Serrs, &a.Rsds, &a.Minimums, &a.Maximums}) {
    m->FillFirst(count, 0.0f);
  }
}

void StartExtremes(AverageRecord& a) {
  a.Minimums.Fill(kMinimumStart);
  a.Maximums.Fill(kMaximumStart);
}

bool HasGoodLines(const SampleRecord& s) { return s.Datarows > 0 && s.GoodDatarows > 0; }

// The statistics of one series into entry j, with n the divisor of the mean.
void FillEntry(AverageRecord& a, int j, const std::vector<float>& values, int n) {
  float minimum = kMinimumStart, maximum = kMaximumStart;
  double sum = 0;
  for (float v : values) {
    if (v < minimum) minimum = v;
    if (v > maximum) maximum = v;
    sum += v;
  }
  a.Minimums[j] = minimum;
  a.Maximums[j] = maximum;
  const float mean = ToSingle(Div(sum, n));
  a.Averages[j] = mean;

  double squares = 0;
  for (float v : values) {
    const float deviation = ToSingle(static_cast<double>(v) - mean);
    squares += static_cast<double>(deviation) * deviation;
  }
  a.SqrtAverages[j] = ToSingle(Sqrt(std::fabs(mean)));
  if (n > 1) {
    const float sdev = ToSingle(Sqrt(std::fabs(Finite(squares)) / (n - 1)));
    a.Sdevs[j] = sdev;
    a.Serrs[j] = ToSingle(sdev / Sqrt(n));
    if (mean != 0.0f) a.Rsds[j] = ToSingle(static_cast<double>(sdev) / mean);
  }
}

// The values of column chan on the lines 1 to nrows that are good for the
// channel, and the divisor of their mean: n less the good lines the
// channel has no value on (a rate beyond the dead-time limit).
std::vector<float> GoodColumn(const Dynamic2<float>& values, int nrows, int chan,
                              const SampleRecord& s, int& n) {
  std::vector<float> column;
  for (int line = 1; line <= nrows; ++line) {
    if (IsGoodLineFor(s, line, chan)) {
      column.push_back(values(line, chan));
    } else if (IsSet(s.LineStatus[line])) {
      --n;
    }
  }
  return column;
}

// The statistics of column chan over the lines good for it; a channel
// without any keeps the cleared entry.
void FillColumn(AverageRecord& a, const Dynamic2<float>& values, int nrows, int chan,
                const SampleRecord& s) {
  int n = s.GoodDatarows;
  const std::vector<float> column = GoodColumn(values, nrows, chan, s, n);
  if (n > 0) {
    FillEntry(a, chan, column, n);
  } else {
    a.Minimums[chan] = 0;
    a.Maximums[chan] = 0;
  }
}

}  // namespace

void MathCountAverage(AverageRecord& average, const SampleRecord& sample) {
  Trap("MathCountAverage", [&] {
    average = AverageRecord{};
    if (!HasGoodLines(sample)) return;
    StartExtremes(average);
    const int n = sample.GoodDatarows;
    for (int chan = 1; chan <= sample.LastElm; ++chan)
      FillColumn(average, sample.CorData, sample.Datarows, chan, sample);
    double dateTime = 0, beam = 0;
    for (int line = 1; line <= sample.Datarows; ++line) {
      if (sample.LineStatus[line] == 0) continue;
      dateTime += sample.DateTime[line];
      beam += sample.OnBeamCount[line];
    }
    average.AverageDateTime = Div(dateTime, n);
    average.AverageBeam = ToSingle(Div(beam, n));
  });
}

void MathArrayAverage(AverageRecord& average, const Dynamic2<float>& values, int16_t nrows,
                      int16_t ncols, const SampleRecord& sample) {
  Trap("MathArrayAverage", [&] {
    ClearEntries(average, MAXCHAN1);
    if (!HasGoodLines(sample)) return;
    StartExtremes(average);
    for (int chan = 1; chan <= ncols; ++chan) FillColumn(average, values, nrows, chan, sample);
  });
}

AverageRecord MathArrayAverage(const Dynamic2<float>& values, int16_t ncols,
                               const SampleRecord& sample) {
  AverageRecord average;
  MathArrayAverage(average, values, sample.Datarows, ncols, sample);
  return average;
}

void MathAverage(AverageRecord& average, View1<const float> values, int16_t count,
                 const SampleRecord& sample) {
  Trap("MathAverage", [&] {
    ClearEntries(average, 1);
    if (count < 1 || !HasGoodLines(sample)) return;
    std::vector<float> good;
    for (int line = 1; line <= count; ++line) {
      if (sample.LineStatus[line] != 0) good.push_back(values[line]);
    }
    FillEntry(average, 1, good, sample.GoodDatarows);
  });
}

void MathSimpleAverage(AverageRecord& average, View1<const float> values, int16_t count) {
  Trap("MathSimpleAverage", [&] {
    ClearEntries(average, 1);
    if (count < 1) return;
    std::vector<float> all;
    for (int i = 1; i <= count; ++i) all.push_back(values[i]);
    FillEntry(average, 1, all, count);
  });
}

}  // namespace orvane
