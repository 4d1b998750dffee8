// Whether the program can show its windows, decided before Qt is asked:
// the rules over the environment, and the program itself started without a
// display, with a display that is not there, and on the offscreen platform.

#include "forms/display_check.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "readable_name.h"
#include "temp_folder.h"

namespace orvane {
namespace {

struct DisplayCase {
  const char* platform;
  const char* display;
  const char* wayland;
  bool available;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << "platform '" << c.platform << "' DISPLAY '" << c.display << "' WAYLAND_DISPLAY '"
      << c.wayland << "'";
}

class MissingDisplayCases : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(MissingDisplayCases, NeedsADisplayServerOnlyForXAndWayland) {
  const DisplayCase& c = GetParam();
  const auto missing = MissingDisplay({c.platform, c.display, c.wayland});
  EXPECT_EQ(!missing.has_value(), c.available) << (missing ? *missing : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingDisplayCases,
    ::testing::Values(
        // No platform named: Qt picks X11 or Wayland, and needs one of them.
        DisplayCase{"", "", "", false}, DisplayCase{"", ":0", "", true},
        DisplayCase{"", "", "wayland-0", true},
        // Platforms that need no display server.
        DisplayCase{"offscreen", "", "", true}, DisplayCase{"minimal", "", "", true},
        DisplayCase{"vnc:size=800x600", "", "", true},
        // X11 and Wayland, each with its own variable only.
        DisplayCase{"xcb", "", "", false}, DisplayCase{"xcb", ":99", "", true},
        DisplayCase{"xcb", "", "wayland-0", false}, DisplayCase{"wayland", "", "wayland-1", true},
        DisplayCase{"wayland-egl", ":0", "", false},
        // A list: any entry that can start is enough.
        DisplayCase{"wayland;xcb", ":0", "", true}, DisplayCase{"wayland;xcb", "", "", false},
        DisplayCase{"xcb;offscreen", "", "", true}),
    test::NameBy([](const DisplayCase& c) {
      return std::string("platform ") + (*c.platform ? c.platform : "none") +
             (*c.display ? " DISPLAY" : "") + (*c.wayland ? " WAYLAND" : "");
    }));

TEST(DisplayEnvironment, APlatformArgumentOverridesTheVariable) {
  char name[] = "orvane", flag[] = "-platform", value[] = "offscreen", run[] = "RUN.MDB";
  char* argv[] = {name, flag, value, run, nullptr};
  EXPECT_EQ(DisplayEnvironmentOf(4, argv).platform, "offscreen");
  char* plain[] = {name, run, nullptr};
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  EXPECT_EQ(DisplayEnvironmentOf(2, plain).platform, "xcb");
  ::unsetenv("QT_QPA_PLATFORM");
}

// The program, the build's unless another copy is given, started with only
// the variables given (and PATH, HOME).
struct Started {
  int status = -1;
  std::string err;
};
Started StartProgram(const QStringList& arguments,
                     const std::vector<std::pair<QString, QString>>& variables,
                     const std::string& program = std::string(ORVANE_PROGRAM_DIR) + "/orvane") {
  QProcessEnvironment environment;
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  for (const char* keep : {"PATH", "HOME", "TMPDIR"})
    if (system.contains(keep)) environment.insert(keep, system.value(keep));
  for (const auto& [name, value] : variables) environment.insert(name, value);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(program), arguments);
  Started s;
  if (!process.waitForFinished(60000)) {
    ADD_FAILURE() << "the program did not end: " << process.errorString().toStdString();
    process.kill();
    process.waitForFinished();
    return s;
  }
  s.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  s.err = process.readAllStandardError().toStdString();
  return s;
}

void ExpectOneLineAboutTheDisplay(const Started& s) {
  EXPECT_EQ(s.status, 1) << s.err;
  EXPECT_EQ(s.err.rfind("orvane: needs a graphical display", 0), 0u) << s.err;
  ASSERT_FALSE(s.err.empty());
  EXPECT_EQ(s.err.find('\n'), s.err.size() - 1) << "more than one line: " << s.err;
  EXPECT_EQ(s.err.find("Reinstalling"), std::string::npos) << s.err;
}

TEST(ProgramWithoutDisplay, SaysInOneLineThatItNeedsOne) {
  ExpectOneLineAboutTheDisplay(StartProgram({}, {}));
}

TEST(ProgramWithoutDisplay, ADisplayThatIsNotThereIsSaidInOneLineToo) {
  // No X server answers on display 97 of this machine.
  ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X97"));
  const Started s = StartProgram({}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":97"}});
  ExpectOneLineAboutTheDisplay(s);
  EXPECT_NE(s.err.find(":97"), std::string::npos) << s.err;
}

// The offscreen platform needs no display: the program starts, opens the
// run and, asked to, ends once its window is drawn. It runs from a copy of
// the program folder, where its first start writes the user data.
TEST(ProgramWithoutDisplay, StartsOnTheOffscreenPlatform) {
  namespace fs = std::filesystem;
  test::TempFolder copy;
  for (const auto& entry : fs::directory_iterator(ORVANE_PROGRAM_DIR)) {
    if (entry.path().filename() == "UserData") continue;
    fs::copy(entry.path(), fs::path(copy.Path(entry.path().filename().string())),
             fs::copy_options::recursive);
  }
  const Started s = StartProgram(
      {QString::fromStdString(copy.Path("DEMO.MDB"))},
      {{"QT_QPA_PLATFORM", "offscreen"}, {"ORVANE_EXIT_AFTER_START", "1"}}, copy.Path("orvane"));
  EXPECT_EQ(s.status, 0) << s.err;
}

}  // namespace
}  // namespace orvane
