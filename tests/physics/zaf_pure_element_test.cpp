// A pure element is its own standard: every model of every family must
// give correction factors of exactly 1 and a k-ratio of 1, whatever the
// emitter, its line and the beam energy.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"
#include "physics/zaf_fluorescence.h"
#include "physics/zaf_models.h"
#include "physics/zaf_phirhoz.h"
#include "recording_ui.h"
#include "zaf_fixtures.h"

namespace orvane {
namespace {

struct ModelCase {
  std::string name;
  ZAFSelections models;
};
// The selections in force, as a failure report names the case.
void PrintTo(const ModelCase& c, std::ostream* os) {
  const ZAFSelections& m = c.models;
  *os << c.name << " (IMIP " << m.IMIP << ", IBSC " << m.IBSC << ", IPHI " << m.IPHI << ", IZED "
      << m.IZED << ", IBKS " << m.IBKS << ", IABS " << m.IABS << ", IFLU " << m.IFLU << ", IELC "
      << m.IELC << ")";
}

// One case per model of every family, the other selections at the default
// preset (adjusted where a model needs a partner: phi(0) equations are used
// only by the Gaussian absorption models, the phi(rho-z) stopping power only
// with them).
std::vector<ModelCase> AllModels() {
  std::vector<ModelCase> cases;
  auto add = [&](const std::string& name, auto change) {
    ZAFSelections m;
    change(m);
    cases.push_back({name, m});
  };
  for (const auto& m : MipModels())
    add("IMIP" + std::to_string(m.code), [&](ZAFSelections& s) { s.IMIP = m.code; });
  for (const auto& m : BscModels())
    add("IBSC" + std::to_string(m.code), [&](ZAFSelections& s) { s.IBSC = m.code; });
  for (const auto& m : Phi0Models())
    add("IPHI" + std::to_string(m.code), [&](ZAFSelections& s) { s.IPHI = m.code; });
  for (const auto& m : StpModels()) {
    if (m.code == kStoppingNumerical) continue;  // refused, see the refusal tests
    add("IZED" + std::to_string(m.code), [&](ZAFSelections& s) {
      s.IZED = m.code;
      if (m.code == kStoppingPhiRhoZ) s.IABS = 10;
    });
  }
  for (const auto& m : BksModels())
    add("IBKS" + std::to_string(m.code), [&](ZAFSelections& s) { s.IBKS = m.code; });
  for (const auto& m : AbsModels())
    add("IABS" + std::to_string(m.code), [&](ZAFSelections& s) { s.IABS = m.code; });
  for (const auto& m : PhiRhoZModels()) {
    add("IABS" + std::to_string(m.code) + "_IZED6", [&](ZAFSelections& s) {
      s.IABS = m.code;
      s.IZED = kStoppingPhiRhoZ;
      s.IBKS = kBackscatterNone;
    });
  }
  for (const auto& m : FluModels())
    add("IFLU" + std::to_string(m.code), [&](ZAFSelections& s) { s.IFLU = m.code; });
  // The Pouchou-Pichoir preset, and electron-fraction averaging
  add("Preset9", [](ZAFSelections& s) { s = {3, 3, 4, 5, 7, 12, 1, 0}; });
  add("IELC1", [](ZAFSelections& s) { s.IBKS = 2, s.IELC = 1; });
  return cases;
}

class PureElement : public ::testing::TestWithParam<ModelCase> {};

// Runs the pure-element pass and one sample pass at the same composition
// and checks the six factors of element 1. The tolerance is a few 32-bit
// steps: the sample forms reach the same numbers by other roundings (the
// Philibert-Tixier series takes its argument in 32-bit after a difference
// that loses a digit).
void ExpectUnitFactors(ZAFEngine& e) {
  ZAFModelPass(e, kPureMode);
  ZAFModelPass(e, kSampleMode);
  ZAFCompleteAtomicNumber(e.ZAFState, 1);
  const ZAFFactorSet f = ZAFFactors(e.ZAFState, 1);
  for (int k = 1; k <= kZAFFactorCount; ++k) EXPECT_NEAR(f[k], 1.0, 5e-6) << "factor " << k;
  // k = C / total factor
  EXPECT_NEAR(e.ZAFState.Concentrations[1] / f[static_cast<int>(ZAFFactor::Total)], 1.0, 5e-6);
  EXPECT_GE(e.ZAFState.PureAbsorptionFactors[1], 1.0f);
}

TEST_P(PureElement, HasEveryFactorOneForEveryEmitterLineAndBeamEnergy) {
  test::RecordingUI ui;
  for (const test::ElementData& d : test::Emitters()) {
    for (float e0 : {15.0f, 25.0f}) {
      SCOPED_TRACE(std::string(d.symbol) + " line " + std::to_string(d.line) + " at " +
                   std::to_string(e0) + " kV");
      ZAFEngine e;
      e.Models = GetParam().models;
      e.LoadMac = [](int16_t, int16_t, int16_t) { return 100.0f; };
      test::PureElement(e, d, e0);
      ExpectUnitFactors(e);
      // An absent second element must not enter any matrix mean.
      test::PureElementBesideAbsentOxygen(e, d, e0);
      ExpectUnitFactors(e);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, PureElement, ::testing::ValuesIn(AllModels()),
                         [](const auto& info) { return info.param.name; });

TEST(ModelTables, CoverExactlyTheCodesTheirCaptionTablesOffer) {
  auto expectCodes = [](auto table, const ModelNameTable& names) {
    SCOPED_TRACE(names.Selection());
    ASSERT_EQ(static_cast<int>(table.size()), names.Count());
    EXPECT_EQ(table.front().code, names.First());
    EXPECT_EQ(table.back().code, names.Last());
  };
  expectCodes(MipModels(), IonizationPotentialNames);
  expectCodes(BscModels(), BackscatterCoefficientNames);
  expectCodes(Phi0Models(), PhiEquationNames);
  expectCodes(StpModels(), StoppingPowerNames);
  expectCodes(BksModels(), BackscatterNames);
  expectCodes(AbsModels(), AbsorptionNames);
  expectCodes(FluModels(), FluorescenceNames);
}

}  // namespace
}  // namespace orvane
