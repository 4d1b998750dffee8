/*
 * Builds the main window, a graph beside a column of controls, and passes the user's commands to
 * the Orvane functions. m_state holds the element conditions and the selected index, while the
 * plot's texts come from Plot(); the window copies both into its widgets after a command. Menu and
 * button handlers go through RunHandler, whose result tells whether to go on. Start-up is queued
 * from the first show or activation, so the constructor leaves a window with its database commands
 * disabled. Menu items and controls are enabled by object name, which makes those names part of
 * the working code.
 */
#include "forms/form_orvane.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iostream>
#include <utility>

#include "app/analysis_options.h"
#include "app/emp_dialog.h"
#include "app/graph_file.h"
#include "app/orvane_main.h"
#include "app/plot.h"
#include "app/zaf_dialogs.h"
#include "app/zoom.h"
#include "common/help_print.h"
#include "common/log.h"
#include "common/misc_path.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "forms/dialog_helpers.h"
#include "forms/form_about.h"
#include "forms/form_analysis.h"
#include "forms/form_emp.h"
#include "forms/form_getzafall.h"
#include "forms/form_main.h"
#include "forms/graph_plot.h"
#include "forms/qt_ui.h"
#include "forms/window_helpers.h"
#include "physics/empirical.h"
#include "probedb/run_options.h"
#include "startup/startup.h"

namespace orvane {

namespace {

// Twips of the window's layout at the screen's 15 twips a pixel.
constexpr int Px(int twips) { return twips / 15; }

// The short legend line beside a plot check box, in the colour the graph
// draws that line in.
QFrame* LegendLine(const char* name, const QColor& colour, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFixedSize(28, 3);
  // A plain QFrame does not paint its own background; with this set, the Window colour fills the
  // 28 by 3 pixels.
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, colour);
  line->setPalette(palette);
  return line;
}

QLabel* BorderedLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setMinimumHeight(20);
  return label;
}

}  // namespace

