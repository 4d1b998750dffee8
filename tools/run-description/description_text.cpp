#include "run-description/description_text.h"

namespace orvane {

std::string_view WithoutByteOrderMark(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

std::optional<DescriptionTextFault> FindDescriptionTextFault(std::string_view text) {
  const auto starts = [&](std::string_view mark) { return text.starts_with(mark); };
  const bool nulFirst = text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0');
  if (starts("\xFF\xFE") || starts("\xFE\xFF") || nulFirst) {
    return DescriptionTextFault{1, "the description is UTF-16 text; descriptions are UTF-8 text"};
  }
  const std::size_t cr = text.find('\r');
  if (cr != std::string_view::npos && (cr + 1 == text.size() || text[cr + 1] != '\n') &&
      text.find('\n') == std::string_view::npos) {
    return DescriptionTextFault{
        1, "the description's lines end in a carriage return alone (CR); lines end in LF or CR LF"};
  }
  return std::nullopt;
}

}  // namespace orvane
