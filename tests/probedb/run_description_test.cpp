#include "run-description/run_description.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "file_text.h"
#include "fixture_run.h"
#include "probedb/data_man.h"
#include "probedb/file_info.h"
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
man 0 14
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
  // The MAN channel's standards are the run's MAN rows of its key.
  DataMAN(1, s);
  EXPECT_EQ(s.MANStdAssign(1, 2), 14);
  EXPECT_EQ(s.MANStdAssign(2, 2), 0);
  EXPECT_EQ(s.MANLinearFitOrder[2], 0);
  EXPECT_EQ(s.OnCount(1, 2), 600.0f);
  EXPECT_EQ(s.Symbol[3], "O");
  EXPECT_EQ(s.ElmPercent[3], 43.5f);
}

// Every channel, analysed or specified, carries its element's default
// oxide; the formulas are those of mineral analysis (SiO2, Al2O3, FeO,
// MgO, CaO, K2O, TiO2, MnO, Cr2O3, NiO, Na2O), and oxygen itself binds no
// oxygen.
TEST_F(RunBuilder, ChannelsCarryTheirElementsOxideAndSamplesTheSettingsBasis) {
  struct Formula {
    const char* symbol;
    int16_t cations, oxygens;
  };
  const Formula formulas[] = {{"Si", 1, 2}, {"Al", 2, 3}, {"Fe", 1, 1}, {"Mg", 1, 1},
                              {"Ca", 1, 1}, {"K", 2, 1},  {"Ti", 1, 2}, {"Mn", 1, 1},
                              {"Cr", 2, 3}, {"Ni", 1, 1}, {"Na", 2, 1}, {"O", 1, 0}};
  std::string text =
      "run 100 20\nsample unknown 1 1 \"Glass\"\nconditions 40 15 20 1\n"
      "channel Fe ka 2 LIF 48100 48600 47600 off 26 3\n";
  for (const Formula& f : formulas) text += std::string("specified ") + f.symbol + " 1\n";
  text += "sample unknown 2 1 \"As oxides\"\nbasis oxide\nspecified O 40\n";
  text += "sample unknown 3 1 \"As elements\"\nbasis elemental\nspecified O 40\n";
  MakeRun(ParseRunDescription(text), path);
  OpenRun(path);
  SampleRecord s;
  DataGetMDBSample(1, s);
  EXPECT_EQ(s.OxideOrElemental, 2) << "ZELVORA.INI's OxideOrElemental";
  ASSERT_EQ(s.LastChan, 1 + static_cast<int>(std::size(formulas)));
  EXPECT_EQ(s.NumCat[1], 1) << "the analysed Fe channel";
  EXPECT_EQ(s.NumOxd[1], 1) << "the analysed Fe channel";
  for (std::size_t i = 0; i < std::size(formulas); ++i) {
    const int c = 2 + static_cast<int>(i);
    EXPECT_EQ(s.Symbol[c], formulas[i].symbol);
    EXPECT_EQ(s.NumCat[c], formulas[i].cations) << formulas[i].symbol;
    EXPECT_EQ(s.NumOxd[c], formulas[i].oxygens) << formulas[i].symbol;
  }
  DataGetMDBSample(2, s);
  EXPECT_EQ(s.OxideOrElemental, 1);
  DataGetMDBSample(3, s);
  EXPECT_EQ(s.OxideOrElemental, 2);
}

// The run holds the settings file's default conditions (15 kV, 40 degrees,
// 20 nA, 1 um), which replace the settings' when the run is opened.
TEST_F(RunBuilder, TheRunHoldsTheSettingsDefaultConditions) {
  RunState().DefaultTakeOff = 0;
  RunState().DefaultKiloVolts = 0;
  MakeRunLoadProgramFolder(program);
  MakeRun(ParseRunDescription(kGood), path);
  RunState() = RunOptions{};
  OpenRun(path);
  DataRun(1);
  EXPECT_EQ(RunState().DefaultTakeOff, 40.0f);
  EXPECT_EQ(RunState().DefaultKiloVolts, 15.0f);
  EXPECT_EQ(RunState().DefaultBeamCurrent, 20.0f);
  EXPECT_EQ(RunState().DefaultBeamSize, 1.0f);
}

