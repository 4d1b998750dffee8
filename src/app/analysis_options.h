// The logic of the analysis options dialog (FormANALYSIS, "Analysis
// Calculation Options"): the run options that steer the intensity
// corrections and the analysis, as check boxes and pairs of option buttons
// in three frames. The dialog changes the run options in memory only;
// nothing of it reaches the probe database, and the next reading of the
// run's options replaces its changes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/constants.h"
#include "probedb/run_options.h"

namespace orvane {

enum class AnalysisFrame : int16_t { Quantitative, MACAndAPF, CalculationAndOutput };

// The caption of each frame.
const char* AnalysisFrameCaption(AnalysisFrame frame);

// One control of the dialog, bound to one run option: a check box (its
// flag True when checked) or a pair of option buttons (the code of the
// first button, or the next code for the second).
struct AnalysisControl {
  enum class Kind : int16_t { Check, Options };
  Kind kind;
  AnalysisFrame frame;
  const char* name;                     // the control's name
  std::array<const char*, 2> captions;  // the second for an option pair only
  int16_t RunOptions::*global;
  int16_t firstCode = 0;  // option pairs: the code of button 0
  // Check boxes that do not apply to the calibration curve are greyed out
  // under it; their state is still shown and stored.
  bool greyedUnderCurve = false;
  // An option pair that only refines the check box above it is greyed out
  // while that box is unchecked; its choice is still shown and stored.
  bool greyedWithBoxAbove = false;
};

inline constexpr int kAnalysisControlCount = 19;

// Every control in the order of the dialog, frame by frame.
std::span<const AnalysisControl, kAnalysisControlCount> AnalysisControls();

class AnalysisPresenter {
 public:
  AnalysisPresenter();

  // By control (the index into AnalysisControls()): a check box's state,
  // or the selected button (0 or 1) of an option pair.
  std::array<int16_t, kAnalysisControlCount> Value{};
  std::array<bool, kAnalysisControlCount> Enabled{};

  // Every control from its run option, then the greying of the boxes that
  // do not apply to the calibration curve. A stored code without a button
  // is "Subscript out of range".
  void AnalyzeAnalysisLoad();
  // A click: the control's new state, and the greying that follows it.
  void SetValue(int control, int16_t value);
  // OK: every run option from its control. Nothing is stored when the
  // dialog's values did not load. The standard arrays are rebuilt by the
  // next analysis; a change of the empirical MAC switch also recomputes
  // the alpha factors.
  void AnalyzeAnalysisSave();

  bool Loaded() const { return m_loaded; }

  // The control of a name; -1 when there is none.
  static int IndexOf(const char* name);

 private:
  void UpdateEnabled();

  bool m_loaded = false;
  bool m_curve = false;
};

}  // namespace orvane
