#include "common/checked.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "common/error.h"
#include "common/one_based.h"

namespace orvane {
namespace {

struct ErrorCase {
  const char* what;
  std::function<void()> run;
  const char* text;
};

// Every run-time error the arithmetic can raise, with its exact text.
TEST(CheckedArithmetic, EachFaultRaisesItsRunTimeError) {
  const double big = std::numeric_limits<double>::max();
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
      ADD_FAILURE() << c.what << ": no error";
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Text(), c.text) << c.what;
      EXPECT_EQ(e.Procedure(), "") << c.what;
    }
  }
}

TEST(CheckedArithmetic, NarrowingRoundsHalfToEvenLikeTheOriginalLanguage) {
  EXPECT_EQ(ToInt16(2.5), 2);
  EXPECT_EQ(ToInt16(3.5), 4);
  EXPECT_EQ(ToInt16(-2.5), -2);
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
    Trap("Outer", [] { Trap("Inner", [] { Div(1, 0); }); });
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "Inner");
    EXPECT_EQ(e.Text(), "Division by zero");
  }
  try {
    Trap("Outer", [] { Warn("Named", "text"); });
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "Named");
    EXPECT_EQ(e.Kind(), MsgKind::Warning);
  }
  EXPECT_EQ(Trap("Value", [] { return 7; }), 7);
}

TEST(OneBasedArrays, BoundsAreInclusiveAsWritten) {
  Array<int, 0, 4> codes;
  codes[0] = 10;
  codes[4] = 14;
  EXPECT_EQ(codes[0] + codes[4], 24);
  EXPECT_EQ(codes.Count(), 5);

  Dynamic<int> d;
  EXPECT_TRUE(d.Empty());
  d.ReDim(3);
  d[3] = 5;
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
