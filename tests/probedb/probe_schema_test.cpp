/*
 * Checks that DataOpenNewFile creates a probe database laid out as ProbeSchema describes it, and
 * how that file then behaves. The fixture creates a new file for each of its tests, which open it
 * again through db::Database and look at its catalogue or its rows. The expected layout comes from
 * the schema table itself, so fixed totals and a separate list of columns catch a mistake in that
 * table, which the file would simply repeat. FileInfo is shared by the whole program and is
 * cleared before and after each of these tests.
 */
#include "probedb/probe_schema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "common/error.h"
#include "common/service_settings.h"
#include "probedb/file_info.h"
#include "recording_ui.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using db::Database;
using db::FieldType;
using db::Recordset;

// How each program type is declared in the file.
std::string ExpectedDeclaredType(const db::ColumnDef& c) {
  switch (c.type) {
    case FieldType::Integer:
      return "SMALLINT";
    case FieldType::Long:
      return "INTEGER";
    case FieldType::Single:
      return "FLOAT";
    case FieldType::Date:
      return "DATETIME";
    case FieldType::Text:
      return "VARCHAR(" + std::to_string(c.size) + ")";
  }
  // Reached just for a value outside the enumeration; the text matches no declared type, so the
  // comparison fails.
  return "?";
}

// The tests use this to know which columns are declared NOT NULL and so must be given a value in a
// new row.
bool IsPrimaryColumn(const db::TableDef& t, std::string_view column) {
  for (const auto& x : t.indexes) {
    if (x.primary && x.column == column) return true;
  }
  return false;
}

class NewProbeDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the file is created, so that nothing left by an earlier test can influence
    // it.
    FileInfo() = {};
    path = folder.Path("run.MDB");
    DataOpenNewFile(path);
  }
  void TearDown() override { FileInfo() = {}; }

  test::RecordingUI ui;
  test::TempFolder folder;
  std::string path;
};

TEST_F(NewProbeDatabase, HoldsEveryTableColumnTypeAndIndexOfTheSchema) {
  Database d = Database::Open(path, false, true);
  std::vector<std::string> expectedTables;
  for (const auto& t : ProbeSchema()) expectedTables.emplace_back(t.name);
  EXPECT_EQ(d.TableNames(), expectedTables);  // creation order, and no File table

  int columns = 0;
  int indexes = 0;
  for (const db::TableDef& t : ProbeSchema()) {
    SCOPED_TRACE(std::string(t.name));
    const auto stored = d.CatalogColumns(t.name);
    // Stops the test when the counts differ, since the loop uses one index for both lists and
    // could run past the end of the shorter one. Columns are compared by position, so their order
    // is part of the layout.
    ASSERT_EQ(stored.size(), t.columns.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const db::ColumnDef& c = t.columns[i];
      SCOPED_TRACE(std::string(c.name));
      EXPECT_EQ(stored[i].name, c.name);
      EXPECT_EQ(stored[i].declaredType, ExpectedDeclaredType(c));
      // Texts compare without regard to letter case in the file itself, so this also affects
      // selections and indexes on text columns.
      EXPECT_EQ(stored[i].collation, c.type == FieldType::Text ? "NOCASE" : "BINARY");
      EXPECT_EQ(stored[i].notNull, IsPrimaryColumn(t, c.name));
    }
    columns += static_cast<int>(stored.size());

    using Index = std::tuple<std::string, std::string, bool, bool>;
    // Sets are compared, so the order in which the catalogue lists the indexes does not matter.
    std::set<Index> want, got;
    for (const auto& x : t.indexes) {
      // A primary index is unique by nature, so it is expected to be unique even where the schema
      // marks it as primary alone.
      want.emplace(std::string(x.name), std::string(x.column), x.unique || x.primary, x.primary);
    }
    for (const auto& x : d.CatalogIndexes(t.name)) {
      ASSERT_EQ(x.columns.size(), 1u);
      got.emplace(x.name, x.columns[0], x.unique, x.primary);
    }
    EXPECT_EQ(got, want);
    indexes += static_cast<int>(got.size());
  }
  // A column dropped from the schema would be missing from the file too and pass the loop above;
  // these totals would notice. Update them when the schema is meant to change.
  EXPECT_EQ(columns, 346);
  EXPECT_EQ(indexes, 7);
}

