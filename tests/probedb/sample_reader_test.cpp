#include "probedb/sample_reader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/log.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "query_db.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

class ExampleRun : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    FixtureRun run(folder.Path("run.MDB"), 6.09f);
    WriteExampleRun(run);
    OpenRun(run.Path());
    DataRun(1);
  }
  SampleRecord sample;
};

TEST_F(ExampleRun, ListsEverySampleRowWithItsTypeAndGoodData) {
  const SampleListState& s = SampleList();
  EXPECT_EQ(s.NumberOfSamples, 5);
  EXPECT_EQ(s.NumberOfUnknowns, 1);
  EXPECT_EQ(s.NumberOfWavescans, 1);
  EXPECT_EQ(s.LastLineNumber, 10);
  const int16_t numbers[] = {101, 106, 1, 101, 1};
  const int16_t types[] = {1, 1, 2, 1, 3};
  const int16_t sets[] = {1, 1, 1, 2, 1};
  const Flag noGood[] = {kFalse, kTrue, kFalse, kTrue, kFalse};
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(s.SampleNumbers[r], numbers[r - 1]) << r;
    EXPECT_EQ(s.SampleTypes[r], types[r - 1]) << r;
    EXPECT_EQ(s.SampleSets[r], sets[r - 1]) << r;
    EXPECT_EQ(s.SampleNoGoodData[r], noGood[r - 1]) << r;
  }
  EXPECT_EQ(s.SampleNames[3], "Olivine grain 1");
  EXPECT_EQ(s.SampleDescriptions[3], "Core");
}

TEST_F(ExampleRun, TheOpenedFileIsTheProbeDatabaseEverywhere) {
  EXPECT_EQ(Services().ProbeDataFile, folder.Path("run.MDB"));
  EXPECT_EQ(Services().ProbeDataFile, folder.Path("run.MDB"));
}

TEST_F(ExampleRun, ListsEachRunStandardOnceInTableOrder) {
  const SampleListState& s = SampleList();
  ASSERT_EQ(s.NumberOfStandards, 2);
  EXPECT_EQ(s.StandardNumbers[1], 101);
  EXPECT_EQ(s.StandardNames[1], "SiO2");
  EXPECT_EQ(s.StandardDescriptions[1], "Quartz in mount A");
  EXPECT_EQ(s.StandardNumbers[2], 106);
}

TEST_F(ExampleRun, ListTextsCarryTheAsteriskWithoutGoodData) {
  EXPECT_EQ(SampleGetString(1), "St  101 Set   1 SiO2");
  EXPECT_EQ(SampleGetString(2), "St  106 Set   1 * Fe2O3");
  EXPECT_EQ(SampleGetString(3), "Un    1  Olivine grain 1");
  EXPECT_EQ(SampleGetString(5), "Wa    1  Fe scan");
  EXPECT_EQ(SampleGetString(0), "");
}

TEST_F(ExampleRun, FindsRowsByNumberTypeAndSet) {
  EXPECT_EQ(SampleGetRow(101, 1, 2), 4);
  EXPECT_EQ(SampleGetRow(1, 2, 1), 3);
  EXPECT_EQ(SampleGetRow(101, 1, 3), 0);
  EXPECT_EQ(SampleGetLast(1), 4);
  EXPECT_EQ(SampleGetLast(4), 5);
}

TEST_F(ExampleRun, ReadsTheUnknownsChannelsLinesAndCounts) {
  DataGetMDBSample(3, sample);
  EXPECT_EQ(sample.Number, 1);
  EXPECT_EQ(sample.Type, 2);
  EXPECT_EQ(sample.Name, "Olivine grain 1");
  EXPECT_FLOAT_EQ(sample.KiloVolts, 15.0f);
  EXPECT_FLOAT_EQ(sample.BeamSize, 1.0f);
  EXPECT_EQ(sample.LastElm, 2);
  EXPECT_EQ(sample.LastChan, 3);
  EXPECT_EQ(sample.Symbol[1], "Si");
  EXPECT_EQ(sample.Xray[2], "ka");
  EXPECT_EQ(sample.Crystal[2], "LIF");
  EXPECT_EQ(sample.Motor[1], 1);
  EXPECT_EQ(sample.StdAssign[2], 106);
  EXPECT_FLOAT_EQ(sample.Crystal2d[1], 25.757f);
  EXPECT_FLOAT_EQ(sample.DeadTime[2], 2.5e-6f);
  EXPECT_EQ(sample.Symbol[3], "O");
  EXPECT_FLOAT_EQ(sample.ElmPercent[3], 43.5f);

  EXPECT_EQ(sample.Datarows, 3);
  EXPECT_EQ(sample.GoodDatarows, 2);
  EXPECT_EQ(sample.LineNumber[1], 7);
  EXPECT_EQ(sample.LineNumber[3], 9);
  EXPECT_EQ(sample.LineStatus[3], 0);
  EXPECT_DOUBLE_EQ(sample.DateTime[2], 46000.51);
  EXPECT_FLOAT_EQ(sample.StagePositions(2, 1), 12.5f);
  EXPECT_FLOAT_EQ(sample.StagePositions(2, 2), -3.25f);

  // Counts and count times as stored, by line and channel.
  EXPECT_FLOAT_EQ(sample.OnCount(1, 1), 1501.0f);
  EXPECT_FLOAT_EQ(sample.HiCount(2, 1), 22.0f);
  EXPECT_FLOAT_EQ(sample.LoCount(3, 2), 11.0f);
  EXPECT_FLOAT_EQ(sample.OnCountTime(3, 2), 20.0f);
  EXPECT_FLOAT_EQ(sample.HiCountTime(1, 1), 5.0f);
  EXPECT_FLOAT_EQ(sample.LoCountTime(2, 2), 10.0f);
  EXPECT_EQ(sample.UnknownMaxCount(1, 2), 100000000);
}