// The ends of the take-off angle's range, those of the settings file's
// Takeoff, are angles a run can be described with.
TEST_F(RunBuilder, TakeOffAnglesOf1And90DegreesAreTaken) {
  for (const float angle : {1.0f, 90.0f}) {
    std::string text = kGood;
    const std::string from = "conditions 40 ";
    text.replace(text.find(from), from.size(), "conditions " + NumTextPlain(angle) + " ");
    std::filesystem::remove(path);
    MakeRun(ParseRunDescription(text), path);
    OpenRun(path);
    SampleRecord s;
    DataGetMDBSample(1, s);
    EXPECT_EQ(s.TakeOff, angle);
  }
}

// The pulse-height analyser belongs to the channel described before it; a
// channel without one keeps zeros.
TEST_F(RunBuilder, PulseHeightSettingsBelongToTheChannelBeforeThem) {
  const std::string text =
      "run 100 20\nsample unknown 1 1 \"Olivine\"\nconditions 40 15 20 1\n"
      "channel Si ka 1 TAP 27667 28167 27167 off 14 3\n"
      "channel O ka 1 LDE1 39368 39958 38777 off 101 3\n"
      "pha 0.8 3.2 64 1320 diff\n"
      "channel Fe ka 2 LIF 48100 48600 47600 off 26 3\n"
      "pha 0.5 9.5 16 1780 inte\n";
  MakeRun(ParseRunDescription(text), path);
  OpenRun(path);
  SampleRecord s;
  DataGetMDBSample(1, s);
  struct Expected {
    float baseline, window, gain, bias;
    int16_t mode;
  };
  const Expected expected[] = {
      {0, 0, 0, 0, 0}, {0.8f, 3.2f, 64, 1320, 1}, {0.5f, 9.5f, 16, 1780, 0}};
  ASSERT_EQ(s.LastElm, 3);
  for (int c = 1; c <= 3; ++c) {
    const Expected& e = expected[c - 1];
    EXPECT_FLOAT_EQ(s.BaseLine[c], e.baseline) << s.Symbol[c];
    EXPECT_FLOAT_EQ(s.Window[c], e.window) << s.Symbol[c];
    EXPECT_FLOAT_EQ(s.Gain[c], e.gain) << s.Symbol[c];
    EXPECT_FLOAT_EQ(s.Bias[c], e.bias) << s.Symbol[c];
    EXPECT_EQ(s.InteDiffMode[c], e.mode) << s.Symbol[c];
  }
}

