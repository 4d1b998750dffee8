/*
 * Checks that sample records survive being stored in a probe database file: added, replaced,
 * refused, re-flagged and compacted, under file versions from 4.80 to 6.09. MakeRecord builds a
 * record with known numbers, the fixture creates and opens a run for it, and a test inspects the
 * result either through the program's own readers or by opening the file directly, which bypasses
 * their unit conversion and validation. DataReplaceAddSample takes 2 to add a row and 1 to replace
 * one, and a line number may occur once per file. ExpectStoredValuesEqual applies the gates of the
 * open file, so the matching run must still be open. Run state, settings, log and sample list are
 * shared with the program, so tests adjust them after NewRun.
 */
#include "probedb/sample_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/log.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "file_text.h"
#include "fixture_run.h"
#include "probedb/data_man.h"
#include "probedb/data_volatile.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_schema.h"
#include "probedb/run_options.h"
#include "probedb/sample_columns.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "run_dump.h"

namespace orvane::test {
namespace {

// One case of the round-trip table: a record and the file version it is
// written under.
struct WriteCase {
  const char* what;
  float version;
  int16_t type;
  int16_t background;  // of the second channel: 0 off-peak, 1 MAN
  bool combined;       // combined conditions with two set-ups
  bool scans;          // integrated-intensity scans on the first channel
  bool eds;            // EDS weight percents
  int16_t offPeak;  // off-peak correction types (0..7) of the two channels: offPeak and offPeak + 5
};

const WriteCase kCases[] = {
    {"standard with off-peak backgrounds", 6.09f, 1, 0, false, false, false, 0},
    {"standard with a MAN channel", 6.09f, 1, 1, false, false, false, 1},
    {"unknown under combined conditions", 6.09f, 2, 0, true, false, true, 2},
    {"unknown with scans", 6.09f, 2, 2, false, true, false, 3},
    {"unknown in a 5.10 file", 5.10f, 2, 1, true, false, false, 4},
    {"standard in a 4.80 file", 4.80f, 1, 0, false, false, true, 5},
};

// Si ka off-peak on spectrometer 1, Fe ka on spectrometer 2 with the
// case's background, O specified; two data lines numbered from firstLine.
SampleRecord MakeRecord(const WriteCase& c, int16_t number, int16_t firstLine) {
  // InitSample comes first because the fields not set below must hold the same values as the empty
  // record that comparisons use.
  SampleRecord s;
  InitSample(s);
  s.Number = number;
  s.Set = 1;
  s.Type = c.type;
  s.Name = "Olivine " + std::to_string(number);
  s.Description = "Mount A, grain 3";
  s.TakeOff = 40;
  s.KiloVolts = 15;
  s.BeamCurrent = 20;
  s.BeamSize = 1;
  s.SetupNumber = 4;
  s.FileSetupName = "olivine set-up";
  s.OxideOrElemental = 1;
  s.DifferenceElementFlag = kTrue;
  s.DifferenceElement = "O";
  s.DetectionLimitsFlag = kTrue;
  s.FiducialSetNumber = 0;
  s.ColumnConditionMethod = 1;
  s.ColumnConditionString = "15 kV 20 nA";
  s.VolatileAcquisitionType = 1;
  s.BeamDeflectionFlag = kTrue;
  s.Magnification = 400;
  s.BeamCenter[1] = 1.5f;
  s.BeamCenter[2] = -2.5f;
  // The acquire flag and the use flag are kept equal here; the writer may change both for a record
  // without lines.
  s.EDSWeightPercentsFlag = c.eds ? kTrue : kFalse;
  s.EDSWeightPercentsUseFlag = s.EDSWeightPercentsFlag;
  s.CombinedConditionsFlag = c.combined ? kTrue : kFalse;
  // Two set-ups, 3 and 7, stored at indexes 1 and 2. Without combined conditions the list stays as
  // InitSample left it.
  if (c.combined) {
    s.NumberofMultipleSetups = 2;
    s.MultipleSetupNumbers.ReDim(1, 2);
    s.MultipleSetupNumbers[1] = 3;
    s.MultipleSetupNumbers[2] = 7;
  }
  const char* symbols[] = {"Si", "Fe", "O"};
  const char* xrays[] = {"ka", "ka", ""};
  const char* crystals[] = {"TAP", "LIF", ""};
  // Channels 1 and 2 are measured and channel 3, with no x-ray line, is specified. Loops over
  // counts therefore stop at LastElm, while loops over composition run on to LastChan.
  s.LastElm = 2;
  s.LastChan = 3;
  for (int16_t ch = 1; ch <= 3; ++ch) {
    s.Symbol[ch] = symbols[ch - 1];
    s.Xray[ch] = xrays[ch - 1];
    s.Crystal[ch] = crystals[ch - 1];
    // Cations and oxygens differ between channels, so mixed-up channels show: Si has 1 and 2, Fe
    // has 2 and 3, and O has 1 and 0.
    s.NumCat[ch] = ch == 2 ? 2 : 1;
    s.NumOxd[ch] = ch == 2 ? 3 : (ch == 1 ? 2 : 0);
    s.ElmPercent[ch] = ch == 3 ? 43.5f : 0;
    s.AtomicCharge[ch] = ch == 3 ? -2.0f : 4.0f;
  }
  for (int16_t ch = 1; ch <= 2; ++ch) {
    s.Motor[ch] = ch;
    // Both channels have order 1 because each sits alone on its own spectrometer. An order of 0
    // would be refused by the writer.
    s.Order[ch] = 1;
    s.Crystal2d[ch] = ch == 1 ? 25.757f : 4.0267f;
    s.OnPeak[ch] = ch == 1 ? 27500.0f : 48000.0f;
    // Off-peak positions lie 500 steps to either side of the peak, for example 28000 and 27000
    // around 27500.
    s.HiPeak[ch] = s.OnPeak[ch] + 500;
    s.LoPeak[ch] = s.OnPeak[ch] - 500;
    s.StdAssign[ch] = ch == 1 ? 162 : 395;
    s.DeadTime[ch] = 3e-6f;
    s.BaseLine[ch] = 0.5f;
    s.Window[ch] = 4.5f;
    s.Gain[ch] = 16;
    s.Bias[ch] = 1650;
    // The second channel is shifted by 5 and wrapped at 8, so an offPeak of 3 gives types 3 and 0.
    // Over the six cases the first channel takes 0 to 5 and the second 5, 6, 7, 0, 1 and 2, which
    // covers all eight types.
    s.ElmOffPeakCorrectionType[ch] = static_cast<int16_t>((c.offPeak + (ch == 1 ? 0 : 5)) % 8);
    s.BackgroundSlopeCoefficients(1, ch) = 1.25f;
    s.BackgroundPolynomialCoefficients(3, ch) = -0.125f;
    s.BackgroundExponentialBase[ch] = 2;
    s.DetectorMode[ch] = "Integral";
    s.TakeOffArray[ch] = 40;
    // Under combined conditions the second channel differs from the sample's 15 kV, so a reader
    // that fills the array from the sample's own voltage is caught.
    s.KiloVoltsArray[ch] = ch == 2 && c.combined ? 20.0f : 15.0f;
    s.BeamCurrentArray[ch] = 20;
    s.BeamSizeArray[ch] = 1;
    s.ColumnConditionStringArray[ch] = "15 kV 20 nA";
    s.LastOnCountTime[ch] = 10;
    s.LastHiCountTime[ch] = 5;
    s.LastLoCountTime[ch] = 5;
    s.LastCountFactor[ch] = 1;
    s.LastMaxCount[ch] = 100000000;
    // This flag and the next are set on opposite channels, so exchanging the two columns or the
    // two channels would show.
    s.StdAssignsFlag[ch] = ch == 2 ? kTrue : kFalse;
    s.DisableAcqFlag[ch] = ch == 1 ? kTrue : kFalse;
  }
  // The first channel keeps the background type of an initialized record; the cases vary the
  // second one alone.
  s.BackgroundType[2] = c.background;
  // One interference slot of the first channel is filled. The comparison walks all MAXINTF slots,
  // so the unused ones must come back as InitSample left them.
  s.IntfElement(1, 1) = "Fe";
  s.IntfStd(1, 1) = 395;
  s.Datarows = 2;
  s.GoodDatarows = 1;
  for (int16_t l = 1; l <= 2; ++l) {
    s.LineNumber[l] = static_cast<int16_t>(firstLine + l - 1);
    s.LineStatus[l] = l == 1 ? kTrue : kFalse;
    // Gives 21.01 on the first line and 22.01 on the second; the beam unit tests rely on the
    // 21.01.
    s.OnBeamCount[l] = 20.01f + static_cast<float>(l);
    s.HiBeamCount[l] = 19.99f;
    // The lines are one hour apart, since dates count in days.
    s.DateTime[l] = 46000.5 + l / 24.0;
    s.StagePositions(l, 1) = 12.5f * static_cast<float>(l);
    s.StagePositions(l, 3) = 10.25f;
    for (int16_t ch = 1; ch <= 2; ++ch) {
      // k is 11, 12, 21 or 22, so line and channel can be told apart in each count and exchanged
      // indexes are noticed. OnCount(2, 2), for example, is 1500.5 + 22 = 1522.5.
      const float k = static_cast<float>(l * 10 + ch);
      s.OnCount(l, ch) = 1500.5f + k;
      s.HiCount(l, ch) = 20.25f + k;
      s.LoCount(l, ch) = 18.75f + k;
      s.OnCountTime(l, ch) = 10;
      s.HiCountTime(l, ch) = 5;
      s.LoCountTime(l, ch) = 5;
      s.UnknownCountFactor(l, ch) = 1;
      s.UnknownMaxCount(l, ch) = 100000000;
      s.OnBeamCountsArray(l, ch) = 20.5f + k;
    }
  }
  if (c.eds) {
    // Sized for MAXROW lines although two are filled here, because the full-record test raises
    // Datarows and fills the remaining lines without resizing.
    s.WeightPercent.ReDim(MAXROW, MAXCHAN);
    for (int16_t l = 1; l <= 2; ++l) {
      for (int16_t ch = 1; ch <= 3; ++ch) s.WeightPercent(l, ch) = 10.5f * static_cast<float>(ch);
    }
  }
  if (c.scans) {
    s.IntegratedIntensitiesUseIntegratedFlag[1] = kTrue;
    s.IntegratedIntensitiesInitialStepSize[1] = 20;
    s.IntegratedIntensitiesMinimumStepSize[1] = 5;
    // The comparison asks whether this array is empty to decide if there are scans to check, so it
    // is allocated for scan cases alone.
    s.InteNumberofPoints.ReDim(MAXROW, MAXCHAN);
    s.IntePositions.ReDim(MAXROW, MAXCHAN);
    s.InteIntensities.ReDim(MAXROW, MAXCHAN);
    s.InteCountTimes.ReDim(MAXROW, MAXCHAN);
    for (int16_t l = 1; l <= 2; ++l) {
      const int16_t n = static_cast<int16_t>(2 + l);  // scans of different lengths
      s.InteNumberofPoints(l, 1) = n;
      // The elements are arrays themselves and need their own bounds, 1 to 3 for the first line
      // and 1 to 4 for the second.
      s.IntePositions(l, 1).ReDim(1, n);
      s.InteIntensities(l, 1).ReDim(1, n);
      s.InteCountTimes(l, 1).ReDim(1, n);
      for (int k = 1; k <= n; ++k) {
        s.IntePositions(l, 1)[k] = 27400.0f + 50.0f * static_cast<float>(k);
        s.InteIntensities(l, 1)[k] = 100.0f * static_cast<float>(k);  // whole counts
        s.InteCountTimes(l, 1)[k] = 1;
      }
    }
  }
  return s;
}

// Every stored value of the two records agrees, under the gates of the
// open file's version; a member whose column the file does not have must
// read back as the empty record holds it.
void ExpectStoredValuesEqual(const SampleRecord& a, const SampleRecord& b, const char* what) {
  using namespace sample_columns;
  // Supplies the expected value for each column that the open file's version lacks.
  SampleRecord empty;
  InitSample(empty);
  for (const HeaderColumn& col : SampleHeaderColumns()) {
    // The columns point to members of different types, so the generic lambda is instantiated for
    // each type and compares the same member in both records.
    std::visit(
        [&](auto m) {
          // Files before 6.07 derive the element flags from the elements.
          if (!Passes(col.gate) && std::string(col.name).ends_with("ElementFlags")) return;
          EXPECT_EQ(b.*m, Passes(col.gate) ? a.*m : empty.*m) << what << ": " << col.name;
        },
        col.member);
  }
  EXPECT_EQ(b.LastElm, a.LastElm) << what;
  // The loop below indexes both records up to this count, so a mismatch stops the comparison.
  // ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(b.LastChan, a.LastChan) << what;
  for (int c = 1; c <= a.LastChan; ++c) {
    EXPECT_EQ(b.Symbol[c], a.Symbol[c]) << what << c;
    EXPECT_EQ(b.Xray[c], a.Xray[c]) << what << c;
    for (const ChannelColumn& col : ElementChannelColumns()) {
      // Older files fill the per-channel conditions from the sample's and
      // the last count times from the last data line.
      const std::string name = col.name;
      if (!Passes(col.gate) && (name.ends_with("Array") || name.starts_with("Last"))) continue;
      std::visit(
          [&](auto m) {
            // As for the header columns, a channel column missing from the file must show the
            // initialized value and not what was written.
            EXPECT_EQ((b.*m)[c], Passes(col.gate) ? (a.*m)[c] : (empty.*m)[c])
                << what << ": " << col.name << " of channel " << c;
          },
          col.member);
    }
    // Unused slots are compared too, so a stray interference row is noticed as well as a lost one.
    for (int k = 1; k <= MAXINTF; ++k) {
      EXPECT_EQ(b.IntfElement(k, c), a.IntfElement(k, c)) << what;
      EXPECT_EQ(b.IntfStd(k, c), a.IntfStd(k, c)) << what;
    }
    EXPECT_EQ(b.BackgroundSlopeCoefficients(1, c), a.BackgroundSlopeCoefficients(1, c)) << what;
    EXPECT_EQ(b.BackgroundPolynomialCoefficients(3, c), a.BackgroundPolynomialCoefficients(3, c))
        << what;
    // Older files take the charge from the charge table.
    if (VersionAbove(5.05f)) {
      EXPECT_EQ(b.AtomicCharge[c], a.AtomicCharge[c]) << what;
    }
  }
  ASSERT_EQ(b.Datarows, a.Datarows) << what;
  EXPECT_EQ(b.GoodDatarows, a.GoodDatarows) << what;
  for (int l = 1; l <= a.Datarows; ++l) {
    EXPECT_EQ(b.LineNumber[l], a.LineNumber[l]) << what;
    EXPECT_EQ(b.LineStatus[l], a.LineStatus[l]) << what;
    // Beam readings are multiplied by the Faraday factor when stored and converted back when read,
    // so they may differ in the last bits. The counts below are not converted and must match
    // exactly.
    EXPECT_FLOAT_EQ(b.OnBeamCount[l], a.OnBeamCount[l]) << what;
    EXPECT_FLOAT_EQ(b.HiBeamCount[l], a.HiBeamCount[l]) << what;
    // The tolerance is in days and comes to less than a tenth of a millisecond.
    EXPECT_NEAR(b.DateTime[l], a.DateTime[l], 1e-9) << what;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(b.StagePositions(l, k), a.StagePositions(l, k)) << what;
    // Stops at LastElm because a specified element such as the O of MakeRecord has no counts.
    for (int c = 1; c <= a.LastElm; ++c) {
      EXPECT_EQ(b.OnCount(l, c), a.OnCount(l, c)) << what;
      EXPECT_EQ(b.HiCount(l, c), a.HiCount(l, c)) << what;
      EXPECT_EQ(b.LoCount(l, c), a.LoCount(l, c)) << what;
      EXPECT_EQ(b.OnCountTime(l, c), a.OnCountTime(l, c)) << what;
      EXPECT_EQ(b.HiCountTime(l, c), a.HiCountTime(l, c)) << what;
      EXPECT_EQ(b.LoCountTime(l, c), a.LoCountTime(l, c)) << what;
      EXPECT_EQ(b.UnknownCountFactor(l, c), a.UnknownCountFactor(l, c)) << what;
      EXPECT_EQ(b.UnknownMaxCount(l, c), a.UnknownMaxCount(l, c)) << what;
      // Files up to 5.01 are expected to give 0 for the per-channel beam readings, whatever was
      // written.
      EXPECT_FLOAT_EQ(b.OnBeamCountsArray(l, c),
                      VersionAbove(5.01f) ? a.OnBeamCountsArray(l, c) : 0)
          << what;
    }
  }
  // The weight percents run to LastChan, so the specified element is covered as well.
  if (IsSet(a.EDSWeightPercentsFlag)) {
    for (int l = 1; l <= a.Datarows; ++l) {
      for (int c = 1; c <= a.LastChan; ++c) {
        EXPECT_EQ(b.WeightPercent(l, c), a.WeightPercent(l, c)) << what;
      }
    }
  }
  if (VersionAbove(5.0f) && IsSet(a.CombinedConditionsFlag)) {
    EXPECT_EQ(b.NumberofMultipleSetups, a.NumberofMultipleSetups) << what;
    EXPECT_EQ(b.MultipleSetupNumbers, a.MultipleSetupNumbers) << what;
  }
  // Scans exist on the first channel only, so that is the one compared.
  if (!a.InteNumberofPoints.Empty() && VersionAbove(5.22f)) {
    for (int l = 1; l <= a.Datarows; ++l) {
      const int n = a.InteNumberofPoints(l, 1);
      // The loop below reads the arrays of b up to n, so a different length has to stop the
      // comparison first.
      ASSERT_EQ(b.InteNumberofPoints(l, 1), n) << what;
      for (int k = 1; k <= n; ++k) {
        EXPECT_EQ(b.IntePositions(l, 1)[k], a.IntePositions(l, 1)[k]) << what;
        EXPECT_EQ(b.InteIntensities(l, 1)[k], a.InteIntensities(l, 1)[k]) << what;
        EXPECT_EQ(b.InteCountTimes(l, 1)[k], a.InteCountTimes(l, 1)[k]) << what;
      }
    }
  }
}

// Fixture for tests that write to a run. A test calls NewRun first, because path is empty and no
// run is open until then; a second call reuses the same file name, so the old file has to be
// removed before it.
class SampleWriter : public ProbeDbTest {
 protected:
  // A run of the version with a Faraday factor of 100, opened as the
  // program's probe database.
  void NewRun(float version) {
    {
      // The inner block ends the life of the FixtureRun before the program opens the same file.
      FixtureRun run(folder.Path("run.MDB"), version);
      run.SetRun({{"FaradayCountsToCurrentFactor", 100.0f}});
    }
    path = folder.Path("run.MDB");
    OpenRun(path);
    DataRun(1);
  }
  // Goes through the program's reader, so the values are converted and validated, and a refusal
  // reaches the caller as an exception.
  SampleRecord Read(int16_t row) {
    SampleRecord s;
    DataGetMDBSample(row, s);
    return s;
  }
  // A column of the first channel of sample row 1 as the file holds it.
  std::string StoredChannelText(const char* column) {
    // The tests pass true as the last argument where they only read and false where they add rows
    // themselves.
    db::Database database = db::Database::Open(path, false, true);
    // Sorted by ElementOrder so that the first row, the one GetText reads from, is the first
    // channel.
    db::Recordset rs = database.Select("Element", {db::Eq("ElementToRow", 1)}, "ElementOrder");
    return rs.GetText(column);
  }
  std::string path;
};

TEST_F(SampleWriter, RecordsWrittenAndReadBackAgreeFieldForField) {
  for (const WriteCase& c : kCases) {
    // Each case creates its run under the same name with another version, so the file of the
    // previous case has to go first.
    std::filesystem::remove(folder.Path("run.MDB"));
    NewRun(c.version);
    SampleRecord written = MakeRecord(c, 7, 1);
    // Adds the record as sample row 1, the first row of a fresh run.
    DataReplaceAddSample(2, 1, written);
    // MAN and volatile assignments of the same row; a channel's MAN
    // standards lack its element, so its own standard (395) is none of them.
    written.MANStdAssign(1, 2) = 162;
    written.MANStdAssign(2, 2) = 160;
    written.MANLinearFitOrder[2] = 2;
    written.MANAbsCorFlag[2] = kTrue;
    // Mode 2 stores the assignments from the record, and mode 1 further down loads them into the
    // record read back.
    DataMAN(2, written);
    // The fourth argument numbers the reading. DataVolatileGetData, given the same first three
    // arguments, returns the two in that order as 1510 and 1490.
    DataVolatileSendData(1, 1, 2, 1, 1510.0f, 2.0f, 46000.5);
    DataVolatileSendData(1, 1, 2, 2, 1490.0f, 2.0f, 46000.6);

    SampleRecord read = Read(1);
    ExpectStoredValuesEqual(written, read, c.what);
    // A few values by hand, so that the comparison above cannot pass on
    // two empty records.
    EXPECT_EQ(read.Name, "Olivine 7") << c.what;
    EXPECT_EQ(read.OnCount(2, 2), 1522.5f) << c.what;
    EXPECT_EQ(read.BackgroundType[2], c.background) << c.what;
    EXPECT_EQ(read.Symbol[3], "O") << c.what;
    EXPECT_EQ(read.LastElm, 2) << c.what;
    DataMAN(1, read);
    EXPECT_EQ(read.MANStdAssign(1, 2), 162) << c.what;
    EXPECT_EQ(read.MANStdAssign(2, 2), 160) << c.what;
    // The third slot was not assigned, so no additional MAN row may turn up there.
    EXPECT_EQ(read.MANStdAssign(3, 2), 0) << c.what;
    EXPECT_EQ(read.MANLinearFitOrder[2], 2) << c.what;
    EXPECT_EQ(read.MANAbsCorFlag[2], kTrue) << c.what;
    // The first channel was given no MAN standard and must not pick up those of the second.
    EXPECT_EQ(read.MANStdAssign(1, 1), 0) << c.what;
    Dynamic<double> dates, counts;
    int16_t n = 0;
    DataVolatileGetData(1, 1, 2, dates, counts, n);
    // Guards the two subscripts below. A failure here ends the whole test, so the remaining cases
    // do not run.
    ASSERT_EQ(n, 2) << c.what;
    EXPECT_EQ(counts[1], 1510.0) << c.what;
    EXPECT_EQ(counts[2], 1490.0) << c.what;
  }
}

TEST_F(SampleWriter, BeamReadingsAreStoredInFaradayUnits) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  DataReplaceAddSample(2, 1, s);
  // Opened directly, because the program's reader would turn the value back into nA and hide a
  // missing conversion.
  db::Database database = db::Database::Open(path, false, true);
  db::Recordset rs = database.Select("Line", {db::Eq("LineToRow", 1)}, "LineOrder");
  // 21.01 nA with 100 Faraday units per nA.
  EXPECT_NEAR(rs.GetSingle("OnBeamCount"), 2101.0f, 1e-2f);
  db::Recordset counts = database.Select("Count", {db::Eq("CountToRow", 1)});
  EXPECT_NEAR(counts.GetSingle("OnBeamCountsArray"), 100.0f * (20.5f + 11.0f), 1e-2f);
}

TEST_F(SampleWriter, AFaradayFactorOfZeroStoresBeamReadingsUnchanged) {
  NewRun(6.09f);
  // Overrides the factor in memory after NewRun; the run file itself was created with 100. If 0
  // were used as a multiplier, the readings would be lost as zeros.
  RunState().FaradayCountsToCurrentFactor = 0;
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  DataReplaceAddSample(2, 1, s);
  db::Database database = db::Database::Open(path, false, true);
  db::Recordset rs = database.Select("Line", {db::Eq("LineToRow", 1)}, "LineOrder");
  EXPECT_FLOAT_EQ(rs.GetSingle("OnBeamCount"), 21.01f);
}

TEST_F(SampleWriter, TextsAreTrimmedAndCutToTheirColumns) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  // Trimming has to come before cutting. The 74 characters trim to 70 letters and are cut to 64;
  // cutting first would keep two blanks and leave just 62 letters.
  s.Name = "  " + std::string(70, 'n') + "  ";
  // 19 characters, of which the column takes the first 12, "TAP-multilay".
  s.Crystal[1] = "TAP-multilayer-wide";
  DataReplaceAddSample(2, 1, s);
  // Loads the sample list from the file, so the name checked next is the stored one and not the
  // one in the record.
  DataGetMDBIndex(path);
  EXPECT_EQ(SampleList().SampleNames[1], std::string(64, 'n'));
  EXPECT_EQ(StoredChannelText("Crystal"), "TAP-multilay");
  // A crystal the spectrometer does not hold is refused when it is read.
  ExpectError([&] { Read(1); }, "DataGetMDBSampleOnly",
              "Sample  7 " + std::string(64, 'n') + ", channel  1 (Si ka): Crystal \"TAP-multilay\" "
              "is not a crystal of spectrometer 1 (TAP, LDE1 or LDE3) (table Element in " + path + ")",
              MsgKind::Warning);
}