// A few columns checked against the published list of the probe database,
// independently of the schema table.
TEST_F(NewProbeDatabase, ColumnsHaveTheListedTypesAndWidths) {
  struct Listed {
    const char* table;
    int position;
    const char* column;
    const char* declared;
  };
  // Positions count from 1, so Run 62 is found at index 61. Names are compared letter by letter
  // here, as in VirFitintensity2 with its small i.
  const Listed listed[] = {
      {"Run", 1, "IABS", "SMALLINT"},
      {"Run", 62, "ColumnConditionString", "VARCHAR(64)"},
      {"Run", 75, "IELC", "SMALLINT"},
      {"Sample", 8, "Descriptions", "VARCHAR(255)"},
      {"Sample", 7, "FileSetupNames", "VARCHAR(128)"},
      {"Line", 7, "DateTime", "DATETIME"},
      {"Element", 8, "2d", "FLOAT"},
      {"Element", 49, "LastMaxCount", "INTEGER"},
      {"Count", 13, "UnknownMaxCount", "INTEGER"},
      {"Empirical", 6, "EmpString", "VARCHAR(48)"},
      {"Current", 36, "CurMaximumPeakAttempt", "FLOAT"},
      {"Inte", 5, "InteIntensities", "SMALLINT"},
      {"Virtual", 11, "VirFitintensity2", "FLOAT"},
      {"Crystal", 3, "CryName", "VARCHAR(12)"},
  };
  Database d = Database::Open(path, false, true);
  for (const Listed& l : listed) {
    SCOPED_TRACE(std::string(l.table) + "." + l.column);
    const auto stored = d.CatalogColumns(l.table);
    ASSERT_GE(static_cast<int>(stored.size()), l.position);
    EXPECT_EQ(stored[static_cast<std::size_t>(l.position - 1)].name, l.column);
    EXPECT_EQ(stored[static_cast<std::size_t>(l.position - 1)].declaredType, l.declared);
  }
  EXPECT_EQ(d.CatalogColumns("Run").size(), 75u);
  EXPECT_EQ(d.CatalogColumns("Element").size(), 65u);
}

TEST_F(NewProbeDatabase, HasOneRunRowWithEveryColumnNull) {
  Database d = Database::Open(path, false, true);
  Recordset run = d.OpenTable("Run");
  ASSERT_EQ(run.RecordCount(), 1);
  // Code that reads a new file finds nulls in this row, not zeros or empty texts.
  for (const auto& c : run.Columns()) EXPECT_TRUE(run.IsNull(c.name)) << c.name;
  for (const auto& t : ProbeSchema()) {
    if (t.name != "Run") {
      EXPECT_EQ(d.Count(t.name), 0) << t.name;
    }
  }
}

TEST_F(NewProbeDatabase, MatchesColumnNamesWrittenInOtherLetterCase) {
  Database d = Database::Open(path, false, true);
  Recordset run = d.OpenTable("Run");
  for (const char* name : {"NominalBeam", "DefaultKilovolts", "DeadTimeCorrectionType",
                           "NumberOfFixedSpecs", "NumberOfTunableSpecs"}) {
    // The row is null throughout, so what this tests is that the spelling finds its column.
    EXPECT_TRUE(run.IsNull(name)) << name;
  }
  for (const char* name : {"TakeOffArray", "KiloVoltsArray"}) {
    EXPECT_NO_THROW(d.Select("ELEMENT", {db::Eq(name, 40.0f)})) << name;
  }
  EXPECT_NO_THROW(d.Select("Virtual", {db::Eq("VirFitIntensity2", 1.0f)}));
  // The lookup ignores letter case but returns the name as the schema spells it.
  EXPECT_EQ(ProbeColumn("element", "takeoffarray").name, "TakeoffArray");
  EXPECT_EQ(ProbeTable("SAMPLE").columns.size(), 47u);
}

