/*
 * Cuts first and escapes afterwards, so forty control characters show as 160 before the dots.
 */
#include "common/message_excerpt.h"

#include "common/misc_string.h"

namespace orvane {

std::string MessageExcerpt(std::string_view text) {
  const std::string head = LeftChars(text, kExcerptChars);
  std::string shown;
  for (const char c : head) {
    // Where char is signed, bytes from 0x80 up would otherwise count as below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 0xF];
    } else {
      shown += c;
    }
  }
  if (head.size() < text.size()) shown += "...";
  return shown;
}

}  // namespace orvane
