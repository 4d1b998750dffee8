// Dead time, beam drift, the passes of DataCorrectData over lines and
// channels, its modes, aggregation and the reverse corrections, against
// the correction formulas worked by hand.
#include "analysis/data_correct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/math_average.h"
#include "analysis_fixture.h"
#include "common/constants.h"
#include "common/log.h"
#include "expect_error.h"

namespace orvane::test {
namespace {

class DeadTime : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    RunState().UseDeadtimeCorrectionFlag = kTrue;
  }
  float Corrected(int16_t type, float rate, float deadtime, bool* within = nullptr) {
    RunState().DeadtimeCorrectionType = type;
    const bool ok = DataCorrectDataDeadTime(rate, deadtime);
    if (within) *within = ok;
    return rate;
  }
};

struct DeadTimeCase {
  const char* what;
  int16_t type;
  float rate, deadtime;
  double expected;
  bool beyondLimit = false;  // the observed rate is at or beyond 1 / t: no true rate
};

TEST_F(DeadTime, EachTypeFollowsItsFormula) {
  const float t2 = std::ldexp(1.0f, -20);  // exactly 2^-20 s, so that N t is exact
  const DeadTimeCase cases[] = {
      // 10000 / (1 - 10000 x 2e-6) = 10000 / 0.98
      {"normal", 1, 10000.0f, 2e-6f, 10000.0 / 0.98},
      // 10000 / (1 - (0.02 + 0.0002))
      {"precision", 2, 10000.0f, 2e-6f, 10000.0 / 0.9798},
      {"normal, 3 us at 50000 cps", 1, 50000.0f, 3e-6f, 50000.0 / 0.85},
      // 50000 / (1 - (0.15 + 0.01125))
      {"precision, 3 us at 50000 cps", 2, 50000.0f, 3e-6f, 50000.0 / 0.83875},
      {"no formula for type 0", 0, 10000.0f, 2e-6f, 10000.0},
      {"no formula for type 3", 3, 10000.0f, 2e-6f, 10000.0},
      {"a dead time of 0", 1, 10000.0f, 0.0f, 10000.0},
      // N t = 1: the divisor is 0; the counter's limit, no true rate.
      {"divisor 0", 1, 1048576.0f, t2, 1048576.0, true},
      // N t = 2: the divisor is -1; beyond the limit the rate stays as it
      // was and is reported, never a negative rate.
      {"divisor below 0, normal", 1, 2097152.0f, t2, 2097152.0, true},
      // N t = 2: 1 - (2 + 2) = -3.
      {"divisor below 0, precision", 2, 2097152.0f, t2, 2097152.0, true},
      // The precision divisor reaches 0 at N t = sqrt(3) - 1 = 0.732, below
      // the normal formula's limit: N t = 0.75 gives 1 - (0.75 + 0.28125) < 0.
      {"precision limit below the normal one", 2, 786432.0f, t2, 786432.0, true},
      {"normal formula at N t = 0.75", 1, 786432.0f, t2, 786432.0 * 4, false},
  };
  for (const DeadTimeCase& c : cases) {
    bool within = false;
    const float got = Corrected(c.type, c.rate, c.deadtime, &within);
    ExpectRel(c.expected, got, kRel32, c.what);
    EXPECT_TRUE(std::isfinite(got)) << c.what;
    EXPECT_EQ(within, !c.beyondLimit) << c.what;
  }
}

TEST_F(DeadTime, SwitchedOffChangesNothing) {
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  EXPECT_EQ(Corrected(1, 10000.0f, 2e-6f), 10000.0f);
  // Any non-zero flag is set.
  RunState().UseDeadtimeCorrectionFlag = 1;
  ExpectRel(10000.0 / 0.98, Corrected(1, 10000.0f, 2e-6f), kRel32, "flag 1");
}

TEST_F(DeadTime, AResultBeyondA32BitFloatIsAnOverflowNeverAnInfinity) {
  RunState().DeadtimeCorrectionType = 1;
  // 3e38 / (1 - 0.3) = 4.3e38 does not fit.
  float big = 3e38f;
  ExpectError([&] { DataCorrectDataDeadTime(big, 1e-39f); }, "DataCorrectDataDeadTime", "Overflow",
              MsgKind::Error);
  // The precision divisor 1 - (1e20 + 5e39) itself does not fit.
  RunState().DeadtimeCorrectionType = 2;
  float huge = 1e20f;
  ExpectError([&] { DataCorrectDataDeadTime(huge, 1.0f); }, "DataCorrectDataDeadTime", "Overflow",
              MsgKind::Error);
  SampleRecord s = MakeSample(1, 1, 3e38f, 0, 0);
  s.DeadTime[1] = 1e-39f;
  RunState().DeadtimeCorrectionType = 1;
  ExpectError([&] { DataCorrectData(0, s); }, "DataCorrectDataDeadTime", "Overflow",
              MsgKind::Error);
}

