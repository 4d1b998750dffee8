// The volatile-element fits: a count rate that decays exponentially over
// the count intervals, fitted back from an assigned calibration sample and
// from the self-calibration points of each line, against hand values; the
// refusals of an unsuitable calibration sample; the self-calibration set-up
// of the run's last row.
#include "analysis/volatile_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "analysis_fixture.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "probedb/data_volatile.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

// ln(0.9) / 60 s: the rate falls by a tenth each minute.
constexpr double kTenthPerMinute = -0.105360515657826 / 60.0;

// A line of one channel: on-peak counts in 10 s, the off-peaks at 100.
std::string Line(int number, const std::string& time, int onCounts, int beam = 20) {
  // The newline ends the statement, so the results of several calls can be joined end to end. The
  // rate is the counts over 10 s: 10000 gives 1000 per second. The beam stands on each line as
  // well as in the sample's conditions, so a test that changes it passes the same value to both
  // helpers.
  return "line " + std::to_string(number) + " good 2026-12-15 " + time + " " +
         std::to_string(beam) + " " + std::to_string(onCounts) + " 10 100 10 100 10\n";
}

// The text stops after the conditions; a channel and its lines must be appended before the next
// sample statement.
std::string Unknown(int number, const std::string& name, int beam = 20) {
  return "sample unknown " + std::to_string(number) + " 1 \"" + name + "\"\nconditions 40 15 " +
         std::to_string(beam) + " 1\n";
}

// Unknown 5, the calibration sample: rates 1000, 900 and 810 a minute
// apart. Unknown 6, the glass measured once.
std::string AssignedRun(const std::string& calibrationLines) {
  // The order fixes the indexes used by the edits: unknown 5 becomes Samples[0] and unknown 6
  // Samples[1].
  return "run 1 20\n" + Unknown(5, "Glass cal") + kSiChannel + calibrationLines +
         Unknown(6, "Glass") + kSiChannel + Line(10, "10:00:00", 8000);
}

// Each line has 0.9 times the counts of the one before, so the logarithms fall by 0.10536 at each
// step and the three points lie on a straight line.
std::string DecayLines() {
  return Line(1, "09:00:00", 10000) + Line(2, "09:01:00", 9000) + Line(3, "09:02:00", 8100);
}

class VolatileFit : public LineRunTest {
 protected:
  void TearDown() override {
    VolatileInit();
    LineRunTest::TearDown();
  }

  // Builds the run after edit has changed its records (the acquisition
  // program's volatile settings, which the description does not carry).
  void MakeVolatileRun(const std::string& text, const std::function<void(RunDescription&)>& edit) {
    RunDescription run = ParseRunDescription(text);
    // The edit must come before MakeRun, which writes the records to the file; a later change to
    // run would not reach the database that Loaded reads.
    edit(run);
    const std::string path = folder.Path("run.MDB");
    MakeRun(run, path);
    OpenRun(path);
    DataRun(1);
  }
  // The calibration sample acquired as such, every channel of the glass
  // assigned to it.
  void MakeAssignedRun(const std::string& calibrationLines, int16_t calibrationType = 2) {
    MakeVolatileRun(AssignedRun(calibrationLines), [&](RunDescription& run) {
      run.Samples[0].VolatileAcquisitionType = calibrationType;
      // The assignment is held per channel, counted from 1, as the number of the unknown to
      // calibrate from.
      run.Samples[1].VolatileCorrectionUnks[1] = 5;
    });
  }
  // Returns a copy of the stored record, so a test may change its fields to set up a case without
  // altering the sample in the database.
  SampleRecord Loaded(int16_t number) {
    SampleRecord s;
    DataGetMDBSample(SampleGetRow(number, 2, 1), s);
    return s;
  }

  // Filled by the fits from index 1: x holds seconds since the first point, y the natural
  // logarithm of the rate, and npts the number of points.
  Dynamic<float> x, y;
  int16_t npts = 0;
};

