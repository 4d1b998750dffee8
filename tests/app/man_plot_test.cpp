// "Plot Data" over a MAN channel: whatever non-zero background type the
// run stores for it (1, -1 or 2), the point is its on-peak rate less the
// MAN fit at the standard's mean atomic number; type 0 is off-peak.
#include <gtest/gtest.h>

#include <string>

#include "app/orvane.h"
#include "line_fixture.h"
#include "probedb/db_engine.h"
#include "readable_name.h"
#include "recording_graph.h"

namespace orvane::test {
namespace {

constexpr const char* kMgMAN = "channel Mg ka 5 TAP 38392.9 38968.7 37817.0 man 50 0\n";

// Forsterite (standard 50) on a MAN Mg channel, 200000 cps on the peak,
// with Ti and V metal as its MAN standards: without Mg their Mg rate is all
// background, 300 cps each, so the MAN fit is 300 cps at any mean atomic
// number. The off-peak positions hold 200 and 220 cps, midway 210.
std::string ManRun() {
  std::string t = "run 1 20\n";
  const auto sample = [&](int number, const char* name, int line, long counts) {
    t += "sample standard " + std::to_string(number) + " 1 \"" + name +
         "\"\nconditions 40 15 20 1\n" + kMgMAN + "line " + std::to_string(line) +
         " good 2026-12-15 09:0" + std::to_string(line) + ":00 20 " + std::to_string(counts) +
         " 10 2000 10 2200 10\n";
  };
  sample(50, "Forsterite", 1, 2000000);
  // Ti and V metal, fitted in order 1, are the MAN standards of the
  // channel's key.
  t.insert(t.find("line 1 "), "man 1 22 23\n");
  sample(22, "Ti metal", 2, 3000);
  sample(23, "V metal", 3, 3000);
  return t;
}

class MANPlot : public LineRunTest, public ::testing::WithParamInterface<int16_t> {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    RunState().UseDeadtimeCorrectionFlag = kFalse;
    MakeFixtureRun(ManRun());
  }
  // The forsterite's one point with the channel's background type stored
  // as type.
  float PointWith(int16_t type) {
    {
      db::Database d = db::Database::Open(folder.Path("run.MDB"), false, false);
      db::Recordset rs = d.Select("Element", {});
      for (; !rs.Eof(); rs.MoveNext()) {
        rs.Edit();
        rs.Set("BackgroundType", int64_t{type});
        rs.Update();
      }
    }
    Startup().ForceReloadFlag = kTrue;
    OrvaneState state;
    OrvaneLoad(state);
    state.ComboIndex = 0;
    RecordingGraph graph;
    OrvaneSave(state, graph, {.CheckUseUncorrectedIntensities = true});
    EXPECT_EQ(graph.points.size(), 1u);
    return graph.points.empty() ? 0.0f : graph.points[0].y;
  }
};

TEST_P(MANPlot, AnyNonZeroBackgroundTypeFitsTheMANBackground) {
  EXPECT_NEAR(PointWith(GetParam()), 200000.0f - 300.0f, 0.05f) << "stored " << GetParam();
  EXPECT_NEAR(PointWith(0), 200000.0f - 210.0f, 0.05f) << "off-peak";
}

INSTANTIATE_TEST_SUITE_P(Stored, MANPlot, ::testing::Values(int16_t{1}, int16_t{-1}, int16_t{2}),
                         NameBy([](int16_t v) { return "type " + std::to_string(v); }));

}  // namespace
}  // namespace orvane::test
