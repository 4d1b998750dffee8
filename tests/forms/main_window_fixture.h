// The main window on a copy of the program folder, started and ready for
// "&Open", with the helpers its tests drive it with: the answers to its
// file dialogs and message boxes, and a watchdog that fails a test whose
// box nobody answers.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/update_arrays.h"
#include "app/orvane_main.h"
#include "common/log.h"
#include "common/service_settings.h"
#include "forms/form_emp.h"
#include "forms/form_getzafall.h"
#include "forms/form_main.h"
#include "forms/form_orvane.h"
#include "forms/graph_plot.h"
#include "forms/option_frame.h"
#include "forms/qt_ui.h"
#include "probedb/probedb_wiring.h"
#include "probedb/run_options.h"
#include "probedb/standard_db.h"
#include "qt_test_app.h"
#include "query_db.h"
#include "run-description/run_description.h"
#include "startup/settings.h"
#include "startup/startup.h"
#include "temp_folder.h"
#include "when_modal.h"

namespace orvane::test {

namespace fs = std::filesystem;

// The next modal dialog of the command about to start.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> act) {
  WhenModal<Dialog>(nullptr, std::move(act));
}

// Answers the next file dialog with path. The dialog lists its folder in
// the background and may put its own proposal back meanwhile: the name is
// typed in again until the dialog has held it for a moment.
inline void TypeFileName(QFileDialog* dialog, const QString& path, int held, int tries,
                         const std::function<void()>& then) {
  const QFileInfo file(path);
  if (dialog->directory() != file.absoluteDir()) dialog->setDirectory(file.absoluteDir());
  if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      edit && edit->text() != file.fileName())
    edit->setText(file.fileName());
  held = dialog->selectedFiles().value(0) == path ? held + 1 : 0;
  if (held >= 3 || tries == 0) {
    EXPECT_EQ(dialog->selectedFiles().value(0), path) << dialog->windowTitle().toStdString();
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    if (then) then();
    return;
  }
  QTimer::singleShot(20, dialog, [=] { TypeFileName(dialog, path, held, tries - 1, then); });
}

// then, when given, runs once the dialog has been answered: the place to
// wait for the next dialog.
inline void ChooseFile(const std::string& path, const std::function<void()>& then = {}) {
  WhenModal<QFileDialog>([path, then](QFileDialog* dialog) {
    TypeFileName(dialog, QString::fromStdString(path), 0, 100, then);
  });
}

// The text of the next message box, answered with button.
inline void AnswerBox(std::string& text, QMessageBox::StandardButton button) {
  WhenModal<QMessageBox>([&text, button](QMessageBox* box) {
    text = box->text().toStdString();
    box->button(button)->click();
  });
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The commands the window keeps enabled whatever the state.
constexpr const char* kAlwaysEnabled[] = {
    "menuFilePrintLog",    "menuPrintSetup",
    "menuFileExit",        "menuAnalyticalSelectStandardDatabase",
    "menuWindowLogWindow", "menuOutputDetailMode",
    "menuHelpAboutOrvane", "menuHelpHelpOnOrvane",
};

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    const fs::path program = ORVANE_PROGRAM_DIR;
    ASSERT_TRUE(fs::exists(program / "DEMO.MDB")) << "written by the build";
    // The program folder's data, without its executables and user data, so
    // that the first start writes into the copy.
    for (const auto& entry : fs::directory_iterator(program)) {
      const std::string name = entry.path().filename().string();
      if (name == "UserData" || name.rfind("orvane", 0) == 0) continue;
      fs::copy(entry.path(), fs::path(folder.Path(name)),
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    run = folder.Path("DEMO.MDB");
    Settings() = SettingsState{};
    Startup() = StartupState{};
    // An empty log: what an earlier test wrote and did not yet show (its
    // last lines stay in the buffer until a flush) is not this test's.
    Log() = LogState{};
    ProbeDbConnectStartUp();
    AnalysisConnectStartUp();
    ui.ShowLogWindow();
    form = std::make_unique<FormORVANE>(ui, folder.Path("orvane"));
    form->EndProgram = [this](int status) { ended.push_back(status); };
    form->show();
    // A box nobody answers would hold the test for ever: after ten
    // seconds it fails the test, with its text, and is closed.
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != stuck) {
        stuck = modal;
        stuckSince.start();
        return;
      }
      if (modal == nullptr || stuckSince.elapsed() < 10000) return;
      const auto* box = qobject_cast<QMessageBox*>(modal);
      ADD_FAILURE() << "left open: " << modal->windowTitle().toStdString() << ": "
                    << (box ? box->text().toStdString() : modal->objectName().toStdString());
      modal->close();
    });
    watchdog.start(200);
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Started(); }, 10000));
  }
  void TearDown() override {
    CloseWhatTheTestLeftOpen();
    form.reset();
    Services().ProbeDataFile.clear();
  }

  // A new main window in place of the first, started with openPath on its
  // command line (made in the folder startedIn when one is given, as a
  // program started there), once its condition list is up.
  void Restart(const std::string& openPath, const fs::path& startedIn = {}) {
    form.reset();
    Services().ProbeDataFile.clear();
    const fs::path here = fs::current_path();
    if (!startedIn.empty()) fs::current_path(startedIn);
    form = std::make_unique<FormORVANE>(ui, folder.Path("orvane"), openPath);
    fs::current_path(here);
    form->EndProgram = [this](int status) { ended.push_back(status); };
    form->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return form->Started() && form->ComboElement()->count() > 0; }, 20000));
  }

  void ExpectEnables(bool open, const char* state) {
    for (const char* name : OrvaneDatabaseControls())
      EXPECT_EQ(form->IsEnabled(name), open) << name << " " << state;
    EXPECT_EQ(form->IsEnabled("menuFileOpen"), !open) << state;
    for (const char* name : kAlwaysEnabled)
      EXPECT_TRUE(form->IsEnabled(name)) << name << " " << state;
  }

  void Trigger(const char* name) {
    QAction* action = form->MenuItem(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }

  void Open() {
    ChooseFile(run);
    Trigger("menuFileOpen");
  }

  int ConditionIndex(const std::string& text) const {
    return form->ComboElement()->findText(QString::fromStdString(text));
  }

  void PlotCondition(const std::string& text) {
    const int index = ConditionIndex(text);
    ASSERT_GE(index, 0) << text;
    form->ComboElement()->setCurrentIndex(index);
    QTest::mouseClick(form->CommandPlotData(), Qt::LeftButton);
  }

  test::TempFolder folder;
  std::string run;
  QtUI ui;
  std::unique_ptr<FormORVANE> form;
  std::vector<int> ended;
  QTimer watchdog;
  QWidget* stuck = nullptr;
  QElapsedTimer stuckSince;
};

}  // namespace orvane::test
