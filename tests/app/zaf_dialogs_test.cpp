// The correction selection dialogs without a screen: what they load from
// the run options in force, which arrays they enable, what OK stores and
// what Cancel leaves, their refusals, and that a stored selection reaches
// the matrix-correction engine.

#include "app/zaf_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <vector>

#include "common/service_settings.h"
#include "expect_error.h"
#include "physics/zaf_state.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "readable_name.h"
#include "recording_ui.h"
#include "startup/program_files.h"
#include "startup/startup.h"
#include "temp_folder.h"

namespace orvane {
namespace {

class SelectionDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState() = RunOptions{};
    Startup().UpdateAlphaFactorsFlag = kFalse;
    Startup().ForceReloadFlag = kFalse;
    savedProgramPath = Services().ProgramPath;
    Services().ProgramPath = folder.Folder();
  }
  void TearDown() override {
    RunState() = RunOptions{};
    Services().ProgramPath = savedProgramPath;
  }
  void ExpectFlagsMarked(bool marked) {
    EXPECT_EQ(Startup().UpdateAlphaFactorsFlag, ToFlag(marked));
    EXPECT_EQ(Startup().ForceReloadFlag, ToFlag(marked));
  }
  // The model codes the arrays show, in the order IBSC, IMIP, IPHI, IABS,
  // IZED, IBKS.
  static std::vector<int> Shown(const GetZAFPresenter& p) {
    return {p.OptionBsc.CodeOr(-1), p.OptionMip.CodeOr(-1), p.OptionPhi.CodeOr(-1),
            p.OptionAbs.CodeOr(-1), p.OptionStp.CodeOr(-1), p.OptionBks.CodeOr(-1)};
  }
  static std::vector<bool> SixEnabled(const GetZAFPresenter& p) {
    return {p.OptionMip.Enabled, p.OptionBsc.Enabled, p.OptionPhi.Enabled,
            p.OptionStp.Enabled, p.OptionBks.Enabled, p.OptionAbs.Enabled};
  }

  test::TempFolder folder;
  test::RecordingUI ui;
  std::string savedProgramPath;
};

// ---- the method dialog

TEST_F(SelectionDialogs, TheMethodDialogShowsTheStoredMethodAndFiveAsTheZAFPath) {
  const struct {
    int16_t stored;
    int button;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {7, -1}, {-1, -1}};
  for (const auto& c : cases) {
    RunState().CorrectionFlag = c.stored;
    GetZAFAllPresenter p;
    p.GetZAFAllLoad();
    EXPECT_EQ(p.Option6.Selected(), c.button) << c.stored;
  }
  GetZAFAllPresenter p;
  ASSERT_EQ(p.Option6.Count(), 5);
  EXPECT_EQ(p.Option6.Caption(0), "ZAF or Phi-Rho-Z calculations");
  EXPECT_EQ(p.Option6.Caption(4), "Calibration Curve (multi-standard)");
  for (const int16_t flag : {1, 2, 0}) {
    RunState().EmpiricalAlphaFlag = flag;
    p.GetZAFAllLoad();
    EXPECT_EQ(p.CheckEmpiricalAlphaFlag, flag != 1) << flag;
  }
}

TEST_F(SelectionDialogs, TheMethodDecidesTheEmpiricalAlphaBoxAndTheOptionsButton) {
  const struct {
    int button;
    bool empirical, options;
  } cases[] = {{0, false, true}, {1, true, true},   {2, true, true},
               {3, true, true},  {4, false, false}, {-1, false, false}};
  GetZAFAllPresenter p;
  p.GetZAFAllLoad();
  for (const auto& c : cases) {
    p.SelectMethod(c.button);
    EXPECT_EQ(p.EmpiricalAlphaEnabled(), c.empirical) << c.button;
    EXPECT_EQ(p.OptionsEnabled(), c.options) << c.button;
    EXPECT_EQ(p.GetZAFAllOptions(), c.options) << c.button;
  }
  // From the calibration curve back to linear alpha factors: both again.
  p.SelectMethod(4);
  p.SelectMethod(2);
  EXPECT_TRUE(p.EmpiricalAlphaEnabled());
  EXPECT_TRUE(p.OptionsEnabled());
  test::ExpectError([&] { p.SelectMethod(5); }, "", "Subscript out of range", MsgKind::Error);
}

