// The engine as a value its caller owns: an iteration refuses a sample the
// engine was not set up for, two engines do not disturb each other, and a
// reset leaves nothing of an earlier sample behind, whatever its size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "expect_error.h"
#include "physics/zaf_engine.h"

namespace orvane {
namespace {

using test::Channel;
using test::ExpectError;

// The iron-nickel unknown and its line's intensity ratios to pure-element
// standards; a four-element standard of both, assigned to them, to compute
// in between.
const std::vector<Channel> kUnknown = {{"Fe", "ka", 40.0f}, {"Ni", "ka", 52.0f}};
const std::vector<Channel> kOtherStandard = {
    {"Fe", "ka", 30.0f}, {"Ni", "ka", 20.0f}, {"Cr", "ka", 20.0f}, {"Co", "ka", 30.0f}};

class ZAFEngineValue : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    unknown = Sample(kUnknown, 20);
    standard = Sample(kOtherStandard, 15, false, 7);
    standard.Name = "Std";
    unknown.StdAssign[1] = unknown.StdAssign[2] = 7;
    counts[1] = 0.37f;
    counts[2] = 0.50f;
  }

  // Pure-element standards: the intensity ratios are the k-ratios.
  static void PureStandards(AnalysisRecord& a, const SampleRecord& s) {
    InitStandards(a);
    for (int i = 1; i <= s.LastElm; ++i) a.StdCounts[i] = a.StdKfacs[i] = 1.0f;
  }

  // The unknown's line 1 through e (already set up), into a.
  void Iterate(ZAFEngine& e, AnalysisRecord& a) {
    PureStandards(a, unknown);
    Flag zerror = kFalse;
    ZAFSmp(e, 1, counts, zerror, a, unknown);
    ASSERT_EQ(zerror, kFalse);
  }

  // The standard's factors against the unknown through e, into a.
  void ComputeStandard(ZAFEngine& e, AnalysisRecord& a) {
    InitStandards(a);
    ZAFStd(e, 1, a, unknown, standard);
  }

  // A new engine with the fixture's selections and run options.
  std::unique_ptr<ZAFEngine> NewEngine() const {
    auto e = std::make_unique<ZAFEngine>();
    e->Models = engine.Models;
    e->Run = engine.Run;
    return e;
  }

  // The unknown's line computed by a new engine that does nothing else.
  AnalysisRecord Alone() {
    auto e = NewEngine();
    AnalysisRecord a;
    ZAFSetZAF(*e, unknown);
    Iterate(*e, a);
    return a;
  }

  static void ExpectSameComposition(const AnalysisRecord& a, const AnalysisRecord& b) {
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(a.WtPercents[i], b.WtPercents[i]) << "channel " << i;
      EXPECT_EQ(a.UnkKfacs[i], b.UnkKfacs[i]) << "channel " << i;
      for (int k = 1; k <= kZAFFactorCount; ++k)
        EXPECT_EQ(a.UnkZAFFactors(k, i), b.UnkZAFFactors(k, i)) << "factor " << k << " of " << i;
    }
    EXPECT_EQ(a.ZAFIter, b.ZAFIter);
    EXPECT_EQ(a.TotalWeight, b.TotalWeight);
  }

  SampleRecord unknown;
  SampleRecord standard;
  Array1<float, MAXCHAN1> counts;
};

TEST_F(ZAFEngineValue, AnIterationAfterAnotherStandardIsRefusedUntilTheUnknownIsSetUpAgain) {
  const AnalysisRecord alone = Alone();
  ASSERT_GT(alone.WtPercents[1], 30.0f);  // a real composition, not an empty record

  ZAFSetZAF(engine, unknown);
  AnalysisRecord forStandard;
  ComputeStandard(engine, forStandard);
  ExpectError([&] { Iterate(engine, analysis); }, "ZAFSmp",
              "The matrix correction is set up for standard 7 Std, not for sample 1 Test; set "
              "the sample up again before its lines are calculated",
              MsgKind::Error);

  ZAFSetZAF(engine, unknown);
  Iterate(engine, analysis);
  ExpectSameComposition(analysis, alone);
}

TEST_F(ZAFEngineValue, AnotherSampleOfTheSameShapeIsRefusedToo) {
  // Same channels, another number or name: not the sample set up.
  ZAFSetZAF(engine, unknown);
  SampleRecord other = unknown;
  other.Number = 2;
  Flag zerror = kFalse;
  PureStandards(analysis, other);
  ExpectError([&] { ZAFSmp(engine, 1, counts, zerror, analysis, other); }, "ZAFSmp",
              "The matrix correction is set up for sample 1 Test, not for sample 2 Test; set the "
              "sample up again before its lines are calculated",
              MsgKind::Error);

  ZAFInitZAF(engine);
  ExpectError([&] { ZAFSmp(engine, 1, counts, zerror, analysis, unknown); }, "ZAFSmp",
              "The matrix correction is not set up for sample 1 Test; set the sample up before "
              "its lines are calculated",
              MsgKind::Error);
}

