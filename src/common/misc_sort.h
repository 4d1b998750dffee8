// Exchange sorts of 1-based arrays with a companion array that follows the
// sorted values (an index, sample numbers, names).
//
// The order is that of the classic exchange sort: for each j = 1..n-1 and
// each k = j+1..n, entries j and k are swapped when entry k belongs before
// entry j. It is not stable. The arrays are any 1-based containers with a
// checked operator[](int) (common/one_based.h); outputs must hold 1..n, else
// the run-time error "Subscript out of range", titled with the sort's name.
#pragma once

#include <cstdint>
#include <utility>

#include "common/error.h"

namespace orvane {

namespace detail {

// Exchange sort of keys[1..n] with companion[1..n]; before(a, b) is true
// when a must be put ahead of b.
template <class Keys, class Companion, class Before>
void ExchangeSort(int n, Keys& keys, Companion& companion, Before before) {
  for (int j = 1; j <= n - 1; ++j) {
    for (int k = j + 1; k <= n; ++k) {
      if (before(keys[k], keys[j])) {
        std::swap(keys[k], keys[j]);
        std::swap(companion[k], companion[j]);
      }
    }
  }
}

}  // namespace detail

// out = in sorted ascending; index(i) is the position in `in` of out(i).
template <class In, class Out, class Index>
void MiscSortIntegerArray(int16_t n, const In& in, Out& out, Index& index) {
  Trap("MiscSortIntegerArray", [&] {
    for (int i = 1; i <= n; ++i) {
      out[i] = in[i];
      index[i] = static_cast<int16_t>(i);
    }
    detail::ExchangeSort(n, out, index, [](auto a, auto b) { return a < b; });
  });
}

// valuesOut = valuesIn sorted ascending (mode 1) or descending (mode 2),
// the 16-bit ids following their values. Any other mode swaps every pair
// the exchange order visits, whatever the values.
template <class IdsIn, class IdsOut, class ValuesIn, class ValuesOut>
void MiscSortRealArray(int16_t mode, int16_t n, const IdsIn& idsIn, IdsOut& idsOut,
                       const ValuesIn& valuesIn, ValuesOut& valuesOut) {
  Trap("MiscSortRealArray", [&] {
    for (int i = 1; i <= n; ++i) {
      idsOut[i] = idsIn[i];
      valuesOut[i] = valuesIn[i];
    }
    detail::ExchangeSort(n, valuesOut, idsOut, [mode](float a, float b) {
      return mode == 1 ? a < b : mode == 2 ? a > b : true;
    });
  });
}

// As MiscSortRealArray with text companions.
template <class StringsIn, class StringsOut, class ValuesIn, class ValuesOut>
void MiscSortStringArray(int16_t mode, int16_t n, const StringsIn& stringsIn,
                         StringsOut& stringsOut, const ValuesIn& valuesIn, ValuesOut& valuesOut) {
  Trap("MiscSortStringArray", [&] {
    for (int i = 1; i <= n; ++i) {
      stringsOut[i] = stringsIn[i];
      valuesOut[i] = valuesIn[i];
    }
    detail::ExchangeSort(n, valuesOut, stringsOut, [mode](float a, float b) {
      return mode == 1 ? a < b : mode == 2 ? a > b : true;
    });
  });
}

}  // namespace orvane