TEST_F(SelectionDialogs, MethodOkStoresBothChoicesAndCancelLeavesThem) {
  RunState().CorrectionFlag = 0;
  RunState().EmpiricalAlphaFlag = 1;
  {
    // Cancel: the presenter's choices are dropped with it.
    GetZAFAllPresenter p;
    p.GetZAFAllLoad();
    p.SelectMethod(3);
    p.CheckEmpiricalAlphaFlag = true;
  }
  EXPECT_EQ(RunState(), RunOptions{});
  ExpectFlagsMarked(false);

  GetZAFAllPresenter p;
  p.GetZAFAllLoad();
  p.SelectMethod(3);
  p.CheckEmpiricalAlphaFlag = true;
  p.GetZAFAllSave();
  EXPECT_EQ(RunState().CorrectionFlag, 3);
  EXPECT_EQ(RunState().EmpiricalAlphaFlag, 2);
  ExpectFlagsMarked(true);

  // A stored method without a button stays as it was; the box is stored.
  RunState().CorrectionFlag = 9;
  p.GetZAFAllLoad();
  p.CheckEmpiricalAlphaFlag = false;
  p.GetZAFAllSave();
  EXPECT_EQ(RunState().CorrectionFlag, 9);
  EXPECT_EQ(RunState().EmpiricalAlphaFlag, 1);
}

// ---- the model dialog

TEST_F(SelectionDialogs, EveryModelArrayHasOneButtonPerCodeOfItsTable) {
  GetZAFPresenter p;
  const struct {
    const OptionArray& array;
    int count, firstCode;
    const char* firstCaption;
  } arrays[] = {
      {p.OptionZaf, 11, 0, "Select Individual Corrections"},
      {p.OptionMip, 9, 1, "Mean Ionization of Berger-Seltzer"},
      {p.OptionBsc, 4, 1, "Backscatter Coefficient of Heinrich"},
      {p.OptionPhi, 7, 1, "Phi(pz) Equation of Reuter"},
      {p.OptionStp, 6, 1, "Stopping Power of Duncumb-Reed (FRAME)"},
      {p.OptionBks, 10, 0, "No Backscatter (used for Packwood and Bastin original)"},
      {p.OptionAbs, 15, 1, "Absorption of Philibert (FRAME)"},
      {p.OptionFlu, 4, 1, "Reed/JTA w/ M-Line Correction and JTA Intensity Mod."},
  };
  for (const auto& a : arrays) {
    EXPECT_EQ(a.array.Count(), a.count) << a.firstCaption;
    EXPECT_EQ(a.array.CodeOf(0), a.firstCode) << a.firstCaption;
    EXPECT_EQ(a.array.Caption(0), a.firstCaption);
  }
}

TEST_F(SelectionDialogs, APresetOpensWithItsModelsShownAndTheSixArraysDisabled) {
  RunState().IZAF = 1;  // the start-up defaults are preset 1's models
  GetZAFPresenter p;
  p.GetZAFLoad();
  EXPECT_EQ(p.OptionZaf.Selected(), 1);
  EXPECT_EQ(Shown(p), (std::vector<int>{2, 1, 2, 9, 4, 4}));
  EXPECT_EQ(SixEnabled(p), std::vector<bool>(6, false));
  EXPECT_TRUE(p.OptionFlu.Enabled);

  // Individual choices: every array enabled and showing the stored values.
  RunState() = RunOptions{};
  RunState().IZAF = 0;
  RunState().IMIP = 5;
  RunState().IBSC = 3;
  RunState().IPHI = 6;
  RunState().IZED = 2;
  RunState().IBKS = 8;
  RunState().IABS = 11;
  RunState().IFLU = 3;
  RunState().IELC = 1;
  p.GetZAFLoad();
  EXPECT_EQ(p.OptionZaf.Selected(), 0);
  EXPECT_EQ(Shown(p), (std::vector<int>{3, 5, 6, 11, 2, 8}));
  EXPECT_EQ(p.OptionFlu.CodeOr(-1), 3);
  EXPECT_EQ(SixEnabled(p), std::vector<bool>(6, true));
  EXPECT_TRUE(p.CheckUseElectronFractions);
  EXPECT_TRUE(p.CheckUseElectronFractionsEnabled);
}

