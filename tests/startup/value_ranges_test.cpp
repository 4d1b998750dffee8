/*
 * Checks which stored numbers and x-ray codes are accepted, and how a refusal is worded. Each
 * number case pairs a value with a function that fetches its range, and one parameterized body
 * asks that range whether it holds the value. Further tests pin the texts built from the same
 * ranges, then walk the full list of rows to check that it is ordered, free of unexpected
 * duplicates and filled in. The x-ray test stands apart: it works from the symbol tables, which it
 * fills itself first.
 */
#include "startup/value_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

#include "common/element_tables.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

// A stored value against its column's range, with the limits a reader of
// the file must hold: the settings file's ranges of its defaults (kV 1 to
// 100, take-off 1 to 90, beam .1 to 1000 nA, Faraday factor 1 to 100000),
// SCALERS.DAT's dead times of .1 to 10 us, the two dead-time corrections,
// the three sample types, the eight off-peak corrections, weight percents.
struct StoredValue {
  std::string what;
  // A function rather than a reference, so the range is looked up when the test body runs and not
  // while the list of cases is built.
  const ColumnRange& (*range)();
  // Kept as a double, so a case written as a float keeps its 32-bit rounding: 0.1f arrives as
  // about 0.1000000015.
  double value;
  bool holds;
};
// googletest finds this by argument lookup, so it must stay in the namespace of StoredValue;
// without it a failure would show the struct as raw bytes.
void PrintTo(const StoredValue& c, std::ostream* os) { *os << c.what; }


const ColumnRange& KiloVolts() { return ValueRanges().KiloVolts; }
const ColumnRange& TakeOffs() { return ValueRanges().TakeOffs; }
const ColumnRange& NominalBeam() { return ValueRanges().NominalBeam; }
const ColumnRange& OnBeamCount() { return ValueRanges().OnBeamCount; }
const ColumnRange& Faraday() { return ValueRanges().FaradayFactor; }
// In seconds, not microseconds: the 3 us case passes 3e-6f.
const ColumnRange& DeadTime() { return ValueRanges().DeadTime; }
const ColumnRange& DeadtimeType() { return ValueRanges().DeadtimeCorrectionType; }
const ColumnRange& Types() { return ValueRanges().Types; }
const ColumnRange& OffPeak() { return ValueRanges().ElmOffPeakCorrectionType; }
const ColumnRange& OnCount() { return ValueRanges().OnCount; }
const ColumnRange& OnPeak() { return ValueRanges().OnPeak; }
const ColumnRange& Percent() { return ValueRanges().Percent; }
// Separate from Percent because a total may pass 100: 100.68 holds here, while a single percent of
// 150 is refused.
const ColumnRange& PercentSum() { return ValueRanges().PercentSum; }

class StoredValues : public ::testing::TestWithParam<StoredValue> {};

TEST_P(StoredValues, HoldOrNotAsTheirColumnsRangeSays) {
  EXPECT_EQ(GetParam().range().Holds(GetParam().value), GetParam().holds);
}

// Every ordered comparison with NaN is false, so a check that only looks for values below the low
// or above the high limit would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Zero needs care when adding cases: for kV it holds although 0.5 does not, since it means the
// default, but type 0 is refused. Give each case its own text, because the test names are made
// from it and googletest rejects duplicates within a suite.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredValues,
    ::testing::Values(
        StoredValue{"kV 0 the default", &KiloVolts, 0, true},
        StoredValue{"kV 1", &KiloVolts, 1, true}, StoredValue{"kV 100", &KiloVolts, 100, true},
        StoredValue{"kV 0.5", &KiloVolts, 0.5, false},
        StoredValue{"kV 100.01", &KiloVolts, 100.01, false},
        StoredValue{"kV 500", &KiloVolts, 500, false},
        StoredValue{"kV NaN", &KiloVolts, kNaN, false},
        StoredValue{"take-off 90", &TakeOffs, 90, true},
        StoredValue{"take-off 95", &TakeOffs, 95, false},
        // .1 as a 32-bit float is a little above .1, as a reader holds it.
        StoredValue{"nominal beam .1 in 32 bits", &NominalBeam, 0.1f, true},
        StoredValue{"nominal beam 0 none", &NominalBeam, 0, true},
        StoredValue{"nominal beam -1", &NominalBeam, -1, false},
        StoredValue{"nominal beam 1e30", &NominalBeam, 1e30, false},
        StoredValue{"beam reading 0 none", &OnBeamCount, 0, true},
        StoredValue{"beam reading 2010 Faraday units", &OnBeamCount, 2010, true},
        StoredValue{"beam reading -1", &OnBeamCount, -1, false},
        StoredValue{"Faraday factor 0 counts as 1", &Faraday, 0, true},
        StoredValue{"Faraday factor 100000", &Faraday, 100000, true},
        StoredValue{"Faraday factor 1e30", &Faraday, 1e30, false},
        StoredValue{"dead time 0 none", &DeadTime, 0, true},
        StoredValue{"dead time .1 us", &DeadTime, 0.1f * 1e-6f, true},
        StoredValue{"dead time 3 us", &DeadTime, 3e-6f, true},
        StoredValue{"dead time 10 us", &DeadTime, 1e-5f, true},
        StoredValue{"dead time 11 us", &DeadTime, 1.1e-5, false},
        StoredValue{"dead time -1 s", &DeadTime, -1, false},
        StoredValue{"dead-time correction 2 precision", &DeadtimeType, 2, true},
        StoredValue{"dead-time correction 0 none", &DeadtimeType, 0, true},
        StoredValue{"dead-time correction 9", &DeadtimeType, 9, false},
        StoredValue{"type 3 wavescan", &Types, 3, true}, StoredValue{"type 0", &Types, 0, false},
        StoredValue{"type -1", &Types, -1, false},
        StoredValue{"off-peak 7 polynomial", &OffPeak, 7, true},
        StoredValue{"off-peak -1", &OffPeak, -1, false},
        StoredValue{"no counts", &OnCount, 0, true},
        StoredValue{"counts 3e38", &OnCount, 3e38, true},
        StoredValue{"counts -1", &OnCount, -1, false},
        StoredValue{"counts infinity", &OnCount, kInfinity, false},
        StoredValue{"position 0", &OnPeak, 0, true},
        StoredValue{"position 1e-45", &OnPeak, 1e-45, true},
        StoredValue{"position -1", &OnPeak, -1, false},
        StoredValue{"position 27667", &OnPeak, 27667, true},
        StoredValue{"percent 0", &Percent, 0, true}, StoredValue{"percent 100", &Percent, 100, true},
        StoredValue{"percent -1", &Percent, -1, false},
        StoredValue{"percent 150", &Percent, 150, false},
        StoredValue{"composition 100.68", &PercentSum, 100.68, true},
        StoredValue{"composition 200", &PercentSum, 200, false}),
    NameBy([](const StoredValue& c) { return c.what; }));

