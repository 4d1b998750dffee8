// Files written by older versions of the acquisition program stored some
// values differently or not at all; the reader fills them in on loading.
#include <gtest/gtest.h>

#include "common/log.h"
#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"

namespace orvane::test {
namespace {

// The version given to the writer decides which conversions the reader applies, so each test
// writes its own old.MDB.
class OldFiles : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("old.MDB");
  }
  std::string path;
  SampleRecord sample;
};

TEST_F(OldFiles, AWavescanBefore522GetsItsWavelengthsFromItsPositions) {
  // The two versions stand on either side of the limit: 5.21 is converted, 5.22 is read as stored.
  for (float version : {5.21f, 5.22f}) {
    SCOPED_TRACE(version);
    // Both rounds use the same path, so the first round's file must go before the second is
    // written.
    std::filesystem::remove(path);
    {
      FixtureRun run(path, version);
      run.AddSample(1, 1, 1, 3, "Fe scan");
      // LIF (2d 4.0267, K 0) on a spectrometer of 1e-4 angstrom per step.
      run.AddChannel(1, 1, "Fe", "ka", 2, "LIF", {{"2d", 4.0267f}, {"OnPeak", 48000.0f}});
      run.AddLine(1, 1, 1, -1, 20, 20, 46000.0);
      run.AddLine(1, 2, 2, -1, 20, 20, 46000.1);
      // A scan line carries its position, 47900, in the high-count place and 7 in the low-count
      // place. For the older version the reader puts the wavelength over that 7.
      run.AddCount(1, 1, 1, 150, 47900, 7, 1, 0, 0);
      run.AddCount(1, 2, 1, 160, 48100, 7, 1, 0, 0);
    }
    OpenRun(path);
    DataGetMDBSample(1, sample);
    if (version < 5.22f) {
      // (position + on-peak offset) x 1e-4 x 4.0267 / 2d of the reference
      // crystal (entry 3 of the crystal list).
      const double f = 1e-4 * 4.0267 / Tables().CrystalList2ds[3];
      // If the reference 2d were also 4.0267 and the offset 0, position 47900 would give 47900 x
      // 1e-4 = 4.79 angstrom.
      EXPECT_NEAR(sample.LoCount(1, 1), (47900.0 + sample.OnPeakOffsets[1]) * f, 1e-4);
      EXPECT_NEAR(sample.LoCount(2, 1), (48100.0 + sample.OnPeakOffsets[1]) * f, 1e-4);
    } else {
      EXPECT_FLOAT_EQ(sample.LoCount(1, 1), 7.0f);
    }
  }
}

TEST_F(OldFiles, AnUnknownsLastCountTimesComeFromItsLastLine) {
  {
    FixtureRun run(path, 4.82f);
    run.AddSample(1, 3, 1, 2, "Glass");
    run.AddChannel(1, 1, "Si", "ka", 1, "TAP");
    run.AddChannel(1, 2, "Al", "ka", 1, "TAP");
    run.AddLine(1, 1, 1, -1, 20, 20, 46000.0);
    run.AddLine(1, 2, 2, -1, 20, 20, 46000.1);
    run.AddCount(1, 1, 1, 100, 5, 5, 10, 5, 5, {{"UnknownCountFactor", 2.0f}});
    run.AddCount(1, 1, 2, 100, 5, 5, 10, 5, 5, {{"UnknownCountFactor", 2.0f}});
    run.AddCount(1, 2, 1, 100, 5, 5, 30, 16, 14, {{"UnknownCountFactor", 2.0f}});
    // The last line of the second channel kept no count factor.
    run.AddCount(1, 2, 2, 100, 5, 5, 20, 10, 10, {{"UnknownCountFactor", 0.0f}});
  }
  // Must be set before the sample is loaded, because the last wavescan time is filled in from this
  // default.
  SampleCountDefaults().WavescanCountTime = 3.0f;
  OpenRun(path);
  DataGetMDBSample(1, sample);
  EXPECT_FLOAT_EQ(sample.LastOnCountTime[1], 15.0f);
  EXPECT_FLOAT_EQ(sample.LastHiCountTime[1], 8.0f);
  EXPECT_FLOAT_EQ(sample.LastLoCountTime[1], 7.0f);
  EXPECT_FLOAT_EQ(sample.LastCountFactor[1], 2.0f);
  // A factor of 0 is taken as 1, also in the record.
  EXPECT_FLOAT_EQ(sample.UnknownCountFactor(2, 2), 1.0f);
  // With the factor taken as 1 the stored 20 seconds stay 20; dividing by the stored 0 would give
  // no usable time.
  EXPECT_FLOAT_EQ(sample.LastOnCountTime[2], 20.0f);
  EXPECT_FLOAT_EQ(sample.LastWaveCountTime[2], 3.0f);
  // The defaults are shared by the whole program, so they are put back for the tests that follow.
  SampleCountDefaults() = {};
}

