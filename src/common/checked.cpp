/*
 * Contains the slow paths of the checked arithmetic, which repeat each check in order to pick the
 * right error, and the rounding conversions to integers. Every failure ends in RunTimeError, whose
 * empty title is left for the trapping procedure to fill.
 */
#include "common/checked.h"

#include <cmath>

#include "common/error.h"

namespace orvane {

void RunTimeError(const std::string& text) { throw OrvaneError("", text, MsgKind::Error); }

namespace checked_detail {

double FiniteChecked(double x) {
  if (!std::isfinite(x)) RunTimeError(kOverflow);
  return x;
}

double DivChecked(double a, double b) {
  if (b == 0.0) RunTimeError(kDivisionByZero);
  return FiniteChecked(a / b);
}

float ToSingleChecked(double x) {
  if (!std::isfinite(x)) RunTimeError(kOverflow);
  const float f = static_cast<float>(x);
  if (!std::isfinite(f)) RunTimeError(kOverflow);
  return f;
}

float DivFChecked(float a, float b) {
  if (b == 0.0f) RunTimeError(kDivisionByZero);
  // Dividing in 64 bits leaves the range of a float to be checked once, on the final conversion.
  return ToSingleChecked(static_cast<double>(a) / static_cast<double>(b));
}

double LogChecked(double x) {
  // The negated comparison also catches NaN, for which x > 0 is false.
  if (!(x > 0.0)) RunTimeError(kInvalidCall);
  return std::log(x);
}

double SqrtChecked(double x) {
  if (!(x >= 0.0)) RunTimeError(kInvalidCall);
  return std::sqrt(x);
}

double PowChecked(double base, double power) {
  if (std::isnan(base) || std::isnan(power)) RunTimeError(kInvalidCall);
  if (base == 0.0 && power < 0.0) RunTimeError(kDivisionByZero);
  // A negative base needs a whole power: (-2)^3 is -8, (-2)^0.5 is refused.
  if (base < 0.0 && power != std::floor(power)) RunTimeError(kInvalidCall);
  return FiniteChecked(std::pow(base, power));
}

}  // namespace checked_detail

namespace {
// Round half to even, the rounding of the original language's integer
// conversion (CInt(2.5) is 2, CInt(3.5) is 4).
double RoundHalfEven(double x) { return std::nearbyint(x); }
}  // namespace

int16_t ToInt16(double x) {
  if (std::isnan(x)) RunTimeError(kOverflow);
  const double r = RoundHalfEven(x);
  // The range is tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
  // overflows.
  if (r < -32768.0 || r > 32767.0) RunTimeError(kOverflow);
  return static_cast<int16_t>(r);
}

int32_t ToInt32(double x) {
  if (std::isnan(x)) RunTimeError(kOverflow);
  const double r = RoundHalfEven(x);
  if (r < -2147483648.0 || r > 2147483647.0) RunTimeError(kOverflow);
  return static_cast<int32_t>(r);
}

}  // namespace orvane
