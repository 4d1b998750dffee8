#include "run-description/run_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/service_settings.h"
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
    MakeRunLoadProgramFolder(program);
  }
  const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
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
  const std::string run = "run 100 20\n";
  const std::string sample = run + "sample standard 14 1 \"Si\"\n";
  const std::string channel = "channel Si ka 1 TAP 27667 28167 27167 off 14 3\n";
  const Case cases[] = {
      {"colour blue\n", "Line 1: unknown statement \"colour\""},
      {run + "channel Si ka 1 TAP 1 2 3 off 14 3\n", "Line 2: channel before the first sample"},
      {run + "sample mineral 14 1 \"Si\"\n",
       "Line 2: bad sample type \"mineral\" (standard, unknown or wavescan)"},
      {run + "sample standard 0 1 \"Si\"\n", "Line 2: bad sample number \"0\" (1 to 32767)"},
      {run + "sample standard 14 1 \"Si\n", "Line 2: a text has no closing quote"},
      {sample + "# note\n" + sample.substr(run.size()),
       "Line 4: sample standard 14 set 1 is described twice"},
      {sample + "channel Xq ka 1 TAP 27667 28167 27167 off 14 3\n",
       "Line 3: unknown element \"Xq\""},
      {sample + "channel Si kc 1 TAP 27667 28167 27167 off 14 3\n",
       "Line 3: bad x-ray line \"kc\" (ka, kb, la, lb, ma or mb)"},
      {sample + "channel Si ka 6 TAP 27667 28167 27167 off 14 3\n",
       "Line 3: bad spectrometer \"6\" (1 to 5)"},
      {sample + "channel Si ka 2 TAP 27667 28167 27167 off 14 3\n",
       "Line 3: crystal \"TAP\" is not on spectrometer 2"},
      {sample + "channel Si ka 1 TAP 27667 28167 27167 mid 14 3\n",
       "Line 3: bad background type \"mid\" (off or man)"},
      {sample + "channel Si ka 1 TAP x 28167 27167 off 14 3\n",
       "Line 3: bad on-peak position \"x\""},
      {sample + channel + "line 1 good 2026-12-15 09:00:00 20 100 10 5 5\n",
       "Line 4: expected line <number> <good|bad> <date> <time> <beam> and six counts and times "
       "for each of the sample's 1 channels (12 fields, not 10)"},
      {sample + channel + "line 1 good 2026-02-29 09:00:00 20 100 10 5 5 5 5\n",
       "Line 4: bad date and time \"2026-02-29 09:00:00\""},
      {sample + channel + "line 1 fine 2026-02-28 09:00:00 20 100 10 5 5 5 5\n",
       "Line 4: bad line status \"fine\" (good or bad)"},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 100 0 5 5 5 5\n",
       "Line 4: count time must be above 0, not \"0\""},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 -1 10 5 5 5 5\n",
       "Line 4: negative count \"-1\""},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n" + channel,
       "Line 5: channel after the sample's first data line"},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n" +
           "sample standard 14 2 \"Si\"\n" + channel +
           "line 1 good 2026-02-28 10:00:00 20 1 10 5 5 5 5\n",
       "Line 7: line number 1 is used twice"},
      {sample + "run 1 20\n", "Line 3: run must come once, before the first sample"},
  };
  for (const Case& c : cases) {
    ExpectError([&] { ParseRunDescription(c.text); }, "MakeRun", c.message, MsgKind::Warning);
  }
}

