/*
 * These tests drive the standard database reader through two fixtures: one writes small SQLite
 * files for each test, the other reads the program folder's built database. Control runs from
 * setting StandardDataFile, through writing or finding the file, to StandardGetMDBIndex, which
 * fills the global StandardDb() index, or StandardGetMDBStandard, which loads one composition into
 * a SampleRecord. Index rows and element channels count from 1. The path must be set before either
 * call, and StandardGetRow, StandardGetString, StandardGetNumber and StandardLoadList are used
 * only after the index is filled.
 */
#include "probedb/standard_db.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/service_settings.h"
#include "damaged_file.h"
#include "expect_error.h"
#include "fixture_run.h"
#include "query_db.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"

namespace orvane::test {
namespace {

class StandardDatabase : public ProbeDbTest {
 protected:
  // Only the path is set here. A test has to write the file itself, usually with Make, so that it
  // can choose the contents.
  void SetUp() override {
    ProbeDbTest::SetUp();
    StandardDb().StandardDataFile = folder.Path("STANDARD.MDB");
  }
  void Make(const std::vector<StandardComposition>& standards) {
    MakeStandardDatabase(StandardDb().StandardDataFile, standards);
  }
  // GoogleTest builds a new fixture for each test, so no composition carries over from one test to
  // the next.
  SampleRecord sample;
};

TEST_F(StandardDatabase, IsAStandardKindOfFile) {
  Make({});
  EXPECT_FLOAT_EQ(FileInfoGetVersion(StandardDb().StandardDataFile, "STANDARD"), 6.09f);
}

TEST_F(StandardDatabase, IndexesEveryStandardInTableOrder) {
  Make(ExampleStandards());
  StandardGetMDBIndex();
  const StandardDbState& s = StandardDb();
  ASSERT_EQ(s.NumberOfIndexStandards, 2);
  EXPECT_EQ(s.IndexStandardNumbers[2], 106);
  EXPECT_EQ(s.IndexStandardNames[2], "Fe2O3");
  EXPECT_EQ(s.IndexStandardDescriptions[1], "Quartz, synthetic");
  EXPECT_EQ(StandardGetRow(106), 2);
  // Row 0 means that the number is not in the index, which works because rows start at 1.
  EXPECT_EQ(StandardGetRow(7), 0);
  // The number is written with one blank before it and is not padded to a width: 101 gives " 101"
  // here and 9 gives " 9" in the messages below. That is why the expected messages have two spaces
  // before a number.
  EXPECT_EQ(StandardGetString(1), " 101 SiO2");
  // With only 101 and 106 in use, the lowest free number is 1. The search does not continue from
  // the highest number.
  EXPECT_EQ(StandardGetNumber(), 1);
  const auto list = StandardLoadList();
  ASSERT_EQ(list.size(), 2u);
  // The list is an ordinary vector counted from 0, so list[1] is the standard in index row 2.
  EXPECT_EQ(list[1].first, " 106 Fe2O3");
  EXPECT_EQ(list[1].second, 106);
}

TEST_F(StandardDatabase, TheFirstFreeNumberSkipsTheNumbersInUse) {
  Make({{1, "Be", "", kFalse, {}}, {2, "B", "", kFalse, {}}, {4, "C", "", kFalse, {}}});
  StandardGetMDBIndex();
  EXPECT_EQ(StandardGetNumber(), 3);
}

TEST_F(StandardDatabase, IndexesAThousandStandardsAndRefusesOneMore) {
  std::vector<StandardComposition> many;
  for (int16_t n = 1; n <= 1001; ++n) many.push_back({n, "Standard", "", kFalse, {}});
  Make(many);
  ExpectError([] { StandardGetMDBIndex(); }, "StandardGetMDBIndex",
              "Too many standards were found in " + StandardDb().StandardDataFile,
              MsgKind::Warning);
  // The error comes at the 1001st standard and leaves the first 1000 indexed, with the last one in
  // slot 1000.
  EXPECT_EQ(StandardDb().NumberOfIndexStandards, 1000);
  EXPECT_EQ(StandardDb().IndexStandardNumbers[1000], 1000);
}

TEST_F(StandardDatabase, LoadsAStandardAsAnElementalRecordAtTheDefaultConditions) {
  Make(ExampleStandards());
  // The defaults must be set before the load, which copies them into the record and its
  // per-channel arrays.
  RunState().DefaultKiloVolts = 15.0f;
  RunState().DefaultTakeOff = 40.0f;
  RunState().DefaultBeamSize = 1.0f;
  StandardGetMDBStandard(106, sample);
  EXPECT_EQ(sample.Number, 106);
  EXPECT_EQ(sample.Type, 1);
  EXPECT_EQ(sample.Name, "Fe2O3");
  // The display flag is true while OxideOrElemental is 2, so the two fields must not be treated as
  // one setting.
  EXPECT_EQ(sample.DisplayAsOxideFlag, kTrue);
  EXPECT_EQ(sample.OxideOrElemental, 2);
  EXPECT_EQ(sample.LastChan, 2);
  EXPECT_EQ(sample.LastElm, 2);
  EXPECT_EQ(sample.Symbol[1], "Fe");
  EXPECT_FLOAT_EQ(sample.ElmPercent[1], 69.9431f);
  // The cation and oxygen counts are those of the oxide formula: 2 and 3 for Fe2O3.
  EXPECT_EQ(sample.NumCat[1], 2);
  EXPECT_EQ(sample.NumOxd[1], 3);
  // The element table's default line and crystal (the program folder's
  // ELEMENTS.DAT).
  EXPECT_EQ(sample.Xray[1], Tables().DefaultXrays[26]);
  // The default tables are indexed by atomic number: 26 is Fe in channel 1, and 8 is O in channel
  // 2.
  EXPECT_EQ(sample.Crystal[2], Tables().DefaultCrystals[8]);
  EXPECT_FLOAT_EQ(sample.KiloVolts, 15.0f);
  EXPECT_FLOAT_EQ(sample.TakeOffArray[2], 40.0f);
  EXPECT_FLOAT_EQ(sample.BeamSizeArray[1], 1.0f);
}

// An element the element table does not hold has no line, atomic weight
// or place in a correction: the standard is refused, naming it, the
// element and the file.
TEST_F(StandardDatabase, AnUnknownSymbolRefusesTheStandardNamingIt) {
  Make({{9, "Odd", "", kFalse, {{"Xx", 100.0f, 1, 0}}}});
  ExpectError([&] { StandardGetMDBStandard(9, sample); }, "StandardGetMDBStandard",
              "Standard  9 Odd, element Xx: Symbol \"Xx\" is not an element of the element "
              "table (table Element in " + StandardDb().StandardDataFile + ")",
              MsgKind::Warning);
}

// A standard's number is whole in every row: an element row of SiO2 (101)
// stored at a number that is not (another program's write) would belong to
// no standard, and SiO2 would be read without its silicon. It is refused by
// the standards it lies between, naming the standard, the element and the
// value; a standard further off reads whole.
TEST_F(StandardDatabase, AnElementRowWhoseNumberIsNotWholeIsRefusedNamingTheStandard) {
  struct Case {
    // Kept as text so that the same characters go into the SQL and into the expected message.
    const char* stored;
    int16_t refusedBy, readBy;
  };
  // A standard refuses a stray number less than one away on either side. 100.5 and 101.5 both stop
  // 101, while 105.5 stops 106 and is 4.5 away from 101, which still loads.
  for (const Case& c : {Case{"101.5", 101, 106}, Case{"100.5", 101, 106},
                        Case{"101.25", 101, 106}, Case{"105.5", 106, 101}}) {
    SCOPED_TRACE(c.stored);
    // Each pass starts from a new file, so the row changed in the previous pass cannot affect this
    // one.
    std::filesystem::remove(StandardDb().StandardDataFile);
    Make(ExampleStandards());
    const bool si = c.refusedBy == 101;
    const std::string sql = std::string("UPDATE Element SET Number = ") + c.stored +
                            " WHERE Symbol = '" + (si ? "Si" : "Fe") + "'";
    // SQLite also returns SQLITE_OK when an UPDATE matches no row; the refusal expected next shows
    // that the row did change.
    ASSERT_EQ(ExecDirect(StandardDb().StandardDataFile, sql.c_str()), SQLITE_OK);
    ExpectError([&] { StandardGetMDBStandard(c.refusedBy, sample); }, "StandardGetMDBStandard",
                std::string(si ? "Standard  101 SiO2, element Si" : "Standard  106 Fe2O3, element Fe") +
                    ": Number " + c.stored + " is not a whole number (table Element in " +
                    StandardDb().StandardDataFile + ")",
                MsgKind::Warning);
    StandardGetMDBStandard(c.readBy, sample);
    EXPECT_EQ(sample.LastChan, 2);
  }
}

TEST_F(StandardDatabase, AStandardWithoutElementsLoadsEmpty) {
  Make({{9, "Empty", "", kFalse, {}}});
  StandardGetMDBStandard(9, sample);
  EXPECT_EQ(sample.LastChan, 0);
}

TEST_F(StandardDatabase, RefusesAStandardItDoesNotHold) {
  Make(ExampleStandards());
  ExpectError([&] { StandardGetMDBStandard(12, sample); }, "StandardGetMDBStandard",
              "Standard number  12 was not found in the standard database", MsgKind::Warning);
}

TEST_F(StandardDatabase, FortyElementsLoadAndAFortyFirstIsRefused) {
  // Forty rows of 2.5 percent add up to 100, and the repeated symbol is accepted as forty separate
  // channels.
  std::vector<StandardElement> elements(40, {"Fe", 2.5f, 1, 1});
  Make({{7, "Crowded", "", kFalse, elements}});
  StandardGetMDBStandard(7, sample);
  EXPECT_EQ(sample.LastChan, 40);
  {
    db::Database d = db::Database::Open(StandardDb().StandardDataFile, false, false);
    db::Recordset rs = d.OpenTable("Element");
    rs.AddNew();
    rs.Set("Number", 7);
    rs.Set("Symbol", "Ni");
    // Zero percent leaves the total at 100, so the refusal can only come from the count of 41.
    rs.Set("Percent", 0.0f);
    rs.Set("NumCat", 1);
    rs.Set("NumOxd", 1);
    rs.Update();
  }
  ExpectError([&] { StandardGetMDBStandard(7, sample); }, "StandardGetMDBStandard",
              "Too many elements in standard number  7 in " + StandardDb().StandardDataFile,
              MsgKind::Warning);
}

// A damaged standard database is refused when the run's standards are
// looked up in it, before any composition is read.
TEST_F(StandardDatabase, ADamagedStandardDatabaseIsRefused) {
  std::vector<StandardComposition> many;
  for (int16_t n = 1; n <= 300; ++n)
    many.push_back({n, "Standard", "", kFalse, {{"Si", 46.74f, 1, 2}, {"O", 53.26f, 1, 2}}});
  Make(many);
  const std::string file = StandardDb().StandardDataFile;
  // Indexing the intact file first shows that the later refusal is due to the damage.
  StandardGetMDBIndex();
  ASSERT_GT(DamageLastPage(file), 2);
  try {
    StandardGetMDBIndex();
    ADD_FAILURE() << "a damaged standard database was read";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "StandardGetMDBIndex");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the page number and the rest of the message open.
    EXPECT_EQ(e.Text().rfind("Database " + file + " is damaged: Page ", 0), 0u) << e.Text();
  }
}

TEST_F(StandardDatabase, ADefaultPathIsTheProgramFolders) {
  StandardDb().StandardDataFile = "";
  Services().ProgramPath = folder.Folder();
  MakeStandardDatabase(folder.Path("STANDARD.MDB"), ExampleStandards());
  StandardGetMDBIndex();
  // The path that was used is written back to StandardDataFile. The file name is appended without
  // a separator, so ProgramPath must already end in one.
  EXPECT_EQ(StandardDb().StandardDataFile, folder.Folder() + "STANDARD.MDB");
}

// The program folder's STANDARD.MDB, written at build time by the standard
// database builder. Hand values: weight percents by stoichiometry with the
// IUPAC 2021 atomic weights Si 28.085, Fe 55.845, O 15.999, Mg 24.305,
// Ca 40.078, C 12.011:
//   SiO2   Si 28.085 / 60.083 = 46.74 %, O 53.26 %
//   Fe2O3  Fe 111.690 / 159.687 = 69.94 %, O 30.06 %
//   MgO    Mg 24.305 / 40.304 = 60.30 %
//   CaCO3  Ca 40.078 / 100.086 = 40.04 %, C 12.00 %
class ProgramStandardDatabase : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    StandardDb().StandardDataFile = std::string(ORVANE_PROGRAM_DIR) + "/STANDARD.MDB";
  }
  // Each call reloads the whole standard into sample, which keeps the last one asked for. A
  // missing element records a failure and returns 0, because GoogleTest's fatal assertions cannot
  // be used in a function that returns a value.
  float Percent(int16_t number, const std::string& symbol) {
    StandardGetMDBStandard(number, sample);
    for (int c = 1; c <= sample.LastChan; ++c) {
      if (sample.Symbol[c] == symbol) return sample.ElmPercent[c];
    }
    ADD_FAILURE() << symbol << " not in standard " << number;
    return 0;
  }
  SampleRecord sample;
};

