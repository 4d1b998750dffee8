// The alpha factors against the engine they are computed from: the
// k-ratios the fitted alphas give, and the compositions the Bence-Albee
// iteration returns, for binaries and ternaries under the constant, linear
// and polynomial fits.
#include "physics/alpha_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "alpha_fixture.h"

namespace orvane {
namespace {

using test::Channel;

struct Mixture {
  const char* name;
  std::vector<Channel> channels;  // percents: the composition
  float e0;
};

// Binaries with strong absorption (Al in Ni, Si in Fe), fluorescence (Fe
// by Ni, Cr by Fe), an L line (Cu La in Au) and a specified matrix element
// (Mg in O); ternaries of the same kinds.
const Mixture kBinaries[] = {
    {"FeNi", {{"Fe", "ka", 50}, {"Ni", "ka", 50}}, 20},
    {"AlNi", {{"Al", "ka", 50}, {"Ni", "ka", 50}}, 15},
    {"CrFe", {{"Cr", "ka", 50}, {"Fe", "ka", 50}}, 25},
    {"SiFe", {{"Si", "ka", 50}, {"Fe", "ka", 50}}, 15},
    {"CuAuLa", {{"Cu", "la", 50}, {"Au", "la", 50}}, 20},
    {"MgInSpecifiedO", {{"Mg", "ka", 50}, {"O", "", 50}}, 15},
};

void PrintTo(const Mixture& m, std::ostream* os) { *os << m.name; }

// A case's name: the mixture and the method.
struct MixtureAndMethod {
  template <class Info>
  std::string operator()(const Info& info) const {
    return std::string(std::get<0>(info.param).name) + "Method" +
           std::to_string(std::get<1>(info.param));
  }
};

class AlphaBinaryTest : public test::AlphaFixture,
                        public ::testing::WithParamInterface<std::tuple<Mixture, int>> {};

// The k-ratio of channel 1 that the alphas give at emitter fraction c:
// k = c / beta with beta from the cache's coefficients (the pure standard's
// beta is 1).
float AlphaKRatio(AnalysisRecord& analysis, const SampleRecord& s, float c) {
  analysis.WtPercents[1] = 100 * c;
  analysis.WtPercents[2] = 100 * (1 - c);
  analysis.TotalWeight = 100;
  AFactorBeta(analysis, s);
  return c / analysis.UnkBetas[1];
}

// How close the k-ratio from the fitted alphas comes to the engine's at a
// fit composition, relative: a constant follows the binary's hyperbola only
// where its alpha is near the fitted line's value at one half (fluorescence
// bends Fe in Ni and Cr in Fe most); a line is held at every point, a
// parabola closer still.
double KRatioTolerance(int method) { return method == 1 ? 0.015 : method == 2 ? 0.025 : 0.007; }

// Intensities against pure standards that the alphas give for the
// composition in WtPercents: I = C / (100 beta).
Array1<float, MAXCHAN> AlphaIntensities(AnalysisRecord& analysis, const SampleRecord& s) {
  analysis.TotalWeight = 0;
  for (int c = 1; c <= s.LastChan; ++c) analysis.TotalWeight += analysis.WtPercents[c];
  AFactorBeta(analysis, s);
  Array1<float, MAXCHAN> k;
  for (int c = 1; c <= s.LastElm; ++c) k[c] = analysis.WtPercents[c] / 100 / analysis.UnkBetas[c];
  return k;
}

TEST_P(AlphaBinaryTest, AlphasReproduceTheEngineAndTheIterationReturnsTheComposition) {
  const auto& [mixture, method] = GetParam();
  engine.Run.CorrectionFlag = static_cast<int16_t>(method);
  SampleRecord s = SampleAt(mixture.channels, mixture.e0, 40);
  AFactorLoadFactors(engine, s);

  // The constant is fitted at a fraction of one half; the line and the
  // parabola at all five fractions.
  std::vector<float> fractions = {0.5f};
  if (method != 1) fractions = {0.99f, 0.9f, 0.5f, 0.1f, 0.01f};
  for (float c : fractions) {
    SCOPED_TRACE(c);
    s.ElmPercent[1] = 100 * c;
    s.ElmPercent[2] = 100 * (1 - c);
    const float k = EngineKRatios(s)[1];
    EXPECT_NEAR(AlphaKRatio(analysis, s, c) / k, 1.0, KRatioTolerance(method));

    // The iteration on the engine's k-ratio: the emitter's composition as
    // closely as the alphas reproduce its k-ratio.
    Array1<float, MAXCHAN> intensities;
    intensities[1] = k;
    if (s.LastElm == 2) {
      intensities[2] = EngineKRatios(s)[2];
    }
    ASSERT_EQ(Analyse(s, intensities), kFalse);
    EXPECT_NEAR(analysis.WtPercents[1] / (100 * c), 1.0, KRatioTolerance(method));

    // On the alphas' own k-ratios it returns the composition itself.
    analysis.WtPercents[1] = s.ElmPercent[1];
    analysis.WtPercents[2] = s.ElmPercent[2];
    const Array1<float, MAXCHAN> own = AlphaIntensities(analysis, s);
    ASSERT_EQ(Analyse(s, own), kFalse);
    EXPECT_NEAR(analysis.WtPercents[1], s.ElmPercent[1], 0.02);
    EXPECT_NEAR(analysis.WtPercents[2], s.ElmPercent[2], 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFit, AlphaBinaryTest,
                         ::testing::Combine(::testing::ValuesIn(kBinaries),
                                            ::testing::Values(1, 2, 3)),
                         MixtureAndMethod());

struct Ternary {
  const char* name;
  std::vector<Channel> channels;
  float e0;
  bool oxide;
  // Relative, of each element from the engine's k-ratios: the sum of
  // binary alphas holds a ternary within a few percent, least where one
  // element fluoresces another (Cr by Fe and Ni).
  double tolerance;
};

const Ternary kTernaries[] = {
    {"FeNiCr", {{"Fe", "ka", 70}, {"Ni", "ka", 10}, {"Cr", "ka", 20}}, 20, false, 0.03},
    {"AlSiFe", {{"Al", "ka", 10}, {"Si", "ka", 30}, {"Fe", "ka", 60}}, 15, false, 0.01},
    {"CuAuAgLa", {{"Cu", "ka", 40}, {"Au", "la", 40}, {"Ag", "la", 20}}, 25, false, 0.005},
    // Oxide mode: the oxygen channel receives the cations' oxygen.
    {"ForsteriteWithOxygenChannel",
     {{"Mg", "ka", 34.55f}, {"Si", "ka", 19.96f}, {"O", "", 45.49f}},
     15,
     true,
     0.02},
};

void PrintTo(const Ternary& t, std::ostream* os) { *os << t.name; }

class AlphaTernaryTest : public test::AlphaFixture,
                         public ::testing::WithParamInterface<std::tuple<Ternary, int>> {};

TEST_P(AlphaTernaryTest, TheIterationReturnsTheComposition) {
  const auto& [mixture, method] = GetParam();
  engine.Run.CorrectionFlag = static_cast<int16_t>(method);
  SampleRecord s = SampleAt(mixture.channels, mixture.e0, 40, mixture.oxide);
  ASSERT_EQ(Analyse(s, EngineKRatios(s)), kFalse);
  for (int c = 1; c <= s.LastChan; ++c)
    EXPECT_NEAR(analysis.WtPercents[c] / s.ElmPercent[c], 1.0, mixture.tolerance) << c;
  if (mixture.oxide) {
    // MgO and SiO2: 15.999 / 24.305 and 2 x 15.999 / 28.086 of the cations
    const double oxygen =
        analysis.WtPercents[1] * 15.999 / 24.305 + analysis.WtPercents[2] * 2 * 15.999 / 28.086;
    EXPECT_NEAR(analysis.WtPercents[3], oxygen, 0.01);
  }

  // The alphas' own intensities give the composition back.
  for (int c = 1; c <= s.LastChan; ++c) analysis.WtPercents[c] = s.ElmPercent[c];
  const Array1<float, MAXCHAN> own = AlphaIntensities(analysis, s);
  ASSERT_EQ(Analyse(s, own), kFalse);
  for (int c = 1; c <= s.LastChan; ++c) EXPECT_NEAR(analysis.WtPercents[c], s.ElmPercent[c], 0.02);
}

INSTANTIATE_TEST_SUITE_P(EveryFit, AlphaTernaryTest,
                         ::testing::Combine(::testing::ValuesIn(kTernaries),
                                            ::testing::Values(1, 2, 3)),
                         MixtureAndMethod());

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

using test::Channel;

class AlphaCalculatedTest : public test::AlphaFixture {
 protected:
  // Analyses the sample on the engine's k-ratios of its analysed channels.
  void Run(SampleRecord& s) { ASSERT_EQ(Analyse(s, EngineKRatios(s)), kFalse); }
  float Wt(int c) const { return analysis.WtPercents[c]; }
};

// Oxygen per unit mass of element in MgO, SiO2, FeO and Al2O3, and the
// oxygen that fluorine replaces, from the atomic weights of ELEMENTS.DAT.
constexpr double kOInMgO = 15.999 / 24.305;
constexpr double kOInSiO2 = 2 * 15.999 / 28.085;
constexpr double kOInFeO = 15.999 / 55.845;
constexpr double kOInAl2O3 = 3 * 15.999 / (2 * 26.982);
constexpr double kOForF = 15.999 / (2 * 18.998);

TEST_F(AlphaCalculatedTest, ADifferenceElementMakesTheTotalUpTo100) {
  SampleRecord s = SampleAt({{"Fe", "ka", 40}, {"Ni", "ka", 40}, {"Cr", "", 20}}, 20, 40);
  s.DifferenceElementFlag = kTrue;
  s.DifferenceElement = "cr";
  Run(s);
  EXPECT_NEAR(Wt(1), 40, 0.8);
  EXPECT_NEAR(Wt(3), 100 - Wt(1) - Wt(2), 1e-3);
  EXPECT_NEAR(analysis.TotalWeight, 100, 1e-3);
}

TEST_F(AlphaCalculatedTest, ADifferenceElementInOxideModeIsAnOxide) {
  SampleRecord s =
      SampleAt({{"Mg", "ka", 20}, {"Si", "ka", 20}, {"Al", "", 10}, {"O", "", 50}}, 15, 40, true);
  s.DifferenceElementFlag = kTrue;
  s.DifferenceElement = "Al";
  Run(s);
  const double oxides = Wt(1) * (1 + kOInMgO) + Wt(2) * (1 + kOInSiO2) + Wt(3) * (1 + kOInAl2O3);
  EXPECT_NEAR(oxides, 100, 0.05);
  EXPECT_NEAR(Wt(4), Wt(1) * kOInMgO + Wt(2) * kOInSiO2 + Wt(3) * kOInAl2O3, 0.05);
}

TEST_F(AlphaCalculatedTest, ARelativeElementFollowsItsPartnerByAtoms) {
  // Forsterite, Mg2SiO4: half a silicon atom per magnesium.
  SampleRecord s =
      SampleAt({{"Mg", "ka", 34.55f}, {"Si", "", 19.96f}, {"O", "", 45.49f}}, 15, 40, true);
  s.RelativeElementFlag = kTrue;
  s.RelativeElement = "Si";
  s.RelativeToElement = "Mg";
  s.RelativeRatio = 0.5f;
  Run(s);
  EXPECT_NEAR(Wt(1), 34.55, 0.7);
  EXPECT_NEAR(Wt(2), Wt(1) / 24.305 * 28.085 * 0.5, 1e-3);
  EXPECT_NEAR(Wt(3), Wt(1) * kOInMgO + Wt(2) * kOInSiO2, 0.02);
}

TEST_F(AlphaCalculatedTest, AStoichiometricElementFollowsTheOxygen) {
  // One iron atom per 20 oxygen atoms.
  SampleRecord s =
      SampleAt({{"Mg", "ka", 30}, {"Si", "ka", 20}, {"Fe", "", 5}, {"O", "", 45}}, 15, 40, true);
  s.StoichiometryElementFlag = kTrue;
  s.StoichiometryElement = "Fe";
  s.StoichiometryRatio = 0.05f;
  Run(s);
  EXPECT_NEAR(Wt(3), Wt(4) / 15.999 * 0.05 * 55.845, 0.01);
  EXPECT_NEAR(Wt(4), Wt(1) * kOInMgO + Wt(2) * kOInSiO2 + Wt(3) * kOInFeO, 0.02);
}

TEST_F(AlphaCalculatedTest, FluorineTakesTheOxygenItReplacesUnderTheHalogenCorrection) {
  SampleRecord s =
      SampleAt({{"Mg", "ka", 30}, {"Si", "ka", 20}, {"F", "", 4}, {"O", "", 46}}, 15, 40, true);
  engine.Run.UseOxygenFromHalogensCorrection = kTrue;
  Run(s);
  EXPECT_EQ(Wt(3), 4);
  EXPECT_NEAR(Wt(4), Wt(1) * kOInMgO + Wt(2) * kOInSiO2 - 4 * kOForF, 0.02);
}

// Hydrogen emits no line: an analysed H channel comes out of the element
// data with an empty x-ray and takes part in the binaries only as a matrix
// element; the alphas of the other lines are those of the sample without
// it, and the iteration runs.
class AlphaWithoutALineTest : public test::AlphaFixture {};

TEST_F(AlphaWithoutALineTest, AnAnalysedHydrogenChannelIsOnlyAMatrixElement) {
  // The element data once, as a run's sample gets them (a second pass
  // would refuse the emptied x-ray).
  SampleRecord s = Sample({{"Fe", "ka", 49}, {"H", "ka", 2}, {"Ni", "ka", 49}}, 20);
  ASSERT_EQ(s.LastElm, 3);
  EXPECT_EQ(s.Xray[2], "");
  AFactorLoadFactors(engine, s);
  const AlphaFactorState& st = AlphaFactors();
  const float feInNi = st.ChannelAlpha1(1, 3), niInFe = st.ChannelAlpha1(3, 1);
  EXPECT_EQ(st.ChannelAlpha1(2, 1), 0.0f) << "hydrogen has no alpha of its own";
  EXPECT_GT(st.ChannelAlpha1(1, 2), 0.0f) << "but absorbs as a matrix element";

  SampleRecord plain = Sample({{"Fe", "ka", 50}, {"Ni", "ka", 50}}, 20);
  AFactorInitFactors(&engine);
  AFactorLoadFactors(engine, plain);
  EXPECT_FLOAT_EQ(AlphaFactors().ChannelAlpha1(1, 2), feInNi);
  EXPECT_FLOAT_EQ(AlphaFactors().ChannelAlpha1(2, 1), niInFe);
}

}  // namespace
}  // namespace orvane
