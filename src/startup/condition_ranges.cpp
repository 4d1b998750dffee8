#include "startup/condition_ranges.h"

#include "startup/value_ranges.h"

namespace orvane {

// The rows of the table of stored values, whose limits are the settings
// file's (read once).
bool TakeOffInRange(double takeoff_deg) { return ValueRanges().TakeOffs.HoldsWithoutZero(takeoff_deg); }
bool KiloVoltsInRange(double kilovolts) { return ValueRanges().KiloVolts.HoldsWithoutZero(kilovolts); }

std::string TakeOffRangeText() { return ValueRanges().TakeOffs.RangeText(false) + " degrees"; }
std::string KiloVoltsRangeText() { return ValueRanges().KiloVolts.RangeText(false) + " kV"; }

std::string TakeOffOutsideText(const std::string& shown) {
  return "take-off angle " + shown + " is outside " + TakeOffRangeText();
}
std::string KiloVoltsOutsideText(const std::string& shown) {
  return "beam energy " + shown + " is outside " + KiloVoltsRangeText();
}

}  // namespace orvane
