// A user interface that records what the library shows and answers
// questions from a script, for tests.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ui.h"

namespace orvane::test {

struct RecordedBox {
  std::string title;
  std::string text;
  MsgKind kind;
};

class RecordingUI : public UserInterface {
 public:
  RecordingUI() { m_previous = SetUI(this); }
  ~RecordingUI() override { SetUI(m_previous); }
  RecordingUI(const RecordingUI&) = delete;
  RecordingUI& operator=(const RecordingUI&) = delete;

  void MsgBox(const std::string& title, const std::string& text, MsgKind kind) override {
    boxes.push_back({title, text, kind});
  }
  Answer Ask(const std::string& title, const std::string& text, Buttons buttons,
             MsgKind kind) override {
    questions.push_back({title, text, kind});
    questionButtons.push_back(buttons);
    if (answers.empty()) return Answer::Cancel;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void ProgressShow(ProgressWindow, const std::string& text) override { progress.push_back(text); }
  void ProgressText(ProgressWindow, const std::string& text) override { progress.push_back(text); }
  void ProgressHide(ProgressWindow) override { ++progressHidden; }
  void Yield() override {
    ++yields;
    if (onYield) onYield();
  }
  std::optional<std::string> OpenFile(const FileDialogRequest& r) override {
    fileRequests.push_back(r);
    return Next();
  }
  std::optional<std::string> SaveFile(const FileDialogRequest& r) override {
    fileRequests.push_back(r);
    return Next();
  }
  bool StillWaiting(const std::string& text) override {
    waits.push_back(text);
    return onWait ? onWait() : true;
  }
  void WaitOver() override { ++waitsOver; }
  void LogAppend(const std::string& text) override { log += text; }
  void TimedMsgBox(const std::string& title, const std::string& text, double seconds) override {
    timedBoxes.push_back({{title, text, MsgKind::Information}, seconds});
  }
  Answer AskWithDefault(const std::string& title, const std::string& text, Buttons buttons,
                        MsgKind kind, Answer defaultButton) override {
    defaultButtons.push_back(defaultButton);
    return Ask(title, text, buttons, kind);
  }
  bool ShowsWindows() override { return showsWindows; }
  bool LogWindowOpen() override { return logWindowOpen; }
  std::size_t LogLength() override { return log.size(); }
  void LogDeleteFront(std::size_t count) override { log.erase(0, count); }
  bool PrintLog() override {
    ++printRequests;
    return printAccepted;
  }
  bool PrintSetup() override {
    ++printSetupRequests;
    return printAccepted;
  }
  bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                    std::string& error) override {
    started.push_back({program, arguments});
    if (startError) error = *startError;
    return !startError;
  }
  bool OpenInBrowser(const std::string& path, std::string& error) override {
    browserPages.push_back(path);
    if (startError) error = *startError;
    return !startError;
  }

  std::vector<RecordedBox> boxes;
  struct TimedBox {
    RecordedBox box;
    double seconds;
  };
  std::vector<TimedBox> timedBoxes;              // the self-closing messages, apart from the boxes
  std::vector<RecordedBox> questions;            // kind: the icon the question carries
  std::vector<Buttons> questionButtons;          // the buttons of each question
  std::deque<Answer> answers;                    // scripted answers, in order
  std::deque<std::optional<std::string>> files;  // scripted dialog results
  std::vector<FileDialogRequest> fileRequests;
  std::vector<std::string> progress;
  int progressHidden = 0;
  int yields = 0;
  std::function<void()> onYield;
  std::vector<std::string> waits;  // the text of each step of a wait for a lock
  std::function<bool()> onWait;    // false cancels the wait; unset: it goes on
  int waitsOver = 0;               // the ends of waits told
  std::string log;
  bool logWindowOpen = true;
  bool showsWindows = true;  // false: a console, as a command-line tool's
  std::vector<Answer> defaultButtons;  // default button of each AskWithDefault
  bool printAccepted = true;           // the print dialogs' answer
  int printRequests = 0;
  int printSetupRequests = 0;
  struct Started {
    std::string program;
    std::vector<std::string> arguments;
  };
  std::vector<Started> started;
  std::vector<std::string> browserPages;
  std::optional<std::string> startError;  // set: starting a program or page fails

 private:
  std::optional<std::string> Next() {
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
  }
  UserInterface* m_previous = nullptr;
};

}  // namespace orvane::test
