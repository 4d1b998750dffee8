// Characteristic fluorescence against a hand calculation of Reed's
// formula, and the rules that decide which line excites which.
//
// Reference case: Fe Ka (edge 7.112 keV) in Fe-Cu 50:50 at 20 kV and 40
// degrees, excited by Cu Ka (8.048 keV from the K edge 8.979 keV, yield
// 0.445, Bambynek et al. 1972). Coefficients (cm2/g): Fe Ka in Fe 71.4, in
// Cu 94.9; Cu Ka in Fe 302, in Cu 52.4.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error.h"
#include "common/log.h"
#include "physics/zaf_fluorescence.h"
#include "physics/zaf_models.h"
#include "recording_ui.h"
#include "zaf_fixtures.h"

namespace orvane {
namespace {

class FeCu : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().LogBuffer.clear();
    Log().WindowHeld.clear();
    test::LoadSymbols();
    ZAFInitZAF(e);
    ZAFRecord& s = e.ZAFState;
    s.ElementCount = s.MatrixElementCount = 2;
    test::PutElement(s, 1, test::Emitters()[2], 20.0f);  // Fe Ka
    test::PutElement(s, 2, test::Emitters()[0], 20.0f);  // Cu Ka
    s.MACs(1, 1) = 71.4f;
    s.MACs(1, 2) = 94.9f;
    s.MACs(2, 1) = 302.0f;
    s.MACs(2, 2) = 52.4f;
    s.FluorescenceYields(kLineKa, 2) = 0.445f;
    s.Concentrations[1] = s.Concentrations[2] = 0.5f;
    e.LoadMac = [this](int16_t k, int16_t l, int16_t i) {
      ++loads;
      return missingMac ? 0.0f : e.ZAFState.MACs(k, i) * (l == kLineKa ? 1.0f : 5.0f);
    };
  }
  float Ratio(int16_t iflu, int j = 1) {
    e.Models.IFLU = iflu;
    ZAFFlu(e, kPureMode);
    ZAFFlu(e, kSampleMode);
    return e.ZAFState.FluorescenceRatios[j];
  }
  std::string LogText() const { return ui.log + Log().WindowHeld + Log().LogBuffer; }

  test::RecordingUI ui;
  ZAFEngine e;
  int loads = 0;
  bool missingMac = false;
};

