/*
 * Splits paths by plain text search for the last "/" and leaves absolute paths and the current
 * folder to std::filesystem, taking its failures through an error_code.
 */
#include "common/misc_path.h"

#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/misc_string.h"

namespace orvane {

std::string MiscGetFileNameOnly(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(path.substr(slash + 1));
}

std::string MiscGetPathOnly(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return "";
  return std::string(path.substr(0, slash + 1));
}

std::string MiscGetPathOnly2(std::string_view path) {
  std::string folder = MiscGetPathOnly(path);
  // pop_back on an empty string is undefined; "/run" gives "/" and so also ends as "".
  if (!folder.empty()) folder.pop_back();
  return folder;
}

std::string MiscGetFileNameNoExtension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const auto point = path.rfind('.');
  // One test covers a point in a folder name ("a.b/c": point 1, start 4) and a point that opens
  // the component.
  if (point == std::string_view::npos || point <= start) return std::string(path);
  return std::string(path.substr(0, point));
}

std::string MiscAbsolutePath(std::string_view path) {
  if (path.empty()) return "";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  return absolute.lexically_normal().generic_string();
}

void MiscChangePath(std::string_view path) {
  if (Trim(path).empty()) return;
  // The path is cut untrimmed, so leading blanks stay part of the folder name.
  const std::string folder = MiscGetPathOnly(path);
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::current_path(folder, ec);
  if (ec) Fail("MiscChangePath", "Path not found: " + folder);
}

}  // namespace orvane
