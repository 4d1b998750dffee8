#include "common/misc_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/error.h"

namespace orvane {
namespace {

struct PathCase {
  const char* path;
  const char* fileName;     // MiscGetFileNameOnly
  const char* folder;       // MiscGetPathOnly
  const char* folder2;      // MiscGetPathOnly2
  const char* noExtension;  // MiscGetFileNameNoExtension
};

TEST(MiscPath, SplitsPathsAtTheLastSlash) {
  const PathCase cases[] = {
      {"/data/run.mdb", "run.mdb", "/data/", "/data", "/data/run"},
      {"/run/run", "run", "/run/", "/run", "/run/run"},  // only the last component is cut
      {"/my.folder/run.mdb", "run.mdb", "/my.folder/", "/my.folder", "/my.folder/run"},
      {"/data/", "", "", "", "/data/"},       // ends with "/": no file name
      {"run.mdb", "run.mdb", "", "", "run"},  // no folder
      {"", "", "", "", ""},
      {".profile", ".profile", "", "", ".profile"},  // a hidden file has no extension
      {"/home/u/.profile", ".profile", "/home/u/", "/home/u", "/home/u/.profile"},
      {"a.b/c", "c", "a.b/", "a.b", "a.b/c"},  // a point in a folder name
      {"name.ext", "name.ext", "", "", "name"},
      {"archive.tar.gz", "archive.tar.gz", "", "", "archive.tar"},
      {"/run.mdb", "run.mdb", "/", "", "/run"},
      {"/data/x.", "x.", "/data/", "/data", "/data/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MiscGetFileNameOnly(c.path), c.fileName) << c.path;
    EXPECT_EQ(MiscGetPathOnly(c.path), c.folder) << c.path;
    EXPECT_EQ(MiscGetPathOnly2(c.path), c.folder2) << c.path;
    EXPECT_EQ(MiscGetFileNameNoExtension(c.path), c.noExtension) << c.path;
  }
}

// Restores the current folder after each test.
class ChangePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = std::filesystem::current_path();
    m_root = std::filesystem::temp_directory_path() /
             ("orvane_change_path_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_root / "program");
  }
  void TearDown() override {
    std::filesystem::current_path(m_saved);
    std::filesystem::remove_all(m_root);
  }
  std::filesystem::path m_saved;
  std::filesystem::path m_root;
};

TEST_F(ChangePathTest, TheFolderOfTheLastComponentBecomesCurrent) {
  // A folder given without its trailing "/" makes its parent current.
  MiscChangePath((m_root / "program").string());
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_root));
  MiscChangePath((m_root / "program" / "run.mdb").string());
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_root / "program"));
  // A path ending with "/" has no folder part of its own (MiscGetPathOnly
  // gives ""), so nothing changes.
  MiscChangePath(m_root.string() + "/");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_root / "program"));
}

TEST_F(ChangePathTest, ARelativePathIsTakenFromTheCurrentFolder) {
  std::filesystem::current_path(m_root / "program");
  const std::string here = std::filesystem::current_path().generic_string();
  EXPECT_EQ(MiscAbsolutePath("D1.MDB"), here + "/D1.MDB");
  EXPECT_EQ(MiscAbsolutePath("./runs/D1.MDB"), here + "/runs/D1.MDB");
  EXPECT_EQ(MiscAbsolutePath("../D1.MDB"),
            std::filesystem::current_path().parent_path().generic_string() + "/D1.MDB");
  // An absolute path stays as written, the letter case too.
  EXPECT_EQ(MiscAbsolutePath("/data/Run 7/D1.MDB"), "/data/Run 7/D1.MDB");
  EXPECT_EQ(MiscAbsolutePath("/data//x/./D1.MDB"), "/data/x/D1.MDB");
  EXPECT_EQ(MiscAbsolutePath(""), "");
}

TEST_F(ChangePathTest, BlankOrFolderlessPathChangesNothing) {
  const auto before = std::filesystem::current_path();
  MiscChangePath("   ");
  MiscChangePath("run.mdb");
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(ChangePathTest, MissingFolderIsPathNotFound) {
  const std::string missing = (m_root / "absent").string() + "/";
  try {
    MiscChangePath(missing + "file");
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscChangePath");
    EXPECT_EQ(e.Text(), "Path not found: " + missing);
  }
}

}  // namespace
}  // namespace orvane