TEST_F(SelectionDialogs, StoredModelsThatDifferFromTheirPresetAreShownAndKept) {
  RunState().IZAF = 1;
  RunState().IABS = 12;
  RunState().IFLU = 4;
  GetZAFPresenter p;
  p.GetZAFLoad();
  EXPECT_EQ(p.OptionAbs.CodeOr(-1), 12);
  p.GetZAFSave();
  EXPECT_EQ(RunState().IZAF, 1);
  EXPECT_EQ(RunState().IABS, 12);
  EXPECT_EQ(RunState().IFLU, 4);
}

// The presets' models, as published with each preset, in the order IBSC,
// IMIP, IPHI, IABS, IZED, IBKS.
struct PresetCase {
  int izaf;
  std::vector<int> models;
};
void PrintTo(const PresetCase& c, std::ostream* os) { *os << "preset " << c.izaf; }

class PresetModels : public SelectionDialogs, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetModels, ChoosingThePresetSelectsItsModelsButNotFluorescenceOrElectronFractions) {
  RunState().IZAF = 0;
  RunState().IFLU = 2;
  RunState().IELC = 1;
  RunState().IBKS = 1;
  GetZAFPresenter p;
  p.GetZAFLoad();
  p.SelectPreset(GetParam().izaf);
  EXPECT_EQ(Shown(p), GetParam().models);
  EXPECT_EQ(p.OptionFlu.CodeOr(-1), 2);
  EXPECT_TRUE(p.CheckUseElectronFractions);
  EXPECT_EQ(SixEnabled(p), std::vector<bool>(6, false));
}

INSTANTIATE_TEST_SUITE_P(
    Presets, PresetModels,
    ::testing::Values(PresetCase{1, {2, 1, 2, 9, 4, 4}}, PresetCase{2, {1, 2, 5, 1, 1, 1}},
                      PresetCase{3, {1, 1, 5, 1, 1, 2}}, PresetCase{4, {2, 1, 2, 4, 4, 4}},
                      PresetCase{5, {2, 1, 2, 6, 4, 4}}, PresetCase{6, {1, 5, 7, 14, 6, 0}},
                      PresetCase{7, {2, 3, 2, 10, 6, 0}}, PresetCase{8, {3, 3, 4, 15, 5, 7}},
                      PresetCase{9, {3, 3, 4, 12, 5, 7}}, PresetCase{10, {3, 3, 4, 13, 5, 7}}),
    test::NameBy([](const PresetCase& c) { return "Preset " + std::to_string(c.izaf); }));

TEST_F(SelectionDialogs, ThePhiEquationsFollowTheAbsorptionCorrectionUnderIndividualChoices) {
  RunState().IZAF = 0;
  GetZAFPresenter p;
  p.GetZAFLoad();
  // The phi(rho-z) absorption models 7 to 11, 14 and 15 use a phi(0)
  // equation; the others do not.
  const std::vector<int> usesPhi = {7, 8, 9, 10, 11, 14, 15};
  for (int iabs = 1; iabs <= 15; ++iabs) {
    p.SelectModel(p.OptionAbs, iabs - 1);
    const bool expected = std::find(usesPhi.begin(), usesPhi.end(), iabs) != usesPhi.end();
    EXPECT_EQ(p.OptionPhi.Enabled, expected) << "IABS " << iabs;
    EXPECT_TRUE(p.OptionAbs.Enabled);
  }
}

TEST_F(SelectionDialogs, TheElectronFractionBoxFollowsTheBackscatterCorrection) {
  RunState().IZAF = 0;
  GetZAFPresenter p;
  p.GetZAFLoad();
  const std::vector<int> averaging = {1, 2, 3, 5, 8, 9};
  for (int ibks = 0; ibks <= 9; ++ibks) {
    p.SelectModel(p.OptionBks, ibks);
    const bool expected = std::find(averaging.begin(), averaging.end(), ibks) != averaging.end();
    EXPECT_EQ(p.CheckUseElectronFractionsEnabled, expected) << "IBKS " << ibks;
  }
  // Preset 6 takes no backscatter correction: the box is disabled; preset
  // 6's absorption is a phi(rho-z) model, but the preset holds the phi(0)
  // equation it chose.
  p.SelectPreset(6);
  EXPECT_EQ(p.OptionAbs.CodeOr(-1), 14);
  EXPECT_EQ(p.OptionBks.CodeOr(-1), 0);
  EXPECT_FALSE(p.CheckUseElectronFractionsEnabled);
  EXPECT_FALSE(p.OptionPhi.Enabled);
}

