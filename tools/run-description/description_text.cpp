#include "run-description/description_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "common/numtext.h"

namespace orvane {

namespace {

// UTF-16 text, marked as such or not: a description is ASCII almost
// throughout, and an ASCII character in UTF-16 is two bytes of which one,
// always the same one, is NUL (the second in little-endian, the first in
// big-endian). A NUL byte here and there in UTF-8 text is no such pattern.
bool IsUtf16(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  std::size_t nulSecond = 0;
  std::size_t nulFirst = 0;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const bool first = text[i] == '\0';
    const bool second = text[i + 1] == '\0';
    nulSecond += second && !first;
    nulFirst += first && !second;
  }
  return 2 * std::max(nulSecond, nulFirst) > text.size() / 2;
}

bool Within(char c, unsigned lo, unsigned hi) {
  const auto u = static_cast<unsigned char>(c);
  return u >= lo && u <= hi;
}

// The Unicode Standard, table 3-7 (well-formed UTF-8 byte sequences): by
// its lead byte, how many bytes follow it and the range of the first of
// them; any others are 80 to BF.
struct Utf8Form {
  unsigned leadLo, leadHi;
  std::size_t more;
  unsigned nextLo, nextHi;
};
constexpr Utf8Form kUtf8Forms[] = {
    {0x00, 0x7F, 0, 0x00, 0x00}, {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF}, {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// Where the first byte stands that begins no well-formed UTF-8 character
// (an overlong form, a surrogate, a code point beyond U+10FFFF or a
// sequence cut short included), or npos.
std::size_t FirstNonUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto form =
        std::find_if(std::begin(kUtf8Forms), std::end(kUtf8Forms),
                     [&](const Utf8Form& f) { return Within(text[i], f.leadLo, f.leadHi); });
    if (form == std::end(kUtf8Forms) || text.size() - i <= form->more) return i;
    for (std::size_t k = 1; k <= form->more; ++k) {
      if (!(k == 1 ? Within(text[i + k], form->nextLo, form->nextHi)
                   : Within(text[i + k], 0x80, 0xBF))) {
        return i;
      }
    }
    i += form->more + 1;
  }
  return std::string_view::npos;
}

// The line of the byte at `at`, counting from 1, as the statements are read.
int LineOf(std::string_view text, std::size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The column of the byte at `at` (no LF) in characters, counting from 1;
// the text before it is UTF-8, whose continuation bytes begin no character.
int64_t ColumnOf(std::string_view text, std::size_t at) {
  const std::size_t lineEnd = text.rfind('\n', at);
  int64_t column = 1;
  for (std::size_t i = lineEnd == std::string_view::npos ? 0 : lineEnd + 1; i < at; ++i) {
    column += !Within(text[i], 0x80, 0xBF);
  }
  return column;
}

std::string ByteText(char c) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto u = static_cast<unsigned char>(c);
  return std::string("0x") + kHex[u >> 4] + kHex[u & 0xF];
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

std::optional<DescriptionTextFault> FindDescriptionTextFault(std::string_view text) {
  if (IsUtf16(text)) {
    return DescriptionTextFault{1, "the description is UTF-16 text; descriptions are UTF-8 text"};
  }
  const std::string_view statements = WithoutByteOrderMark(text);
  if (statements.starts_with(kByteOrderMark)) {
    return DescriptionTextFault{
        1, "a second byte-order mark (U+FEFF) follows the first; a description may begin with one"};
  }
  if (const std::size_t bad = FirstNonUtf8(statements); bad != std::string_view::npos) {
    return DescriptionTextFault{LineOf(statements, bad),
                                "the description is not UTF-8 text (byte " +
                                    ByteText(statements[bad]) + " in column " +
                                    NumTextPlain(ColumnOf(statements, bad)) + ")"};
  }
  if (statements.find('\r') != std::string_view::npos &&
      statements.find('\n') == std::string_view::npos) {
    return DescriptionTextFault{
        1, "the description's lines end in a carriage return alone (CR); lines end in LF or CR LF"};
  }
  // A carriage return with more of the line after it ends a line for an
  // editor that shows it, though not for the statements read here; one
  // before LF, another carriage return or the end of the text is a blank.
  for (std::size_t at = statements.find('\r'); at != std::string_view::npos;
       at = statements.find('\r', at + 1)) {
    if (at + 1 < statements.size() && statements[at + 1] != '\r' && statements[at + 1] != '\n') {
      return DescriptionTextFault{
          LineOf(statements, at),
          "the line ends in a carriage return alone (CR); lines end in LF or CR LF"};
    }
  }
  return std::nullopt;
}

}  // namespace orvane
