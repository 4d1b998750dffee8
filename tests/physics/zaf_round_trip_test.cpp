// The standard calculation and the iteration are inverse operations: the
// k-ratios ZAFStd computes for a known composition, iterated by ZAFSmp,
// give the composition back. Binary alloys, an oxide whose oxygen is
// appended by stoichiometry and a silicate with specified elements, under
// every preset.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "physics/zaf_engine.h"

namespace orvane {
namespace {

using test::Channel;

struct Composition {
  const char* name;
  std::vector<Channel> channels;
  float e0;
  bool oxide;
  float oxygen;  // stoichiometric oxygen, weight percent (oxide mode)
  // Relative tolerance of the recovered percents. The iteration stops once
  // no concentration changes by more than a thousandth of itself in a
  // pass, so what remains is a fraction of the last change: below 1e-4
  // where the correction is mild, up to about 2e-4 where the absorption
  // correction is 2 to 4 (Cu La in Au at 15 kV, Al Ka in Fe).
  float tolerance = 1e-4f;
};

// Compositions from the formulas with the atomic weights of ELEMENTS.DAT
// rounded to 4 digits; the round trip only needs them to be consistent.
const std::vector<Composition>& Compositions() {
  static const std::vector<Composition> c = {
      {"FeNi", {{"Fe", "ka", 50.0f}, {"Ni", "ka", 50.0f}}, 20, false, 0},
      {"CuAu", {{"Cu", "ka", 40.0f}, {"Au", "la", 60.0f}}, 25, false, 0},
      {"CuAuM", {{"Cu", "la", 40.0f}, {"Au", "ma", 60.0f}}, 15, false, 0, 2e-4f},
      {"AlFe", {{"Al", "ka", 24.1f}, {"Fe", "ka", 75.9f}}, 15, false, 0, 2e-4f},
      // Forsterite Mg2SiO4: Mg 34.55, Si 19.96, O 45.49.
      {"Forsterite", {{"Mg", "ka", 34.55f}, {"Si", "ka", 19.96f}}, 15, true, 45.49f},
      // Anorthite CaAl2Si2O8 with Al and O specified.
      {"Anorthite",
       {{"Ca", "ka", 14.41f}, {"Si", "ka", 20.19f}, {"Al", "", 19.40f}, {"O", "", 46.01f}},
       15,
       false,
       0,
       1e-4f},
  };
  return c;
}

struct RoundTripCase {
  int16_t preset;
  int composition;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << "preset " << c.preset << ", composition " << c.composition;
}

std::vector<RoundTripCase> AllCases() {
  std::vector<RoundTripCase> cases;
  for (int16_t p = 1; p <= 10; ++p)
    for (int c = 0; c < static_cast<int>(Compositions().size()); ++c) cases.push_back({p, c});
  return cases;
}

class ZAFRoundTrip : public test::EngineFixture,
                     public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ZAFRoundTrip, RecoversTheCompositionFromTheStandardsKRatios) {
  const Composition& c = Compositions()[static_cast<std::size_t>(GetParam().composition)];
  ZAFApplyPreset(GetParam().preset, engine.Models);

  // The composition as a standard, number 7, serving every analysed channel
  // of the unknown.
  SampleRecord standard = Sample(c.channels, c.e0, c.oxide, 7);
  SampleRecord unknown = Sample(c.channels, c.e0, c.oxide);
  for (int i = 1; i <= unknown.LastElm; ++i) unknown.StdAssign[i] = 7;
  ZAFStd(engine, 1, analysis, unknown, standard);
  Array1<float, MAXCHAN1> k;
  for (int i = 1; i <= unknown.LastElm; ++i) {
    k[i] = analysis.StdKfacs[i];
    ASSERT_GT(k[i], 0.0f) << unknown.Symbol[i];
  }

  // Measured against pure-element standards: intensity ratio = k-ratio.
  ZAFSetZAF(engine, unknown);
  for (int i = 1; i <= unknown.LastElm; ++i) {
    analysis.StdCounts[i] = 1.0f;
    analysis.StdKfacs[i] = 1.0f;
  }
  for (int i = 1; i <= unknown.LastChan; ++i)
    analysis.WtPercents[i] = i > unknown.LastElm ? c.channels[i - 1].percent : 0.0f;
  Flag zerror = kFalse;
  ZAFSmp(engine, 1, k, zerror, analysis, unknown);
  ASSERT_EQ(zerror, kFalse);

  for (int i = 1; i <= unknown.LastChan; ++i) {
    const float expected = c.channels[static_cast<std::size_t>(i - 1)].percent;
    EXPECT_NEAR(analysis.WtPercents[i], expected, expected * c.tolerance) << unknown.Symbol[i];
  }
  if (c.oxide) {
    // The oxygen follows from the recovered cations.
    EXPECT_NEAR(analysis.CalculatedOxygen, c.oxygen, 0.02f);
    EXPECT_NEAR(analysis.TotalWeight, 100.0f, 0.02f);
  }
  EXPECT_LE(analysis.ZAFIter, 101.0f);
}

std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
  return std::string(Compositions()[static_cast<std::size_t>(info.param.composition)].name) +
         "Preset" + std::to_string(info.param.preset);
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, ZAFRoundTrip, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace orvane
