#include "forms/qt_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <utility>

#include "common/log.h"
#include "forms/dialog_helpers.h"
#include "forms/form_main.h"
#include "forms/form_msgboxtim.h"
#include "forms/form_status.h"
#include "forms/page_viewer.h"
#include "forms/print_queue.h"
#include "forms/window_helpers.h"

namespace orvane {

namespace {

QMessageBox::StandardButtons ButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK:
      return QMessageBox::Ok;
    case Buttons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Buttons::OKCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// The button a box starts with when the caller names none: the first one.
Answer FirstAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK:
    case Buttons::OKCancel:
      return Answer::OK;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
      return Answer::Yes;
    case Buttons::AbortRetryIgnore:
      return Answer::Abort;
  }
  return Answer::OK;
}

QMessageBox::StandardButton ButtonOf(Answer answer) {
  switch (answer) {
    case Answer::OK:
      return QMessageBox::Ok;
    case Answer::Cancel:
      return QMessageBox::Cancel;
    case Answer::Yes:
      return QMessageBox::Yes;
    case Answer::No:
      return QMessageBox::No;
    case Answer::Abort:
      return QMessageBox::Abort;
    case Answer::Retry:
      return QMessageBox::Retry;
    case Answer::Ignore:
      return QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

Answer AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return Answer::OK;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Abort:
      return Answer::Abort;
    case QMessageBox::Retry:
      return Answer::Retry;
    case QMessageBox::Ignore:
      return Answer::Ignore;
    default:
      return Answer::Cancel;
  }
}

QMessageBox::Icon IconOf(MsgKind kind) {
  switch (kind) {
    case MsgKind::Error:
      return QMessageBox::Critical;
    case MsgKind::Warning:
      return QMessageBox::Warning;
    case MsgKind::Question:
      return QMessageBox::Question;
    case MsgKind::Information:
    case MsgKind::Silent:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// "Description (*.EXT)|*.EXT|All Files (*.*)|*.*|" as Qt's name filters. File
// names here are case-sensitive, so each pattern is offered in both cases,
// and "*.*" becomes "*" to include names without an extension.
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    const qsizetype paren = description.lastIndexOf('(');
    if (paren > 0) description = description.left(paren).trimmed();
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      const QString pattern = p.trimmed();
      if (pattern == "*.*") {
        patterns << "*";
        continue;
      }
      patterns << pattern;
      if (pattern.toLower() != pattern) patterns << pattern.toLower();
    }
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

}  // namespace

int TitleBarRoom(const QString& title) {
  // The desktop draws titles in a bold face, often larger than the
  // program's text.
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons;
}

void RoomForTheTitle(QMessageBox& box) {
  // The box's grid takes a spacer across its last row as its least width.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(
      new QSpacerItem(TitleBarRoom(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
      grid->rowCount(), 0, 1, grid->columnCount());
}

namespace {

std::optional<std::string> RunFileDialog(QWidget* parent, const FileDialogRequest& r, bool save) {
  QFileDialog dialog(parent, Q(r.title), Q(r.initialFolder));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, save && !r.overwritePrompt);
  const QStringList filters = NameFilters(r.filter);
  dialog.setNameFilters(filters);
  if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[r.filterIndex - 1]);
  }
  dialog.setDefaultSuffix(Q(r.defaultExtension).toLower());
  if (!r.fileName.empty() && r.fileName.find('*') == std::string::npos) {
    dialog.selectFile(Q(r.fileName));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

// Bytes of an opener's standard error kept for its message.
constexpr qsizetype kOpenerWordsKept = 4096;

// The openers left running when their interface went. The list outlives
// every destructor of the program, so the processes stay known to the end.
std::vector<QProcess*>& LeftRunning() {
  static auto* processes = new std::vector<QProcess*>;
  return *processes;
}

}  // namespace

QtUI::QtUI() { m_previous = SetUI(this); }