TEST_F(SampleWriter, ReplacingWithFewerLinesChannelsAndPointsLeavesNoOldRows) {
  NewRun(6.09f);
  WriteCase withAll = kCases[3];
  // The case already has scans. With combined conditions and EDS added, the Multiple, EDS and Inte
  // tables all receive rows that the replacement must clear.
  withAll.combined = true;
  withAll.eds = true;
  SampleRecord big = MakeRecord(withAll, 7, 1);
  DataReplaceAddSample(2, 1, big);
  SampleRecord small = MakeRecord(kCases[0], 7, 11);
  // With one line and one channel, the Element, Line and Count tables must each end up with
  // exactly one row.
  small.Datarows = 1;
  small.GoodDatarows = 1;
  small.LastElm = 1;
  small.LastChan = 1;
  // Mode 1 replaces row 1 as a whole: rows of the old record that have no counterpart in the new
  // one have to disappear as well.
  DataReplaceAddSample(1, 1, small);
  db::Database database = db::Database::Open(path, false, true);
  EXPECT_EQ(database.Count("Sample"), 1);
  EXPECT_EQ(database.Count("Element"), 1);
  EXPECT_EQ(database.Count("Line"), 1);
  EXPECT_EQ(database.Count("Count"), 1);
  EXPECT_EQ(database.Count("EDS"), 0);
  EXPECT_EQ(database.Count("Multiple"), 0);
  EXPECT_EQ(database.Count("Inte"), 0);
  database.Close();
  ExpectStoredValuesEqual(small, Read(1), "replaced");
}

