// The windows that have a help page, made as their commands make them, for
// the tests of F1 and of the pages. Each needs the program folder in
// Services().ProgramPath.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/analysis_options.h"
#include "app/emp_dialog.h"
#include "app/virtual_dialog.h"
#include "app/zaf_dialogs.h"
#include "common/service_settings.h"
#include "forms/form_about.h"
#include "forms/form_analysis.h"
#include "forms/form_emp.h"
#include "forms/form_getzaf.h"
#include "forms/form_getzafall.h"
#include "forms/form_mac.h"
#include "forms/form_main.h"
#include "forms/form_orvane.h"
#include "forms/form_status.h"
#include "forms/form_virtual.h"
#include "forms/qt_ui.h"
#include "physics/empirical.h"
#include "physics/zaf_kratio.h"
#include "physics/zaf_state.h"

namespace orvane::test {

// A window and what must stay alive while it is up (its presenter, the
// engine it computes with), which is destroyed after it.
struct HelpWindow {
  std::shared_ptr<void> keep;
  std::unique_ptr<QWidget> form;
};

struct HelpWindowCase {
  const char* name;
  const char* key;  // the key of its help context
  std::function<HelpWindow()> make;
};

inline void PrintTo(const HelpWindowCase& c, std::ostream* os) { *os << c.name; }

namespace help_windows {

template <class Presenter, class Form>
HelpWindow WithPresenter(const std::function<void(Presenter&)>& load) {
  auto presenter = std::make_shared<Presenter>();
  load(*presenter);
  auto form = std::make_unique<Form>(*presenter);
  return {presenter, std::move(form)};
}

// The empirical-list dialog of one list, loaded from the program folder's
// file as the menu command loads it.
inline HelpWindow EmpWindow(int16_t type) {
  struct Flags {
    Flag useMAC = kFalse, useAPF = kFalse, updateAlpha = kFalse, forceReload = kFalse;
  };
  KRatioLoadProgramFolder(Services().ProgramPath);
  EmpInit(Emp());
  EmpDialog() = EmpDialogState{};
  Emp().EmpType = type;
  EmpLoad();
  auto flags = std::make_shared<Flags>();
  auto form = std::make_unique<FormEMP>(
      EmpSaveFlags{flags->useMAC, flags->useAPF, flags->updateAlpha, flags->forceReload});
  return {flags, std::move(form)};
}

}  // namespace help_windows

// Every window with a help context of its own but the main window, whose
// context is read by its start-up.
inline const std::vector<HelpWindowCase>& DialogHelpWindows() {
  using namespace help_windows;
  static const std::vector<HelpWindowCase> cases = {
      {"LogWindow", "FormMAIN", [] { return HelpWindow{nullptr, std::make_unique<FormMAIN>()}; }},
      {"About", "FormABOUT", [] { return HelpWindow{nullptr, std::make_unique<FormABOUT>()}; }},
      {"AnalysisOptions", "FormANALYSIS",
       [] {
         return WithPresenter<AnalysisPresenter, FormANALYSIS>(
             [](AnalysisPresenter& p) { p.AnalyzeAnalysisLoad(); });
       }},
      {"MatrixCorrectionMethods", "FormGETZAFALL",
       [] {
         return WithPresenter<GetZAFAllPresenter, FormGETZAFALL>(
             [](GetZAFAllPresenter& p) { p.GetZAFAllLoad(); });
       }},
      {"ModelSelections", "FormGETZAF",
       [] {
         return WithPresenter<GetZAFPresenter, FormGETZAF>(
             [](GetZAFPresenter& p) { p.GetZAFLoad(); });
       }},
      {"MACTables", "FormMAC",
       [] {
         return WithPresenter<MACPresenter, FormMAC>(
             [](MACPresenter& p) { p.GetZAFAllLoadMAC(); });
       }},
      {"EmpiricalMACs", "FormEMPMAC", [] { return EmpWindow(kEmpMAC); }},
      {"EmpiricalAPFs", "FormEMPAPF", [] { return EmpWindow(kEmpAPF); }},
      {"VirtualStandards", "FormVIRTUAL",
       [] {
         struct Parts {
           ZAFEngine engine;
           VirtualPresenter presenter{engine};
         };
         auto parts = std::make_shared<Parts>();
         auto form = std::make_unique<FormVIRTUAL>(parts->presenter);
         return HelpWindow{parts, std::move(form)};
       }},
      {"Status", "FormSTATUS", [] { return HelpWindow{nullptr, std::make_unique<FormSTATUS>()}; }},
      {"AnalysisStatus", "FormSTATUSANAL",
       [] { return HelpWindow{nullptr, std::make_unique<FormSTATUSANAL>()}; }},
  };
  return cases;
}

// The main window before its start-up: its controls and menus as they
// stand.
inline HelpWindow MainHelpWindow() {
  auto ui = std::make_shared<QtUI>();
  auto form = std::make_unique<FormORVANE>(*ui, Services().ProgramPath + "orvane");
  return {ui, std::move(form)};
}

}  // namespace orvane::test
