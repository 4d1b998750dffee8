// The alpha-factor methods on Pouchou and Pichoir's 826 measured k-ratios
// of binaries, with alphas from the simplified Pouchou-Pichoir models
// (preset 10): on the Ka, Kb and La rows, the lines the alpha factors
// correct, each method must give computed / measured k-ratios whose mean
// and spread lie within 0.005 of the preset's own. The other lines keep
// their mass fractions as k-ratios; their figures are printed only.
#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "alpha_fixture.h"
#include "pap826.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"

namespace orvane {
namespace {

struct Spread {
  double mean = 0;
  double sd = 0;  // sample standard deviation
  int rows = 0;
};

Spread SpreadOf(const std::vector<double>& ratios) {
  Spread s;
  s.rows = static_cast<int>(ratios.size());
  std::tie(s.mean, s.sd) = test::MeanAndSd(ratios);
  return s;
}

void Report(const std::string& what, const Spread& s) {
  std::cout << what << ": " << s.rows << " rows, mean " << std::fixed << std::setprecision(4)
            << s.mean << ", sd " << std::setprecision(2) << 100 * s.sd << " %\n";
}

class AlphaAccuracy : public test::AlphaFixture {
 protected:
  void SetUp() override {
    AlphaFixture::SetUp();
    engine.Sink = &SilentLogSink();
    ZAFApplyPreset(10, engine.Models);
    rows = test::LoadPap826(std::string(ORVANE_TEST_DATA) + "/pap826.csv");
  }

  // The binary of a row: the emitter's line on channel 1, the other
  // element specified on channel 2.
  static SampleRecord Binary(const test::MeasuredKRatio& r) {
    const KRatioTarget& t = r.target;
    const ElementTables& tables = Tables();
    SampleRecord s;
    InitSample(s);
    s.Number = 1;
    s.Type = 2;
    s.Name = "Binary";
    s.OxideOrElemental = 2;
    s.KiloVolts = t.kilovolts;
    s.TakeOff = t.takeoff_deg;
    s.Symbol[1] = tables.ElementSymbols[t.composition[0].first];
    s.Xray[1] = tables.XraySymbols[t.line];
    s.ElmPercent[1] = 100 * t.composition[0].second;
    s.Symbol[2] = tables.ElementSymbols[t.composition[1].first];
    s.ElmPercent[2] = 100 * t.composition[1].second;
    s.LastElm = 1;
    s.LastChan = 2;
    ElementGetData(s);
    return s;
  }

  // Computed / measured of every row, by the engine's preset (method 0)
  // or by the alphas of a method: k = C / beta against the pure element.
  std::vector<double> Ratios(int method, bool alphaLinesOnly) {
    engine.Run.CorrectionFlag = static_cast<int16_t>(method);
    Startup().UpdateAlphaFactorsFlag = kTrue;
    KRatioCalculator kratio(engine);
    std::vector<double> out;
    for (const test::MeasuredKRatio& r : rows) {
      if (alphaLinesOnly && r.target.line > 3) continue;
      SCOPED_TRACE(r.text);
      float k = 0;
      if (method == 0) {
        k = kratio.KRatio(r.target);
      } else {
        const SampleRecord s = Binary(r);
        AFactorLoadFactors(engine, s);
        analysis.WtPercents[1] = s.ElmPercent[1];
        analysis.WtPercents[2] = s.ElmPercent[2];
        analysis.TotalWeight = 100;
        AFactorBeta(analysis, s);
        k = s.ElmPercent[1] / 100 / analysis.UnkBetas[1];
      }
      EXPECT_TRUE(std::isfinite(k) && k > 0);
      out.push_back(k / static_cast<double>(r.measured));
    }
    return out;
  }

  std::vector<test::MeasuredKRatio> rows;
};

TEST_F(AlphaAccuracy, EveryMethodKeepsThePresetsMeanAndSpread) {
  for (bool alphaLines : {false, true}) {
    const std::string set = alphaLines ? " (Ka, Kb and La rows)" : " (all rows)";
    const Spread preset = SpreadOf(Ratios(0, alphaLines));
    Report("preset 10" + set, preset);
    for (int method = 1; method <= 3; ++method) {
      SCOPED_TRACE(method);
      const Spread s = SpreadOf(Ratios(method, alphaLines));
      Report("alpha factors method " + std::to_string(method) + set, s);
      EXPECT_EQ(s.rows, preset.rows);
      if (!alphaLines) continue;
      EXPECT_NEAR(s.mean, preset.mean, 0.005);
      EXPECT_NEAR(s.sd, preset.sd, 0.005);
    }
  }
}

}  // namespace
}  // namespace orvane
