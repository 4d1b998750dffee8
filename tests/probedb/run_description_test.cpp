#include "run-description/run_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "startup/free_format.h"
#include "startup/settings.h"

namespace orvane::test {
namespace {

// A standard on TAP and an unknown with Fe on LIF beside it.
const char* const kGood = R"(# two samples
run 100 20
sample standard 14 1 "Si metal" "pure silicon"
conditions 40 15 20 1
channel Si ka 1 TAP 27667 28167 27167 off 14 3
line 1 good 2026-12-15 09:00:00 20.5 150000 10 900 5 850 5
line 2 bad 2026-12-15 09:01:00 20.4 149000 10 910 5 860 5
sample unknown 1 1 "Olivine, grain 3"
conditions 40 15 20 1
channel Si ka 1 TAP 27667 28167 27167 off 14 3
channel Fe ka 2 LIF 48100 48600 47600 man 26 2.5
specified O 43.5
line 3 good 2026-12-15 11:30:00 19.9 40000 10 400 5 390 5 12000 20 0 10 0 10
)";

class RunBuilder : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
    Settings().NumberOfFixedSpecs = 0;
    Settings().NumberOfTunableSpecs = 5;
    Settings().NumberOfStageMotors = 3;
    FreeFormatReader motors = FreeFormatReader::Open(program + "MOTORS.DAT");
    InitMotors(motors);
    FreeFormatReader scalers = FreeFormatReader::Open(program + "SCALERS.DAT");
    InitScalers(scalers);
  }
  std::string path = folder.Path("made.MDB");
};

TEST_F(RunBuilder, ADescribedRunReadsBackThroughTheReader) {
  MakeRun(ParseRunDescription(kGood), path);
  OpenRun(path);
  DataRun(1);
  EXPECT_EQ(RunState().FaradayCountsToCurrentFactor, 100.0f);
  const SampleListState& list = SampleList();
  ASSERT_EQ(list.NumberOfSamples, 2);
  EXPECT_EQ(list.SampleNames[2], "Olivine, grain 3");
  ASSERT_EQ(list.NumberOfStandards, 1);
  EXPECT_EQ(list.StandardNumbers[1], 14);

  SampleRecord s;
  DataGetMDBSample(1, s);
  EXPECT_EQ(s.Type, 1);
  EXPECT_EQ(s.Description, "pure silicon");
  EXPECT_EQ(s.KiloVolts, 15.0f);
  EXPECT_EQ(s.Crystal[1], "TAP");
  EXPECT_FLOAT_EQ(s.Crystal2d[1], 25.757f);  // CRYSTALS.DAT
  EXPECT_FLOAT_EQ(s.DeadTime[1], 3e-6f);
  EXPECT_EQ(s.Datarows, 2);
  EXPECT_EQ(s.GoodDatarows, 1);
  EXPECT_EQ(s.OnCount(1, 1), 15000.0f);  // 150000 counts in 10 s
  EXPECT_EQ(s.HiCount(1, 1), 180.0f);
  EXPECT_FLOAT_EQ(s.OnBeamCount[1], 20.5f);
  // 2026-12-15 is day 46371 of the calendar that starts on 1899-12-30.
  EXPECT_NEAR(s.DateTime[1], 46371.375, 1e-9);

  DataGetMDBSample(2, s);
  EXPECT_EQ(s.LastElm, 2);
  EXPECT_EQ(s.LastChan, 3);
  EXPECT_EQ(s.BackgroundType[2], 1);
  EXPECT_EQ(s.Motor[2], 2);
  EXPECT_EQ(s.OnCount(1, 2), 600.0f);
  EXPECT_EQ(s.Symbol[3], "O");
  EXPECT_EQ(s.ElmPercent[3], 43.5f);
}