TEST_F(SampleWriter, EDSWeightPercentsOfEveryLineOfAFullRecordAreStored) {
  NewRun(6.09f);
  WriteCase eds = kCases[0];
  eds.eds = true;
  SampleRecord s = MakeRecord(eds, 7, 1);
  // Uses the whole row range of the arrays, so a loop that stops one line short would lose the
  // last line.
  s.Datarows = MAXROW;
  for (int16_t l = 1; l <= MAXROW; ++l) {
    // Every line needs its own number, since MakeRecord numbered just the first two and the file
    // refuses duplicates.
    s.LineNumber[l] = l;
    s.DateTime[l] = 46000.5 + l / 24.0;
    for (int16_t ch = 1; ch <= 3; ++ch)
      s.WeightPercent(l, ch) = static_cast<float>(l) + 0.25f * static_cast<float>(ch);
  }
  DataReplaceAddSample(2, 1, s);
  const SampleRecord read = Read(1);
  ExpectStoredValuesEqual(s, read, "full record");
  ASSERT_EQ(read.Datarows, MAXROW);
  // The weights are line + 0.25 * channel, so the last line, 50, holds 50.25 for channel 1 and
  // 50.75 for channel 3.
  EXPECT_EQ(read.WeightPercent(MAXROW, 1), 50.25f);
  EXPECT_EQ(read.WeightPercent(MAXROW, 3), 50.75f);
}

