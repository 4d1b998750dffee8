#include "common/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += e;
  }
  return out;
}

std::string Signed(std::string plain) { return plain[0] == '-' ? plain : " " + plain; }

}  // namespace

std::string NumTextPlain(float x) { return General(x, 7); }
std::string NumTextPlain(double x) { return General(x, 15); }
std::string NumTextPlain(int64_t x) { return std::to_string(x); }

std::string NumText(float x) { return Signed(NumTextPlain(x)); }
std::string NumText(double x) { return Signed(NumTextPlain(x)); }
std::string NumText(int64_t x) { return Signed(NumTextPlain(x)); }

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
    // from_chars leaves value untouched: decide between overflow and
    // underflow by the exponent.
    const double v = std::strtod(std::string(text).c_str(), nullptr);
    value = v;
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
