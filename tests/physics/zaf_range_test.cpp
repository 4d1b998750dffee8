// The summary labels and the electron range and x-ray transmission report.

#include "physics/zaf_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "expect_error.h"
#include "number_in.h"

namespace orvane {
namespace {

class ZAFRangeTest : public test::EngineFixture {
 protected:
  // Pure aluminium at 20 kV with the given coefficient of Al ka in Al.
  void PureAluminium(float mac) {
    sample = Sample({{"Al", "ka", 100}}, 20);
    analysis.WtPercents[1] = 100;
    macs(1, 1) = mac;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::istringstream in(LogText());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The number after text on the first line that starts with text.
  double After(const std::string& text) {
    for (const std::string& line : Lines())
      if (line.rfind(text, 0) == 0) return test::NumberIn(line.substr(text.size()));
    ADD_FAILURE() << "no line " << text;
    return 0;
  }
  std::vector<std::string> Starting(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : Lines())
      if (line.rfind(text, 0) == 0) found.push_back(line);
    return found;
  }

  SampleRecord sample;
  ChannelMacs macs;
};

TEST_F(ZAFRangeTest, TheSummaryGoesIntoTheSixLabelsInTheirColumnFormat) {
  analysis.TotalWeight = 100.5f;
  analysis.AtomicWeight = 20.1234f;
  analysis.Zbar = 11.0f;
  analysis.CalculatedOxygen = 43.25f;
  analysis.TotalOxygen = 0;
  analysis.ExcessOxygen = -0.5f;
  std::map<std::string, std::string> captions;
  ZAFCalZbarLoadText(
      [&](const std::string& control, const std::string& caption) { captions[control] = caption; },
      analysis);
  const std::map<std::string, std::string> expected = {
      {"LabelTotal", " 100.500"},       {"LabelAtomic", "  20.123"},
      {"LabelZbar", "  11.000"},        {"LabelCalculated", "  43.250"},
      {"LabelTotalOxygen", "    .000"}, {"LabelExcess", "   -.500"}};
  EXPECT_EQ(captions, expected);
}

// Kanaya and Okayama's range of aluminium at 20 keV, 4.2 micrometres at its
// density of 2.7 (Goldstein et al., Scanning Electron Microscopy and X-ray
// Microanalysis, 3rd ed., table 3.2), scales as 1 / density; by hand,
// 0.0276 x 26.98 x 20^1.67 / 13^0.89 = 11.305 at density 1.
TEST_F(ZAFRangeTest, TheElectronRangeAtEachDensityIsKanayaOkayamas) {
  PureAluminium(100);
  ZAFCalculateRanges(macs, analysis, sample);
  EXPECT_EQ(Starting("Kanaya-Okayama Range (1972) at  20 KeV, in microns:").size(), 1u);
  for (int d = 1; d <= 8; ++d) {
    const double r = After("Density = " + std::to_string(d) + ", radius = ");
    EXPECT_NEAR(r, 11.305 / d, 0.002 + 11.305 / d * 1e-3) << d;
    EXPECT_NEAR(r * d / 2.7, 4.2, 0.05) << d;
  }
}

// With 100 cm2/g a film of t micrometres at density d passes e^(-0.01 d t):
// .99005 for 1 um at density 1, .13534 for 200 um; at density 8 the
// thickness range of 50 to 100 um stops after 50 (e^-4 = .0183, then
// e^-4.8 = .0082 is below .01).
TEST_F(ZAFRangeTest, TransmissionFollowsBeerLambertAndARangeStopsBelowOnePercent) {
  PureAluminium(100);
  ZAFCalculateRanges(macs, analysis, sample);
  const auto densities = Starting("Xray Transmission Efficiency for density = ");
  ASSERT_EQ(densities.size(), 8u);
  EXPECT_EQ(densities[0], "Xray Transmission Efficiency for density =  1");
  EXPECT_EQ(Starting("ELEM: ").at(0), "ELEM:       Al");
  EXPECT_EQ(Starting("XRAY: ").at(0), "XRAY:       ka");

  const auto thick = Starting("THIC: ");
  const auto tran = Starting("TRAN: ");
  ASSERT_EQ(thick.size(), tran.size());
  // Density 1: every thickness of the five ranges, 8 + 5 + 6 + 6 + 4.
  EXPECT_EQ(thick[0], "THIC:        1");
  EXPECT_EQ(thick[28], "THIC:      200");
  EXPECT_NEAR(test::NumberIn(tran[0].substr(6)), 0.99005, 5e-5);
  EXPECT_NEAR(test::NumberIn(tran[7].substr(6)), std::exp(-0.08), 5e-5);
  EXPECT_NEAR(test::NumberIn(tran[28].substr(6)), std::exp(-2.0), 5e-5);
  EXPECT_EQ(thick[29], "THIC:        1");  // density 2 begins
  // Density 8: the last thickness printed is 50 um.
  std::size_t lastOfEight = thick.size() - 1;
  EXPECT_EQ(thick[lastOfEight], "THIC:       50");
  EXPECT_NEAR(test::NumberIn(tran[lastOfEight].substr(6)), std::exp(-4.0), 5e-5);
}

// With 5000 cm2/g the 10 um film at density 1 passes e^-5 = .0067: not
// printed, but above .005, so density 2 follows; there no range beyond
// 5 um passes .005 (e^-10) and the report ends.
TEST_F(ZAFRangeTest, TheReportEndsAfterTheFirstDensityWhoseThickFilmsStopTheBeam) {
  PureAluminium(5000);
  ZAFCalculateRanges(macs, analysis, sample);
  EXPECT_EQ(Starting("Xray Transmission Efficiency for density = ").size(), 2u);
  const auto thick = Starting("THIC: ");
  // Density 1: 1 to 8 um (e^-4 = .018 at 8); density 2: 1 to 4 um.
  ASSERT_EQ(thick.size(), 12u);
  EXPECT_EQ(thick[7], "THIC:        8");
  EXPECT_EQ(thick[11], "THIC:        4");
}

// Nine analysed channels take two blocks, 8 and 1, each with its ELEM and
// XRAY rows; a line's coefficient is its own row of the matrix.
TEST_F(ZAFRangeTest, ChannelsComeInBlocksOfEight) {
  std::vector<test::Channel> channels;
  const char* symbols[] = {"Na", "Mg", "Al", "Si", "K", "Ca", "Ti", "Fe", "Mn"};
  for (const char* s : symbols) channels.push_back({s, "ka", 100.0f / 9});
  sample = Sample(channels, 15);
  for (int i = 1; i <= 9; ++i) {
    analysis.WtPercents[i] = 100.0f / 9;
    for (int j = 1; j <= 9; ++j) macs(i, j) = 10.0f * i;
  }
  ZAFCalculateRanges(macs, analysis, sample);
  const auto elements = Starting("ELEM: ");
  ASSERT_GE(elements.size(), 2u);
  EXPECT_EQ(elements[0], "ELEM:       Na      Mg      Al      Si       K      Ca      Ti      Fe");
  EXPECT_EQ(elements[1], "ELEM:       Mn");
  // Channel 9 at 90 cm2/g, 1 um, density 1: e^-.009.
  const auto tran = Starting("TRAN: ");
  bool found = false;
  for (const std::string& t : tran)
    if (t.size() == 14) {
      EXPECT_NEAR(test::NumberIn(t.substr(6)), std::exp(-0.009), 5e-5);
      found = true;
      break;
    }
  EXPECT_TRUE(found);
}

TEST_F(ZAFRangeTest, TheEnginesCoefficientsServeTheRangeOfItsLastSetUp) {
  PureAluminium(0);
  ZAFEngine engine;
  engine.ZAFState.MACs(1, 1) = 100;
  ZAFCalculateRange(engine, analysis, sample);
  const auto tran = Starting("TRAN: ");
  ASSERT_FALSE(tran.empty());
  EXPECT_NEAR(test::NumberIn(tran[0].substr(6)), 0.99005, 5e-5);
}

TEST_F(ZAFRangeTest, RefusesASampleWithoutAnalysedElementsOrConcentrations) {
  struct Case {
    int16_t lastElm;
    float percent;
    const char* message;
  };
  const Case cases[] = {
      {0, 100, "No analyzed elements, enter or load at least one analyzed element"},
      {1, 0, "No analyzed concentrations, calculate the concentrations first and try again"}};
  for (const Case& c : cases) {
    PureAluminium(100);
    sample.LastElm = c.lastElm;
    analysis.WtPercents[1] = c.percent;
    test::ExpectError([&] { ZAFCalculateRanges(macs, analysis, sample); }, "ZAFCalculateRanges",
                      c.message, MsgKind::Warning);
    // The engine's form passes the refusal on under the same name.
    test::ExpectError([&] { ZAFCalculateRange(ZAFEngine{}, analysis, sample); },
                      "ZAFCalculateRanges", c.message, MsgKind::Warning);
  }
  EXPECT_EQ(Starting("Kanaya").size(), 0u);
}

}  // namespace
}  // namespace orvane
