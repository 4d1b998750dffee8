// The whole program driven through its main window, as an analyst drives
// it: the start-up on a copy of the program folder, opening the demo run,
// choosing a condition, "Plot Data", the plotted points, the graph data
// file, a change of the correction method written back to the run, and
// closing; which commands each state allows.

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

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::QueryNumber;
using test::QueryNumbers;

// The next modal dialog of the command about to start.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> act) {
  test::WhenModal<Dialog>(nullptr, std::move(act));
}

// Answers the next file dialog with path. The dialog lists its folder in
// the background and may put its own proposal back meanwhile: the name is
// typed in again until the dialog has held it for a moment.
void TypeFileName(QFileDialog* dialog, const QString& path, int held, int tries,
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
void ChooseFile(const std::string& path, const std::function<void()>& then = {}) {
  WhenModal<QFileDialog>([path, then](QFileDialog* dialog) {
    TypeFileName(dialog, QString::fromStdString(path), 0, 100, then);
  });
}

// The text of the next message box, answered with button.
void Answer(std::string& text, QMessageBox::StandardButton button) {
  WhenModal<QMessageBox>([&text, button](QMessageBox* box) {
    text = box->text().toStdString();
    box->button(button)->click();
  });
}

std::string ReadFile(const std::string& path) {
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
    test::TestApp();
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
    form.reset();
    Services().ProbeDataFile.clear();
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

TEST_F(MainWindow, StartsWithOnlyOpenAndTheAlwaysEnabledCommands) {
  EXPECT_TRUE(ended.empty());
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane Standard Compositions");
  ExpectEnables(false, "after start-up");
  EXPECT_EQ(form->ComboElement()->count(), 0);
  // The start-up read the copy's settings and wrote its user data there.
  EXPECT_EQ(Services().ProgramPath, folder.Folder());
  EXPECT_TRUE(fs::exists(folder.Path("UserData")));
}

TEST_F(MainWindow, OpenPlotSaveChangeTheMethodAndClose) {
  Open();
  ASSERT_EQ(Services().ProbeDataFile, run);
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane [" + run + "]");
  ExpectEnables(true, "after open");

  // The conditions of the session's standards, in the order they were
  // first measured, the last one chosen.
  QComboBox* combo = form->ComboElement();
  ASSERT_GT(combo->count(), 0);
  EXPECT_EQ(combo->currentIndex(), combo->count() - 1);
  // The session's set-up: eleven channels on the five spectrometers.
  const std::set<std::string> setUp = {"Si ka 1 TAP 15", "O ka 1 LDE1 15", "Fe ka 2 LIF 15",
                                       "Ni ka 2 LIF 15", "Ca ka 3 PET 15", "K ka 3 PET 15",
                                       "Ti ka 3 PET 15", "Mn ka 4 LIF 15", "Cr ka 4 LIF 15",
                                       "Al ka 5 TAP 15", "Mg ka 5 TAP 15"};
  std::set<std::string> texts;
  for (int i = 0; i < combo->count(); ++i) texts.insert(combo->itemText(i).toStdString());
  EXPECT_EQ(texts, setUp);
  EXPECT_EQ(static_cast<int>(texts.size()), combo->count()) << "a condition listed twice";

  // While the comparison runs its progress window is up and the window's
  // commands are disabled.
  bool sawBusy = false, sawEnabledWhileBusy = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!ui.Busy()) return;
    sawBusy = true;
    if (form->isEnabled()) sawEnabledWhileBusy = true;
  });
  watch.start(1);
  PlotCondition("Si ka 1 TAP 15");
  watch.stop();
  EXPECT_TRUE(sawBusy);
  EXPECT_FALSE(sawEnabledWhileBusy);
  EXPECT_TRUE(form->isEnabled());
  ExpectEnables(true, "after plot");

  // Every point is a Si-bearing standard's known weight percent against
  // its intensity times ZAF; at the session's 1100 cps/nA for pure Si and
  // 20 nA those fall on a line of 220 cps per weight percent.
  const GraphPlot* graph = form->Graph1();
  ASSERT_GT(graph->PointCount(), 10);
  const std::vector<double> siPercents =
      QueryNumbers(folder.Path("STANDARD.MDB"), "SELECT Percent FROM Element WHERE Symbol = 'Si'");
  ASSERT_FALSE(siPercents.empty());
  std::set<float> xs;
  for (int32_t i = 1; i <= graph->PointCount(); ++i) {
    const GraphPoint p = graph->Point(i);
    xs.insert(p.x);
    bool known = false;
    for (double percent : siPercents) known |= std::fabs(percent - p.x) < 1e-4 * percent;
    EXPECT_TRUE(known) << "x " << p.x << " is no standard's Si percent";
    EXPECT_NEAR(p.y / p.x, 220.0, 220.0 * 0.05) << "point " << i << " at " << p.x;
  }
  EXPECT_GE(xs.size(), 3u);
  // Pure Si and SiO2 (46.74 % Si) are among the standards.
  EXPECT_EQ(xs.count(100.0f), 1u);
  EXPECT_TRUE(
      std::any_of(xs.begin(), xs.end(), [](float x) { return std::fabs(x - 46.74f) < 0.01f; }));
  const std::string fit = form->LabelFit()->text().toStdString();
  EXPECT_NE(fit.find("Coefficient(2)"), std::string::npos) << fit;

  // The graph data file holds the condition and every plotted point.
  const std::string data = folder.Path("si.dat");
  ChooseFile(data);
  QTest::mouseClick(form->findChild<QPushButton*>("CommandSaveData"), Qt::LeftButton);
  const std::string text = ReadFile(data);
  std::istringstream lines(text);
  std::string header, heads, line;
  std::getline(lines, header);
  std::getline(lines, heads);
  EXPECT_EQ(header.rfind("\"" + run + "\" \"Si\" \"ka\"", 0), 0u) << header;
  EXPECT_NE(heads.find("Cps*ZAF"), std::string::npos);
  int32_t rows = 0;
  while (std::getline(lines, line))
    if (!line.empty() && line != "\r") ++rows;
  EXPECT_EQ(rows, graph->PointCount());

  // "&ZAF Selections": the calibration curve chosen and OK; the run holds
  // it at once, and the next comparison rebuilds its standard arrays.
  Startup().ForceReloadFlag = kFalse;
  WhenModal<FormGETZAFALL>([](FormGETZAFALL* dialog) {
    dialog->Option6()->Button(4)->click();
    dialog->Command1()->click();
  });
  Trigger("menuAnalyticalZAFSelections");
  EXPECT_EQ(RunState().CorrectionFlag, 4);
  EXPECT_EQ(QueryNumber(run, "SELECT CorrectionFlag FROM Run"), 4.0);
  EXPECT_TRUE(IsSet(Startup().ForceReloadFlag));

  // Under the calibration curve the empirical lists are refused.
  std::string refusal;
  Answer(refusal, QMessageBox::Ok);
  Trigger("menuAnalyticalEmpiricalMACs");
  EXPECT_EQ(refusal.rfind("Empirical MAC procedures are not applicable", 0), 0u) << refusal;

  // "&Close" after Yes: back to the start-up state, the log and the graph
  // emptied, the selections as the settings give them.
  IOLogFlush();
  EXPECT_FALSE(ui.LogWindow()->TextLog()->toPlainText().isEmpty());
  std::string question;
  Answer(question, QMessageBox::Yes);
  Trigger("menuFileClose");
  EXPECT_EQ(question, "Are you sure you want to close the current Zelvora file " + run + "?");
  EXPECT_TRUE(Services().ProbeDataFile.empty());
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane Standard Compositions");
  ExpectEnables(false, "after close");
  EXPECT_EQ(combo->count(), 0);
  EXPECT_EQ(graph->PointCount(), 0);
  EXPECT_TRUE(form->LabelFit()->text().isEmpty());
  EXPECT_NE(RunState().CorrectionFlag, 4);
  EXPECT_TRUE(ui.LogWindow()->TextLog()->toPlainText().isEmpty());

  // The run keeps the method it was given.
  Open();
  ASSERT_EQ(Services().ProbeDataFile, run);
  EXPECT_EQ(RunState().CorrectionFlag, 4);
  EXPECT_EQ(combo->count(), static_cast<int>(texts.size()));
}

