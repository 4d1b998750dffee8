/*
 * Parses an initialisation file into a flat list of section, key and value, and converts setting
 * texts to numbers and lists. The constructor stores names in lower case and Get lowers its
 * arguments to match. InitGetINIData loads and parses the file anew at each call, so it keeps no
 * state between calls. The number conversions take a leading prefix and give 0 where there is
 * none, without raising an error.
 */
#include "startup/ini_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/numtext.h"

namespace orvane {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  // A byte-order mark written by some editors is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string section;
  std::size_t pos = 0;
  // The text is split at each CR or LF, so a CRLF pair yields an extra empty line, which is
  // skipped. The loop ends because pos becomes text.size() + 1 after the last line.
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimSpaces(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // For "[General] x" close is 8, so 7 characters are taken and the section is "general".
      // Without a closing bracket the rest of the line is the name.
      section = LCase(TrimSpaces(
          line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      continue;
    }
    // The first equals sign divides the line, so a value may itself contain others. A line without
    // one is ignored.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view value = TrimSpaces(line.substr(equals + 1));
    // The size test keeps a lone quote from serving as both ends. Blanks inside the quotes
    // survive, as the trimming is already done.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // Keys that stand before the first header are stored under the empty section name.
    m_entries.push_back({section, LCase(TrimSpaces(line.substr(0, equals))), std::string(value)});
  }
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return IniFile(text.str());
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const std::string s = LCase(section);
  const std::string k = LCase(key);
  // Entries are kept in file order, and returning at the first match is what makes the first
  // occurrence of a key win.
  for (const Entry& e : m_entries)
    if (e.section == s && e.key == k) return e.value;
  return std::nullopt;
}

double LeadingNumber(std::string_view text) {
  // Blanks are dropped throughout and not just in front, so "1 2.5 kV" is read as "12.5kV" and
  // gives 12.5.
  std::string s;
  for (char c : text)
    if (!IsSpace(c) && c != '\r' && c != '\n') s += c;
  // The longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // A sign or a point without digits is no number.
  if (digits == 0) return 0.0;
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // The exponent counts only when a digit follows: "2E" gives 2, while "1.5D3" has its D
    // replaced by e and gives 1500.
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      s[i] = 'e';
      end = j;
    }
  }
  // The prefix has the form ParseNumber reads, whatever the locale.
  return Finite(ParseNumber(std::string_view(s).substr(0, end)).value_or(0.0));
}

float LeadingSingle(std::string_view text) { return ToSingle(LeadingNumber(text)); }

// Unlike LeadingNumber, this stops at a blank inside the text: "1 2" gives 1.
int64_t LeadingInteger(std::string_view text) {
  text = TrimSpaces(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kSaturated = int64_t{1} << 40;
  // Once value reaches 2^40, further digits are read but not added. The last step starts below
  // 2^40, so the product stays far inside 64 bits.
  for (; i < text.size() && IsDigit(text[i]); ++i)
    if (value < kSaturated) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

std::string IniValueCut(std::string_view value) { return Utf8Left(value, kIniValueMax); }

std::string InitGetINIData(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& defaultValue) {
  const auto ini = IniFile::Load(file);
  // The code below depends on Warn not returning, since ini is dereferenced next.
  if (!ini) Warn("InitGetINIData", "Unable to open file " + file);
  const auto value = ini->Get(section, key);
  // A key that is present with an empty value gives "", not the default. The default is returned
  // uncut.
  if (!value) return defaultValue;
  return IniValueCut(*value);
}

std::vector<std::string> SplitSettingList(const char* procedure, const std::string& text,
                                          int16_t count) {
  if (text.empty()) Warn(procedure, "Empty string");
  if (count < 1) Warn(procedure, "Array count is less than one");
  std::vector<std::string> items(1);
  for (char c : text) {
    if (c == ',') {
      // The comma after the last wanted item ends the split: "a,b,c" with count 2 gives "a" and
      // "b". With count 3, "a," gives "a" and an empty item.
      if (static_cast<int>(items.size()) >= count) return items;
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

}  // namespace orvane
