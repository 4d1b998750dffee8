/*
 * Checks how numbers and strings become fixed-layout text, from the picture-driven FormatNumber
 * and FormatText up to the MiscAutoFormat family, which picks the decimals from the value's size.
 * Most tests walk a table of input and expected result, and blanks in the expected text count
 * because they carry the column width. MiscAutoFormatZ and MiscSetSignificantDigits return numbers
 * instead, so they are compared as numbers. Formats() is shared state: the test that changes it
 * puts it back through InitFormatConstants.
 */
#include "common/misc_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/error.h"

namespace orvane {
namespace {

// x is a double so that both kinds of input fit: a literal with the suffix f is rounded to 32 bits
// first and then widened unchanged, which decides the cases close to a half.
struct PictureCase {
  double x;
  const char* picture;
  const char* text;
};

// Expected texts are worked by hand from the exact value of the 32-bit
// float (e.g. 2.675f is 2.67499995..., 9.999997f is 9.99999714...).
TEST(FormatNumber, FixedPictures) {
  // An unused "#" leaves no blank, so 12.5 in "###.0000" is "12.5000" without padding. A "0"
  // forces a digit: 0.25 in "00.000" gives "00.250".
  const PictureCase cases[] = {
      {0.0, "#.000000", ".000000"},  // no leading zero
      {0.5, "#.000000", ".500000"},
      {12.5, "###.0000", "12.5000"},
      {123456.0, "#######.", "123456."},  // the point stays
      {-0.5, "##.00000", "-.50000"},
      {9.9999996f, "##.00000", "10.00000"},  // the float is 10 itself
      {9.999997f, "##.00000", "10.00000"},   // rounds across the decade
      {0.9999996f, "#.000000", "1.000000"},
      {1e-9f, "#.000000", ".000000"},
      {1e9f, "#######.", "1000000000."},  // more digits than places
      {1234.5678f, "####.000", "1234.568"},
      {2.675f, "#.00", "2.67"},  // 2.6749999523 is below the half
      {1.005f, "#.00", "1.00"},
      {0.1234565f, "#.000000", ".123457"},  // 0.12345650047: above the half
      {0.1234564f, "#.000000", ".123456"},
      {0.125, "#.00", ".13"},  // exact halves: away from zero
      {-0.125, "#.00", "-.13"},
      {2.5, "#.", "3."},
      {555.5, "#######.", "556."},
      {-1e-7, "#.000", "-.000"},  // a tiny negative keeps its sign
      {7.0, "#0", "7"},
      {0.0, "#0", "0"},
      {0.0, "##0", "0"},
      {0.4, "##0", "0"},
      {-3.0, "###0", "-3"},
      {12345.0, "#0", "12345"},
      {3.14159f, "0.00", "3.14"},
      {0.25, "00.000", "00.250"},
      {1.5, "#.0#", "1.5"},  // optional decimal dropped
      {1.25, "#.0#", "1.25"},
      {2.0, "#.##", "2."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumber(c.x, c.picture), c.text) << c.x << " " << c.picture;
}

// The places before the point set the exponent. "#.00e+00" has one, so 12345 is 1.23 times 10^4;
// "+.0000000e+00" has none, so it is .12345 times 10^5. Rounding can raise the exponent: 9996 is
// 9.996e+03, which rounds to 10.00 and is then written 1.00e+04.
TEST(FormatNumber, ExponentPictures) {
  const PictureCase cases[] = {
      {12345.0, "#.00e+00", "1.23e+04"},
      {0.000123f, "#.0000e+00", "1.2300e-04"},
      {9996.0, "#.00e+00", "1.00e+04"},  // mantissa rounds to 10
      {1e-9f, "#.00e+00", "1.00e-09"},
      {1e30f, "#.00e+00", "1.00e+30"},
      {-12345.0, "#.00e+00", "-1.23e+04"},
      {0.5, "#.00e-00", "5.00e-01"},
      {5.0, "#.00e-00", "5.00e00"},  // "e-" shows only a minus
      {0.0, "#.00e+00", ".00e+00"},
      {12345.0, "+.0000000e+00;-.0000000e+00", "+.1234500e+05"},
      {-12345.0, "+.0000000e+00;-.0000000e+00", "-.1234500e+05"},
      {0.0123456f, "+.0000000e+00;-.0000000e+00", "+.1234560e-01"},
      {0.99999999, "+.0000000e+00;-.0000000e+00", "+.1000000e+01"},
      {1e100, "#.00e+00", "1.00e+100"},  // three exponent digits when needed
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumber(c.x, c.picture), c.text) << c.x << " " << c.picture;
}

// A negative number with its own section is formatted without its sign, so the minus has to come
// from the section: "(0.0)" shows -1.5 as "(1.5)".
TEST(FormatNumber, SectionsServePositiveNegativeAndZero) {
  EXPECT_EQ(FormatNumber(1.5, "0.0;(0.0)"), "1.5");
  EXPECT_EQ(FormatNumber(-1.5, "0.0;(0.0)"), "(1.5)");
  // An empty section falls back to the first one, and the minus is then added automatically.
  EXPECT_EQ(FormatNumber(-1.5, "0.0;"), "-1.5");  // empty negative section
  EXPECT_EQ(FormatNumber(0.0, "0.0;-0.0;zero"), "zero");
  // Without a third section, zero uses the first, not the negative one.
  EXPECT_EQ(FormatNumber(0.0, "0.0;-0.0"), "0.0");
}

TEST(FormatNumber, NonFiniteValueIsOverflow) {
  for (double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    try {
      // FAIL is reached only if nothing was thrown; it leaves the whole test, so later values are
      // then not tried.
      FormatNumber(x, "#.00");
      FAIL();
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Text(), "Overflow");
    }
  }
  try {
    MiscAutoFormat(std::numeric_limits<float>::infinity());
    FAIL();
  } catch (const OrvaneError& e) {
    // The error has to carry the name of the function that was called, not that of a helper below
    // it.
    EXPECT_EQ(e.Procedure(), "MiscAutoFormat");
    EXPECT_EQ(e.Text(), "Overflow");
  }
}

// Each "@" is one position. "Si" in eight positions gets six blanks in front; a closing "!" moves
// the text to the left, so twelve positions put ten blanks behind it.
TEST(FormatText, PadsToTheRunOfPositions) {
  EXPECT_EQ(FormatText("Si", "@@@@@@@@"), "      Si");
  EXPECT_EQ(FormatText("Si", "@@@@@@@@@@@@!"), "Si          ");
  EXPECT_EQ(FormatText("123456789", "@@@@@@@@"), "123456789");  // longer: whole
  EXPECT_EQ(FormatText("", "@@@@"), "    ");
}

// The first check runs before InitFormatConstants to show that the pictures are already set
// without it.
TEST(FormatConstants, HoldTheirPicturesBeforeAndAfterInit) {
  FormatConstants& f = Formats();
  EXPECT_EQ(f.FmtText8, "@@@@@@@@");
  // f refers to the shared object, so this change would reach other users of Formats() if the next
  // call did not restore it.
  f.Fmt8d3 = "changed";
  InitFormatConstants();
  EXPECT_EQ(f.Fmt8d3, "####.000");
  EXPECT_EQ(f.FmtTextLeft12, "@@@@@@@@@@@@!");
  // 64 positions and the closing "!" make 65 characters.
  EXPECT_EQ(f.FmtTextLeft64.size(), 65u);
  EXPECT_EQ(f.Blank8, "        ");
  EXPECT_EQ(f.Fmt10d9, ".000000000");
  EXPECT_EQ(f.Fmt12d7, "####.0000000");
  EXPECT_EQ(f.FmtInt8, "#######0");
  EXPECT_EQ(f.FmtSignedExp7, "+.0000000e+00;-.0000000e+00");
}

struct AutoCase {
  float x;
  const char* text;
};

// One line per magnitude, both signs; negative numbers have one decimal
// fewer than positive ones of the same magnitude.
TEST(MiscAutoFormat, ChoosesDecimalsByMagnitude) {
  // The decimals follow from the value before rounding: 99.99999f is below 100 and gets four, then
  // rounds to "100.0000", which takes up the leading blank. Texts are padded to eight characters,
  // but a longer one is kept whole, as 1e9f shows with eleven.
  const AutoCase cases[] = {
      {0.0f, " .000000"},       {1e-9f, " .000000"},      {0.5f, " .500000"},
      {0.1234567f, " .123457"}, {0.9999996f, "1.000000"}, {1.0f, " 1.00000"},
      {9.999997f, "10.00000"},  {12.5f, " 12.5000"},      {99.99999f, "100.0000"},
      {123.456f, " 123.456"},   {1234.5f, " 1234.50"},    {12345.67f, " 12345.7"},
      {99999.99f, "100000.0"},  {123456.0f, " 123456."},  {1e7f, "10000000."},
      {1e9f, "1000000000."},    {-1e-9f, " -.00000"},     {-0.5f, " -.50000"},
      {-1.0f, " -1.0000"},      {-12.5f, " -12.500"},     {-123.456f, " -123.46"},
      {-1234.5f, " -1234.5"},   {-9999.99f, "-10000.0"},  {-12345.0f, " -12345."},
      {-1e9f, "-1000000000."},
  };
  for (const auto& c : cases) EXPECT_EQ(MiscAutoFormat(c.x), c.text) << c.x;
}

TEST(MiscAutoFormat, VariantsAandB) {
  EXPECT_EQ(MiscAutoFormatA(0.5f), "  .50000");  // five decimals also below 1
  EXPECT_EQ(MiscAutoFormatA(5.0f), " 5.00000");
  EXPECT_EQ(MiscAutoFormatA(12.5f), " 12.5000");  // from 10 as MiscAutoFormat
  EXPECT_EQ(MiscAutoFormatA(-0.5f), " -.50000");

  // 5.555f and 55.55f lie just below the half in 32 bits and round down, while 555.5 is an exact
  // half and rounds away from zero.
  const AutoCase b[] = {
      {0.5f, "    .500"},   {5.555f, "    5.55"}, {55.55f, "    55.5"},  {555.5f, "    556."},
      {-0.25f, "   -.250"}, {-5.0f, "   -5.00"},  {-150.0f, "   -150."}, {0.0f, "    .000"},
  };
  for (const auto& c : b) EXPECT_EQ(MiscAutoFormatB(c.x), c.text) << c.x;
}

TEST(MiscAutoFormat, VariantsCNandI) {
  // Small values get an extra decimal: 0.05f has seven, 0.1f six. The negative steps lie a decade
  // lower, and -0.005f with seven decimals needs nine characters, one more than the usual width.
  const AutoCase c[] = {
      {0.05f, ".0500000"},    {0.1f, " .100000"},   {5.0f, " 5.00000"},  {123456.0f, " 123456."},
      {-0.005f, "-.0050000"}, {-0.05f, "-.050000"}, {-0.5f, " -.50000"}, {-12345.0f, " -12345."},
  };
  for (const auto& e : c) EXPECT_EQ(MiscAutoFormatC(e.x), e.text) << e.x;

  EXPECT_EQ(MiscAutoFormatN(3.14159f, 2), "    3.14");
  EXPECT_EQ(MiscAutoFormatN(3.14159f, 0), "      3.");
  // Seven is the highest count accepted. The last digit is 1 because 3.14159f is really
  // 3.14159012; the text grows to nine characters.
  EXPECT_EQ(MiscAutoFormatN(3.14159f, 7), "3.1415901");
  EXPECT_EQ(MiscAutoFormatN(3.14159f, 8), "      3.");  // out of range: no decimals
  EXPECT_EQ(MiscAutoFormatN(3.14159f, -1), "      3.");

  EXPECT_EQ(MiscAutoFormatI(12), "      12");
  EXPECT_EQ(MiscAutoFormatI(0), "       0");
  EXPECT_EQ(MiscAutoFormatI(-32768), "  -32768");
}

// MiscAutoFormatM aligns right in ten characters, MiscAutoFormatD left in twelve.
TEST(MiscAutoFormat, TenAndTwelveCharacterColumns) {
  EXPECT_EQ(MiscAutoFormatM(0.005f), ".005000000");  // 0.00499999989 rounds up
  EXPECT_EQ(MiscAutoFormatM(0.5f), "  .5000000");
  EXPECT_EQ(MiscAutoFormatM(-0.5f), " -.5000000");
  EXPECT_EQ(MiscAutoFormatM(5.0f), "  5.000000");
  EXPECT_EQ(MiscAutoFormatM(999999.0f), "  999999.0");
  EXPECT_EQ(MiscAutoFormatM(1234567.0f), "  1234567.");

  EXPECT_EQ(MiscAutoFormatD(1.5), "1.500000    ");
  // A value narrowed to 32 bits would show as 12345.67773, so this row also proves that 64-bit
  // precision is kept.
  EXPECT_EQ(MiscAutoFormatD(12345.678), "12345.67800 ");
  EXPECT_EQ(MiscAutoFormatD(123456789.0), "123456789.0 ");
  EXPECT_EQ(MiscAutoFormatD(1e9), "1000000000. ");
  EXPECT_EQ(MiscAutoFormatD(-1.5), "-1.50000    ");
  EXPECT_EQ(MiscAutoFormatD(-12345678.0), "-12345678.0 ");
  EXPECT_EQ(MiscAutoFormatD(-1e8), "-100000000. ");
}

struct ZCase {
  float ref;
  float x;
  float rounded;
};

// A larger ref leaves fewer digits: 1234.5 becomes 1200 with ref 5 (two digits) and 1000 with ref
// 20 (one digit).
TEST(MiscAutoFormatZ, RoundsToTheDigitsTheReferenceJustifies) {
  const ZCase cases[] = {
      {0.5f, 0.0123456f, 0.0123f},         // |ref| <= 1: 3 digits
      {20.0f, 1234.5f, 1000.0f},           // above 10: 1 digit
      {5.0f, 1234.5f, 1200.0f},            // <= 10: 2 digits
      {0.00005f, 1.23456789f, 1.234568f},  // <= 0.0001: 7 digits
      {0.0001f, 1.23456789f, 1.234568f},   // exactly at the limit: still 7
      {0.0002f, 1.23456789f, 1.23457f},    // 6 digits
      {1.0f, -0.0123456f, -0.0123f},
      {5.0f, 0.0125f, 0.013f},  // 0.0125000002: half rounds up
      {1.0f, 0.0f, 0.0f},
  };
  // The tolerance is relative, so for the expected 0 it is 0 and the result must match exactly.
  for (const auto& c : cases)
    EXPECT_NEAR(MiscAutoFormatZ(c.ref, c.x), c.rounded, std::fabs(c.rounded) * 1e-6f)
        << c.ref << " " << c.x;
}

// A zero in either of the first two arguments gives the dash. "n.d." appears where the third is
// below the second, here 1.5 against 2. Each text is eight characters wide.
TEST(MiscAutoFormatQ, ShowsSignificantDigitsOrMarks) {
  EXPECT_EQ(MiscAutoFormatQ(0.0f, 1.0f, 5.0f), "    -   ");
  EXPECT_EQ(MiscAutoFormatQ(1.0f, 0.0f, 5.0f), "    -   ");
  EXPECT_EQ(MiscAutoFormatQ(1.0f, 2.0f, 1.5f), "    n.d.");
  EXPECT_EQ(MiscAutoFormatQ(0.05f, 0.01f, 12.3456f), "   12.35");
  EXPECT_EQ(MiscAutoFormatQ(0.5f, 0.001f, 0.0123456f), "   .0123");
  EXPECT_EQ(MiscAutoFormatQ(0.5f, -1.0f, -0.0123456f), "  -.0123");
  // 1000 to one digit: the digits run on until their count reaches the
  // position of the point in "1000.0000000".
  EXPECT_EQ(MiscAutoFormatQ(50.0f, 1.0f, 1234.5f), "  1000.0");
}

struct SignificantCase {
  int16_t n;
  double x;
  double cut;
};

// Digits after the n-th significant one become zeros: cut, not rounded.
TEST(MiscSetSignificantDigits, CutsToNSignificantDigits) {
  // Leading zeros do not count as significant: ".001235" cut to two digits keeps 1 and 2, giving
  // .0012. The sign plays no part, so -45.6789 goes to -45.6, toward zero. With n = 0 no digit is
  // left and the result is 0; an n beyond the digits present changes nothing.
  const SignificantCase cases[] = {
      {3, 123456.789, 123000.0},                           // "123456.7890"
      {4, 123456.789, 123400.0}, {2, 0.00123456, 0.0012},  // written ".001235", then cut
      {3, 9.99999, 9.99},                                  // no rounding up into the next decade
      {3, -45.6789, -45.6},      {0, 45.6789, 0.0},       {9, 1.5, 1.5}, {1, 0.0, 0.0},
  };
  // EXPECT_DOUBLE_EQ allows four units in the last place, since decimal fractions such as 9.99 are
  // inexact in binary.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(MiscSetSignificantDigits(c.n, c.x), c.cut) << c.n << " " << c.x;
}

}  // namespace
}  // namespace orvane
