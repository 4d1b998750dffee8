// The schema of a probe database: its 21 tables in creation order, every
// column with its type and text width, and its seven one-column indexes.
// This table is the one statement of the schema: DataOpenNewFile creates
// files from it, and the readers and writers take their table and column
// names from it (ProbeTable, ProbeColumn), so a misspelt name fails at once.
//
// Rows are linked by key columns, not by declared relations: a child row's
// LineToRow, ElementToRow, CountToRow, EDSToRow, MulToRow, InteToRow,
// VolatileToRow or DigitizeToRow holds the RowOrder of its Sample row;
// LineOrder (1..MAXROW) and ElementOrder (1..MAXCHAN) number the data lines
// and element channels within it. The File information table is not part of
// this schema (see file_info.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "probedb/db_engine.h"

namespace orvane {

inline constexpr int kProbeTableCount = 21;
inline constexpr int kProbeColumnCount = 346;

// Every table of a probe database in creation order.
std::span<const db::TableDef> ProbeSchema();

// The table or column of the schema by name (ASCII letter case ignored);
// a name the schema does not hold is an error naming it.
const db::TableDef& ProbeTable(std::string_view table);
const db::ColumnDef& ProbeColumn(std::string_view table, std::string_view column);

// Creates a probe database at path with every table, column and index of the
// schema and one Run row in which no column is set. A file already at path is
// refused and left alone. The File table is added by FileInfoMakeNewTable.
void DataOpenNewFile(const std::string& path);
// The same at scratch, a file named after a scratch claim the caller holds
// and puts in place itself (MakeNewDatabaseFileInScratch).
void DataOpenNewScratchFile(const std::string& scratch);

}  // namespace orvane