TEST_F(DeadTime, TheReverseMultipliesByTheDivisorOfTheRateGiven) {
  RunState().DeadtimeCorrectionType = 1;
  float rate = 10000.0f;
  DataCorrectDataDeadTime2(rate, 2e-6f);
  ExpectRel(9800.0, rate, kRel32, "10000 x (1 - 0.02)");
  RunState().DeadtimeCorrectionType = 2;
  rate = 10000.0f;
  DataCorrectDataDeadTime2(rate, 2e-6f);
  ExpectRel(9798.0, rate, kRel32, "10000 x (1 - 0.0202)");
  rate = 10000.0f;
  DataCorrectDataDeadTime2(rate, 0.0f);
  EXPECT_EQ(rate, 10000.0f);
}

class BeamDrift : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    RunState().UseBeamDriftCorrectionFlag = kTrue;
    RunState().NominalBeam = 20.0f;
  }
};

TEST_F(BeamDrift, NormalisesToTheNominalBeamUnlessABeamIsZero) {
  float rate = 1000.0f;
  DataCorrectDataBeamDrift(rate, 19.5f);
  ExpectRel(1000.0 * 20.0 / 19.5, rate, kRel32, "20 / 19.5");
  rate = 1000.0f;
  DataCorrectDataBeamDrift(rate, 0.0f);
  EXPECT_EQ(rate, 1000.0f);
  RunState().NominalBeam = 0.0f;
  DataCorrectDataBeamDrift(rate, 19.5f);
  EXPECT_EQ(rate, 1000.0f);
  RunState().NominalBeam = 20.0f;
  RunState().UseBeamDriftCorrectionFlag = kFalse;
  DataCorrectDataBeamDrift(rate, 19.5f);
  EXPECT_EQ(rate, 1000.0f);
}

TEST_F(BeamDrift, TheReverseTakesANormalisedRateBackToTheMeasuredBeam) {
  float rate = 1000.0f;
  DataCorrectDataBeamDrift2(rate, 19.5f);
  ExpectRel(1000.0 * 19.5 / 20.0, rate, kRel32, "x 19.5 / 20");
  DataCorrectDataBeamDrift(rate, 19.5f);
  ExpectRel(1000.0, rate, 2 * kRel32, "there and back");
  rate = 1000.0f;
  DataCorrectDataBeamDrift2(rate, 0.0f);
  EXPECT_EQ(rate, 1000.0f);
}

// Every rate of a line with its three corrections: dead time 2e-6 s
// (normal), line beam 19.5 against the nominal 20, linear background with
// the on-peak position midway.
class Correction : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    RunState().UseDeadtimeCorrectionFlag = kTrue;
    RunState().DeadtimeCorrectionType = 1;
    RunState().UseBeamDriftCorrectionFlag = kTrue;
    RunState().NominalBeam = 20.0f;
  }
  static double Live(double rate) { return rate / (1.0 - rate * 2e-6); }
  static double Drift(double rate, double beam) { return rate * (20.0 / beam); }
};

TEST_F(Correction, DeadTimeThenDriftThenBackgroundOnEveryLineGoodOrDeleted) {
  SampleRecord s = MakeSample(2, 2, 10000.0f, 200.0f, 300.0f);
  for (int c = 1; c <= 2; ++c) {
    s.DeadTime[c] = 2e-6f;
    s.OnPeak[c] = 105.0f;
  }
  s.LineStatus[2] = kFalse;  // deleted lines are corrected too
  s.GoodDatarows = 1;
  s.OnBeamCount[1] = 19.5f;
  s.OnBeamCount[2] = 20.5f;
  s.HiBeamCount[1] = 19.4f;
  s.HiBeamCount[2] = 20.4f;
  DataCorrectData(0, s);
  for (int l = 1; l <= 2; ++l) {
    const double beam = l == 1 ? 19.5 : 20.5;
    const double on = Drift(Live(10000), beam), hi = Drift(Live(200), beam),
                 lo = Drift(Live(300), beam);
    for (int c = 1; c <= 2; ++c) {
      const std::string what = "line " + std::to_string(l) + " channel " + std::to_string(c);
      ExpectRel(on, s.OnCount(l, c), 2e-6, what);
      ExpectRel(hi, s.HiCount(l, c), 2e-6, what);
      ExpectRel(lo, s.LoCount(l, c), 2e-6, what);
      ExpectRel((hi + lo) / 2, s.BgdData(l, c), 2e-6, what);
      ExpectRel(on - (hi + lo) / 2, s.CorData(l, c), 2e-6, what);
    }
    // The beam slot holds the line's two readings whatever the corrections.
    EXPECT_EQ(s.CorData(l, 3), s.OnBeamCount[l]);
    EXPECT_EQ(s.BgdData(l, 3), s.HiBeamCount[l]);
  }
}