TEST_F(ExampleRun, DividesBeamReadingsByTheFaradayFactor) {
  ASSERT_FLOAT_EQ(RunState().FaradayCountsToCurrentFactor, 100.0f);
  DataGetMDBSample(3, sample);
  // Stored 2010, 1990, 2020 and 2012, 1992, 2021 hundredths of a nanoampere.
  EXPECT_FLOAT_EQ(sample.OnBeamCount[1], 20.10f);
  EXPECT_FLOAT_EQ(sample.OnBeamCount[2], 19.90f);
  EXPECT_FLOAT_EQ(sample.OnBeamCount[3], 20.20f);
  EXPECT_FLOAT_EQ(sample.HiBeamCount[1], 20.12f);
  EXPECT_FLOAT_EQ(sample.HiBeamCount[3], 20.21f);
  EXPECT_FLOAT_EQ(sample.OnBeamCountsArray(2, 1), 20.02f);
  EXPECT_FLOAT_EQ(sample.OnBeamCountsArray(3, 2), 19.97f);
  EXPECT_FLOAT_EQ(RunState().NominalBeam, 20.0f);
}

TEST_F(ExampleRun, AFaradayFactorOfZeroCountsAsOne) {
  RunState().FaradayCountsToCurrentFactor = 0;
  DataGetMDBSample(3, sample);
  EXPECT_FLOAT_EQ(sample.OnBeamCount[1], 2010.0f);
}

TEST_F(ExampleRun, DerivesTheLoadFlags) {
  DataGetMDBSample(3, sample);
  EXPECT_EQ(sample.AllMANFlag, kFalse);
  EXPECT_EQ(sample.AnyMANFlag, kFalse);
  EXPECT_EQ(sample.AnyFixedFlag, kFalse);
  EXPECT_EQ(sample.AnyIntegratedFlag, kFalse);
  EXPECT_EQ(sample.CorData.Rows(), MAXROW);
  EXPECT_EQ(sample.CorData.Cols(), MAXCHAN1);
}

TEST_F(ExampleRun, LoadsTheLastUnknown) {
  DataGetLastSample(2, sample);
  EXPECT_EQ(sample.Name, "Olivine grain 1");
  DataGetLastSample(0, sample);
  EXPECT_EQ(sample.Name, "SiO2");
  EXPECT_EQ(sample.Set, 2);
}

TEST_F(ExampleRun, RefusesARowOfZeroAndARowThatIsNotStored) {
  ExpectError([&] { DataGetMDBSample(0, sample); }, "DataGetMDBSampleOnly", "Sample row is zero",
              MsgKind::Warning);
  SampleList().SampleNumbers[6] = 7;
  SampleList().SampleNames[6] = "Gone";
  ExpectError([&] { DataGetMDBSample(6, sample); }, "DataGetMDBSampleOnly",
              "Sample  7 Gone was not found in " + folder.Path("run.MDB"), MsgKind::Warning);
}

TEST_F(ExampleRun, RefusesToReadWithoutAnOpenDatabase) {
  Services().ProbeDataFile = "";
  ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSampleOnly",
              "Probe database file name is blank", MsgKind::Warning);
}

class BrokenRows : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("broken.MDB");
  }
  // A run of one unknown (number 12, "Basalt") with one Si channel and one
  // line, with the given extra rows, then the line's counts of the channel.
  // Its channels stand on spectrometers that hold their crystals (TAP on 1,
  // LIF on 2): the run has no fixed spectrometer.
  void Write(const std::function<void(FixtureRun&)>& extra, float version = 6.09f) {
    FixtureRun run(path, version);
    run.AddSample(1, 12, 1, 2, "Basalt");
    run.AddChannel(1, 1, "Si", "ka", 1, "TAP");
    run.AddLine(1, 1, 1, -1, 20.0f, 20.0f, 46000.0);
    extra(run);
    run.AddCount(1, 1, 1, 1000, 10, 10, 10, 10, 10);
    run.Close();
    OpenRun(path);
  }
  // Flags the Si channel as an integrated-intensity channel in the file.
  void FlagTheChannelIntegrated() {
    db::Database d = db::Database::Open(path, false, false);
    db::Recordset rs = d.Select("Element", {db::Eq("ElementToRow", 1)});
    rs.Edit();
    rs.Set("IntegratedIntensitiesUseIntegratedFlag", kTrue);
    rs.Update();
  }
  std::string path;
  SampleRecord sample;
};

