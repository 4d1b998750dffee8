// Checked arithmetic. The numeric code was written for a language that
// raised its own run-time errors; here every such point is an explicit check
// that throws an unnamed OrvaneError with the language's error text. The
// procedure that traps it (see Trap in error.h) supplies the box title.
//
// No NaN or infinity leaves these functions: every result is finite or an
// error.
#pragma once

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

// a / b; b == 0 is "Division by zero", a result outside the 64-bit range
// "Overflow".
double Div(double a, double b);
// a / b in 32-bit; also "Overflow" when the quotient does not fit a float.
float DivF(float a, float b);

// Narrowing as the original language did it: round half to even, then check
// the range of the target ("Overflow" outside it, and for NaN).
int16_t ToInt16(double x);
int32_t ToInt32(double x);
// A 64-bit value stored into a 32-bit float: "Overflow" when it does not fit.
float ToSingle(double x);

// Elementary functions with the argument checks of the original language.
double Exp(double x);                  // "Overflow" when e^x is too large
double Log(double x);                  // x <= 0: invalid call
double Sqrt(double x);                 // x < 0: invalid call
double Pow(double base, double power); // 0^negative: division by zero;
                                       // negative^fraction: invalid call;
                                       // too large: overflow

// Checks that a computed 64-bit value is finite ("Overflow" otherwise).
double Finite(double x);

}  // namespace orvane