TEST_F(OldFiles, ElementFlagsBefore607AreDerivedFromTheElementsAndRatios) {
  {
    FixtureRun run(path, 6.06f);
    run.AddSample(1, 3, 1, 2, "Glass",
                  {{"DifferenceElements", "O"},
                   {"StoichiometryElements", "O"},
                   {"StoichiometryRatios", 0.0f},
                   {"RelativeElements", "Fe"},
                   {"RelativeRatios", 0.5f},
                   {"FormulaElements", "Si"},
                   {"FormulaRatios", 1.0f}});
  }
  OpenRun(path);
  DataGetMDBSample(1, sample);
  // The difference element has no ratio, so its name is enough. The other three flags also need a
  // ratio other than 0: Fe with 0.5 and Si with 1 are set.
  EXPECT_EQ(sample.DifferenceElementFlag, kTrue);
  EXPECT_EQ(sample.StoichiometryElementFlag, kFalse);  // its ratio is 0
  EXPECT_EQ(sample.RelativeElementFlag, kTrue);
  EXPECT_EQ(sample.FormulaElementFlag, kTrue);
}

class SampleListLimits : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("big.MDB");
  }
  std::string path;
};

TEST_F(SampleListLimits, TwoThousandRowsLoadAndOneMoreIsRefused) {
  {
    FixtureRun run(path, 6.09f);
    for (int16_t r = 1; r <= MAXSAMPLE; ++r) run.AddSample(r, r, 1, 2, "Spot");
  }
  OpenRun(path);
  EXPECT_EQ(SampleList().NumberOfSamples, MAXSAMPLE);
  // Type 2 marks an unknown, so this file fills the sample limit and the unknown count together.
  EXPECT_EQ(SampleList().NumberOfUnknowns, MAXSAMPLE);
  {
    FixtureRun run(folder.Path("bigger.MDB"), 6.09f);
    for (int16_t r = 1; r <= MAXSAMPLE + 1; ++r) run.AddSample(r, r, 1, 2, "Spot");
  }
  // The index is read directly here, without OpenRun, and the refusal names the file.
  ExpectError([&] { DataGetMDBIndex(folder.Path("bigger.MDB")); }, "DataGetMDBIndex",
              "Too many samples in " + folder.Path("bigger.MDB"), MsgKind::Warning);
}

TEST_F(SampleListLimits, FortyEightStandardsLoadAndAFortyNinthIsRefused) {
  {
    FixtureRun run(path, 6.09f);
    for (int16_t n = 1; n <= MAXSTD; ++n) {
      // Standard n takes rows 2n - 1 and 2n, so 48 standards fill rows 1 to 96 without a gap. They
      // still count as 48: the limit is on different standard numbers, not on rows or sets.
      run.AddSample(static_cast<int16_t>(2 * n - 1), n, 1, 1, "Standard");
      run.AddSample(static_cast<int16_t>(2 * n), n, 2, 1, "Standard");  // a second set
    }
  }
  OpenRun(path);
  EXPECT_EQ(SampleList().NumberOfStandards, MAXSTD);
  std::filesystem::remove(path);
  {
    FixtureRun run(path, 6.09f);
    // One set each is enough here, since the forty-ninth number is what breaks the limit.
    for (int16_t n = 1; n <= MAXSTD + 1; ++n) run.AddSample(n, n, 1, 1, "Standard");
  }
  ExpectError([&] { DataGetMDBIndex(path); }, "DataGetMDBIndex", "Too many standards in " + path,
              MsgKind::Warning);
}