FormORVANE::FormORVANE(QtUI& ui, std::string executablePath, std::string openPath, QWidget* parent)
    : QMainWindow(parent),
      m_ui(ui),
      m_executablePath(std::move(executablePath)),
      m_openPath(MiscAbsolutePath(openPath)) {
  // A failing status leaves the event loop at once, while a normal end goes through the QtUI
  // object. StartUp, UpdateForm and closeEvent all end the program through this one function.
  EndProgram = [this](int status) {
    if (status == 0)
      m_ui.ExitWhenIdle();
    else
      QCoreApplication::exit(status);
  };
  setObjectName("FormORVANE");
  setWindowTitle("Orvane Standard Compositions");
  QFont font("Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.25);
  font.setBold(true);
  setFont(font);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  // The handlers made here use m_graph, which is still null; that holds because they read it when
  // an item is triggered, after BuildControls has set it.
  BuildMenus();
  setCentralWidget(BuildControls());
  // Connected after BuildControls because the event handlers read m_oneToOne and the position
  // labels, which must exist by then.
  m_graph->SetEvents(this);
  // Made when the graph is first printed: building a printer asks the
  // system for its printers, which the start-up need not wait for.
  m_graph->SetPrinter([this] { return &m_ui.Printer(); });
  m_graph->SetPrintJournal(&m_ui.Prints());
  m_ui.GuardWhileBusy(this);

  // The state of a window without a database until the start-up has run.
  EnableDatabaseCommands(false);

  // The window's size, less the menu bar the layout adds, or what its
  // controls need in the desktop's fonts when that is more.
  adjustSize();
  const QSize designed(Px(10080), Px(7455) - menuBar()->sizeHint().height());
  // Takes the larger width and the larger height separately. The design is 10080 / 15 = 672 pixels
  // wide and 7455 / 15 = 497 high; a menu bar of 22 would leave 475.
  setFixedSize(sizeHint().expandedTo(designed));
  KeepFixedSize(this);
  MiscCenterForm(this);
  MiscLoadIcon(this);
}

// The graph is a child widget and is deleted by the base class after this class's part is gone, so
// it is detached first and cannot call back into a half-destroyed window.
FormORVANE::~FormORVANE() { m_graph->SetEvents(nullptr); }

void FormORVANE::BuildMenus() {
  const auto item = [this](QMenu* menu, const char* caption, const char* name,
                           std::function<void()> handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // The handler is captured by copy, since the one passed to item is gone by the time the action
    // is triggered.
    connect(action, &QAction::triggered, this, [this, handler] { RunHandler(this, handler); });
    return action;
  };
  QMenu* file = menuBar()->addMenu("&File");
  item(file, "&Open", "menuFileOpen", [this] { MenuOpen(); });
  item(file, "&Close", "menuFileClose", [this] { MenuClose(); });
  file->addSeparator();
  item(file, "Save Graph As PNG Image", "menuFileSaveGraphPNG",
       [this] { OrvaneSaveGraph(*m_graph, GraphImage::Png); });
  item(file, "Save Graph As PDF Document", "menuFileSaveGraphPDF",
       [this] { OrvaneSaveGraph(*m_graph, GraphImage::Pdf); });
  file->addSeparator();
  item(file, "Print Log", "menuFilePrintLog", [] { IOPrintLog(); });
  item(file, "Print Setup", "menuPrintSetup", [] { IOPrintSetup(); });
  file->addSeparator();
  // Goes through closeEvent, so Exit and the title bar's button end the program the same way.
  item(file, "E&xit", "menuFileExit", [this] { close(); });

  QMenu* analytical = menuBar()->addMenu("&Analytical");
  item(analytical, "&Analysis Options", "menuAnalyticalAnalysisOptions",
       [this] { ShowAnalysisOptions(this); });
  item(analytical, "Empirical &MACs", "menuAnalyticalEmpiricalMACs",
       [this] { Empirical(kEmpMAC); });
  item(analytical, "Empirical &APFs", "menuAnalyticalEmpiricalAPFs",
       [this] { Empirical(kEmpAPF); });
  item(analytical, "&ZAF Selections", "menuAnalyticalZAFSelections", [this] { ChangeZAF(); });
  analytical->addSeparator();
  item(analytical, "Select Standard Database", "menuAnalyticalSelectStandardDatabase",
       [this] { OrvaneSelectStandardDatabase(m_state); });

  QMenu* window = menuBar()->addMenu("&Window");
  item(window, "Log Window", "menuWindowLogWindow", [this] { m_ui.ShowLogWindow(); });

  QMenu* output = menuBar()->addMenu("&Output");
  // The handler is empty because the tick itself is the setting: Choices reads it when a plot
  // starts.
  m_detailMode = item(output, "&Detail Mode", "menuOutputDetailMode", [] {});
  m_detailMode->setCheckable(true);

  QMenu* help = menuBar()->addMenu("&Help");
  item(help, "About Orvane", "menuHelpAboutOrvane", [this] {
    FormABOUT about(this);
    about.exec();
  });
  item(help, "Help On Orvane", "menuHelpHelpOnOrvane", [] { IOShowHelp(0); });
}

QWidget* FormORVANE::BuildControls() {
  auto* central = new QWidget(this);
  m_graph = new GraphPlot(central);
  m_graph->setObjectName("Graph1");
  m_graph->setFixedSize(Px(7215), Px(7215));

  auto* heading = new QLabel("Element/Condition", central);
  heading->setObjectName("Label1");
  m_combo = new QComboBox(central);
  m_combo->setObjectName("ComboElement");
  heading->setBuddy(m_combo);
  // The width comes from a fixed 14 characters instead of the longest condition, so a new list
  // does not ask for more room in a window of fixed size.
  m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_combo->setMinimumContentsLength(14);
  m_combo->setMaxVisibleItems(20);
  // Keeps the state's index equal to the user's selection. ShowConditions has to block this signal
  // while it refills the list.
  connect(m_combo, &QComboBox::currentIndexChanged, this,
          [this](int index) { m_state.ComboIndex = index; });

  m_labelX = BorderedLabel("LabelXPos", central);
  m_labelY = BorderedLabel("LabelYPos", central);
  auto* position = new QHBoxLayout;
  position->addWidget(m_labelX);
  position->addWidget(m_labelY);

  const auto check = [central](const char* caption, const char* name) {
    auto* box = new QCheckBox(caption, central);
    box->setObjectName(name);
    return box;
  };
  m_zeroZero = check("Use 0,0 Point Weighting", "CheckUseZeroZeroPoint");
  m_average = check("Use Average of Sample", "CheckUseAverageOfSample");
  m_raw = check("Use Raw Intensities", "CheckUseUncorrectedIntensities");
  m_bestFit = check("Display Best Fit", "CheckDisplayBestFit");
  m_oneToOne = check("Display 1:1 Line", "CheckDisplay11Line");
  m_bestFit->setChecked(true);
  m_oneToOne->setChecked(true);
  // The 1:1 line is drawn on every repaint, so a click shows or hides it.
  connect(m_oneToOne, &QCheckBox::toggled, this, [this] {
    // Without points there is no plot to redraw; the box is read when the next one is drawn.
    if (m_graph->PointCount() > 0) m_graph->Draw();
  });
  const auto legend = [](QCheckBox* box, QFrame* line) {
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addStretch();
    row->addWidget(line);
    return row;
  };

  m_intensity = new QRadioButton("Use Count Intensities", central);
  m_intensity->setObjectName("OptionIntensityOrKraw(0)");
  m_kraw = new QRadioButton("Use K-Raw Values", central);
  m_kraw->setObjectName("OptionIntensityOrKraw(1)");
  m_intensityOrKraw = new QButtonGroup(this);
  m_intensityOrKraw->addButton(m_intensity, 0);
  m_intensityOrKraw->addButton(m_kraw, 1);
  m_intensity->setChecked(true);

  m_plotData = CommandButton("Plot Data", "CommandPlotData", central);
  m_plotData->setMinimumHeight(34);
  QFont bigger = m_plotData->font();
  bigger.setPointSizeF(bigger.pointSizeF() * 1.2);
  m_plotData->setFont(bigger);
  m_labelFit = BorderedLabel("LabelFit", central);
  // One line for each coefficient, never wrapped: wide enough for a
  // five-digit intensity with its sign (ShowFit narrows the font for more).
  m_labelFit->setWordWrap(false);
  // The added 4 matches the 4 that ShowFit takes off. At this minimum width the contents are the
  // sample text plus 4, so the room ShowFit finds is just the sample's width.
  m_labelFit->setMinimumWidth(
      QFontMetrics(m_labelFit->font()).horizontalAdvance("Coefficient(1) = -99999.00000") +
      2 * m_labelFit->frameWidth() + 4);
  m_labelFit->setMinimumHeight(64);
  m_labelFit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_labelFit->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // These four buttons have no member; code outside this method reaches them through Control by
  // their object names.
  auto* print = CommandButton("Print Graph", "CommandPrint", central);
  auto* save = CommandButton("Save Data To File", "CommandSaveData", central);
  auto* zoomFull = CommandButton("Zoom Full", "CommandZoomFull", central);
  auto* zoomZero = CommandButton("Zoom To Include 0,0", "CommandZoomZeroZero", central);

  connect(m_plotData, &QPushButton::clicked, this, [this] { PlotData(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveData(); });
  connect(print, &QPushButton::clicked, this,
          [this] { RunHandler(this, [this] { ZoomPrintGraph(*m_graph); }); });
  connect(zoomFull, &QPushButton::clicked, this, [this] { Zoom(CommandZoomFull); });
  connect(zoomZero, &QPushButton::clicked, this, [this] { Zoom(CommandZoomZeroZero); });

  auto* column = new QVBoxLayout;
  column->setSpacing(5);
  column->addWidget(heading);
  column->addWidget(m_combo);
  column->addLayout(position);
  column->addSpacing(4);
  column->addWidget(m_zeroZero);
  column->addWidget(m_average);
  column->addWidget(m_raw);
  column->addLayout(legend(m_bestFit, LegendLine("Line1", GraphPlot::FitColour(), central)));
  column->addLayout(legend(m_oneToOne, LegendLine("Line2", GraphPlot::LineColour(), central)));
  column->addSpacing(4);
  column->addWidget(m_intensity);
  column->addWidget(m_kraw);
  column->addSpacing(4);
  column->addWidget(m_plotData);
  column->addWidget(m_labelFit);
  column->addStretch();
  column->addWidget(print);
  column->addWidget(save);
  column->addWidget(zoomFull);
  column->addWidget(zoomZero);

  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(6, 6, 8, 8);
  layout->setSpacing(10);
  layout->addWidget(m_graph, 0, Qt::AlignTop);
  layout->addLayout(column, 1);
  return central;
}

// Searches all descendants and gives null when no action has the name.
QAction* FormORVANE::MenuItem(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

QWidget* FormORVANE::Control(const char* name) const {
  return findChild<QWidget*>(QString::fromLatin1(name));
}

// Menu items are tried before controls, and an unknown name counts as disabled.
bool FormORVANE::IsEnabled(const char* name) const {
  if (QAction* a = MenuItem(name)) return a->isEnabled();
  if (QWidget* w = Control(name)) return w->isEnabled();
  return false;
}

bool FormORVANE::event(QEvent* event) {
  const bool result = QMainWindow::event(event);
  // The start-up runs once, when the window is first shown or activated.
  if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) &&
      !m_startQueued) {
    // Set before the call is queued, so that the activation that follows a show does not queue a
    // second one. The zero timer lets this event finish before the start-up begins.
    m_startQueued = true;
    QTimer::singleShot(0, this, [this] { StartUp(); });
  }
  return result;
}

void FormORVANE::closeEvent(QCloseEvent* event) {
  event->accept();
  EndProgram(0);
}

// Runs the program's start-up and then puts the results on show. The order matters: the log window
// and the help context come after StartUpProgram, and the command line's run is opened last, when
// UpdateForm has set up the state. A failure in StartUpProgram ends the program with status 1.
void FormORVANE::StartUp() {
  if (m_started) return;
  // Also set here for a direct call, so that a later show or activation does not queue the
  // start-up again.
  m_startQueued = true;
  if (!StartUpProgram(m_executablePath, &std::cerr)) {
    EndProgram(1);
    return;
  }
  // The log window can exist before the settings are read; its font, timer interval and menu ticks
  // are brought up to date now. It may also be absent.
  if (FormMAIN* log = m_ui.LogWindow()) {
    log->ApplySettings();
    log->SyncMenuChecks();
  }
  IODumpLog();
  // What a save of a window that was killed left where saves start.
  OrvaneSweepSavedFiles();
  InstallHelpContext(this, "FormORVANE");
  if (!UpdateForm()) return;
  // Reached once the first update has succeeded; from then on a further call returns at the top.
  m_started = true;
  if (!m_openPath.empty()) OpenDatabase(m_openPath);
  // For timing the start-up from outside: with ORVANE_EXIT_AFTER_START set
  // the program ends as soon as the window has been drawn with the run of
  // the command line opened.
  if (qEnvironmentVariableIsSet("ORVANE_EXIT_AFTER_START")) {
    // Queued, so the drawing and the exit wait until StartUp has returned to the event loop.
    QTimer::singleShot(0, this, [this] {
      repaint();
      EndProgram(0);
    });
  }
}

// Brings the caption, the enables and, without a database, the position labels and condition list
// in line with the state. An error here is not one the user can go on from: it is shown, the
// program ends with status 1, and the caller gets false and must stop.
bool FormORVANE::UpdateForm() {
  MainWindowView view;
  try {
    view = OrvaneUpdateForm(m_state, *m_graph);
  } catch (const OrvaneError& e) {
    ShowError(e);
    EndProgram(1);
    return false;
  }
  setWindowTitle(Q(view.Caption));
  EnableDatabaseCommands(view.DatabaseOpen);
  // With a database open the list is left alone, because LoadConditions has filled it just before.
  if (!view.DatabaseOpen) {
    m_labelX->setText(Q(Plot().LabelXPos));
    m_labelY->setText(Q(Plot().LabelYPos));
    ShowConditions();
  }
  return true;
}

void FormORVANE::EnableDatabaseCommands(bool open) {
  for (const char* name : OrvaneDatabaseControls()) {
    // A name may belong to a menu item or to a control, so both kinds are looked up and a miss is
    // passed over.
    if (QAction* a = MenuItem(name)) a->setEnabled(open);
    if (QWidget* w = Control(name)) w->setEnabled(open);
  }
  // The graph's image and document, which need a plot as its printing does.
  for (const char* name : {"menuFileSaveGraphPNG", "menuFileSaveGraphPDF"})
    MenuItem(name)->setEnabled(open);
  // Open works the other way round from the rest: it is available while no database is open, so
  // one has to be closed before the next is opened.
  MenuItem(kOpenControl)->setEnabled(!open);
}

void FormORVANE::ShowConditions() {
  // Without the blocker the refill would overwrite the index it is about to restore. With
  // ComboIndex at 3, clear would set it to -1 and the first addItem to 0, and the last line would
  // then select 0 instead of 3.
  const QSignalBlocker blocker(m_combo);
  m_combo->clear();
  for (const std::string& text : m_state.ComboElement) m_combo->addItem(Q(text));
  m_combo->setCurrentIndex(m_state.ComboIndex);
}

OrvaneChoices FormORVANE::Choices() const {
  OrvaneChoices c;
  c.CheckUseAverageOfSample = m_average->isChecked();
  c.CheckUseUncorrectedIntensities = m_raw->isChecked();
  c.CheckUseZeroZeroPoint = m_zeroZero->isChecked();
  c.UseCountIntensities = m_intensity->isChecked();
  c.DetailMode = m_detailMode->isChecked();
  c.CheckDisplayBestFit = m_bestFit->isChecked();
  c.CheckDisplay11Line = m_oneToOne->isChecked();
  return c;
}

void FormORVANE::MenuOpen() {
  bool opened = false;
  // The handler can succeed without opening anything, so both its result and the flag are tested
  // before the conditions are loaded.
  if (RunHandler(this, [&] { opened = OrvaneOpen(m_state); }) && opened) LoadConditions();
}

void FormORVANE::OpenDatabase(const std::string& path) {
  if (RunHandler(this, [&] { OrvaneOpenFile(m_state, path); })) LoadConditions();
}

void FormORVANE::LoadConditions() {
  const bool loaded = RunHandler(this, [this] {
    const BusyPointer busy;
    OrvaneLoad(m_state);
  });
  // Comes before the test so that the list shows what the state holds even when the load failed.
  ShowConditions();
  if (!loaded) return;
  // Each newly loaded run starts with count intensities, whatever was chosen for the one before.
  m_intensity->setChecked(true);
  UpdateForm();
}

void FormORVANE::MenuClose() {
  // When closing fails, the fit text and the enables stay as they were, matching the database that
  // is still in the state.
  if (!RunHandler(this, [this] { OrvaneClose(m_state, *m_graph); })) return;
  m_labelFit->clear();
  UpdateForm();
}

// Clears the old read-outs, plots, and then shows what Plot() and the state hold. The steps after
// the plot run even when it failed, so the list and labels still agree with the state.
void FormORVANE::PlotData() {
  // The fit of the plot before goes at once, not when this plot ends: it
  // would stay on show through a wait for a locked run.
  m_labelFit->clear();
  m_labelX->clear();
  m_labelY->clear();
  RunHandler(this, [this] { OrvaneSave(m_state, *m_graph, Choices()); });
  // The plot lists the element conditions again when the run's samples
  // changed: the drop-down list shows the list it plotted from.
  bool same = m_combo->count() == static_cast<int>(m_state.ComboElement.size()) &&
              m_combo->currentIndex() == m_state.ComboIndex;
  // The count was compared first, so the index stays within ComboElement: 4 items against 5
  // conditions make same false and the loop does not run. It stops at the first text that differs.
  for (int i = 0; same && i < m_combo->count(); ++i)
    same = m_combo->itemText(i) == Q(m_state.ComboElement[static_cast<std::size_t>(i)]);
  if (!same) ShowConditions();
  ShowFit();
  m_labelX->setText(Q(Plot().LabelXPos));
  m_labelY->setText(Q(Plot().LabelYPos));
}

// The axes are scaled anew: the position read on the old ones (the last
// drag's) is no longer where the cursor is, and the read-out is empty
// until the cursor moves over the graph again, as after a new plot.
void FormORVANE::Zoom(void (*command)(Graph&)) {
  RunHandler(this, [this, command] { command(*m_graph); });
  // The stored texts go as well as the labels, because GraphTrack copies them back into the labels
  // after each call.
  Plot().LabelXPos.clear();
  Plot().LabelYPos.clear();
  m_labelX->clear();
  m_labelY->clear();
}

void FormORVANE::ShowFit() {
  // Single line feeds let split yield the lines as they are drawn, with no carriage return added
  // to the measured width.
  const QString text = Q(Plot().LabelFit).replace("\r\n", "\n");
  // Starts from the window's font each time, so a font narrowed for one fit does not carry over to
  // the next.
  QFont font = this->font();
  // A line wider than the label is shown in a smaller font, down to six
  // points, rather than wrapped onto the next.
  const int room = m_labelFit->contentsRect().width() - 4;
  int widest = 0;
  for (const QString& line : text.split('\n'))
    widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
  // Scales the font by the ratio of room to width. With 180 pixels of room and 8.25 points, a line
  // of 240 gives 8.25 * 180 / 240 = 6.19 points, and one of 300 gives 4.95, which is raised to 6.
  // The test for positive room also guards against a label too narrow to hold text.
  if (widest > room && room > 0)
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * room / widest));
  m_labelFit->setFont(font);
  m_labelFit->setText(text);
}

