// Numbers read and written under a comma-decimal locale, which the windows'
// toolkit adopts from the environment: the texts, the number pictures and
// the parsing come out exactly as under "C", and a number too large for
// any type is still an overflow. Each value is written out by hand.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

#include "comma_locale.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/numtext.h"

namespace orvane {
namespace {

using test::CommaLocaleScope;

TEST(NumberLocale, TextsAndPicturesKeepTheDecimalPointUnderADecimalComma) {
  const CommaLocaleScope locale;
  ASSERT_TRUE(locale.Ok());
  EXPECT_EQ(MiscAutoFormat(0.5f), " .500000");
  EXPECT_EQ(MiscAutoFormat(-12.5f), " -12.500");
  EXPECT_EQ(MiscAutoFormat(1234.5f), " 1234.50");
  EXPECT_EQ(FormatNumber(0.5, "##.00000"), ".50000");
  EXPECT_EQ(FormatNumber(1.5e-7, "#.00e+00"), "1.50e-07");
  EXPECT_EQ(NumText(0.5f), " .5");
  EXPECT_EQ(NumText(-2.5e-7), "-2.5E-07");
  EXPECT_EQ(NumTextPlain(6.09f), "6.09");
  EXPECT_EQ(NumFixed(0.5, 3), "0.500");
  EXPECT_EQ(NumSignificant(1486.7, 7), "1486.7");
  EXPECT_DOUBLE_EQ(MiscSetSignificantDigits(3, 1.23456), 1.23);
}

TEST(NumberLocale, ParsingKeepsTheDecimalPointUnderADecimalComma) {
  const CommaLocaleScope locale;
  ASSERT_TRUE(locale.Ok());
  EXPECT_EQ(ParseNumber("0.5"), 0.5);
  EXPECT_EQ(ParseNumber("-1.25E+02"), -125.0);
  EXPECT_EQ(ParseNumber("1,5"), std::nullopt);
  EXPECT_EQ(ParseSingle("0.1"), 0.1f);
  // Beyond the largest double: infinity, which the readers report as an
  // overflow; below the smallest: zero. Neither stops at the point.
  EXPECT_EQ(ParseNumber("1.5e999"), HUGE_VAL);
  EXPECT_EQ(ParseNumber("-1.5e999"), -HUGE_VAL);
  EXPECT_EQ(ParseNumber("1.5e-999"), 0.0);
  try {
    ParseSingle("1.5e999");
    FAIL() << "1.5e999 read as a 32-bit value";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Text(), "Overflow");
  }
}

// The magnitude of a text beyond a double's range decides between
// overflow and underflow, however its digits are placed around the point.
TEST(ParseNumber, ATextBeyondTheRangeOfADoubleIsInfinityOrZeroByItsMagnitude) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1e309", HUGE_VAL}, {"0.001e312", HUGE_VAL}, {"18e307", HUGE_VAL},  {"99999e305", HUGE_VAL},
      {"1e-400", 0.0},     {"1000e-403", 0.0},      {".000001e-330", 0.0}, {"-2e400", -HUGE_VAL},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
  // Within the range, whatever the digits.
  EXPECT_EQ(ParseNumber("0.001e308"), 1e305);
  EXPECT_EQ(ParseNumber("17e307"), 1.7e308);
}

// The forms printf writes in the "C" locale, correctly rounded.
TEST(NumFixedAndNumSignificant, WriteWhatPrintfWritesInTheCLocale) {
  EXPECT_EQ(NumFixed(2.5, 0), "2");  // 2.5 is exact: the tie goes to even
  EXPECT_EQ(NumFixed(3.5, 0), "4");
  EXPECT_EQ(NumFixed(0.125, 2), "0.12");
  EXPECT_EQ(NumFixed(-0.05, 1), "-0.1");  // -0.05 lies just beyond the tie
  EXPECT_EQ(NumFixed(38392.94, 1), "38392.9");
  EXPECT_EQ(NumFixed(1e20, 1), "100000000000000000000.0");
  EXPECT_EQ(NumSignificant(0.5, 7), "0.5");
  EXPECT_EQ(NumSignificant(1e-5, 7), "1e-05");
  EXPECT_EQ(NumSignificant(123456789.0, 7), "1.234568e+08");
  EXPECT_EQ(NumSignificant(4.0, 6), "4");
  EXPECT_EQ(NumSignificant(0.000123456, 3), "0.000123");
}

}  // namespace
}  // namespace orvane
