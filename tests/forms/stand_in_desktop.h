// The desktop's programs for help pages stood in by scripts in a folder of
// the test's own, put on the PATH before the machine's: xdg-mime answers
// which desktop entry shows HTML pages, the entries are the folder's own
// (XDG_DATA_HOME, with no system folders), and xdg-open and the browsers
// record what they were given. The environment is put back when it goes.
#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_text.h"

namespace orvane::test {

class StandInDesktop {
 public:
  explicit StandInDesktop(const std::filesystem::path& folder)
      : m_bin(folder / "bin"), m_data(folder / "share") {
    std::filesystem::create_directories(m_bin);
    std::filesystem::create_directories(m_data / "applications");
    for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "BROWSER"}) {
      const char* value = std::getenv(name);
      m_saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    ::setenv("PATH", (m_bin.string() + ":" + m_saved[0].value.value_or("")).c_str(), 1);
    ::setenv("XDG_DATA_HOME", m_data.string().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (folder / "no-system-entries").string().c_str(), 1);
    ::unsetenv("BROWSER");
    HtmlProgram("");
  }
  ~StandInDesktop() {
    for (const Saved& s : m_saved) {
      if (s.value)
        ::setenv(s.name, s.value->c_str(), 1);
      else
        ::unsetenv(s.name);
    }
  }
  StandInDesktop(const StandInDesktop&) = delete;
  StandInDesktop& operator=(const StandInDesktop&) = delete;

  // What "xdg-mime query default text/html" answers: the desktop entry id
  // ("" for none).
  void HtmlProgram(const std::string& id) {
    Script("xdg-mime", "[ \"$*\" = 'query default text/html' ] || exit 2\necho '" + id + "'\n");
  }
  // A desktop entry at the relative path (the id its file name) running exec.
  void Entry(const std::string& path, const std::string& exec) {
    const std::filesystem::path file = m_data / "applications" / path;
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + exec +
                        "\nMimeType=text/html;\n");
  }
  // A program on the PATH that records its arguments, one a line, and
  // exits with status after saying says on its standard error.
  void Program(const std::string& name, int status = 0, const std::string& says = "") {
    const std::string record = Record(name).string();
    Script(name, "printf '%s\\n' \"$@\" > '" + record + ".part'\nmv '" + record + ".part' '" +
                     record + "'\n" + (says.empty() ? "" : "echo '" + says + "' >&2\n") +
                     "exit " + std::to_string(status) + "\n");
  }
  // Writes the script name on the PATH.
  void Script(const std::string& name, const std::string& body) {
    const std::filesystem::path file = m_bin / name;
    WriteFile(file, "#!/bin/sh\n" + body);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
  // What program name was given once it has run (waited for), "" when it
  // did not run.
  std::string Given(const std::string& name) const {
    QElapsedTimer clock;
    clock.start();
    while (!std::filesystem::exists(Record(name)) && clock.elapsed() < 10000) QTest::qWait(20);
    return Contents(Record(name));
  }
  // Whether program name has been started so far.
  bool Ran(const std::string& name) const { return std::filesystem::exists(Record(name)); }
  std::filesystem::path Record(const std::string& name) const {
    return m_bin.parent_path() / (name + ".given");
  }
  std::filesystem::path Bin() const { return m_bin; }

 private:
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::filesystem::path m_bin;
  std::filesystem::path m_data;
  std::vector<Saved> m_saved;
};

}  // namespace orvane::test