// The enables follow from the choices the dialog holds, not from the order
// the user made them in.
TEST_F(SelectionDialogs, TheEnablesDoNotDependOnTheOrderOfTheClicks) {
  RunState().IZAF = 0;
  GetZAFPresenter p;
  p.GetZAFLoad();
  p.SelectModel(p.OptionAbs, 11);  // IABS 12: no phi(0) equation
  EXPECT_FALSE(p.OptionPhi.Enabled);
  p.SelectPreset(6);  // IABS 14, but the preset holds the arrays
  EXPECT_FALSE(p.OptionPhi.Enabled);
  p.SelectPreset(0);  // individual again, with preset 6's IABS 14
  EXPECT_EQ(p.OptionAbs.CodeOr(-1), 14);
  EXPECT_EQ(SixEnabled(p), std::vector<bool>(6, true));

  // Preset 9 and 10 use the Pouchou-Pichoir absorption (12, 13): chosen
  // one way or the other, the phi(0) equations end disabled once the
  // individual arrays are free again.
  for (const int preset : {9, 10}) {
    GetZAFPresenter a, b;
    a.GetZAFLoad();
    a.SelectPreset(preset);
    a.SelectPreset(0);
    b.GetZAFLoad();
    b.SelectModel(b.OptionAbs, a.OptionAbs.Selected());
    EXPECT_FALSE(a.OptionPhi.Enabled) << preset;
    EXPECT_EQ(b.OptionPhi.Enabled, a.OptionPhi.Enabled) << preset;
  }
}

TEST_F(SelectionDialogs, ModelOkStoresEveryArrayAndTheBoxAndCancelLeavesThem) {
  RunState().IZAF = 0;
  RunState().IELC = 1;
  {
    GetZAFPresenter p;  // cancelled: a preset chosen and dropped
    p.GetZAFLoad();
    p.SelectPreset(8);
    p.CheckUseElectronFractions = false;
  }
  RunOptions expected;
  expected.IZAF = 0;
  expected.IELC = 1;
  EXPECT_EQ(RunState(), expected);
  ExpectFlagsMarked(false);

  GetZAFPresenter p;
  p.GetZAFLoad();
  EXPECT_TRUE(p.CheckUseElectronFractions);
  p.SelectPreset(8);
  p.SelectModel(p.OptionFlu, 3);
  p.CheckUseElectronFractions = false;
  p.GetZAFSave();
  const RunOptions& run = RunState();
  EXPECT_EQ(run.IZAF, 8);
  EXPECT_EQ((std::vector<int>{run.IBSC, run.IMIP, run.IPHI, run.IABS, run.IZED, run.IBKS}),
            (std::vector<int>{3, 3, 4, 15, 5, 7}));
  EXPECT_EQ(run.IFLU, 4);
  EXPECT_EQ(run.IELC, 0);
  ExpectFlagsMarked(true);
}

TEST_F(SelectionDialogs, ModelOkRefusesWhatNoSetUpAcceptsAndStoresNothing) {
  RunState().IZAF = 0;
  const struct {
    int16_t ized, iabs, iflu;
    const char* text;
  } cases[] = {
      {3, 9, 1,
       "Stopping Power (Numerical Integration) is not implemented, please select another "
       "stopping power correction"},
      {6, 1, 1,
       "Stopping Power of Phi(pz) Integration cannot be used with Absorption of Philibert "
       "(FRAME), please select a Gaussian phi(pz) absorption correction"},
      // A stored code outside its table selects no button and is kept as
      // it is; OK names it.
      {4, 9, 7, "Invalid IFLU selection 7"},
  };
  for (const auto& c : cases) {
    RunState().IFLU = c.iflu;
    GetZAFPresenter p;
    p.GetZAFLoad();
    p.SelectModel(p.OptionStp, c.ized - 1);
    p.SelectModel(p.OptionAbs, c.iabs - 1);
    const RunOptions before = RunState();
    test::ExpectError([&] { p.GetZAFSave(); }, "GetZAFSave", c.text, MsgKind::Warning);
    EXPECT_EQ(RunState(), before) << c.text;
    ExpectFlagsMarked(false);
    // A choice the set-up accepts goes through.
    p.SelectModel(p.OptionStp, 3);
    p.SelectModel(p.OptionAbs, 8);
    p.SelectModel(p.OptionFlu, 0);
    p.GetZAFSave();
    EXPECT_EQ(RunState().IZED, 4);
    Startup().UpdateAlphaFactorsFlag = kFalse;
    Startup().ForceReloadFlag = kFalse;
  }
}

