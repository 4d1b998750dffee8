// Names of parameterised test cases that can be read in a failure report:
// the case's own words, letters and digits kept, every other run of
// characters one underscore, and a minus sign before a number "minus"
// ("General", "KiloVolts=0.99" reads General_KiloVolts_0_99, "-10.5"
// minus10_5).
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::test {

inline std::string ReadableName(std::string_view text, std::size_t index) {
  std::string name;
  bool gap = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool negative =
        c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (negative) {
      if (!name.empty()) name += '_';
      name += "minus";
      gap = false;
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  // A case of punctuation only still needs a name of its own.
  if (name.empty()) name = "Case" + std::to_string(index);
  return name;
}

// The same as a name generator for INSTANTIATE_TEST_SUITE_P over the text
// that describe(param) gives.
template <class Describe>
auto NameBy(Describe describe) {
  return [describe](const auto& info) { return ReadableName(describe(info.param), info.index); };
}

}  // namespace orvane::test