TEST_F(SampleWriter, RecordWithoutLinesTakesTheRunsEDSFlagAndAWavescanNone) {
  NewRun(6.09f);
  RunState().AcquireEDSWeightPercentsFlag = kTrue;
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  // With no data lines the writer takes the EDS setting from the run. It changes the record passed
  // in, so the checks below look at s itself and not at a record read back.
  s.Datarows = 0;
  s.GoodDatarows = 0;
  s.EDSWeightPercentsFlag = kFalse;
  // One channel with the flag set is enough to set the flag of the whole record.
  s.IntegratedIntensitiesUseIntegratedFlag[2] = kTrue;
  DataReplaceAddSample(2, 1, s);
  EXPECT_EQ(s.EDSWeightPercentsFlag, kTrue);
  EXPECT_EQ(s.EDSWeightPercentsUseFlag, kTrue);
  EXPECT_EQ(s.IntegratedIntensitiesUseFlag, kTrue);
  SampleRecord wavescan = MakeRecord(kCases[0], 8, 1);
  // Type 3 marks a wavescan, whose EDS flags must end up cleared although the run's flag is still
  // set.
  wavescan.Type = 3;
  wavescan.Datarows = 0;
  DataReplaceAddSample(2, 2, wavescan);
  EXPECT_EQ(wavescan.EDSWeightPercentsFlag, kFalse);
  EXPECT_EQ(wavescan.EDSWeightPercentsUseFlag, kFalse);
}

