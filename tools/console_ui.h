// What the command-line drivers share. Their user interface: message boxes go to
// standard error as "title: text", questions are answered Cancel, the
// progress windows and the event loop do nothing, and the log goes to
// standard error when asked for.
#pragma once

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "common/numtext.h"
#include "common/ui.h"

namespace orvane {

class ConsoleUI final : public UserInterface {
 public:
  explicit ConsoleUI(bool log) : m_log(log) {}
  void MsgBox(const std::string& title, const std::string& text, MsgKind kind) override {
    if (kind != MsgKind::Silent) std::cerr << title << ": " << text << "\n";
  }
  Answer Ask(const std::string&, const std::string&, Buttons, MsgKind) override {
    return Answer::Cancel;
  }
  void ProgressShow(ProgressWindow, const std::string&) override {}
  void ProgressText(ProgressWindow, const std::string&) override {}
  void ProgressHide(ProgressWindow) override {}
  void Yield() override {}
  std::optional<std::string> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
  void LogAppend(const std::string& text) override {
    if (m_log) std::cerr << text;
  }
  bool ShowsWindows() override { return false; }

 private:
  bool m_log;
};

// The folder of the running program, ending in "/": the drivers' default
// program folder.
inline std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string folder = ec ? std::string(".") : exe.parent_path().string();
  return folder + "/";
}

// Reads one line (without its "\n") of at most maxChars characters; a
// longer one is not kept: its first maxChars are read and TooLong returned.
enum class LineRead { Line, End, TooLong };
inline LineRead ReadBoundedLine(std::istream& in, std::string& line, std::size_t maxChars) {
  line.clear();
  for (std::streambuf* buf = in.rdbuf();;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return line.empty() ? LineRead::End : LineRead::Line;
    }
    if (c == '\n') return LineRead::Line;
    if (line.size() == maxChars) return LineRead::TooLong;
    line += static_cast<char>(c);
  }
}

// A whole-number option value from lo to hi; nullopt for any other text.
// The range is checked first: converting a value outside int's range is
// undefined.
inline std::optional<int> WholeOption(const char* text, int lo, int hi) {
  const auto v = ParseNumber(text);
  if (!v || !(*v >= lo && *v <= hi) || *v != std::floor(*v)) return std::nullopt;
  return static_cast<int>(*v);
}

}  // namespace orvane
