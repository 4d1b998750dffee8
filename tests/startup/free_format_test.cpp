#include "startup/free_format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/error.h"
#include "readable_name.h"

namespace orvane {
namespace {

// The message of the run-time error that body raises ("" when none).
template <class Body>
std::string ErrorOf(Body&& body) {
  try {
    body();
  } catch (const OrvaneError& e) {
    return e.Text();
  }
  return "";
}

struct StringCase {
  const char* text;
  std::vector<std::string> items;
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FreeFormatStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(FreeFormatStrings, SplitsTheTextIntoTheseItems) {
  FreeFormatReader reader(GetParam().text, "/p/T.DAT");
  std::vector<std::string> items;
  while (!reader.AtEnd()) items.push_back(reader.ReadString());
  EXPECT_EQ(items, GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeFormatStrings,
    ::testing::Values(
        // Quotes are removed; commas and blanks inside them belong to the item.
        StringCase{"\"LiF, (200)\"  \"a b\"", {"LiF, (200)", "a b"}},
        // Unquoted items run to a comma or line end, trimmed of blanks.
        StringCase{"  PET  , TAP ,LDE1\r\nka kb", {"PET", "TAP", "LDE1", "ka kb"}},
        // After a closing quote blanks and ONE comma are skipped, so a
        // second comma makes an empty item.
        StringCase{"\"a\" , , \"b\"", {"a", "", "b"}}, StringCase{"\"\",\"\"", {"", ""}},
        // A tab counts as a blank, a bare CR or LF as a line end.
        StringCase{"\t\"x\"\t,\ty\rz\n", {"x", "y", "z"}},
        // A quote that is never closed ends at the line end.
        StringCase{"\"open\nnext", {"open", "next"}},
        // Blank lines and trailing blanks are no items.
        StringCase{"\n\n  a  \n \t \n", {"a"}}),
    test::NameBy([](const StringCase& c) { return std::string(c.text); }));

TEST(FreeFormatReader, ReadsNumbersOfEachTypeMixedWithStrings) {
  FreeFormatReader reader("8 \"O\" \"O\" \"ka\" \"LDE1\" 15.999 1 0\n-.5,1.5E-3 , 2.0 70000",
                          "/p/T.DAT");
  EXPECT_EQ(reader.ReadInt16(), 8);
  EXPECT_EQ(reader.ReadString(), "O");
  EXPECT_EQ(reader.ReadString(), "O");
  EXPECT_EQ(reader.ReadString(), "ka");
  EXPECT_EQ(reader.ReadString(), "LDE1");
  EXPECT_FLOAT_EQ(reader.ReadSingle(), 15.999f);
  EXPECT_EQ(reader.ReadInt16(), 1);
  EXPECT_EQ(reader.ReadInt16(), 0);
  EXPECT_FLOAT_EQ(reader.ReadSingle(), -0.5f);
  EXPECT_DOUBLE_EQ(reader.ReadDouble(), 1.5e-3);
  // A whole number written with a point is not a fraction.
  EXPECT_EQ(reader.ReadInt16(), 2);
  EXPECT_EQ(reader.ReadInt32(), 70000);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(FreeFormatReader, NumbersEndAtABlankSoTwoNumbersNeedNoComma) {
  FreeFormatReader reader("1 2,3\t4", "/p/T.DAT");
  EXPECT_EQ(reader.ReadInt16(), 1);
  EXPECT_EQ(reader.ReadInt16(), 2);
  EXPECT_EQ(reader.ReadInt16(), 3);
  EXPECT_EQ(reader.ReadInt16(), 4);
}

struct ErrorCase {
  const char* what;
  const char* text;
  int line;
  const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what << " \"" << c.text << '"'; }

class FreeFormatErrors : public ::testing::TestWithParam<ErrorCase> {};

// Every bad item names the file and, once the caller numbers its entries,
// the entry with two blanks before the number.
TEST_P(FreeFormatErrors, RaisesThisMessage) {
  const ErrorCase& c = GetParam();
  FreeFormatReader reader(c.text, "/prog/X.DAT");
  reader.SetLine(c.line);
  const std::string what = c.what;
  const std::string message = ErrorOf([&] {
    if (what == "int16") reader.ReadInt16();
    if (what == "int32") reader.ReadInt32();
    if (what == "single") reader.ReadSingle();
    if (what == "double") reader.ReadDouble();
    if (what == "string") reader.ReadString();
  });
  EXPECT_EQ(message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeFormatErrors,
    ::testing::Values(
        ErrorCase{"int16", "  \r\n \t", 3, "Input past end of file in /prog/X.DAT on line  3"},
        ErrorCase{"string", "", 12, "Input past end of file in /prog/X.DAT on line  12"},
        ErrorCase{"single", "", 0, "Input past end of file in /prog/X.DAT"},
        ErrorCase{"single", "abc", 2, "Type mismatch in /prog/X.DAT on line  2"},
        ErrorCase{"single", "1.2.3", 2, "Type mismatch in /prog/X.DAT on line  2"},
        // An empty numeric item between two commas.
        ErrorCase{"single", ", 5", 4, "Type mismatch in /prog/X.DAT on line  4"},
        ErrorCase{"int16", "2.5", 1, "Type mismatch in /prog/X.DAT on line  1"},
        ErrorCase{"int16", "32768", 7, "Overflow in /prog/X.DAT on line  7"},
        ErrorCase{"int16", "-32769", 7, "Overflow in /prog/X.DAT on line  7"},
        ErrorCase{"int32", "2147483648", 7, "Overflow in /prog/X.DAT on line  7"},
        ErrorCase{"single", "3.5E+38", 9, "Overflow in /prog/X.DAT on line  9"},
        ErrorCase{"double", "1E+400", 9, "Overflow in /prog/X.DAT on line  9"}),
    test::NameBy([](const ErrorCase& c) {
      return std::string(c.what) + " " + c.text + " line " + std::to_string(c.line);
    }));

TEST(FreeFormatReader, SixteenBitLimitsThemselvesAreAccepted) {
  FreeFormatReader reader("32767 -32768", "/p/T.DAT");
  EXPECT_EQ(reader.ReadInt16(), 32767);
  EXPECT_EQ(reader.ReadInt16(), -32768);
}

TEST(FreeFormatReader, OpensAFileAndNamesAMissingOne) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("orvane_free_format_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "A.DAT").string();
  {
    std::ofstream out(path, std::ios::binary);
    out << "\"LiF\" 4.0267\r\n";
  }
  FreeFormatReader reader = FreeFormatReader::Open(path);
  EXPECT_EQ(reader.Path(), path);
  EXPECT_EQ(reader.ReadString(), "LiF");
  EXPECT_FLOAT_EQ(reader.ReadSingle(), 4.0267f);
  EXPECT_TRUE(reader.AtEnd());

  const std::string missing = (dir / "MISSING.DAT").string();
  EXPECT_EQ(ErrorOf([&] { FreeFormatReader::Open(missing); }), "File not found: " + missing);
  std::filesystem::remove_all(dir);
}

TEST(FreeFormatReader, AQuotedItemReadsBackAsOneItem) {
  FreeFormatReader reader(QuotedItem("Si, Ka") + " " + QuotedItem(""), "/p/T.DAT");
  EXPECT_EQ(reader.ReadString(), "Si, Ka");
  EXPECT_EQ(reader.ReadString(), "");
}

}  // namespace
}  // namespace orvane