// A wavescan's points: the rate at each step, the step's position and the
// wavelength there, 2d sin(theta) with sin(theta) = position / 100000 on
// the program folder's spectrometers (MOTORS.DAT).
TEST_F(RunBuilder, AWavescanHoldsItsPointsPositionsAndWavelengths) {
  const std::string text =
      "run 100 20\nsample wavescan 1 1 \"Scan\"\nconditions 40 15 20 1\n"
      "channel Si ka 1 TAP 27667 28167 27167 off 0 3\n"
      "channel Fe ka 2 LIF 48100 48600 47600 off 0 3\n"
      "point 1 good 2026-12-15 14:00:00 20 27000 400 4 47000 60 4\n"
      "point 2 good 2026-12-15 14:00:05 20 27664 9000 4 48380 1000 4\n";
  MakeRun(ParseRunDescription(text), path);
  OpenRun(path);
  EXPECT_EQ(SampleList().NumberOfWavescans, 1);
  SampleRecord s;
  DataGetMDBSample(1, s);
  EXPECT_EQ(s.Type, 3);
  ASSERT_EQ(s.Datarows, 2);
  struct Point {
    int line, chan;
    float position, rate;
    double wavelength;  // angstrom
  };
  // 25.757 x 0.27664 = 7.1254 angstrom, Si Ka; 4.0267 x 0.48380 = 1.9481.
  const Point points[] = {{1, 1, 27000, 100, 25.757 * 0.27},
                          {1, 2, 47000, 15, 4.0267 * 0.47},
                          {2, 1, 27664, 2250, 7.12542},
                          {2, 2, 48380, 250, 4.0267 * 0.4838}};
  for (const Point& p : points) {
    SCOPED_TRACE(testing::Message() << "line " << p.line << " channel " << p.chan);
    EXPECT_EQ(s.HiCount(p.line, p.chan), p.position);
    EXPECT_FLOAT_EQ(s.OnCount(p.line, p.chan), p.rate);
    EXPECT_NEAR(s.LoCount(p.line, p.chan), p.wavelength, 2e-5 * p.wavelength);
    EXPECT_EQ(s.OnCountTime(p.line, p.chan), 4.0f);
  }
  EXPECT_EQ(s.LastWaveCountTime[1], 4.0f);
}

// The file's dates are those of its first and last data lines, not the
// build's, so that a description always gives the same bytes.
TEST_F(RunBuilder, OneDescriptionGivesTheSameFileDatedByItsLines) {
  const std::string again = folder.Path("again.MDB");
  MakeRun(ParseRunDescription(kGood), path);
  MakeRun(ParseRunDescription(kGood), again);
  EXPECT_TRUE(test::Contents(path) == test::Contents(again)) << "the two builds differ";
  OpenRun(path);
  EXPECT_EQ(FileInfo().FileDateCreated, "2026-12-15 09:00:00");
  EXPECT_EQ(FileInfo().FileLastUpdated, "2026-12-15 11:30:00");
}

// The run's title, user and description go into its File row; opening
// the run reads them back and writes the user and the title to the log
// after an empty line.
TEST_F(RunBuilder, TheFileStatementGivesTheRunItsTitleUserAndDescription) {
  const std::string text = std::string(kGood).insert(
      std::string(kGood).find("\nsample") + 1,
      "file \"Olivine profile, 15 kV\" \"A. O\"\"Brien\" \"Core to rim, grain 3\"\n");
  MakeRun(ParseRunDescription(text), path);
  IOLogFlush();
  ui.log.clear();
  OpenRun(path);
  IOLogFlush();
  EXPECT_EQ(FileInfo().Title, "Olivine profile, 15 kV");
  EXPECT_EQ(FileInfo().UserName, "A. O\"Brien");
  EXPECT_EQ(FileInfo().Description, "Core to rim, grain 3");
  // The log window shows the empty line, the user and the title.
  EXPECT_EQ(ui.log, "\nA. O\"Brien\nOlivine profile, 15 kV\n");
  EXPECT_EQ(SampleList().NumberOfSamples, 2) << "the samples after the statement";
}

// The File row holds only what the description gives: nothing of a run
// opened before the build, whose file information stays in force.
TEST_F(RunBuilder, ARunWithoutAFileStatementHasEmptyTextsWhateverWasOpenBefore) {
  const std::string titled = folder.Path("titled.MDB");
  MakeRun(
      ParseRunDescription("file \"Earlier session\" \"Someone\" \"Notes\"\n" + std::string(kGood)),
      titled);
  OpenRun(titled);
  FileInfo().CustomText1 = "custom";
  MakeRun(ParseRunDescription(kGood), path);
  EXPECT_EQ(FileInfo().Title, "Earlier session") << "the build left the state in force";
  EXPECT_EQ(FileInfo().CustomText1, "custom");
  OpenRun(path);
  EXPECT_EQ(FileInfo().Title, "");
  EXPECT_EQ(FileInfo().UserName, "");
  EXPECT_EQ(FileInfo().Description, "");
  EXPECT_EQ(FileInfo().CustomText1, "");
}

