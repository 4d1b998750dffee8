// A whole file as text, and a file written from text, both byte for byte.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace orvane::test {

// The file's bytes; empty when it cannot be read.
inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes text as the whole file, replacing what it held.
inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace orvane::test
