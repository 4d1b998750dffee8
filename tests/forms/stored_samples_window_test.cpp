// The main window on a run that another program goes on storing into, as
// the acquisition program stores a newly measured standard in the run the
// analyst is checking: between two plots the sqlite3 shell, a second
// process, stores a standard, one under a beam energy the list lacks, and
// deletes them and another. Each plot is the one the command-line driver makes of the
// run as stored at that moment: the same graph data file ("Save Data To
// File") and fit read-out, and the drop-down list is its condition list.

#include <QCheckBox>
#include <QProcess>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "main_window_fixture.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::MainWindow;
using test::ReadFile;

// The demo run's first set of the microcline standard (KAlSi3O8) and the
// row after the run's last.
constexpr int kMicrocline = 23;
constexpr int kNewRow = 76;

// Sample row `from` with its channels, lines and counts copied to row `to`
// as set `set` (its lines numbered after every line of the run), at the
// beam energy kv when one is given.
std::string CopyRow(int from, int to, int set, const std::string& kv = "") {
  const std::string f = std::to_string(from), t = std::to_string(to);
  const std::string energy = kv.empty() ? "" : ", KiloVolts = " + kv;
  return "BEGIN; CREATE TEMP TABLE s AS SELECT * FROM Sample WHERE RowOrder = " + f +
         "; UPDATE s SET RowOrder = " + t + ", Sets = " + std::to_string(set) + energy +
         "; INSERT INTO Sample SELECT * FROM s; CREATE TEMP TABLE e AS SELECT * FROM Element "
         "WHERE ElementToRow = " + f + "; UPDATE e SET ElementToRow = " + t +
         (kv.empty() ? "" : ", KilovoltsArray = " + kv) +
         "; INSERT INTO Element SELECT * FROM e; CREATE TEMP TABLE l AS SELECT * FROM Line "
         "WHERE LineToRow = " + f + "; UPDATE l SET LineToRow = " + t +
         ", Number = Number + (SELECT MAX(Number) FROM Line); INSERT INTO Line SELECT * FROM l; "
         "CREATE TEMP TABLE c AS SELECT * FROM Count WHERE CountToRow = " + f +
         "; UPDATE c SET CountToRow = " + t + "; INSERT INTO Count SELECT * FROM c; COMMIT;";
}

// Sample row `row` deleted with its channels, lines and counts.
std::string DeleteRow(int row) {
  const std::string r = std::to_string(row);
  return "BEGIN; DELETE FROM Element WHERE ElementToRow = " + r +
         "; DELETE FROM Line WHERE LineToRow = " + r + "; DELETE FROM Count WHERE CountToRow = " +
         r + "; DELETE FROM Sample WHERE RowOrder = " + r + "; COMMIT;";
}

class MainWindowStoredSamples : public MainWindow {
 protected:
  QCheckBox* Check(const char* name) const { return form->findChild<QCheckBox*>(name); }

  // The sqlite3 shell stores into the open run.
  void Store(const std::string& sql) {
    QProcess shell;
    shell.start("sqlite3", {QString::fromStdString(run), QString::fromStdString(sql)});
    ASSERT_TRUE(shell.waitForFinished(60000)) << sql;
    ASSERT_EQ(shell.exitCode(), 0) << sql << shell.readAllStandardError().toStdString();
  }

  // The command-line driver on the run as stored, with args; its output.
  std::string Driver(const QStringList& args) {
    QProcess driver;
    driver.start(QString::fromStdString(std::string(ORVANE_PROGRAM_DIR) + "/orvane-plot"),
                 QStringList{QString::fromStdString(run)} + args);
    EXPECT_TRUE(driver.waitForFinished(60000));
    EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
    return driver.readAllStandardOutput().toStdString();
  }

  // The driver's condition list of the run as stored.
  std::vector<std::string> DriverList() {
    std::vector<std::string> list;
    std::istringstream lines(Driver({"--list"}));
    for (std::string line; std::getline(lines, line);)
      list.push_back(line.substr(line.find("  ") + 2));
    return list;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (int i = 0; i < form->ComboElement()->count(); ++i)
      shown.push_back(form->ComboElement()->itemText(i).toStdString());
    return shown;
  }

