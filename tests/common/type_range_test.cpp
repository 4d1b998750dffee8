// The block layout of the log's channel tables.

#include "common/type_range.h"

#include <gtest/gtest.h>

#include "common/log.h"

namespace orvane {
namespace {

struct RangeCase {
  const char* what;
  int16_t type;  // 3 wavescan
  bool extended;
  int16_t kind;
  int16_t n;
  // Goes in through last and matters to the specified blocks, which continue from it: 24 going in
  // gives 25 as the next first channel.
  int16_t lastIn;  // the previous block's last channel
  int16_t first, last;
};

// A sample of 19 analysed and 5 specified channels.
TEST(TypeGetRange, GivesTheFirstAndLastChannelOfEachBlock) {
  // An ordinary block holds 8 channels, so block 3 starts at 2 * 8 + 1 = 17 and is cut from 24 to
  // LastElm, 19. Block 4 starts at 25 and still ends at 19: a first above last means an empty
  // block.
  const RangeCase cases[] = {
      {"analysed, block 1", 1, false, kRangeAnalysed, 1, 0, 1, 8},
      {"analysed, block 3 ends at LastElm", 1, false, kRangeAnalysed, 3, 0, 17, 19},
      {"analysed, block 4 starts past LastElm", 1, false, kRangeAnalysed, 4, 0, 25, 19},
      {"all, block 3 ends at LastChan", 1, false, kRangeAll, 3, 0, 17, 24},
      {"specified, block 1 after the analysed", 1, false, kRangeSpecified, 1, 0, 20, 24},
      {"specified, block 2 after the last", 1, false, kRangeSpecified, 2, 24, 25, 24},
      {"wavescan, blocks of 4", 3, false, kRangeAnalysed, 2, 0, 5, 8},
      {"wavescan specified", 3, false, kRangeSpecified, 1, 0, 20, 23},
      {"extended, analysed in one block", 1, true, kRangeAnalysed, 1, 0, 1, 19},
      {"extended, all in one block", 1, true, kRangeAll, 1, 0, 1, 24},
      {"extended, specified in one block", 1, true, kRangeSpecified, 1, 0, 20, 24},
      {"extended, no block 2", 1, true, kRangeAnalysed, 2, 19, 25, 19},
  };
  for (const RangeCase& c : cases) {
    SampleRecord sample;
    sample.Type = c.type;
    sample.LastElm = 19;
    sample.LastChan = 24;
    Log().ExtendedFormat = c.extended ? kTrue : kFalse;
    int16_t first = 0, last = c.lastIn;
    TypeGetRange(c.kind, c.n, first, last, sample);
    EXPECT_EQ(first, c.first) << c.what;
    EXPECT_EQ(last, c.last) << c.what;
  }
  // The format lives in the shared log state, so it is put back for tests that run after this one.
  Log().ExtendedFormat = kFalse;
}

}  // namespace
}  // namespace orvane