// ---- the coefficient table dialog

TEST_F(SelectionDialogs, TheTableDialogStoresOnlyATableWhoseFileExists) {
  const char* files[] = {"LINEMU.DAT", "CITZMU.DAT", "MCMASTER.DAT", "MAC30.DAT", "MACJTA.DAT"};
  RunState().MACTypeFlag = 2;
  MACPresenter p;
  p.GetZAFAllLoadMAC();
  EXPECT_EQ(p.Option6.Selected(), 1);
  ASSERT_EQ(p.Option6.Count(), 5);
  for (int t = 1; t <= 5; ++t) {
    const std::string path = folder.Path(files[t - 1]);
    p.Option6.SelectButton(t - 1);
    test::ExpectError([&] { p.GetZAFAllSaveMAC(); }, "GetZAFAllSaveMAC",
                      "File " + path + " was not found, please choose another MAC file",
                      MsgKind::Warning);
    EXPECT_EQ(RunState().MACTypeFlag, 2);
    ExpectFlagsMarked(false);

    std::ofstream(path) << "";
    p.GetZAFAllSaveMAC();
    EXPECT_EQ(RunState().MACTypeFlag, t);
    EXPECT_EQ(Files().MACFilePath, path);
    ExpectFlagsMarked(true);
    std::filesystem::remove(path);
    RunState().MACTypeFlag = 2;
    Startup().UpdateAlphaFactorsFlag = kFalse;
    Startup().ForceReloadFlag = kFalse;
  }
  // A folder of the table's name is not the table.
  std::filesystem::create_directory(folder.Path("MAC30.DAT"));
  p.Option6.SelectButton(3);
  EXPECT_THROW(p.GetZAFAllSaveMAC(), OrvaneError);
  EXPECT_EQ(RunState().MACTypeFlag, 2);
}

// ---- into the engine

TEST_F(SelectionDialogs, StoredSelectionsReachTheEngineAndMarkTheStandardsStale) {
  std::ofstream(folder.Path("MAC30.DAT")) << "";
  ZAFEngine engine;
  ZAFLoadRunSelections(engine);
  ASSERT_EQ(engine.Models.IABS, 9);

  GetZAFAllPresenter method;
  method.GetZAFAllLoad();
  method.SelectMethod(2);
  method.CheckEmpiricalAlphaFlag = true;
  method.GetZAFAllSave();
  GetZAFPresenter models;
  models.GetZAFLoad();
  models.SelectPreset(9);
  models.SelectModel(models.OptionFlu, 2);
  models.CheckUseElectronFractions = true;
  models.GetZAFSave();
  MACPresenter table;
  table.GetZAFAllLoadMAC();
  table.Option6.SelectButton(3);
  table.GetZAFAllSaveMAC();
  ExpectFlagsMarked(true);

  ZAFLoadRunSelections(engine);
  const ZAFSelections expected{
      .IMIP = 3, .IBSC = 3, .IPHI = 4, .IZED = 5, .IBKS = 7, .IABS = 12, .IFLU = 3, .IELC = 1};
  EXPECT_EQ(engine.Models, expected);
  EXPECT_EQ(engine.Run.CorrectionFlag, 2);
  EXPECT_EQ(engine.Run.EmpiricalAlphaFlag, 2);
  EXPECT_EQ(engine.Run.MACTypeFlag, 4);
}

}  // namespace
}  // namespace orvane
