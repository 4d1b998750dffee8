// The block layout of the log's channel tables: blocks of 8 channels (4 for
// a wavescan sample), or one block of every channel of the kind when the
// extended format is on. A printer asks for blocks 1, 2, ... and stops at
// the first block whose first channel lies past the last channel of the
// kind.
#pragma once

#include <cstdint>

#include "common/sample_record.h"

namespace orvane {

inline constexpr int16_t kRangeAnalysed = 1;   // channels 1..LastElm
inline constexpr int16_t kRangeAll = 2;        // channels 1..LastChan
inline constexpr int16_t kRangeSpecified = 3;  // channels LastElm + 1..LastChan

// First and last channel of block n of the kind. For the specified
// channels first comes in as the previous block's last (block 2 onward).
void TypeGetRange(int16_t kind, int16_t n, int16_t& first, int16_t& last,
                  const SampleRecord& sample);

}  // namespace orvane