TEST_F(ZAFEngineValue, TwoEnginesSideBySideGiveWhatEachGivesAlone) {
  const AnalysisRecord alone = Alone();
  AnalysisRecord standardAlone;
  ComputeStandard(*NewEngine(), standardAlone);

  // The unknown in one engine, the standard in the other, interleaved.
  auto other = NewEngine();
  ZAFSetZAF(engine, unknown);
  AnalysisRecord forStandard;
  ComputeStandard(*other, forStandard);
  Iterate(engine, analysis);
  ComputeStandard(*other, forStandard);
  ExpectSameComposition(analysis, alone);
  for (int i = 1; i <= unknown.LastElm; ++i) {
    ASSERT_GT(standardAlone.StdKfacs[i], 0.1f) << "channel " << i;
    EXPECT_EQ(forStandard.StdKfacs[i], standardAlone.StdKfacs[i]) << "channel " << i;
    for (int k = 1; k <= kZAFFactorCount; ++k)
      EXPECT_EQ(forStandard.StdZAFFactors(k, 1, i), standardAlone.StdZAFFactors(k, 1, i));
  }
}

// Samples of different sizes: two elements, eight cations in oxide mode with
// the appended oxygen (nine matrix elements), three elements.
const std::vector<Channel> kTwo = {{"Cu", "ka", 60.0f}, {"Zn", "ka", 40.0f}};
const std::vector<Channel> kEightOxides = {
    {"Si", "ka", 22.0f}, {"Al", "ka", 8.0f}, {"Fe", "ka", 6.0f}, {"Mg", "ka", 5.0f},
    {"Ca", "ka", 6.0f},  {"Na", "ka", 2.0f}, {"K", "ka", 2.0f},  {"Ti", "ka", 1.0f}};
const std::vector<Channel> kThree = {{"Fe", "ka", 70.0f}, {"Cr", "ka", 18.0f}, {"Ni", "", 12.0f}};

class ZAFReset : public test::EngineFixture {
 protected:
  static void ExpectEmpty(const ZAFEngine& e, const char* after) {
    const auto emptyState = std::make_unique<ZAFRecord>();
    const auto emptyWork = std::make_unique<ZAFModelWork>();
    EXPECT_TRUE(e.ZAFState == *emptyState) << "state after " << after;
    EXPECT_TRUE(e.Work == *emptyWork) << "model work after " << after;
  }
};

TEST_F(ZAFReset, LeavesNothingOfASampleOfAnySize) {
  SetUpAndIterate(engine, kTwo, false);
  ASSERT_GT(engine.ZAFState.MACs(2, 1), 0.0f);
  ZAFInitZAF(engine);
  ExpectEmpty(engine, "two elements");

  SetUpAndIterate(engine, kEightOxides, true);
  ASSERT_EQ(engine.ZAFState.MatrixElementCount, 9);
  ASSERT_GT(engine.ZAFState.MACs(8, 9), 0.0f);
  ZAFInitZAF(engine);
  ExpectEmpty(engine, "eight oxides");

  SetUpAndIterate(engine, kEightOxides, true);
  SetUpAndIterate(engine, kThree, false);  // a smaller set-up over a larger one
  ZAFInitZAF(engine);
  ExpectEmpty(engine, "three elements over eight oxides");
}

TEST_F(ZAFReset, ASetUpAfterALargerOneIsTheSetUpOfAFreshEngine) {
  SetUpAndIterate(engine, kTwo, false);
  SetUpAndIterate(engine, kEightOxides, true);
  SampleRecord standard = Sample(kEightOxides, 15, true, 7);
  SampleRecord served = Sample(kThree, 15);
  ZAFStd(engine, 1, analysis, served, standard);
  SetUpAndIterate(engine, kThree, false);

  auto fresh = std::make_unique<ZAFEngine>();
  fresh->Models = engine.Models;
  fresh->Run = engine.Run;
  SetUpAndIterate(*fresh, kThree, false);
  EXPECT_TRUE(engine.ZAFState == fresh->ZAFState);
  EXPECT_TRUE(engine.Work == fresh->Work);
}

}  // namespace
}  // namespace orvane
