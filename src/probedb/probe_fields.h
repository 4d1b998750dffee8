// Reading the rows of a probe database or standard database: the version
// gates of columns added in later file versions, and typed reads of the
// current row that name the table and column when a number is Null.
//
// Versions are 32-bit floats and every threshold is compared in 32-bit:
// "above 5.22" excludes a file of version 5.22, "from 5.36" includes one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "probedb/db_engine.h"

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
class RowReader {
 public:
  RowReader(const db::Recordset& rs, std::string table, std::string file,
            std::function<std::string()> about = {})
      : m_rs(rs), m_table(std::move(table)), m_file(std::move(file)), m_about(std::move(about)) {}

  int16_t Integer(std::string_view column) const;
  // A key column that places the row (a line or channel order): a 16-bit
  // number that must also be whole, since the place of 1.5 is no line.
  int16_t Order(std::string_view column) const;
  int32_t Long(std::string_view column) const;
  float Single(std::string_view column) const;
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
  const db::Recordset& m_rs;
  std::string m_table;
  std::string m_file;
  std::function<std::string()> m_about;
};

// The text of a Null read into a number of this column.
std::string NullValueText(std::string_view table, std::string_view column, const std::string& file);

}  // namespace orvane
