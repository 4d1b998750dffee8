// Every absorption model under every stopping power on a few measured
// binaries: each combination either gives k-ratios within the band the ten
// presets span on the same binary, or is refused with its message. The
// Pouchou-Pichoir absorption models (full, simplified, PROZA) rest on the
// Pouchou-Pichoir ionised area, whatever stopping power the atomic-number
// correction uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/model_names.h"
#include "engine_fixture.h"
#include "pap826.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"
#include "physics/zaf_models.h"
#include "physics/zaf_phirhoz.h"
#include "readable_name.h"

namespace orvane {
namespace {

// Rows of tests/data/pap826.csv: a light emitter in a heavy matrix with
// strong absorption, a heavy one in a light matrix, a soft line, an L line.
const char* const kRows[] = {
    "13,0,26,20,0.241,0.124,52.5",  // Al Ka in Fe-Al, 20 kV
    "26,0,13,25,0.759,0.742,52.5",  // Fe Ka in Fe-Al, 25 kV
    "5,0,6,10,0.7981,0.7309,40",    // B Ka in B4C, 10 kV
    "79,12,29,20,0.401,0.334,40",   // Au La in Au-Cu, 20 kV
};

std::vector<test::MeasuredKRatio> Rows() {
  const auto all = test::LoadPap826(std::string(ORVANE_TEST_DATA) + "/pap826.csv");
  std::vector<test::MeasuredKRatio> rows;
  for (const char* text : kRows) {
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const test::MeasuredKRatio& r) { return r.text == text; });
    if (it == all.end()) throw std::runtime_error(std::string("no row ") + text);
    rows.push_back(*it);
  }
  return rows;
}

class ZAFModelCombinations : public test::EngineFixture {
 protected:
  float KRatio(const test::MeasuredKRatio& row) {
    KRatioCalculator kratio(engine);
    return kratio.KRatio(row.target);
  }
};

TEST_F(ZAFModelCombinations, EveryAbsorptionModelUnderEveryStoppingPowerStaysInThePresetsBand) {
  const std::vector<test::MeasuredKRatio> rows = Rows();
  // The band of the presets on each row; the models of a preset are fitted
  // together, so a free combination is allowed a further 10 % either way
  // (the presets themselves spread by up to 12 % on these rows; Heinrich's
  // duplex absorption, in no preset, lies 9 % below them for Al Ka in
  // Fe-Al). Taking another model's R / S, the Pouchou-Pichoir models gave
  // about a third of the k-ratio there.
  std::vector<float> low(rows.size(), 2.0f), high(rows.size(), 0.0f);
  for (int16_t preset = 1; preset <= 10; ++preset) {
    engine.Models = ZAFSelections{};
    ZAFApplyPreset(preset, engine.Models);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const float k = KRatio(rows[r]);
      low[r] = std::min(low[r], k);
      high[r] = std::max(high[r], k);
    }
  }
  std::ostringstream table;
  table << "IABS IZED";
  for (const auto& row : rows) table << "  " << row.text.substr(0, row.text.find(',', 8));
  table << "\n";
  for (int16_t iabs = 1; iabs <= 15; ++iabs) {
    for (int16_t ized = 1; ized <= 6; ++ized) {
      engine.Models = ZAFSelections{};
      ZAFApplyPreset(9, engine.Models);  // the Pouchou-Pichoir preset's other models
      engine.Models.IABS = iabs;
      engine.Models.IZED = ized;
      SCOPED_TRACE("IABS " + std::to_string(iabs) + " IZED " + std::to_string(ized));
      table << std::setw(4) << iabs << std::setw(5) << ized;
      const bool refused =
          ized == kStoppingNumerical || (ized == kStoppingPhiRhoZ && !IsGaussianPhiRhoZ(iabs));
      if (refused) {
        const std::string text = ized == kStoppingNumerical ? kStoppingPowerNotImplemented
                                                            : PhiRhoZStoppingPowerText(iabs);
        try {
          KRatio(rows[0]);
          ADD_FAILURE() << "not refused";
        } catch (const OrvaneError& e) {
          EXPECT_EQ(e.Text(), text);
          EXPECT_EQ(e.Kind(), MsgKind::Warning);
        }
        table << "  refused\n";
        continue;
      }
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const float k = KRatio(rows[r]);
        table << "  " << std::fixed << std::setprecision(4) << k;
        EXPECT_GE(k, low[r] * 0.90f) << rows[r].text;
        EXPECT_LE(k, high[r] * 1.10f) << rows[r].text;
      }
      table << "\n";
    }
  }
  table << "presets";
  for (std::size_t r = 0; r < rows.size(); ++r) table << "  " << low[r] << "-" << high[r];
  std::cout << table.str() << "\n";
}

}  // namespace
}  // namespace orvane
