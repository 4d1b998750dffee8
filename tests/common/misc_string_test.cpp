/*
 * Exercises the text helpers: trimming, cutting UTF-8 by bytes, ASCII case folding, comparison,
 * in-place replacement, splitting off tokens, and lookups of elements and crystals. SameText,
 * MiscElementToNumber and MiscGetCrystalParameters ignore outer blanks and case, while
 * MiscGetSymbolFromString compares exactly. The replacing, parsing and file name helpers change
 * the caller's string. Input they cannot handle ends in an OrvaneError, whose procedure name and
 * text are part of what callers see. The lookups read the shared tables behind Tables(), which a
 * fixture fills and puts back.
 */
#include "common/misc_string.h"

#include <gtest/gtest.h>

#include "common/element_tables.h"
#include "common/error.h"

namespace orvane {
namespace {

TEST(Trim, RemovesBlanksOnlyAtBothEnds) {
  EXPECT_EQ(Trim("  Si  "), "Si");
  EXPECT_EQ(Trim("a b"), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\tSi\t"), "\tSi\t");  // tabs are not blanks
  EXPECT_EQ(LTrim("  x  "), "x  ");
  EXPECT_EQ(RTrim("  x  "), "  x");
}

// The limit counts bytes, and a character whose last byte lies beyond it is dropped whole. Two
// euro signs take six bytes, so limits of 5 and 4 both leave the first one, three bytes long.
TEST(Utf8Left, NeverEndsInsideACharacter) {
  // "é" is two bytes (c3 a9), "€" three (e2 82 ac), "𝄞" four (f0 9d 84 9e).
  struct Case {
    const char* text;
    std::size_t maxBytes;
    const char* left;
  };
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"a\xc3\xa9", 2, "a"},  // the second byte of é would be cut off
      {"a\xc3\xa9", 3, "a\xc3\xa9"},
      {"\xe2\x82\xac\xe2\x82\xac", 5, "\xe2\x82\xac"},
      {"\xe2\x82\xac\xe2\x82\xac", 4, "\xe2\x82\xac"},
      {"x\xf0\x9d\x84\x9ey", 4, "x"},
      {"x\xf0\x9d\x84\x9ey", 5, "x\xf0\x9d\x84\x9e"},
      {"\xc3\xa9", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Left(c.text, c.maxBytes), c.left) << c.text << " " << c.maxBytes;
  }
}

TEST(LetterCase, FoldsAsciiLettersAndLeavesEveryOtherByte) {
  EXPECT_EQ(UCase("ka La 1.5e+2"), "KA LA 1.5E+2");
  EXPECT_EQ(LCase("TAP PET LiF"), "tap pet lif");
  // "é" in UTF-8 (C3 A9) and "É" (C3 89) are not ASCII letters.
  EXPECT_EQ(UCase("\xC3\xA9"), "\xC3\xA9");
  // Both directions are tried because folding single bytes of a longer character could turn it
  // into another one or into invalid UTF-8.
  EXPECT_EQ(LCase("\xC3\x89"), "\xC3\x89");
}

struct SameCase {
  const char* a;
  const char* b;
  bool same;
};

TEST(SameText, ComparesTrimmedAndCaseInsensitive) {
  const SameCase cases[] = {
      {"Si", " si ", true},   {"LIF", "lif", true},
      {"", "   ", true},      {"Si", "S i", false},
      {"Si", "Sn", false},    {"ka", "kb", false},
      {"Si ", "Si\t", false}, {"\xC3\xA9", "\xC3\x89", false},  // non-ASCII not folded
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << "'" << c.a << "' vs '" << c.b << "'";
    // The two functions must agree on every pair; this one answers with kTrue or kFalse.
    EXPECT_EQ(MiscStringsAreSame(c.a, c.b), c.same ? kTrue : kFalse);
  }
}

// The first letter is raised, the second is left alone and the rest is dropped, so "abc" gives
// "Ac" and "SI" is not turned into "Si".
TEST(MiscAutoUcase, CapitalisesOneAndTwoLetterSymbols) {
  EXPECT_EQ(MiscAutoUcase("s"), "S");
  EXPECT_EQ(MiscAutoUcase("si"), "Si");
  EXPECT_EQ(MiscAutoUcase("SI"), "SI");  // the last character stands as given
  EXPECT_EQ(MiscAutoUcase("abc"), "Ac");
  EXPECT_EQ(MiscAutoUcase(""), "");
}

TEST(MiscReplaceString, OverwritesEveryOccurrenceOfTheSameLength) {
  std::string text = "a,b,,c";
  MiscReplaceString(text, ",", ";");
  EXPECT_EQ(text, "a;b;;c");

  // The search restarts at the beginning, so a replacement that creates a
  // new occurrence is replaced again: "aab" -> "aba" -> "baa".
  text = "aab";
  MiscReplaceString(text, "ab", "ba");
  EXPECT_EQ(text, "baa");

  // An empty text has nothing to replace and is no error, unlike texts of different length.
  text = "";
  MiscReplaceString(text, "x", "y");
  EXPECT_EQ(text, "");
}

// Occurrences are overwritten where they stand, so the search text and its replacement must have
// the same length; otherwise both variants throw.
TEST(MiscReplaceString, RefusesDifferentLengths) {
  std::string text = "abc";
  try {
    MiscReplaceString(text, "b", "bb");
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscReplaceString");
    EXPECT_EQ(e.Text(), "Strings are different length");
    EXPECT_EQ(e.Kind(), MsgKind::Warning);
  }
  try {
    MiscReplaceStringA(text, "b", "bb");
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscReplaceStringA");
  }
  // The result "axc" also shows that the two refused calls above left "abc" untouched. The 0 is
  // not a count of replacements, since one was made.
  EXPECT_EQ(MiscReplaceStringA(text, "b", "x"), 0);
  EXPECT_EQ(text, "axc");
}

// Each call takes the first token off the text and returns it in lower case without its quotes.
// The rest stays in the caller's string, so repeated calls walk through the line.
TEST(MiscParseStringToString, SplitsTheFirstTokenAndUnquotesIt) {
  std::string text = "  \"Quartz\" SiO2 std ";
  std::string token;
  MiscParseStringToString(text, token);
  EXPECT_EQ(token, "quartz");
  // The blank that ended the token stays at the front of the rest, while the blank at the end of
  // the line is gone. The next call skips the leading blank.
  EXPECT_EQ(text, " SiO2 std");
  MiscParseStringToString(text, token);
  EXPECT_EQ(token, "sio2");
  EXPECT_EQ(text, " std");
  MiscParseStringToString(text, token);
  EXPECT_EQ(token, "std");
  EXPECT_EQ(text, "");
  // Taking the last token leaves the text empty, and one more call is an error. A loop over tokens
  // must therefore test the text before each call.
  try {
    MiscParseStringToString(text, token);
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscParseStringToString");
    EXPECT_EQ(e.Text(), "Empty string");
    EXPECT_EQ(e.Kind(), MsgKind::Warning);
  }
}

// One character replaces one, so the length is kept, but different texts can end up as the same
// name: a backslash and a slash both become an underscore.
TEST(MiscModifyStringToFilenameError, ReplacesCharactersAFileNameCannotHold) {
  std::string text = "a\\b/c\"d:e&f*g|h>i<j?k";
  MiscModifyStringToFilenameError(text);
  EXPECT_EQ(text, "a_b_c'd;e+f-g-h-i-j!k");
  std::string blank = "   ";
  try {
    MiscModifyStringToFilenameError(blank);
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscModifyStringToFilenameError");
    EXPECT_EQ(e.Text(), "String is blank");
  }
}

// Fills a few element and crystal entries and restores the tables after.
class ElementTablesFixture : public ::testing::Test {
 protected:
  // The whole of the tables is copied before the first write, since they are shared with every
  // other test in the process.
  void SetUp() override {
    m_saved = Tables();
    ElementTables& t = Tables();
    // The subscript is the atomic number. The lower-case symbols and the display symbols are
    // separate tables, and both are filled because the lookups under test need not read the same
    // one.
    t.ElementSymbols[8] = "o";
    t.ElementSymbols[14] = "si";
    t.ElementSymbols[26] = "fe";
    t.ElementSymbolsDisplay[8] = "O";
    t.ElementSymbolsDisplay[14] = "Si";
    t.ElementSymbolsDisplay[26] = "Fe";
    t.CrystalListNames[2] = "TAP";
    t.CrystalList2ds[2] = 25.745f;
    t.CrystalListKs[2] = 0.000219f;
    t.CrystalListElements[2] = "Si";
    t.CrystalListXrays[2] = "ka";
  }
  // Runs after a failed expectation too, so changed entries do not reach the next test.
  void TearDown() override { Tables() = m_saved; }

