// The engine keeps what the data loads and pure-element passes of its
// set-ups left: a set-up under changed conditions must compute afresh, and
// a set-up that takes the kept values must leave the state a fresh engine
// leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "readable_name.h"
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

// What a set-up's fluorescence passes keep of it (the beam energy's powers,
// the intensity factors) serves that set-up alone: a set-up taken again
// from the kept values after another computes them again, in the single
// pass of a k-ratio and in the passes of an unknown's iteration.
TEST_F(PureCache, TheFluorescenceValuesAPassKeptServeNoOtherSetUp) {
  const KRatioTarget at20 = KRatioParseLine(kAlloy);
  const KRatioTarget at25 = KRatioParseLine("Fe,ka,25,40,Fe:0.5;Ni:0.5");
  KRatioCalculator kratio(engine);
  const float first = kratio.KRatio(at20);
  ASSERT_GT(engine.ZAFState.FluorescenceRatios[1], 0.0f) << "Ni ka fluoresces Fe";
  EXPECT_EQ(kratio.KRatio(at25), FreshKRatio(at25));
  EXPECT_EQ(kratio.KRatio(at20), first);

  const std::vector<test::Channel> alloy = {{"Fe", "ka", 50.0f}, {"Ni", "ka", 50.0f}};
  const auto at15 = SetUpAndIterate(engine, alloy, false, 15);
  SetUpAndIterate(engine, alloy, false, 30);
  ZAFEngine fresh = Fresh();
  EXPECT_TRUE(SetUpAndIterate(engine, alloy, false, 15) == at15) << "taken again after 30 kV";
  EXPECT_TRUE(SetUpAndIterate(fresh, alloy, false, 15) == at15);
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

// A set-up that takes the kept values of fewer elements than the set-up
// before it wrote must still clear what that one left beyond them; one of
// more elements must see nothing of the smaller one's. The state after it
// is that of a fresh engine.
struct Sequence {
  const char* what;
  const char* earlier;  // the target set up in between
  const char* target;   // set up first, then again from the kept values
  bool oxide;           // both as oxide samples through ZAFSetZAF, not as targets
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.what; }

const Sequence kSequences[] = {
    {"a ternary before a binary", "Fe,ka,20,40,Fe:0.4;Ni:0.3;Cr:0.3", "Fe,ka,20,40,Fe:0.5;Ni:0.5",
     false},
    {"ten elements before a binary",
     "Si,ka,15,40,Si:0.1;Al:0.1;Fe:0.1;Mg:0.1;Ca:0.1;Na:0.1;K:0.1;Ti:0.1;Mn:0.1;O:0.1",
     "Cu,la,15,40,Cu:0.4;Au:0.6", false},
    {"a binary before a ternary", "Fe,ka,20,40,Fe:0.5;Ni:0.5", "Fe,ka,20,40,Fe:0.4;Ni:0.3;Cr:0.3",
     false},
    {"an oxide of four cations before one of two", "Mg,ka,15,40,Mg:0.2;Si:0.2;Fe:0.3;Ca:0.3",
     "Mg,ka,15,40,Mg:0.5;Si:0.5", true},
};

class PureCacheSequence : public PureCache, public ::testing::WithParamInterface<Sequence> {
 protected:
  // The target's composition as an oxide sample, each element with its line.
  static SampleRecord OxideSample(const KRatioTarget& t) {
    std::vector<test::Channel> channels;
    for (const auto& [z, c] : t.composition)
      channels.push_back({Tables().ElementSymbols[z].c_str(), "ka", c * 100.0f});
    return Sample(channels, t.kilovolts, true);
  }
  void SetUpFor(ZAFEngine& e, const KRatioTarget& t, KRatioCalculator& kratio) {
    if (GetParam().oxide) {
      SampleRecord s = OxideSample(t);
      ZAFSetZAF(e, s);
    } else {
      kratio.KRatio(t);
    }
  }
};

TEST_P(PureCacheSequence, LeavesTheStateOfAFreshEngine) {
  const KRatioTarget earlier = KRatioParseLine(GetParam().earlier);
  const KRatioTarget target = KRatioParseLine(GetParam().target);
  KRatioCalculator kratio(engine);
  SetUpFor(engine, target, kratio);
  const std::size_t kept = engine.PureCache->Size();
  SetUpFor(engine, earlier, kratio);
  SetUpFor(engine, target, kratio);
  ASSERT_EQ(engine.PureCache->Size(), kept + 1) << "the target's set-up taken from the cache";

  ZAFEngine fresh = Fresh();
  KRatioCalculator freshKRatio(fresh);
  SetUpFor(fresh, target, freshKRatio);
  EXPECT_TRUE(engine.ZAFState == fresh.ZAFState);
  EXPECT_TRUE(engine.Work == fresh.Work);
  EXPECT_EQ(engine.UsedElements, fresh.UsedElements);
}

INSTANTIATE_TEST_SUITE_P(Cases, PureCacheSequence, ::testing::ValuesIn(kSequences),
                         test::NameBy([](const Sequence& s) { return s.what; }));

}  // namespace
}  // namespace orvane
