/*
 * Works out the inclusive channel bounds of one block of a log table and writes them back through
 * first and last.
 */
#include "common/type_range.h"

#include <algorithm>

#include "common/error.h"
#include "common/log.h"

namespace orvane {

void TypeGetRange(int16_t kind, int16_t n, int16_t& first, int16_t& last,
                  const SampleRecord& sample) {
  Trap("TypeGetRange", [&] {
    const int width = sample.Type == 3 ? 4 : 8;
    const int lastElm = sample.LastElm;
    const int lastChan = sample.LastChan;
    int f = first;
    int l = last;
    if (IsSet(Log().ExtendedFormat)) {
      if (n >= 2) {
        // Starting past LastChan is what ends the printer's loop after the single extended block.
        f = lastChan + 1;
      } else {
        f = kind == kRangeSpecified ? lastElm + 1 : 1;
        l = kind == kRangeAnalysed ? lastElm : lastChan;
      }
    } else if (kind == kRangeSpecified) {
      // Continues from the value last came in with, so the caller must pass it back unchanged:
      // LastElm 10, LastChan 25 and width 8 give 11 to 18, then 19 to 25.
      f = n == 1 ? lastElm + 1 : l + 1;
      l = std::min(f + width - 1, lastChan);
    } else {
      f = width * n - width + 1;
      l = std::min(width * n, kind == kRangeAnalysed ? lastElm : lastChan);
    }
    first = static_cast<int16_t>(f);
    last = static_cast<int16_t>(l);
  });
}

}  // namespace orvane