// The points come from unknown 5 alone, timed from its first line at 09:00:00; the glass line at
// 10:00:00 adds none. The slope goes into the record of the glass. The fitted rate is the on-peak
// one without the off-peaks taken off: ln 1000, not ln 990.
TEST_F(VolatileFit, AssignedCalibrationGivesTheDecayRate) {
  MakeAssignedRun(DecayLines());
  SampleRecord glass = Loaded(6);
  VolatileCalculateFit(5, x, y, npts, 1, glass);

  // A fatal check, since elements up to index 3 are read below.
  ASSERT_EQ(npts, 3);
  EXPECT_NEAR(x[1], 0.0, 1e-3);
  EXPECT_NEAR(x[2], 60.0, 1e-3);
  EXPECT_NEAR(x[3], 120.0, 1e-3);
  EXPECT_NEAR(y[1], std::log(1000.0), 1e-5);
  EXPECT_NEAR(y[3], std::log(810.0), 1e-5);
  // Two minutes take the logarithm from ln 1000 to ln 810: -0.21072 / 120 s = -0.001756 per
  // second.
  ExpectRel(kTenthPerMinute, glass.VolatileSlopes[1], 1e-4, "slope");
  EXPECT_NEAR(glass.VolatileDeviations[1], 0.0, 1e-4) << "the points lie on the line";
  EXPECT_TRUE(ui.boxes.empty());
}

// A zero rate has no logarithm, so its line is dropped and the later points move up: the line of
// 09:02:00 becomes point 2, still at 120 s. The two points left give ln(0.81) / 120, which equals
// ln(0.9) / 60.
TEST_F(VolatileFit, ALineWithoutCountsIsLeftOut) {
  // 1000 and 810 two minutes apart: the same rate of loss.
  MakeAssignedRun(Line(1, "09:00:00", 10000) + Line(2, "09:01:00", 0) + Line(3, "09:02:00", 8100));
  SampleRecord glass = Loaded(6);
  VolatileCalculateFit(5, x, y, npts, 1, glass);
  ASSERT_EQ(npts, 2);
  EXPECT_NEAR(x[2], 120.0, 1e-3);
  ExpectRel(kTenthPerMinute, glass.VolatileSlopes[1], 1e-4, "slope");
}

// Two good lines meet the minimum whose breach is refused in the "one good line" case, but the
// zero rate leaves a single point. That is not an error: the call returns normally with a slope of
// 0.
TEST_F(VolatileFit, OneUsableLineGivesNoSlopeAndNoMessage) {
  MakeAssignedRun(Line(1, "09:00:00", 10000) + Line(2, "09:01:00", 0));
  SampleRecord glass = Loaded(6);
  // Planted so that the 0 checked below must have been written by the call.
  glass.VolatileSlopes[1] = -1;
  VolatileCalculateFit(5, x, y, npts, 1, glass);
  EXPECT_EQ(npts, 1);
  EXPECT_EQ(glass.VolatileSlopes[1], 0.0f);
  EXPECT_TRUE(ui.boxes.empty());
}

// Type 0 is not the 2 that the assigned fit otherwise asks for; the file's version exempts it.
// 4.83 itself is inside the exemption.
TEST_F(VolatileFit, FilesOfVersion483OrOlderSkipTheAcquisitionType) {
  MakeAssignedRun(DecayLines(), 0);
  SampleRecord glass = Loaded(6);
  // Set in memory after the run is open, so the test relies on the fit looking at the version when
  // it is called.
  FileInfo().ProbeDataFileVersionNumber = 4.83f;
  VolatileCalculateFit(5, x, y, npts, 1, glass);
  ExpectRel(kTenthPerMinute, glass.VolatileSlopes[1], 1e-4, "slope");
}

// An unsuitable calibration sample, and the refusal it gets.
struct RefusalCase {
  const char* name;
  std::string calibration;  // the calibration sample's statements
  int16_t type;             // its acquisition type
  const char* text;
};

