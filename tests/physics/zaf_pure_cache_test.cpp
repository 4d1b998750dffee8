// The engine keeps what the data loads and pure-element passes of its
// set-ups left: a set-up under changed conditions must compute afresh, and
// a set-up that takes the kept values must leave the state a fresh engine
// leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"

namespace orvane {
namespace {

class PureCache : public test::EngineFixture {
 protected:
  // A new engine under the same models and run options: nothing kept.
  ZAFEngine Fresh() const {
    ZAFEngine e;
    e.Models = engine.Models;
    e.Run = engine.Run;
    e.Sink = engine.Sink;
    return e;
  }
  float FreshKRatio(const KRatioTarget& target) const {
    ZAFEngine e = Fresh();
    return ZAFTargetKRatio(e, target);
  }
};

// Fe ka in a Fe-Ni alloy: Ni ka fluoresces Fe, Fe absorbs Ni, and the
// matrix term is large enough that each input below moves the k-ratio.
constexpr const char* kAlloy = "Fe,ka,20,40,Fe:0.5;Ni:0.5";

TEST_F(PureCache, AChangeOfAnyInputGivesTheValueOfAFreshEngine) {
  const KRatioTarget base = KRatioParseLine(kAlloy);
  const struct {
    const char* what;
    const char* line;
    std::function<void(ZAFEngine&)> change;
  } cases[] = {
      {"beam energy", "Fe,ka,25,40,Fe:0.5;Ni:0.5", nullptr},
      {"take-off", "Fe,ka,20,52.5,Fe:0.5;Ni:0.5", nullptr},
      {"line", "Fe,kb,20,40,Fe:0.5;Ni:0.5", nullptr},
      {"absorber", "Fe,ka,20,40,Fe:0.5;Co:0.5", nullptr},
      {"absorption model", kAlloy, [](ZAFEngine& e) { e.Models.IABS = 12; }},
      {"backscatter model", kAlloy, [](ZAFEngine& e) { e.Models.IBKS = 1; }},
      {"fluorescence model", kAlloy, [](ZAFEngine& e) { e.Models.IFLU = 2; }},
      {"MAC table", kAlloy, [](ZAFEngine& e) { e.Run.MACTypeFlag = 1; }},
      {"empirical MAC", kAlloy,
       [](ZAFEngine& e) {
         e.Run.UseMACFlag = kTrue;
         e.Run.EmpMACs.EmpEmitter[1] = 26;
         e.Run.EmpMACs.EmpXray[1] = 1;
         e.Run.EmpMACs.EmpAbsorber[1] = 28;
         e.Run.EmpMACs.EmpValue[1] = 500.0f;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    KRatioCalculator kratio(engine);
    const float first = kratio.KRatio(base);
    EXPECT_EQ(kratio.KRatio(base), first);  // now from the kept values

    const KRatioTarget changed = KRatioParseLine(c.line);
    if (c.change) c.change(engine);
    const float after = kratio.KRatio(changed);
    EXPECT_EQ(after, FreshKRatio(changed));
    EXPECT_NE(after, first);
    EXPECT_EQ(kratio.KRatio(changed), after);
  }
}

TEST_F(PureCache, AnEmpiricalMACChangedInPlaceIsSeen) {
  // The list is the run's, written by the caller between targets.
  engine.Run.UseMACFlag = kTrue;
  engine.Run.EmpMACs.EmpEmitter[3] = 26;
  engine.Run.EmpMACs.EmpXray[3] = 1;
  engine.Run.EmpMACs.EmpAbsorber[3] = 28;
  engine.Run.EmpMACs.EmpValue[3] = 500.0f;
  const KRatioTarget target = KRatioParseLine(kAlloy);
  KRatioCalculator kratio(engine);
  const float at500 = kratio.KRatio(target);
  engine.Run.EmpMACs.EmpValue[3] = 600.0f;
  const float at600 = kratio.KRatio(target);
  EXPECT_EQ(at600, FreshKRatio(target));
  // more absorption of Fe ka in the sample: a lower k-ratio
  EXPECT_LT(at600, at500);
}

// The whole state and the models' work after a set-up from the kept values
// equal those after a fresh one, under every preset: a value the pass
// writes and the cache missed would show here.
TEST_F(PureCache, ASetUpFromTheKeptValuesLeavesTheStateOfAFreshOne) {
  const std::vector<test::Channel> forsterite = {
      {"Mg", "ka", 34.55f}, {"Si", "ka", 19.96f}, {"Fe", "ka", 8.0f}};
  const std::vector<test::Channel> cuAu = {{"Cu", "la", 40.0f}, {"Au", "ma", 60.0f}};
  for (int16_t preset = 1; preset <= 10; ++preset) {
    SCOPED_TRACE("preset " + std::to_string(preset));
    ZAFApplyPreset(preset, engine.Models);
    for (const bool oxide : {true, false}) {
      const auto& channels = oxide ? forsterite : cuAu;
      SampleRecord warm = Sample(channels, 15, oxide);
      ZAFSetZAF(engine, warm);
      ZAFSetZAF(engine, warm);
      ZAFEngine fresh = Fresh();
      SampleRecord cold = Sample(channels, 15, oxide);
      ZAFSetZAF(fresh, cold);
      EXPECT_TRUE(engine.ZAFState == fresh.ZAFState);
      EXPECT_TRUE(engine.Work == fresh.Work);
    }
    const KRatioTarget target = KRatioParseLine("Al,ka,15,40,Al:0.241;Fe:0.759");
    KRatioCalculator kratio(engine);
    kratio.KRatio(target);
    const float k = kratio.KRatio(target);
    ZAFEngine fresh = Fresh();
    EXPECT_EQ(k, ZAFTargetKRatio(fresh, target));
    EXPECT_TRUE(engine.ZAFState == fresh.ZAFState);
    EXPECT_TRUE(engine.Work == fresh.Work);
  }
}

class Notes : public ZAFLogSink {
 public:
  bool Wanted() const override { return true; }
  bool DebugMode() const override { return false; }
  bool VerboseDebugMode() const override { return false; }
  void Write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

TEST_F(PureCache, ASetUpThatWritesANoteWritesItEveryTime) {
  // Fe ka at 7.5 kV: overvoltage 7.5 / 7.112 = 1.05, below 1.1
  Notes notes;
  engine.Sink = &notes;
  const KRatioTarget target = KRatioParseLine("Fe,ka,7.5,40,Fe:0.5;Ni:0.5");
  KRatioCalculator kratio(engine);
  kratio.KRatio(target);
  ASSERT_FALSE(notes.lines.empty());
  EXPECT_EQ(notes.lines.front().rfind("Warning: Overvoltage of Fe ka is only  1.0545", 0), 0u)
      << notes.lines.front();
  const std::vector<std::string> once = notes.lines;
  kratio.KRatio(target);
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(notes.lines, twice);
}

}  // namespace
}  // namespace orvane
