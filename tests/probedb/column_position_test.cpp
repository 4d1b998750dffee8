// Columns read by name row after row: each name finds its column's value
// whatever order, letter case or repetition the names come in, in a
// recordset that another of a table of other columns replaced too, and by
// position as by name; a name of no column and a position past the last
// are refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "probedb/db_engine.h"
#include "probedb/probe_fields.h"
#include "temp_folder.h"

namespace orvane::test {
namespace {

using db::ColumnDef;
using db::FieldType;

constexpr ColumnDef kFirst[] = {{"Number", FieldType::Integer},
                                {"Ratio", FieldType::Single},
                                {"Name", FieldType::Text, 20},
                                {"Count", FieldType::Long}};
// The same names in another order, and one more: a recordset of this table
// put in place of one of the first finds each at its own place.
constexpr ColumnDef kSecond[] = {{"Count", FieldType::Long},
                                 {"Name", FieldType::Text, 20},
                                 {"Extra", FieldType::Integer},
                                 {"Ratio", FieldType::Single},
                                 {"Number", FieldType::Integer}};

// The read is refused with an engine error of exactly this text.
auto RefusedWith(const std::string& text) {
  return testing::ThrowsMessage<OrvaneError>(testing::StrEq(text));
}

class ColumnsByName : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.Path("columns.MDB");
    db::Database d = db::Database::Create(path);
    d.CreateTable({"First", kFirst});
    d.CreateTable({"Second", kSecond});
    for (int row = 1; row <= 3; ++row) {
      for (const char* table : {"First", "Second"}) {
        db::Recordset rs = d.OpenTable(table);
        rs.AddNew();
        // Each table's values tell the table, the row and the column.
        const int base = table[0] == 'F' ? 100 : 200;
        rs.Set("Number", base + row);
        rs.Set("Ratio", base + row + 0.5);
        rs.Set("Name", std::string(table) + " " + std::to_string(row));
        rs.Set("Count", (base + row) * 1000);
        if (base == 200) rs.Set("Extra", -row);
        rs.Update();
      }
    }
  }

  TempFolder folder;
  std::string path;
};

TEST_F(ColumnsByName, FindEachValueInAnyOrderCaseAndRepetition) {
  db::Database d = db::Database::Open(path, false, true);
  db::Recordset rs = d.OpenTable("First", db::RecordsetType::Snapshot);
  int row = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    ++row;
    // Row by row the names come in another order, and once in other case.
    if (row == 1) {
      EXPECT_EQ(rs.GetInteger("Number"), 100 + row);
      EXPECT_EQ(rs.GetSingle("Ratio"), 100.5f + static_cast<float>(row));
      EXPECT_EQ(rs.GetText("Name"), "First 1");
      EXPECT_EQ(rs.GetLong("Count"), (100 + row) * 1000);
    } else if (row == 2) {
      EXPECT_EQ(rs.GetLong("Count"), (100 + row) * 1000);
      EXPECT_EQ(rs.GetText("Name"), "First 2");
      EXPECT_EQ(rs.GetText("Name"), "First 2");
      EXPECT_EQ(rs.GetInteger("Number"), 100 + row);
      EXPECT_EQ(rs.GetSingle("Ratio"), 100.5f + static_cast<float>(row));
    } else {
      EXPECT_EQ(rs.GetSingle("RATIO"), 100.5f + static_cast<float>(row));
      EXPECT_EQ(rs.GetInteger("number"), 100 + row);
      EXPECT_EQ(rs.GetText("Name"), "First 3");
      EXPECT_FALSE(rs.IsNull("count"));
      EXPECT_EQ(rs.GetLong("Count"), (100 + row) * 1000);
    }
  }
  EXPECT_EQ(row, 3);
}

TEST_F(ColumnsByName, FindTheirOwnColumnsInARecordsetPutInPlaceOfAnother) {
  db::Database d = db::Database::Open(path, false, true);
  db::Recordset rs = d.OpenTable("First", db::RecordsetType::Snapshot);
  const RowReader first(rs, "First", path);
  EXPECT_EQ(first.Integer("Number"), 101);
  EXPECT_EQ(first.Text("Name"), "First 1");
  EXPECT_EQ(first.Long("Count"), 101000);
  rs = d.OpenTable("Second", db::RecordsetType::Snapshot);
  const RowReader second(rs, "Second", path);
  for (int row = 1; !rs.Eof(); rs.MoveNext(), ++row) {
    EXPECT_EQ(second.Integer("Number"), 200 + row);
    EXPECT_EQ(second.Text("Name"), "Second " + std::to_string(row));
    EXPECT_EQ(second.Long("Count"), (200 + row) * 1000);
    EXPECT_EQ(second.Integer("Extra"), -row);
    EXPECT_EQ(second.Single("Ratio"), 200.5f + static_cast<float>(row));
    EXPECT_EQ(second.Order("Number"), 200 + row);
  }
}

TEST_F(ColumnsByName, ReadByPositionAsByName) {
  db::Database d = db::Database::Open(path, false, true);
  db::Recordset rs = d.OpenTable("Second", db::RecordsetType::Snapshot);
  for (const ColumnDef& c : kSecond) {
    const int k = rs.ColumnPosition(c.name);
    EXPECT_EQ(rs.Columns()[static_cast<std::size_t>(k)].name, c.name);
    EXPECT_EQ(rs.At(k), rs.Get(c.name));
    EXPECT_EQ(rs.GetTextAt(k), rs.GetText(c.name));
    if (c.type != FieldType::Text) {
      EXPECT_EQ(rs.GetDateAt(k), rs.GetDate(c.name)) << c.name;
    }
  }
  EXPECT_THAT([&] { rs.ColumnPosition("Nothing"); },
              RefusedWith("Column Nothing was not found in table Second of database " + path));
  EXPECT_THAT([&] { rs.At(5); },
              RefusedWith("No column at position 5 in table Second of database " + path));
  EXPECT_THAT([&] { rs.At(-1); },
              RefusedWith("No column at position -1 in table Second of database " + path));
  rs.MoveLast();
  rs.MoveNext();
  EXPECT_THAT([&] { rs.At(rs.ColumnPosition("Name")); },
              RefusedWith("No current record in table Second of database " + path));
}

}  // namespace
}  // namespace orvane::test
