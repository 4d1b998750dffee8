// Searches that return a 1-based position in a list, 0 when nothing
// matches, and the two tolerant comparisons.
//
// The searches work on any 1-based container whose operator[](int) reads
// entries 1..n: the fixed and growable arrays of common/one_based.h, or a
// row of a table. n of 0 or less gives 0 without reading the list; an n
// beyond the list's end is the run-time error "Subscript out of range",
// titled with the search's name.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/constants.h"
#include "common/error.h"
#include "common/misc_string.h"

namespace orvane {

// First i in 1..n whose arr[i] equals s after trimming and folding case.
template <class Strings>
int16_t IPOS1(int16_t n, std::string_view s, const Strings& arr) {
  return Trap("IPOS1", [&]() -> int16_t {
    const TextKey key(s);
    for (int i = 1; i <= n; ++i)
      if (key.Matches(arr[i])) return static_cast<int16_t>(i);
    return 0;
  });
}

// First i in 1..n with arr[i] equal to v (16-bit values).
template <class Ints>
int16_t IPOS2(int16_t n, int16_t v, const Ints& arr) {
  return Trap("IPOS2", [&]() -> int16_t {
    for (int i = 1; i <= n; ++i)
      if (arr[i] == v) return static_cast<int16_t>(i);
    return 0;
  });
}

// First i in 1..n with arr[i] exactly equal to v (32-bit values).
template <class Floats>
int16_t IPOS3(int16_t n, float v, const Floats& arr) {
  return Trap("IPOS3", [&]() -> int16_t {
    for (int i = 1; i <= n; ++i)
      if (static_cast<float>(arr[i]) == v) return static_cast<int16_t>(i);
    return 0;
  });
}

// First i in 1..n whose first character, after trimming and folding case,
// equals the first character of s (two empty texts match).
template <class Strings>
int16_t IPOS4(int16_t n, std::string_view s, const Strings& arr) {
  return Trap("IPOS4", [&]() -> int16_t {
    const std::string first = LCase(Trim(s).substr(0, 1));
    for (int i = 1; i <= n; ++i)
      if (LCase(Trim(arr[i]).substr(0, 1)) == first) return static_cast<int16_t>(i);
    return 0;
  });
}

// True when a and b agree within the relative tolerance tol: both 0, or
// |(a - b) / a| below tol (relative to b when a is 0).
Flag MiscDifferenceIsSmall(float a, float b, float tol);

}  // namespace orvane
