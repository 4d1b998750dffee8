/*
 * Trims, folds, cuts, compares and rewrites short texts, and looks up element symbols and crystals
 * in the tables that Tables() returns. Names go through SameText, which makes a TextKey of one
 * side and matches the other against it, so those lookups ignore outer blanks and ASCII case;
 * MiscGetSymbolFromString compares exact bytes instead. Routines taking a non-const string change
 * it in place, and failures go to Warn or Fail with the routine's name.
 */
#include "common/misc_string.h"

#include "common/element_tables.h"
#include "common/error.h"

namespace orvane {

namespace {

bool IsBlank(char c) { return c == ' '; }

}  // namespace

std::string LTrim(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsBlank(text[b])) ++b;
  return std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

std::string Utf8Left(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // end is the first byte left out. For "é" (two bytes) and maxBytes 1, text[1] is a continuation
  // byte, so end drops to 0 and the result is empty.
  std::size_t end = maxBytes;
  // Back over the continuation bytes (10xxxxxx) of a character cut in two,
  // then over its lead byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::string LeftChars(std::string_view text, std::size_t n) {
  // A character begins at every byte that is not a continuation byte.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // count rises only where a character starts, and the cut falls at the start of character n +
    // 1. With "aéb" and n = 2 that is byte 3, so both bytes of "é" are kept.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == n) {
      return std::string(text.substr(0, i));
    }
  }
  return std::string(text);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

char UCaseChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UCaseChar(c);
  return out;
}

std::string LCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LCaseChar(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) { return TextKey(a).Matches(b); }

Flag MiscStringsAreSame(std::string_view a, std::string_view b) { return ToFlag(SameText(a, b)); }

std::string MiscAutoUcase(std::string_view text) {
  if (text.empty()) return "";
  std::string out(1, UCaseChar(text.front()));
  if (text.size() > 1) out += text.back();
  return out;
}

void MiscReplaceString(std::string& text, std::string_view find, std::string_view replacement) {
  if (text.empty() || find == replacement || find.empty()) return;
  if (find.size() != replacement.size()) Warn("MiscReplaceString", "Strings are different length");
  // Restarting from the front also catches a match that a replacement has just formed: replacing
  // "ab" by "bb" turns "aab" into "abb" and then "bbb".
  for (auto at = text.find(find); at != std::string::npos; at = text.find(find))
    text.replace(at, find.size(), replacement);
}

int16_t MiscReplaceStringA(std::string& text, std::string_view find, std::string_view replacement) {
  try {
    MiscReplaceString(text, find, replacement);
  } catch (OrvaneError& e) {
    // e is caught by reference, so the bare throw passes on the same error with the new procedure
    // name.
    e.SetProcedure("MiscReplaceStringA");
    throw;
  }
  return 0;
}

void MiscParseStringToString(std::string& text, std::string& token) {
  text = Trim(text);
  if (text.empty()) Warn("MiscParseStringToString", "Empty string");
  const auto blank = text.find(' ');
  // Cut before text is overwritten. In "Fe Ka" the blank is at 2: the token becomes "fe" and text
  // keeps " Ka", whose leading blank the next call trims.
  std::string first = text.substr(0, blank);
  text = blank == std::string::npos ? std::string() : text.substr(blank);
  first = Trim(LCase(first));
  if (!first.empty() && first.front() == '"') first.erase(0, 1);
  // Emptiness is tested again because a token that is a lone quote has just become empty.
  if (!first.empty() && first.back() == '"') first.pop_back();
  token = first;
}

void MiscModifyStringToFilenameError(std::string& text) {
  if (Trim(text).empty()) Fail("MiscModifyStringToFilenameError", "String is blank");
  for (char& c : text) {
    switch (c) {
      case '\\':
      case '/':
        c = '_';
        break;
      case '"':
        c = '\'';
        break;
      case ':':
        c = ';';
        break;
      case '&':
        c = '+';
        break;
      case '*':
      case '|':
      case '>':
      case '<':
        c = '-';
        break;
      case '?':
        c = '!';
        break;
      default:
        break;
    }
  }
}

std::string MiscGetSymbolFromString(std::string_view text) {
  const auto& symbols = Tables().ElementSymbolsDisplay;
  if (text.size() >= 2) {
    // Two-character matches are tried over the whole table first; otherwise "Si" could be cut to
    // "S" by the one-character pass.
    for (int i = 1; i <= MAXELM; ++i) {
      const std::string& s = symbols[i];
      if (s.size() >= 2 && text.substr(0, 2) == std::string_view(s).substr(0, 2))
        return std::string(text.substr(0, 2));
    }
  }
  if (!text.empty()) {
    for (int i = 1; i <= MAXELM; ++i) {
      const std::string& s = symbols[i];
      if (!s.empty() && s.front() == text.front()) return std::string(text.substr(0, 1));
    }
  }
  return "";
}

int16_t MiscElementToNumber(std::string_view symbol) {
  const auto& symbols = Tables().ElementSymbols;
  for (int i = 1; i <= MAXELM; ++i)
    if (SameText(symbols[i], symbol)) return static_cast<int16_t>(i);
  Warn("MiscElementToNumber", "Invalid element symbol");
}

CrystalParameters MiscGetCrystalParameters(std::string_view name, const std::string& crystalsFile) {
  const ElementTables& t = Tables();
  for (int i = 1; i <= MAXCRYSTYPE; ++i) {
    // One index runs through all the crystal arrays. The returned values must follow the field
    // order of CrystalParameters: swapping twoD and k would still compile.
    if (SameText(t.CrystalListNames[i], name))
      return {t.CrystalList2ds[i], t.CrystalListKs[i], t.CrystalListElements[i],
              t.CrystalListXrays[i]};
  }
  Warn("MiscGetCrystalParameters", "Crystal name not found in crystal list from " + crystalsFile);
}

}  // namespace orvane