// What the program would refuse or mis-read in the run is refused when it
// is built, with the line and the procedure that refused it.
TEST_F(RunBuilder, RefusesWhatTheProgramWouldRefuse) {
  struct Case {
    std::string text;
    std::string title;
    std::string message;
    MsgKind kind = MsgKind::Warning;
  };
  const std::string run = "run 100 20\n";
  const std::string si = run + "sample standard 14 1 \"Si\"\n";
  const std::string conditions = "conditions 40 15 20 1\n";
  const std::string channel = "channel Si ka 1 TAP 27667 28167 27167 off 14 3\n";
  const std::string data = "line 1 good 2026-02-28 09:00:00 20 ";
  const std::string standards = program + "STANDARD.MDB";
  const Case cases[] = {
      // The text of a statement.
      {run + "sample unknown 1 1 \"O\"Brien\"\n", "MakeRun",
       "Line 2: a quote inside a text must be written twice (\"\")"},
      {run + "sample unknown 1 1 \"O\"\"Brien\" \"x\"y\n", "MakeRun",
       "Line 2: a quote inside a text must be written twice (\"\")"},
      // The description as a whole.
      {"", "MakeRun", "Line 1: the description is empty"},
      {"# a comment\n\n", "MakeRun", "Line 2: the description is empty"},
      {"sample unknown 1 1 \"U\"\n", "MakeRun", "Line 1: sample before the run statement"},
      {run + "# no samples\n", "MakeRun", "Line 2: the description has no samples"},
      // Ranges.
      {"run 0.5 20\n", "MakeRun", "Line 1: Faraday factor \"0.5\" is outside 1 to 100000"},
      {"run 100 5000\n", "MakeRun", "Line 1: nominal beam \"5000\" is outside .1 to 1000"},
      {si + "conditions 40 1e30 20 1\n", "MakeRun",
       "Line 3: beam energy \"1e30\" is outside 1 to 100"},
      {si + "conditions 40 0.5 20 1\n", "MakeRun",
       "Line 3: beam energy \"0.5\" is outside 1 to 100"},
      {si + "conditions 95 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"95\" is outside 0 to 90 (both excluded)"},
      {si + "conditions 90 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"90\" is outside 0 to 90 (both excluded)"},
      {si + "conditions 0 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"0\" is outside 0 to 90 (both excluded)"},
      {si + "conditions 40 15 0.01 1\n", "MakeRun",
       "Line 3: beam current \"0.01\" is outside .1 to 1000"},
      {si + "conditions 40 15 20 600\n", "MakeRun",
       "Line 3: beam size \"600\" is outside 0 to 500"},
      {si + "specified O 200\n", "MakeRun", "Line 3: weight percent \"200\" is outside 0 to 100"},
      {si + "specified O -1\n", "MakeRun", "Line 3: weight percent \"-1\" is outside 0 to 100"},
      {si + channel + "line 1 good 2026-02-28 09:00:00 5000 100 10 5 5 5 5\n", "MakeRun",
       "Line 4: beam current \"5000\" is outside .1 to 1000"},
      // Standards the standard database does not hold.
      {run + "sample standard 1 1 \"Nothing\"\n", "MakeRun",
       "Line 2: standard 1 is not in the standard database " + standards},
      {si + "channel Si ka 1 TAP 27667 28167 27167 off 3 3\n", "MakeRun",
       "Line 3: standard 3 is not in the standard database " + standards},
      // Channels the element checks refuse: Si emits no M lines.
      {si + conditions + "channel Si ma 1 TAP 27667 28167 27167 off 14 3\n", "ElementCheckXray",
       "Line 4: No x-ray emission data for Si ma"},
      // Positions beyond the spectrometer's travel (17000 to 90000).
      {si + "channel Si ka 1 TAP 95000 28167 27167 off 14 3\n", "MakeRun",
       "Line 3: on-peak position \"95000\" is beyond the travel of spectrometer 1 (17000 to "
       "90000)"},
      {si + "channel Si ka 1 TAP 27667 28167 16000 off 14 3\n", "MakeRun",
       "Line 3: low off-peak position \"16000\" is beyond the travel of spectrometer 1 (17000 to "
       "90000)"},
      // Counts that do not fit the program's 32-bit counts.
      {si + channel + data + "1e300 10 5 5 5 5\n", "MakeRun", "Line 4: Overflow", MsgKind::Error},
      {si + channel + data + "3e38 1e-3 5 5 5 5\n", "MakeRun", "Line 4: Overflow", MsgKind::Error},
  };
  for (const Case& c : cases) {
    ExpectError([&] { MakeRun(ParseRunDescription(c.text), path); }, c.title, c.message, c.kind);
    EXPECT_FALSE(std::filesystem::exists(path)) << c.message;
  }
}

