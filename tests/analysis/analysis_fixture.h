// What the intensity-correction tests share: the run options and the
// background models' state restored after each test, a recording user
// interface, and a small sample record built by hand.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "analysis/model_background.h"
#include "common/sample_record.h"
#include "probedb/run_options.h"
#include "recording_ui.h"

namespace orvane::test {

// Relative tolerance for 32-bit results.
inline constexpr double kRel32 = 1e-6;

inline void ExpectRel(double expected, double actual, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::fabs(expected) + 1e-9) << what;
}

// A standard with `lines` good lines and `channels` off-peak channels,
// every channel at on-peak 100 between the low off-peak position 90 and
// the high one 120, on spectrometer 1, with the rates on, hi and lo on
// every line; beam readings 20.
inline SampleRecord MakeSample(int lines, int channels, float on, float hi, float lo) {
  SampleRecord s;
  InitSample(s);
  s.Type = 1;
  s.Datarows = static_cast<int16_t>(lines);
  s.GoodDatarows = static_cast<int16_t>(lines);
  s.LastElm = static_cast<int16_t>(channels);
  s.LastChan = s.LastElm;
  for (int l = 1; l <= lines; ++l) {
    s.LineStatus[l] = kTrue;
    s.OnBeamCount[l] = 20.0f;
    s.HiBeamCount[l] = 20.0f;
  }
  for (int c = 1; c <= channels; ++c) {
    s.Symbol[c] = "Si";
    s.Xray[c] = "ka";
    s.Motor[c] = 1;
    s.OnPeak[c] = 100.0f;
    s.LoPeak[c] = 90.0f;
    s.HiPeak[c] = 120.0f;
    for (int l = 1; l <= lines; ++l) {
      s.OnCount(l, c) = on;
      s.HiCount(l, c) = hi;
      s.LoCount(l, c) = lo;
      s.OnBeamCountsArray(l, c) = 20.0f;
    }
  }
  return s;
}

// Gives channel chan of every line a scan of (position, intensity) points
// and flags it as an integrated channel of an integrated sample.
inline void AddScan(SampleRecord& s, int chan, const std::vector<std::pair<float, float>>& points) {
  if (s.InteNumberofPoints.Empty()) {
    s.InteNumberofPoints.ReDim(MAXROW, MAXCHAN);
    s.IntePositions.ReDim(MAXROW, MAXCHAN);
    s.InteIntensities.ReDim(MAXROW, MAXCHAN);
    s.InteCountTimes.ReDim(MAXROW, MAXCHAN);
  }
  s.IntegratedIntensitiesUseFlag = kTrue;
  s.IntegratedIntensitiesUseIntegratedFlag[chan] = kTrue;
  const int n = static_cast<int>(points.size());
  for (int l = 1; l <= s.Datarows; ++l) {
    s.InteNumberofPoints(l, chan) = static_cast<int16_t>(n);
    s.IntePositions(l, chan).ReDim(1, n);
    s.InteIntensities(l, chan).ReDim(1, n);
    s.InteCountTimes(l, chan).ReDim(1, n);
    for (int k = 1; k <= n; ++k) {
      s.IntePositions(l, chan)[k] = points[static_cast<std::size_t>(k - 1)].first;
      s.InteIntensities(l, chan)[k] = points[static_cast<std::size_t>(k - 1)].second;
    }
  }
}

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_run = RunState();
    m_model = Model();
    InitRunOptions();
    // Nothing is corrected unless a test asks for it.
    RunState().UseDeadtimeCorrectionFlag = kFalse;
    RunState().UseBeamDriftCorrectionFlag = kFalse;
    RunState().UseAggregateIntensitiesFlag = kFalse;
  }
  void TearDown() override {
    RunState() = m_run;
    Model() = m_model;
  }

  RecordingUI ui;

 private:
  RunOptions m_run;
  ModelState m_model;
};

}  // namespace orvane::test
