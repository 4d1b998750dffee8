/*
 * Fixes the error behaviour of the checked arithmetic, its conversions and the arrays with chosen
 * bounds. Cases pair a callable with the exact error text it must raise; one table is looped over
 * in a single test, and a second supplies a parameterized suite for NaN, infinity and range edges.
 * Companion tests take values just inside those edges and expect ordinary results. The functions
 * raise errors with an empty procedure name, and Trap, tested near the end, fills it in as the
 * error passes outwards.
 */
#include "common/checked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "common/error.h"
#include "common/one_based.h"
#include "readable_name.h"

namespace orvane {
namespace {

// One faulty call: what labels it in messages and test names, run performs it, and text is the
// complete message expected, not a fragment.
struct ErrorCase {
  const char* what;
  std::function<void()> run;
  const char* text;
};

// Every run-time error the arithmetic can raise, with its exact text.
TEST(CheckedArithmetic, EachFaultRaisesItsRunTimeError) {
  // Dividing this by 0.5 doubles it, which no finite double can hold.
  const double big = std::numeric_limits<double>::max();
  // Some cases sit on a limit: 32767.5 is a tie that rounds to the even 32768, one above the
  // 16-bit range, and 3e38 / 1e-3 = 3e41 exceeds the largest float, about 3.4e38. Zero to a
  // negative power counts as a division by zero, not an overflow.
  const ErrorCase cases[] = {
      {"divide by zero", [] { Div(1.0, 0.0); }, "Division by zero"},
      {"divide 32-bit by zero", [] { DivF(1.0f, 0.0f); }, "Division by zero"},
      {"32-bit quotient too large", [] { DivF(3e38f, 1e-3f); }, "Overflow"},
      {"64-bit quotient too large", [=] { Div(big, 0.5); }, "Overflow"},
      {"16-bit above 32767", [] { ToInt16(32767.5); }, "Overflow"},
      {"16-bit below -32768", [] { ToInt16(-32769.0); }, "Overflow"},
      {"16-bit NaN", [] { ToInt16(std::nan("")); }, "Overflow"},
      {"32-bit integer too large", [] { ToInt32(2147483648.0); }, "Overflow"},
      {"float too large", [] { ToSingle(1e39); }, "Overflow"},
      {"exp too large", [] { Exp(1000.0); }, "Overflow"},
      {"log of zero", [] { Log(0.0); }, "Invalid procedure call or argument"},
      {"log of negative", [] { Log(-1.0); }, "Invalid procedure call or argument"},
      {"sqrt of negative", [] { Sqrt(-1e-300); }, "Invalid procedure call or argument"},
      {"negative to a fraction", [] { Pow(-8.0, 1.0 / 3.0); }, "Invalid procedure call or argument"},
      {"zero to a negative power", [] { Pow(0.0, -1.0); }, "Division by zero"},
      {"power too large", [] { Pow(10.0, 400.0); }, "Overflow"},
      {"subscript below", [] { Array1<int, 3> a; a[0] = 1; }, "Subscript out of range"},
      {"subscript above", [] { Array1<int, 3> a; (void)a[4]; }, "Subscript out of range"},
      {"2-d subscript", [] { Matrix1<float, 2, 2> m; (void)m(1, 3); }, "Subscript out of range"},
      {"empty dynamic", [] { Dynamic<int> d; (void)d[1]; }, "Subscript out of range"},
  };
  for (const auto& c : cases) {
    try {
      c.run();
      // Reached only if run returned without throwing. ADD_FAILURE does not leave the function, so
      // the remaining cases still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Text(), c.text) << c.what;
      // No Trap surrounds the call, so the error must still be unnamed.
      EXPECT_EQ(e.Procedure(), "") << c.what;
    }
  }
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

// NaN and infinite arguments, and the edges of the 32-bit range: the usual
// case is tested first and its shortcut must not let any of these through
// (pow(1, NaN) and pow(NaN, 0) are 1, 0 / 0 is NaN).
class CheckedArithmeticEdge : public ::testing::TestWithParam<ErrorCase> {};

// The order of checks matters where two apply: NaN divided by zero must report the zero divisor,
// not an overflow.
TEST_P(CheckedArithmeticEdge, RaisesTheErrorOfTheFirstFailingCheck) {
  const ErrorCase& c = GetParam();
  try {
    c.run();
    ADD_FAILURE() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Text(), c.text);
    EXPECT_EQ(e.Procedure(), "");
  }
}

// At namespace scope these constants can be used in the lambdas below without a capture.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Halfway between the largest float, (2 - 2^-23) 2^127, and 2^128: a tie,
// rounded to the even 2^128, which is no float.
const double kFloatTie = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

// NaN is an invalid argument for Log, Sqrt and Pow but an overflow for Div, DivF, ToSingle, Finite
// and Exp. The last argument builds test names from what, and GoogleTest needs them unique within
// a suite, so no two cases may share a label.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckedArithmeticEdge,
    ::testing::Values(ErrorCase{"Div zero by zero", [] { Div(0.0, 0.0); }, kDivisionByZero},
                      ErrorCase{"Div NaN by zero", [] { Div(kNaN, 0.0); }, kDivisionByZero},
                      ErrorCase{"Div NaN by one", [] { Div(kNaN, 1.0); }, kOverflow},
                      ErrorCase{"Div one by NaN", [] { Div(1.0, kNaN); }, kOverflow},
                      ErrorCase{"Div infinity by two", [] { Div(kInf, 2.0); }, kOverflow},
                      ErrorCase{"DivF zero by zero", [] { DivF(0.0f, 0.0f); }, kDivisionByZero},
                      ErrorCase{"DivF NaN by one", [] { DivF(std::nanf(""), 1.0f); }, kOverflow},
                      ErrorCase{"ToSingle NaN", [] { ToSingle(kNaN); }, kOverflow},
                      ErrorCase{"ToSingle minus infinity", [] { ToSingle(-kInf); }, kOverflow},
                      ErrorCase{"ToSingle the tie above the largest float",
                                [] { ToSingle(kFloatTie); }, kOverflow},
                      ErrorCase{"ToSingle minus the tie", [] { ToSingle(-kFloatTie); }, kOverflow},
                      ErrorCase{"Finite NaN", [] { Finite(kNaN); }, kOverflow},
                      ErrorCase{"Exp NaN", [] { Exp(kNaN); }, kOverflow},
                      ErrorCase{"Log NaN", [] { Log(kNaN); }, kInvalidCall},
                      ErrorCase{"Sqrt NaN", [] { Sqrt(kNaN); }, kInvalidCall},
                      ErrorCase{"Pow one to NaN", [] { Pow(1.0, kNaN); }, kInvalidCall},
                      ErrorCase{"Pow NaN to zero", [] { Pow(kNaN, 0.0); }, kInvalidCall},
                      ErrorCase{"Pow two to NaN", [] { Pow(2.0, kNaN); }, kInvalidCall},
                      ErrorCase{"Pow minus zero to minus one", [] { Pow(-0.0, -1.0); },
                                kDivisionByZero},
                      ErrorCase{"Pow one half to minus 2000", [] { Pow(0.5, -2000.0); }, kOverflow},
                      ErrorCase{"Pow minus two to 1025", [] { Pow(-2.0, 1025.0); }, kOverflow},
                      ErrorCase{"Pow infinity to one", [] { Pow(kInf, 1.0); }, kOverflow}),
    test::NameBy([](const ErrorCase& c) { return std::string(c.what); }));

// The values just inside the edges above pass unchanged.
TEST(CheckedArithmetic, ValuesJustInsideTheEdgesPass) {
  const float largest = std::numeric_limits<float>::max();
  // The next double below the tie is still above the largest float but rounds down to it, so the
  // limit must be applied to the rounded result.
  EXPECT_EQ(ToSingle(std::nextafter(kFloatTie, 0.0)), largest);
  EXPECT_EQ(ToSingle(-std::nextafter(kFloatTie, 0.0)), -largest);
  EXPECT_EQ(DivF(largest, 1.0f), largest);
  // 0.5^-1023 = 2^1023, the highest power of two a double holds; one more step would overflow.
  EXPECT_EQ(Pow(0.5, -1023.0), std::ldexp(1.0, 1023));
  EXPECT_EQ(Pow(-2.0, 1023.0), -std::ldexp(1.0, 1023));
  // The smallest subnormal double: a tiny result is returned and raises no error.
  EXPECT_EQ(Pow(2.0, -1074.0), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(Pow(-0.0, 2.0), 0.0);
  // The quotient is -0, which compares equal to 0.
  EXPECT_EQ(Div(-0.0, 5.0), 0.0);
}

TEST(CheckedArithmetic, NarrowingRoundsHalfToEvenLikeTheOriginalLanguage) {
  // Adding one half and truncating would give 3 here; ties go to the even neighbour, so 2.5 gives
  // 2 and 3.5 gives 4.
  EXPECT_EQ(ToInt16(2.5), 2);
  EXPECT_EQ(ToInt16(3.5), 4);
  EXPECT_EQ(ToInt16(-2.5), -2);
  // Above 32767 before rounding yet valid after it, so the range check must follow the rounding.
  EXPECT_EQ(ToInt16(32767.4), 32767);
  EXPECT_EQ(ToInt16(-32768.0), -32768);
  EXPECT_EQ(ToInt32(-2147483648.0), std::numeric_limits<int32_t>::min());
}

TEST(CheckedArithmetic, ValidArgumentsGiveTheUsualValues) {
  EXPECT_DOUBLE_EQ(Div(1.0, 4.0), 0.25);
  EXPECT_DOUBLE_EQ(Pow(-2.0, 3.0), -8.0);
  EXPECT_DOUBLE_EQ(Pow(0.0, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(Sqrt(0.0), 0.0);
  EXPECT_DOUBLE_EQ(Log(std::exp(1.0)), 1.0);
  EXPECT_EQ(ToSingle(3.4e38), 3.4e38f);
}

TEST(Trap, NamesAnUnnamedErrorAfterTheInnermostProcedure) {
  try {
    // The inner Trap sees the error first and names it; the outer one finds a name already set and
    // must not replace it.
    Trap("Outer", [] { Trap("Inner", [] { Div(1, 0); }); });
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "Inner");
    EXPECT_EQ(e.Text(), "Division by zero");
  }
  try {
    // Warn raises an error that already carries a name and the kind Warning, and Trap has to pass
    // both on unchanged.
    Trap("Outer", [] { Warn("Named", "text"); });
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "Named");
    EXPECT_EQ(e.Kind(), MsgKind::Warning);
  }
  // Without an error Trap hands back the callable's own result.
  EXPECT_EQ(Trap("Value", [] { return 7; }), 7);
}

TEST(OneBasedArrays, BoundsAreInclusiveAsWritten) {
  // Both bounds belong to the array: 0 to 4 makes five elements.
  Array<int, 0, 4> codes;
  codes[0] = 10;
  codes[4] = 14;
  EXPECT_EQ(codes[0] + codes[4], 24);
  EXPECT_EQ(codes.Count(), 5);

  Dynamic<int> d;
  EXPECT_TRUE(d.Empty());
  d.ReDim(3);
  d[3] = 5;
  // Growing from 3 to 5 keeps element 3, and the new element 5 starts at 0.
  d.ReDimPreserve(5);
  EXPECT_EQ(d[3], 5);
  EXPECT_EQ(d[5], 0);
  EXPECT_EQ(d.Upper(), 5);

  Dynamic2<float> m;
  m.ReDim(2, 3);
  m(2, 3) = 1.5f;
  EXPECT_EQ(m(2, 3), 1.5f);
}

}  // namespace
}  // namespace orvane
