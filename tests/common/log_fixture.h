// A clean log service and a scratch folder for the log, disk-log and file
// dialog tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/log.h"
#include "common/service_settings.h"
#include "file_text.h"
#include "recording_ui.h"

namespace orvane::test {

// gtest builds a new fixture object for each test, so ui and folder start fresh, while Log() and
// Services() outlive a test and are reset by hand on both sides of it.
class LogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The output file is closed before Log() is replaced; TearDown keeps this order and removes
    // the folder last.
    IOCloseOUTFile();
    Log() = LogState{};
    Services() = ServiceSettings{};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id keep tests that run in parallel out of each other's folder.
    folder = std::filesystem::temp_directory_path() /
             ("orvane-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
              std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "UserData");
    Services().ProgramPath = folder.string() + "/";
    Services().UserDataDirectory = (folder / "UserData").string();
  }
  void TearDown() override {
    IOCloseOUTFile();
    Log() = LogState{};
    Services() = ServiceSettings{};
    std::filesystem::remove_all(folder);
  }

  std::string Path(const std::string& name) const { return (folder / name).string(); }

  RecordingUI ui;
  std::filesystem::path folder;
};

}  // namespace orvane::test
