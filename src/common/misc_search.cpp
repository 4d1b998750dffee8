#include "common/misc_search.h"

#include <cmath>
#include <limits>

namespace orvane {

Flag MiscDifferenceIsSmall(float a, float b, float tol) {
  if (a == 0 && b == 0) return kTrue;
  // The difference relative to a non-zero value: a when it is non-zero,
  // else b (which then is non-zero). The quotient is formed in 64-bit, where
  // values near the 32-bit limits cannot overflow, and compared in 32-bit
  // like every tolerance check, so a difference written exactly at the
  // tolerance compares as it reads.
  const double ref = a != 0 ? a : b;
  const double relative = std::fabs((static_cast<double>(a) - b) / ref);
  if (relative >= static_cast<double>(std::numeric_limits<float>::max())) return kFalse;
  return ToFlag(static_cast<float>(relative) < tol);
}

}  // namespace orvane
