#include "common/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "temp_folder.h"

namespace orvane {
namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

bool OursIsDat(const std::string& target) { return target.ends_with(".DAT"); }

// Starts a writer of path in a second process that then ends at once,
// without finishing or removing anything, as a killed process ends; returns
// the temporary file's name that it left.
std::string LeftByAnEndedProcess(const std::string& path) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    ReplacingFileWriter writer(path, "Test");
    writer.Write("half");
    const std::string name = std::filesystem::path(writer.TemporaryPath()).filename().string();
    if (::write(pipeFds[1], name.data(), name.size()) < 0) ::_exit(2);
    ::_exit(0);  // no destructor runs
  }
  ::close(pipeFds[1]);
  char buffer[256];
  const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(ReplacingFileWriter, RemovesOnlyTheTemporaryFilesOfWritersThatEnded) {
  test::TempFolder folder;
  const std::string left = LeftByAnEndedProcess(folder.Path("003.DAT"));
  ASSERT_TRUE(left.starts_with("003.DAT.")) << left;
  ASSERT_EQ(left.size(), std::string("003.DAT.").size() + 6);
  // A writer at work, a target name the caller does not own and a file
  // whose name is like a temporary one without being one.
  ReplacingFileWriter working(folder.Path("004.DAT"), "Test");
  working.Write("new\r\n");
  const std::string workingName =
      std::filesystem::path(working.TemporaryPath()).filename().string();
  std::ofstream(folder.Path("notes.txt.abcdef")) << "kept";
  std::ofstream(folder.Path("005.DAT.short")) << "kept";
  std::ofstream(folder.Path("005.DAT")) << "kept";

  EXPECT_EQ(ReplacingFileWriter::RemoveAbandoned(folder.Folder(), OursIsDat), 1);
  EXPECT_EQ(Names(folder.Folder()),
            (std::set<std::string>{workingName, "notes.txt.abcdef", "005.DAT.short", "005.DAT"}));
  // The writer at work still puts its file in place.
  working.Commit();
  EXPECT_TRUE(std::filesystem::exists(folder.Path("004.DAT")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path(workingName)));
}

}  // namespace
}  // namespace orvane