TEST_F(SampleWriter, InvalidRecordsAreRefusedBeforeTheFileIsOpened) {
  NewRun(6.09f);
  const std::string t = "DataReplaceAddSample";
  const MsgKind w = MsgKind::Warning;
  // The file is removed: a refusal that opened it would report it missing.
  std::filesystem::remove(path);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  // Numbers in these messages are padded to two places, so 0 appears with an extra blank while -3
  // further down fills the width.
  ExpectError([&] { DataReplaceAddSample(2, 0, s); }, t,
              "Sample row  0 is not a valid sample row number in " + path, w);
  // Each case starts from a fresh copy of the valid record and breaks one field, so the message
  // can only come from that field.
  SampleRecord bad = s;
  // Channel 3 is the specified element, so the check has to go beyond LastElm. The blank symbol is
  // quoted as it stands, which explains the four spaces in the message.
  bad.Symbol[3] = "  ";
  ExpectError([&] { DataReplaceAddSample(2, 1, bad); }, t,
              "Element    in " + s.Name + " is invalid", w);
  bad = s;
  bad.Order[2] = 0;
  ExpectError([&] { DataReplaceAddSample(2, 1, bad); }, t, "Order  0 in " + s.Name + " is invalid",
              w);
  bad = s;
  bad.Type = 4;
  ExpectError([&] { DataReplaceAddSample(2, 1, bad); }, t,
              "Sample type  4 in " + s.Name + " is invalid", w);
  bad = s;
  bad.Number = -3;
  ExpectError([&] { DataReplaceAddSample(2, 1, bad); }, t,
              "Sample number -3 in " + s.Name + " is invalid", w);
}