// Texts wider than the File table's columns (64, 64 and 255 characters)
// are cut at a character boundary, never inside a two-byte character, and
// the cut is logged.
TEST_F(RunBuilder, AFileTextWiderThanItsColumnIsCutAtACharacterAndLogged) {
  std::string title, user, description;
  for (int i = 0; i < 70; ++i) title += "\xc3\xa9";  // e acute, two bytes
  user = std::string(64, 'u');                       // fits exactly
  description = std::string(254, 'd') + "\xc3\xa9\xc3\xa9x";
  MakeRun(ParseRunDescription("file \"" + title + "\" \"" + user + "\" \"" + description + "\"\n" +
                              kGood),
          path);
  IOLogFlush();
  EXPECT_NE(ui.log.find("Warning: texts of the run were shortened to the width of their columns "
                        "in " +
                        path + ": Title (64 characters), Description (255 characters)"),
            std::string::npos)
      << ui.log;
  OpenRun(path);
  std::string title64;
  for (int i = 0; i < 64; ++i) title64 += "\xc3\xa9";
  EXPECT_EQ(FileInfo().Title, title64);
  EXPECT_EQ(FileInfo().UserName, user);
  EXPECT_EQ(FileInfo().Description, std::string(254, 'd') + "\xc3\xa9");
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
       "Line 4: count \"-1\" is below 0"},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n" + channel,
       "Line 5: channel after the sample's first data line"},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n" +
           "sample standard 14 2 \"Si\"\n" + channel +
           "line 1 good 2026-02-28 10:00:00 20 1 10 5 5 5 5\n",
       "Line 7: line number 1 is used twice"},
      {sample + "run 1 20\n", "Line 3: run must come once, before the first sample"},
      // The run's title, user and description.
      {run + "file \"T\" \"U\"\nfile \"T\" \"U\"\n",
       "Line 3: file must come once, before the first sample"},
      {sample + "file \"T\" \"U\"\n", "Line 3: file must come once, before the first sample"},
      {run + "file \"T\"\n", "Line 2: expected file \"<title>\" \"<user>\" [\"<description>\"]"},
      {run + "file \"T\" \"U\" \"D\" \"E\"\n",
       "Line 2: expected file \"<title>\" \"<user>\" [\"<description>\"]"},
      {run + "file \"  \" \"U\"\n", "Line 2: the run has no title"},
      // Pulse-height settings, basis and wavescan points.
      {sample + "pha 0.5 9.5 16 1700 inte\n", "Line 3: pha before the sample's first channel"},
      {sample + channel + "pha 0.5 9.5 16 1700 window\n",
       "Line 4: bad analyser mode \"window\" (inte or diff)"},
      {sample + channel + "pha -0.5 9.5 16 1700 inte\n", "Line 4: negative baseline \"-0.5\""},
      {sample + channel + "pha 0.5 9.5 0 1700 inte\n", "Line 4: gain must be above 0, not \"0\""},
      {sample + channel + "pha 0.5 9.5 16 inte\n",
       "Line 4: expected pha <baseline> <window> <gain> <bias> <inte|diff>"},
      {sample + channel + "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n" +
           "pha 0.5 9.5 16 1700 inte\n",
       "Line 5: pha after the sample's first data line"},
      {sample + "basis oxides\n", "Line 3: bad basis \"oxides\" (oxide or elemental)"},
      {sample + channel + "point 1 good 2026-02-28 09:00:00 20 27667 100 4\n",
       "Line 4: point in a sample that is not a wavescan"},
      {run + "sample wavescan 1 1 \"Scan\"\n" + channel +
           "line 1 good 2026-02-28 09:00:00 20 1 10 5 5 5 5\n",
       "Line 4: a wavescan's data are points: point <number> ..."},
      {run + "sample wavescan 1 1 \"Scan\"\n" + channel +
           "point 1 good 2026-02-28 09:00:00 20 27667 100\n",
       "Line 4: expected point <number> <good|bad> <date> <time> <beam> and a position, counts "
       "and count time for each of the sample's 1 channels (9 fields, not 8)"},
      {run + "sample wavescan 1 1 \"Scan\"\n" + channel +
           "point 1 good 2026-02-28 09:00:00 20 95000 100 4\n",
       "Line 4: scan position \"95000\" is beyond the travel of spectrometer 1 (17000 to 90000)"},
      {run + "sample wavescan 1 1 \"Scan\"\n" + channel +
           "point 1 good 2026-02-28 09:00:00 20 27667 100 0\n",
       "Line 4: count time must be above 0, not \"0\""},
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
      // The take-off angle is held to the settings file's Takeoff, 1 to 90.
      {si + "conditions 95 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"95\" is outside 1 to 90 degrees"},
      {si + "conditions 90.01 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"90.01\" is outside 1 to 90 degrees"},
      {si + "conditions 0.5 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"0.5\" is outside 1 to 90 degrees"},
      {si + "conditions 0 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"0\" is outside 1 to 90 degrees"},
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
      // Hydrogen and helium have no line a spectrometer measures: the
      // reader would refuse the run for want of the line's position.
      {si + "channel H ka 1 TAP 27667 28167 27167 off 14 3\n", "MakeRun",
       "Line 3: element \"H\" emits no x-ray line (give it as a specified element)"},
      {si + "channel he ka 1 TAP 27667 28167 27167 off 14 3\n", "MakeRun",
       "Line 3: element \"he\" emits no x-ray line (give it as a specified element)"},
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
      // A position of 0 is no position at all, whatever the travel.
      {si + "channel Si ka 1 TAP 0 28167 27167 off 14 3\n", "MakeRun",
       "Line 3: on-peak position must be above 0, not \"0\""},
      {si + "channel Si ka 1 TAP 27667 0 27167 off 14 3\n", "MakeRun",
       "Line 3: high off-peak position must be above 0, not \"0\""},
      {run + "sample wavescan 1 1 \"Scan\"\n" + channel +
           "point 1 good 2026-02-28 09:00:00 20 0 100 4\n",
       "MakeRun", "Line 4: scan position must be above 0, not \"0\""},
      // Numbers beyond a 32-bit float name their field and value, and the
      // field's range when it has one.
      {si + channel + data + "1e300 10 5 5 5 5\n", "MakeRun",
       "Line 4: count \"1e300\" is too large"},
      {si + "conditions 40 1e300 20 1\n", "MakeRun",
       "Line 3: beam energy \"1e300\" is outside 1 to 100"},
      {si + "conditions -1e300 15 20 1\n", "MakeRun",
       "Line 3: take-off angle \"-1e300\" is outside 1 to 90 degrees"},
      {si + "channel Si ka 1 TAP 27667 28167 27167 off 14 1e300\n", "MakeRun",
       "Line 3: dead time \"1e300\" is outside .1 to 10 microseconds (0 for none)"},
      // A value is quoted by its first 40 characters; a line beyond 65536
      // characters is refused by its number.
      {si + "conditions 40 " + std::string(5000, '7') + " 20 1\n", "MakeRun",
       "Line 3: beam energy \"" + std::string(40, '7') + "...\" is outside 1 to 100"},
      {run + "# " + std::string(65535, '-') + "\n", "MakeRun",
       "Line 2: the line is longer than 65536 characters"},
      {run + "# " + std::string(65534, '-') + "\n", "MakeRun",
       "Line 2: the description has no samples"},
      // A rate the program's 32-bit counts cannot hold.
      {si + channel + data + "3e38 1e-3 5 5 5 5\n", "MakeRun", "Line 4: Overflow", MsgKind::Error},
      // What the reader and the corrections cannot take: a date beyond the
      // year 9999 (a date-time's range), a dead time outside SCALERS.DAT's
      // range, a rate at or beyond the dead-time limit 1 / 3 us (333333 cps).
      {si + channel + "line 1 good 99999999-01-01 09:00:00 20 100 10 5 5 5 5\n", "MakeRun",
       "Line 4: bad date and time \"99999999-01-01 09:00:00\""},
      {si + channel + "line 1 good 10000-01-01 09:00:00 20 100 10 5 5 5 5\n", "MakeRun",
       "Line 4: bad date and time \"10000-01-01 09:00:00\""},
      {si + "channel Si ka 1 TAP 27667 28167 27167 off 14 1e30\n", "MakeRun",
       "Line 3: dead time \"1e30\" is outside .1 to 10 microseconds (0 for none)"},
      {si + "channel Si ka 1 TAP 27667 28167 27167 off 14 0.05\n", "MakeRun",
       "Line 3: dead time \"0.05\" is outside .1 to 10 microseconds (0 for none)"},
      {si + channel + data + "1e38 10 5 5 5 5\n", "MakeRun",
       "Line 4: count \"1e38\" in \"10\" s on the Si ka channel is a rate at or beyond the "
       "counter's dead-time limit (1 / 3 us)"},
      {si + channel + data + "100 10 3333340 10 5 5\n", "MakeRun",
       "Line 4: count \"3333340\" in \"10\" s on the Si ka channel is a rate at or beyond the "
       "counter's dead-time limit (1 / 3 us)"},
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

