// Reading the rows of a probe database or standard database: the version
// gates of columns added in later file versions, and typed reads of the
// current row that name the table and column when a number is Null.
//
// Versions are 32-bit floats and every threshold is compared in 32-bit:
// "above 5.22" excludes a file of version 5.22, "from 5.36" includes one.
#pragma once

#include <cstdint>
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
// the table and the file, so the bad row can be found; a value outside the
// target's range is "Overflow".
class RowReader {
 public:
  RowReader(const db::Recordset& rs, std::string table, std::string file)
      : m_rs(rs), m_table(std::move(table)), m_file(std::move(file)) {}

  int16_t Integer(std::string_view column) const;
  int32_t Long(std::string_view column) const;
  float Single(std::string_view column) const;
  double Date(std::string_view column) const;
  std::string Text(std::string_view column) const;

 private:
  void CheckNotNull(std::string_view column) const;
  const db::Recordset& m_rs;
  std::string m_table;
  std::string m_file;
};

// The text of a Null read into a number of this column.
std::string NullValueText(std::string_view table, std::string_view column, const std::string& file);

}  // namespace orvane