TEST_F(SampleWriter, FailedWritesLeaveTheFileExactlyAsBefore) {
  NewRun(6.09f);
  SampleRecord first = MakeRecord(kCases[1], 7, 1);
  DataReplaceAddSample(2, 1, first);
  const RunDump before = DumpRun(path);
  // Kept beside the dump because the bytes would also reveal a change that leaves the rows equal,
  // such as a write that was undone afterwards.
  const std::string bytes = test::Contents(path);

  // A new row whose row number is taken.
  SampleRecord again = MakeRecord(kCases[0], 8, 21);
  ExpectError([&] { DataReplaceAddSample(2, 1, again); }, "DataReplaceAddSample",
              "Sample row number  1 already exists in " + path, MsgKind::Warning);
  EXPECT_EQ(DumpRun(path), before);

  // A new row whose data line number is already used fails after its
  // Sample and Element rows were written.
  SampleRecord sameLines = MakeRecord(kCases[0], 8, 1);
  EXPECT_THROW(DataReplaceAddSample(2, 2, sameLines), OrvaneError);
  EXPECT_EQ(DumpRun(path), before);

  // A replace that fails after the old rows were deleted.
  SampleRecord tooLong = MakeRecord(kCases[0], 7, 31);
  // Unlike a long name or crystal, a set-up name that does not fit its column makes the write
  // fail.
  tooLong.FileSetupName = std::string(200, 'f');
  EXPECT_THROW(DataReplaceAddSample(1, 1, tooLong), OrvaneError);
  EXPECT_EQ(DumpRun(path), before);

  // Replacing a row that does not exist.
  ExpectError([&] { DataReplaceAddSample(1, 9, again); }, "DataReplaceAddSample",
              "Sample row number  9 was not found in " + path, MsgKind::Warning);
  EXPECT_EQ(DumpRun(path), before);
  // EXPECT_TRUE on the comparison avoids printing two whole database files when it fails.
  EXPECT_TRUE(test::Contents(path) == bytes) << "the file's bytes changed";
  // A failed write has to end its transaction as well as undo its rows.
  EXPECT_FALSE(db::WorkspaceInTransaction());
}

TEST_F(SampleWriter, ChangeStatusMarksLinesAndUpdatesTheGoodDataFlag) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 5);  // lines 5 (good) and 6 (deleted)
  DataReplaceAddSample(2, 1, s);
  DataGetMDBIndex(path);
  EXPECT_EQ(SampleList().SampleNoGoodData[1], kFalse);
  DataChangeStatus(1, 5);
  EXPECT_EQ(SampleList().SampleNoGoodData[1], kTrue);
  // Mode 2 restores a line, and one good line is enough to clear the flag.
  DataChangeStatus(2, 6);
  EXPECT_EQ(SampleList().SampleNoGoodData[1], kFalse);
  EXPECT_EQ(Read(1).GoodDatarows, 1);
  // Mode 4 takes a sample row instead of a line number and restores all its lines, here 5 and 6.
  DataChangeStatus(4, 1);
  EXPECT_EQ(Read(1).GoodDatarows, 2);
  // Mode 3 is the reverse and deletes all lines of the sample row.
  DataChangeStatus(3, 1);
  EXPECT_EQ(Read(1).GoodDatarows, 0);
  EXPECT_EQ(SampleList().SampleNoGoodData[1], kTrue);
  ExpectError([&] { DataChangeStatus(1, 12); }, "DataChangeStatus", " Line 12 not found in " + path,
              MsgKind::Warning);
  ExpectError([&] { DataChangeStatus(3, 4); }, "DataChangeStatus", " Sample 4 not found in " + path,
              MsgKind::Warning);
}