TEST_F(NewProbeDatabase, EveryTextColumnAcceptsAnEmptyText) {
  Database d = Database::Open(path, false, false);
  for (const db::TableDef& t : ProbeSchema()) {
    SCOPED_TRACE(std::string(t.name));
    Recordset rs = d.OpenTable(t.name);
    rs.AddNew();
    for (const auto& c : t.columns) {
      if (c.type == FieldType::Text) rs.Set(c.name, "");
      // Primary columns do not accept null, so without a value the row could not be stored.
      if (IsPrimaryColumn(t, c.name)) rs.Set(c.name, 1);
    }
    rs.Update();
    Recordset back = d.Select(t.name, {}, {}, db::RecordsetType::Snapshot);
    // Run already holds its row of nulls, so the row just added is the last one and not the first.
    back.MoveLast();
    for (const auto& c : t.columns) {
      if (c.type != FieldType::Text) continue;
      EXPECT_FALSE(back.IsNull(c.name)) << c.name;
      EXPECT_EQ(back.GetText(c.name), "") << c.name;
    }
  }
}

TEST_F(NewProbeDatabase, RefusesRepeatedLineNumbersAndSampleRows) {
  Database d = Database::Open(path, false, false);
  // Opens the table anew for each row, so a refused row leaves no half-finished edit for the next
  // call.
  auto add = [&](const char* table, const char* column, int value) {
    Recordset rs = d.OpenTable(table);
    rs.AddNew();
    rs.Set(column, value);
    rs.Update();
  };
  add("Line", "Number", 12);
  EXPECT_THROW(add("Line", "Number", 12), OrvaneError);
  add("Sample", "RowOrder", 3);
  EXPECT_THROW(add("Sample", "RowOrder", 3), OrvaneError);
  add("Line", "LineToRow", 3);  // a plain index allows repeats
  add("Line", "LineToRow", 3);
  // One line numbered 12 and two with LineToRow 3 make 3: the refused repeat left no row behind.
  EXPECT_EQ(d.Count("Line"), 3);
  EXPECT_EQ(d.Count("Sample"), 1);
}

TEST_F(NewProbeDatabase, BecomesLoadableOnceItsFileTableIsAdded) {
  FileInfo().Title = "Garnet traverse";
  std::string p = path;
  FileInfoMakeNewTable(static_cast<int16_t>(DatabaseFileType::Probe), p);
  // Emptied so that the title checked below can have come from the file and nowhere else.
  FileInfo().Title = "";
  FileInfoLoadData(static_cast<int16_t>(DatabaseFileType::Probe), p);
  EXPECT_EQ(FileInfo().Title, "Garnet traverse");
  EXPECT_EQ(FileInfo().FileType, "PROBE");
  EXPECT_EQ(FileInfo().ProbeDataFileVersionNumber, 6.09f);
  EXPECT_TRUE(ui.boxes.empty());
}

// Reads in binary mode, so the comparison is byte for byte without line-end conversion.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(NewProbeDatabase, AFileAlreadyThereIsRefusedAndLeftAlone) {
  const std::string before = FileBytes(path);
  try {
    // SetUp has already created this path, so a second call meets an existing file.
    DataOpenNewFile(path);
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "DataOpenNewFile");
    EXPECT_EQ(e.Text(), "Database " + path + " already exists");
  }
  EXPECT_EQ(FileBytes(path), before);
  // The refusal must not leave a transaction marked as open, since the flag outlives the call.
  EXPECT_EQ(FileInfo().TransactionPendingFlag, 0);
}

// Needs no file or fixture, because these lookups go to the schema table alone. Samples differs
// from the real table name by one letter, so near matches are refused too.
TEST(ProbeSchemaTable, NamesOutsideTheSchemaAreErrors) {
  EXPECT_THROW(ProbeTable("Samples"), OrvaneError);
  try {
    ProbeColumn("Sample", "Name");
    FAIL() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Text(), "Column Name is not a column of table Sample of a probe database");
  }
}

}  // namespace
}  // namespace orvane
