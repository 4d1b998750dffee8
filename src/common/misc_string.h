// Text helpers shared by every subsystem: trimming, letter case and the
// "trimmed, case-insensitive" comparison that symbols, x-ray lines, crystal
// names and sample names are matched with everywhere.
//
// Trimming removes blanks (the space character) only, as the original
// language's Trim did; tabs and line ends stay. Letter case folds the ASCII
// letters A-Z / a-z only: every other byte (digits, punctuation, bytes of
// UTF-8 sequences) is left as it is, so two texts differing only outside
// ASCII never compare equal by accident.
//
// The remaining routines are the program's small string utilities, each
// titled with its own name when it fails.
#pragma once

#include <string>
#include <string_view>

#include "common/constants.h"

namespace orvane {

// Removes leading and trailing blanks.
std::string Trim(std::string_view text);
// The part of text that Trim keeps, without a copy.
inline std::string_view TrimView(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

// The longest start of text of at most maxBytes bytes that ends on a UTF-8
// character boundary: a character that would not fit whole is left out.
std::string Utf8Left(std::string_view text, std::size_t maxBytes);

// The first n characters of a UTF-8 text, as the writers store texts into
// columns of a fixed width and the engine reads them back.
std::string LeftChars(std::string_view text, std::size_t n);

// ASCII upper and lower case.
std::string UCase(std::string_view text);
std::string LCase(std::string_view text);
char UCaseChar(char c);
inline char LCaseChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A text compared as SameText compares it (trimmed of blanks, ASCII letters
// folded), trimmed once for comparing with many candidates. It refers to
// the text it was made from, which must outlive it.
class TextKey {
 public:
  explicit TextKey(std::string_view text) : m_key(Trimmed(text)) {}
  bool Matches(std::string_view candidate) const {
    const std::string_view c = Trimmed(candidate);
    if (c.size() != m_key.size()) return false;
    for (std::size_t i = 0; i < m_key.size(); ++i)
      if (LCaseChar(c[i]) != LCaseChar(m_key[i])) return false;
    return true;
  }

 private:
  static std::string_view Trimmed(std::string_view text) { return TrimView(text); }
  std::string_view m_key;
};

// True when a and b are equal after trimming both and folding ASCII case.
bool SameText(std::string_view a, std::string_view b);

// The same comparison as a flag (True -1, False 0).
Flag MiscStringsAreSame(std::string_view a, std::string_view b);

// One character: upper-cased. Longer: the first character upper-cased and
// the last character as it stands, so "SI" or "si" becomes "Si" and a
// two-letter element symbol comes out capitalised.
std::string MiscAutoUcase(std::string_view text);

// Overwrites every occurrence of find in text by replacement, which must
// have the same length ("Strings are different length" otherwise). The
// search restarts at the beginning after each replacement until no
// occurrence is left. Nothing happens when text is "" or find equals
// replacement; an empty find changes nothing.
void MiscReplaceString(std::string& text, std::string_view find, std::string_view replacement);
// The same as a function returning 0.
int16_t MiscReplaceStringA(std::string& text, std::string_view find, std::string_view replacement);

// Splits the first blank-separated token off text: text is trimmed ("Empty
// string" when nothing is left), the token is the text up to its first
// blank, and text keeps the rest from that blank on. The token is
// lower-cased, trimmed and loses one leading and one trailing double quote.
void MiscParseStringToString(std::string& text, std::string& token);

// Makes text usable as a file name: "\" and "/" become "_", a double quote
// "'", ":" ";", "&" "+", "*", "|", ">" and "<" "-", and "?" "!". A blank
// text is the error "String is blank".
void MiscModifyStringToFilenameError(std::string& text);

// The element symbol at the start of text: its first two characters when
// they equal the first two characters of a displayed element symbol (exact
// comparison), else its first character when that equals the first
// character of a displayed symbol, else "".
std::string MiscGetSymbolFromString(std::string_view text);

// The atomic number of a symbol (trimmed, case-insensitive); an unknown
// symbol is the warning "Invalid element symbol".
int16_t MiscElementToNumber(std::string_view symbol);

// The 2d spacing (angstrom), refraction constant K, element and x-ray line
// of a crystal of the crystal list (name trimmed, case-insensitive). A name
// not in the list is the warning "Crystal name not found in crystal list
// from " followed by crystalsFile, the path of the crystal file.
struct CrystalParameters {
  float twoD = 0;
  float k = 0;
  std::string element;
  std::string xray;
};
CrystalParameters MiscGetCrystalParameters(std::string_view name, const std::string& crystalsFile);

}  // namespace orvane