TEST_F(BrokenRows, RefuseChannelsLinesAndScanPointsOutsideTheirRanges) {
  struct Case {
    const char* what;
    std::function<void(FixtureRun&)> rows;
    const char* title;
    std::string text;
    std::string detail = "";  // after the path: the table, column and value
  };
  const std::vector<Case> cases = {
      {"element channel 41", [](FixtureRun& r) { r.AddChannel(1, 41, "Fe", "ka", 2, "LIF"); },
       "DataGetMDBSampleOnly", " has an invalid element channel in ",
       " (ElementOrder 41 of a row of table Element, outside 1 to 40)"},
      {"data line 51", [](FixtureRun& r) { r.AddLine(1, 51, 2, -1, 20, 20, 46000); },
       "DataGetMDBSampleOnly", " has an invalid sample row in ",
       " (LineOrder 51 of a row of table Line, outside 1 to 50)"},
      {"count channel 41", [](FixtureRun& r) { r.AddCount(1, 1, 41, 1, 1, 1, 1, 1, 1); },
       "DataGetMDBSample", " has an invalid element channel in ",
       " (ElementOrder 41 of a row of table Count, outside 1 to 40)"},
      {"count line 0", [](FixtureRun& r) { r.AddCount(1, 0, 1, 1, 1, 1, 1, 1, 1); },
       "DataGetMDBSample", " has an invalid sample row in ",
       " (LineOrder 0 of a row of table Count, outside 1 to 50)"},
      {"count line 99", [](FixtureRun& r) { r.AddCount(1, 99, 1, 1, 1, 1, 1, 1, 1); },
       "DataGetMDBSample", " has an invalid sample row in ",
       " (LineOrder 99 of a row of table Count, outside 1 to 50)"},
      {"scan of a line the sample does not have",
       [](FixtureRun& r) {
         r.Add("Inte", {{"InteToRow", 1},
                        {"InteLineOrder", 2},
                        {"InteElementOrder", 1},
                        {"InteInteOrder", 1}});
       },
       "DataGetMDBSample", " has an invalid sample row in ",
       " (InteLineOrder 2 of a row of table Inte, outside 1 to 1)"},
      {"scan of a channel the sample does not analyse",
       [](FixtureRun& r) {
         r.Add("Inte", {{"InteToRow", 1},
                        {"InteLineOrder", 1},
                        {"InteElementOrder", 2},
                        {"InteInteOrder", 1}});
       },
       "DataGetMDBSample", " has an invalid element channel in ",
       " (InteElementOrder 2 of a row of table Inte, outside 1 to 1)"},
      {"scan point 0",
       [](FixtureRun& r) {
         r.Add("Inte", {{"InteToRow", 1},
                        {"InteLineOrder", 1},
                        {"InteElementOrder", 1},
                        {"InteInteOrder", 0}});
       },
       "DataGetMDBSample", " has an invalid sample increment in "},
      {"scan of a channel not integrated",
       [](FixtureRun& r) {
         r.Add("Inte", {{"InteToRow", 1},
                        {"InteLineOrder", 1},
                        {"InteElementOrder", 1},
                        {"InteInteOrder", 1}});
       },
       "DataGetMDBSample", " channel  1 is not flagged as an integrated intensity channel in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    Write(c.rows);
    ExpectError([&] { DataGetMDBSample(1, sample); }, c.title,
                "Sample  12 Basalt" + c.text + path + c.detail, MsgKind::Warning);
  }
}

// Two Line rows at one line order share that order's Count rows: neither
// line's counts can be told apart, and both would count as data lines (two
// at 1000 cps averaged 500). The sample is refused, naming it.
TEST_F(BrokenRows, TwoDataLinesAtOneLineOrderRefuseTheSample) {
  Write([](FixtureRun& r) {
    r.AddLine(1, 1, 2, -1, 20.0f, 20.0f, 46000.1);
    r.AddCount(1, 1, 1, 1000, 10, 10, 10, 10, 10);
  });
  const std::string text = "Sample  12 Basalt has two data lines at line order 1 in " + path;
  ExpectError([&] { DataGetMDBSampleOnly(1, sample); }, "DataGetMDBSampleOnly", text,
              MsgKind::Warning);
  ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSampleOnly", text, MsgKind::Warning);
}

// Line orders 1 and 3 (the line at 2 deleted from the file), with counts
// and a scan at both: every reader takes the lines 1 to Datarows (2), so
// the line at 3 would be in no plot. The sample is refused, naming the
// line left out; another sample of the run still reads.
TEST_F(BrokenRows, LineOrdersWithAGapRefuseTheSampleNamingTheLineLeftOut) {
  Write([](FixtureRun& r) {
    r.AddLine(1, 3, 3, -1, 20.0f, 20.0f, 46000.2);
    r.AddCount(1, 3, 1, 1000, 10, 10, 10, 10, 10);
    r.Add("Inte", {{"InteToRow", 1},
                   {"InteLineOrder", 3},
                   {"InteElementOrder", 1},
                   {"InteInteOrder", 1},
                   {"IntePositions", 100.0f},
                   {"InteIntensities", 7.0f},
                   {"InteCountTimes", 2.0f}});
    r.AddSample(2, 13, 1, 2, "Gabbro");
    r.AddChannel(2, 1, "Si", "ka", 1, "TAP");
    r.AddLine(2, 1, 4, -1, 20.0f, 20.0f, 46000.3);
    r.AddCount(2, 1, 1, 2000, 10, 10, 10, 10, 10);
  });
  FlagTheChannelIntegrated();
  const std::string text =
      "Sample  12 Basalt has 2 data lines whose line orders are not 1 to 2 (line 3 at line order "
      "3) in " +
      path;
  ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSampleOnly", text, MsgKind::Warning);
  DataGetMDBSample(2, sample);
  EXPECT_EQ(sample.Datarows, 1);
  EXPECT_FLOAT_EQ(sample.OnCount(1, 1), 2000.0f);
}

// Every reader of a record takes its channels 1 to LastElm: channels at
// orders 1, 3 and 4 (the one at 2 gone, as a hand edit leaves them) would
// leave the channel at 4 out of every plot, and two channels at one order
// would share its counts. The sample is refused, naming the order; another
// sample of the run still reads.
TEST_F(BrokenRows, ElementOrdersThatCannotBePlacedRefuseTheSampleNamingTheOrder) {
  struct Case {
    const char* what;
    std::function<void(FixtureRun&)> rows;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a gap at order 2",
       [](FixtureRun& r) {
         r.AddChannel(1, 3, "Fe", "ka", 2, "LIF");
         r.AddChannel(1, 4, "Mg", "ka", 1, "TAP");
       },
       " has 3 element channels whose element orders are not 1 to 3 (none at element order 2, "
       "Mg ka at element order 4) in "},
      {"a gap before a specified element",
       [](FixtureRun& r) { r.AddChannel(1, 3, "O", "", 0, ""); },
       " has 2 element channels whose element orders are not 1 to 2 (none at element order 2, "
       "O at element order 3) in "},
      {"two channels at order 2",
       [](FixtureRun& r) {
         r.AddChannel(1, 2, "Fe", "ka", 2, "LIF");
         r.AddChannel(1, 2, "Mg", "ka", 1, "TAP");
       },
       " has two element channels at element order 2 in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    Write([&](FixtureRun& r) {
      c.rows(r);
      r.AddSample(2, 13, 1, 2, "Gabbro");
      r.AddChannel(2, 1, "Si", "ka", 1, "TAP");
      r.AddLine(2, 1, 4, -1, 20.0f, 20.0f, 46000.3);
      r.AddCount(2, 1, 1, 2000, 10, 10, 10, 10, 10);
    });
    const std::string text = "Sample  12 Basalt" + c.text + path;
    ExpectError([&] { DataGetMDBSampleOnly(1, sample); }, "DataGetMDBSampleOnly", text,
                MsgKind::Warning);
    ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSampleOnly", text,
                MsgKind::Warning);
    DataGetMDBSample(2, sample);
    EXPECT_FLOAT_EQ(sample.OnCount(1, 1), 2000.0f);
  }
}