TEST_F(RunBuilder, ALineTheBeamCannotExciteIsRefusedByTheElementCheck) {
  // The Fe K edge lies at 7.11 keV: at 5 kV the overvoltage is about 0.7.
  const std::string text =
      "run 100 20\nsample standard 26 1 \"Fe\"\nconditions 40 5 20 1\n"
      "channel Fe ka 2 LIF 48100 48600 47600 off 26 3\n";
  try {
    ParseRunDescription(text);
    ADD_FAILURE() << "accepted";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "ElementCheckXray");
    EXPECT_TRUE(e.Text().starts_with("Line 4: Error: Overvoltage of Fe ka, edge energy "))
        << e.Text();
    EXPECT_NE(e.Text().find("Please increase the operating voltage"), std::string::npos);
  }
  // Conditions given after the channel are checked with it: the line named
  // is the one that made the channel unexcitable.
  const std::string later =
      "run 100 20\nsample standard 26 1 \"Fe\"\n"
      "channel Fe ka 2 LIF 48100 48600 47600 off 26 3\nconditions 40 5 20 1\n";
  try {
    ParseRunDescription(later);
    ADD_FAILURE() << "accepted";
  } catch (const OrvaneError& e) {
    EXPECT_TRUE(e.Text().starts_with("Line 4: Error: Overvoltage of Fe ka")) << e.Text();
  }
}

TEST_F(RunBuilder, ARunWithMoreStandardsThanTheSampleListHoldsIsRefusedAtItsFirstExtraStandard) {
  // 49 distinct standards from the standard database (201 to 249); the
  // program's sample list holds 48.
  std::string text = "run 100 20\n";
  for (int n = 201; n <= 249; ++n) text += "sample standard " + std::to_string(n) + " 1 \"S\"\n";
  const RunDescription run = ParseRunDescription(text);
  ExpectError([&] { MakeRun(run, path); }, "DataGetMDBIndex",
              "Line 50: Too many standards in " + path, MsgKind::Warning);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_FALSE(std::filesystem::exists(path + ".part.check"));

  // 48 build and open.
  text.resize(text.rfind("sample"));
  MakeRun(ParseRunDescription(text), path);
  OpenRun(path);
  EXPECT_EQ(SampleList().NumberOfStandards, 48);
}

TEST_F(RunBuilder, ADoubledQuoteInATextIsOneQuote) {
  const std::string text =
      "run 100 20\nsample unknown 1 1 \"O\"\"Brien\" \"the \"\"best\"\" grain\"\n"
      "specified O 100\n";
  MakeRun(ParseRunDescription(text), path);
  OpenRun(path);
  EXPECT_EQ(SampleList().SampleNames[1], "O\"Brien");
  EXPECT_EQ(SampleList().SampleDescriptions[1], "the \"best\" grain");
}

TEST_F(RunBuilder, AFaultInTheProgramFolderNamesItsFile) {
  const std::string copy = folder.Path("program") + "/";
  std::filesystem::copy(
      program, copy,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_symlinks);
  { std::ofstream(copy + "MOTORS.DAT") << "\"Spec1\" \"x\"\n"; }
  try {
    MakeRunLoadProgramFolder(copy);
    ADD_FAILURE() << "accepted";
  } catch (const OrvaneError& e) {
    EXPECT_NE(e.Text().find(copy + "MOTORS.DAT"), std::string::npos) << e.Text();
  }
  std::filesystem::remove(copy + "STANDARD.MDB");
  std::filesystem::copy_file(program + "MOTORS.DAT", copy + "MOTORS.DAT",
                             std::filesystem::copy_options::overwrite_existing);
  try {
    MakeRunLoadProgramFolder(copy);
    ADD_FAILURE() << "accepted";
  } catch (const OrvaneError& e) {
    EXPECT_NE(e.Text().find(copy + "STANDARD.MDB"), std::string::npos) << e.Text();
  }
}

TEST_F(RunBuilder, AFailedBuildLeavesNoFileAndAnEarlierOneUntouched) {
  { std::ofstream(path) << "earlier run"; }
  RunDescription run = ParseRunDescription(kGood);
  run.Samples[1].Order[1] = 0;  // the second sample is refused by the writer
  ExpectError([&] { MakeRun(run, path); }, "DataReplaceAddSample",
              "Order  0 in Olivine, grain 3 is invalid", MsgKind::Warning);
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "earlier run");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_EQ(Services().ProbeDataFile, "");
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
