// The test of a file that is not a database of this engine for a Jet
// database, the format of the probe databases of other programs, so that
// the refusal of such a file says what it is.
#include <cstdio>
#include <string>
#include <string_view>

#include "probedb/db_internal.h"

namespace orvane::db::detail {

// Whether the file begins as a Jet database does, the format of the probe
// databases of other programs: the bytes 0, 1, 0, 0 and then "Standard Jet
// DB" (or "Standard ACE DB" in its later version).
bool IsJetDatabase(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char head[19] = {};
  const std::size_t read = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  const std::string_view text(head, read);
  return text == std::string_view("\0\1\0\0Standard Jet DB", 19) ||
         text == std::string_view("\0\1\0\0Standard ACE DB", 19);
}

}  // namespace orvane::db::detail
