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
  std::optional<std::string> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
  void LogAppend(const std::string& text) override { std::cout << text << std::flush; }
};

ConsoleUI g_console;
UserInterface* g_ui = &g_console;
StatusState g_status;

}  // namespace

UserInterface& UI() { return *g_ui; }

UserInterface* SetUI(UserInterface* ui) {
  UserInterface* previous = g_ui;
  g_ui = ui ? ui : &g_console;
  return previous == &g_console ? nullptr : previous;
}

StatusState& Status() { return g_status; }

void ShowError(const OrvaneError& error) {
  if (error.Kind() == MsgKind::Silent) return;
  UI().MsgBox(error.Procedure(), error.Text(), error.Kind());
}

}  // namespace orvane
