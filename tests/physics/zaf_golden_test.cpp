// The k-ratios of every preset on 25 rows of the Pouchou-Pichoir set, as
// the k-ratio driver printed them (tests/data/pap826-golden.csv, which says
// how they were made and checked). A change of any model, of the data
// files or of how the engine is driven shows here row by row; the accuracy
// test remains the check against the measured values.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"
#include "pap826.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"

namespace orvane {
namespace {

using GoldenKRatios = test::EngineFixture;

TEST_F(GoldenKRatios, EveryPresetGivesThePrintedKRatiosOfItsColumn) {
  const auto rows = test::LoadPap826(std::string(ORVANE_TEST_DATA) + "/pap826-golden.csv");
  ASSERT_EQ(rows.size(), 25u);
  for (int16_t preset = 1; preset <= 10; ++preset) {
    engine.Models = ZAFSelections{};
    ZAFApplyPreset(preset, engine.Models);
    engine.Run.MACTypeFlag = 4;  // MAC30
    for (const test::MeasuredKRatio& r : rows) {
      ASSERT_EQ(r.further.size(), 10u) << r.text;
      const double golden = r.further[static_cast<std::size_t>(preset - 1)];
      // the driver prints 7 significant digits
      EXPECT_NEAR(ZAFTargetKRatio(engine, r.target), golden, golden * 1e-6)
          << "preset " << preset << ": " << r.text;
    }
  }
}

}  // namespace
}  // namespace orvane
