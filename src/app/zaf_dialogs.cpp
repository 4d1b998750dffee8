/*
 * Connects three selection dialogs, for the correction method, the ZAF models and the MAC table,
 * with the options in RunState(). Each presenter loads the stored codes into OptionArrays, lets
 * clicks change its own controls alone, and writes to the run options in its save method, so a
 * dialog left without saving changes nothing. An array with no button selected stands for "keep
 * the stored value". A save that stores something ends in MarkSelectionsChanged, because results
 * computed earlier no longer fit.
 */
#include "app/zaf_dialogs.h"

#include <filesystem>

#include "common/checked.h"
#include "common/error.h"
#include "common/service_settings.h"
#include "physics/alpha_factors.h"
#include "physics/xray_files.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_atomic_number.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_models.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "startup/program_files.h"
#include "startup/startup.h"

namespace orvane {

namespace {

// What every OK that stores selections does besides storing them: the
// cached alpha factors and the standard arrays were computed with the old
// selections.
void MarkSelectionsChanged() {
  Startup().UpdateAlphaFactorsFlag = kTrue;
  Startup().ForceReloadFlag = kTrue;
}

constexpr int16_t kCurveMethod = static_cast<int16_t>(CorrectionMethod::CalibrationCurve);

}  // namespace

// Buttons count from 0 and codes from the first code of the name table. If the table begins at 1,
// code 3 is button 2. A code the table lacks selects nothing, and the save then keeps it.
void OptionArray::SelectCode(int code) {
  m_selected = m_names->Contains(code) ? code - m_names->First() : -1;
}

// -1 is accepted and clears the selection. Any other number outside the array raises an error and
// leaves the old selection standing.
void OptionArray::SelectButton(int button) {
  if (button < -1 || button >= Count()) RunTimeError(kSubscriptOutOfRange);
  m_selected = button;
}

int16_t OptionArray::CodeOr(int16_t unchanged) const {
  return HasSelection() ? CodeOf(m_selected) : unchanged;
}

// ---- FormGETZAFALL

void GetZAFAllPresenter::GetZAFAllLoad() {
  Trap("GetZAFAllLoad", [&] {
    const RunOptions& run = RunState();
    // The classifier counts 5 as the ZAF path; the dialog offers it as 0.
    Option6.SelectCode(run.CorrectionFlag == 5 ? 0 : run.CorrectionFlag);
    // Every stored value except 1 shows as checked. The save writes one of the two named values,
    // so other numbers do not survive an OK.
    CheckEmpiricalAlphaFlag = run.EmpiricalAlphaFlag != 1;
  });
}

void GetZAFAllPresenter::SelectMethod(int button) { Option6.SelectButton(button); }

// The selection is tested first, since CodeOf needs a button to translate. With none selected the
// check box stays disabled.
bool GetZAFAllPresenter::EmpiricalAlphaEnabled() const {
  return Option6.HasSelection() && AFactorMethod(Option6.CodeOf(Option6.Selected()));
}

bool GetZAFAllPresenter::OptionsEnabled() const {
  return Option6.HasSelection() && !Option6.Selects(kCurveMethod);
}

void GetZAFAllPresenter::GetZAFAllSave() {
  Trap("GetZAFAllSave", [&] {
    RunOptions& run = RunState();
    // A stored 5 was shown as 0 and is therefore written back as 0. A code the dialog does not
    // list leaves no selection and stays as it was.
    run.CorrectionFlag = Option6.CodeOr(run.CorrectionFlag);
    run.EmpiricalAlphaFlag = static_cast<int16_t>(
        CheckEmpiricalAlphaFlag ? EmpiricalAlpha::Used : EmpiricalAlpha::NotUsed);
    MarkSelectionsChanged();
  });
}

// ---- FormGETZAF

void GetZAFPresenter::GetZAFLoad() {
  Trap("GetZAFLoad", [&] {
    const RunOptions& run = RunState();
    OptionZaf.SelectCode(run.IZAF);
    // This shows the preset's own models first, and the stored models then replace them. In the
    // opposite order the dialog would open with the preset's values instead of the run's.
    GetZAFSetZAF();
    const ZAFSelections stored = RunModels(run);
    ShowPresetModels(stored);
    OptionFlu.SelectCode(stored.IFLU);
    CheckUseElectronFractions = stored.IELC == 1;
    GetZAFSetEnables();
  });
}

// The fluorescence selection is not among these: a preset leaves it alone, and GetZAFLoad sets it
// separately.
void GetZAFPresenter::ShowPresetModels(const ZAFSelections& models) {
  OptionMip.SelectCode(models.IMIP);
  OptionBsc.SelectCode(models.IBSC);
  OptionPhi.SelectCode(models.IPHI);
  OptionStp.SelectCode(models.IZED);
  OptionBks.SelectCode(models.IBKS);
  OptionAbs.SelectCode(models.IABS);
}

// Each model falls back on its own, so one array without a selection does not disturb the others.
// The electron fraction choice has no fallback: the check box decides it even while disabled.
ZAFSelections GetZAFPresenter::ChosenModels(const ZAFSelections& unchanged) const {
  ZAFSelections m;
  m.IMIP = OptionMip.CodeOr(unchanged.IMIP);
  m.IBSC = OptionBsc.CodeOr(unchanged.IBSC);
  m.IPHI = OptionPhi.CodeOr(unchanged.IPHI);
  m.IZED = OptionStp.CodeOr(unchanged.IZED);
  m.IBKS = OptionBks.CodeOr(unchanged.IBKS);
  m.IABS = OptionAbs.CodeOr(unchanged.IABS);
  m.IFLU = OptionFlu.CodeOr(unchanged.IFLU);
  m.IELC = CheckUseElectronFractions ? 1 : 0;
  return m;
}

void GetZAFPresenter::SelectPreset(int button) {
  Trap("OptionZaf_Click", [&] {
    OptionZaf.SelectButton(button);
    GetZAFSetZAF();
    GetZAFSetEnables();
  });
}

void GetZAFPresenter::SelectModel(OptionArray& array, int button) {
  array.SelectButton(button);
  GetZAFSetEnables();
}

void GetZAFPresenter::GetZAFSetZAF() {
  Trap("GetZAFSetZAF", [&] {
    const int16_t izaf = OptionZaf.CodeOr(0);
    // 0 covers both a chosen code 0 and no selection at all. Either way the models on show stay as
    // they are.
    if (izaf == 0) return;
    ZAFSelections models;
    ZAFApplyPreset(izaf, models);
    ShowPresetModels(models);
  });
}

void GetZAFPresenter::GetZAFSetEnables() {
  const bool individual = OptionZaf.Selects(static_cast<int>(ZAFPreset::Individual));
  // The loop also sets OptionPhi, which the stricter condition below then overrides. Were the
  // order reversed, the phi(0) equations would be enabled under absorption models that do not use
  // them.
  for (OptionArray* array :
       {&OptionMip, &OptionBsc, &OptionPhi, &OptionStp, &OptionBks, &OptionAbs})
    array->Enabled = individual;
  // Only the phi(rho-z) absorption models take their surface ionisation
  // from a phi(0) equation.
  OptionPhi.Enabled =
      individual && OptionAbs.HasSelection() && IsGaussianPhiRhoZ(OptionAbs.CodeOr(0));
  // -1 stands for no backscatter selection. The check box depends on the backscatter model alone,
  // so it can be enabled under a preset too.
  GetZAFSetEnables2(OptionBks.CodeOr(-1));
}

void GetZAFPresenter::GetZAFSetEnables2(int16_t ibks) {
  CheckUseElectronFractionsEnabled = BackscatterUsesElectronFractions(ibks);
}

void GetZAFPresenter::GetZAFSave() {
  Trap("GetZAFSave", [&] {
    RunOptions& run = RunState();
    // The choices are gathered in a local value and checked before anything is written. A refusal
    // leaves the run options and the reload flags untouched.
    const ZAFSelections models = ChosenModels(RunModels(run));
    // Selections every set-up would refuse are refused here, while the
    // user can still change them.
    ZAFCheckSelections(models, "GetZAFSave");
    run.IZAF = OptionZaf.CodeOr(run.IZAF);
    SetRunModels(run, models);
    MarkSelectionsChanged();
  });
}

// ---- FormMAC

void MACPresenter::GetZAFAllLoadMAC() {
  Trap("GetZAFAllLoadMAC", [&] { Option6.SelectCode(RunState().MACTypeFlag); });
}

void MACPresenter::GetZAFAllSaveMAC() {
  Trap("GetZAFAllSaveMAC", [&] {
    // A stored table the dialog does not list leaves no selection. OK then keeps both the table
    // and its file and marks nothing as changed.
    if (!Option6.HasSelection()) return;
    const int16_t table = Option6.CodeOf(Option6.Selected());
    // The two parts are joined as they stand, with no separator added between them.
    const std::string path = Services().ProgramPath + MACTableFileName(table);
    std::error_code ec;
    // With the error code overload a path that cannot be examined counts as not found instead of
    // throwing a filesystem exception.
    if (!std::filesystem::is_regular_file(path, ec))
      Warn("GetZAFAllSaveMAC", "File " + path + " was not found, please choose another MAC file");
    // The file path and the table code are set together, after the check, so they always name the
    // same table.
    Files().MACFilePath = path;
    RunState().MACTypeFlag = table;
    MarkSelectionsChanged();
  });
}

}  // namespace orvane
