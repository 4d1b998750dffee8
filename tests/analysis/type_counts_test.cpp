// The count and setup listings against texts written out by hand: line
// flags, the good lines' statistics and the one-sigma counting errors
// sqrt(mean rate) / sqrt(mean count time), scaled to the nominal beam.
#include "analysis/type_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "report_fixture.h"
#include "startup/settings.h"

namespace orvane::test {
namespace {

// Extends the fixture to three lines with the middle one deleted, so a listing has to print a line
// that its statistics leave out. Tests on this class start from these values and override what
// they need.
class CountReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    SampleRecord& s = sample;  // its count arrays dimensioned by InitSample
    s.Datarows = 3;
    s.LineNumber[3] = 13;
    // Line 12 deleted; line 13 of status 1 is good, as any non-zero status is.
    s.LineStatus[2] = 0;
    s.LineStatus[3] = 1;
    s.GoodDatarows = 2;
    // The middle values, 5000 and 9, belong to the deleted line and lie far from their neighbours.
    // If they were averaged in, Mg would come to 2336.7 instead of 1005.0.
    const float mg[3] = {1000, 5000, 1010};
    const float si[3] = {400, 9, 410};
    for (int l = 1; l <= 3; ++l) {
      s.CorData(l, 1) = mg[l - 1];
      s.CorData(l, 2) = si[l - 1];
      s.CorData(l, 3) = 20;  // the beam reading
      s.OnCountTime(l, 1) = 10;
      s.OnCountTime(l, 2) = 20;
    }
    // Against the beam reading of 20 this makes a beam ratio of 2, which enters the one-sigma
    // figures under the root.
    RunState().NominalBeam = 10;
  }
};

TEST_F(CountReportTest, CountListingWithStatistics) {
  TypeNewCounts(sample);
  EXPECT_EQ(LogText(),
            "\nSt   50 Set   1 Test Std\n"
            "TakeOff =  40   KiloVolts =  15    Beam Current =  20   Beam Size =  1E-08\n"
            "\nOff-Peak Corrected or MAN On-Peak X-ray Counts:\n"
            "ELEM:    Mg ka   Si ka\n"
            "   11G  1000.0   400.0  20.000\n"
            "   12B  5000.0     9.0  20.000\n"
            "   13G  1010.0   410.0  20.000\n"
            "\nAVER:   1005.0   405.0  20.000\n"
            "SDEV:      7.1     7.1    .000\n"
            "1SIG:      7.1     3.2\n"
            "SERR:      5.0     5.0\n"
            "%RSD:       .7     1.7\n"
            "\n");
}

// SqrtAverages goes in as the root of the mean rate and is overwritten with the error, so it has
// to be filled before the call.
TEST_F(CountReportTest, OneSigmaAtTheNominalBeam) {
  AverageRecord average;
  average.SqrtAverages[1] = std::sqrt(1005.0f);
  average.SqrtAverages[2] = std::sqrt(405.0f);
  TypeAdjustSquareRoots(1, average, sample);
  // Twice the nominal beam: sqrt(rate / t / 2).
  EXPECT_NEAR(average.SqrtAverages[1], std::sqrt(1005.0 / 10 / 2), 1e-5);
  EXPECT_NEAR(average.SqrtAverages[2], std::sqrt(405.0 / 20 / 2), 1e-5);
}

TEST_F(CountReportTest, SetupOfAnUnknownWithCountFactorsAndLimits) {
  RunState().UseDetailedFlag = kTrue;
  FileInfo().ProbeDataFileVersionNumber = 5.0f;
  SampleRecord& s = sample;
  s.Type = 2;
  const float on[2] = {38392.5f, 27667.5f}, hi[2] = {38968.5f, 28082.5f},
              lo[2] = {37817.5f, 27252.5f};
  for (int c = 1; c <= 2; ++c) {
    s.OnPeak[c] = on[c - 1];
    s.HiPeak[c] = hi[c - 1];
    s.LoPeak[c] = lo[c - 1];
    s.Crystal[c] = "TAP";
    s.Order[c] = 1;
    s.LastOnCountTime[c] = 10.0f * c;
    s.LastHiCountTime[c] = s.LastLoCountTime[c] = 5.0f * c;
    // Factors 1 and 2 tell the two sets of time rows apart: ONTIM shows the stored 20.00 for Si,
    // ONTIME the product 20 x 2 = 40.00.
    s.LastCountFactor[c] = static_cast<float>(c);
  }
  s.Motor[1] = 5;
  s.Motor[2] = 1;
  s.BackgroundType[2] = 1;
  // This value is printed as dashes, while the 50000 of channel 2 appears as a number.
  s.LastMaxCount[1] = 100000000;
  s.LastMaxCount[2] = 50000;
  TypeSampleSetup(s);
  EXPECT_EQ(LogText(),
            "\nOn and Off Peak Positions:\n"
            "ELEM:    Mg ka   Si ka\n"
            "ONPEAK 38392.5 27667.5\n"
            "OFFSET .000000 .000000\n"
            "HIPEAK 38968.5 28082.5\n"
            "LOPEAK 37817.5 27252.5\n"
            "HI-OFF 576.000 415.000\n"
            "LO-OFF -575.00 -415.00\n"
            "\nLast (Current) On and Off Peak Count Times: (\"----\" indicates default max count)\n"
            "ELEM:    Mg ka   Si ka\n"
            "BGD:       OFF     MAN\n"
            "SPEC:        5       1\n"
            "CRYST:     TAP     TAP\n"
            "ORDER:       1       1\n"
            "ONTIM:   10.00   20.00\n"
            "HITIM:    5.00   10.00\n"
            "LOTIM:    5.00   10.00\n"
            "UNFAC:       1       2\n"
            "ONTIME   10.00   40.00\n"
            "HITIME    5.00   20.00\n"
            "LOTIME    5.00   20.00\n"
            "MAXCNT    ----   50000\n");
}