TEST_F(SampleWriter, DigitizedPointsAreStoredOnceAndReadBackInOrder) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  DataReplaceAddSample(2, 1, s);
  DataGetMDBIndex(path);
  Dynamic<float> xs, ys, zs, ws;
  int16_t n = 0;
  // Mode 1 reads. A sample without points is no error and gives a count of 0.
  DataDigitized(1, 1, n, xs, ys, zs, ws);
  EXPECT_EQ(n, 0);
  for (auto* a : {&xs, &ys, &zs, &ws}) a->ReDim(1, 3);
  for (int i = 1; i <= 3; ++i) {
    xs[i] = 10.0f * static_cast<float>(i);
    ys[i] = -1.5f * static_cast<float>(i);
    zs[i] = 10.25f;
  }
  // The earlier read set n to 0, so the count has to be given again before storing.
  n = 3;
  DataDigitized(2, 1, n, xs, ys, zs, ws);
  // A second store for the same sample is refused and does not append or replace.
  ExpectError([&] { DataDigitized(2, 1, n, xs, ys, zs, ws); }, "DataDigitized",
              "Digitized data already exists for sample " + SampleGetString(1) + " in " + path,
              MsgKind::Warning);
  Dynamic<float> rx, ry, rz, rw;
  int16_t m = 0;
  DataDigitized(1, 1, m, rx, ry, rz, rw);
  // Three and not six points show that the refused store left no rows behind.
  ASSERT_EQ(m, 3);
  EXPECT_EQ(rx, xs);
  EXPECT_EQ(ry, ys);
  EXPECT_EQ(rz, zs);
}

TEST_F(SampleWriter, ADigitizedPointOutsideTheCountIsRefusedAndTheArraysKept) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  DataReplaceAddSample(2, 1, s);
  {
    // The rows are added by hand because the gap in their numbering is the point of the test; the
    // block closes the database before the program reads it.
    db::Database database = db::Database::Open(path, false, false);
    db::Recordset rs = database.OpenTable("Digitize");
    // Two rows give a count of 2, so order 5 falls outside the subscripts 1 to 2.
    for (int16_t order : {1, 5}) {  // two points, the second numbered 5
      rs.AddNew();
      rs.Set("DigitizeToRow", 1);
      rs.Set("DigitizeOrder", order);
      for (const char* axis : {"StageX", "StageY", "StageZ", "StageW"}) rs.Set(axis, 1.0f);
      rs.Update();
    }
  }
  Dynamic<float> xs, ys, zs, ws;
  // The array and the count start with recognizable values, so the checks at the end show that a
  // failed read changes neither.
  xs.ReDim(1, 1);
  xs[1] = 42;
  int16_t n = 7;
  ExpectError([&] { DataDigitized(1, 1, n, xs, ys, zs, ws); }, "DataDigitized",
              "Subscript out of range", MsgKind::Error);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(xs[1], 42.0f);
}

TEST_F(SampleWriter, CompactionKeepsTheRowsAndLeavesNothingBesideTheRun) {
  NewRun(6.09f);
  // This case has combined conditions and EDS, so the compaction also has Multiple and EDS rows to
  // carry over.
  SampleRecord s = MakeRecord(kCases[2], 7, 1);
  DataReplaceAddSample(2, 1, s);
  const RunDump before = DumpRun(path);
  // A TEMP.MDB in the program folder is no business of the compaction.
  std::ofstream(Services().ProgramPath + "TEMP.MDB") << "someone else's";
  DataCompact();
  EXPECT_EQ(DumpRun(path), before);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Probe database file " + path + " has been compacted");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Information);
  // The exact list proves both that the foreign TEMP.MDB survived and that no copy, claim or lock
  // file stayed behind.
  EXPECT_EQ(FolderFiles(folder.Folder()), (std::vector<std::string>{"TEMP.MDB", "run.MDB"}));
  OpenRun(path);  // still a probe database of the program
  EXPECT_EQ(Read(1).Name, "Olivine 7");
}

TEST_F(SampleWriter, CompactionRemovesTheCopyAndLockLeftByAnInterruptedOne) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  DataReplaceAddSample(2, 1, s);
  const RunDump before = DumpRun(path);
  // What a killed compaction leaves: its claim and its copy, and the lock
  // file (nobody holds the lock).
  const std::string claim = folder.Path(".run.MDB.orvane-scratch-Kil1ed");
  std::ofstream(claim) << "";
  // The copy is named after its claim file, and both must be gone after the next compaction.
  std::ofstream(claim + ".compacting") << "half a copy";
  std::ofstream(CompactionLockPath(path));
  // Files of the user's named like the run and a few characters.
  const std::vector<std::string> users = {"run.MDB.compacting", "run.MDB.compact-lock",
                                          "run.MDB.backup"};
  for (const std::string& name : users) std::ofstream(folder.Path(name)) << "the user's own";
  // Emptied so that the message searched for below must come from this compaction.
  Log().LogBuffer.clear();
  DataCompact();
  EXPECT_EQ(DumpRun(path), before);
  EXPECT_EQ(ui.boxes.back().text, "Probe database file " + path + " has been compacted");
  EXPECT_NE(Log().LogBuffer.find("The temporary file " + claim +
                                 ".compacting left by an interrupted compaction of " + path +
                                 " was removed"),
            std::string::npos)
      << Log().LogBuffer;
  EXPECT_EQ(FolderFiles(folder.Folder()),
            (std::vector<std::string>{"run.MDB", "run.MDB.backup", "run.MDB.compact-lock",
                                      "run.MDB.compacting"}));
}

