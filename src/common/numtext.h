// Numbers in messages, log lines, list texts and database criteria.
//
// The general form is the shortest decimal that reads back to the same value
// (at most 7 significant digits for 32-bit floats, 15 for 64-bit), without a
// leading zero before the point (".5", "-.5"), in fixed form when
// 1e-5 <= |x| < 10^digits and in exponent form otherwise ("1E-08",
// "1.5E+20"). The signed text puts one blank before a number that is not
// negative, so "Standard number " + NumText(12) reads "Standard number  12";
// the plain text has no blank.
//
// Parsing never depends on the locale: "." is the decimal point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

std::string NumText(float x);
std::string NumText(double x);
std::string NumText(int64_t x);
inline std::string NumText(int32_t x) { return NumText(static_cast<int64_t>(x)); }
inline std::string NumText(int16_t x) { return NumText(static_cast<int64_t>(x)); }

std::string NumTextPlain(float x);
std::string NumTextPlain(double x);
std::string NumTextPlain(int64_t x);
inline std::string NumTextPlain(int32_t x) { return NumTextPlain(static_cast<int64_t>(x)); }
inline std::string NumTextPlain(int16_t x) { return NumTextPlain(static_cast<int64_t>(x)); }

// x as the C library's "%.*f" and "%.*g" write it in the "C" locale,
// whatever locale the program runs in: for the number pictures and for
// data files whose fixed form is part of their format.
std::string NumFixed(double x, int decimals);
std::string NumSignificant(double x, int digits);

// Parses a decimal number (optional sign, digits with an optional point,
// optional exponent); blanks around it are ignored. nullopt when the text is
// not a number.
std::optional<double> ParseNumber(std::string_view text);

// A 32-bit value is parsed to 64-bit and then rounded to 32-bit; nullopt when
// the text is not a number. Throws the run-time error "Overflow" when the
// value does not fit a 32-bit float.
std::optional<float> ParseSingle(std::string_view text);

}  // namespace orvane
