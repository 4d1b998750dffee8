#include "startup/condition_ranges.h"

#include <cmath>
#include <limits>

#include "common/error.h"
#include "common/numtext.h"
#include "startup/settings_keys.h"

namespace orvane {

namespace {

struct Limits {
  float lo = 0, hi = 0;
};

Limits LimitsOf(const char* key) {
  const IniKey* k = RangedSettingsKey(key);
  if (k == nullptr) Fail("InitINI", std::string("No range for ") + key);
  return {static_cast<float>(k->lo), static_cast<float>(k->hi)};
}

bool Within(const char* key, double value) {
  if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return false;
  const Limits l = LimitsOf(key);
  const float v = static_cast<float>(value);
  return v >= l.lo && v <= l.hi;
}

std::string RangeText(const char* key, const char* unit) {
  const Limits l = LimitsOf(key);
  return NumTextPlain(l.lo) + " to " + NumTextPlain(l.hi) + " " + unit;
}

}  // namespace

bool TakeOffInRange(double takeoff_deg) { return Within("Takeoff", takeoff_deg); }
bool KiloVoltsInRange(double kilovolts) { return Within("KiloVolts", kilovolts); }

std::string TakeOffRangeText() { return RangeText("Takeoff", "degrees"); }
std::string KiloVoltsRangeText() { return RangeText("KiloVolts", "kV"); }

std::string TakeOffOutsideText(const std::string& shown) {
  return "take-off angle " + shown + " is outside " + TakeOffRangeText();
}
std::string KiloVoltsOutsideText(const std::string& shown) {
  return "beam energy " + shown + " is outside " + KiloVoltsRangeText();
}

}  // namespace orvane