TEST_F(SampleWriter, ASecondCompactionIsRefusedWhileTheFirstHoldsTheLock) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  DataReplaceAddSample(2, 1, s);
  const std::string bytes = test::Contents(path);
  {
    // The lock as a running compaction holds it.
    const int fd = ::open(CompactionLockPath(path).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file description, so the lock held through this descriptor also
    // conflicts with another open of the file in the same process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Has to return at once. The lock is released only after this call, so waiting for it would
    // hang the test.
    DataCompact();  // an information box, no error
    ::close(fd);
  }
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Cannot compact probe database " + path +
                                  " because another compaction of it is in progress");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Information);
  EXPECT_TRUE(test::Contents(path) == bytes) << "the run was changed";
  // Closing the descriptor released the lock, so the same call now goes through.
  DataCompact();
  EXPECT_EQ(ui.boxes.back().text, "Probe database file " + path + " has been compacted");
}

TEST_F(SampleWriter, TextsCutToTheirColumnsAreCutAtACharacterAndReportedOnce) {
  NewRun(6.09f);
  SampleRecord s = MakeRecord(kCases[0], 7, 1);
  // 63 letters, then two-byte letters: the 64th character is the first
  // "é", whose second byte is the 65th byte.
  s.Name = std::string(63, 'n') + "\xc3\xa9\xc3\xa9\xc3\xa9";
  // One character over the limit of 255.
  s.Description = std::string(256, 'd');
  s.Crystal[1] = "TAP-multilayer";
  // Both crystals are too long, yet the expected message names the Crystal column once.
  s.Crystal[2] = "LIF-multilayer";
  Log().LogBuffer.clear();
  DataReplaceAddSample(2, 1, s);
  DataGetMDBIndex(path);
  EXPECT_EQ(SampleList().SampleNames[1], std::string(63, 'n') + "\xc3\xa9");
  EXPECT_EQ(SampleList().SampleDescriptions[1], std::string(255, 'd'));
  EXPECT_EQ(StoredChannelText("Crystal"), "TAP-multilay");
  const std::string& log = Log().LogBuffer;
  const std::string line =
      "Warning: texts of sample 7 " + s.Name + " were shortened to the width of their columns in " +
      path + ": Names (64 characters), Descriptions (255 characters), Crystal (12 characters)";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // Searches on from just after the first match, so a second warning about texts would be found.
  EXPECT_EQ(log.find("Warning: texts", log.find(line) + 1), std::string::npos) << log;

  // Texts that fit are written without a word.
  Log().LogBuffer.clear();
  SampleRecord fits = MakeRecord(kCases[0], 8, 11);
  DataReplaceAddSample(2, 2, fits);
  EXPECT_EQ(Log().LogBuffer.find("shortened"), std::string::npos) << Log().LogBuffer;
}

TEST_F(SampleWriter, AnyNonZeroFlagIsSet) {
  NewRun(6.09f);
  // Line 5 good with a stored 1 rather than True, line 6 deleted.
  SampleRecord s = MakeRecord(kCases[0], 7, 5);
  s.LineStatus[1] = 1;
  DataReplaceAddSample(2, 1, s);
  DataGetMDBIndex(path);
  DataChangeStatus(1, 6);  // line 5 keeps its status 1
  EXPECT_EQ(SampleList().SampleNoGoodData[1], kFalse);
  EXPECT_EQ(DataVolatileCheckAssignedData(1), kTrue);
  // The record adjustment of a record without lines.
  SampleRecord empty = MakeRecord(kCases[0], 8, 1);
  empty.Datarows = 0;
  empty.GoodDatarows = 0;
  // Set to 1 rather than kTrue, so a comparison with kTrue would miss it.
  empty.IntegratedIntensitiesUseIntegratedFlag[2] = 1;
  DataReplaceAddSample(2, 2, empty);
  EXPECT_EQ(empty.IntegratedIntensitiesUseFlag, kTrue);
}

TEST_F(SampleWriter, TheMotorCheckCountsTheRunsFixedSpectrometers) {
  struct Case {
    int16_t settingsFixed, runFixed;
    bool refused;
  };
  // Cases two and three decide the matter: a fixed spectrometer in the settings alone does not
  // admit motor 0, one in the run alone does.
  const Case cases[] = {{0, 0, true}, {2, 0, true}, {0, 2, false}, {2, 2, false}};
  NewRun(6.09f);
  int16_t row = 0;
  for (const Case& c : cases) {
    Settings().NumberOfFixedSpecs = c.settingsFixed;
    RunState().NumberOfFixedSpecs = c.runFixed;
    // The row advances on refused cases too, so each case has its own row and line numbers: 10 and
    // 11 for the first, 20 and 21 for the second. The first accepted record becomes row 3.
    SampleRecord s = MakeRecord(kCases[0], 7, static_cast<int16_t>(10 * ++row));
    s.Motor[1] = 0;
    if (c.refused) {
      ExpectError([&] { DataReplaceAddSample(2, row, s); }, "DataReplaceAddSample",
                  "Motor  0 in " + s.Name + " is invalid", MsgKind::Warning);
    } else {
      EXPECT_NO_THROW(DataReplaceAddSample(2, row, s)) << c.settingsFixed << " " << c.runFixed;
    }
  }
}

}  // namespace
}  // namespace orvane::test
