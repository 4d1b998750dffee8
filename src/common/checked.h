// Checked arithmetic. The numeric code was written for a language that
// raised its own run-time errors; here every such point is an explicit check
// that throws an unnamed OrvaneError with the language's error text. The
// procedure that traps it (see Trap in error.h) supplies the box title.
//
// No NaN or infinity leaves these functions: every result is finite or an
// error.
//
// The matrix correction calls these on every operation, so each one is
// inline: the usual case (valid arguments, a finite result) is one
// operation and one test, and everything else goes to an out-of-line
// function in checked.cpp that makes every check in order and raises the
// error.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace orvane {

inline constexpr const char* kDivisionByZero = "Division by zero";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kSubscriptOutOfRange = "Subscript out of range";
inline constexpr const char* kInvalidCall = "Invalid procedure call or argument";
inline constexpr const char* kInputPastEnd = "Input past end of file";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kInvalidUseOfNull = "Invalid use of Null";
inline constexpr const char* kTypeMismatch = "Type mismatch";

// Throws the unnamed run-time error with this text.
[[noreturn]] void RunTimeError(const std::string& text);

namespace checked_detail {
// The whole checks, for the arguments the inline tests do not pass; each
// raises the error those arguments call for (or returns the value when
// there is none).
double FiniteChecked(double x);
double DivChecked(double a, double b);
float DivFChecked(float a, float b);
float ToSingleChecked(double x);
double LogChecked(double x);
double SqrtChecked(double x);
double PowChecked(double base, double power);
}  // namespace checked_detail

// Checks that a computed 64-bit value is finite ("Overflow" otherwise).
inline double Finite(double x) {
  if (std::isfinite(x)) [[likely]]
    return x;
  return checked_detail::FiniteChecked(x);
}

// a / b; b == 0 is "Division by zero", a result outside the 64-bit range
// "Overflow".
inline double Div(double a, double b) {
  const double q = a / b;
  if (b != 0.0 && std::isfinite(q)) [[likely]]
    return q;
  return checked_detail::DivChecked(a, b);
}

// A 64-bit value stored into a 32-bit float: "Overflow" when it does not fit.
// (A NaN or infinite x gives a float that is not finite either.)
inline float ToSingle(double x) {
  const float f = static_cast<float>(x);
  if (std::isfinite(f)) [[likely]]
    return f;
  return checked_detail::ToSingleChecked(x);
}

// a / b in 32-bit; also "Overflow" when the quotient does not fit a float.
inline float DivF(float a, float b) {
  const float f = static_cast<float>(static_cast<double>(a) / static_cast<double>(b));
  if (b != 0.0f && std::isfinite(f)) [[likely]]
    return f;
  return checked_detail::DivFChecked(a, b);
}

// Narrowing as the original language did it: round half to even, then check
// the range of the target ("Overflow" outside it, and for NaN).
int16_t ToInt16(double x);
int32_t ToInt32(double x);

// Elementary functions with the argument checks of the original language.
// "Overflow" when e^x is too large.
inline double Exp(double x) { return Finite(std::exp(x)); }

// x <= 0: invalid call.
inline double Log(double x) {
  if (x > 0.0) [[likely]]
    return std::log(x);
  return checked_detail::LogChecked(x);
}

// x < 0: invalid call.
inline double Sqrt(double x) {
  if (x >= 0.0) [[likely]]
    return std::sqrt(x);
  return checked_detail::SqrtChecked(x);
}

// 0^negative: division by zero; negative^fraction: invalid call; too large:
// overflow. A NaN argument is an invalid call even where pow gives a
// number (pow(1, NaN) and pow(NaN, 0) are 1).
inline double Pow(double base, double power) {
  if (base > 0.0 && !std::isnan(power)) [[likely]] {
    const double r = std::pow(base, power);
    if (std::isfinite(r)) [[likely]]
      return r;
  }
  return checked_detail::PowChecked(base, power);
}

}  // namespace orvane
