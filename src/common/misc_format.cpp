#include "common/misc_format.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/numtext.h"

namespace orvane {

namespace {

// One section of a number picture, split into its parts.
struct Section {
  std::string prefix;  // literal text before the digits
  int intPlaces = 0;   // "#" and "0" before the point
  int intZeros = 0;    // of which "0": integer digits always shown
  bool point = false;
  std::string frac;  // "#" and "0" after the point, in order
  bool exponent = false;
  char expChar = 'e';
  bool expPlus = false;  // "e+": sign always shown
  int expDigits = 0;
  std::string suffix;  // literal text after the digits
};

bool IsPlace(char c) { return c == '#' || c == '0'; }

Section ParseSection(std::string_view pic) {
  Section s;
  std::size_t i = 0;
  while (i < pic.size() && !IsPlace(pic[i]) && pic[i] != '.') s.prefix += pic[i++];
  for (; i < pic.size() && IsPlace(pic[i]); ++i) {
    ++s.intPlaces;
    if (pic[i] == '0') ++s.intZeros;
  }
  if (i < pic.size() && pic[i] == '.') {
    s.point = true;
    for (++i; i < pic.size() && IsPlace(pic[i]); ++i) s.frac += pic[i];
  }
  if (i + 1 < pic.size() && (pic[i] == 'e' || pic[i] == 'E') &&
      (pic[i + 1] == '+' || pic[i + 1] == '-')) {
    s.exponent = true;
    s.expChar = pic[i];
    s.expPlus = pic[i + 1] == '+';
    for (i += 2; i < pic.size() && IsPlace(pic[i]); ++i) ++s.expDigits;
  }
  s.suffix = std::string(pic.substr(i));
  return s;
}

// The exact decimal expansion of a non-negative finite double: integer
// digits without leading zeros ("" for 0) and every fractional digit. A
// binary fraction always has a finite decimal expansion; a value with
// binary exponent k has at most 53 - k fractional digits (1074 for the
// smallest subnormal), and the fixed form writes them all exactly.
void ExactDecimal(double ax, std::string& ip, std::string& fp) {
  int k = 0;
  std::frexp(ax, &k);
  const int prec = std::clamp(53 - k, 0, 1074);
  const std::string s = NumFixed(ax, prec);
  const auto dot = s.find('.');
  ip = s.substr(0, dot);
  fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  const auto nz = ip.find_first_not_of('0');
  ip = nz == std::string::npos ? std::string() : ip.substr(nz);
}

// Adds one unit in the last place of a digit string; a carry out of the
// first digit lengthens it ("999" -> "1000").
void Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Keeps the first n digits of digits, rounding half away from zero on the
// exact value: the dropped part is at least one half exactly when its first
// digit is 5 or more. (A 32-bit value is an exact decimal half at the shown
// decimals only rarely, e.g. 0.5 or 2.25, so the choice of rule for exact
// halves seldom shows.) Returns true when the carry lengthened the string.
bool RoundDigits(std::string& digits, std::size_t n) {
  const bool up = digits.size() > n && digits[n] >= '5';
  if (digits.size() < n) digits.append(n - digits.size(), '0');
  digits.resize(n);
  if (!up) return false;
  const std::size_t before = digits.size();
  Increment(digits);
  return digits.size() > before;
}

// The fractional digits as the picture shows them: trailing zeros in the
// optional "#" places after the last "0" are dropped.
std::string FracText(std::string digits, const std::string& frac) {
  const auto lastZero = frac.find_last_of('0');
  const std::size_t required = lastZero == std::string::npos ? 0 : lastZero + 1;
  while (digits.size() > required && digits.back() == '0') digits.pop_back();
  return digits;
}

std::string IntText(std::string ip, int zeros) {
  if (static_cast<int>(ip.size()) < zeros)
    ip.insert(0, static_cast<std::size_t>(zeros) - ip.size(), '0');
  return ip;
}

std::string FixedBody(double ax, const Section& s) {
  std::string ip, fp;
  ExactDecimal(ax, ip, fp);
  const std::size_t decimals = s.frac.size();
  std::string all = ip + fp;
  RoundDigits(all, ip.size() + decimals);
  std::string intDigits = all.substr(0, all.size() - decimals);
  const std::string fracDigits = all.substr(all.size() - decimals);
  const auto nz = intDigits.find_first_not_of('0');
  intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);

  std::string out = IntText(intDigits, s.intZeros);
  if (s.point) out += '.';
  out += FracText(fracDigits, s.frac);
  return out;
}

std::string ExponentBody(double ax, const Section& s) {
  const std::size_t n = static_cast<std::size_t>(s.intPlaces) + s.frac.size();
  std::string mantissa(n, '0');
  int exp10 = 0;  // decimal exponent of the first significant digit
  if (ax != 0) {
    std::string ip, fp;
    ExactDecimal(ax, ip, fp);
    std::string digits;
    if (!ip.empty()) {
      exp10 = static_cast<int>(ip.size()) - 1;
      digits = ip + fp;
    } else {
      const auto first = fp.find_first_not_of('0');
      exp10 = -static_cast<int>(first) - 1;
      digits = fp.substr(first);
    }
    // 9.996e3 to three digits is 1.00e4: the carry moves the exponent.
    if (RoundDigits(digits, n)) {
      ++exp10;
      digits.pop_back();
    }
    mantissa = digits;
  }
  const int shown = ax == 0 ? 0 : exp10 - s.intPlaces + 1;

  const std::size_t ni = static_cast<std::size_t>(s.intPlaces);
  std::string intDigits = mantissa.substr(0, ni);
  const auto nz = intDigits.find_first_not_of('0');
  intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);

