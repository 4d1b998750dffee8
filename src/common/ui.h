// The one way library code reaches the user. The windows implement this
// interface; tests install a recording double; command-line tools install a
// console one. No code below the windows shows anything itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/error.h"

namespace orvane {

enum class Buttons { OK, YesNo, YesNoCancel, AbortRetryIgnore, OKCancel };
enum class Answer { OK, Cancel, Yes, No, Abort, Retry, Ignore };

// The two progress windows: the general one (alpha factors, list building)
// and the analysis one (loading and analysing standards).
enum class ProgressWindow { Status, StatusAnal };

// What a file dialog asks for. The filter is the usual
// "Description (*.ext)|*.ext|All Files (*.*)|*.*" pairs.
struct FileDialogRequest {
  std::string title;
  std::string filter;
  int filterIndex = 1;
  std::string initialFolder;
  std::string fileName;  // proposed name
  std::string defaultExtension;
  bool overwritePrompt = true;  // save dialogs: ask before choosing an existing file
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A message box with a title and an icon by kind.
  virtual void MsgBox(const std::string& title, const std::string& text, MsgKind kind) = 0;
  // A question; returns the button pressed.
  virtual Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
                     MsgKind kind = MsgKind::Question) = 0;

  // Progress windows: show with a caption, change the text, hide.
  virtual void ProgressShow(ProgressWindow window, const std::string& text) = 0;
  virtual void ProgressText(ProgressWindow window, const std::string& text) = 0;
  virtual void ProgressHide(ProgressWindow window) = 0;

  // Lets the event loop deliver pending events (paint, timers, Cancel).
  virtual void Yield() = 0;

  // File dialogs; nullopt when the user cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;

  // The log window's text: each flushed block of the log buffer, its lines
  // ended by "\n".
  virtual void LogAppend(const std::string& text) = 0;

  // The services below have defaults so that a user interface written
  // before them keeps working; the windows and the doubles override them.

  // A question whose default button (the one Enter presses) is given.
  virtual Answer AskWithDefault(const std::string& title, const std::string& text, Buttons buttons,
                                MsgKind kind, Answer defaultButton) {
    (void)defaultButton;
    return Ask(title, text, buttons, kind);
  }

  // A message that closes itself after seconds (at most 60) unless OK is
  // pressed first: the analysis reports a point it is about to flag and
  // carries on without waiting for the user. An interface without a
  // self-closing box shows an ordinary one.
  virtual void TimedMsgBox(const std::string& title, const std::string& text, double seconds) {
    (void)seconds;
    MsgBox(title, text, MsgKind::Information);
  }

  // One step of a wait for something another program holds (a locked
  // database file): text says what is waited for and how long the wait may
  // last. The progress window that is up shows it (a window shows it when
  // none is up), and the event loop runs, so the windows are drawn and the
  // Cancel of the window works; false when the user cancelled the wait. An
  // interface without windows shows nothing and the wait goes on.
  virtual bool StillWaiting(const std::string& text) {
    (void)text;
    return true;
  }
  // The wait that StillWaiting showed has ended: what was waited for was
  // got, or the wait gave up or was cancelled. The window shown for the
  // wait goes; a progress window that was up shows its own text again.
  virtual void WaitOver() {}

  // Whether the user sees the program's windows: a message may then say
  // which window or button mends what it reports. A console (a
  // command-line tool) says what is wrong without such advice.
  virtual bool ShowsWindows() { return true; }

  // Whether the log window exists; text flushed while it does not is kept
  // by the log service and shown when it is created again.
  virtual bool LogWindowOpen() { return true; }
  // Characters held by the log window, and removal of its oldest ones.
  virtual std::size_t LogLength() { return 0; }
  virtual void LogDeleteFront(std::size_t count) { (void)count; }

  // Prints the log window's text (its selection when text is selected)
  // after the print dialog; false when the dialog was cancelled.
  virtual bool PrintLog() { return false; }
  // The printer set-up dialog; false when cancelled.
  virtual bool PrintSetup() { return false; }

  // Starts program with its arguments (never through a shell) and does not
  // wait for it; on failure returns false with the system's reason in error.
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                            std::string& error) {
    (void)program;
    (void)arguments;
    error = "No program can be started from this interface";
    return false;
  }
  // Opens a local page in the desktop's web browser; false with the reason
  // in error when that failed.
  virtual bool OpenInBrowser(const std::string& path, std::string& error) {
    (void)path;
    error = "No web browser is available to this interface";
    return false;
  }
};

// The interface in use; a console implementation until one is installed.
UserInterface& UI();
// Installs ui (not owned) and returns the previous one; nullptr restores
// the console implementation.
UserInterface* SetUI(UserInterface* ui);

// The advice of a message (the window or button that mends what it
// reports) when the interface in use shows windows, else "".
inline std::string WindowAdvice(const std::string& advice) {
  return UI().ShowsWindows() ? advice : std::string();
}

// A progress window shown with a caption while it lives and hidden however
// the scope ends.
class ProgressScope {
 public:
  ProgressScope(ProgressWindow window, const std::string& text) : m_window(window) {
    UI().ProgressShow(window, text);
  }
  ~ProgressScope() { UI().ProgressHide(m_window); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  ProgressWindow m_window;
};

// Cancel flags of the progress windows: set by Cancel, Escape or closing the
// window, cleared when the window is activated, tested by the loops after
// each yield.
struct StatusState {
  Flag StatusCancelFlag = kFalse;      // alpha-factor calculation
  Flag StatusAnalCancelFlag = kFalse;  // loading and analysing standards
};
StatusState& Status();

// Set by the Cancel of the selection and empirical-list dialogs, cleared
// when they load; the callers write the run options back either way.
Flag& DialogCancelFlag();

// Shows an error the way every event handler does: a box titled with the
// procedure's name, or nothing for a cancelled dialog.
void ShowError(const OrvaneError& error);

}  // namespace orvane