// GoogleTest finds this overload through the argument's type, so it must stay in the namespace of
// RefusalCase; without it a failure would print the struct as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class VolatileRefusal : public VolatileFit, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(VolatileRefusal, RefusesTheCalibrationSample) {
  const RefusalCase& c = GetParam();
  // Keeps the sample order of AssignedRun, so the indexes in the edit hold whatever the case's
  // calibration text is.
  const std::string text =
      "run 1 20\n" + c.calibration + Unknown(6, "Glass") + kSiChannel + Line(10, "10:00:00", 8000);
  MakeVolatileRun(text, [&](RunDescription& run) {
    run.Samples[0].VolatileAcquisitionType = c.type;
    run.Samples[1].VolatileCorrectionUnks[1] = 5;
  });
  SampleRecord glass = Loaded(6);
  ExpectError([&] { VolatileCalculateFit(5, x, y, npts, 1, glass); }, "VolatileCalculateFit",
              c.text, MsgKind::Warning);
}

// Each case breaks one requirement and meets the others, so the message can be laid to that one.
// The beam case, for instance, has type 2, the Si channel and two lines, just enough points, but a
// beam of 30 against the 20 of the glass.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolatileRefusal,
    ::testing::Values(
        RefusalCase{"one good line",
                    Unknown(5, "Glass cal") + kSiChannel + Line(1, "09:00:00", 10000), 2,
                    "Element Si in Glass cal has too few good data lines. You must have at least "
                    "2 points in the volatile element calibration sample to fit an assigned "
                    "volatile calibration."},
        RefusalCase{"not acquired as a calibration",
                    Unknown(5, "Glass cal") + kSiChannel + DecayLines(), 1,
                    "The assigned volatile calibration sample was not acquired using the "
                    "Assigned Calibration Volatile Acquisition option. See the Special Options "
                    "button in the Acquire! window for details."},
        RefusalCase{"another beam current",
                    Unknown(5, "Glass cal", 30) + kSiChannel + Line(1, "09:00:00", 10000, 30) +
                        Line(2, "09:01:00", 9000, 30),
                    2,
                    "The selected volatile element calibration sample was acquired under "
                    "different operating conditions"},
        RefusalCase{"without the element", Unknown(5, "Glass cal") + kMgChannel + DecayLines(), 2,
                    "The selected volatile element calibration sample does not contain Si ka, "
                    "spec 1 TAP"}),
    NameBy([](const RefusalCase& c) { return std::string(c.name); }));

// The number passed decides, not the assignment stored in the glass, which is still 5; the run has
// no unknown 7.
TEST_F(VolatileFit, AMissingCalibrationSampleIsAnInvalidNumber) {
  MakeAssignedRun(DecayLines());
  SampleRecord glass = Loaded(6);
  ExpectError([&] { VolatileCalculateFit(7, x, y, npts, 1, glass); }, "VolatileCalculateFit",
              "Invalid sample number", MsgKind::Warning);
}

// Self-calibration: unknown 6 with two lines; line 1 holds 60 points a
// second apart decaying at 0.002 per second, line 2 the three points of a
// tenth per minute.
class VolatileSelf : public VolatileFit {
 protected:
  void SetUp() override {
    VolatileFit::SetUp();
    MakeVolatileRun("run 1 20\n" + Unknown(6, "Glass") + kSiChannel + Line(10, "10:00:00", 8000) +
                        Line(11, "10:05:00", 8000),
                    [](RunDescription& run) {
                      run.Samples[0].VolatileAcquisitionType = 1;
                      // The sample names itself as the calibration for channel 1, which together
                      // with type 1 makes that channel self-calibrated.
                      run.Samples[0].VolatileCorrectionUnks[1] = 6;
                    });
    // AddPoint files each point under this row, so it must be set before the first call.
    row = SampleGetRow(6, 2, 1);
    glass = Loaded(6);
    // Times are in days, hence the division by 86400 for steps given in seconds.
    const double start = glass.DateTime[1];
    for (int i = 0; i < kLongLine; ++i)
      AddPoint(1, i + 1, static_cast<float>(1000.0 * std::exp(-0.002 * i)), start + i / 86400.0);
    const float rates[] = {1000, 900, 810};
    for (int i = 0; i < 3; ++i) AddPoint(2, i + 1, rates[i], glass.DateTime[2] + i * 60 / 86400.0);
  }
  // One point of channel 1, stored as the acquisition program stores it
  // (the program's own writer takes at most MAXROW points a line).
  void AddPoint(int line, int order, float rate, double dateTime) {
    // Opened and closed for each point, so the fixture holds no open database when a fit reads the
    // table.
    db::Database database = db::Database::Open(Services().ProbeDataFile, false, false);
    db::Recordset rs = database.OpenTable("Volatile");
    rs.AddNew();
    rs.Set("VolatileToRow", row);
    // The position of the line within the sample, 1 or 2, not its number 10 or 11.
    rs.Set("VolatileLineOrder", static_cast<int16_t>(line));
    rs.Set("VolatileElementOrder", static_cast<int16_t>(1));
    rs.Set("VolatileOrder", static_cast<int16_t>(order));
    // With an on time of 1 s the stored count and the rate are the same number.
    rs.Set("VolatileOnCount", rate);
    rs.Set("VolatileOnTime", 1.0f);
    rs.Set("VolatileDateTime", dateTime);
    rs.Update();
    database.Close();
  }

