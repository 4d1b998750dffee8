// Damages a database file as a bad sector or a cut copy leaves it: the
// page-type byte of its last page (a table or index page in a file that
// never freed a page) is overwritten, so the page no longer reads as a
// page of its tree. Returns the number of pages of the file.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace orvane::test {

inline long DamageLastPage(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char size[2] = {};
  f.seekg(16);  // the page size, big-endian, in the file's header
  f.read(reinterpret_cast<char*>(size), 2);
  const long pageSize = size[0] << 8 | size[1];
  const long pages = static_cast<long>(std::filesystem::file_size(path)) / pageSize;
  f.seekp((pages - 1) * pageSize);
  f.put(static_cast<char>(0x6b));  // no page type
  return pages;
}

}  // namespace orvane::test
