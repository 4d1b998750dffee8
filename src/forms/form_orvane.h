// The program's start window: the graph of the comparison at the left, the
// element-condition list, the point and plot choices and the commands at
// the right, and the menus. It runs the start-up on its first activation,
// opens and closes a probe database and stays open for the whole run of
// the program; closing it ends the program.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>

#include "app/graph.h"
#include "app/orvane.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace orvane {

class GraphPlot;
class QtUI;

class FormORVANE final : public QMainWindow, public GraphEvents {
  Q_OBJECT

 public:
  // executablePath: the program's own path, which gives the program folder;
  // openPath: a probe database to open once started ("" for none), taken
  // against the current folder when relative.
  FormORVANE(QtUI& ui, std::string executablePath, std::string openPath = "",
             QWidget* parent = nullptr);
  ~FormORVANE() override;

  // Ends the program with a status; QCoreApplication::exit unless set.
  std::function<void(int)> EndProgram;

  // The start-up (settings, defaults, data files), once; a failure ends the
  // program. Then the probe database of the command line, when given.
  void StartUp();
  bool Started() const { return m_started; }

  OrvaneState& State() { return m_state; }
  GraphPlot* Graph1() const { return m_graph; }
  QComboBox* ComboElement() const { return m_combo; }
  QLabel* LabelFit() const { return m_labelFit; }
  QLabel* LabelXPos() const { return m_labelX; }
  QLabel* LabelYPos() const { return m_labelY; }
  QPushButton* CommandPlotData() const { return m_plotData; }
  // A menu item or control by its name ("menuFileOpen", "CheckDisplay11Line",
  // "OptionIntensityOrKraw(1)"); nullptr when the window has none.
  QAction* MenuItem(const char* name) const;
  QWidget* Control(const char* name) const;
  // Enabled state of a menu item or control by name.
  bool IsEnabled(const char* name) const;

  // The handlers.
  void MenuOpen();
  void MenuClose();
  void PlotData();
  void SaveData();
  // "Zoom Full" or "Zoom To Include 0,0": command scales the graph's axes.
  void Zoom(void (*command)(Graph&));

  // GraphEvents.
  void GraphPaint() override;
  void GraphPress(int16_t status, double x, double y, double dataX, double dataY) override;
  void GraphTrack(double x, double y, double dataX, double dataY) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  QWidget* BuildControls();
  // The window's state for the probe database in force; a failure ends the
  // program.
  bool UpdateForm();
  // The list from the comparison's conditions, the chosen one selected.
  void ShowConditions();
  OrvaneChoices Choices() const;
  // The fit read-out, one line for each of its four texts.
  void ShowFit();
  // The commands that need a probe database enabled or not; "&Open" the
  // reverse.
  void EnableDatabaseCommands(bool open);
  void OpenDatabase(const std::string& path);
  // The element-condition list of the run just opened; when it has
  // entries, the window shows the run.
  void LoadConditions();
  void ChangeZAF();
  void Empirical(int16_t listType);

  QtUI& m_ui;
  std::string m_executablePath;
  std::string m_openPath;
  bool m_startQueued = false;
  bool m_started = false;
  OrvaneState m_state;

  GraphPlot* m_graph = nullptr;
  QComboBox* m_combo = nullptr;
  QLabel* m_labelX = nullptr;
  QLabel* m_labelY = nullptr;
  QLabel* m_labelFit = nullptr;
  QCheckBox* m_zeroZero = nullptr;
  QCheckBox* m_average = nullptr;
  QCheckBox* m_raw = nullptr;
  QCheckBox* m_bestFit = nullptr;
  QCheckBox* m_oneToOne = nullptr;
  QRadioButton* m_intensity = nullptr;
  QRadioButton* m_kraw = nullptr;
  QButtonGroup* m_intensityOrKraw = nullptr;
  QPushButton* m_plotData = nullptr;
  QAction* m_detailMode = nullptr;
};

}  // namespace orvane