TEST_F(FeCu, RatioOfEveryVariantByHand) {
  // u = (2.2274 - 1) / (2.8121 - 1) = 0.67733, jump factor 0.87722,
  // Q = ln(1 + H) / H + ln(1 + sigma) / sigma = 0.92517
  EXPECT_NEAR(Ratio(1), 0.0729728, 2e-7);  // 1.87 u^3.19 (u above 2/3)
  EXPECT_NEAR(Ratio(2), 0.0705512, 2e-7);  // u^1.67
  EXPECT_NEAR(Ratio(3), 0.0705512, 2e-7);
  EXPECT_NEAR(Ratio(4), 0.0686836, 2e-7);             // (Uk ln Uk - Uk + 1) / (U0 ln U0 - U0 + 1)
  EXPECT_EQ(e.ZAFState.FluorescenceRatios[2], 0.0f);  // Fe Ka lies below the Cu K edge
  EXPECT_EQ(e.Work.FluTyp(1, 2), 1);
  EXPECT_FLOAT_EQ(e.Work.LinWt(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(e.Work.FluYld(1, 2), 0.445f);
  EXPECT_EQ(loads, 0);  // Cu's own line: the coefficients are the matrix's
}

TEST_F(FeCu, AnAbsentElementGetsItsInfinitelyDiluteRatio) {
  e.ZAFState.Concentrations[1] = 0.0f;
  e.ZAFState.Concentrations[2] = 1.0f;
  e.ZAFState.FluorescenceRatios[1] = 5.0f;  // left from an earlier pass
  EXPECT_NEAR(Ratio(1), 0.2924706, 1e-6);
}

TEST_F(FeCu, JtaIntensityTakesItsSecondFormFromTwoThirds) {
  const auto& jta = FluModels()[0];
  EXPECT_NEAR(jta.intensityFactor(2.0 / 3.0, 0, 0), 0.5129919, 1e-7);  // 1.87 u^3.19
  EXPECT_NEAR(jta.intensityFactor(0.6666, 0, 0), std::pow(0.6666, 1.59), 1e-12);
}

TEST_F(FeCu, ALineExactlyAtTheEdgeDoesNotExciteButOneExactlyTheWindowAboveDoes) {
  e.ZAFState.LineEnergies(kLineKa, 2) = 7.112f;
  EXPECT_EQ(Ratio(1), 0.0f);
  EXPECT_EQ(e.Work.FluTyp(1, 2), 0);
  e.ZAFState.LineEnergies(kLineKa, 2) = 7.112f + 5.0f;
  EXPECT_GT(Ratio(1), 0.0f);
  e.ZAFState.LineEnergies(kLineKa, 2) = 7.112f + 5.001f;
  EXPECT_EQ(Ratio(1), 0.0f);
}

TEST_F(FeCu, AnExciterWhoseEdgeTheBeamCannotIoniseExcitesNothing) {
  e.ZAFState.KiloVolts[1] = 8.9f;  // below the Cu K edge
  e.ZAFState.Overvoltages[1] = 8.9f / 7.112f;
  EXPECT_EQ(Ratio(1), 0.0f);
}

TEST_F(FeCu, BetaLinesNeitherReceiveNorGiveFluorescence) {
  e.ZAFState.XrayIndexes[2] = kLineKb;  // Cu measured on Kb excites nothing
  EXPECT_EQ(Ratio(1), 0.0f);
  e.ZAFState.XrayIndexes[2] = kLineKa;
  e.ZAFState.XrayIndexes[1] = kLineKb;  // Fe Kb gets no ratio
  e.ZAFState.FluorescenceRatios[1] = 5.0f;
  EXPECT_EQ(Ratio(1), 0.0f);
}

TEST_F(FeCu, AZeroEdgeOfTheExciterIsLoggedAndSkipped) {
  e.ZAFState.EdgeEnergies(kEdgeK, 2) = 0.0f;
  EXPECT_EQ(Ratio(1), 0.0f);
  EXPECT_NE(LogText().find("WARNING in ZAFFlu- Cu  k absorption edge is zero"), std::string::npos)
      << LogText();
}

TEST_F(FeCu, AnotherLineOfTheExciterTakesItsCoefficientsFromTheLoader) {
  e.ZAFState.XrayIndexes[2] = kLineLa;  // Cu analysed on La; its Ka still excites Fe
  EXPECT_NEAR(Ratio(1), 0.0729728, 2e-7);
  EXPECT_EQ(loads, 2);  // Cu Ka in Fe and in Cu
}

TEST_F(FeCu, AMissingCoefficientDropsTheExcitationWithAVerboseWarning) {
  e.ZAFState.XrayIndexes[2] = kLineLa;
  missingMac = true;
  Log().VerboseDebugMode = kTrue;
  const float ratio = Ratio(1);
  Log().VerboseDebugMode = kFalse;
  EXPECT_EQ(ratio, 0.0f);
  EXPECT_EQ(e.Work.FluTyp(1, 2), 0);
  EXPECT_EQ(e.Work.MACFlu[kLineKa](1, 2), 1.0f);
  EXPECT_NE(LogText().find("WARNING in ZAFFlu- MAC not loaded for Cu ka in Fe, fluorescence "
                           "contribution will not be calculated for this line."),
            std::string::npos)
      << LogText();
  EXPECT_NE(LogText().find("WARNING in ZAFFLU- the ka line of Fe is excited by the ka line of Cu"),
            std::string::npos);
}

TEST_F(FeCu, DebugModeListsEveryExcitingPairUnderAHeader) {
  Log().DebugMode = kTrue;
  Ratio(1);
  Log().DebugMode = kFalse;
  const std::string log = LogText();
  EXPECT_NE(log.find("           FluTyp   LinWt  FluYld  JmpFac    MACSmp  FluRay    MACFlu"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Fe ka by Cu,    1"), std::string::npos) << log;
}

// What mode 0 cannot compute of the set-up fails where the ratio needs it,
// in mode 1, under the fluorescence's name; a value no excitation needs
// fails nowhere.
TEST_F(FeCu, AFaultOfTheSetUpsValuesStopsTheRatioAndNotTheTables) {
  ZAFRecord& s = e.ZAFState;
  const ZAFRecord set = s;
  struct Fault {
    const char* what;
    void (*apply)(ZAFRecord&);
  };
  const Fault faults[] = {
      {"U0 of exactly 1 (u divides by 0)", [](ZAFRecord& r) { r.Overvoltages[1] = 1.0f; }},
      {"copper without atomic weight (A(Fe) / A(Cu))",
       [](ZAFRecord& r) { r.AtomicWeights[2] = 0.0f; }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    s = set;
    fault.apply(s);
    e.Models.IFLU = 1;
    EXPECT_NO_THROW(ZAFFlu(e, kPureMode));
    EXPECT_EQ(e.Work.FluTyp(1, 2), 1);
    try {
      ZAFFlu(e, kSampleMode);
      ADD_FAILURE() << "the ratio was computed";
    } catch (const OrvaneError& error) {
      EXPECT_EQ(error.Procedure(), "ZAFFlu");
      EXPECT_EQ(error.Text(), "Division by zero");
    }
  }
  // E0 at iron's own edge: E0^1.65 - Ec^1.65 is 0, but the Cu K edge then
  // lies above the beam and nothing excites iron.
  s = set;
  s.KiloVolts[1] = s.CriticalEnergies[1];
  s.KiloVolts[2] = s.CriticalEnergies[1];
  EXPECT_EQ(Ratio(1), 0.0f);
  EXPECT_EQ(e.Work.FluTyp(1, 2), 0);
}

// Si Ka (edge 1.839 keV) beside Au, whose Ma (2.123 keV, M5 2.206 keV) lies
// within the window and whose La (9.713 keV) does not.
class SiAu : public FeCu {
 protected:
  void SetUp() override {
    FeCu::SetUp();
    ZAFRecord& s = e.ZAFState;
    test::PutElement(s, 1, test::Emitters()[4], 20.0f);  // Si Ka
    test::PutElement(s, 2, test::Emitters()[6], 20.0f);  // Au Ma
    s.MACs(1, 2) = 2000.0f;
    s.MACs(2, 1) = 2700.0f;
    s.FluorescenceYields(kLineMa, 2) = 0.03f;
  }
};

TEST_F(SiAu, MLinesExciteExceptUnderTheOriginalReed) {
  for (int16_t iflu : {1, 3, 4}) {
    EXPECT_GT(Ratio(iflu), 0.0f) << iflu;
    EXPECT_EQ(e.Work.FluTyp(1, 2), kLineMa);
    EXPECT_FLOAT_EQ(e.Work.LinWt(1, 2), 3.0f);  // Ka by Ma
    EXPECT_FLOAT_EQ(e.Work.FluYld(1, 2), 0.03f);
  }
  EXPECT_EQ(Ratio(2), 0.0f);
  EXPECT_EQ(e.Work.FluTyp(1, 2), 0);
}

TEST_F(SiAu, OfTwoQualifyingLinesTheLaterOneStays) {
  // put Au's La within the window above Si's K edge too
  e.ZAFState.LineEnergies(kLineLa, 2) = 3.0f;
  e.ZAFState.EdgeEnergies(kEdgeL3, 2) = 11.919f;
  e.ZAFState.FluorescenceYields(kLineLa, 2) = 0.3f;
  e.Models.IFLU = 1;
  ZAFFlu(e, kPureMode);
  EXPECT_EQ(e.Work.FluTyp(1, 2), kLineMa);  // Ma after La
  e.Models.IFLU = 2;                        // without M lines La is the last
  ZAFFlu(e, kPureMode);
  EXPECT_EQ(e.Work.FluTyp(1, 2), kLineLa);
  EXPECT_FLOAT_EQ(e.Work.LinWt(1, 2), 4.2f);
  EXPECT_FLOAT_EQ(e.Work.FluYld(1, 2), 0.3f);
}

TEST(FluorescenceTypes, CodeTheAnalysedLineAndTheExcitingLine) {
  ZAFEngine e;
  test::RecordingUI ui;
  // Au La (edge L3 11.919 keV) excited by a Ka line at 12.5 keV
  ZAFRecord& s = e.ZAFState;
  s.ElementCount = s.MatrixElementCount = 2;
  test::PutElement(s, 1, test::Emitters()[5], 25.0f);
  test::PutElement(s, 2, {"Se", 34, 78.96f, kLineKa, 12.5f, 12.658f, 100.0f}, 25.0f);
  s.MACs(2, 1) = 150.0f;
  e.Models.IFLU = 1;
  ZAFFlu(e, kPureMode);
  EXPECT_EQ(e.Work.FluTyp(1, 2), 1 + 6 * (kLineLa - 1));  // type 13
  EXPECT_FLOAT_EQ(e.Work.LinWt(1, 2), 0.24f);
  // L jump factor 0.95478 - 0.00259 Z
  EXPECT_NEAR(e.Work.JmpFac[1], 0.95478 - 0.00259 * 79, 1e-6);
}

}  // namespace
}  // namespace orvane