TEST_F(RunBuilder, MalformedDescriptionsNameTheirLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string sample = "sample standard 14 1 \"Si\"\n";
  const std::string channel = "channel Si ka 1 TAP 27667 28167 27167 off 14 3\n";
  const Case cases[] = {
      {"colour blue\n", "Line 1: unknown statement \"colour\""},
      {"channel Si ka 1 TAP 1 2 3 off 14 3\n", "Line 1: channel before the first sample"},
      {"sample mineral 14 1 \"Si\"\n",
       "Line 1: bad sample type \"mineral\" (standard, unknown or wavescan)"},
      {"sample standard 0 1 \"Si\"\n", "Line 1: bad sample number \"0\" (1 to 32767)"},
      {"sample standard 14 1 \"Si\n", "Line 1: a text has no closing quote"},
      {sample + "# note\n" + sample, "Line 3: sample standard 14 set 1 is described twice"},
      {sample + "channel Xq ka 1 TAP 27667 28167 27167 off 14 3\n",
       "Line 2: unknown element \"Xq\""},
      {sample + "channel Si kc 1 TAP 27667 28167 27167 off 14 3\n",
       "Line 2: bad x-ray line \"kc\" (ka, kb, la, lb, ma or mb)"},
      {sample + "channel Si ka 6 TAP 27667 28167 27167 off 14 3\n",
       "Line 2: bad spectrometer \"6\" (1 to 5)"},
      {sample + "channel Si ka 2 TAP 27667 28167 27167 off 14 3\n",
       "Line 2: crystal \"TAP\" is not on spectrometer 2"},
      {sample + "channel Si ka 1 TAP 27667 28167 27167 mid 14 3\n",
       "Line 2: bad background type \"mid\" (off or man)"},
      {sample + "channel Si ka 1 TAP x 28167 27167 off 14 3\n", "Line 2: bad on-peak position \"x\""},
      {sample + channel + "line 1 good 2026-12-15 09:00:00 20 100 10 5 5\n",
       "Line 3: expected line <number> <good|bad> <date> <time> <beam> and six counts and times "
       "for each of the sample's 1 channels (12 fields, not 10)"},
      {sample + channel + "line 1 good 2026-02-29 09:00:00 20 100 10 5 5 5 5\n",
       "Line 3: bad date and time \"2026-02-29 09:00:00\""},
      {sample + channel + "line 1 fine 2026-02-28 09:00:00 20 100 10 5 5 5 5\n",
       "Line 3: bad line status \"fine\" (good or bad)"},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 100 0 5 5 5 5\n",
       "Line 3: count time must be above 0, not \"0\""},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 -1 10 5 5 5 5\n",
       "Line 3: negative count \"-1\""},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n" + channel,
       "Line 4: channel after the sample's first data line"},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n" +
           "sample standard 14 2 \"Si\"\n" + channel +
           "line 1 good 2026-02-28 10:00:00 20 1 10 5 5 5 5\n",
       "Line 6: line number 1 is used twice"},
      {sample + "run 1 20\n", "Line 2: run must come once, before the first sample"},
  };
  for (const Case& c : cases) {
    ExpectError([&] { ParseRunDescription(c.text); }, "MakeRun", c.message, MsgKind::Warning);
  }
}

TEST_F(RunBuilder, AFailedBuildLeavesNoFileAndAnEarlierOneUntouched) {
  {
    std::ofstream(path) << "earlier run";
  }
  RunDescription run = ParseRunDescription(kGood);
  run.Samples[1].Order[1] = 0;  // the second sample is refused by the writer
  ExpectError([&] { MakeRun(run, path); }, "DataReplaceAddSample",
              "Order  0 in Olivine, grain 3 is invalid", MsgKind::Warning);
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "earlier run");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_EQ(FileInfo().ProbeDataFile, "");
}

TEST(DayNumbers, CalendarDatesGiveTheDayNumbersOfTheFamilysFiles) {
  struct Case {
    const char *date, *time;
    double day;
  };
  // 1900-03-01 is day 61 and 2000-01-01 day 36526 of the calendar that
  // starts on 1899-12-30.
  const Case cases[] = {{"1900-03-01", "00:00:00", 61.0},
                        {"2000-01-01", "12:00:00", 36526.5},
                        {"2024-02-29", "06:00:00", 45351.25}};
  for (const Case& c : cases) {
    double d = 0;
    ASSERT_TRUE(ParseDayNumber(c.date, c.time, d)) << c.date;
    EXPECT_DOUBLE_EQ(d, c.day) << c.date;
  }
  double d = 0;
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-04-31", "24-1-1x"}) {
    EXPECT_FALSE(ParseDayNumber(bad, "00:00:00", d)) << bad;
  }
  EXPECT_FALSE(ParseDayNumber("2024-01-01", "24:00:00", d));
}

}  // namespace
}  // namespace orvane::test
