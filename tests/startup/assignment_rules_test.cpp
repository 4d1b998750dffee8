/*
 * Checks the rules that a channel's assigned standards, its MAN fit order and its empirical values
 * must keep. The slot cases start from the one-channel record of FeChannel, then either fill
 * interference slots in it or pass a MAN standard as an argument, and compare the fault text word
 * for word, no fault counting as the empty string. The range tests put values inside and outside
 * the limits to the range table directly. The last test guards the list of range rows against
 * duplicates and a changed length.
 */
#include "startup/assignment_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <ostream>
#include <string>

#include "common/sample_record.h"
#include "readable_name.h"
#include "startup/value_ranges.h"

namespace orvane::test {
namespace {

// A channel (Fe ka, assigned standard 26) whose interference or MAN slots
// a case fills; the fault expected, "" when the slots hold.
struct Assignment {
  std::string what;
  // A plain function pointer, so the lambdas below cannot capture and write their constants
  // straight into the record.
  void (*fill)(SampleRecord&);
  std::string fault;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its bytes.
void PrintTo(const Assignment& a, std::ostream* os) { *os << a.what; }

SampleRecord FeChannel() {
  SampleRecord s;
  s.LastElm = s.LastChan = 1;
  s.Symbol[1] = "Fe";
  s.Xray[1] = "ka";
  s.StdAssign[1] = 26;
  return s;
}

class InterferenceSlots : public ::testing::TestWithParam<Assignment> {};

TEST_P(InterferenceSlots, HoldOrAreRefusedNamingTheColumnAndValue) {
  SampleRecord s = FeChannel();
  GetParam().fill(s);
  EXPECT_EQ(InterferenceFault(s, 1).value_or(""), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterferenceSlots,
    ::testing::Values(
        Assignment{"none", [](SampleRecord&) {}, ""},
        Assignment{"Mn on standard 25",
                   [](SampleRecord& s) {
                     s.IntfElement(1, 1) = "Mn";
                     s.IntfStd(1, 1) = 25;
                   },
                   ""},
        Assignment{"Mn and Cr in two slots",
                   [](SampleRecord& s) {
                     // Slot 2 stays empty: filled slots need not be adjacent.
                     s.IntfElement(1, 1) = "Mn";
                     s.IntfStd(1, 1) = 25;
                     s.IntfElement(3, 1) = "Cr";
                     s.IntfStd(3, 1) = 24;
                   },
                   ""},
        Assignment{"Mn on two standards in two slots",
                   [](SampleRecord& s) {
                     s.IntfElement(1, 1) = "Mn";
                     s.IntfStd(1, 1) = 25;
                     // The lower-case symbol still matches the Mn of slot 1, and the different
                     // standard (109 against 25) does not excuse it. The message quotes the symbol
                     // as entered.
                     s.IntfElement(2, 1) = "mn";
                     s.IntfStd(2, 1) = 109;
                   },
                   "IntfElement2 \"mn\" is the interfering element of IntfElement1 too: its "
                   "interference would be removed twice"},
        Assignment{"Mn twice, one slot without a standard",
                   [](SampleRecord& s) {
                     s.IntfElement(1, 1) = "Mn";
                     s.IntfStd(1, 1) = 25;
                     // IntfStd(4, 1) is not set, so this second Mn brings no second correction and
                     // passes, unlike the case above.
                     s.IntfElement(4, 1) = "Mn";
                   },
                   ""},
        Assignment{"IntfStd3 -1", [](SampleRecord& s) { s.IntfStd(3, 1) = -1; },
                   "IntfStd3 -1 is outside 1 to 32000 (0 for none)"},
        Assignment{"IntfStd1 32001", [](SampleRecord& s) { s.IntfStd(1, 1) = 32001; },
                   "IntfStd1 32001 is outside 1 to 32000 (0 for none)"}),
    NameBy([](const Assignment& a) { return a.what; }));

// The MAN standard read for slot 3, slots 1 and 2 holding 14 and 101.
struct MANSlot {
  std::string what;
  int16_t standard;
  std::string fault;
};
void PrintTo(const MANSlot& m, std::ostream* os) { *os << m.what; }

class MANSlots : public ::testing::TestWithParam<MANSlot> {};

TEST_P(MANSlots, HoldOrAreRefusedNamingTheColumnAndValue) {
  SampleRecord s = FeChannel();
  s.MANStdAssign(1, 1) = 14;
  s.MANStdAssign(2, 1) = 101;
  // The candidate is handed over separately while slot 3 of the record stays unset, so it is
  // compared with slots 1 and 2 and with StdAssign, here 26.
  EXPECT_EQ(MANStandardFault(s, 1, 3, GetParam().standard).value_or(""), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MANSlots,
    ::testing::Values(
        MANSlot{"another standard", 103, ""}, MANSlot{"0 for none", 0, ""},
        MANSlot{"32000", 32000, ""},
        MANSlot{"-1", -1, "MANStdAssign -1 is outside 1 to 32000 (0 for none)"},
        MANSlot{"a standard of slot 1 again", 14,
                "MANStdAssign 14 is stored twice for the channel: it would count twice in the "
                "MAN fit"},
        MANSlot{"the channel's own standard", 26,
                "MANStdAssign 26 is the channel's own assigned standard (StdAssign), whose peak "
                "it measures"}),
    NameBy([](const MANSlot& m) { return m.what; }));

TEST(MANFitOrders, AboveTwoAreFittedAsTwoAndOnlyNegativeOnesAreRefused) {
  // 32767 is the largest int16_t, so the top of the type's range is accepted too.
  for (const int16_t order : {0, 1, 2, 3, 99, 32767})
    EXPECT_EQ(MANFitOrderFault(order), std::nullopt) << order;
  EXPECT_EQ(MANFitOrderFault(-1).value_or(""), "MANLinearFitOrder -1 is outside 0 to 32767");
}

// The empirical values, by list: a MAC in cm2/g above 0 (the tables'
// largest, soft lines in heavy absorbers, are some 1e5), an APF near 1.
TEST(EmpiricalValues, HoldTheirListsRanges) {
  const AssignmentRangeTable& t = AssignmentRanges();
  for (const double mac : {1e-3, 1.0, 1800.0, 1e5, 1e6}) EXPECT_TRUE(t.EmpMACValue.Holds(mac));
  // Zero is refused although 1e-3 passes, and 1.1e6 is refused although 1e6 passes.
  for (const double mac : {0.0, -5000.0, 1.1e6, 1e30}) EXPECT_FALSE(t.EmpMACValue.Holds(mac));
  for (const double apf : {0.5, 1.02, 10.0}) EXPECT_TRUE(t.EmpAPFValue.Holds(apf));
  for (const double apf : {0.0, -1.0, 10.5, 1e30}) EXPECT_FALSE(t.EmpAPFValue.Holds(apf));
  EXPECT_EQ(t.EmpAPFValue.OutsideText("EmpValue", "0"), "EmpValue 0 is not above 0 and at most 10");
  for (const double code : {0.0, 3.0, -1.0}) EXPECT_FALSE(t.EmpType.Holds(code));
  EXPECT_FALSE(t.EmpXray.Holds(7));
  EXPECT_FALSE(t.EmpEmitter.Holds(101));
  EXPECT_TRUE(t.EmpAbsorber.Holds(100));
}

// Every row of the block names a column of its table once (EmpValue has
// one row for each list).
TEST(AssignmentRows, NameEachColumnOnce) {
  std::set<std::string> seen;
  for (const ColumnRange& r : AssignmentRangeRows()) {
    // The source belongs to the key because EmpValue has a row for each list; table and column
    // alone would collide.
    const std::string key = std::string(r.table) + "." + r.column + "." + r.source;
    EXPECT_TRUE(seen.insert(key).second) << key;
  }
  // Uniqueness alone would not notice a dropped row, so the count is fixed too and must follow
  // when rows are added.
  EXPECT_EQ(AssignmentRangeRows().size(), 7u + 8u + 7u);
}

}  // namespace
}  // namespace orvane::test