QtUI::~QtUI() {
  SetUI(m_previous);
  // An opener still running may be the browser showing a page: it is left
  // running when the program ends, not killed with its process object.
  // The program does not wait for it to end.
  for (QProcess* opener : m_openers) {
    opener->disconnect(this);
    if (opener->state() == QProcess::NotRunning) {
      delete opener;
    } else {
      opener->setParent(nullptr);
      LeftRunning().push_back(opener);
    }
  }
  delete m_status.data();
  delete m_statusAnal.data();
  delete m_main.data();
}

// A box or dialog belongs to the window whose command raised it: the modal
// dialog in use, else the window of the running command. The window the
// desktop made active is only the last resort: after a progress window
// went, or a file dialog closed, that may be any of the program's windows.
QWidget* QtUI::DialogParent() const {
  const auto progress = [this](const QWidget* w) {
    return w != nullptr && (w == m_status.data() || w == m_statusAnal.data());
  };
  if (QWidget* modal = QApplication::activeModalWidget(); modal && !progress(modal)) return modal;
  if (QWidget* command = CommandWindow::Current(); command && command->isVisible()) return command;
  if (QWidget* active = QApplication::activeWindow(); active && !progress(active)) return active;
  return m_main && !m_main->IsClosed() ? m_main.data() : nullptr;
}

void QtUI::MsgBox(const std::string& title, const std::string& text, MsgKind kind) {
  if (kind == MsgKind::Silent) return;
  QMessageBox box(IconOf(kind), Q(title), Q(text), QMessageBox::Ok, DialogParent());
  RoomForTheTitle(box);
  box.exec();
}

void QtUI::TimedMsgBox(const std::string& title, const std::string& text, double seconds) {
  FormMSGBOXTIM form(DialogParent());
  MiscMsgBoxTim(form, title, text, seconds);
}

Answer QtUI::Ask(const std::string& title, const std::string& text, Buttons buttons, MsgKind kind) {
  return AskWithDefault(title, text, buttons, kind, FirstAnswer(buttons));
}

// A question carries the icon of its kind: the question mark, or the
// warning or error sign where the question warns.
Answer QtUI::AskWithDefault(const std::string& title, const std::string& text, Buttons buttons,
                            MsgKind kind, Answer defaultButton) {
  QMessageBox box(IconOf(kind), Q(title), Q(text), ButtonsOf(buttons), DialogParent());
  RoomForTheTitle(box);
  box.setDefaultButton(ButtonOf(defaultButton));
  return AnswerOf(box.exec());
}

StatusWindow* QtUI::Progress(ProgressWindow window) const {
  if (window == ProgressWindow::Status) return m_status.data();
  return m_statusAnal.data();
}

StatusWindow* QtUI::EnsureProgress(ProgressWindow window) {
  StatusWindow* form = Progress(window);
  if (form != nullptr) return form;
  if (window == ProgressWindow::Status) {
    form = m_status = new FormSTATUS;
  } else {
    form = m_statusAnal = new FormSTATUSANAL;
  }
  if (m_progressClock) form->SetClock(m_progressClock);
  return form;
}

void QtUI::SetProgressClock(StatusWindow::Clock clock) {
  m_progressClock = std::move(clock);
  for (StatusWindow* form :
       {Progress(ProgressWindow::Status), Progress(ProgressWindow::StatusAnal)})
    if (form != nullptr) form->SetClock(m_progressClock);
}

void QtUI::ProgressShow(ProgressWindow window, const std::string& text) {
  StatusWindow* form = EnsureProgress(window);
  form->SetText(Q(text));
  // Showing the window at the start of a loop resets its cancel state, as
  // its activation does.
  Flag& flag =
      window == ProgressWindow::Status ? Status().StatusCancelFlag : Status().StatusAnalCancelFlag;
  flag = kFalse;
  // Over a modal dialog (a write of its choices waiting for the run) the
  // window is modal too, or the dialog would keep its Cancel from the user.
  if (!form->isVisible()) {
    const QWidget* modal = QApplication::activeModalWidget();
    const bool overDialog = modal != nullptr && modal != m_status.data() &&
                            modal != m_statusAnal.data();
    form->setWindowModality(overDialog ? Qt::ApplicationModal : Qt::NonModal);
  }
  form->show();
  form->raise();
  form->activateWindow();
  (window == ProgressWindow::Status ? m_statusShown : m_statusAnalShown) = true;
  m_yieldDue = true;
  BusyChanged();
}

