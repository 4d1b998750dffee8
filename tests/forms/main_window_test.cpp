// The whole program driven through its main window, as an analyst drives
// it: the start-up on a copy of the program folder, opening the demo run,
// choosing a condition, "Plot Data", the plotted points, the graph data
// file, a change of the correction method written back to the run, and
// closing; which commands each state allows.

#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/numtext.h"
#include "main_window_fixture.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::AnswerBox;
using test::ChooseFile;
using test::MainWindow;
using test::QueryNumber;
using test::QueryNumbers;
using test::ReadFile;
using test::WhenModal;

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
  // Each row is a point's percent and intensity with "." as the decimal
  // point, whatever the locale the program runs in.
  int32_t rows = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line == "\r") continue;
    ++rows;
    std::istringstream fields(line);
    std::string x, y;
    fields >> x >> y;
    const auto px = ParseNumber(x), py = ParseNumber(y);
    ASSERT_TRUE(px && py) << line;
    if (rows > graph->PointCount()) continue;
    const GraphPoint p = graph->Point(rows);
    EXPECT_NEAR(*px, p.x, 5e-4 * std::max(1.0f, p.x)) << line;
    EXPECT_NEAR(*py, p.y, 5e-4 * std::max(1.0f, p.y)) << line;
  }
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
  AnswerBox(refusal, QMessageBox::Ok);
  Trigger("menuAnalyticalEmpiricalMACs");
  EXPECT_EQ(refusal.rfind("Empirical MAC procedures are not applicable", 0), 0u) << refusal;

  // "&Close" after Yes: back to the start-up state, the log and the graph
  // emptied, the selections as the settings give them.
  IOLogFlush();
  EXPECT_FALSE(ui.LogWindow()->TextLog()->toPlainText().isEmpty());
  std::string question;
  AnswerBox(question, QMessageBox::Yes);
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

// The window's border is fixed: a size the window system gives it (one
// without a window manager resizes any window) is put back, so that every
// control stays inside it and it is drawn all over.
TEST_F(MainWindow, KeepsItsFixedSizeWhateverSizeTheWindowSystemGives) {
  const QSize fixed = form->size();
  ASSERT_EQ(form->minimumSize(), fixed);
  ASSERT_EQ(form->maximumSize(), fixed);
  auto* zoomZero = form->findChild<QPushButton*>("CommandZoomZeroZero");
  const QRect placed(zoomZero->mapTo(form.get(), QPoint()), zoomZero->size());
  ASSERT_TRUE(form->rect().contains(placed));
  for (const QSize given : {QSize(1000, 800), QSize(600, 400), QSize(fixed.width(), 300)}) {
    form->windowHandle()->resize(given);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), fixed) << given.width() << "x" << given.height();
    EXPECT_EQ(form->windowHandle()->size(), fixed) << given.width() << "x" << given.height();
    EXPECT_EQ(QRect(zoomZero->mapTo(form.get(), QPoint()), zoomZero->size()), placed)
        << given.width() << "x" << given.height();
  }
}

TEST_F(MainWindow, CloseAnsweredNoKeepsTheRunOpen) {
  Open();
  const int conditions = form->ComboElement()->count();
  std::string question;
  AnswerBox(question, QMessageBox::No);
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
  ChooseFile(bad, [&] { AnswerBox(warning, QMessageBox::Ok); });
  Trigger("menuFileOpen");
  EXPECT_EQ(warning, "No element conditions to load");
  EXPECT_EQ(form->ComboElement()->count(), 0);
  EXPECT_FALSE(form->IsEnabled("CommandPlotData"));
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane Standard Compositions");
}

TEST_F(MainWindow, OpensTheRunOfTheCommandLine) {
  Restart(run);
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane [" + run + "]");
  ExpectEnables(true, "opened from the command line");
}

// What a save of a killed window left where the save dialogs start goes
// when the program starts again; a file of the user's named like it stays.
TEST_F(MainWindow, AStartSweepsWhatAKilledSaveLeftInTheUserDataFolder) {
  const fs::path userData = Services().UserDataDirectory;
  ASSERT_TRUE(fs::is_directory(userData));
  const fs::path left = userData / ".plot.DAT.orvane-scratch-K1ll3d";
  const fs::path users = userData / "plot.DAT.K1ll3d";
  std::ofstream(left) << "   \"Wt%\" \"Cps*ZAF\"\r\n";
  std::ofstream(users) << "the user's own";
  Restart(run);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(users));
}

}  // namespace
}  // namespace orvane
