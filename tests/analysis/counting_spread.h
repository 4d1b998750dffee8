// The counting noise of a corrected rate, for checks of the corrections on
// runs whose true rates are known.
#pragma once

#include <algorithm>
#include <cmath>

namespace orvane::test {

// The standard deviation of a corrected rate from counting statistics: the
// measured rate N over t seconds holds N t counts, and the corrections
// scale its deviation by d/dN of N / (1 - N tau) = 1 / (1 - N tau)^2 and by
// the beam factor.
inline double CountingSpread(double rate, double seconds, double tau, double beamFactor) {
  const double slope = 1.0 / ((1.0 - rate * tau) * (1.0 - rate * tau));
  return beamFactor * slope * std::sqrt(std::max(rate * seconds, 1.0)) / seconds;
}

}  // namespace orvane::test
