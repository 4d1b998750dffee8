#include "startup/misc_columns.h"

#include <algorithm>
#include <fstream>

#include "common/checked.h"
#include "common/error.h"
#include "startup/free_format.h"

namespace orvane {

int16_t MiscGetNumberofColumns(const std::string& path) {
  return Trap("MiscGetNumberofColumns", [&]() -> int16_t {
    std::ifstream in(path, std::ios::binary);
    if (!in) RunTimeError(std::string(kFileNotFound) + ": " + path);
    std::string line;
    if (!std::getline(in, line)) RunTimeError(std::string(kInputPastEnd) + " in " + path);
    // A line written on another system keeps its carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) Warn("MiscGetNumberofColumns", "No column label line in " + path);

    // The items are counted straight from the line, in the free format the
    // data files are read with.
    std::replace(line.begin(), line.end(), '\t', ' ');
    FreeFormatReader items(line, path);
    int count = 0;
    while (!items.AtEnd()) {
      items.ReadString();
      ++count;
    }
    if (count == 0) Warn("MiscGetNumberofColumns", "No data columns found in " + path);
    return ToInt16(count);
  });
}

}  // namespace orvane
