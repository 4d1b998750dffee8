// Values of the atomic-number models against hand calculations from the
// published formulas (Cu Ka in Cu at 20 kV unless stated: Ec 8.979 keV,
// U0 2.2274), and their switch points.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/zaf_atomic_number.h"
#include "physics/zaf_models.h"
#include "recording_ui.h"
#include "zaf_fixtures.h"

namespace orvane {
namespace {

double MipEV(int code, double z, double branchZ) {
  return MipModels()[static_cast<std::size_t>(code - 1)].ionization_eV(z, branchZ);
}

TEST(MeanIonizationPotential, OfCopperByEveryModel) {
  // J of Z = 29 in eV, each formula evaluated by hand
  const double expected[] = {
      313.8932,  // Berger-Seltzer: 9.76 x 29 + 58.5 x 29^-0.19
      377.1460,  // Duncumb-Da Casa
      309.2045,  // Ruste-Zeller: 29 (10.04 + 8.25 exp(-29 / 11.22))
      313.8809,  // Springer
      333.5,     // Wilson: 11.5 x 29
      307.78,    // Heinrich: 29 x 9.94 + 19.52
      391.5,     // Bloch: 13.5 x 29
      313.8809,  // Armstrong below Z 30: Springer
      313.8932,  // Joy from Z 13: Berger-Seltzer
  };
  for (int code = 1; code <= 9; ++code) {
    EXPECT_NEAR(MipEV(code, 29, 29), expected[code - 1], 1e-3) << "IMIP " << code;
  }
}

TEST(MeanIonizationPotential, SplitModelsSwitchAtTheirAtomicNumbers) {
  EXPECT_NEAR(MipEV(8, 29, 29), 313.8809, 1e-3);  // Springer
  EXPECT_NEAR(MipEV(8, 30, 30), 323.4551, 1e-3);  // Berger-Seltzer from 30
  EXPECT_NEAR(MipEV(9, 12, 12), 138.0, 1e-3);     // Wilson
  EXPECT_NEAR(MipEV(9, 13, 13), 162.8141, 1e-3);  // Berger-Seltzer from 13
}

TEST(MeanIonizationPotential, OfAMeanZTakesTheBranchOfTheEmitter) {
  ZAFEngine e;
  test::PureElement(e, test::Emitters()[0], 20.0f);  // Cu
  e.Models.IMIP = 8;
  // the Cu emitter (Z 29) keeps the Springer branch at a mean Z above 30
  EXPECT_NEAR(ZAFMip2(e, 1, 29.5f), 0.3194164, 1e-6);
  EXPECT_NEAR(ZAFMip2(e, 1, 30.5f), 0.3305271, 1e-6);
  // a Zn emitter takes Berger-Seltzer at a mean Z below 30
  e.ZAFState.AtomicNumbers[1] = 30.0f;
  EXPECT_NEAR(ZAFMip2(e, 1, 29.5f), 0.3186732, 1e-6);
}

TEST(MeanIonizationPotential, OfTheSampleIsTheBetheLogarithmicMean) {
  ZAFEngine e;
  test::PureElement(e, test::Emitters()[0], 20.0f);
  ZAFRecord& s = e.ZAFState;
  s.ElementCount = s.MatrixElementCount = 2;
  test::PutElement(s, 2, test::Emitters()[2], 20.0f);  // Fe
  s.Concentrations[1] = s.Concentrations[2] = 0.5f;
  e.Models.IMIP = 1;
  ZAFMip(e, kPureMode);
  EXPECT_NEAR(e.Work.IonizationPotentials[2], 0.2852600, 1e-6);
  ZAFMip(e, kSampleMode);
  // exp((0.5 x 29/63.546 ln J_Cu + 0.5 x 26/55.845 ln J_Fe) / sum)
  EXPECT_NEAR(e.Work.SampleZOverA, 0.4609683, 1e-6);
  EXPECT_NEAR(e.Work.SampleIonizationPotential, 0.2990914, 1e-6);
}

double Eta(int code, double z, double e0) {
  return BscModels()[static_cast<std::size_t>(code - 1)].eta(z, e0);
}

TEST(BackscatterCoefficient, OfCopperAt20kVByEveryModel) {
  EXPECT_NEAR(Eta(1, 29, 20), 0.3121152, 1e-6);  // Heinrich, 16 to 21 kV fit
  EXPECT_NEAR(Eta(2, 29, 20), 0.3078667, 1e-6);  // Love-Scott: eta20
  EXPECT_NEAR(Eta(3, 29, 20), 0.3087005, 1e-6);  // Pouchou-Pichoir
  EXPECT_NEAR(Eta(4, 29, 20), 0.3034423, 1e-6);  // Hungler-Kuchler
  EXPECT_NEAR(Eta(2, 29, 15), 0.3110973, 1e-6);  // Love-Scott: energy term
}

TEST(BackscatterCoefficient, HeinrichSwitchesItsFitAt11And16And21kV) {
  EXPECT_NEAR(Eta(1, 29, 10.99), 0.3169247, 1e-6);
  EXPECT_NEAR(Eta(1, 29, 11.0), 0.3145220, 1e-6);
  EXPECT_NEAR(Eta(1, 29, 15.99), 0.3145220, 1e-6);
  EXPECT_NEAR(Eta(1, 29, 16.0), 0.3121152, 1e-6);
  EXPECT_NEAR(Eta(1, 29, 20.99), 0.3121152, 1e-6);
  EXPECT_NEAR(Eta(1, 29, 21.0), 0.3018353, 1e-6);
}

TEST(BackscatterCoefficient, HeinrichKeepsTheLightestElementsPositive) {
  EXPECT_NEAR(Eta(1, 1, 10.0), 0.0041627, 1e-7);
  EXPECT_EQ(Eta(1, 1, 15.0), 1e-6);  // fit -0.00106
  EXPECT_EQ(Eta(1, 1, 25.0), 1e-6);  // fit -0.00648
}

TEST(ZAFFNLint, IsTheExponentialIntegralOfLnX) {
  // Ei(1), Ei(2), Ei(-1): Abramowitz and Stegun (1964), table 5.1; the
  // series stops at a change below 5e-5
  EXPECT_NEAR(ZAFFNLint(static_cast<float>(std::exp(1.0))), 1.895117816, 1e-5);
  EXPECT_NEAR(ZAFFNLint(static_cast<float>(std::exp(2.0))), 4.954234356, 1e-5);
  EXPECT_NEAR(ZAFFNLint(static_cast<float>(std::exp(-1.0))), -0.219383934, 1e-5);
}

TEST(ZAFFNLint, OfOneIsTheLogarithmOfZero) {
  try {
    ZAFFNLint(1.0f);
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "ZAFFNLint");
    EXPECT_EQ(e.Text(), "Invalid procedure call or argument");
  }
}

// Cu Ka in pure Cu at 20 kV after the atomic-number models of mode 0.
class CopperAt20kV : public ::testing::Test {
 protected:
  void Run(int16_t ized, int16_t ibks, int16_t ibsc = 3) {
    test::PureElement(e, test::Emitters()[0], 20.0f);
    e.Models.IMIP = 1;  // J = 0.3138932 keV
    e.Models.IBSC = ibsc;
    e.Models.IZED = ized;
    e.Models.IBKS = ibks;
    ZAFBsc(e, kPureMode);
    ZAFMip(e, kPureMode);
    ZAFStp(e, kPureMode);
    ZAFBks(e, kPureMode);
  }
  test::RecordingUI ui;
  ZAFEngine e;
};

TEST_F(CopperAt20kV, StoppingPowerByEveryModelThatHasEquations) {
  const struct {
    int16_t ized;
    double s;
  } cases[] = {
      {1, 0.1255341},  // Duncumb-Reed: 2 Z / (A (E0 + Ec)) ln(583 (E0 + Ec) / J)
      {2, 3.335518},   // Philibert-Tixier with Ei from the series
      {4, 0.2143115},  // Love-Scott
      {5, 827.2785},   // Pouchou-Pichoir, m 0.86, shell factor 0.267988
  };
  for (const auto& c : cases) {
    Run(c.ized, 4);
    EXPECT_NEAR(e.ZAFState.StoppingPowers(1, 1), c.s, c.s * 2e-6) << "IZED " << c.ized;
  }
}

TEST_F(CopperAt20kV, BackscatterFactorByEveryModelAgreesWithinAFewPercent) {
  // R of Cu at U0 2.23 by hand; the published models scatter 0.85 to 0.90
  const struct {
    int16_t ibks;
    double r;
  } cases[] = {
      {1, 0.8843604},  // Duncumb-Reed FRAME-I
      {2, 0.8821269},  // COR-II
      {3, 0.8814789},  // COR-II, Heinrich's atomic-weight form
      {4, 0.8994253},  // Love-Scott, eta 0.3087
      {5, 0.8467678},  // Myklebust
      {7, 0.8907108},  // Pouchou-Pichoir, eta 0.3087
      {8, 0.8937991},  // August-Razka-Wernisch
      {9, 0.8841333},  // Springer
  };
  for (const auto& c : cases) {
    Run(4, c.ibks);
    EXPECT_NEAR(e.ZAFState.BackscatterFactors(1, 1), c.r, 2e-6) << "IBKS " << c.ibks;
  }
}

TEST_F(CopperAt20kV, PouchouPichoirShellConstantsFollowTheLine) {
  // K: m = 0.86 + 0.12 exp(-Z^2 / 25); L: 0.82; M: 0.78
  EXPECT_NEAR(PapShellConstants(29, kLineKa).m, 0.86, 1e-9);
  EXPECT_NEAR(PapShellConstants(6, kLineKa).m, 0.86 + 0.12 * std::exp(-36.0 / 25.0), 1e-9);
  EXPECT_EQ(PapShellConstants(79, kLineLa).m, 0.82);
  EXPECT_EQ(PapShellConstants(79, kLineMb).m, 0.78);
  // the K-shell weight 1 - zK: 1 below Z 12, the polynomial to 33, 0.86 above
  const double c11 = std::exp(2.373 * std::log(11.0) - 8.902);
  EXPECT_NEAR(PapShellConstants(11, kLineKa).shellFactor, 0.38 * c11 * 2, 1e-12);
  const double c40 = std::exp(2.373 * std::log(40.0) - 8.902);
  EXPECT_NEAR(PapShellConstants(40, kLineKa).shellFactor, 0.38 * c40 * 0.86 * 2, 1e-12);
  EXPECT_NEAR(PapShellConstants(29, kLineKa).shellFactor, 0.267988, 1e-6);
}

TEST(BackscatterFactor, FrameIHoldsItsCubicsAtOvervoltage10AndStaysWithinZeroAndOne) {
  // R = b - c ln(d Z + 25) by hand, b, c, d at min(U0, 10)
  const struct {
    double u0, z, r;
  } cases[] = {
      {10.0, 13, 0.9026145},           // the last overvoltage the cubics serve
      {20.0 / 1.5596, 13, 0.9026145},  // Al Ka at 20 kV: the cubics alone give 0.7533
      {30.0 / 1.5596, 79, 0.6123766},  // the cubics alone give -5.716
      {25.0, 92, 0.5752302},           // the cubics alone give -21.74
      {12.0, 29, 0.8078411},
      {1.05, 1, 1.0},  // the formula gives 1.0354
      {1.5, 1, 1.0},   // 1.0290
      {1.2, 4, 1.0},   // 1.0233
  };
  for (const auto& c : cases)
    EXPECT_NEAR(FrameBackscatterFactor(c.u0, c.z), c.r, 1e-7) << c.u0 << " " << c.z;
}

TEST(BackscatterFactor, FrameIOfAlKaInAlAndAuAt30kVHasNoNegativeFactor) {
  ZAFEngine e;
  test::RecordingUI ui;
  test::PureElement(e, test::Emitters()[3], 30.0f);  // Al Ka, U0 19.24
  ZAFRecord& s = e.ZAFState;
  s.ElementCount = s.MatrixElementCount = 2;
  test::PutElement(s, 2, test::Emitters()[5], 30.0f);  // Au
  s.Concentrations[1] = s.Concentrations[2] = 0.5f;
  e.Models.IBKS = 1;
  ZAFBks(e, kPureMode);
  EXPECT_NEAR(s.BackscatterFactors(1, 1), 0.9026145, 1e-6);
  EXPECT_NEAR(s.BackscatterFactors(1, 2), 0.6123766, 1e-6);
  ZAFBks(e, kSampleMode);
  EXPECT_NEAR(s.BackscatterCorrections[1], 0.5 * 0.9026145 + 0.5 * 0.6123766, 1e-6);
}

TEST(BackscatterFactor, OfTheSampleUsesElectronFractionsOnlyWithIELC1) {
  ZAFEngine e;
  test::RecordingUI ui;
  test::PureElement(e, test::Emitters()[0], 20.0f);  // Cu
  ZAFRecord& s = e.ZAFState;
  s.ElementCount = s.MatrixElementCount = 2;
  test::PutElement(s, 2, test::Emitters()[3], 20.0f);  // Al
  s.Concentrations[1] = s.Concentrations[2] = 0.5f;
  e.Models.IBKS = 1;
  ZAFBks(e, kPureMode);
  const double r1 = s.BackscatterFactors(1, 1), r2 = s.BackscatterFactors(1, 2);
  ZAFBks(e, kSampleMode);
  EXPECT_NEAR(s.BackscatterCorrections[1], 0.5 * r1 + 0.5 * r2, 1e-6);
  e.Models.IELC = 1;
  ZAFBks(e, kSampleMode);
  // Z^0.85 C / A normalised: Cu 0.4564607, Al 0.5435393
  EXPECT_NEAR(s.BackscatterCorrections[1], 0.4564607 * r1 + 0.5435393 * r2, 1e-6);
  e.Models.IELC = 2;  // any other value: mass fractions
  ZAFBks(e, kSampleMode);
  EXPECT_NEAR(s.BackscatterCorrections[1], 0.5 * r1 + 0.5 * r2, 1e-6);
  e.Models.IELC = 1;
  e.Models.IBKS = 7;  // not a matrix mean: IELC does not apply
  ZAFBsc(e, kPureMode);
  ZAFBsc(e, kSampleMode);
  ZAFBks(e, kPureMode);
  ZAFBks(e, kSampleMode);
  EXPECT_NEAR(s.BackscatterCorrections[1],
              PapBackscatterFactor(e.Work.SampleBackscatterCoefficients[1], s.Overvoltages[1]),
              1e-6);
}

TEST(StoppingPower, OfASampleByEveryModelThatHasASampleForm) {
  // Cu Ka in Cu-Al 50:50 at 20 kV, J Berger-Seltzer: Bethe mean J 0.224064
  // keV, Z / A 0.469083
  const struct {
    int16_t ized;
    double s;
  } cases[] = {
      {1, 0.1399471},  // Duncumb-Reed: the mass-weighted row
      {2, 3.713246},   // Philibert-Tixier: ln W averaged with C Z / A
      {4, 0.2400337},  // Love-Scott at the sample's J and Z / A
  };
  for (const auto& c : cases) {
    test::RecordingUI ui;
    ZAFEngine e;
    e.Models.IMIP = 1;
    e.Models.IZED = c.ized;
    test::PureElementBesideAbsentOxygen(e, test::Emitters()[0], 20.0f);
    ZAFRecord& s = e.ZAFState;
    test::PutElement(s, 2, {"Al", 13, 26.982f, kLineSpecified, 0, 0, 0}, 20.0f);
    s.Concentrations[1] = s.Concentrations[2] = 0.5f;
    ZAFModelPass(e, kPureMode);
    ZAFModelPass(e, kSampleMode);
    EXPECT_NEAR(s.StoppingPowerCorrections[1], c.s, c.s * 3e-6) << "IZED " << c.ized;
  }
}

TEST(StoppingPower, OfTheSampleIsZeroForAnElementWithoutALine) {
  ZAFEngine e;
  test::PureElementBesideAbsentOxygen(e, test::Emitters()[0], 20.0f);
  e.ZAFState.StoppingPowerCorrections[2] = 7.0f;
  ZAFModelPass(e, kPureMode);
  ZAFModelPass(e, kSampleMode);
  EXPECT_EQ(e.ZAFState.StoppingPowerCorrections[2], 0.0f);
}

}  // namespace
}  // namespace orvane
