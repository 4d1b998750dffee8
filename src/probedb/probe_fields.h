// Reading the rows of a probe database or standard database: the version
// gates of columns added in later file versions, and typed reads of the
// current row that name the table and column when a number is Null.
//
// Versions are 32-bit floats and every threshold is compared in 32-bit:
// "above 5.22" excludes a file of version 5.22, "from 5.36" includes one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "probedb/db_engine.h"
#include "startup/value_ranges.h"

namespace orvane {

// The open probe database's version is strictly above, or at least, v.
bool VersionAbove(float v);
bool VersionFrom(float v);

// Typed reads of the current row of a recordset over one table of one file.
// Texts are trimmed of blanks (a Null text reads as ""). A Null read into a
// number is the run-time error "Invalid use of Null" followed by the column,
// the table and the file; a value outside the target's range ("Overflow")
// or a text that is no number ("Type mismatch") is named with the column,
// the value, the table and the file. Either comes after what about says of
// the row read (the sample, line and channel), asked only then, so the bad
// row can be found.
//
// Every number read from a table of a run or of the standard database is
// held to its column's row of the stored-value table (value_ranges.h)
// before it is returned: a fraction in a whole-number column, or a value
// outside the column's range, is refused as a Warning naming the place,
// the column, the value, the range, the table and the file. A row marked
// analysedOnly is left to the reader, which knows the channel. Reading a
// column of such a table that has no row, or that is listed as not read,
// is a fault of the program.
class RowReader {
 public:
  RowReader(const db::Recordset& rs, std::string table, std::string file,
            std::function<std::string()> about = {})
      : RowReader(StoredIn::Run, rs, std::move(table), std::move(file), std::move(about)) {}
  RowReader(StoredIn in, const db::Recordset& rs, std::string table, std::string file,
            std::function<std::string()> about = {});

  // A column named once for reads of row after row of one recordset: its
  // place is looked up by the first read that needs it, as a read by name
  // looks it up, and kept for the reads after it.
  class Column {
   public:
    explicit Column(std::string_view name) : m_name(name) {}
    std::string_view Name() const { return m_name; }

   private:
    friend class RowReader;
    std::string_view m_name;
    mutable int m_position = -1;
  };

  int16_t Integer(std::string_view column) const;
  // A key column that places the row (a line or channel order): a 16-bit
  // number that must also be whole, since the place of 1.5 is no line.
  int16_t Order(std::string_view column) const;
  int16_t Order(const Column& column) const;
  int32_t Long(std::string_view column) const;
  int32_t Long(const Column& column) const;
  float Single(std::string_view column) const;
  float Single(const Column& column) const;
  double Date(std::string_view column) const;
  std::string Text(std::string_view column) const;
  bool IsNull(std::string_view column) const { return m_rs.IsNull(column); }

 private:
  // What about says of the row, followed by ": ", or "".
  std::string About() const;
  // Reads a number of the column with read, which is given the column's
  // position; fits names the target's range.
  template <class Read>
  auto Number(std::string_view column, const char* fits, Read read) const;
  template <class Read>
  auto Number(std::string_view column, int k, const char* fits, Read read) const;
  // The column's place in the recordset, looked up at its first read.
  int PositionOf(const Column& column) const;
  // The row of the column at position k; nullptr for a table the
  // stored-value table does not hold (the File table, a user database).
  const ColumnRange* Rule(int k, std::string_view column) const;
  // Refuses value, read at position k, unless its row holds it; wholeRead
  // when it is read as a whole number.
  void Hold(int k, std::string_view column, double value, bool wholeRead = false) const;
  const db::Recordset& m_rs;
  StoredIn m_in;
  std::string m_table;
  std::string m_file;
  std::function<std::string()> m_about;
  bool m_checked;
  static constexpr int kKnownRules = 96;
  mutable std::array<const ColumnRange*, kKnownRules> m_rules{};
  // The rows earlier readers of this table found, by position; each
  // sample's reader of its rows then looks a column up once, not anew.
  struct TableRules;
  mutable TableRules* m_tableRules = nullptr;
};

// The text of a Null read into a number of this column.
std::string NullValueText(std::string_view table, std::string_view column, const std::string& file);

}  // namespace orvane
