/*
 * Keeps track of the interface that library code talks to, with a console fallback that sends
 * messages to standard error and log text to standard output. UI() follows a single pointer that
 * SetUI changes, so a swap takes effect at the next UI() call. The cancel flags live here too, as
 * process-wide state handed out by reference.
 */
#include "common/ui.h"

#include <iostream>

namespace orvane {

namespace {

// Writes everything to the standard streams and answers questions with their
// safe choice; used by command-line tools and before a window exists.
class ConsoleUI final : public UserInterface {
 public:
  void MsgBox(const std::string& title, const std::string& text, MsgKind kind) override {
    if (kind == MsgKind::Silent) return;
    std::cerr << title << ": " << text << "\n";
  }
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
             MsgKind) override {
    std::cerr << title << ": " << text << "\n";
    // No input is read: the choice that declines or stops is returned at once, so a command-line
    // run never blocks on a question.
    switch (buttons) {
      case Buttons::OK: return Answer::OK;
      case Buttons::OKCancel: return Answer::Cancel;
      case Buttons::YesNo: return Answer::No;
      case Buttons::YesNoCancel: return Answer::Cancel;
      case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    return Answer::Cancel;
  }
  void ProgressShow(ProgressWindow, const std::string&) override {}
  void ProgressText(ProgressWindow, const std::string&) override {}
  void ProgressHide(ProgressWindow) override {}
  void Yield() override {}
  // Callers see nullopt as a cancelled dialog.
  std::optional<std::string> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
  void LogAppend(const std::string& text) override {
    std::cout << text << std::flush;
    m_logLength += text.size();
  }
  // The caller's default button is ignored: a YesNo question proposing Yes still gets No.
  Answer AskWithDefault(const std::string& title, const std::string& text, Buttons buttons,
                        MsgKind kind, Answer) override {
    return Ask(title, text, buttons, kind);
  }
  bool ShowsWindows() override { return false; }
  bool LogWindowOpen() override { return true; }
  // Standard output cannot take text back; its length only tells whether
  // anything was written.
  std::size_t LogLength() override { return m_logLength; }
  void LogDeleteFront(std::size_t count) override {
    // The length is unsigned, so the subtraction is capped: removing 4000 from 300 leaves 0
    // instead of wrapping round.
    m_logLength -= count < m_logLength ? count : m_logLength;
  }
  bool PrintLog() override { return false; }
  bool PrintSetup() override { return false; }
  bool StartProgram(const std::string&, const std::vector<std::string>&,
                    std::string& error) override {
    error = "The console starts no other program";
    return false;
  }
  bool OpenInBrowser(const std::string&, std::string& error) override {
    error = "The console has no web browser";
    return false;
  }

 private:
  std::size_t m_logLength = 0;
};

ConsoleUI g_console;
UserInterface* g_ui = &g_console;
StatusState g_status;

}  // namespace

UserInterface& UI() { return *g_ui; }

// The console is reported as nullptr, so the result can be handed back to SetUI later to restore
// whatever was there. The caller keeps ui alive until it is replaced.
UserInterface* SetUI(UserInterface* ui) {
  UserInterface* previous = g_ui;
  g_ui = ui ? ui : &g_console;
  return previous == &g_console ? nullptr : previous;
}

StatusState& Status() { return g_status; }

Flag& DialogCancelFlag() {
  static Flag flag = kFalse;
  return flag;
}

void ShowError(const OrvaneError& error) {
  // Silent errors stop here, before any installed interface is called.
  if (error.Kind() == MsgKind::Silent) return;
  UI().MsgBox(error.Procedure(), error.Text(), error.Kind());
}

}  // namespace orvane