TEST_F(MainWindow, DetailModeKRawValuesZoomCursorAboutEmpiricalMACsAndExit) {
  Open();
  ASSERT_EQ(Services().ProbeDataFile, run);

  // "&Detail Mode" adds a line per point to the log.
  Trigger("menuOutputDetailMode");
  EXPECT_TRUE(form->MenuItem("menuOutputDetailMode")->isChecked());
  // K-raw values times ZAF against pure iron: each standard's iron
  // fraction, so y is x / 100.
  QTest::mouseClick(form->findChild<QRadioButton*>("OptionIntensityOrKraw(1)"), Qt::LeftButton);
  PlotCondition("Fe ka 2 LIF 15");
  const GraphPlot* graph = form->Graph1();
  ASSERT_GT(graph->PointCount(), 5);
  for (int32_t i = 1; i <= graph->PointCount(); ++i) {
    const GraphPoint p = graph->Point(i);
    EXPECT_NEAR(p.y / p.x, 0.01, 0.01 * 0.05) << "point " << i << " at " << p.x;
  }
  IOLogFlush();
  const std::string log = ui.LogWindow()->TextLog()->toPlainText().toStdString();
  EXPECT_NE(log.find("Standard  26, Percent  100.000, CorData "), std::string::npos) << log;

  // "Zoom To Include 0,0" scales both axes from the origin; the cursor's
  // data position follows the mouse over the graph.
  QTest::mouseClick(form->findChild<QPushButton*>("CommandZoomZeroZero"), Qt::LeftButton);
  EXPECT_EQ(graph->Info().xMin, 0.0);
  EXPECT_EQ(graph->Info().yMin, 0.0);
  QWidget* plot = reinterpret_cast<QWidget*>(graph->Widget());
  const QPointF centre = QRectF(plot->rect()).center();
  QMouseEvent move(QEvent::MouseMove, centre, plot->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(plot, &move);
  const double x = form->LabelXPos()->text().toDouble();
  EXPECT_GT(x, graph->Info().xMin);
  EXPECT_LT(x, graph->Info().xMax);
  EXPECT_FALSE(form->LabelYPos()->text().isEmpty());

  // The About box, modal.
  bool about = false;
  WhenModal<QDialog>([&about](QDialog* box) {
    about = box->objectName() == "FormABOUT";
    box->accept();
  });
  Trigger("menuHelpAboutOrvane");
  EXPECT_TRUE(about);

  // "Empirical &MACs": an entry added and OK, written to the run.
  const auto macs = [&] {
    return QueryNumber(run, "SELECT COUNT(*) FROM Empirical WHERE EmpType = 1");
  };
  const double before = macs();
  WhenModal<FormEMP>([](FormEMP* dialog) {
    ASSERT_GT(dialog->ListAvailableEmp()->count(), 0);
    dialog->ListAvailableEmp()->setCurrentRow(0);
    dialog->Command3()->click();
    dialog->Command2()->click();
  });
  Trigger("menuAnalyticalEmpiricalMACs");
  EXPECT_EQ(macs(), before + 1);

  // "E&xit" ends the program.
  EXPECT_TRUE(ended.empty());
  Trigger("menuFileExit");
  EXPECT_EQ(ended, std::vector<int>{0});
}

TEST_F(MainWindow, CloseAnsweredNoKeepsTheRunOpen) {
  Open();
  const int conditions = form->ComboElement()->count();
  std::string question;
  Answer(question, QMessageBox::No);
  Trigger("menuFileClose");
  EXPECT_FALSE(question.empty());
  EXPECT_EQ(Services().ProbeDataFile, run);
  ExpectEnables(true, "after No");
  EXPECT_EQ(form->ComboElement()->count(), conditions);
}

TEST_F(MainWindow, ARunWithoutGoodStandardLinesGivesNoConditionAndNoPlotData) {
  StandardDb().StandardDataFile = folder.Path("STANDARD.MDB");
  StandardGetMDBIndex();
  const std::string bad = folder.Path("BAD.MDB");
  MakeRun(ParseRunDescription("run 1 20\n"
                              "sample standard 12 1 \"Mg\"\n"
                              "conditions 40 15 20 1\n"
                              "channel Mg ka 5 TAP 38392.9 38968.7 37817.0 off 12 3\n"
                              "line 1 bad 2026-12-15 09:00:00 20 120000 20 2000 10 2200 10\n"),
          bad);
  std::string warning;
  ChooseFile(bad, [&] { Answer(warning, QMessageBox::Ok); });
  Trigger("menuFileOpen");
  EXPECT_EQ(warning, "No element conditions to load");
  EXPECT_EQ(form->ComboElement()->count(), 0);
  EXPECT_FALSE(form->IsEnabled("CommandPlotData"));
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane Standard Compositions");
}

TEST_F(MainWindow, OpensTheRunOfTheCommandLine) {
  form.reset();
  Services().ProbeDataFile.clear();
  form = std::make_unique<FormORVANE>(ui, folder.Path("orvane"), run);
  form->EndProgram = [this](int status) { ended.push_back(status); };
  form->show();
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return form->Started() && form->ComboElement()->count() > 0; }, 20000));
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane [" + run + "]");
  ExpectEnables(true, "opened from the command line");
}

}  // namespace
}  // namespace orvane
