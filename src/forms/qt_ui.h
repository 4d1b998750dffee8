// The user-interface interface on the Qt windows: message boxes and
// questions, the progress windows, yielding to the event loop, the file and
// print dialogs, the log window's text, starting the file viewer and
// opening help pages.
//
// While a progress window is up the windows registered with GuardWhileBusy
// are disabled, so a yield delivers paint, timers and the progress window's
// Cancel, Escape and close, but none of their commands. A wait for a locked
// file is shown in the progress window that is up, or in the general one,
// which it shows for as long as it waits.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

#include "common/ui.h"
#include "forms/form_main.h"
#include "forms/form_status.h"
#include "forms/print_journal.h"

class QMessageBox;
class QPrinter;
class QProcess;
class QWidget;

namespace orvane {

// The program that opens a page in the desktop's web browser.
inline constexpr const char* kDesktopOpener = "xdg-open";

// Room a title bar needs for title: the text in the desktop's title font
// and the bar's icon and buttons (menu, minimise, maximise, close) beside
// it, each some 24 pixels wide with its margins.
inline constexpr int kTitleBarButtons = 5 * 24 + 16;
int TitleBarRoom(const QString& title);
// Widens the box, when its text is short, so that the title bar shows its
// whole title: the title names the procedure that failed.
void RoomForTheTitle(QMessageBox& box);

class QtUI final : public QObject, public UserInterface {
  Q_OBJECT

 public:
  // Installs itself as UI() and restores the previous interface when gone.
  QtUI();
  ~QtUI() override;

  void MsgBox(const std::string& title, const std::string& text, MsgKind kind) override;
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
             MsgKind kind) override;
  Answer AskWithDefault(const std::string& title, const std::string& text, Buttons buttons,
                        MsgKind kind, Answer defaultButton) override;
  void TimedMsgBox(const std::string& title, const std::string& text, double seconds) override;

  void ProgressShow(ProgressWindow window, const std::string& text) override;
  void ProgressText(ProgressWindow window, const std::string& text) override;
  void ProgressHide(ProgressWindow window) override;
  // Lets the events through when the last pass of the event loop is
  // kYieldInterval old (on the progress clock), or a progress window has
  // just been shown, hidden or given a wait's text.
  void Yield() override;
  static constexpr std::chrono::milliseconds kYieldInterval{10};
  bool StillWaiting(const std::string& text) override;
  void WaitOver() override;

  std::optional<std::string> OpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> SaveFile(const FileDialogRequest& request) override;

  void LogAppend(const std::string& text) override;
  bool LogWindowOpen() override;
  std::size_t LogLength() override;
  void LogDeleteFront(std::size_t count) override;

  bool PrintLog() override;
  bool PrintSetup() override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                    std::string& error) override;
  bool OpenInBrowser(const std::string& path, std::string& error) override;

  // The log window, created (empty) when it does not exist, and shown.
  FormMAIN* ShowLogWindow();
  FormMAIN* LogWindow() const { return m_main; }
  // The progress window, when it exists.
  StatusWindow* Progress(ProgressWindow window) const;
  // The clock the progress windows pace their steps' texts on, for those
  // made from now on and those there are (a test's own).
  void SetProgressClock(StatusWindow::Clock clock);

  // Disables window while a progress window is up.
  void GuardWhileBusy(QWidget* window);
  bool Busy() const { return m_statusShown || m_statusAnalShown; }
  // Exit: at once when idle; during a loop it cancels the loop and quits
  // when the last progress window has been hidden.
  void ExitWhenIdle();

  // The printer the print dialogs work on, made on first use.
  QPrinter& Printer();
  bool HasPrinter() const { return m_printer != nullptr; }
  // Which command printed what where on that printer.
  PrintJournal& Prints() { return m_prints; }

 private:
  StatusWindow* EnsureProgress(ProgressWindow window);
  void BusyChanged();
  QWidget* DialogParent() const;

  UserInterface* m_previous = nullptr;
  QPointer<FormMAIN> m_main;
  QPointer<FormSTATUS> m_status;
  QPointer<FormSTATUSANAL> m_statusAnal;
  bool m_statusShown = false;  // shown by a loop and not yet hidden by it
  bool m_statusAnalShown = false;
  bool m_exitPending = false;
  // The wait for a lock under way: whether it showed the progress window
  // itself, and the text of the window that was up before it.
  bool m_waiting = false;
  bool m_waitShowedWindow = false;
  QString m_textBeforeWait;
  std::vector<QPointer<QWidget>> m_guarded;
  StatusWindow::Clock m_progressClock;  // none: the windows' own
  // Yield's pace (on the progress clock): the end of its last pass of the
  // event loop, and whether the next must pass at once.
  std::chrono::steady_clock::time_point m_yieldedAt;
  bool m_yieldDue = true;
  std::unique_ptr<QPrinter> m_printer;
  PrintJournal m_prints;
  std::vector<QProcess*> m_openers;  // desktop openers not yet finished
};

}  // namespace orvane