// A byte-order mark, which editors may put before the first statement, is
// skipped there; anywhere else it stays part of a statement.
TEST_F(RunBuilder, AByteOrderMarkBeforeTheFirstStatementIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  const RunDescription run = ParseRunDescription(mark + kGood);
  ASSERT_EQ(run.Samples.size(), 2u);
  EXPECT_EQ(run.Samples[0].Name, "Si metal");
  const std::string noComment = std::string(kGood).substr(std::string(kGood).find('\n') + 1);
  EXPECT_EQ(ParseRunDescription(mark + noComment).FaradayFactor, 100.0f);
  ExpectError([&] { ParseRunDescription("run 100 20\n" + mark + "sample standard 14 1 \"Si\"\n"); },
              "MakeRun", "Line 2: unknown statement \"" + mark + "sample\"", MsgKind::Warning);
}

// The text as a whole is UTF-8 with LF or CR LF line ends; text that is
// not is refused saying what it is and where. A name holds each character
// in the test, at the edges of the forms UTF-8 allows (the Unicode
// Standard's table of well-formed byte sequences) and just beyond them.
TEST_F(RunBuilder, TextThatIsNotUtf8WithLfLineEndsIsRefusedSayingWhatItIs) {
  const std::string run = "run 100 20\n";
  const auto named = [&](const std::string& name) {
    return run + "sample unknown 1 1 \"" + name + "\"\nspecified O 100\n";
  };
  const std::string notUtf8 = "Line 2: the description is not UTF-8 text (byte ";
  const std::string utf16 = "Line 1: the description is UTF-16 text; descriptions are UTF-8 text";
  const std::string crAlone =
      "the line ends in a carriage return alone (CR); lines end in LF or CR LF";
  // UTF-16 of text: each character's low byte, then (little-endian) or
  // before it (big-endian) a NUL.
  const auto utf16Of = [](const std::string& text, bool littleEndian) {
    std::string out;
    for (const char c : text) out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      // The name begins in column 21 of line 2.
      {"a continuation byte alone", named("\x80"), notUtf8 + "0x80 in column 21)"},
      {"a lead byte of an overlong pair", named("\xC1\xBF"), notUtf8 + "0xC1 in column 21)"},
      {"an overlong triple", named("\xE0\x9F\xBF"), notUtf8 + "0xE0 in column 21)"},
      {"a surrogate", named("\xED\xA0\x80"), notUtf8 + "0xED in column 21)"},
      {"an overlong quadruple", named("\xF0\x8F\xBF\xBF"), notUtf8 + "0xF0 in column 21)"},
      {"beyond U+10FFFF", named("\xF4\x90\x80\x80"), notUtf8 + "0xF4 in column 21)"},
      {"a lead byte beyond any", named("\xF5\x80\x80\x80"), notUtf8 + "0xF5 in column 21)"},
      {"a pair cut short", named(std::string("\xC3") + "a"), notUtf8 + "0xC3 in column 21)"},
      {"a quadruple cut short", named("\xF0\x9F\x94"), notUtf8 + "0xF0 in column 21)"},
      // Columns count characters, not bytes.
      {"after two characters of two bytes", named("\xC3\xA9\xC3\xA9\xFF"),
       notUtf8 + "0xFF in column 23)"},
      {"the text's last byte", run + "# \xE2\x82",
       "Line 2: the description is not UTF-8 text (byte 0xE2 in column 3)"},
      {"UTF-16 little-endian without a mark", utf16Of(kGood, true), utf16},
      {"UTF-16 big-endian without a mark", utf16Of(run, false), utf16},
      {"UTF-16 of a single character", utf16Of("r", true), utf16},
      // A NUL byte in UTF-8 text is shown where it stands.
      {"a NUL byte in the first statement", "r" + std::string(1, '\0') + "un 100 20\n",
       "Line 1: unknown statement \"r\\x00un\""},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + std::string(kGood),
       "Line 1: a second byte-order mark (U+FEFF) follows the first; a description may begin "
       "with one"},
      {"CR line ends in the first two lines", "# note\rrun 100 20\rsample unknown 1 1 \"A\"\n",
       "Line 1: " + crAlone},
      {"a CR line end after LF lines", run + "sample unknown 1 1 \"A\"\rspecified O 100\n",
       "Line 2: " + crAlone},
      {"CR line ends throughout", "run 100 20\rsample unknown 1 1 \"A\"\r",
       "Line 1: the description's lines end in a carriage return alone (CR); lines end in LF or "
       "CR LF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectError([&] { ParseRunDescription(c.text); }, "MakeRun", c.message, MsgKind::Warning);
  }

  // The first and last character of each length, and carriage returns that
  // end no line before another.
  const std::string names[] = {"\xC2\x80",         "\xDF\xBF",         "\xE0\xA0\x80",
                               "\xED\x9F\xBF",     "\xEE\x80\x80",     "\xEF\xBF\xBF",
                               "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "Si m\xC3\xA9tal"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const RunDescription parsed = ParseRunDescription(named(name));
    ASSERT_EQ(parsed.Samples.size(), 1u);
    EXPECT_EQ(parsed.Samples[0].Name, name);
  }
  EXPECT_EQ(ParseRunDescription(named("A") + "\r\r\n\r").Samples.size(), 1u);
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

// A default the settings file gives outside the range the settings reader
// accepts is refused with the file's name.
TEST_F(RunBuilder, ADefaultOutsideItsRangeInTheSettingsFileIsRefused) {
  const std::string copy = folder.Path("program") + "/";
  std::filesystem::copy(
      program, copy,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_symlinks);
  const std::string ini = test::Contents(program + "ZELVORA.INI");
  struct Case {
    const char *from, *to, *message;
  };
  const Case cases[] = {
      {"OxideOrElemental=2", "OxideOrElemental=3", "OxideOrElemental \"3\" is outside 1 to 2"},
      {"KiloVolts=15", "KiloVolts=0", "KiloVolts \"0\" is outside 1 to 100"},
      {"Takeoff=40", "Takeoff=95", "Takeoff \"95\" is outside 1 to 90"},
  };
  for (const Case& c : cases) {
    std::string changed = ini;
    const std::size_t at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    changed.replace(at, std::strlen(c.from), c.to);
    { std::ofstream(copy + "ZELVORA.INI", std::ios::binary) << changed; }
    ExpectError([&] { MakeRunLoadProgramFolder(copy); }, "MakeRun",
                std::string(c.message) + " in " + copy + "ZELVORA.INI", MsgKind::Warning);
  }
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

// The names in the test's folder.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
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
  EXPECT_EQ(FolderNames(folder.Path("")), std::vector<std::string>{"made.MDB"});
  EXPECT_EQ(Services().ProbeDataFile, "");
}

TEST_F(RunBuilder, WithoutReplaceAnExistingFileIsRefusedAndKept) {
  { std::ofstream(path) << "earlier run"; }
  const RunDescription run = ParseRunDescription(kGood);
  ExpectError([&] { MakeRun(run, path, false); }, "MakeRun", path + " already exists",
              MsgKind::Warning);
  EXPECT_EQ(test::Contents(path), "earlier run");
  EXPECT_EQ(FolderNames(folder.Path("")), std::vector<std::string>{"made.MDB"});
  MakeRun(run, path, true);
  OpenRun(path);
  EXPECT_EQ(SampleList().NumberOfSamples, 2);
  std::filesystem::remove(path);
  MakeRun(run, path, false);
  OpenRun(path);
  EXPECT_EQ(SampleList().NumberOfSamples, 2);
}

// A build killed at random moments: whatever it leaves in the folder, the
// program opens no file but a finished run (every sample), and the output's
// name holds either nothing or that run, never a file that does not open.
// The child builds in a process of its own and is sent SIGKILL after a
// random delay within the build's duration.
TEST_F(RunBuilder, AKilledBuildLeavesNothingThatOpensWithPartOfTheRun) {
  std::string text = "run 100 20\n";
  constexpr int kSamples = 40;
  for (int n = 1; n <= kSamples; ++n) {
    text += "sample standard 14 " + std::to_string(n) + " \"Si\"\nconditions 40 15 20 1\n" +
            "channel Si ka 1 TAP 27667 28167 27167 off 14 3\n";
    for (int l = 1; l <= 5; ++l)
      text +=
          "line " + std::to_string(5 * n + l) + " good 2026-12-15 09:00:00 20 1000 10 5 5 5 5\n";
  }
  const RunDescription run = ParseRunDescription(text);
  const auto build = [&](long delay) {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
      int code = 1;
      try {
        MakeRun(run, path);
        code = 0;
      } catch (...) {
      }
      _exit(code);
    }
    if (delay >= 0) {
      usleep(static_cast<useconds_t>(delay));
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
  };
  const auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(build(-1));
  const long duration = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count());
  std::filesystem::remove(path);
  std::mt19937 random(20261216);
  std::uniform_int_distribution<long> when(0, duration);
  int killed = 0, leftBehind = 0;
  for (int trial = 0; trial < 30; ++trial) {
    killed += build(when(random)) ? 1 : 0;
    for (const std::string& name : FolderNames(folder.Path(""))) {
      const std::string file = folder.Path(name);
      if (file != path) ++leftBehind;
      bool opens = false;
      try {
        OpenRun(file);
        opens = true;
        EXPECT_EQ(SampleList().NumberOfSamples, kSamples) << name;
      } catch (const OrvaneError&) {
      }
      // The run is finished before it takes the output's name.
      EXPECT_TRUE(opens || file != path) << name << " does not open";
    }
    for (const std::string& name : FolderNames(folder.Path("")))
      std::filesystem::remove(folder.Path(name));
  }
  std::cout << killed << " of 30 builds killed, " << leftBehind << " files left behind\n";
  EXPECT_GT(killed, 0);
  // The next build of the output removes what killed ones left beside it.
  for (int trial = 0; trial < 3; ++trial) build(when(random));
  MakeRun(run, path);
  EXPECT_EQ(FolderNames(folder.Path("")), std::vector<std::string>{"made.MDB"});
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
