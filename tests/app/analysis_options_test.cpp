// The analysis options dialog without a screen: each control loads from
// its own run option and stores back into it, the boxes that do not apply
// to the calibration curve are greyed but kept, Cancel leaves everything,
// and a dialog whose values did not load stores nothing.

#include "app/analysis_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "expect_error.h"
#include "physics/zaf_state.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "recording_ui.h"
#include "startup/startup.h"

namespace orvane {
namespace {

class AnalysisOptions : public ::testing::Test {
 protected:
  // The run options and start-up flags are shared by the whole program, so each test starts from
  // the defaults. Both flags are lowered so that a test can see whether OK raised them.
  void SetUp() override {
    RunState() = RunOptions{};
    Startup().UpdateAlphaFactorsFlag = kFalse;
    Startup().ForceReloadFlag = kFalse;
  }
  void TearDown() override { RunState() = RunOptions{}; }
  static int At(const char* name) {
    const int i = AnalysisPresenter::IndexOf(name);
    EXPECT_GE(i, 0) << name;
    return i;
  }
  // Every check box's flag False.
  static void ClearAllFlags() {
    // The option pairs are left alone: 0 is no valid code for the dead-time type and would make
    // the next load fail.
    for (const AnalysisControl& c : AnalysisControls())
      if (c.kind == AnalysisControl::Kind::Check) RunState().*c.global = kFalse;
  }

