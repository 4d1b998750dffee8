// A throw-away program folder in the temporary directory for the start-up
// tests: the settings and configuration files are written into it, and
// Files() points at it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/log.h"
#include "file_text.h"
#include "recording_ui.h"
#include "startup/program_files.h"

namespace orvane::test {

namespace fs = std::filesystem;

// The message of the error body raises, with its title and kind.
struct Raised {
  bool thrown = false;
  std::string title;
  std::string text;
  MsgKind kind = MsgKind::Error;
};

template <class Body>
Raised RaisedBy(Body&& body) {
  try {
    body();
  } catch (const OrvaneError& e) {
    return {true, e.Procedure(), e.Text(), e.Kind()};
  }
  return {};
}

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("orvane_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    IOLogFlush();
    ui.log.clear();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The program path as the program sees it, ending in "/".
  std::string ProgramPath() const { return dir.string() + "/"; }
  std::string PathOf(const std::string& name) const { return ProgramPath() + name; }

  void WriteFile(const std::string& name, const std::string& text) const {
    test::WriteFile(PathOf(name), text);
  }
  std::string ReadFile(const std::string& name) const { return test::Contents(PathOf(name)); }

  // The log as the window would show it now.
  std::string LogText() {
    IOLogFlush();
    return ui.log;
  }

  RecordingUI ui;
  fs::path dir;
};

// A settings file with every section header, in reading order, and these
// key=value lines under their sections.
inline std::string IniText(const std::vector<std::pair<std::string, std::string>>& lines = {}) {
  const char* sections[] = {"General",  "Software", "Hardware", "Image",     "Faraday",
                            "Counting", "PHA",      "Plot",     "Standards", "Serial"};
  std::string text;
  for (const char* section : sections) {
    text += "[" + std::string(section) + "]\r\n";
    for (const auto& [s, line] : lines)
      if (s == section) text += line + "\r\n";
  }
  return text;
}

}  // namespace orvane::test