  std::string out = IntText(intDigits, s.intZeros);
  if (s.point) out += '.';
  out += FracText(mantissa.substr(ni), s.frac);
  out += s.expChar;
  if (shown < 0)
    out += '-';
  else if (s.expPlus)
    out += '+';
  std::string e = std::to_string(std::abs(shown));
  if (static_cast<int>(e.size()) < s.expDigits)
    e.insert(0, static_cast<std::size_t>(s.expDigits) - e.size(), '0');
  return out + e;
}

std::vector<std::string_view> SplitSections(std::string_view picture) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto semi = picture.find(';', start);
    parts.push_back(picture.substr(start, semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return parts;
}

// x in picture, right-aligned in the text picture of the column.
std::string Column(float x, const std::string& picture, const std::string& column) {
  return FormatText(FormatNumber(x, picture), column);
}

// Significant digits justified by a reference value (an uncertainty):
// 7 at or below 0.0001, one fewer for each decade, 1 above 10.
int SignificantDigitsFor(float ref) {
  const float a = std::fabs(ref);
  if (a <= 0.0001f) return 7;
  if (a <= 0.001f) return 6;
  if (a <= 0.01f) return 5;
  if (a <= 0.1f) return 4;
  if (a <= 1.0f) return 3;
  if (a <= 10.0f) return 2;
  return 1;
}

}  // namespace

std::string FormatNumber(double x, std::string_view picture) {
  if (!std::isfinite(x)) RunTimeError(kOverflow);
  const auto parts = SplitSections(picture);
  std::string_view pic = parts[0];
  bool minus = false;
  if (x < 0) {
    if (parts.size() >= 2 && !parts[1].empty())
      pic = parts[1];  // the negative section carries its own sign
    else
      minus = true;
  } else if (x == 0 && parts.size() >= 3 && !parts[2].empty()) {
    pic = parts[2];
  }
  const Section s = ParseSection(pic);
  const double ax = std::fabs(x);
  std::string out = minus ? "-" : "";
  out += s.prefix;
  out += s.exponent ? ExponentBody(ax, s) : FixedBody(ax, s);
  out += s.suffix;
  return out;
}

std::string FormatText(std::string_view text, std::string_view picture) {
  const bool left = !picture.empty() && picture.back() == '!';
  const auto width = static_cast<std::size_t>(std::count(picture.begin(), picture.end(), '@'));
  if (text.size() >= width) return std::string(text);
  const std::string pad(width - text.size(), ' ');
  return left ? std::string(text) + pad : pad + std::string(text);
}

namespace {
FormatConstants g_formats;
}  // namespace

FormatConstants& Formats() { return g_formats; }

void InitFormatConstants() { g_formats = FormatConstants{}; }

namespace {

// The 8-, 10- and 12-character number pictures by their count of decimals.
const std::string& Fmt8(const FormatConstants& f, int decimals) {
  const std::string* const pics[] = {&f.Fmt8d0, &f.Fmt8d1, &f.Fmt8d2, &f.Fmt8d3,
                                     &f.Fmt8d4, &f.Fmt8d5, &f.Fmt8d6, &f.Fmt8d7};
  return *pics[decimals];
}
const std::string& Fmt10(const FormatConstants& f, int decimals) {
  const std::string* const pics[] = {&f.Fmt10d0, &f.Fmt10d1, &f.Fmt10d2, &f.Fmt10d3, &f.Fmt10d4,
                                     &f.Fmt10d5, &f.Fmt10d6, &f.Fmt10d7, &f.Fmt10d8, &f.Fmt10d9};
  return *pics[decimals];
}
const std::string& Fmt12(const FormatConstants& f, int decimals) {
  const std::string* const pics[] = {&f.Fmt12d0, &f.Fmt12d1, &f.Fmt12d2, &f.Fmt12d3,
                                     &f.Fmt12d4, &f.Fmt12d5, &f.Fmt12d6, &f.Fmt12d7};
  return *pics[decimals];
}

// Decimals for a magnitude: `most` below the first limit, one fewer for
// each limit (ascending decades) that a reaches. Float limits compare in
// 32-bit, so a value written exactly at a limit counts as reaching it.
template <class T>
int DecimalsFor(T a, int most, std::initializer_list<T> limits) {
  int d = most;
  for (T limit : limits)
    if (a >= limit) --d;
  return d;
}

}  // namespace

