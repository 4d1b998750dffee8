// A reader of initialisation files: sections headed by a name in square
// brackets, then lines key=value. Section and key names are matched without
// regard to ASCII letter case; the first occurrence of a key in a section
// wins (a section that appears twice is searched in file order); values are
// returned without their surrounding blanks and tabs, and without one pair
// of enclosing quotes. Lines beginning with ";" are comments.
//
// Also the value conversions the settings reader relies on, and the comma
// list splitters of list-valued settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/one_based.h"

namespace orvane {

class IniFile {
 public:
  // Parses the text of a file.
  explicit IniFile(std::string_view text);
  // Reads the file at path; nullopt when it does not exist or cannot be read.
  static std::optional<IniFile> Load(const std::string& path);

  // The value of key in section; nullopt when the key is absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

 private:
  struct Entry {
    std::string section;  // lower case
    std::string key;      // lower case
    std::string value;
  };
  std::vector<Entry> m_entries;
};

// The longest value a string key returns (the reading buffer holds 255
// characters with its terminator).
inline constexpr std::size_t kIniValueMax = 254;

// A value as a string key returns it: at most kIniValueMax bytes, never
// ending inside a UTF-8 character.
std::string IniValueCut(std::string_view value);

// The leading-number rule of number settings: blanks are ignored and the
// numeric prefix of the text is converted (sign, digits, point, exponent);
// text without a numeric prefix gives 0.
double LeadingNumber(std::string_view text);

// The leading integer of an integer setting: optional sign and digits after
// leading blanks; 0 when there are none. Saturates far outside 32 bits, so
// the caller's range test sees an overflow.
int64_t LeadingInteger(std::string_view text);

// The value of key in section of file, or defaultValue when the key is
// absent; a missing file is the warning "Unable to open file " and its path,
// titled "InitGetINIData".
std::string InitGetINIData(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& defaultValue);

// Splits text at each comma into list(1), list(2) ... and stops after count
// items; items are not trimmed and entries after the last item keep their
// contents. An empty text is the warning "Empty string", a count below 1
// "Array count is less than one", each titled with the splitter's name.
template <int N>
void InitParseStringToString(const std::string& text, int16_t count, Array1<std::string, N>& list);
// The same, each item converted by the leading-number rule to 32-bit.
template <int N>
void InitParseStringToReal(const std::string& text, int16_t count, Array1<float, N>& list);

// The item texts of a split, 1 to at most count; shared by both splitters.
std::vector<std::string> SplitSettingList(const char* procedure, const std::string& text,
                                          int16_t count);
float LeadingSingle(std::string_view text);

template <int N>
void InitParseStringToString(const std::string& text, int16_t count, Array1<std::string, N>& list) {
  Trap("InitParseStringToString", [&] {
    const auto items = SplitSettingList("InitParseStringToString", text, count);
    for (std::size_t i = 0; i < items.size(); ++i) list[static_cast<int>(i) + 1] = items[i];
  });
}

template <int N>
void InitParseStringToReal(const std::string& text, int16_t count, Array1<float, N>& list) {
  Trap("InitParseStringToReal", [&] {
    const auto items = SplitSettingList("InitParseStringToReal", text, count);
    for (std::size_t i = 0; i < items.size(); ++i)
      list[static_cast<int>(i) + 1] = LeadingSingle(items[i]);
  });
}

}  // namespace orvane
