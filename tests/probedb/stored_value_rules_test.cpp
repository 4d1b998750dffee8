// The stored-value table against the schemas of a run and of the standard
// database: every column of every table has a row or is listed as read by
// no reader, never both, and a row's kind is the kind its column stores.
// A column added to a schema without a row fails here, before any reader
// could take it unchecked.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "probedb/probe_schema.h"
#include "probedb/standard_db.h"
#include "startup/value_ranges.h"

namespace orvane {
namespace {

struct Schema {
  StoredIn file;
  std::span<const db::TableDef> tables;
  const char* name;
};

std::vector<Schema> Schemas() {
  return {{StoredIn::Run, ProbeSchema(), "run"},
          {StoredIn::StandardDatabase, StandardSchema(), "standard database"}};
}

// The kinds a column of each stored type may be read as: a 32-bit number
// may be held whole (a key read as a number), a whole number only whole.
bool KindFits(db::FieldType type, ValueKind kind) {
  switch (type) {
    case db::FieldType::Integer:
    case db::FieldType::Long:
      return kind == ValueKind::Whole;
    case db::FieldType::Single:
      return kind == ValueKind::Number || kind == ValueKind::Whole;
    case db::FieldType::Date:
      return kind == ValueKind::Date;
    case db::FieldType::Text:
      return kind == ValueKind::Text;
  }
  return false;
}

TEST(StoredValueRules, EveryColumnOfEverySchemaHasARowOrIsListedAsNotRead) {
  int columns = 0, read = 0;
  for (const Schema& schema : Schemas()) {
    for (const db::TableDef& table : schema.tables) {
      for (const db::ColumnDef& column : table.columns) {
        SCOPED_TRACE(std::string(schema.name) + " table " + std::string(table.name) + " column " +
                     std::string(column.name));
        ++columns;
        const ColumnRange* row = FindColumnRange(schema.file, table.name, column.name);
        const UnreadColumn* unread = FindUnreadColumn(schema.file, table.name, column.name);
        EXPECT_TRUE((row != nullptr) != (unread != nullptr))
            << "a column has either a row or a reason no reader takes it";
        if (row != nullptr) {
          ++read;
          EXPECT_TRUE(KindFits(column.type, row->kind)) << "the row's kind is not the column's";
          EXPECT_NE(std::string(row->source), "");
          if (column.type == db::FieldType::Text) {
            EXPECT_TRUE(row->nullAllowed);
          }
        }
        if (unread != nullptr) {
          EXPECT_NE(std::string(unread->why), "");
        }
      }
    }
  }
  // The figures of the table: every column read has its rule.
  RecordProperty("columns", columns);
  RecordProperty("read", read);
  EXPECT_GE(columns, kProbeColumnCount);
}

// No row or unread entry names a column the schemas do not hold (a
// misspelt or stale row would check nothing), and no column has two rows
// but the one of a standard's sum of percents.
TEST(StoredValueRules, EveryRowNamesAColumnOfItsSchemaOnce) {
  std::set<std::tuple<StoredIn, std::string, std::string>> seen;
  const auto inSchema = [](StoredIn file, std::string_view table, std::string_view column) {
    for (const Schema& schema : Schemas()) {
      if (schema.file != file) continue;
      for (const db::TableDef& t : schema.tables) {
        if (t.name != table) continue;
        for (const db::ColumnDef& c : t.columns)
          if (c.name == column) return true;
      }
    }
    return false;
  };
  int sums = 0;
  for (const ColumnRange& r : ValueRangeRows()) {
    SCOPED_TRACE(std::string(r.table) + " " + r.column);
    EXPECT_TRUE(inSchema(r.file, r.table, r.column));
    if (!seen.insert({r.file, r.table, r.column}).second) {
      ++sums;
      EXPECT_STREQ(r.source, ValueRanges().PercentSum.source);
    }
  }
  EXPECT_EQ(sums, 1);
  for (const UnreadColumn& u : UnreadColumns()) {
    SCOPED_TRACE(std::string(u.table) + " " + u.column);
    EXPECT_TRUE(inSchema(u.file, u.table, u.column));
  }
}

// The rules between columns name columns of their tables.
TEST(StoredValueRules, EveryRuleBetweenColumnsNamesColumnsOfItsTable) {
  for (const ColumnRelation& r : ColumnRelations()) {
    SCOPED_TRACE(r.text);
    std::string columns = r.columns;
    std::size_t at = 0;
    while (!columns.empty() && at != std::string::npos) {
      const std::size_t comma = columns.find(',', at);
      const std::string column = columns.substr(at, comma == std::string::npos ? comma : comma - at);
      EXPECT_NE(FindColumnRange(r.file, r.table, column), nullptr) << column;
      at = comma == std::string::npos ? comma : comma + 1;
    }
    if (r.otherColumn[0] != '\0' && std::string(r.otherTable).find(',') == std::string::npos) {
      EXPECT_NE(FindColumnRange(r.file, r.otherTable, r.otherColumn), nullptr) << r.otherColumn;
    }
  }
}

}  // namespace
}  // namespace orvane