  // Above the 50 points named in the test of all lines, so a line cut short would show.
  static constexpr int kLongLine = 60;
  int16_t row = 0;
  SampleRecord glass;
};

TEST_F(VolatileSelf, EachLineIsFittedOnItsOwnPoints) {
  int16_t linenumber = 0;
  VolatileCalculateFitSelf(x, y, linenumber, npts, 1, 1, glass);
  EXPECT_EQ(linenumber, 10);
  EXPECT_EQ(npts, kLongLine);
  EXPECT_NEAR(x[kLongLine], 59.0, 1e-3);
  ExpectRel(-0.002, glass.VolatileSlopes[1], 1e-4, "line 1 slope");

  VolatileCalculateFitSelf(x, y, linenumber, npts, 2, 1, glass);
  EXPECT_EQ(linenumber, 11);
  // npts still held 60 from the first call, so the count must be set afresh and not added to.
  EXPECT_EQ(npts, 3);
  ExpectRel(kTenthPerMinute, glass.VolatileSlopes[1], 1e-4, "line 2 slope");
}

// The matrices have a row for each point of the longest line and a column for each line.
TEST_F(VolatileSelf, AllLinesAverageTheSlopesAndKeepMoreThan50Points) {
  Dynamic2<float> xs, ys;
  Dynamic<int16_t> linenumbers;
  int16_t maxpts = 0, nlines = 0;
  VolatileCalculateFitSelfAll(xs, ys, linenumbers, maxpts, nlines, 1, glass);
  EXPECT_EQ(nlines, 2);
  EXPECT_EQ(maxpts, kLongLine);
  ASSERT_EQ(xs.Rows(), kLongLine);
  ASSERT_EQ(xs.Cols(), 2);
  EXPECT_NEAR(xs(kLongLine, 1), 59.0, 1e-3) << "the 60th point of line 1 is kept";
  EXPECT_NEAR(ys(kLongLine, 1), std::log(1000.0) - 0.002 * 59, 1e-4);
  EXPECT_NEAR(xs(3, 2), 120.0, 1e-3);
  EXPECT_EQ(ys(4, 2), 0.0f);
  EXPECT_EQ(linenumbers[1], 10);
  EXPECT_EQ(linenumbers[2], 11);
  // A plain mean of the line slopes, (-0.002 - 0.001756) / 2 = -0.001878. Weighting by the 60 and
  // 3 points would give about -0.001988 and fail.
  ExpectRel((-0.002 + kTenthPerMinute) / 2, glass.VolatileSlopes[1], 1e-4, "mean slope");
}