// With a single channel there is nothing to compare, and the answer is still kTrue; from two
// channels on, the values decide.
TEST(TypeSampleSetupPredicates, OneChannelCountsAsDifferent) {
  Array1<int16_t, MAXCHAN> ints;
  Array1<int32_t, MAXCHAN> longs;
  Array1<float, MAXCHAN> floats;
  ints[1] = 3;
  longs[1] = 3;
  floats[1] = 3;
  EXPECT_EQ(TypeSampleSetupIsDifferent(1, ints), kTrue);
  EXPECT_EQ(TypeSampleSetupIsDifferent2(1, longs), kTrue);
  EXPECT_EQ(TypeSampleSetupIsDifferent3(1, floats), kTrue);
  ints[2] = 3;
  floats[2] = 3;
  EXPECT_EQ(TypeSampleSetupIsDifferent(2, ints), kFalse);
  EXPECT_EQ(TypeSampleSetupIsDifferent3(2, floats), kFalse);
  longs[2] = 4;
  EXPECT_EQ(TypeSampleSetupIsDifferent2(2, longs), kTrue);

  EXPECT_EQ(TypeSampleSetupAllZero(2, ints), kFalse);
  ints[1] = ints[2] = 0;
  EXPECT_EQ(TypeSampleSetupAllZero(2, ints), kTrue);
  floats[1] = floats[2] = 1;
  EXPECT_EQ(TypeSampleSetupAllOne(2, floats), kTrue);
  floats[2] = 1.5f;
  EXPECT_EQ(TypeSampleSetupAllOne(2, floats), kFalse);
}

// The error is 14.14, the same as sqrt(1000 / 10 x 2): a beam below nominal enlarges it, where the
// doubled beam above reduced it.
TEST_F(CountReportTest, OneSigmaFromTheRawCounts) {
  // 1000 cps for 10 s at half the nominal beam (b = 2): 5000 raw counts,
  // sqrt(5000) x 2 / 10.
  RunState().NominalBeam = 20;
  sample.OnBeamCountsArray(1, 1) = sample.OnBeamCountsArray(3, 1) = 10;
  AverageRecord average;
  average.Averages[1] = 1000;
  TypeCalculateOneSigma(1, 1, 1, average, sample);
  EXPECT_NEAR(average.SqrtAverages[1], std::sqrt(5000.0) * 2 / 10, 1e-4);
}

TEST_F(CountReportTest, WavescanTable) {
  // Settings() is shared beyond this test, so the motor count is saved here and put back after the
  // call.
  const int16_t motors = Settings().NumberOfStageMotors;
  Settings().NumberOfStageMotors = 2;
  SampleRecord& s = sample;
  s.Type = 3;
  s.Number = 5;
  s.Name = "Scan";
  s.LastElm = s.LastChan = 1;
  s.Datarows = 1;
  s.LineNumber[1] = 7;
  s.StagePositions(1, 1) = 100.5f;
  s.StagePositions(1, 2) = -2.5f;
  s.Motor[1] = 5;
  s.Crystal[1] = "TAP";
  s.Order[1] = 1;
  s.OnCountTime(1, 1) = 0.5f;
  s.CorData(1, 1) = 123.25f;
  LineChanArray positions;
  positions(1, 1) = 38000.5f;
  TypeWaveCounts(1, positions, s);
  Settings().NumberOfStageMotors = motors;
  EXPECT_EQ(LogText(),
            "\nWa    5 Scan\n"
            "TakeOff =  40   KiloVolts =  15    Beam Current =  20   Beam Size =  1E-08\n"
            "\nStage position of first data point:\n"
            "    7G  100.500  -2.5000 \n"
            "\n"
            "ELEM:  Spectro   Mg ka  BEAM  \n"
            "SPEC:                5\n"
            "CRYST:             TAP\n"
            "ORDER:               1\n"
            "WVTIM:             .50\n"
            "\nCorrected Wavescan Positions and Counts:\n"
            "    7G 38000.5 123.250    20.0\n");
}

}  // namespace
}  // namespace orvane::test
