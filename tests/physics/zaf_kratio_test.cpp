// The k-ratio driver's input lines and targets.
#include "physics/zaf_kratio.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "expect_error.h"

namespace orvane {
namespace {

using KRatioLine = test::EngineFixture;

TEST_F(KRatioLine, ReadsSymbolsLinesAndFractionsWhateverTheirCaseAndBlanks) {
  const KRatioTarget t = KRatioParseLine(" Fe , KA ,20, 52.5 ,fe:0.759; Al:0.241");
  EXPECT_EQ(t.emitter, 26);
  EXPECT_EQ(t.line, 1);
  EXPECT_EQ(t.kilovolts, 20.0f);
  EXPECT_EQ(t.takeoff_deg, 52.5f);
  ASSERT_EQ(t.composition.size(), 2u);
  EXPECT_EQ(t.composition[0].first, 26);
  EXPECT_EQ(t.composition[0].second, 0.759f);
  EXPECT_EQ(t.composition[1].first, 13);
  EXPECT_EQ(KRatioParseLine("Au,mb,15,40,Au:1").line, 6);
}

TEST_F(KRatioLine, RefusesEachBadFieldByName) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"Fe,ka,20,40", "Expected 5 fields (emitter,xray,kilovolts,takeoff,composition), found 4"},
      {"Xx,ka,20,40,Fe:1", "Invalid emitter Xx"},
      {"Fe,kc,20,40,Fe:1", "Invalid xray kc"},
      {"Fe,ka,-5,40,Fe:1", "Invalid kilovolts -5"},
      {"Fe,ka,twenty,40,Fe:1", "Invalid kilovolts twenty"},
      {"Fe,ka,20,95,Fe:1", "Invalid takeoff 95"},
      {"Fe,ka,20,40,Fe=1", "Invalid composition Fe=1"},
      {"Fe,ka,20,40,Qq:1", "Invalid element Qq in composition"},
      {"Fe,ka,20,40,Fe:1.5", "Invalid mass fraction 1.5 of Fe"},
      {"Fe,ka,20,40,Fe:0", "Invalid composition Fe:0"},
  };
  for (const auto& c : cases)
    test::ExpectError([&] { KRatioParseLine(c.line); }, "KRatioParseLine", c.text,
                      MsgKind::Warning);
}

TEST_F(KRatioLine, AnEmitterMissingFromTheTargetHasNoIntensity) {
  EXPECT_EQ(ZAFTargetKRatio(engine, KRatioParseLine("Ni,ka,20,40,Fe:1")), 0.0f);
  EXPECT_NEAR(ZAFTargetKRatio(engine, KRatioParseLine("Fe,ka,20,40,Fe:1")), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace orvane
