/*
 * Checks a channel's interference slots, a MAN standard and a MAN fit order, giving the first
 * fault found as a message or nullopt. Limits and column names come from the shared
 * AssignmentRanges() table. Ranges are tested before values are compared with each other, and the
 * sample is only read.
 */
#include "startup/assignment_rules.h"

#include "common/misc_string.h"
#include "common/numtext.h"
#include "startup/value_ranges.h"

namespace orvane {

std::optional<std::string> InterferenceFault(const SampleRecord& sample, int c) {
  const AssignmentRangeTable& t = AssignmentRanges();
  for (int k = 1; k <= MAXINTF; ++k) {
    const ColumnRange& range = t.IntfStd[k - 1];
    const int16_t standard = sample.IntfStd(k, c);
    if (!range.Holds(standard)) return range.OutsideText(range.column, NumTextPlain(standard));
  }
  // An element interferes once: a second slot would remove its
  // interference again.
  for (int k = 2; k <= MAXINTF; ++k) {
    const std::string& element = sample.IntfElement(k, c);
    // Slots with no standard or a blank element are passed over, so several unused slots are not
    // taken for duplicates.
    if (sample.IntfStd(k, c) <= 0 || Trim(element).empty()) continue;
    // Looking only at earlier slots reports a pair once: an element in slots 1 and 3 is found at k
    // = 3, j = 1.
    for (int j = 1; j < k; ++j) {
      if (sample.IntfStd(j, c) > 0 && SameText(Trim(sample.IntfElement(j, c)), Trim(element))) {
        return std::string(t.IntfElement[k - 1].column) + " \"" + element +
               "\" is the interfering element of " + t.IntfElement[j - 1].column +
               " too: its interference would be removed twice";
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> MANStandardFault(const SampleRecord& sample, int c, int k,
                                            int16_t standard) {
  const ColumnRange& range = AssignmentRanges().MANStdAssign;
  if (!range.Holds(standard)) return range.OutsideText(range.column, NumTextPlain(standard));
  // Must come before the searches below: 0 means none and may stand in several slots.
  if (standard == 0) return std::nullopt;
  for (int j = 1; j < k; ++j) {
    if (sample.MANStdAssign(j, c) == standard) {
      return "MANStdAssign " + NumTextPlain(standard) +
             " is stored twice for the channel: it would count twice in the MAN fit";
    }
  }
  if (standard == sample.StdAssign[c]) {
    return "MANStdAssign " + NumTextPlain(standard) +
           " is the channel's own assigned standard (StdAssign), whose peak it measures";
  }
  return std::nullopt;
}

std::optional<std::string> MANFitOrderFault(int16_t order) {
  const ColumnRange& range = AssignmentRanges().MANLinearFitOrder;
  if (range.Holds(order)) return std::nullopt;
  return range.OutsideText(range.column, NumTextPlain(order));
}

}  // namespace orvane
