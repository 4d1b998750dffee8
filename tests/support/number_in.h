// Numbers in the tests' own fixture files and in the program's texts with
// "." as the decimal point whatever the locale: std::stod and printf follow
// the C library's locale and would stop at, or write, a decimal comma.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/numtext.h"

namespace orvane::test {

// The number at the start of a text, after blanks.
inline double NumberIn(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  const std::size_t end = text.find_first_not_of("0123456789+-.eE");
  const auto value = ParseNumber(text.substr(0, end));
  if (!value)
    throw std::invalid_argument("no number at the start of \"" + std::string(text) + "\"");
  return *value;
}

// x with decimals decimals, right-aligned in width: printf's "%*.*f".
inline std::string FixedIn(double x, std::size_t width, int decimals) {
  std::string text = NumFixed(x, decimals);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace orvane::test