TEST_F(ProgramStandardDatabase, CompositionsAgreeWithHandValues) {
  StandardGetMDBIndex();
  const int16_t quartz = StandardGetRow(101);
  // The row is used as an array index next, so a result of 0 has to stop the test here.
  ASSERT_GT(quartz, 0);
  EXPECT_EQ(StandardDb().IndexStandardNames[quartz], "SiO2");
  EXPECT_NEAR(Percent(101, "Si"), 46.74, 0.005);
  EXPECT_NEAR(Percent(101, "O"), 53.26, 0.005);
  // This check and the next rely on sample still holding 101 from the call above, so they must
  // come before 106 is loaded.
  EXPECT_EQ(sample.DisplayAsOxideFlag, kTrue);
  EXPECT_EQ(sample.NumOxd[1], 2);
  EXPECT_NEAR(Percent(106, "Fe"), 69.94, 0.005);
  EXPECT_NEAR(Percent(106, "O"), 30.06, 0.005);
  EXPECT_NEAR(Percent(103, "Mg"), 60.30, 0.005);
  EXPECT_NEAR(Percent(140, "Ca"), 40.04, 0.005);
  EXPECT_NEAR(Percent(140, "C"), 12.00, 0.005);
}

TEST_F(ProgramStandardDatabase, PureElementsAreNumberedByAtomicNumber) {
  StandardGetMDBStandard(26, sample);
  EXPECT_EQ(sample.Name, "Fe");
  EXPECT_EQ(sample.LastChan, 1);
  EXPECT_FLOAT_EQ(sample.ElmPercent[1], 100.0f);
  // A gas has no pure-element standard.
  ExpectError([&] { StandardGetMDBStandard(8, sample); }, "StandardGetMDBStandard",
              "Standard number  8 was not found in the standard database", MsgKind::Warning);
}