TEST(StoredValueTexts, SayTheRangeAndWhatZeroMeans) {
  EXPECT_EQ(ValueRanges().KiloVolts.RangeText(), "1 to 100 (0 for the default)");
  EXPECT_EQ(ValueRanges().KiloVolts.RangeText(false), "1 to 100");
  // The text gives no upper limit, yet infinite counts are refused by the cases above.
  EXPECT_EQ(ValueRanges().OnCount.RangeText(), "0 or above");
  EXPECT_EQ(ValueRanges().OnCount.OutsideText("OnCount", "-1"), "OnCount -1 is below 0");
  EXPECT_EQ(ValueRanges().OnPeak.OutsideText("OnPeak", "-1"), "OnPeak -1 is below 0");
  EXPECT_EQ(ValueRanges().PercentSum.OutsideText("Percent", "200"), "Percent 200 is above 105");
  // A range with limits on both sides is quoted whole, with the meaning of zero, even when the
  // value is merely too low.
  EXPECT_EQ(ValueRanges().DeadTime.OutsideText("DeadTime", "-1"),
            "DeadTime -1 is outside 1E-07 to .00001 (0 for none)");
}

// Every row names its table, its column and where its range comes from;
// the named rows come first, and each column has one row but the
// standard's sum of percents, a rule over the rows of Percent.
TEST(StoredValueTexts, EveryRowNamesItsColumnAndSource) {
  // An assertion that stops the test, since index 18 is read below.
  ASSERT_GE(ValueRangeRows().size(), 19u);
  EXPECT_EQ(std::string(ValueRangeRows()[0].column), "Nominalbeam");
  // Holds only if both calls return the same rows, lying next to each other in memory.
  EXPECT_EQ(&ValueRangeRows()[18] - &ValueRangeRows()[0], 18);
  EXPECT_EQ(std::string(ValueRangeRows()[18].source), ValueRanges().PercentSum.source);
  std::set<std::tuple<StoredIn, std::string, std::string>> columns;
  for (const ColumnRange& r : ValueRangeRows()) columns.insert({r.file, r.table, r.column});
  // The set drops repeated keys, so the one allowed repeat leaves it one short: 20 rows would give
  // 19 keys. A second rule on an existing column would break this.
  EXPECT_EQ(columns.size() + 1, ValueRangeRows().size());
  for (const ColumnRange& r : ValueRangeRows()) {
    SCOPED_TRACE(r.column);
    EXPECT_NE(std::string(r.table), "");
    EXPECT_NE(std::string(r.column), "");
    EXPECT_NE(std::string(r.source), "");
    EXPECT_LE(r.lo, r.hi);
  }
}

TEST(StoredValueTexts, AnXrayIsALineOfTheTableOrNone) {
  // XrayCodeHolds takes no table argument, so the shared tables are filled here rather than
  // relying on another test having run.
  InitSymbolTables(Tables());
  EXPECT_TRUE(XrayCodeHolds("ka"));
  // Case does not matter, but the whole code must match: kc fails although ka and kb are lines.
  EXPECT_TRUE(XrayCodeHolds("MB"));
  EXPECT_TRUE(XrayCodeHolds(""));
  EXPECT_FALSE(XrayCodeHolds("zz"));
  EXPECT_FALSE(XrayCodeHolds("kc"));
  EXPECT_EQ(XrayCodesText(),
            "an x-ray line of ka, kb, la, lb, ma or mb, or none for a specified element");
}

}  // namespace
}  // namespace orvane::test
