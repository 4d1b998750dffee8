/*
 * Checks how a run file stores MAN assignments, volatile calibration points and virtual
 * intensities. A test may queue extra table rows, then calls Open with a file version, which
 * writes the example run and opens it; rows queued after that never reach the file. From there the
 * tests call the Data functions and compare the records, lists and row counts that come back, or
 * the warning raised. The first argument of DataMAN picks the direction: 1 reads the channels'
 * rows into the record, 2 writes them out. Some tests also open the same file through db::Database
 * to change or count rows.
 */
#include <gtest/gtest.h>

#include "common/service_settings.h"
#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/data_man.h"
#include "probedb/data_volatile.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/virtual_record.h"

namespace orvane::test {
namespace {

class RunStorage : public ProbeDbTest {
 protected:
  // The example run at the version, opened as the program's probe database.
  void Open(float version) {
    {
      // The block ends the writer's life before OpenRun opens the same file.
      FixtureRun run(folder.Path("run.MDB"), version);
      WriteExampleRun(run);
      for (auto& [row, values] : extraRows) run.Add(row, values);
    }
    path = folder.Path("run.MDB");
    OpenRun(path);
    DataRun(1);
  }
  // Fe ka on spectrometer 2 (LIF), channel 1 of a one-channel record.
  static SampleRecord FeChannel() {
    SampleRecord s;
    InitSample(s);
    // Channels are numbered from 1, so index 0 of these arrays is left alone.
    s.LastElm = s.LastChan = 1;
    s.Symbol[1] = "Fe";
    s.Xray[1] = "ka";
    s.Motor[1] = 2;
    s.Crystal[1] = "LIF";
    return s;
  }
  // Symbol, x-ray, motor and crystal are the same as in FeChannel, which is how DataMAN matches
  // the row to that channel. A change to one of these four here must be made there too.
  static Row MANRow(int16_t standard, int16_t order, int16_t absFlag) {
    return {{"MANSymbol", "Fe"},       {"MANXray", "ka"},          {"MANMotor", 2},
            {"MANCrystal", "LIF"},     {"MANStdAssign", standard}, {"MANLinearFitOrder", order},
            {"MANAbsCorFlag", absFlag}};
  }
  // Table name and column values of the rows that Open adds after the example run, in this order.
  std::vector<std::pair<std::string, Row>> extraRows;
  std::string path;
};

TEST_F(RunStorage, ChannelWithSeventeenMANRowsGetsTheFirstSixteen) {
  for (int16_t k = 1; k <= 17; ++k) {
    // The standards run from 101 to 117. Row 16 alone has fit order 2 and the absorption flag, so
    // the checks below would fail if reading stopped at row 15 or if row 17 still set the
    // channel's values.
    extraRows.push_back(
        {"MAN", MANRow(static_cast<int16_t>(100 + k), k == 16 ? 2 : 1, k == 16 ? kTrue : kFalse)});
  }
  Open(6.09f);
  SampleRecord s = FeChannel();
  DataMAN(1, s);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(s.MANStdAssign(k, 1), 100 + k);
  EXPECT_EQ(s.MANLinearFitOrder[1], 2);
  EXPECT_EQ(s.MANAbsCorFlag[1], kTrue);
}

TEST_F(RunStorage, ChannelWithoutMANRowsReadsZeroSlots) {
  extraRows.push_back({"MAN", MANRow(101, 1, 0)});
  Open(6.09f);
  SampleRecord s = FeChannel();
  // The stored row is for LIF, so changing the crystal alone is enough to lose the match.
  s.Crystal[1] = "PET";  // another key
  // Leftover values show that a read without matching rows clears the channel and does not just
  // skip it.
  s.MANStdAssign(3, 1) = 9;
  s.MANLinearFitOrder[1] = 2;
  DataMAN(1, s);
  for (int k = 1; k <= MAXMAN; ++k) EXPECT_EQ(s.MANStdAssign(k, 1), 0);
  EXPECT_EQ(s.MANLinearFitOrder[1], 0);
}

TEST_F(RunStorage, WritingMANReplacesTheKeysRowsAndKeepsChannelsWithoutStandards) {
  extraRows.push_back({"MAN", MANRow(101, 1, 0)});
  extraRows.push_back({"MAN", MANRow(102, 1, 0)});
  extraRows.push_back({"MAN",
                       {{"MANSymbol", "Si"},
                        {"MANXray", "ka"},
                        {"MANMotor", 1},
                        {"MANCrystal", "TAP"},
                        {"MANStdAssign", 106}}});
  Open(6.09f);
  SampleRecord s = FeChannel();
  s.LastElm = s.LastChan = 2;
  s.Symbol[2] = "Si";
  s.Xray[2] = "ka";
  s.Motor[2] = 1;
  s.Crystal[2] = "TAP";
  s.MANStdAssign(1, 1) = 14;
  s.MANStdAssign(3, 1) = 26;  // an empty slot between two standards
  s.MANLinearFitOrder[1] = 1;
  DataMAN(2, s);
  // The copy starts with standards 14, 0, 26, so finding 14, 26, 0 after the read proves that the
  // slots were filled from the file. The gap is not stored: standard 26 moves from slot 3 to slot
  // 2.
  SampleRecord r = s;
  DataMAN(1, r);
  EXPECT_EQ(r.MANStdAssign(1, 1), 14);
  EXPECT_EQ(r.MANStdAssign(2, 1), 26);
  EXPECT_EQ(r.MANStdAssign(3, 1), 0);
  EXPECT_EQ(r.MANStdAssign(1, 2), 106);  // Si had no first standard: its row stays
}

TEST_F(RunStorage, AllMANChannelsAtConditionsAreCollectedOnce) {
  Open(6.09f);
  // Give the unknown's Fe channel a MAN background and conditions.
  {
    // The last argument is false here because rows are changed; the opens that just count rows
    // pass true.
    db::Database database = db::Database::Open(path, false, false);
    db::Recordset rs = database.Select("Element", {db::Eq("ElementToRow", 3)});
    for (; !rs.Eof(); rs.MoveNext()) {
      rs.Edit();
      rs.Set("TakeOffArray", 40.0f);
      rs.Set("KiloVoltsArray", 15.0f);
      // Conditions go to each element of row 3, but Fe alone becomes a MAN channel, which
      // separates the two collecting modes below.
      if (rs.GetText("Symbol") == "Fe") rs.Set("BackgroundType", 1);
      rs.Update();
    }
    database.Close();
  }
  SampleRecord s;
  // A first argument of 0 collects the MAN channels alone; 1 adds the off-peak ones, which raises
  // the count from 1 to 2.
  DataLoadAllMAN(0, 40, 15, s);
  ASSERT_EQ(s.LastElm, 1);
  EXPECT_EQ(s.Symbol[1], "Fe");
  EXPECT_EQ(s.BackgroundType[1], 1);
  EXPECT_EQ(s.LastChan, 1);
  DataLoadAllMAN(1, 40, 15, s);
  EXPECT_EQ(s.LastElm, 2);  // off-peak Si too, the specified O never
  // No channel was given 20 kV, so the count falls from 2 to 0: the record is emptied even when
  // nothing matches.
  DataLoadAllMAN(1, 40, 20, s);
  EXPECT_EQ(s.LastElm, 0);
}

TEST_F(RunStorage, ClearingMANAsksFirstAndDefaultsToNo) {
  extraRows.push_back({"MAN", MANRow(101, 1, 0)});
  Open(6.09f);
  // The answer has to be in place before the call, which asks during its run.
  ui.answers = {Answer::No};
  DataMANClear();
  EXPECT_EQ(ui.defaultButtons.at(0), Answer::No);
  EXPECT_EQ(ui.questions.at(0).kind, MsgKind::Question);
  EXPECT_EQ(ui.questionButtons.at(0), Buttons::YesNo);
  db::Database database = db::Database::Open(path, false, true);
  EXPECT_EQ(database.Count("MAN"), 1);
  database.Close();
  ui.answers = {Answer::Yes};
  DataMANClear();
  database = db::Database::Open(path, false, true);
  EXPECT_EQ(database.Count("MAN"), 0);
}

TEST_F(RunStorage, VolatilePointsComeInOrderAndNoneIsAWarning) {
  // The points are queued as 3, 1, 2, so a reader that returned them in stored order would fail.
  extraRows.push_back({"Volatile",
                       {{"VolatileToRow", 3},
                        {"VolatileLineOrder", 1},
                        {"VolatileElementOrder", 2},
                        {"VolatileOrder", 3},
                        {"VolatileOnCount", 900.0f},
                        {"VolatileDateTime", 3.0}}});
  extraRows.push_back({"Volatile",
                       {{"VolatileToRow", 3},
                        {"VolatileLineOrder", 1},
                        {"VolatileElementOrder", 2},
                        {"VolatileOrder", 1},
                        {"VolatileOnCount", 1000.0f},
                        {"VolatileDateTime", 1.0}}});
  extraRows.push_back({"Volatile",
                       {{"VolatileToRow", 3},
                        {"VolatileLineOrder", 1},
                        {"VolatileElementOrder", 2},
                        {"VolatileOrder", 2},
                        {"VolatileOnCount", 950.0f},
                        {"VolatileDateTime", 2.0}}});
  Open(6.09f);
  // The call sizes both arrays itself and returns the number of points in n; the points start at
  // index 1.
  Dynamic<double> dates, counts;
  int16_t n = 0;
  DataVolatileGetData(3, 1, 2, dates, counts, n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(dates.Upper(), 3);
  EXPECT_EQ(counts[1], 1000.0);
  EXPECT_EQ(counts[2], 950.0);
  EXPECT_EQ(counts[3], 900.0);
  EXPECT_EQ(dates[3], 3.0);
  EXPECT_EQ(DataVolatileCheckSelfData(3, 1, 2), kTrue);
  // For a channel without points the check answers kFalse, while DataVolatileGetData raises a
  // warning.
  EXPECT_EQ(DataVolatileCheckSelfData(3, 1, 3), kFalse);
  ExpectError([&] { DataVolatileGetData(5, 1, 3, dates, counts, n); }, "DataVolatileGetData",
              "No volatile self-calibration data for sample row  5, line  1, channel  3",
              MsgKind::Warning);
}

TEST_F(RunStorage, SendingVolatilePointsReplacesOnOrderOneAndRefusesBadOrders) {
  Open(6.09f);
  DataVolatileSendData(3, 1, 2, 1, 1000, 2, 1.0);
  DataVolatileSendData(3, 1, 2, 2, 990, 2, 2.0);
  // Order 1 drops the stored points 1000 and 990 before 800 is written, so one point is left.
  // Order 2 further down adds to that series.
  DataVolatileSendData(3, 1, 2, 1, 800, 2, 5.0);  // a new series
  Dynamic<double> dates, counts;
  int16_t n = 0;
  DataVolatileGetData(3, 1, 2, dates, counts, n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(counts[1], 800.0);
  DataVolatileSendData(3, 1, 2, 2, 790, 2, 6.0);
  DataVolatileGetData(3, 1, 2, dates, counts, n);
  EXPECT_EQ(n, 2);

  struct Bad {
    int16_t row, line, chan, order;
    const char* text;
  };
  // Each entry has one argument out of range and the others acceptable, so the text shows which
  // check refused it.
  const Bad bad[] = {
      {3, 1, 2, 51, "Volatile order is out of range"},
      {0, 1, 2, 1, "Volatile sample row is out of range"},
      {3, 51, 2, 1, "Volatile data row is out of range"},
      {3, 1, 41, 1, "Volatile element channel is out of range"},
  };
  for (const Bad& b : bad) {
    ExpectError([&] { DataVolatileSendData(b.row, b.line, b.chan, b.order, 1, 1, 1); },
                "DataVolatileSendData", b.text, MsgKind::Warning);
  }
  // A refused first point of a new series leaves the old series.
  DataVolatileGetData(3, 1, 2, dates, counts, n);
  EXPECT_EQ(n, 2);
}

TEST_F(RunStorage, AssignedSampleChecksReadTheTypeAndGoodLines) {
  Open(6.09f);
  EXPECT_EQ(DataVolatileCheckAssignedData(1), kTrue);
  EXPECT_EQ(DataVolatileCheckAssignedData(2), kFalse);  // its one line is deleted
  EXPECT_EQ(DataVolatileCheckAssignedType(3), kFalse);
  SampleRecord s;
  // The update below is given no row number, so the record has to come from row 3 to be stored
  // there again.
  DataGetMDBSampleOnly(3, s);
  s.VolatileAcquisitionType = 2;
  DataVolatileUpdateAcquisitionFlag(s);
  EXPECT_EQ(DataVolatileCheckAssignedType(3), kTrue);
  ExpectError([] { DataVolatileCheckAssignedType(0); }, "DataVolatileCheckAssignedType",
              "Sample row is zero", MsgKind::Warning);
}

// Builds the key of Fe ka at 15 kV on spectrometer 2 with crystal 1. The intensity and fit fields
// keep their defaults, so the result serves for a lookup and also as a record without fit data.
VirtualRecord FeVirtual(int16_t standard) {
  VirtualRecord v;
  v.VirTakeoff = 40;
  v.VirKilovolts = 15;
  v.VirElement = 26;
  v.VirXray = 1;
  v.VirMotor = 2;
  v.VirCrystal = 1;
  v.VirStandard = standard;
  return v;
}

TEST_F(RunStorage, VirtualIntensitiesAreFoundByKeyAndStandard) {
  Open(6.09f);
  VirtualRecord saved = FeVirtual(106);
  saved.VirKRatio = 0.62f;
  saved.VirIntensity = 123.5f;
  // The two values of each fit pair differ, so exchanged columns would show in the comparison.
  saved.VirFitElement1 = 25;
  saved.VirFitElement2 = 27;
  saved.VirFitIntensity1 = 110;
  saved.VirFitIntensity2 = 140;
  saved.VirFitKRatio1 = 0.5f;
  saved.VirFitKRatio2 = 0.75f;
  saved.VirFitStandard1 = 25;
  saved.VirFitStandard2 = 27;
  DataVirtualSave(saved);
  VirtualRecord v = FeVirtual(106);
  v.VirTakeoff = 52.5f;  // not part of the key, and kept
  DataVirtualGet(v);
  VirtualRecord expected = saved;
  expected.VirTakeoff = 52.5f;
  EXPECT_EQ(v, expected);

  VirtualRecord other = FeVirtual(107);
  ExpectError([&] { DataVirtualGet(other); }, "DataVirtualGet",
              "No virtual intensity found for fe ka spectrometer  2", MsgKind::Warning);

  // The table holds a crystal number, and the list takes its name from here by crystal and
  // spectrometer, so the name must be set before loading.
  Instrument().ScalCrystalNames(1, 2) = "LIF";
  std::vector<std::string> lines;
  DataVirtualLoad(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 32), "Fe ka 2 LIF 106 15   Fit1: Mn 25") << lines[0];
  EXPECT_TRUE(lines[0].ends_with(" cps/nA")) << lines[0];

  // Saving for another standard replaces the row of the key.
  DataVirtualSave(FeVirtual(107));
  VirtualRecord gone = FeVirtual(106);
  EXPECT_THROW(DataVirtualGet(gone), OrvaneError);
  // The list still has one line, so loading replaces the earlier contents of the vector.
  DataVirtualLoad(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 28), "Fe ka 2 LIF 107 15   Fit1:  ") << lines[0];
  // Standard 1 was never saved, yet the row for 107 goes: deleting, like saving, does not look at
  // the standard, while DataVirtualGet does.
  DataVirtualDelete(FeVirtual(1));
  DataVirtualLoad(lines);
  EXPECT_TRUE(lines.empty());
}

TEST_F(RunStorage, TheVirtualListNamesTheCrystalOfTheRunsSpectrometer) {
  Open(6.09f);
  DataVirtualSave(FeVirtual(106));
  // The run was acquired with one fixed spectrometer, this installation has
  // none: tunable spectrometer 2 of the run is spectrometer 3.
  RunState().NumberOfFixedSpecs = 1;
  Settings().NumberOfFixedSpecs = 0;
  // LIF would be listed if the number were used unshifted. With the shift, 2 + 1 - 0 = 3 picks
  // PET, while the line still prints the run's own number 2.
  Instrument().ScalCrystalNames(1, 2) = "LIF";
  Instrument().ScalCrystalNames(1, 3) = "PET";
  std::vector<std::string> lines;
  DataVirtualLoad(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 15), "Fe ka 2 PET 106") << lines[0];
}

TEST_F(RunStorage, OldFilesHaveNoVirtualTable) {
  Open(5.36f);
  VirtualRecord v = FeVirtual(106);
  const VirtualRecord before = v;
  DataVirtualGet(v);  // no warning, nothing changed
  EXPECT_EQ(v, before);
  // The file stays the same; raising the version in memory is enough to make the lookup go ahead
  // and fail. The version number decides, and 5.37 is the first of the two that counts as having
  // the table.
  FileInfo().ProbeDataFileVersionNumber = 5.37f;
  EXPECT_THROW(DataVirtualGet(v), OrvaneError);
}

}  // namespace
}  // namespace orvane::test