 private:
  ElementTables m_saved;
};

TEST_F(ElementTablesFixture, MiscElementToNumberFindsTheSymbolTrimmedAndCaseInsensitive) {
  EXPECT_EQ(MiscElementToNumber(" SI "), 14);
  EXPECT_EQ(MiscElementToNumber("o"), 8);
  try {
    MiscElementToNumber("Xx");
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscElementToNumber");
    EXPECT_EQ(e.Text(), "Invalid element symbol");
    EXPECT_EQ(e.Kind(), MsgKind::Warning);
  }
}

// The first two characters are tried before the first alone: "SiO2" gives "Si", while "O2" is no
// symbol and falls back to "O".
TEST_F(ElementTablesFixture, MiscGetSymbolFromStringPrefersTwoLetters) {
  EXPECT_EQ(MiscGetSymbolFromString("SiO2"), "Si");
  EXPECT_EQ(MiscGetSymbolFromString("Fe2O3"), "Fe");
  EXPECT_EQ(MiscGetSymbolFromString("O2"), "O");
  EXPECT_EQ(MiscGetSymbolFromString("Sx"), "S");   // first letter of "Si"
  EXPECT_EQ(MiscGetSymbolFromString("sio2"), "");  // exact comparison
  EXPECT_EQ(MiscGetSymbolFromString(""), "");
}

TEST_F(ElementTablesFixture, MiscGetCrystalParametersReadsTheCrystalList) {
  // The values come from the entry the fixture filled; the path is there for the message of a
  // failed lookup, as the "PET" case below shows.
  const CrystalParameters p = MiscGetCrystalParameters(" tap ", "/prog/CRYSTALS.DAT");
  EXPECT_FLOAT_EQ(p.twoD, 25.745f);
  EXPECT_FLOAT_EQ(p.k, 0.000219f);
  EXPECT_EQ(p.element, "Si");
  EXPECT_EQ(p.xray, "ka");
  try {
    MiscGetCrystalParameters("PET", "/prog/CRYSTALS.DAT");
    FAIL();
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "MiscGetCrystalParameters");
    EXPECT_EQ(e.Text(), "Crystal name not found in crystal list from /prog/CRYSTALS.DAT");
  }
}

}  // namespace
}  // namespace orvane
