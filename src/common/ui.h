// The one way library code reaches the user. The windows implement this
// interface; tests install a recording double; command-line tools install a
// console one. No code below the windows shows anything itself.
#pragma once

#include <optional>
#include <string>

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
  std::string fileName;      // proposed name
  std::string defaultExtension;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A message box with a title and an icon by kind.
  virtual void MsgBox(const std::string& title, const std::string& text, MsgKind kind) = 0;
  // A question; returns the button pressed.
  virtual Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
                     MsgKind kind = MsgKind::Warning) = 0;

  // Progress windows: show with a caption, change the text, hide.
  virtual void ProgressShow(ProgressWindow window, const std::string& text) = 0;
  virtual void ProgressText(ProgressWindow window, const std::string& text) = 0;
  virtual void ProgressHide(ProgressWindow window) = 0;

  // Lets the event loop deliver pending events (paint, timers, Cancel).
  virtual void Yield() = 0;

  // File dialogs; nullopt when the user cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;

  // The log window's text: each flushed block of the log buffer.
  virtual void LogAppend(const std::string& text) = 0;
};

// The interface in use; a console implementation until one is installed.
UserInterface& UI();
// Installs ui (not owned) and returns the previous one; nullptr restores
// the console implementation.
UserInterface* SetUI(UserInterface* ui);

// Cancel flags of the progress windows: set by Cancel, Escape or closing the
// window, cleared when the window is activated, tested by the loops after
// each yield.
struct StatusState {
  Flag StatusCancelFlag = kFalse;      // alpha-factor calculation
  Flag StatusAnalCancelFlag = kFalse;  // loading and analysing standards
};
StatusState& Status();

// Shows an error the way every event handler does: a box titled with the
// procedure's name, or nothing for a cancelled dialog.
void ShowError(const OrvaneError& error);

}  // namespace orvane