// A rate beyond the counter's dead-time limit has no true rate: the line
// is bad for that channel only, named in a box and the log, and stays out
// of the channel's average while the other channel keeps it.
TEST_F(Correction, ALineBeyondTheDeadTimeLimitIsBadForThatChannelOnly) {
  RunState().UseBeamDriftCorrectionFlag = kFalse;
  SampleRecord s = MakeSample(3, 2, 10000.0f, 200.0f, 300.0f);
  s.Number = 50;
  s.Name = "Forsterite";
  s.Symbol[2] = "Mg";
  for (int l = 1; l <= 3; ++l) s.LineNumber[l] = static_cast<int16_t>(10 + l);
  for (int c = 1; c <= 2; ++c) {
    s.DeadTime[c] = 2e-6f;
    s.OnPeak[c] = 105.0f;  // midway: the background is the mean of the two
  }
  s.HiCount(2, 2) = 1e30f;  // N t = 2e24 on line 12, Mg channel's high off-peak
  DataCorrectData(0, s);
  EXPECT_FALSE(IsSet(s.DeadTimeLimitFlag(2, 1)));
  EXPECT_TRUE(IsSet(s.DeadTimeLimitFlag(2, 2)));
  EXPECT_FALSE(IsGoodLineFor(s, 2, 2));
  EXPECT_TRUE(IsGoodLineFor(s, 2, 1));
  const std::string text =
      "Sample  50 Forsterite, line  12, channel  2 (Mg ka): a count rate is at or beyond the "
      "dead-time limit (1 / 2 us), the line is left out for this channel";
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "DataCorrectData");
  EXPECT_EQ(ui.boxes[0].text, text);
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  IOLogFlush();
  EXPECT_NE(ui.log.find(text), std::string::npos);

  AverageRecord average;
  MathCountAverage(average, s);
  const double net = Live(10000) - (Live(200) + Live(300)) / 2;
  // Mg: the mean of lines 11 and 13 alone; Si: of all three.
  ExpectRel(net, average.Averages[2], 2e-6, "Mg average");
  ExpectRel(net, average.Averages[1], 2e-6, "Si average");
  EXPECT_FLOAT_EQ(average.Maximums[2], average.Minimums[2]);
  // Every line beyond the limit: the channel has no average at all.
  for (int l = 1; l <= 3; ++l) s.DeadTimeLimitFlag(l, 2) = kTrue;
  MathCountAverage(average, s);
  EXPECT_EQ(average.Averages[2], 0.0f);
  EXPECT_EQ(average.Minimums[2], 0.0f);
  ExpectRel(net, average.Averages[1], 2e-6, "Si average, Mg gone");
}

TEST_F(Correction, UnderCombinedConditionsEachChannelTakesItsOwnBeam) {
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  SampleRecord s = MakeSample(1, 2, 1000.0f, 0.0f, 0.0f);
  s.CombinedConditionsFlag = kTrue;
  s.OnBeamCount[1] = 10.0f;
  s.OnBeamCountsArray(1, 1) = 25.0f;
  s.OnBeamCountsArray(1, 2) = 40.0f;
  DataCorrectData(0, s);
  EXPECT_FLOAT_EQ(s.CorData(1, 1), 800.0f);
  EXPECT_FLOAT_EQ(s.CorData(1, 2), 500.0f);
  EXPECT_EQ(s.CorData(1, 3), 10.0f);
}