TEST_F(VolatileSelf, ASampleNotAcquiredForSelfCalibrationIsRefused) {
  // Changed in the loaded copy while the stored sample keeps type 1, so the check must read the
  // record passed in.
  glass.VolatileAcquisitionType = 2;
  int16_t linenumber = 0;
  ExpectError([&] { VolatileCalculateFitSelf(x, y, linenumber, npts, 1, 1, glass); },
              "VolatileCalculateFitSelf",
              "The current sample was not acquired using the Self Calibration Volatile "
              "Acquisition option. See the Special Options button in the Acquire! window for "
              "details.",
              MsgKind::Warning);
}

TEST_F(VolatileSelf, ALineOfZeroRatesIsLoggedInDebugModeOnly) {
  for (int i = 0; i < 2; ++i)
    DataVolatileSendData(row, 2, 1, static_cast<int16_t>(i + 1), 0, 1, 1.0 + i);
  int16_t linenumber = 0;
  VolatileCalculateFitSelf(x, y, linenumber, npts, 2, 1, glass);
  EXPECT_EQ(LogText().find("WARNING in VolatileCalculateFitSelf"), std::string::npos);
  Log().DebugMode = kTrue;
  // Planted so that the 0 below shows the deviation is cleared along with the slope when there is
  // nothing to fit.
  glass.VolatileDeviations[1] = 5;
  VolatileCalculateFitSelf(x, y, linenumber, npts, 2, 1, glass);
  EXPECT_EQ(npts, 0);
  EXPECT_EQ(glass.VolatileSlopes[1], 0.0f);
  EXPECT_EQ(glass.VolatileDeviations[1], 0.0f);
  EXPECT_NE(LogText().find("WARNING in VolatileCalculateFitSelf- no volatile self-calibration "
                           "fit data for Un    6  Glass, line  11, element Si"),
            std::string::npos)
      << ui.log;
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(VolatileFit, TheLastRowTakesThePreviousUnknownsSelfCalibratedChannels) {
  const std::string channels = std::string(kSiChannel) + kMgChannel;
  // Beam first, then for each of the two channels the on-peak and both off-peaks as counts and
  // seconds; Line writes one channel, so it cannot serve here.
  const std::string line = "20 8000 10 100 10 100 10 8000 10 100 10 100 10\n";
  MakeVolatileRun("run 1 20\n" + Unknown(5, "Glass 1") + channels +
                      "line 1 good 2026-12-15 09:00:00 " + line + Unknown(6, "Glass 2") + channels +
                      "line 2 good 2026-12-15 09:10:00 " + line,
                  [](RunDescription& run) {
                    run.Samples[0].VolatileAcquisitionType = 1;
                    run.Samples[0].VolatileCorrectionUnks[1] = 5;  // Si only
                  });
  EXPECT_EQ(VolatileCheckSelfCalibration(), kFalse);
  VolatileUpdateSelfCalibration();
  EXPECT_EQ(VolatileCheckSelfCalibration(), kTrue);
  // Loaded again after the update, so the assignments are checked as stored.
  const SampleRecord last = Loaded(6);
  // The channel is taken from unknown 5 but the number is not: the last sample must name itself,
  // 6, to be self-calibrated. Mg had no assignment there and stays at 0.
  EXPECT_EQ(last.VolatileCorrectionUnks[1], 6);
  EXPECT_EQ(last.VolatileCorrectionUnks[2], 0);
}

TEST_F(VolatileFit, WithoutASelfCalibratedUnknownBeforeItEveryChannelIsSelfCalibrated) {
  const std::string channels = std::string(kSiChannel) + kMgChannel;
  MakeVolatileRun("run 1 20\n" + Unknown(6, "Glass 2") + channels +
                      "line 2 good 2026-12-15 09:10:00 20 8000 10 100 10 100 10 8000 10 100 "
                      "10 100 10\n",
                  [](RunDescription&) {});
  // Unknown 6 is the only sample, so there is no earlier choice of channels to follow and both get
  // its own number.
  VolatileUpdateSelfCalibration();
  const SampleRecord last = Loaded(6);
  EXPECT_EQ(last.VolatileCorrectionUnks[1], 6);
  EXPECT_EQ(last.VolatileCorrectionUnks[2], 6);
}

}  // namespace
}  // namespace orvane::test
