/*
 * Checks how MiscGetNumberofColumns derives a column count from the first line of a text file, and
 * which message and kind each refusal carries. The fixture gives a test its own temporary folder;
 * the test writes its input there with Write and passes the returned path on. Data lines below the
 * label line do not affect the count.
 */
#include "startup/misc_columns.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/error.h"
#include "expect_error.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Writes each case's text to a file of its own in a temporary folder.
class ColumnsTest : public ::testing::Test {
 protected:
  // The process id keeps test programs that run at the same time apart. Tests within one process
  // reuse the name, which works because TearDown removes the folder after each.
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("orvane_columns_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (m_dir / name).string();
    // Binary mode keeps "\r\n" and "\n" as written on any platform. The unnamed stream closes at
    // the end of this statement, so the text is on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  fs::path m_dir;
};

struct ColumnCase {
  const char* text;
  int columns;
};

TEST_F(ColumnsTest, CountsTheItemsOfTheLabelLine) {
  const ColumnCase cases[] = {
      {"\"     Wt%\" \"Cps*ZAF\"\r\n   12.5000  1234.50\r\n", 2},  // a graph data file
      {"\"Si\"\t\"Fe\"\t\"Kraw\"\n1 2 3\n", 3},                    // tabs count as blanks
      {"X, Y, Z\n", 3},                                            // commas separate
      {"\"Si ka\" \"Fe, total\" Kraw\r\n", 3},  // quoted labels keep blanks and commas
      {"Xray\tWtPct\tKraw\n", 1},               // an unquoted label runs to a comma
      {"  one  \n", 1},
      {"\"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"g\" \"h\" \"i\" \"j\" \"k\" \"l\"", 12},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string path = Write("case" + std::to_string(++i) + ".txt", c.text);
    EXPECT_EQ(MiscGetNumberofColumns(path), c.columns) << c.text;
  }
}

// The line end, "\n" or "\r\n", is taken off first: nothing left means no label line, while blanks
// and tabs are a line with zero items and get the other message.
TEST_F(ColumnsTest, EmptyLabelLineAndLineWithoutItemsAreRefused) {
  const std::string empty = Write("empty_line.txt", "\n1 2 3\n");
  test::ExpectError([&] { MiscGetNumberofColumns(empty); }, "MiscGetNumberofColumns",
                    "No column label line in " + empty, MsgKind::Warning);
  const std::string crlf = Write("crlf.txt", "\r\n1 2\r\n");
  test::ExpectError([&] { MiscGetNumberofColumns(crlf); }, "MiscGetNumberofColumns",
                    "No column label line in " + crlf, MsgKind::Warning);
  const std::string blanks = Write("blanks.txt", " \t \n1 2\n");
  test::ExpectError([&] { MiscGetNumberofColumns(blanks); }, "MiscGetNumberofColumns",
                    "No data columns found in " + blanks, MsgKind::Warning);
}

TEST_F(ColumnsTest, MissingOrEmptyFileIsARunTimeError) {
  const std::string missing = (m_dir / "absent.txt").string();
  test::ExpectError([&] { MiscGetNumberofColumns(missing); }, "MiscGetNumberofColumns",
                    "File not found: " + missing, MsgKind::Error);
  const std::string nothing = Write("nothing.txt", "");
  test::ExpectError([&] { MiscGetNumberofColumns(nothing); }, "MiscGetNumberofColumns",
                    "Input past end of file in " + nothing, MsgKind::Error);
}

}  // namespace
}  // namespace orvane
