// The text of a run description as a whole, before its statements are read:
// its encoding, its line ends and the byte-order mark an editor may put
// first (description_parser.h reads the statements).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The UTF-8 byte-order mark, which some editors put first.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text the statements are read from: the description without the
// byte-order mark before its first statement, which is no statement.
std::string_view WithoutByteOrderMark(std::string_view text);

// A fault of the text as a whole: the line it is on (counting from 1) and
// what is wrong, without the line.
struct DescriptionTextFault {
  int line = 1;
  std::string what;
};

// A description is UTF-8 text whose lines end in LF or CR LF, with at most
// one byte-order mark, before its first statement. The first way the text
// is not, or nothing: UTF-16, which some editors save (with a byte-order
// mark or without, told by its NUL bytes); a second byte-order mark; a
// byte that begins no UTF-8 character, by its line and column (in
// characters); lines that end in a carriage return alone (old Macintosh
// line ends), throughout or from a line on. Such text would otherwise be
// read as one long line or as statements of strange or invisible bytes.
std::optional<DescriptionTextFault> FindDescriptionTextFault(std::string_view text);

}  // namespace orvane
