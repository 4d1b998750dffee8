// Number pictures: the fixed-column formats of every log line, report and
// table the program writes.
//
// The picture language:
//   "#"   a digit shown only when needed (no leading zero before the point:
//         0.5 in "##.00000" is ".50000");
//   "0"   a digit always shown;
//   "."   the decimal point, kept even when no decimal follows
//         (123456 in "#######." is "123456.");
//   "e+00" / "E+00"  an exponent with at least as many digits as zeros,
//         "+" shows the sign always, "e-00" only a minus;
//   ";"   separates the section for positive numbers from the one for
//         negative numbers, which is given the absolute value and supplies
//         its own sign ("+.0000000e+00;-.0000000e+00");
//   other characters before or after the digits stand as they are.
// The value is rounded to the decimals shown; a number with more integer
// digits than the picture has positions shows them all. A single-section
// picture puts "-" before a negative number, also when it rounds to zero
// (-0.000001 in "#.000" is "-.000"), so a tiny negative value is still seen
// to be negative.
//
// Text pictures: each "@" is one character position; a shorter text is
// padded with blanks on the left (right-aligned), or on the right when the
// picture ends with "!" (left-aligned); a longer text is returned whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// x in a number picture. A non-finite x is the run-time error "Overflow".
std::string FormatNumber(double x, std::string_view picture);
// text in a text picture ("@@@@@@@@", "@@@@@@@@@@@@!").
std::string FormatText(std::string_view text, std::string_view picture);

// The report column of 8: a text right-aligned in FmtText8, and a number in
// a picture so aligned.
std::string Text8(const std::string& text);
std::string Num8(double x, const std::string& picture);

// The format constants every column of the log and the reports is written
// with. Each member holds its picture from construction on; InitData sets
// them again through InitFormatConstants, to the same values.
struct FormatConstants {
  std::string FmtText2 = "@@", FmtText3 = "@@@", FmtText4 = "@@@@", FmtText5 = "@@@@@",
              FmtText6 = "@@@@@@", FmtText7 = "@@@@@@@", FmtText8 = "@@@@@@@@",
              FmtText9 = "@@@@@@@@@", FmtText10 = "@@@@@@@@@@";
  std::string FmtTextLeft12 = std::string(12, '@') + "!";
  std::string FmtTextLeft16 = std::string(16, '@') + "!";
  std::string FmtTextLeft18 = std::string(18, '@') + "!";
  std::string FmtTextLeft22 = std::string(22, '@') + "!";
  std::string FmtTextLeft24 = std::string(24, '@') + "!";
  std::string FmtTextLeft32 = std::string(32, '@') + "!";
  std::string FmtTextLeft64 = std::string(64, '@') + "!";

  std::string Blank4 = "    ", Blank6 = "      ", Blank8 = "        ";

  std::string Fmt5d2 = "##.00", Fmt6d2 = "###.00";
  std::string Fmt8d0 = "#######.", Fmt8d1 = "######.0", Fmt8d2 = "#####.00", Fmt8d3 = "####.000",
              Fmt8d4 = "###.0000", Fmt8d5 = "##.00000", Fmt8d6 = "#.000000", Fmt8d7 = ".0000000";
  std::string Fmt9d4 = "####.0000";
  std::string Fmt10d0 = "#########.", Fmt10d1 = "########.0", Fmt10d2 = "#######.00",
              Fmt10d3 = "######.000", Fmt10d4 = "#####.0000", Fmt10d5 = "####.00000",
              Fmt10d6 = "###.000000", Fmt10d7 = "##.0000000", Fmt10d8 = "#.00000000",
              Fmt10d9 = ".000000000";
  std::string Fmt12d0 = "###########.", Fmt12d1 = "##########.0", Fmt12d2 = "#########.00",
              Fmt12d3 = "########.000", Fmt12d4 = "#######.0000", Fmt12d5 = "######.00000",
              Fmt12d6 = "#####.000000", Fmt12d7 = "####.0000000";
  std::string FmtInt2 = "#0", FmtInt3 = "##0", FmtInt4 = "###0", FmtInt5 = "####0",
              FmtInt6 = "#####0", FmtInt8 = "#######0";
  std::string FmtExp2 = "#.00e+00", FmtExp4 = "#.0000e+00";
  std::string FmtSignedExp7 = "+.0000000e+00;-.0000000e+00";
};

// The program's format constants.
FormatConstants& Formats();
// Sets every format constant to its picture (called by InitData).
void InitFormatConstants();

// x in 8 characters, right-aligned, with as many decimals as fit its
// magnitude (one fewer for a negative number, which needs the sign).
std::string MiscAutoFormat(float x);
// As MiscAutoFormat, but five decimals for every positive x below 10.
std::string MiscAutoFormatA(float x);
// 3 to 0 decimals by magnitude, right-aligned in 8.
std::string MiscAutoFormatB(float x);
// As MiscAutoFormat with one more decimal for small values (".0000000"
// below 0.1).
std::string MiscAutoFormatC(float x);
// A 16-bit integer right-aligned in 8.
std::string MiscAutoFormatI(int16_t x);
// x with n decimals (0 to 7; any other n gives 0) right-aligned in 8.
std::string MiscAutoFormatN(float x, int16_t n);
// 10-character column, 9 decimals below 0.01 down to none from 1e6.
std::string MiscAutoFormatM(float x);
// A 64-bit value in a 12-character column, left-aligned.
std::string MiscAutoFormatD(double x);
// x rounded to the significant digits its reference value justifies: 7 when
// |ref| <= 0.0001, one fewer per decade, down to 1 above 10. 0 stays 0.
float MiscAutoFormatZ(float ref, float x);
// x as text of 8 with the significant digits its uncertainty u justifies,
// "n.d." when the detection limit dl is above x, "   -   " when u or dl is 0.
std::string MiscAutoFormatQ(float u, float dl, float x);

// x cut (not rounded) to n significant digits: x is written by
// MiscAutoFormatD, every digit after the n-th significant one becomes 0, and
// the text is read back. 123456.789 to 3 digits is 123000.
double MiscSetSignificantDigits(int16_t n, double x);

}  // namespace orvane