TEST_F(ProgramStandardDatabase, MeasuredStandardsKeepTheirPublishedComposition) {
  StandardGetMDBIndex();
  const StandardDbState& s = StandardDb();
  int16_t calcite = 0;
  for (int16_t i = 1; i <= s.NumberOfIndexStandards; ++i) {
    // The loop does not stop at a match, so the last Calcite numbered above 300 is used. If there
    // is none, calcite stays 0 and the assertion below fails.
    if (s.IndexStandardNames[i] == "Calcite" && s.IndexStandardNumbers[i] > 300) {
      calcite = s.IndexStandardNumbers[i];
    }
  }
  ASSERT_GT(calcite, 300);
  // NMNH 136321: CaO 56.10, CO2 44.01 weight percent. Ca = 56.10 x 40.078 /
  // 56.077 = 40.09 %, C = 44.01 x 12.011 / 44.009 = 12.01 %.
  EXPECT_NEAR(Percent(calcite, "Ca"), 40.09, 0.01);
  // The tolerance of 0.01 still tells this standard from the stoichiometric CaCO3 at 140, whose Ca
  // is 40.04 against 40.09 here.
  EXPECT_NEAR(Percent(calcite, "C"), 12.01, 0.01);
}

}  // namespace
}  // namespace orvane::test