// EDS weight percents are kept only where they were stored: a sample may
// hold them for some lines and channels, and reads with the others 0.
TEST_F(BrokenRows, EDSWeightPercentsOfSomeLinesAndChannelsRead) {
  Write([](FixtureRun& r) {
    r.AddChannel(1, 2, "Fe", "ka", 2, "LIF");
    r.AddLine(1, 2, 2, -1, 20.0f, 20.0f, 46000.1);
    r.AddCount(1, 1, 2, 500, 10, 10, 10, 10, 10);
    r.AddCount(1, 2, 1, 1100, 10, 10, 10, 10, 10);
    r.AddCount(1, 2, 2, 550, 10, 10, 10, 10, 10);
    r.Add("EDS",
          {{"EDSToRow", 1}, {"LineOrder", 2}, {"ElementOrder", 1}, {"WeightPercent", 46.5f}});
  });
  ASSERT_EQ(ExecDirect(path, "UPDATE Sample SET EDSWeightPercentsFlags = -1"), SQLITE_OK);
  DataGetMDBSample(1, sample);
  ASSERT_EQ(sample.WeightPercent.Rows(), MAXROW);
  EXPECT_FLOAT_EQ(sample.WeightPercent(2, 1), 46.5f);
  EXPECT_FLOAT_EQ(sample.WeightPercent(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(sample.WeightPercent(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(sample.OnCount(2, 2), 550.0f);
}

TEST_F(BrokenRows, ANullNumberNamesItsPlaceTableAndColumn) {
  Write([](FixtureRun& r) { r.AddCount(1, 1, 1, 1, 1, 1, 1, 1, 1, {{"HiCount", db::Value()}}); });
  ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSample",
              "Sample  12 Basalt, line  1, channel  1 (Si ka): Invalid use of Null (column "
              "HiCount of table Count in " +
                  path + ")",
              MsgKind::Error);
}

TEST_F(BrokenRows, ANullInTheSampleListNamesItsColumnToo) {
  FixtureRun run(path, 6.09f);
  run.AddSample(1, 12, 1, 2, "Basalt", {{"Sets", db::Value()}});
  run.Close();
  ExpectError([&] { DataGetMDBIndex(path); }, "DataGetMDBIndex",
              "Invalid use of Null (column Sets of table Sample in " + path + ")", MsgKind::Error);
}

TEST_F(BrokenRows, ScanPointsAreHeldPerLineAndChannel) {
  Write([](FixtureRun& r) {
    for (int16_t k : {1, 2, 5}) {
      r.Add("Inte", {{"InteToRow", 1},
                     {"InteLineOrder", 1},
                     {"InteElementOrder", 1},
                     {"InteInteOrder", k},
                     {"IntePositions", 100.0f * k},
                     {"InteIntensities", 10 * k},
                     {"InteCountTimes", 2.0f}});
    }
  });
  FlagTheChannelIntegrated();
  DataGetMDBSample(1, sample);
  EXPECT_EQ(sample.AnyIntegratedFlag, kTrue);
  EXPECT_EQ(sample.InteNumberofPoints(1, 1), 5);
  ASSERT_EQ(sample.IntePositions(1, 1).Count(), 5);
  EXPECT_FLOAT_EQ(sample.IntePositions(1, 1)[2], 200.0f);
  EXPECT_FLOAT_EQ(sample.IntePositions(1, 1)[3], 0.0f);
  EXPECT_FLOAT_EQ(sample.InteIntensities(1, 1)[5], 50.0f);
  EXPECT_TRUE(sample.IntePositions(2, 1).Empty());
}

TEST_F(BrokenRows, AnyNonZeroFlagOrBackgroundCodeCountsAsSet) {
  FixtureRun run(path, 6.09f);
  run.AddSample(1, 12, 1, 2, "Basalt");
  run.AddChannel(1, 1, "Si", "ka", 1, "TAP", {{"BackgroundType", 2}});
  run.AddChannel(1, 2, "Al", "ka", 1, "TAP", {{"BackgroundType", 1}});
  run.AddLine(1, 1, 1, 1, 20.0f, 20.0f, 46000.0);  // a status of 1, not -1
  run.AddCount(1, 1, 1, 1000, 10, 10, 10, 10, 10);
  run.AddCount(1, 1, 2, 1000, 10, 10, 10, 10, 10);
  run.Close();
  OpenRun(path);
  EXPECT_EQ(SampleList().SampleNoGoodData[1], kFalse);
  DataGetMDBSample(1, sample);
  EXPECT_EQ(sample.GoodDatarows, 1);
  EXPECT_EQ(sample.AnyMANFlag, kTrue);
  EXPECT_EQ(sample.AllMANFlag, kTrue);
}

TEST_F(BrokenRows, OnlySpecifiedElementsLeaveNoAnalysedChannel) {
  FixtureRun run(path, 6.09f);
  run.AddSample(1, 12, 1, 2, "Basalt");
  run.AddChannel(1, 1, "O", "", 0, "");
  run.AddChannel(1, 2, "H", "", 0, "");
  run.Close();
  OpenRun(path);
  DataGetMDBSample(1, sample);
  EXPECT_EQ(sample.LastElm, 0);
  EXPECT_EQ(sample.LastChan, 2);
  EXPECT_EQ(sample.AllMANFlag, kTrue);
}

// The counts of a sample are placed by line order and channel order. A
// place the reader cannot fill as the file means it (no row, two rows, an
// order that is no whole number, a line or channel the sample does not
// have) would plot zeros or the wrong row's counts: the sample is refused,
// naming the place, when it is read, and the run's other samples still
// read. Sample 12 Basalt holds lines 1 and 2 (numbers 1 and 2) of Si ka,
// Fe ka and specified O; its counts are those of Si and Fe on both lines.
struct CountPlace {
  std::string what;
  std::string sql;  // run on the file past the program
  const char* title;
  MsgKind kind;
  std::string text;  // "%" stands for the path
};
void PrintTo(const CountPlace& c, std::ostream* os) { *os << c.what; }

class CountPlaces : public ProbeDbTest, public ::testing::WithParamInterface<CountPlace> {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("places.MDB");
    FixtureRun run(path, 6.09f);
    run.AddSample(1, 12, 1, 2, "Basalt");
    run.AddChannel(1, 1, "Si", "ka", 1, "TAP");
    run.AddChannel(1, 2, "Fe", "ka", 2, "LIF");
    run.AddChannel(1, 3, "O", "", 0, "");
    for (int16_t l = 1; l <= 2; ++l) {
      run.AddLine(1, l, l, -1, 20.0f, 20.0f, 46000.0 + l);
      for (int16_t c = 1; c <= 2; ++c) run.AddCount(1, l, c, 1000.0f * c + l, 10, 10, 10, 10, 10);
    }
    run.AddSample(2, 13, 1, 2, "Gabbro");
    run.AddChannel(2, 1, "Si", "ka", 1, "TAP");
    run.AddLine(2, 1, 3, -1, 20.0f, 20.0f, 46001.0);
    run.AddCount(2, 1, 1, 2500.0f, 10, 10, 10, 10, 10);
    run.Close();
  }
  // Lets change edit the root page of the index that finds a sample's
  // counts in the file, as a failing disk changes its bytes.
  void EditCountIndexPage(const std::function<void(std::vector<unsigned char>&)>& change) {
    const int root = static_cast<int>(
        QueryNumber(path, "SELECT rootpage FROM sqlite_master WHERE name = 'Count_Count Rows'"));
    ASSERT_GT(root, 1);
    const int pageSize = static_cast<int>(QueryNumber(path, "PRAGMA page_size"));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<unsigned char> page(static_cast<std::size_t>(pageSize));
    file.seekg(static_cast<std::streamoff>(root - 1) * pageSize);
    file.read(reinterpret_cast<char*>(page.data()), pageSize);
    change(page);
    file.seekp(static_cast<std::streamoff>(root - 1) * pageSize);
    file.write(reinterpret_cast<const char*>(page.data()), pageSize);
  }
  std::string path;
};

TEST_P(CountPlaces, ThatCannotBeFilledRefuseTheSampleNamingThePlace) {
  ASSERT_EQ(ExecDirect(path, GetParam().sql.c_str()), SQLITE_OK);
  OpenRun(path);
  std::string text = GetParam().text;
  text.replace(text.find('%'), 1, path);
  SampleRecord sample;
  ExpectError([&] { DataGetMDBSample(1, sample); }, GetParam().title, text, GetParam().kind);
  SampleRecord other;
  DataGetMDBSample(2, other);
  EXPECT_FLOAT_EQ(other.OnCount(1, 1), 2500.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountPlaces,
    ::testing::Values(
        CountPlace{"a line and channel without counts",
                   "DELETE FROM Count WHERE CountToRow = 1 AND LineOrder = 2 AND ElementOrder = 2",
                   "DataGetMDBSample", MsgKind::Warning,
                   "Sample  12 Basalt, line  2, channel  2 (Fe ka) has no row of table Count in %"},
        CountPlace{"a line without counts",
                   "DELETE FROM Count WHERE CountToRow = 1 AND LineOrder = 1", "DataGetMDBSample",
                   MsgKind::Warning,
                   "Sample  12 Basalt, line  1, channel  1 (Si ka) has no row of table Count in %"},
        CountPlace{"counts moved to a sample the run does not hold",
                   "UPDATE Count SET CountToRow = 99 WHERE CountToRow = 1 AND LineOrder = 2 AND "
                   "ElementOrder = 1",
                   "DataGetMDBSample", MsgKind::Warning,
                   "Sample  12 Basalt, line  2, channel  1 (Si ka) has no row of table Count in %"},
        CountPlace{
            "two rows of one place",
            "INSERT INTO Count SELECT * FROM Count WHERE CountToRow = 1 AND LineOrder = 1 "
            "AND ElementOrder = 2",
            "DataGetMDBSample", MsgKind::Warning,
            "Sample  12 Basalt, line  1, channel  2 (Fe ka) has two rows of table Count in %"},
        CountPlace{"line order 1.5",
                   "UPDATE Count SET LineOrder = 1.5 WHERE CountToRow = 1 AND LineOrder = 1 AND "
                   "ElementOrder = 1",
                   "DataGetMDBSample", MsgKind::Error,
                   "Sample  12 Basalt: LineOrder 1.5 is not a whole number (table Count in %)"},
        CountPlace{"element order 1.6",
                   "UPDATE Count SET ElementOrder = 1.6 WHERE CountToRow = 1 AND LineOrder = 2 AND "
                   "ElementOrder = 1",
                   "DataGetMDBSample", MsgKind::Error,
                   "Sample  12 Basalt: ElementOrder 1.6 is not a whole number (table Count in %)"},
        CountPlace{"a line order of a data line 1.5",
                   "UPDATE Line SET LineOrder = 1.5 WHERE LineToRow = 1 AND LineOrder = 1",
                   "DataGetMDBSampleOnly", MsgKind::Error,
                   "Sample  12 Basalt: LineOrder 1.5 is not a whole number (table Line in %)"},
        CountPlace{"counts of a line the sample does not have",
                   "INSERT INTO Count (CountToRow, LineOrder, ElementOrder, OnCount) VALUES (1, 3, "
                   "1, 5)",
                   "DataGetMDBSample", MsgKind::Warning,
                   "Sample  12 Basalt has a row of table Count for line order 3 in %, but no data "
                   "line at that order"},
        CountPlace{
            "counts of a channel the sample does not have",
            "INSERT INTO Count (CountToRow, LineOrder, ElementOrder, OnCount) VALUES (1, 2, "
            "4, 5)",
            "DataGetMDBSample", MsgKind::Warning,
            "Sample  12 Basalt, line  2 has a row of table Count for channel  4 in %, but no "
            "such channel"},
        CountPlace{"an EDS weight percent of a channel the sample does not have",
                   "UPDATE Sample SET EDSWeightPercentsFlags = -1 WHERE RowOrder = 1;"
                   "INSERT INTO EDS (EDSToRow, LineOrder, ElementOrder, WeightPercent) VALUES (1, "
                   "1, 5, 20)",
                   "DataGetMDBSample", MsgKind::Warning,
                   "Sample  12 Basalt, line  1 has a row of table EDS for channel  5 in %, but no "
                   "such channel"},
        CountPlace{"two EDS weight percents of one place",
                   "UPDATE Sample SET EDSWeightPercentsFlags = -1 WHERE RowOrder = 1;"
                   "INSERT INTO EDS (EDSToRow, LineOrder, ElementOrder, WeightPercent) VALUES (1, "
                   "2, 3, 20), (1, 2, 3, 30)",
                   "DataGetMDBSample", MsgKind::Warning,
                   "Sample  12 Basalt, line  2, channel  3 (O) has two rows of table EDS in %"}),
    NameBy([](const CountPlace& c) { return c.what; }));

// One byte of the index that finds a sample's counts changed, as a failing
// disk changes it: the key of one entry no longer names its row's sample.
// The engine's quick check at opening does not compare an index with its
// table, so the run opens; the sample whose counts the index lost is then
// refused as a damaged file, never read as a sample without those counts.
TEST_F(CountPlaces, AByteFlippedInTheIndexOfTheCountsRefusesTheSampleAsDamaged) {
  EditCountIndexPage([](std::vector<unsigned char>& page) {
    // A leaf page of an index (type 10) holding the five entries: the first
    // cell, in key order, is an entry of sample row 1. A cell is its payload
    // size, then the record's header: its size and a serial type per value,
    // the key's first. The key 1 is stored as serial type 9, the constant 1;
    // its lowest bit flipped makes it 8, the constant 0: sample row 0, none.
    ASSERT_EQ(page[0], 10);
    ASSERT_EQ(page[3] << 8 | page[4], 5);
    const std::size_t keyType = static_cast<std::size_t>(page[8] << 8 | page[9]) + 2;
    ASSERT_EQ(page[keyType], 9);
    page[keyType] ^= 1;
  });

  OpenRun(path);
  SampleRecord sample;
  try {
    DataGetMDBSample(1, sample);
    ADD_FAILURE() << "read";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "DataGetMDBSample");
    EXPECT_TRUE(e.Text().starts_with("Database " + path + " is damaged: ")) << e.Text();
    EXPECT_NE(e.Text().find("Count_Count Rows"), std::string::npos) << e.Text();
  }
}

// Two bytes of the index that finds a sample's counts changed: the entry
// of Basalt's first count (line 1, Si) names sample row 0, and the entry of
// Gabbro's count (line 1, Si, 2500) names row 1. Through the index, Basalt
// is then given Gabbro's count for the place its own lost: a row the
// reader checks is its own, or Basalt would read 2500 counts silently.
TEST_F(CountPlaces, ACountTheIndexGivesToAnotherSampleRefusesItAsDamaged) {
  EditCountIndexPage([](std::vector<unsigned char>& page) {
    // A leaf page of an index (type 10) with five cells in key order: rows 1
    // to 4 of Basalt (key 1, serial type 9), then row 5 of Gabbro (key 2,
    // serial type 1, the byte 2 after the record's three-byte header).
    ASSERT_EQ(page[0], 10);
    ASSERT_EQ(page[3] << 8 | page[4], 5);
    const auto cell = [&](int k) {
      return static_cast<std::size_t>(page[8 + 2 * k] << 8 | page[9 + 2 * k]);
    };
    ASSERT_EQ(page[cell(0) + 2], 9);
    page[cell(0) + 2] = 8;  // the constant 0
    ASSERT_EQ(page[cell(4) + 2], 1);
    ASSERT_EQ(page[cell(4) + 4], 2);
    page[cell(4) + 4] = 1;
  });

  OpenRun(path);
  SampleRecord sample;
  try {
    DataGetMDBSample(1, sample);
    ADD_FAILURE() << "read, with OnCount(1, 1) " << sample.OnCount(1, 1);
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "DataGetMDBSample");
    EXPECT_TRUE(e.Text().starts_with("Database " + path + " is damaged: ")) << e.Text();
  }
}

// Sample rows 1, 2 and 4 (the sample of row 3 deleted by another program):
// the list runs to row 4, so the sample after the gap is read by every
// reader of rows 1 to NumberOfSamples, and the gap is named in the log.
TEST_F(BrokenRows, SampleRowsWithAGapAreEveryOneRead) {
  FixtureRun run(path, 6.09f);
  run.AddSample(1, 12, 1, 2, "Basalt");
  run.AddSample(2, 14, 1, 1, "Granite");
  run.AddSample(4, 15, 1, 1, "Syenite");
  run.AddLine(4, 1, 7, -1, 20.0f, 20.0f, 46000.0);
  run.Close();
  Log().LogBuffer.clear();
  DataGetMDBIndex(path);
  const SampleListState& s = SampleList();
  EXPECT_EQ(s.NumberOfSamples, 4);
  EXPECT_EQ(s.SampleTypes[3], 0);
  EXPECT_EQ(SampleGetString(3), "");
  EXPECT_EQ(SampleGetString(4), "St   15 Set   1 Syenite");
  EXPECT_EQ(s.SampleNoGoodData[4], kFalse);
  EXPECT_EQ(SampleGetRow(15, 1, 1), 4);
  EXPECT_EQ(SampleGetLast(1), 4);
  ASSERT_EQ(s.NumberOfStandards, 2);
  EXPECT_EQ(s.StandardNumbers[2], 15);
  EXPECT_NE(Log().LogBuffer.find("Warning: sample row  3 is missing in " + path), std::string::npos)
      << Log().LogBuffer;
}

// A sample row the list cannot hold is refused, naming the sample.
TEST_F(BrokenRows, ASampleRowOutsideTheListIsRefusedNamingTheSample) {
  for (const int16_t r : {0, -5, 2001}) {
    SCOPED_TRACE(r);
    std::filesystem::remove(path);
    FixtureRun run(path, 6.09f);
    run.AddSample(1, 12, 1, 2, "Basalt");
    run.AddSample(r, 308, 2, 1, "Diopside");
    run.Close();
    ExpectError([&] { DataGetMDBIndex(path); }, "DataGetMDBIndex",
                "Sample row " + std::to_string(r) + " of " + path +
                    " is outside the sample rows 1 to 2000: standard 308 Diopside set 2",
                MsgKind::Warning);
  }
}

// A damaged or hand-edited file may have lost the unique indexes that keep
// a sample row and a line number to one row each (here replaced by plain
// ones, as the readers still look rows up by them). Two samples at one row
// would be read as one sample holding the channels, lines and counts of
// both; two lines of one number are two lines the run cannot tell apart.
// Opening the run refuses either, naming both rows.
struct RepeatedKey {
  std::string what;
  std::string sql;   // run on the file past the program, after its rows are written
  std::string text;  // "%" stands for the path
};
void PrintTo(const RepeatedKey& c, std::ostream* os) { *os << c.what; }

class RepeatedKeys : public BrokenRows, public ::testing::WithParamInterface<RepeatedKey> {};

TEST_P(RepeatedKeys, RefuseTheRunNamingTheRows) {
  FixtureRun run(path, 6.09f);
  run.AddSample(1, 12, 1, 2, "Basalt");
  run.AddSample(2, 14, 2, 1, "Granite");
  run.AddChannel(2, 1, "Si", "ka", 1, "TAP");
  run.AddLine(1, 1, 7, -1, 20.0f, 20.0f, 46000.0);
  run.AddLine(2, 1, 8, -1, 20.0f, 20.0f, 46000.1);
  run.AddCount(2, 1, 1, 1000, 10, 10, 10, 10, 10);
  run.Close();
  ASSERT_EQ(ExecDirect(path, GetParam().sql.c_str()), SQLITE_OK);
  std::string text = GetParam().text;
  text.replace(text.find('%'), 1, path);
  ExpectError([&] { DataGetMDBIndex(path); }, "DataGetMDBIndex", text, MsgKind::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedKeys,
    ::testing::Values(
        RepeatedKey{"two samples at one row",
                    "DROP INDEX \"Sample_Sample Rows\";"
                    "CREATE INDEX \"Sample_Sample Rows\" ON Sample (RowOrder);"
                    "UPDATE Sample SET RowOrder = 1 WHERE Names = 'Granite'",
                    "Sample row 1 of % holds two samples: unknown 12 Basalt set 1 and standard 14 "
                    "Granite set 2"},
        RepeatedKey{"two lines of one number",
                    "DROP INDEX \"Line_Line Numbers\";"
                    "CREATE INDEX \"Line_Line Numbers\" ON Line (Number);"
                    "UPDATE Line SET Number = 7",
                    "Line number 7 of % is held by two lines: line order 1 of sample row 1 "
                    "(unknown 12 Basalt set 1) and line order 1 of sample row 2 (standard 14 "
                    "Granite set 2)"}),
    NameBy([](const RepeatedKey& c) { return c.what; }));

// Rows of the Line, Element and Count tables belong to a stored sample,
// and a standard's rows are whole: a standard whose rows are missing, or
// stored under a row no sample holds, would leave every plot without a
// word; one standard number and set at two rows would be plotted twice.
// Opening the run refuses each, naming the standard, the table and the
// column. A sample deleted with its rows left stays a gap, as another
// program leaves it.
INSTANTIATE_TEST_SUITE_P(
    Owners, RepeatedKeys,
    ::testing::Values(
        RepeatedKey{"one standard number and set at two rows",
                    "UPDATE Sample SET Types = 1, Numbers = 14, Sets = 2 WHERE RowOrder = 1",
                    "In %, standard 14 Granite set 2 is stored twice: at sample rows 1 and 2"},
        RepeatedKey{"counts of a standard without lines", "DELETE FROM Line WHERE LineToRow = 2",
                    "In %, standard 14 Granite set 2 (sample row 2) has 1 row of table Count "
                    "(CountToRow 2) but no row of table Line"},
        RepeatedKey{"lines of a row outside the sample rows",
                    "UPDATE Line SET LineToRow = -1 WHERE LineToRow = 1",
                    "Line 7 (line order 1) of % belongs to no sample: LineToRow -1 of table Line "
                    "is outside the sample rows 1 to 2000"},
        RepeatedKey{"channels of a row outside the sample rows",
                    "UPDATE Element SET ElementToRow = -1",
                    "In %, 1 row of table Element belongs to no sample: ElementToRow outside the "
                    "sample rows 1 to 2000"},
        RepeatedKey{"counts of a row outside the sample rows",
                    "INSERT INTO Count (CountToRow, LineOrder, ElementOrder) VALUES (2001, 1, 1), "
                    "(0, 1, 1)",
                    "In %, 2 rows of table Count belong to no sample: CountToRow outside the "
                    "sample rows 1 to 2000"},
        RepeatedKey{"a standard moved to another row, its rows left",
                    "UPDATE Sample SET RowOrder = 5 WHERE RowOrder = 2",
                    "In %, standard 14 Granite set 2 (sample row 5) holds no row of table Element "
                    "or Line, while sample row 2, which no sample holds, has 1 row of table Line "
                    "(LineToRow 2)"}),
    NameBy([](const RepeatedKey& c) { return c.what; }));

// The values a run may mean open as before: a sample deleted with its
// rows, or without them (a gap whose rows no reader takes), a line of
// status 0; and a standard measured on no line yet (Granite) throughout.
TEST_F(BrokenRows, RowsOfADeletedSampleAndABadLineAreNoFault) {
  for (const char* sql : {"DELETE FROM Sample WHERE RowOrder = 1",
                          "DELETE FROM Sample WHERE RowOrder = 1; DELETE FROM Line WHERE LineToRow "
                          "= 1; DELETE FROM Element WHERE ElementToRow = 1",
                          "UPDATE Line SET Status = 0"}) {
    SCOPED_TRACE(sql);
    std::filesystem::remove(path);
    FixtureRun run(path, 6.09f);
    run.AddSample(1, 12, 1, 2, "Basalt");
    run.AddSample(2, 14, 2, 1, "Granite");
    run.AddSample(3, 15, 1, 1, "Syenite");
    run.AddChannel(1, 1, "Si", "ka", 1, "TAP");
    run.AddChannel(2, 1, "Si", "ka", 1, "TAP");
    run.AddLine(1, 1, 7, -1, 20.0f, 20.0f, 46000.0);
    run.AddLine(3, 1, 9, -1, 20.0f, 20.0f, 46000.1);
    run.AddCount(1, 1, 1, 1000, 10, 10, 10, 10, 10);
    run.Close();
    ASSERT_EQ(ExecDirect(path, sql), SQLITE_OK);
    DataGetMDBIndex(path);
    EXPECT_EQ(SampleList().NumberOfSamples, 3);
    EXPECT_EQ(SampleList().LastLineNumber, 9);
  }
}

// A Null status (a NaN reads as one) is neither a good line nor a bad one:
// the list reads the sample, and its reader refuses the Null by name,
// whatever the other lines hold.
TEST_F(BrokenRows, ALineStatusOfNullIsReadAndRefusedByName) {
  Write([](FixtureRun&) {});
  ASSERT_EQ(ExecDirect(path, "UPDATE Line SET Status = NULL"), SQLITE_OK);
  DataGetMDBIndex(path);
  EXPECT_EQ(SampleList().SampleNoGoodData[1], kFalse);
  ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSampleOnly",
              "Sample  12 Basalt, line  1: Invalid use of Null (column Status of table Line in " +
                  path + ")",
              MsgKind::Error);
}

// The writer stores a sample's beam energy and take-off with each channel:
// own conditions that no channel has are refused, naming the column and
// both values; a sample's 0 is the run's default, a channel's 0 its
// sample's, and combined conditions give the channels conditions of their own.
TEST_F(BrokenRows, OwnConditionsOfNoChannelRefuseTheSample) {
  struct Case {
    const char* sql;
    std::string text;  // "" when the sample is read
  };
  const Case cases[] = {
      {"UPDATE Sample SET KiloVolts = 20",
       "Sample  12 Basalt: KiloVolts 20 of table Sample is the KilovoltsArray of none of its "
       "channels (channel  1 (Si ka) has 15)"},
      {"UPDATE Sample SET TakeOffs = 52.5",
       "Sample  12 Basalt: TakeOffs 52.5 of table Sample is the TakeoffArray of none of its "
       "channels (channel  1 (Si ka) has 40)"},
      {"UPDATE Sample SET KiloVolts = 0, TakeOffs = 0", ""},
      {"UPDATE Element SET KilovoltsArray = 0, TakeoffArray = 0", ""},
      {"UPDATE Sample SET KiloVolts = 20, CombinedConditionsFlag = -1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::filesystem::remove(path);
    Write([](FixtureRun&) {});
    ASSERT_EQ(ExecDirect(path,
                         "UPDATE Sample SET KiloVolts = 15, TakeOffs = 40; UPDATE Element "
                         "SET KilovoltsArray = 15, TakeoffArray = 40"),
              SQLITE_OK);
    ASSERT_EQ(ExecDirect(path, c.sql), SQLITE_OK);
    // A sample's 0 stands for the run's default conditions.
    RunState().DefaultKiloVolts = 15.0f;
    RunState().DefaultTakeOff = 40.0f;
    if (c.text.empty()) {
      DataGetMDBSampleOnly(1, sample);
      EXPECT_EQ(sample.LastElm, 1);
    } else {
      ExpectError([&] { DataGetMDBSampleOnly(1, sample); }, "DataGetMDBSampleOnly",
                  c.text + " in " + path, MsgKind::Warning);
    }
  }
}

// A channel not peaked yet holds positions of 0; a sample with lines was
// measured at its positions, and where its off-peak background reads them
// (the linear, exponential and polynomial models) a 0 is refused by name.
TEST_F(BrokenRows, APositionOfZeroOnAMeasuredOffPeakChannelIsRefused) {
  struct Case {
    const char* sql;
    std::string text;  // "" when the sample is read
  };
  const std::string measured = "Sample  12 Basalt, channel  1 (Si ka): ";
  const std::string reads =
      " 0 is no position of a channel measured on 1 line, whose off-peak background reads its "
      "positions (table Element in ";
  const Case cases[] = {
      {"UPDATE Element SET OnPeak = 0", measured + "OnPeak" + reads},
      {"UPDATE Element SET HiPeak = 0", measured + "HiPeak" + reads},
      {"UPDATE Element SET LoPeak = 0, ElmOffPeakCorrectionType = 4", measured + "LoPeak" + reads},
      {"UPDATE Element SET OnPeak = 0, ElmOffPeakCorrectionType = 7", measured + "OnPeak" + reads},
      // Off-peak positions alike: the linear model's own case of no background.
      {"UPDATE Element SET HiPeak = 0, LoPeak = 0", ""},
      // Models that read the off-peak counts alone, and a MAN background.
      {"UPDATE Element SET OnPeak = 0, HiPeak = 0, ElmOffPeakCorrectionType = 1", ""},
      {"UPDATE Element SET OnPeak = 0, LoPeak = 0, ElmOffPeakCorrectionType = 2", ""},
      {"UPDATE Element SET OnPeak = 0, BackgroundType = 1", ""},
      // Not measured yet.
      {"DELETE FROM Count; DELETE FROM Line; UPDATE Element SET OnPeak = 0, HiPeak = 0", ""},
  };
  // A spectrometer that moves (the tests' settings have no travel limits).
  const char* const peaked =
      "UPDATE Element SET Motor = 1, OnPeak = 30000, HiPeak = 30500, LoPeak = 29500";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::filesystem::remove(path);
    Write([](FixtureRun&) {});
    ASSERT_EQ(ExecDirect(path, peaked), SQLITE_OK);
    ASSERT_EQ(ExecDirect(path, c.sql), SQLITE_OK);
    if (c.text.empty()) {
      DataGetMDBSampleOnly(1, sample);
      EXPECT_EQ(sample.Motor[1], 1);
    } else {
      ExpectError([&] { DataGetMDBSampleOnly(1, sample); }, "DataGetMDBSampleOnly",
                  c.text + path + ")", MsgKind::Warning);
    }
  }
}

// A run another program left in write-ahead-log mode is a sound database:
// it is read as the same run, committed writes still in the log included,
// and keeps its mode.
class WriteAheadLogRun : public ProbeDbTest {
 protected:
  // Every count of every sample of the open run, in order.
  static std::vector<float> Counts() {
    std::vector<float> counts;
    for (int16_t row = 1; row <= SampleList().NumberOfSamples; ++row) {
      SampleRecord s;
      DataGetMDBSample(row, s);
      for (int16_t l = 1; l <= s.Datarows; ++l)
        for (int16_t c = 1; c <= s.LastElm; ++c) counts.push_back(s.OnCount(l, c));
    }
    return counts;
  }
  static std::string JournalMode(const std::string& path) {
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return mode;
  }
};

TEST_F(WriteAheadLogRun, IsReadAsTheSameRunWithTheWritesInItsLogAndKeepsItsMode) {
  const std::vector<float> rollback = [&] {
    OpenDemoRun();
    return Counts();
  }();
  ASSERT_GT(rollback.size(), 100u);
  const std::string path = folder.Path("WAL.MDB");
  std::filesystem::copy_file(std::string(ORVANE_PROGRAM_DIR) + "/DEMO.MDB", path);
  // The sqlite3 shell, another program, puts the file in write-ahead-log mode.
  const std::string command = "sqlite3 '" + path + "' 'PRAGMA journal_mode = WAL' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(JournalMode(path), "wal");

  OpenRun(path);
  DataRun(1);
  EXPECT_EQ(Counts(), rollback);
  {
    const db::ReadScope read;
    EXPECT_EQ(Counts(), rollback) << "in one read of the file";
  }

  // A writer that keeps the file open leaves its commit in the log.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA wal_autocheckpoint = 0; UPDATE Count SET OnCount = 12345 WHERE "
                         "CountToRow = 1 AND LineOrder = 1 AND ElementOrder = 1",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_GT(std::filesystem::file_size(path + "-wal"), 0u);
  SampleRecord first;
  DataGetMDBSample(1, first);
  EXPECT_EQ(first.OnCount(1, 1), 12345.0f);
  sqlite3_close(writer);
  EXPECT_EQ(JournalMode(path), "wal");
}

}  // namespace
}  // namespace orvane::test
