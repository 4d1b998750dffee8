#include "common/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "common/checked.h"

namespace orvane {

namespace {

// Significant digits and decimal exponent of x rounded to the fewest digits
// (up to maxDigits) that read back as the same value at its precision.
template <class T>
void ShortestDigits(T x, int maxDigits, std::string& digits, int& exponent) {
  // Each candidate is x correctly rounded to p significant digits, as
  // "%.*e" writes it, and read back correctly rounded to double.
  char buf[64];
  std::size_t length = 0;
  for (int p = 1; p <= maxDigits; ++p) {
    const auto written = std::to_chars(buf, buf + sizeof buf, static_cast<double>(x),
                                       std::chars_format::scientific, p - 1);
    length = static_cast<std::size_t>(written.ptr - buf);
    double read = 0;
    std::from_chars(buf, written.ptr, read, std::chars_format::scientific);
    if (static_cast<T>(read) == x || p == maxDigits) break;
  }
  // buf is "d.ddde+XX" or "de+XX", possibly with a sign.
  std::string s(buf, length);
  if (!s.empty() && s[0] == '-') s.erase(0, 1);
  const auto e = s.find('e');
  exponent = std::atoi(s.c_str() + e + 1);
  digits.clear();
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <class T>
std::string General(T x, int maxDigits) {
  if (!std::isfinite(x)) return "Overflow";
  if (x == 0) return "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(x, maxDigits, digits, exponent);

  std::string out = x < 0 ? "-" : "";
  if (exponent >= -5 && exponent < maxDigits) {
    const int n = static_cast<int>(digits.size());
    if (exponent < 0) {
      out += '.';
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (exponent + 1 >= n) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
    } else {
      out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    // At least two exponent digits: "1E-08", "1.5E+20".
    const std::string e = std::to_string(std::abs(exponent));
    out += exponent < 0 ? "E-" : "E+";
    if (e.size() < 2) out += '0';
    out += e;
  }
  return out;
}

std::string Signed(std::string plain) { return plain[0] == '-' ? plain : " " + plain; }

// The decimal exponent of the first significant digit of an unsigned
// decimal text ("123.4e5" gives 7, ".00123" gives -3), enough to tell a
// value beyond the largest double from one below the smallest. Decided on
// the text itself: the C library's readers follow the locale's decimal
// point.
long DecimalMagnitude(std::string_view text) {
  const std::size_t e = std::min(text.find_first_of("eE"), text.size());
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  long magnitude =
      first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  long exponent = 0;
  std::size_t i = e + 1;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr long kSaturated = 1L << 40;
  for (; i < text.size(); ++i)
    if (exponent < kSaturated) exponent = exponent * 10 + (text[i] - '0');
  magnitude += negative ? -exponent : exponent;
  return magnitude;
}

}  // namespace

std::string NumTextPlain(float x) { return General(x, 7); }
std::string NumTextPlain(double x) { return General(x, 15); }
std::string NumTextPlain(int64_t x) { return std::to_string(x); }

std::string NumText(float x) { return Signed(NumTextPlain(x)); }
std::string NumText(double x) { return Signed(NumTextPlain(x)); }
std::string NumText(int64_t x) { return Signed(NumTextPlain(x)); }

namespace {

std::string CharsOf(double x, std::chars_format format, int precision) {
  // A double has at most 309 integer digits; the sign, the point and an
  // exponent take a few more.
  std::string out(static_cast<std::size_t>(std::max(precision, 0)) + 330, '\0');
  const auto written =
      std::to_chars(out.data(), out.data() + out.size(), x, format, std::max(precision, 0));
  out.resize(static_cast<std::size_t>(written.ptr - out.data()));
  return out;
}

}  // namespace

std::string NumFixed(double x, int decimals) {
  return CharsOf(x, std::chars_format::fixed, decimals);
}

std::string NumSignificant(double x, int digits) {
  // "%.0g" is "%.1g".
  return CharsOf(x, std::chars_format::general, std::max(digits, 1));
}

std::optional<double> ParseNumber(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Only digits, one point and an exponent: no "inf", "nan" or hex.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
  if (end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves value untouched: the text is either too large
    // (infinity, which the callers report as an overflow) or too small
    // (zero) for a double.
    value = DecimalMagnitude(text) > 0 ? HUGE_VAL : 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<float> ParseSingle(std::string_view text) {
  const auto value = ParseNumber(text);
  if (!value) return std::nullopt;
  return ToSingle(*value);
}

}  // namespace orvane