void QtUI::ProgressText(ProgressWindow window, const std::string& text) {
  // A window the user has closed stays closed until the next loop shows it.
  if (StatusWindow* form = Progress(window)) form->StepText(Q(text));
}

void QtUI::ProgressHide(ProgressWindow window) {
  if (StatusWindow* form = Progress(window)) form->hide();
  (window == ProgressWindow::Status ? m_statusShown : m_statusAnalShown) = false;
  m_yieldDue = true;
  BusyChanged();
  if (m_exitPending && !Busy()) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// A loop yields at every step, thousands of times a second in a plot, and
// each pass of the event loop polls the display and the timers: events are
// let through when the last pass is kYieldInterval old, and at once after
// a progress window was shown, hidden or given a wait's text. A Cancel, a
// repaint or a held step's text waits no longer than the interval.
void QtUI::Yield() {
  const auto now = m_progressClock ? m_progressClock() : std::chrono::steady_clock::now();
  if (!m_yieldDue && now - m_yieldedAt < kYieldInterval) return;
  m_yieldDue = false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  m_yieldedAt = m_progressClock ? m_progressClock() : std::chrono::steady_clock::now();
}

// Only while a progress window is up are the other windows disabled: then
// the wait can let events run without starting another command. A wait
// that finds none up shows the general one, with its Cancel, until it is
// over. A window closed by its close box is gone, and its flag set.
bool QtUI::StillWaiting(const std::string& text) {
  if (!m_waiting) {
    m_waiting = true;
    m_waitShowedWindow = !Busy();
    if (m_waitShowedWindow) {
      ProgressShow(ProgressWindow::Status, text);
    } else if (StatusWindow* form = Progress(
                   m_statusAnalShown ? ProgressWindow::StatusAnal : ProgressWindow::Status)) {
      m_textBeforeWait = form->Label1()->text();
    }
  }
  const ProgressWindow window =
      m_statusAnalShown ? ProgressWindow::StatusAnal : ProgressWindow::Status;
  if (StatusWindow* form = Progress(window); form && form->Label1()->text() != Q(text)) {
    form->SetText(Q(text));
    m_yieldDue = true;
  }
  Yield();
  const Flag cancel =
      window == ProgressWindow::Status ? Status().StatusCancelFlag : Status().StatusAnalCancelFlag;
  return !IsSet(cancel);
}

void QtUI::WaitOver() {
  if (!std::exchange(m_waiting, false)) return;
  if (m_waitShowedWindow) {
    ProgressHide(ProgressWindow::Status);
    return;
  }
  const ProgressWindow window =
      m_statusAnalShown ? ProgressWindow::StatusAnal : ProgressWindow::Status;
  if (StatusWindow* form = Progress(window)) form->SetText(m_textBeforeWait);
}

void QtUI::GuardWhileBusy(QWidget* window) {
  m_guarded.emplace_back(window);
  window->setEnabled(!Busy());
}

void QtUI::BusyChanged() {
  const bool busy = Busy();
  for (const QPointer<QWidget>& w : m_guarded) {
    if (w) w->setEnabled(!busy);
  }
}

void QtUI::ExitWhenIdle() {
  if (!Busy()) {
    QCoreApplication::quit();
    return;
  }
  m_exitPending = true;
  Status().StatusCancelFlag = kTrue;
  Status().StatusAnalCancelFlag = kTrue;
}

std::optional<std::string> QtUI::OpenFile(const FileDialogRequest& request) {
  return RunFileDialog(DialogParent(), request, false);
}

std::optional<std::string> QtUI::SaveFile(const FileDialogRequest& request) {
  return RunFileDialog(DialogParent(), request, true);
}

FormMAIN* QtUI::ShowLogWindow() {
  if (!LogWindowOpen()) {
    m_main = new FormMAIN;
    IOLogWindowCreated();
  }
  m_main->show();
  m_main->raise();
  m_main->activateWindow();
  return m_main.data();
}

bool QtUI::LogWindowOpen() { return m_main && !m_main->IsClosed(); }

void QtUI::LogAppend(const std::string& text) {
  if (LogWindowOpen()) m_main->AppendLog(text);
}

std::size_t QtUI::LogLength() { return LogWindowOpen() ? m_main->LogLength() : 0; }

void QtUI::LogDeleteFront(std::size_t count) {
  if (LogWindowOpen()) m_main->DeleteFront(count);
}

QPrinter& QtUI::Printer() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *m_printer;
}

