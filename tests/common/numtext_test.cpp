/*
 * Fixes how numbers become text and how text is read back. NumText keeps a column for the sign, a
 * blank or a minus, while NumTextPlain leaves the blank out. ParseNumber answers nullopt for text
 * that is not a number, whereas ParseSingle throws when a number is too large for 32 bits.
 */
#include "common/numtext.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace orvane {
namespace {

struct FloatCase {
  float x;
  const char* text;
};

// Signed text of 32-bit values: one blank before a number that is not
// negative, no leading zero, at most 7 significant digits.
TEST(NumText, SingleTable) {
  // Seven digits decide the form of large values: 1234567 stays plain, while 12345678 is rounded
  // to 1.234568E+07.
  const FloatCase cases[] = {
      {0.0f, " 0"},          {0.5f, " .5"},           {-0.5f, "-.5"},
      {-12.0f, "-12"},       {12.0f, " 12"},          {1e-8f, " 1E-08"},
      {1.5e20f, " 1.5E+20"}, {0.1f, " .1"},           {15.0f, " 15"},
      {20.0f, " 20"},        {1234567.0f, " 1234567"}, {12345678.0f, " 1.234568E+07"},
      {1e-5f, " .00001"},    {9.9e-6f, " 9.9E-06"},   {0.01f, " .01"},
      {6.09f, " 6.09"},      {-1e-8f, "-1E-08"},      {100.0f, " 100"},
      {3.14159265f, " 3.141593"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumText(c.x), c.text) << c.x;
}

TEST(NumText, DoubleUsesFifteenDigits) {
  EXPECT_EQ(NumText(0.1), " .1");
  EXPECT_EQ(NumText(1.0 / 3.0), " .333333333333333");
  EXPECT_EQ(NumText(123456789012.0), " 123456789012");
  // Written plainly this would take sixteen digits, one more than allowed, so it changes to the
  // exponent form.
  EXPECT_EQ(NumText(1e15), " 1E+15");
  EXPECT_EQ(NumText(-2.5e-7), "-2.5E-07");
}

TEST(NumText, IntegersAndPlainText) {
  // Two blanks meet here: one ends the text, the other stands in the number's sign column.
  EXPECT_EQ("Standard number " + NumText(int16_t{12}), "Standard number  12");
  EXPECT_EQ(NumText(-3), "-3");
  EXPECT_EQ(NumTextPlain(12), "12");
  EXPECT_EQ(NumTextPlain(0.5f), ".5");
  EXPECT_EQ(NumTextPlain(-0.5f), "-.5");
}

TEST(ParseNumber, LocaleFreeDecimalPoint) {
  EXPECT_EQ(ParseNumber(" 1.5 "), 1.5);
  EXPECT_EQ(ParseNumber(".5"), 0.5);
  EXPECT_EQ(ParseNumber("-.5"), -0.5);
  EXPECT_EQ(ParseNumber("+2"), 2.0);
  EXPECT_EQ(ParseNumber("1E-08"), 1e-8);
  EXPECT_EQ(ParseNumber("1,5"), std::nullopt);
  EXPECT_EQ(ParseNumber(""), std::nullopt);
  EXPECT_EQ(ParseNumber("abc"), std::nullopt);
  // The C library's readers accept "inf" and "nan"; here they count as text that is no number.
  EXPECT_EQ(ParseNumber("inf"), std::nullopt);
  EXPECT_EQ(ParseNumber("nan"), std::nullopt);
}

TEST(ParseSingle, RoundsTo32BitAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(ParseSingle("0.1"), 0.1f);
  // A 32-bit limit written exactly reads back as that limit.
  EXPECT_EQ(*ParseSingle("0.01"), 0.01f);
  try {
    // This fits a double but exceeds the largest 32-bit value, about 3.4E+38, so the narrowing is
    // what fails.
    ParseSingle("1E+39");
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Text(), "Overflow");
  }
}

}  // namespace
}  // namespace orvane
