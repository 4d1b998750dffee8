/*
 * Pins down which members of the analysis record two partial resets clear and which they leave
 * alone. FillEveryMember loads a record, a reset runs on a copy of it, and a table of named
 * predicates, kAfterInitStandards or kAfterInitLine, says what must be found afterwards. The
 * tables repeat the fill's literals and compare exactly, so a value changed in the fill must be
 * changed in them too. Further tests cover the dynamic arrays, which have no elements until a load
 * dimensions them, and the single shared record, whose flag is put back after use.
 */
#include "common/analysis_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/error.h"
#include "record_checks.h"

namespace orvane {
namespace {

using test::All;
using test::Dimensioned;
using Check = test::MemberCheck<AnalysisRecord>;

// A record as the analysis of a sample of an earlier probe database left
// it: every member holds a value other than its initial one.
void FillEveryMember(AnalysisRecord& a) {
  // The ten scalars from here to FeCharge separate the two resets: InitLine must bring them to 0,
  // while InitStandards must leave these exact values.
  a.TotalWeight = 99.8f;
  a.TotalOxygen = 43.1f;
  a.CalculatedOxygen = 42.9f;
  a.ExcessOxygen = 0.2f;
  a.Zbar = 10.8f;
  a.AtomicWeight = 20.3f;
  a.OxygenFromHalogens = 0.4f;
  a.HalogenCorrectedOxygen = 42.7f;
  a.ChargeBalance = 0.01f;
  a.FeCharge = 2;
  // Both iteration counts survive either reset. They differ from each other, 4 and 3, so an
  // exchange of the two would show.
  a.ZAFIter = 4;
  a.MANIter = 3;
  // A new record's dynamic arrays are empty and a subscript into them throws, so each needs a
  // ReDim before the write that follows it.
  a.LineWeights.ReDim(MAXROW, MAXCHAN1);
  // One marked cell is enough: after InitLine it must still read 21.5, and after InitStandards the
  // array must hold 0 throughout.
  a.LineWeights(1, 1) = 21.5f;
  a.LineConverted.ReDim(MAXROW, MAXCHAN1);
  a.LineConverted(1, 1) = 46.0f;
  // Deliberately not 1, because 1 is what InitLine resets these factors to; a fill of 1 could not
  // tell a reset from no action. The same holds for the 1.25 in UnkBetas.
  a.UnkZAFFactors.Fill(1.2f);
  a.Symbols.Fill("Si");
  a.Xrays.Fill("ka");
  a.Motors.Fill(1);
  a.Crystals.Fill("TAP");
  a.AtomicNumbers.Fill(14);
  a.AtomicWeights.Fill(28.086f);
  a.WtPercents.Fill(21.5f);
  a.OxidePercents.Fill(46.0f);
  a.UnkKfacs.Fill(0.17f);
  a.UnkBetas.Fill(1.25f);
  a.StdZAFFactors.ReDim(kZAFFactorCount, MAXSTD, MAXCHAN);
  // Subscripts run factor, standard, channel. The neutral value after a load is 1, so 1.4 shows
  // whether the old factor is gone.
  a.StdZAFFactors(4, 2, 3) = 1.4f;
  a.StdBetas.ReDim(MAXSTD, MAXCHAN);
  a.StdBetas(2, 3) = 1.3f;
  a.StdPercents.Fill(46.7f);
  a.StdZbars.Fill(10.4f);
  a.StdContinuumAbsorptions.ReDim(MAXSTD, MAXCHAN);
  a.StdContinuumAbsorptions(2, 3) = 0.9f;
  a.StdCounts.Fill(812.0f);
  // Count times and beams stay through a load although the counts themselves, filled just above,
  // go to 0.
  a.StdCountTimes.Fill(20);
  a.StdBeams.Fill(30);
  a.StdKfacs.Fill(0.41f);
  a.StdAssignZAFFactors.Fill(1.1f);
  // Of the three StdAssign members a load clears this one alone, and to 0 rather than the neutral
  // 1 used for StdBetas; the other two must come back as 1.1 and 46.7.
  a.StdAssignBetas.Fill(1.05f);
  a.StdAssignPercents.Fill(46.7f);
  a.StdRows.Fill(17);
  // A load clears the interference counts but keeps the two MAN members that follow.
  a.IntfStdCounts.Fill(55);
  a.MANFitCoefficients.Fill(3);
  a.MANStdCounts.Fill(8);
  // Neither reset may lower this flag: both tables expect it still to be kTrue.
  a.ReloadPendingFlag = kTrue;
}

// Values after a load (InitStandards): members that InitStandards does not
// reset are marked kept and still hold the fill's value.
const Check kAfterInitStandards[] = {
    {"TotalWeight kept", [](auto& a) { return a.TotalWeight == 99.8f; }},
    {"TotalOxygen kept", [](auto& a) { return a.TotalOxygen == 43.1f; }},
    {"CalculatedOxygen kept", [](auto& a) { return a.CalculatedOxygen == 42.9f; }},
    {"ExcessOxygen kept", [](auto& a) { return a.ExcessOxygen == 0.2f; }},
    {"Zbar kept", [](auto& a) { return a.Zbar == 10.8f; }},
    {"AtomicWeight kept", [](auto& a) { return a.AtomicWeight == 20.3f; }},
    {"OxygenFromHalogens kept", [](auto& a) { return a.OxygenFromHalogens == 0.4f; }},
    {"HalogenCorrectedOxygen kept", [](auto& a) { return a.HalogenCorrectedOxygen == 42.7f; }},
    {"ChargeBalance kept", [](auto& a) { return a.ChargeBalance == 0.01f; }},
    {"FeCharge kept", [](auto& a) { return a.FeCharge == 2; }},
    {"ZAFIter kept", [](auto& a) { return a.ZAFIter == 4; }},
    {"MANIter kept", [](auto& a) { return a.MANIter == 3; }},
    {"LineWeights", [](auto& a) { return Dimensioned(a.LineWeights, MAXROW, MAXCHAN1, 0.0f); }},
    {"LineConverted", [](auto& a) { return Dimensioned(a.LineConverted, MAXROW, MAXCHAN1, 0.0f); }},
    {"UnkZAFFactors kept", [](auto& a) { return All(a.UnkZAFFactors, 1.2f); }},
    {"Symbols kept", [](auto& a) { return All(a.Symbols, std::string("Si")); }},
    {"Xrays kept", [](auto& a) { return All(a.Xrays, std::string("ka")); }},
    {"Motors kept", [](auto& a) { return All(a.Motors, int16_t{1}); }},
    {"Crystals kept", [](auto& a) { return All(a.Crystals, std::string("TAP")); }},
    {"AtomicNumbers kept", [](auto& a) { return All(a.AtomicNumbers, 14.0f); }},
    {"AtomicWeights kept", [](auto& a) { return All(a.AtomicWeights, 28.086f); }},
    {"WtPercents kept", [](auto& a) { return All(a.WtPercents, 21.5f); }},
    {"OxidePercents kept", [](auto& a) { return All(a.OxidePercents, 46.0f); }},
    {"UnkKfacs kept", [](auto& a) { return All(a.UnkKfacs, 0.17f); }},
    {"UnkBetas kept", [](auto& a) { return All(a.UnkBetas, 1.25f); }},
    {"StdZAFFactors neutral",
     [](auto& a) { return Dimensioned(a.StdZAFFactors, kZAFFactorCount, MAXSTD, MAXCHAN, 1.0f); }},
    {"StdBetas neutral", [](auto& a) { return Dimensioned(a.StdBetas, MAXSTD, MAXCHAN, 1.0f); }},
    {"StdPercents", [](auto& a) { return All(a.StdPercents, 0.0f); }},
    {"StdZbars", [](auto& a) { return All(a.StdZbars, 0.0f); }},
    {"StdContinuumAbsorptions",
     [](auto& a) { return Dimensioned(a.StdContinuumAbsorptions, MAXSTD, MAXCHAN, 0.0f); }},
    {"StdCounts", [](auto& a) { return All(a.StdCounts, 0.0f); }},
    {"StdCountTimes kept", [](auto& a) { return All(a.StdCountTimes, 20.0f); }},
    {"StdBeams kept", [](auto& a) { return All(a.StdBeams, 30.0f); }},
    {"StdKfacs", [](auto& a) { return All(a.StdKfacs, 0.0f); }},
    {"StdAssignZAFFactors kept", [](auto& a) { return All(a.StdAssignZAFFactors, 1.1f); }},
    {"StdAssignBetas", [](auto& a) { return All(a.StdAssignBetas, 0.0f); }},
    {"StdAssignPercents kept", [](auto& a) { return All(a.StdAssignPercents, 46.7f); }},
    {"StdRows kept", [](auto& a) { return All(a.StdRows, int16_t{17}); }},
    {"IntfStdCounts", [](auto& a) { return All(a.IntfStdCounts, 0.0f); }},
    {"MANFitCoefficients kept", [](auto& a) { return All(a.MANFitCoefficients, 3.0f); }},
    {"MANStdCounts kept", [](auto& a) { return All(a.MANStdCounts, 8.0f); }},
    {"ReloadPendingFlag kept", [](auto& a) { return a.ReloadPendingFlag == kTrue; }},
};

// Values after InitLine on the filled record.
const Check kAfterInitLine[] = {
    {"TotalWeight", [](auto& a) { return a.TotalWeight == 0; }},
    {"TotalOxygen", [](auto& a) { return a.TotalOxygen == 0; }},
    {"CalculatedOxygen", [](auto& a) { return a.CalculatedOxygen == 0; }},
    {"ExcessOxygen", [](auto& a) { return a.ExcessOxygen == 0; }},
    {"Zbar", [](auto& a) { return a.Zbar == 0; }},
    {"AtomicWeight", [](auto& a) { return a.AtomicWeight == 0; }},
    {"OxygenFromHalogens", [](auto& a) { return a.OxygenFromHalogens == 0; }},
    {"HalogenCorrectedOxygen", [](auto& a) { return a.HalogenCorrectedOxygen == 0; }},
    {"ChargeBalance", [](auto& a) { return a.ChargeBalance == 0; }},
    {"FeCharge", [](auto& a) { return a.FeCharge == 0; }},
    {"ZAFIter kept", [](auto& a) { return a.ZAFIter == 4; }},
    {"MANIter kept", [](auto& a) { return a.MANIter == 3; }},
    {"LineWeights kept", [](auto& a) { return a.LineWeights(1, 1) == 21.5f; }},
    {"LineConverted kept", [](auto& a) { return a.LineConverted(1, 1) == 46.0f; }},
    {"UnkZAFFactors", [](auto& a) { return All(a.UnkZAFFactors, 1.0f); }},
    {"Symbols kept", [](auto& a) { return All(a.Symbols, std::string("Si")); }},
    {"WtPercents kept", [](auto& a) { return All(a.WtPercents, 21.5f); }},
    {"OxidePercents kept", [](auto& a) { return All(a.OxidePercents, 46.0f); }},
    {"UnkKfacs", [](auto& a) { return All(a.UnkKfacs, 0.0f); }},
    {"UnkBetas", [](auto& a) { return All(a.UnkBetas, 1.0f); }},
    {"StdZAFFactors kept", [](auto& a) { return a.StdZAFFactors(4, 2, 3) == 1.4f; }},
    {"StdBetas kept", [](auto& a) { return a.StdBetas(2, 3) == 1.3f; }},
    {"StdPercents kept", [](auto& a) { return All(a.StdPercents, 46.7f); }},
    {"StdCounts kept", [](auto& a) { return All(a.StdCounts, 812.0f); }},
    {"StdKfacs kept", [](auto& a) { return All(a.StdKfacs, 0.41f); }},
    {"MANFitCoefficients kept", [](auto& a) { return All(a.MANFitCoefficients, 3.0f); }},
    {"ReloadPendingFlag kept", [](auto& a) { return a.ReloadPendingFlag == kTrue; }},
};

// Starts from a filled record, since on a new one a member that was reset and one that was never
// touched could look the same.
TEST(InitStandards, ResetsTheStandardDataOfAnEarlierDatabaseAndKeepsTheRest) {
  auto filled = std::make_unique<AnalysisRecord>();
  FillEveryMember(*filled);
  // The reset gets a copy, and filled is not passed to it, so the check below receives the state
  // before as well as the state after.
  auto a = std::make_unique<AnalysisRecord>(*filled);
  InitStandards(*a);
  test::ExpectMembers(kAfterInitStandards, *filled, *a);
}

// Starts from a new record instead of a filled one, so the load has to dimension the arrays itself
// as well as set their values.
TEST(InitStandards, AStandardNeverCalculatedIsNeutralForEveryChannel) {
  auto a = std::make_unique<AnalysisRecord>();
  InitStandards(*a);
  for (int std = 1; std <= MAXSTD; ++std) {
    for (int chan = 1; chan <= MAXCHAN; ++chan) {
      // Factors are 1 so that multiplying by them changes nothing. ASSERT ends the test at the
      // first wrong cell; EXPECT would report each cell of a three-dimensional array.
      for (int k = 1; k <= kZAFFactorCount; ++k) ASSERT_EQ(a->StdZAFFactors(k, std, chan), 1.0f);
      ASSERT_EQ(a->StdBetas(std, chan), 1.0f);
      // A percentage is an amount and not a multiplier, so its value for a standard without data
      // is 0, not 1.
      ASSERT_EQ(a->StdPercents(std, chan), 0.0f);
    }
  }
}

// Code that reads these five arrays before InitStandards has run finds no elements, not zeros or
// neutral factors.
TEST(InitStandards, DynamicMembersDoNotExistBeforeTheFirstLoad) {
  auto a = std::make_unique<AnalysisRecord>();
  EXPECT_TRUE(a->LineWeights.Empty());
  EXPECT_TRUE(a->LineConverted.Empty());
  EXPECT_TRUE(a->StdZAFFactors.Empty());
  EXPECT_TRUE(a->StdBetas.Empty());
  EXPECT_TRUE(a->StdContinuumAbsorptions.Empty());
  // Factor 4 is a valid index once the array is dimensioned, as the fill shows, so the error here
  // comes from the absent storage and not from a bad subscript.
  EXPECT_THROW(a->StdZAFFactors(4, 1, 1), OrvaneError);
}

TEST(InitStandards, TheLineTotalSlotFollowsTheLastChannel) {
  auto a = std::make_unique<AnalysisRecord>();
  InitStandards(*a);
  // The corner cell uses the highest row and the highest column at once, so one write shows that
  // both upper bounds are inclusive.
  a->LineWeights(MAXROW, MAXCHAN1) = 100.0f;
  EXPECT_EQ(a->LineWeights(MAXROW, MAXCHAN1), 100.0f);
  // One past the last row here, then one past the last column on the other array: each dimension
  // has its own check, so an excess column cannot spill into a neighbouring row.
  EXPECT_THROW(a->LineWeights(MAXROW + 1, 1), OrvaneError);
  EXPECT_THROW(a->LineConverted(1, MAXCHAN1 + 1), OrvaneError);
}

// The counterpart of the load test: here the standard data and line arrays must stay, while the
// summary scalars and UnkKfacs go to 0 and UnkZAFFactors and UnkBetas to the neutral 1.
TEST(InitLine, ResetsTheLineSummaryAndFactorsAndKeepsIterationsCompositionAndStandards) {
  auto filled = std::make_unique<AnalysisRecord>();
  FillEveryMember(*filled);
  auto a = std::make_unique<AnalysisRecord>(*filled);
  InitLine(*a);
  test::ExpectMembers(kAfterInitLine, *filled, *a);
}

TEST(CurrentAnalysis, IsOneInstanceForTheWholeProgram) {
  AnalysisRecord& first = CurrentAnalysis();
  // The record outlives this test, so its flag is saved here and restored at the end; otherwise
  // later tests in the same process would see kTrue.
  const Flag saved = first.ReloadPendingFlag;
  first.ReloadPendingFlag = kTrue;
  // Comparing addresses detects a copy that merely holds equal values. EXPECT, unlike ASSERT, lets
  // the test run on to the restoring line after a failure.
  EXPECT_EQ(&CurrentAnalysis(), &first);
  EXPECT_EQ(CurrentAnalysis().ReloadPendingFlag, kTrue);
  first.ReloadPendingFlag = saved;
}

}  // namespace
}  // namespace orvane