TEST_F(SampleListLimits, AGapInTheRowNumbersIsLogged) {
  {
    FixtureRun run(path, 6.09f);
    run.AddSample(1, 1, 1, 2, "First");
    run.AddSample(3, 2, 1, 2, "Third");
    // Without this line row 3 would have no good data, and the check of SampleNoGoodData would not
    // show that lines past the gap are read.
    run.AddLine(3, 1, 1, -1, 20, 20, 46000);
  }
  OpenRun(path);
  // Log text can still be waiting in a buffer, so it is flushed before the window's text is
  // searched.
  IOLogFlush();
  EXPECT_NE(ui.log.find("Warning: sample row  2 is missing in " + path), std::string::npos);
  // Every stored row is read, past the gap: row 3 and its good line are
  // seen, and the missing row 2 stands empty.
  EXPECT_EQ(SampleList().NumberOfSamples, 3);
  EXPECT_EQ(SampleList().SampleNames[3], "Third");
  EXPECT_EQ(SampleList().SampleNoGoodData[3], kFalse);
  // Two rows are stored but the count is 3, the highest row number. Code that walks from 1 to the
  // count must expect an empty entry with type 0.
  EXPECT_EQ(SampleList().SampleTypes[2], 0);
}

class Fiducials : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    path = folder.Path("run.MDB");
    {
      FixtureRun run(path, 6.09f);
      // Sample row 1 names set 2, and the three points below belong to that set; this number is
      // the link between them.
      run.AddSample(1, 1, 1, 2, "Mapped", {{"FiducialSetNumbers", 2}});
      for (int16_t p = 1; p <= 3; ++p) {
        run.Add("Fiducial", {{"FidSetNumber", 2},
                             {"FidPointNumber", p},
                             {"FidXPosition", 10.0f * p},
                             {"FidYPosition", -5.0f * p},
                             {"FidZPosition", 11.0f},
                             {"FidWPosition", 0.0f},
                             {"FidDescription", "Mount A corners"}});
      }
    }
    OpenRun(path);
  }
  std::string path;
  SampleRecord sample;
};

TEST_F(Fiducials, ASamplesFiducialSetIsLoadedWithIt) {
  DataGetMDBSample(1, sample);
  EXPECT_EQ(sample.FidDescription, "Mount A corners");
  // The first index is the axis and the second the point: X of point 3 is 10 x 3 = 30, Y of point
  // 2 is -5 x 2 = -10.
  EXPECT_FLOAT_EQ(sample.FidPositions(1, 3), 30.0f);
  EXPECT_FLOAT_EQ(sample.FidPositions(2, 2), -10.0f);
  EXPECT_EQ(DataFiducialReferenced(2), kTrue);
  EXPECT_EQ(DataFiducialReferenced(3), kFalse);
}

TEST_F(Fiducials, ChangedPositionsAreNotWrittenOverTheStoredOnes) {
  DataGetMDBSample(1, sample);
  FiducialPositions moved = sample.FidPositions;
  EXPECT_EQ(DataFiducialsAreDifferent(2, moved), kFalse);
  std::string description = "Renamed";
  // A first argument of 2 writes and 1 reads. With positions equal to the stored ones the write is
  // accepted and changes the description.
  DataFiducial(2, 2, description, moved);
  // Moves X of point 1 from 10 to 10.5, which is enough to count as different.
  moved(1, 1) = 10.5f;
  EXPECT_EQ(DataFiducialsAreDifferent(2, moved), kTrue);
  try {
    DataFiducial(2, 2, description, moved);
    ADD_FAILURE() << "changed positions should be refused";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "DataFiducial");
  }
  std::string read;
  // Fresh variables make sure that the values checked come from the file: the accepted new name
  // and the old position 10.
  FiducialPositions stored{};
  DataFiducial(1, 2, read, stored);
  EXPECT_EQ(read, "Renamed");
  EXPECT_FLOAT_EQ(stored(1, 1), 10.0f);
}

TEST_F(Fiducials, RefusesSetZeroAndASetWithoutPoints) {
  std::string description;
  FiducialPositions positions{};
  ExpectError([&] { DataFiducial(1, 0, description, positions); }, "DataFiducial",
              "Bad fiducial set number", MsgKind::Warning);
  // Set 5 is an acceptable number without stored points, so it gets another message than set 0.
  // The double blank before the 5 is part of the text.
  ExpectError([&] { DataFiducial(1, 5, description, positions); }, "DataFiducial",
              "No fiducial data found for fiducial set number  5", MsgKind::Warning);
}

}  // namespace
}  // namespace orvane::test