  test::RecordingUI ui;
};

// One flag is set at a time and every box is looked at, so a box bound to another's option shows
// up both as the wrong box set and as the right one clear.
TEST_F(AnalysisOptions, EachBoxShowsItsOwnRunOptionAndStoresItBack) {
  for (const AnalysisControl& box : AnalysisControls()) {
    if (box.kind != AnalysisControl::Kind::Check) continue;
    ClearAllFlags();
    // Any value other than 0 is set.
    RunState().*box.global = 1;
    AnalysisPresenter p;
    p.AnalyzeAnalysisLoad();
    for (int i = 0; i < kAnalysisControlCount; ++i) {
      if (AnalysisControls()[i].kind != AnalysisControl::Kind::Check) continue;
      EXPECT_EQ(IsSet(p.Value[i]), AnalysisControls()[i].global == box.global)
          << box.name << " loads into " << AnalysisControls()[i].name;
    }
    // OK stores True and False, whatever the set value was.
    p.AnalyzeAnalysisSave();
    EXPECT_EQ(RunState().*box.global, kTrue) << box.name;
    // The same presenter is stored from twice, so a save must leave it loaded and ready for
    // further changes.
    p.Value[At(box.name)] = kFalse;
    p.AnalyzeAnalysisSave();
    EXPECT_EQ(RunState().*box.global, kFalse) << box.name;
  }
}

TEST_F(AnalysisOptions, TheControlsAreTheNineteenOfTheThreeFrames) {
  std::set<std::string> names;
  // Pointers to members can be compared for equality but have no order, so they cannot go into a
  // std::set; each new one is checked against those before it.
  std::vector<int16_t RunOptions::*> globals;
  int perFrame[3] = {};
  for (const AnalysisControl& c : AnalysisControls()) {
    names.insert(c.name);
    // Each control is bound to a run option of its own.
    for (const auto global : globals) EXPECT_FALSE(global == c.global) << c.name;
    globals.push_back(c.global);
    // The frame's enum value is the index, so the three frames must keep the values 0 to 2.
    ++perFrame[static_cast<int>(c.frame)];
    // A second caption belongs to an option pair, one for each button; a check box has none.
    EXPECT_EQ(c.captions[1] != nullptr, c.kind == AnalysisControl::Kind::Options) << c.name;
  }
  // The set drops repeated names, while the frame counts below take in every control: 7 + 3 + 9 =
  // 19. The two agree only if no name occurs twice.
  EXPECT_EQ(names.size(), 19u);
  EXPECT_EQ(perFrame[0], 7);
  EXPECT_EQ(perFrame[1], 3);
  EXPECT_EQ(perFrame[2], 9);
  EXPECT_STREQ(AnalysisFrameCaption(AnalysisFrame::MACAndAPF),
               "MAC (mass absorption coefficient) and APF (area peak factor) Options");
}

// For a pair, Value holds the button, counted from 0. The dead-time codes start at 1, so code 2 is
// button 1; for the other two pairs code and button are the same number.
TEST_F(AnalysisOptions, TheOptionPairsShowAndStoreTheirCodes) {
  const struct {
    const char* name;
    int16_t RunOptions::*global;
    int16_t stored;
    int button;
  } cases[] = {
      {"OptionDeadtimeCorrectionType", &RunOptions::DeadtimeCorrectionType, 1, 0},
      {"OptionDeadtimeCorrectionType", &RunOptions::DeadtimeCorrectionType, 2, 1},
      {"OptionEmpiricalOrSpecifiedAPF", &RunOptions::UseAPFOption, 0, 0},
      {"OptionEmpiricalOrSpecifiedAPF", &RunOptions::UseAPFOption, 1, 1},
      {"OptionUseAutomaticFormatForResultsType", &RunOptions::UseAutomaticFormatForResultsType, 0,
       0},
      {"OptionUseAutomaticFormatForResultsType", &RunOptions::UseAutomaticFormatForResultsType, 1,
       1},
  };
  for (const auto& c : cases) {
    RunState() = RunOptions{};
    RunState().*c.global = c.stored;
    AnalysisPresenter p;
    p.AnalyzeAnalysisLoad();
    EXPECT_EQ(p.Value[At(c.name)], c.button) << c.name << " " << c.stored;
    // OK without changes keeps the code; the other button stores the other.
    p.AnalyzeAnalysisSave();
    EXPECT_EQ(RunState().*c.global, c.stored) << c.name;
    p.Value[At(c.name)] = static_cast<int16_t>(1 - c.button);
    p.AnalyzeAnalysisSave();
    // The other button of a pair is one code away: from button 0 the code goes up, as 1 to 2, and
    // from button 1 it goes down, as 2 to 1.
    EXPECT_EQ(RunState().*c.global, c.stored + (c.button == 0 ? 1 : -1)) << c.name;
  }
}

TEST_F(AnalysisOptions, UnderTheCalibrationCurveFiveBoxesAreGreyedButKeepAndStoreTheirStates) {
  const std::set<std::string> greyed = {"CheckUseInterfFlag", "CheckUseVolElFlag",
                                        "CheckUseMANAbsFlag", "CheckEmpiricalMAC",
                                        "CheckEmpiricalAPF"};
  // Method 4 is the calibration curve; the others show that nothing is greyed without it. All
  // controls are then expected enabled, the dead-time pair too, so the test rests on the dead-time
  // correction being on by default.
  for (const int16_t method : {0, 1, 3, 4, 5}) {
    RunState() = RunOptions{};
    RunState().CorrectionFlag = method;
    RunState().UseInterfFlag = kTrue;
    RunState().UseMANAbsFlag = kFalse;
    AnalysisPresenter p;
    p.AnalyzeAnalysisLoad();
    for (int i = 0; i < kAnalysisControlCount; ++i) {
      const bool grey = method == 4 && greyed.count(AnalysisControls()[i].name) > 0;
      EXPECT_EQ(p.Enabled[i], !grey) << method << " " << AnalysisControls()[i].name;
    }
    EXPECT_EQ(p.Value[At("CheckUseInterfFlag")], kTrue);
    // Under method 4 this box is greyed, yet its changed state must be stored like that of a free
    // one.
    p.Value[At("CheckUseMANAbsFlag")] = kTrue;
    p.AnalyzeAnalysisSave();
    EXPECT_EQ(RunState().UseInterfFlag, kTrue) << method;
    EXPECT_EQ(RunState().UseMANAbsFlag, kTrue) << method;
  }
}

// Cancel is the presenter going out of scope without a save, so the load and the edits must work
// on its own values and not on the run options.
TEST_F(AnalysisOptions, CancelAfterChangesLeavesEveryRunOption) {
  RunState().UseAPFOption = 1;
  const RunOptions before = RunState();
  {
    AnalysisPresenter p;
    p.AnalyzeAnalysisLoad();
    // Turns 0 into 1 and anything else into 0, so each control's value really changes.
    for (int16_t& v : p.Value) v = static_cast<int16_t>(v == 0 ? 1 : 0);
  }
  EXPECT_EQ(RunState(), before);
  EXPECT_EQ(Startup().ForceReloadFlag, kFalse);
}

TEST_F(AnalysisOptions, OkMarksTheStandardsStaleAndTheAlphaFactorsOnlyWhenTheMACSwitchChanges) {
  AnalysisPresenter p;
  p.AnalyzeAnalysisLoad();
  // A box other than the MAC switch, to show that this OK raises the reload flag and leaves the
  // alpha factors alone.
  p.Value[At("CheckUseDriftFlag")] = kFalse;
  p.AnalyzeAnalysisSave();
  EXPECT_EQ(Startup().ForceReloadFlag, kTrue);
  EXPECT_EQ(Startup().UpdateAlphaFactorsFlag, kFalse);

  // This is a change only because the MAC switch is off by default. The alpha-factor flag was
  // still False after the first OK, so the second one must have raised it.
  p.Value[At("CheckEmpiricalMAC")] = kTrue;
  p.AnalyzeAnalysisSave();
  EXPECT_EQ(Startup().UpdateAlphaFactorsFlag, kTrue);

  // The switch reaches the engine with the next loading of its selections.
  ZAFEngine engine;
  ZAFLoadRunSelections(engine);
  EXPECT_EQ(engine.Run.UseMACFlag, kTrue);
}

TEST_F(AnalysisOptions, ACodeWithoutAButtonFailsTheLoadAndThenOkStoresNothing) {
  // Codes just outside the valid ones: the dead-time type allows 1 and 2, the other pairs 0 and 1.
  // Code 3, for example, would be button 2 of a pair that has 0 and 1.
  const struct {
    int16_t RunOptions::*global;
    int16_t stored;
  } cases[] = {
      {&RunOptions::DeadtimeCorrectionType, 0},
      {&RunOptions::DeadtimeCorrectionType, 3},
      {&RunOptions::UseAPFOption, 2},
      {&RunOptions::UseAutomaticFormatForResultsType, -1},
  };
  for (const auto& c : cases) {
    RunState() = RunOptions{};
    RunState().*c.global = c.stored;
    const RunOptions before = RunState();
    AnalysisPresenter p;
    test::ExpectError([&] { p.AnalyzeAnalysisLoad(); }, "AnalyzeAnalysisLoad",
                      "Subscript out of range", MsgKind::Error);
    EXPECT_FALSE(p.Loaded());
    // An edit after the failed load, so that a save which ignored Loaded would change the run
    // options and be caught.
    p.Value[At("CheckUseDeadtimeCorrection")] = kFalse;
    p.AnalyzeAnalysisSave();
    EXPECT_EQ(RunState(), before) << c.stored;
    EXPECT_EQ(Startup().ForceReloadFlag, kFalse);
  }
}

// The dead-time buttons choose between two forms of the correction: with
// the correction off they are greyed, still showing and storing their
// choice, and a click on the box frees or greys them again.
TEST_F(AnalysisOptions, TheDeadtimeTypeIsGreyedWhileTheCorrectionIsOff) {
  // The third case uses 1 for a set flag to show that any nonzero value counts as on. The cases
  // with method 4 show that the calibration curve has no say in this greying.
  const struct {
    Flag useDeadtime;
    int16_t method;
    bool enabled;
  } cases[] = {
      {kTrue, 0, true}, {kFalse, 0, false}, {1, 1, true}, {kTrue, 4, true}, {kFalse, 4, false},
  };
  const int box = At("CheckUseDeadtimeCorrection");
  const int pair = At("OptionDeadtimeCorrectionType");
  for (const auto& c : cases) {
    RunState() = RunOptions{};
    RunState().UseDeadtimeCorrectionFlag = c.useDeadtime;
    RunState().CorrectionFlag = c.method;
    RunState().DeadtimeCorrectionType = 2;
    AnalysisPresenter p;
    p.AnalyzeAnalysisLoad();
    EXPECT_EQ(p.Enabled[pair], c.enabled) << c.useDeadtime << " " << c.method;
    EXPECT_EQ(p.Value[pair], 1);
    // The click goes through SetValue and not straight into Value, because the greying has to be
    // worked out again. It turns the box to the opposite state, so each case also covers the
    // reverse change.
    p.SetValue(box, ToFlag(!c.enabled));
    EXPECT_EQ(p.Enabled[pair], !c.enabled) << c.useDeadtime << " " << c.method;
    // The other controls keep their greying.
    EXPECT_EQ(p.Enabled[At("CheckEmpiricalMAC")], c.method != 4);
    EXPECT_TRUE(p.Enabled[At("OptionEmpiricalOrSpecifiedAPF")]);
    p.AnalyzeAnalysisSave();
    // In the cases that began with the correction on, the pair is greyed by now; button 1 must
    // still be stored as code 2.
    EXPECT_EQ(RunState().DeadtimeCorrectionType, 2) << "a greyed choice is still stored";
    EXPECT_EQ(RunState().UseDeadtimeCorrectionFlag, ToFlag(!c.enabled));
  }
}

}  // namespace
}  // namespace orvane
