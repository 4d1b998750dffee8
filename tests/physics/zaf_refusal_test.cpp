// Selections the models refuse, with their exact messages, and the models
// that are only named.
#include <gtest/gtest.h>

#include <string>

#include "common/log.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"
#include "physics/zaf_fluorescence.h"
#include "physics/zaf_models.h"
#include "physics/zaf_phirhoz.h"
#include "recording_ui.h"
#include "zaf_fixtures.h"

namespace orvane {
namespace {

// Checks that bad model codes are turned down with the right procedure name, text and kind, both
// by the up-front selection check and by the model operations themselves. Refused calls run inside
// Caught, which turns the thrown error into a value, and ExpectWarning compares its three parts.
// The later tests share a fixture that prepares pure copper at 20 kV, then change the selections
// or the state and run a pass or a single operation. Pure mode runs before sample mode wherever
// both are used.
const test::ElementData& CuKa() { return test::Emitters()[0]; }

// Returns the error by value, so it outlives the handler. When fn throws nothing, the failure is
// recorded without ending the test, and an empty error goes back so that the caller's comparisons
// still run. Exceptions of other types pass through to the test framework.
template <class Fn>
OrvaneError Caught(Fn fn) {
  try {
    fn();
  } catch (const OrvaneError& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return OrvaneError("", "");
}

void ExpectWarning(const OrvaneError& e, const std::string& title, const std::string& text) {
  EXPECT_EQ(e.Procedure(), title);
  EXPECT_EQ(e.Text(), text);
  EXPECT_EQ(e.Kind(), MsgKind::Warning);
}

TEST(ZAFCheckSelections, AcceptsEveryPreset) {
  // The rows are filled by position, so reordering the fields of ZAFSelections would silently
  // change what each preset means. The sixth number is the absorption code.
  const ZAFSelections presets[] = {
      {1, 2, 2, 4, 4, 9, 1, 0},  {2, 1, 5, 1, 1, 1, 1, 0},  {1, 1, 5, 1, 2, 1, 1, 0},
      {1, 2, 2, 4, 4, 4, 1, 0},  {1, 2, 2, 4, 4, 6, 1, 0},  {5, 1, 7, 6, 0, 14, 1, 0},
      {3, 2, 2, 6, 0, 10, 1, 0}, {3, 3, 4, 5, 7, 15, 1, 0}, {3, 3, 4, 5, 7, 12, 1, 0},
      {3, 3, 4, 5, 7, 13, 1, 0},
  };
  for (const ZAFSelections& p : presets) EXPECT_NO_THROW(ZAFCheckSelections(p, "ZAFSetZAF"));
}

TEST(ZAFCheckSelections, RefusesACodeOutsideItsTableNamingTheSelectionAndTheCode) {
  struct Case {
    // A pointer to member lets one loop spoil a different field in each case.
    int16_t ZAFSelections::*field;
    int16_t code;
    const char* text;
  } cases[] = {
      {&ZAFSelections::IMIP, 10, "Invalid IMIP selection 10"},
      {&ZAFSelections::IMIP, 0, "Invalid IMIP selection 0"},
      {&ZAFSelections::IBSC, 5, "Invalid IBSC selection 5"},
      {&ZAFSelections::IPHI, 8, "Invalid IPHI selection 8"},
      {&ZAFSelections::IZED, 7, "Invalid IZED selection 7"},
      {&ZAFSelections::IBKS, -1, "Invalid IBKS selection-1"},
      {&ZAFSelections::IBKS, 10, "Invalid IBKS selection 10"},
      {&ZAFSelections::IABS, 16, "Invalid IABS selection 16"},
      {&ZAFSelections::IFLU, 5, "Invalid IFLU selection 5"},
  };
  // Each case starts from a fresh default selection and changes one field, so the message can only
  // concern that field. This relies on the defaults passing the check. The number in the text has
  // a sign column: 10 gives "selection 10", while -1 puts its minus where the blank was.
  for (const Case& c : cases) {
    ZAFSelections m;
    m.*c.field = c.code;
    ExpectWarning(Caught([&] { ZAFCheckSelections(m, "ZAFStd"); }), "ZAFStd", c.text);
  }
}

TEST(ZAFCheckSelections, RefusesTheNumericalIntegrationStoppingPower) {
  ZAFSelections m;
  m.IZED = kStoppingNumerical;
  ExpectWarning(Caught([&] { ZAFCheckSelections(m, "ZAFSetZAF"); }), "ZAFSetZAF",
                "Stopping Power (Numerical Integration) is not implemented, please select another "
                "stopping power correction");
}

TEST(ZAFCheckSelections, RefusesThePhiRhoZStoppingPowerWithANonGaussianAbsorption) {
  // Runs through absorption codes 1 to 15; 16 is already outside the table. The expected text
  // takes its model name from AbsorptionNames, indexed directly by the code.
  for (int16_t iabs = 1; iabs <= 15; ++iabs) {
    ZAFSelections m;
    m.IZED = kStoppingPhiRhoZ;
    m.IABS = iabs;
    if (IsGaussianPhiRhoZ(iabs)) {
      EXPECT_NO_THROW(ZAFCheckSelections(m, "ZAFSetZAF")) << iabs;
      continue;
    }
    ExpectWarning(Caught([&] { ZAFCheckSelections(m, "ZAFSetZAF"); }), "ZAFSetZAF",
                  "Stopping Power of Phi(pz) Integration cannot be used with " +
                      AbsorptionNames[iabs] +
                      ", please select a Gaussian phi(pz) absorption correction");
  }
}

class ModelRun : public ::testing::Test {
 protected:
  // The log is shared by the whole process, so both of its text stores are emptied first;
  // otherwise a note left by an earlier test could be found here.
  void SetUp() override {
    Log().LogBuffer.clear();
    Log().WindowHeld.clear();
    test::LoadSymbols();
    // A constant coefficient for every request keeps these tests independent of any coefficient
    // table.
    engine.LoadMac = [](int16_t, int16_t, int16_t) { return 100.0f; };
    test::PureElement(engine, CuKa(), 20.0f);
  }
  test::RecordingUI ui;
  ZAFEngine engine;
};

TEST_F(ModelRun, StoppingPowerRefusesTheNumericalIntegrationItself) {
  engine.Models.IZED = kStoppingNumerical;
  // Calls the operations directly, without ZAFCheckSelections, so the refusal must come from
  // ZAFStp. The first two calls stand outside Caught and therefore must not throw.
  ZAFBsc(engine, kPureMode);
  ZAFMip(engine, kPureMode);
  ExpectWarning(Caught([&] { ZAFStp(engine, kPureMode); }), "ZAFStp", kStoppingPowerNotImplemented);
}

TEST_F(ModelRun, StoppingPowerFromTheAreasRefusesAnAbsorptionWithoutThem) {
  engine.Models.IZED = kStoppingPhiRhoZ;
  engine.Models.IABS = 1;
  // The whole pass is run, yet the title expected is ZAFStp, the operation that finds the
  // conflict.
  ExpectWarning(Caught([&] { ZAFModelPass(engine, kPureMode); }), "ZAFStp",
                "Stopping Power of Phi(pz) Integration cannot be used with Absorption of "
                "Philibert (FRAME), please select a Gaussian phi(pz) absorption correction");
}

TEST_F(ModelRun, ModelOperationsRefuseACodeOutsideTheirTable) {
  engine.Models.IABS = 0;
  ExpectWarning(Caught([&] { ZAFAbs(engine, kPureMode); }), "ZAFAbs", "Invalid IABS selection 0");
  engine.Models.IFLU = 9;
  ExpectWarning(Caught([&] { ZAFFlu(engine, kPureMode); }), "ZAFFlu", "Invalid IFLU selection 9");
}

TEST_F(ModelRun, BackscatterModelsThatComputeNothingGiveROfOne) {
  for (int16_t ibks : {kBackscatterNone, kBackscatterMyklebustFiori}) {
    engine.Models.IBKS = ibks;
    ZAFModelPass(engine, kPureMode);
    ZAFModelPass(engine, kSampleMode);
    EXPECT_EQ(engine.ZAFState.BackscatterFactors(1, 1), 1.0f);
    EXPECT_EQ(engine.ZAFState.BackscatterCorrections[1], 1.0f);
  }
}

TEST_F(ModelRun, TheNamedOnlyBackscatterNotesItselfOncePerSetUp) {
  engine.Models.IBKS = kBackscatterMyklebustFiori;
  ZAFModelPass(engine, kPureMode);
  ZAFModelPass(engine, kSampleMode);
  ZAFModelPass(engine, kSampleMode);
  // Logged text may already have reached the window or still be held in either store, so the three
  // are joined before searching.
  const std::string log = ui.log + Log().WindowHeld + Log().LogBuffer;
  const std::string note =
      "Note: Backscatter of Myklebust and Fiori (not implemented): the backscatter factors are "
      "taken as 1";
  const auto first = log.find(note);
  // Must be fatal: with nothing found, first + 1 would wrap round to 0 and the next search would
  // mean nothing.
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(note, first + 1), std::string::npos);
}

TEST_F(ModelRun, UnderThePhiRhoZStoppingPowerTheBackscatterModelIsSkipped) {
  engine.Models.IZED = kStoppingPhiRhoZ;
  engine.Models.IABS = 10;
  engine.Models.IBKS = 4;  // would write R(1, 1) of the Love-Scott model
  ZAFModelPass(engine, kPureMode);
  // Here R is the phi(rho z) area times 1000 and S is 1, so the area alone carries the atomic
  // number effect.
  EXPECT_FLOAT_EQ(engine.ZAFState.BackscatterFactors(1, 1), engine.Work.PhiRhoZAreas[1] * 1000.0f);
  EXPECT_EQ(engine.ZAFState.StoppingPowers(1, 1), 1.0f);
  // Still zero, which shows that the Love-Scott model did not run at all.
  EXPECT_EQ(engine.Work.LoveScottIFactors[1], 0.0f);
}

TEST_F(ModelRun, PouchouPichoirInputsAreFilledForTheirAbsorptionWhateverTheStoppingPower) {
  for (int16_t iabs : {kAbsorptionPapFull, kAbsorptionPapSimplified, kAbsorptionProza}) {
    test::PureElement(engine, CuKa(), 20.0f);
    engine.Models.IZED = 1;
    engine.Models.IBKS = 1;
    engine.Models.IABS = iabs;
    // For copper the exponential term is 0.12 exp(-33.64), about 3e-16, so m is 0.86 well within
    // the tolerance.
    ZAFModelPass(engine, kPureMode);
    // Cu K: m = 0.86 + 0.12 exp(-(29/5)^2)
    EXPECT_NEAR(engine.Work.PapMExponents[1], 0.86, 1e-6) << iabs;
    EXPECT_NEAR(engine.Work.PapShellFactors[1], 0.267988, 1e-6) << iabs;
  }
}

TEST_F(ModelRun, ProzaFillsMeanDepthsOnlyForMeasuredLines) {
  // A second channel without a line whose default edge lies above the beam
  // (U0 below 1 would make the PROZA alpha a root of a negative number).
  test::PureElementBesideAbsentOxygen(engine, CuKa(), 20.0f);
  // Edge and overvoltage agree with the 20 kV beam: 20 / 25 = 0.8.
  engine.ZAFState.CriticalEnergies[2] = 25.0f;
  engine.ZAFState.Overvoltages[2] = 0.8f;
  engine.Models = {3, 3, 4, 5, 7, kAbsorptionProza, 1, 0};
  EXPECT_NO_THROW(ZAFModelPass(engine, kPureMode));
  EXPECT_GT(engine.Work.MeanDepths(1, 1), 0.0f);
  EXPECT_EQ(engine.Work.MeanDepths(1, 2), 0.0f);
}

TEST_F(ModelRun, ANegativeSampleCoefficientStopsTheFluorescence) {
  engine.ZAFState.MACs(1, 1) = -5.0f;
  engine.ZAFState.Number = 12;
  // The pure pass accepts the negative coefficient; only the sample pass refuses it. The line
  // number in the message comes from Number.
  ZAFFlu(engine, kPureMode);
  ExpectWarning(Caught([&] { ZAFFlu(engine, kSampleMode); }), "ZAFFlu",
                "Average MAC for Cu in this matrix is negative for line  12, and is probably a bad "
                "data point (epoxy, etc.). Delete the analysis line and try again.");
}

TEST_F(ModelRun, ARunTimeFaultCarriesTheNameOfTheModelOperation) {
  // U0 of exactly 1: ln U0 = 0 divides in the Love-Scott backscatter factor
  engine.ZAFState.Overvoltages[1] = 1.0f;
  // The beam energy is set to the edge as well, so that it agrees with the overvoltage of 1.
  engine.ZAFState.KiloVolts[1] = engine.ZAFState.CriticalEnergies[1];
  ZAFBsc(engine, kPureMode);
  ZAFMip(engine, kPureMode);
  const OrvaneError e = Caught([&] { ZAFStp(engine, kPureMode); });
  EXPECT_EQ(e.Procedure(), "ZAFStp");
  EXPECT_EQ(e.Text(), "Division by zero");
}

}  // namespace
}  // namespace orvane
