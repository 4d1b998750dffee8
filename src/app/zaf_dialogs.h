// The logic of the three correction selection dialogs: the matrix
// correction method (FormGETZAFALL), the ZAF and phi(rho-z) models with
// their presets (FormGETZAF) and the mass absorption coefficient table
// (FormMAC). Each presenter loads the selections in force (RunState), keeps
// the dialog's choices while it is open, says which controls are enabled,
// and on OK checks and stores the choices; nothing here shows a window.
//
// Which controls are enabled follows from the choices the dialog holds,
// whatever order the user clicked them in. An OK stores at once: an OK in
// the model or table dialog is not undone by a later Cancel of the method
// dialog. Every OK that stores selections marks the alpha-factor cache and
// the standard arrays as stale (UpdateAlphaFactorsFlag, ForceReloadFlag),
// so the next analysis computes them with the new selections.
#pragma once

#include <cstdint>
#include <string>

#include "common/model_names.h"
#include "physics/zaf_state.h"

namespace orvane {

// An array of option buttons captioned from a model-name table: button i
// stands for the code First() + i, so there is one button per code.
class OptionArray {
 public:
  explicit OptionArray(const ModelNameTable& names) : m_names(&names) {}

  int Count() const { return m_names->Count(); }
  std::string Caption(int button) const { return (*m_names)[CodeOf(button)]; }
  int16_t CodeOf(int button) const { return static_cast<int16_t>(m_names->First() + button); }

  // Selects the button of a code; a code outside the table selects none.
  void SelectCode(int code);
  // Selects a button (-1 none); another index is "Subscript out of range".
  void SelectButton(int button);
  int Selected() const { return m_selected; }
  bool HasSelection() const { return m_selected >= 0; }
  // The code of the selected button, or `unchanged` when none is selected.
  int16_t CodeOr(int16_t unchanged) const;
  bool Selects(int code) const { return HasSelection() && CodeOf(m_selected) == code; }

  // Every button of the array is enabled or disabled together.
  bool Enabled = true;

 private:
  const ModelNameTable* m_names;
  int m_selected = -1;
};

// "Matrix Correction Methods": the method and the empirical alpha factors.
class GetZAFAllPresenter {
 public:
  OptionArray Option6{CorrectionMethodNames};
  bool CheckEmpiricalAlphaFlag = false;

  // The method buttons from CorrectionFlag (5, the ZAF path, shows as 0);
  // ticked when EmpiricalAlphaFlag is not 1.
  void GetZAFAllLoad();
  // A click on a method button.
  void SelectMethod(int button);
  // The empirical alpha factors apply to the alpha-factor methods only.
  bool EmpiricalAlphaEnabled() const;
  // "Options" opens the model dialog for the ZAF and alpha-factor methods;
  // the calibration curve has no models to choose.
  bool OptionsEnabled() const;
  // "Options": true when the model dialog is to be shown.
  bool GetZAFAllOptions() const { return OptionsEnabled(); }
  // OK: CorrectionFlag (unchanged when no button is selected) and
  // EmpiricalAlphaFlag 2 ticked, 1 not.
  void GetZAFAllSave();
};

// "ZAF, Phi (pz) and Characteristic Fluorescence Selections": a preset
// or the individual models.
class GetZAFPresenter {
 public:
  OptionArray OptionZaf{ZAFPresetNames};
  OptionArray OptionMip{IonizationPotentialNames};
  OptionArray OptionBsc{BackscatterCoefficientNames};
  OptionArray OptionPhi{PhiEquationNames};
  OptionArray OptionStp{StoppingPowerNames};
  OptionArray OptionBks{BackscatterNames};
  OptionArray OptionAbs{AbsorptionNames};
  OptionArray OptionFlu{FluorescenceNames};
  bool CheckUseElectronFractions = false;
  bool CheckUseElectronFractionsEnabled = true;

  // Every array from the selections in force: the preset first, which
  // selects its models, then the stored models, which win where they
  // differ; ticked when IELC is 1.
  void GetZAFLoad();
  // A click on a preset button: its models are selected
  // (GetZAFSetZAF), then the enables follow.
  void SelectPreset(int button);
  // A click on a button of one of the model arrays.
  void SelectModel(OptionArray& array, int button);
  // OK: refuses models that no matrix correction can be set up with (the
  // warning the set-up would give, titled "GetZAFSave") and otherwise
  // stores every array (a value is unchanged when no button of its array
  // is selected) and IELC.
  void GetZAFSave();

  // The selected preset's models into the model arrays; preset 0 (or none)
  // leaves them.
  void GetZAFSetZAF();
  // The enables from the choices held: the six model arrays a preset fixes
  // only under preset 0; the phi(0) equations only while the absorption
  // correction uses one; the electron-fraction box by the backscatter
  // correction (GetZAFSetEnables2).
  void GetZAFSetEnables();
  // The electron-fraction box is enabled for the backscatter corrections
  // that average the matrix (1, 2, 3, 5, 8, 9).
  void GetZAFSetEnables2(int16_t ibks);

 private:
  // Selects the six arrays a preset fixes.
  void ShowPresetModels(const ZAFSelections& models);
  // The models the arrays and the box hold; an array without a selected
  // button keeps the unchanged value.
  ZAFSelections ChosenModels(const ZAFSelections& unchanged) const;
};

// "Mass Absorption Coefficients": the coefficient table.
class MACPresenter {
 public:
  OptionArray Option6{MACTableNames};

  // The buttons from MACTypeFlag.
  void GetZAFAllLoadMAC();
  // OK: the chosen table's file in the program folder must exist
  // ("File " path " was not found, please choose another MAC file",
  // titled "GetZAFAllSaveMAC", and nothing is stored); then MACFilePath
  // and MACTypeFlag. Nothing is stored when no button is selected.
  void GetZAFAllSaveMAC();
};

}  // namespace orvane