bool QtUI::PrintLog() {
  if (!LogWindowOpen()) return true;
  QPrinter& printer = Printer();
  const bool selection = m_main->HasSelection();
  printer.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
  if (!RunPrintDialog(printer, DialogParent(), selection)) return false;
  // The dialog has asked whether to overwrite an existing file.
  if (!m_prints.MayPrint(printer, "Print Log", true)) return false;
  {
    const BusyPointer busy;
    PrintJob(printer, "Log", "the log",
             [&] { m_main->PrintTo(&printer, printer.printRange() == QPrinter::Selection); });
  }
  m_prints.Printed(printer, "Print Log", "Log");
  return true;
}

bool QtUI::PrintSetup() { return RunPrintSetup(Printer(), DialogParent()); }

bool QtUI::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                        std::string& error) {
  QStringList args;
  for (const std::string& a : arguments) args << Q(a);
  QProcess process;
  process.setProgram(Q(program));
  process.setArguments(args);
  if (process.startDetached()) return true;
  error = process.errorString().toStdString();
  if (error.empty()) error = "Unable to start " + program;
  return false;
}

// The desktop's opener shows the page in the user's web browser, once it
// is known that the desktop has a program for HTML pages (or the user's
// browser itself, page_viewer.h). It is started by name, as any program, so
// that a missing opener says so at once. An opener that starts but fails
// says so only in its exit status and on its standard error, after this has
// returned: that is shown in a box of its own, with the page's path.
bool QtUI::OpenInBrowser(const std::string& path, std::string& error) {
  const std::optional<PageViewer> viewer = FindPageViewer(Q(path), kDesktopOpener, error);
  if (!viewer) return false;
  auto* opener = new QProcess(this);
  opener->setProgram(viewer->program);
  opener->setArguments(viewer->arguments);
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->start();
  if (!opener->waitForStarted()) {
    std::string reason = opener->errorString().toStdString();
    delete opener;
    if (reason.empty()) reason = "Unable to start " + viewer->program.toStdString();
    error = viewer->program == kDesktopOpener
                ? std::string("the desktop opener ") + kDesktopOpener + " could not be started (" +
                      reason + "); it comes with the xdg-utils package, which scripts/deps.sh "
                               "installs"
                : "the browser " + viewer->program.toStdString() + " could not be started (" +
                      reason + ")";
    return false;
  }
  m_openers.push_back(opener);
  // The end of what the opener (or the browser it runs) writes on its
  // standard error: its last words say what it missed ("no method available
  // for opening ..."). Only the end is kept, however long it runs.
  auto said = std::make_shared<QByteArray>();
  const auto listen = [opener, said] {
    said->append(opener->readAllStandardError());
    if (said->size() > kOpenerWordsKept) *said = said->right(kOpenerWordsKept);
  };
  connect(opener, &QProcess::readyReadStandardError, this, listen);
  connect(opener, &QProcess::finished, this,
          [this, opener, path, listen, said, program = viewer->program.toStdString()](
              int code, QProcess::ExitStatus status) {
            std::erase(m_openers, opener);
            listen();
            opener->deleteLater();
            const QStringList lines = QString::fromLocal8Bit(*said).trimmed().split('\n');
            if (status == QProcess::NormalExit && code == 0) return;
            const std::string reason = lines.last().trimmed().isEmpty()
                                           ? "it ended with status " + std::to_string(code)
                                           : lines.last().trimmed().toStdString();
            MsgBox("IOShowHelp",
                   "Unable to show the help page " + path + ": " + program +
                       " did not show it (" + reason +
                       "). Open the page in a web browser, or name one in the BROWSER "
                       "environment variable.",
                   MsgKind::Warning);
          });
  return true;
}

}  // namespace orvane