void FormORVANE::SaveData() {
  RunHandler(this, [this] { OrvaneSaveData(*m_graph); });
}

// Hands the dialog over as a callback, so OrvaneChangeZAF decides when it is shown and what
// follows. The load has no RunHandler of its own: the menu item already runs this method inside
// one. The result of exec is dropped, as a cancel is left in DialogCancelFlag.
void FormORVANE::ChangeZAF() {
  OrvaneChangeZAF(m_state, [this] {
    GetZAFAllPresenter presenter;
    presenter.GetZAFAllLoad();
    FormGETZAFALL form(presenter, this);
    form.exec();
  });
}

// One method serves the MAC and APF menu items; listType tells OrvaneEmpirical which list is
// meant. The four flags are passed by position, two from the run state and two from the start-up
// settings, so their order must match EmpSaveFlags.
void FormORVANE::Empirical(int16_t listType) {
  OrvaneEmpirical(listType, [this] {
    FormEMP form(EmpSaveFlags{RunState().UseMACFlag, RunState().UseAPFFlag,
                              Startup().UpdateAlphaFactorsFlag, Startup().ForceReloadFlag},
                 this);
    form.exec();
  });
}

// Called by the graph through SetEvents while it draws. Toggling the box calls Draw, which leads
// back here with the new tick.
void FormORVANE::GraphPaint() {
  RunHandler(this, [this] { OrvaneDisplay11Line(*m_graph, m_oneToOne->isChecked()); });
}

void FormORVANE::GraphPress(int16_t status, double x, double y, double dataX, double dataY) {
  RunHandler(this, [&] {
    // The second argument tells whether a probe data file is named, which is how the press handler
    // learns that a run is open.
    OrvaneGraphPress(*m_graph, !Services().ProbeDataFile.empty(), status, x, y, dataX, dataY);
  });
}

void FormORVANE::GraphTrack(double x, double y, double dataX, double dataY) {
  RunHandler(
      [&] { OrvaneGraphTrack(*m_graph, !Services().ProbeDataFile.empty(), x, y, dataX, dataY); });
  // Copied after the handler, which leaves the position texts in Plot().
  m_labelX->setText(Q(Plot().LabelXPos));
  m_labelY->setText(Q(Plot().LabelYPos));
}

}  // namespace orvane