  // "Plot Data" of the condition and "Save Data To File"; the file's text.
  std::string PlotAndSave(const std::string& condition, const std::string& name) {
    PlotCondition(condition);
    const std::string file = folder.Path(name);
    test::ChooseFile(file);
    QTest::mouseClick(form->findChild<QPushButton*>("CommandSaveData"), Qt::LeftButton);
    return ReadFile(file);
  }

  // What the driver plots for the condition on the run as stored: its
  // graph data file, and its fit line as the window's read-out shows it.
  struct DriverPlot {
    std::string data, fit;
  };
  DriverPlot Expected(const std::string& condition, const std::string& folderName) {
    const std::string out = folder.Path(folderName);
    fs::create_directories(out);
    const int k = ConditionIndex(condition) + 1;
    std::string printed =
        Driver({"--condition", QString::number(k), "--out", QString::fromStdString(out)});
    DriverPlot plot;
    const std::string number = std::to_string(k);
    plot.data = ReadFile(out + "/" + std::string(3 - std::min<std::size_t>(3, number.size()), '0') +
                         number + ".DAT");
    // "3  Si ka 1 TAP 15  points 75  Coefficient(1) = ...; ...; Deviation = ..."
    printed = printed.substr(printed.find("Coefficient"));
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    plot.fit = "Fit Coefficients:\n" + printed;
    for (std::size_t at; (at = plot.fit.find("; ")) != std::string::npos;)
      plot.fit.replace(at, 2, "\n");
    return plot;
  }

  void ExpectTheDriversPlot(const std::string& condition, const std::string& step) {
    const std::string shown = PlotAndSave(condition, step + ".DAT");
    const DriverPlot expected = Expected(condition, step);
    EXPECT_EQ(form->ComboElement()->currentText().toStdString(), condition) << step;
    EXPECT_EQ(shown, expected.data) << step;
    EXPECT_EQ(form->LabelFit()->text().toStdString(), expected.fit) << step;
    EXPECT_EQ(Shown(), DriverList()) << step;
  }
};

TEST_F(MainWindowStoredSamples, EachPlotIsTheDriversPlotOfTheRunAsStoredThen) {
  const std::string si = "Si ka 1 TAP 15";
  Open();
  Check("CheckDisplayBestFit")->setChecked(true);
  ExpectTheDriversPlot(si, "first");
  ASSERT_EQ(form->Graph1()->PointCount(), 72);
  Check("CheckUseAverageOfSample")->setChecked(true);
  PlotCondition(si);
  EXPECT_EQ(form->Graph1()->PointCount(), 24);
  Check("CheckUseAverageOfSample")->setChecked(false);

  // The microcline's first set stored again as a fourth set: its three
  // lines join the plot, and "Use Average of Sample" shows one sample more.
  Store(CopyRow(kMicrocline, kNewRow, 4));
  ExpectTheDriversPlot(si, "stored");
  EXPECT_EQ(form->Graph1()->PointCount(), 75);
  EXPECT_EQ(form->LabelFit()->text().toStdString(),
            "Fit Coefficients:\nCoefficient(1) = 11.61271\nCoefficient(2) = 219.80519\n"
            "Deviation = 19.38852");
  Check("CheckUseAverageOfSample")->setChecked(true);
  PlotCondition(si);
  EXPECT_EQ(form->Graph1()->PointCount(), 25);
  Check("CheckUseAverageOfSample")->setChecked(false);

  // A copy under a beam energy the list lacks: its conditions join the
  // drop-down list, Si ka at 15 kV stays chosen, and the log says so.
  const std::vector<std::string> listed = Shown();
  Store(CopyRow(kMicrocline, kNewRow + 1, 5, "20"));
  ExpectTheDriversPlot(si, "new-condition");
  EXPECT_GT(Shown().size(), listed.size());
  IOLogFlush();
  const std::string log = ui.LogWindow()->TextLog()->toPlainText().toStdString();
  EXPECT_NE(log.find("; the chosen condition Si ka 1 TAP 15 stays chosen"), std::string::npos)
      << log;

  // Both copies deleted, and the first set with them: none is looked for,
  // and the list is the one the run began with.
  Store(DeleteRow(kNewRow) + DeleteRow(kNewRow + 1) + DeleteRow(kMicrocline));
  ExpectTheDriversPlot(si, "deleted");
  EXPECT_EQ(form->Graph1()->PointCount(), 69);
  EXPECT_EQ(Shown(), listed);
}

}  // namespace
}  // namespace orvane
