// Comma-separated tables as the standards' sources are written: fields
// separated by commas, a field in double quotes may hold commas, lines that
// begin with "#" (after an optional byte-order mark) are comments.
#pragma once

#include <string>
#include <vector>

namespace standarddb {

using CsvRow = std::vector<std::string>;

// Every non-comment line of the file; a missing file is an error naming it.
std::vector<CsvRow> ReadCsv(const std::string& path);

// The field trimmed of blanks; "" beyond the row's end.
std::string Field(const CsvRow& row, std::size_t i);

// The field as a plain decimal number; false for anything else (empty
// fields, "ND", "<0.05", "6 ppm", ranges).
bool PlainNumber(const std::string& field, double& value);
// Field i as a plain decimal number; throws naming the field when it is
// not one.
double NumberField(const CsvRow& row, std::size_t i);

}  // namespace standarddb
