// A value of outside input as a message quotes it: at most its first
// kExcerptChars characters, followed by "..." when it is longer, with every
// control character (a NUL byte, a line end) written as \xNN, so that the
// message stays one short line, whole whatever it is printed with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::size_t kExcerptChars = 40;
std::string MessageExcerpt(std::string_view text);

}  // namespace orvane