// A beam reading near 0 (a denormal 1e-40 of a damaged line) takes a rate
// beyond every 32-bit number: 1000 x 20 / 1e-40 = 2e44 > 3.4e38. The
// message names the sample, the line, the channel, the beam field and its
// value, on the line's beam and under combined conditions on the channel's.
TEST_F(Correction, ABeamReadingThatTakesARateBeyondA32BitNumberIsNamed) {
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  SampleRecord s = MakeSample(2, 2, 1000.0f, 0.0f, 0.0f);
  s.Number = 12;
  s.Name = "Mg";
  s.LineNumber[1] = 44;
  s.LineNumber[2] = 45;
  s.OnBeamCount[2] = 1e-40f;
  ExpectError([&] { DataCorrectData(0, s); }, "DataCorrectDataBeamDrift",
              "Sample  12 Mg, line  45, channel  1 (Si ka): the count rate 1000 corrected to the "
              "nominal beam 20 from its beam reading (OnBeamCount) of 1E-40 does not fit a 32-bit "
              "number (Overflow)",
              MsgKind::Error);
  SampleRecord combined = MakeSample(2, 2, 1000.0f, 0.0f, 0.0f);
  combined.Number = 12;
  combined.Name = "Mg";
  combined.LineNumber[1] = 44;
  combined.CombinedConditionsFlag = kTrue;
  combined.OnBeamCountsArray(1, 2) = 1e-40f;
  ExpectError([&] { DataCorrectData(0, combined); }, "DataCorrectDataBeamDrift",
              "Sample  12 Mg, line  44, channel  2 (Si ka): the count rate 1000 corrected to the "
              "nominal beam 20 from its beam reading (OnBeamCountsArray) of 1E-40 does not fit a "
              "32-bit number (Overflow)",
              MsgKind::Error);
}

TEST_F(Correction, AZeroBeamLeavesTheLineAsMeasured) {
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  SampleRecord s = MakeSample(1, 1, 1000.0f, 100.0f, 100.0f);
  s.OnBeamCount[1] = 0.0f;
  DataCorrectData(0, s);
  EXPECT_EQ(s.OnCount(1, 1), 1000.0f);
  EXPECT_EQ(s.CorData(1, 1), 900.0f);
}

TEST_F(Correction, AMANChannelKeepsItsOnPeakRateAndItsOffPeakValues) {
  SampleRecord s = MakeSample(1, 2, 10000.0f, 200.0f, 300.0f);
  s.DeadTime[1] = s.DeadTime[2] = 2e-6f;
  s.BackgroundType[2] = 1;
  s.BgdData.ReDim(MAXROW, MAXCHAN1);
  s.BgdData(1, 2) = -5.0f;
  DataCorrectData(0, s);
  ExpectRel(Live(10000), s.CorData(1, 2), 2e-6, "corrected on-peak rate");
  EXPECT_EQ(s.HiCount(1, 2), 200.0f);
  EXPECT_EQ(s.LoCount(1, 2), 300.0f);
  EXPECT_EQ(s.BgdData(1, 2), -5.0f) << "no background";
  EXPECT_EQ(s.AnyMANFlag, kFalse);
}

TEST_F(Correction, ANonZeroModeMakesEveryChannelMANAndModeOneMarksTheSample) {
  for (int16_t mode : {1, 2, -1}) {
    SampleRecord s = MakeSample(1, 2, 10000.0f, 200.0f, 300.0f);
    s.DeadTime[1] = s.DeadTime[2] = 2e-6f;
    s.BgdData.ReDim(MAXROW, MAXCHAN1);
    s.BgdData(1, 1) = s.BgdData(1, 2) = -5.0f;
    DataCorrectData(mode, s);
    for (int c = 1; c <= 2; ++c) {
      EXPECT_EQ(s.BackgroundType[c], 1) << mode;
      ExpectRel(Live(10000), s.CorData(1, c), 2e-6, "mode " + std::to_string(mode));
      EXPECT_EQ(s.BgdData(1, c), -5.0f) << mode;
    }
    EXPECT_EQ(s.AnyMANFlag, mode == 1 ? kTrue : kFalse) << mode;
  }
}

TEST_F(Correction, AWavescanKeepsItsPositionsAndGetsNoBackground) {
  SampleRecord s = MakeSample(1, 2, 10000.0f, 91.5f, 4.25f);
  s.Type = 3;
  s.DeadTime[1] = s.DeadTime[2] = 2e-6f;
  s.Symbol[2] = s.Symbol[1];
  RunState().UseAggregateIntensitiesFlag = kTrue;
  DataCorrectData(1, s);
  for (int c = 1; c <= 2; ++c) {
    ExpectRel(Live(10000), s.CorData(1, c), 2e-6, "corrected on-peak rate");
    EXPECT_EQ(s.HiCount(1, c), 91.5f);
    EXPECT_EQ(s.LoCount(1, c), 4.25f);
    EXPECT_EQ(s.BackgroundType[c], 0) << "a mode changes no wavescan channel";
  }
  EXPECT_EQ(s.BgdData(1, 1), 0.0f);
}