std::string MiscAutoFormat(float x) {
  return Trap("MiscAutoFormat", [&] {
    const FormatConstants& f = Formats();
    const float a = std::fabs(x);
    // A negative number has one decimal fewer, leaving room for its sign.
    const int d = x >= 0 ? DecimalsFor(a, 6, {1.0f, 10.0f, 100.0f, 1e3f, 1e4f, 1e5f})
                         : DecimalsFor(a, 5, {1.0f, 10.0f, 100.0f, 1e3f, 1e4f});
    return Column(x, Fmt8(f, d), f.FmtText8);
  });
}

std::string MiscAutoFormatA(float x) {
  return Trap("MiscAutoFormatA", [&] {
    if (x >= 0 && x < 10) return Column(x, Formats().Fmt8d5, Formats().FmtText8);
    return MiscAutoFormat(x);
  });
}

std::string MiscAutoFormatB(float x) {
  return Trap("MiscAutoFormatB", [&] {
    const FormatConstants& f = Formats();
    const int d = DecimalsFor(std::fabs(x), 3, {1.0f, 10.0f, 100.0f});
    return Column(x, Fmt8(f, d), f.FmtText8);
  });
}

std::string MiscAutoFormatC(float x) {
  return Trap("MiscAutoFormatC", [&] {
    const FormatConstants& f = Formats();
    const float a = std::fabs(x);
    const int d = x >= 0 ? DecimalsFor(a, 7, {0.1f, 1.0f, 10.0f, 100.0f, 1e3f, 1e4f, 1e5f})
                         : DecimalsFor(a, 7, {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1e3f, 1e4f});
    return Column(x, Fmt8(f, d), f.FmtText8);
  });
}

std::string MiscAutoFormatI(int16_t x) { return FormatText(NumTextPlain(x), Formats().FmtText8); }

std::string MiscAutoFormatN(float x, int16_t n) {
  return Trap("MiscAutoFormatN", [&] {
    const FormatConstants& f = Formats();
    return Column(x, Fmt8(f, (n >= 0 && n <= 7) ? n : 0), f.FmtText8);
  });
}

std::string MiscAutoFormatM(float x) {
  return Trap("MiscAutoFormatM", [&] {
    const FormatConstants& f = Formats();
    const int d =
        DecimalsFor(std::fabs(x), 9, {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1e3f, 1e4f, 1e5f, 1e6f});
    return Column(x, Fmt10(f, d), f.FmtText10);
  });
}

std::string MiscAutoFormatD(double x) {
  return Trap("MiscAutoFormatD", [&] {
    const FormatConstants& f = Formats();
    const double a = std::fabs(x);
    const int d = x >= 0 ? DecimalsFor(a, 6, {1e4, 1e5, 1e6, 1e7, 1e8, 1e9})
                         : DecimalsFor(a, 5, {1e4, 1e5, 1e6, 1e7, 1e8});
    return FormatText(FormatNumber(x, Fmt12(f, d)), f.FmtTextLeft12);
  });
}

float MiscAutoFormatZ(float ref, float x) {
  return Trap("MiscAutoFormatZ", [&] {
    if (x == 0) return 0.0f;
    // The signed exponent form "+.1234567e+05": sign, point and seven
    // digits of mantissa, then the exponent.
    const std::string text = FormatNumber(x, Formats().FmtSignedExp7);
    const double m = ParseNumber(text.substr(0, 9)).value_or(0);
    const double e = ParseNumber(text.substr(10, 3)).value_or(0);
    const int d = SignificantDigitsFor(ref);
    const double scale = std::pow(10.0, d);
    return ToSingle(std::floor(m * scale + 0.5) / scale * std::pow(10.0, e));
  });
}

std::string MiscAutoFormatQ(float u, float dl, float x) {
  return Trap("MiscAutoFormatQ", [&] {
    const std::string& column = Formats().FmtText8;
    if (u == 0 || dl == 0) return FormatText("   -   ", column);
    if (dl > x) return FormatText("n.d.", column);
    const int d = SignificantDigitsFor(u);
    const float v = MiscAutoFormatZ(u, x);
    const std::string text = FormatNumber(std::fabs(v), Formats().Fmt8d7);
    const auto pointAt = static_cast<int>(text.find('.')) + 1;  // 1-based position
    std::string out;
    int count = 0;
    bool started = false;
    for (char c : text) {
      if (!started && (c == '.' || (c >= '1' && c <= '9'))) started = true;
      if (!started) continue;
      out += c;
      if (c >= '0' && c <= '9' && (count > 0 || c != '0')) ++count;
      if (count >= d && count >= pointAt) break;
    }
    if (v < 0) out.insert(0, "-");
    return FormatText(out, column);
  });
}

double MiscSetSignificantDigits(int16_t n, double x) {
  return Trap("MiscSetSignificantDigits", [&] {
    std::string text = Trim(MiscAutoFormatD(x));
    int count = 0;
    for (char& c : text) {
      if (c < '0' || c > '9') continue;  // points and minus signs
      if (count == 0 && c == '0') continue;
      if (++count > n) c = '0';
    }
    return ParseNumber(text).value_or(0);
  });
}

std::string Text8(const std::string& text) { return FormatText(text, Formats().FmtText8); }

std::string Num8(double x, const std::string& picture) { return Text8(FormatNumber(x, picture)); }

}  // namespace orvane
