// The rules a channel's interference and MAN assignments are held to, by
// the readers of a run (startup/value_ranges.h gives the columns' rows and
// the rules between them): an interference standard is a standard number
// or 0 for none, each interfering element is assigned once, and a MAN
// standard is a standard number or 0, once per channel key and never the
// channel's own assigned standard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/sample_record.h"

namespace orvane {

// The fault of channel c's interference slots as read, naming the column
// and the value ("IntfStd2 -1 is outside 1 to 32000 (0 for none)"), or
// nullopt when they hold.
std::optional<std::string> InterferenceFault(const SampleRecord& sample, int c);

// The fault of a MAN standard read for slot k of channel c, whose slots
// 1 to k - 1 are filled: outside its column's range, a standard already in
// an earlier slot, or the channel's own assigned standard.
std::optional<std::string> MANStandardFault(const SampleRecord& sample, int c, int k,
                                            int16_t standard);

// The fault of a MAN fit order read for channel c ("MANLinearFitOrder -1 is
// below 0").
std::optional<std::string> MANFitOrderFault(int16_t order);

}  // namespace orvane
