// The number of data columns of a text data file, counted on its column
// label line.
#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// Reads the first line of the file at path and counts its items in the free
// format of the data files (a tab counts as a blank; a quoted label may hold
// blanks and commas). An empty first line is the warning "No column label
// line in " followed by the path; a line without items "No data columns
// found in " followed by the path. A missing file is "File not found: "
// followed by the path, an empty file "Input past end of file in " followed
// by the path.
int16_t MiscGetNumberofColumns(const std::string& path);

}  // namespace orvane