TEST_F(Correction, DuplicateChannelsFoldIntoTheFirstWhenAggregationIsOn) {
  RunState().UseDeadtimeCorrectionFlag = kFalse;
  RunState().UseBeamDriftCorrectionFlag = kFalse;
  // Si ka on spectrometers 1 and 2, Fe ka between them.
  SampleRecord s = MakeSample(2, 3, 1000.0f, 100.0f, 100.0f);
  s.Symbol[2] = "Fe";
  s.Motor[3] = 2;
  s.Xray[3] = "KA";  // compared without regard to case
  for (int l = 1; l <= 2; ++l) s.OnCount(l, 3) = 600.0f;
  SampleRecord off = s;
  DataCorrectData(0, off);
  EXPECT_EQ(off.CorData(1, 1), 900.0f);
  EXPECT_EQ(off.CorData(1, 3), 500.0f);

  RunState().UseAggregateIntensitiesFlag = kTrue;
  DataCorrectData(0, s);
  for (int l = 1; l <= 2; ++l) {
    EXPECT_EQ(s.CorData(l, 1), 1400.0f);
    EXPECT_EQ(s.BgdData(l, 1), 200.0f);
    EXPECT_EQ(s.CorData(l, 2), 900.0f) << "another element";
    EXPECT_EQ(s.CorData(l, 3), 0.0f);
    EXPECT_EQ(s.BgdData(l, 3), 0.0f);
  }
}

TEST_F(Correction, IntegratedScansAreCorrectedPointByPoint) {
  SampleRecord s = MakeSample(1, 1, 10000.0f, 100.0f, 100.0f);
  s.DeadTime[1] = 2e-6f;
  s.OnBeamCount[1] = 19.5f;
  s.ElmOffPeakCorrectionType[1] = 2;  // high only: the constant 100 x corrections
  AddScan(s, 1, {{95, 10000}, {105, 10000}});
  DataCorrectData(0, s);
  const double point = Drift(Live(10000), 19.5);
  ExpectRel(point, s.InteIntensities(1, 1)[1], 2e-6, "scan point");
  ExpectRel(point, s.PeakOnCount(1, 1), 2e-6, "on-peak rate kept");
  ExpectRel(10.0 * point, s.OnCount(1, 1), 2e-6, "area");
  ExpectRel(30.0 * Drift(Live(100), 19.5), s.BgdData(1, 1), 2e-6, "background area");
}

TEST_F(Correction, ScansAreUsedOnlyWhereTheRecordHoldsThem) {
  // Flagged integrated, but no scans were loaded into the record.
  SampleRecord none = MakeSample(1, 1, 10000.0f, 100.0f, 100.0f);
  none.IntegratedIntensitiesUseFlag = kTrue;
  none.IntegratedIntensitiesUseIntegratedFlag[1] = kTrue;
  none.DeadTime[1] = 2e-6f;
  DataCorrectData(0, none);
  EXPECT_EQ(none.OnCount(1, 1), 0.0f) << "no scan, no area";
  ExpectRel(Drift(Live(10000), 20), none.PeakOnCount(1, 1), 2e-6, "on-peak rate kept");

  // A scan that claims more points than it holds is not read past its end.
  SampleRecord short_ = MakeSample(1, 1, 10000.0f, 100.0f, 100.0f);
  AddScan(short_, 1, {{95, 100}, {105, 100}});
  short_.InteNumberofPoints(1, 1) = 5;
  DataCorrectData(0, short_);
  EXPECT_EQ(short_.OnCount(1, 1), 0.0f);
  EXPECT_EQ(short_.InteIntensities(1, 1)[1], 100.0f) << "not corrected";
}

TEST_F(Correction, AFullRecordKeepsItsBeamInTheLastSlot) {
  SampleRecord s = MakeSample(MAXROW, MAXCHAN, 1000.0f, 100.0f, 100.0f);
  DataCorrectData(0, s);
  EXPECT_EQ(s.CorData(MAXROW, MAXCHAN1), 20.0f);
  EXPECT_EQ(s.BgdData(MAXROW, MAXCHAN1), 20.0f);
  EXPECT_FLOAT_EQ(s.CorData(MAXROW, MAXCHAN), 900.0f);
}

}  // namespace
}  // namespace orvane::test
