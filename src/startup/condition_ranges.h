// The ranges of a sample's conditions wherever one is checked (the
// analysis, a run description, a k-ratio line): those the settings file
// accepts for their defaults, so that no value the program would refuse as
// a default is taken from anywhere else. A take-off angle is 1 to 90
// degrees (the key Takeoff), a beam energy 1 to 100 kV (KiloVolts). The
// limits are compared in 32-bit, so a value written exactly at one passes;
// a value beyond the range of a 32-bit float, or not a number, is outside.
// A stored 0, which stands for the default, is the caller's to pass over.
#pragma once

#include <string>

namespace orvane {

bool TakeOffInRange(double takeoff_deg);
bool KiloVoltsInRange(double kilovolts);

// "1 to 90 degrees" and "1 to 100 kV".
std::string TakeOffRangeText();
std::string KiloVoltsRangeText();

// "take-off angle <shown> is outside 1 to 90 degrees" and "beam energy
// <shown> is outside 1 to 100 kV": shown is the value as the caller shows
// values (quoted, cut short).
std::string TakeOffOutsideText(const std::string& shown);
std::string KiloVoltsOutsideText(const std::string& shown);

}  // namespace orvane
