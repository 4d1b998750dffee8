/*
 * Reads a text data file held whole in memory as a run of strings and numbers. The read methods
 * share the position m_pos: each skips blanks and line ends, collects its item, then steps over
 * the separator. ReadNumber does this for the four numeric types, which then test their own
 * limits. Failures go through Error, which adds the path and the caller's entry number.
 */
#include "startup/free_format.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "common/checked.h"
#include "common/error.h"
#include "common/numtext.h"

namespace orvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

FreeFormatReader::FreeFormatReader(std::string text, std::string path)
    : m_text(std::move(text)), m_path(std::move(path)) {}

FreeFormatReader FreeFormatReader::Open(const std::string& path) {
  // Binary mode leaves the line ends as stored; IsLineEnd accepts both CR and LF.
  std::ifstream in(path, std::ios::binary);
  if (!in) RunTimeError(std::string(kFileNotFound) + ": " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file is no error here: it sets the fail state of text, not of in, and the first read
  // then reports the end of input.
  if (in.bad()) RunTimeError(std::string(kFileNotFound) + ": " + path);
  return FreeFormatReader(text.str(), path);
}

void FreeFormatReader::Error(const std::string& text) const {
  std::string message = text + " in " + m_path;
  if (m_line != 0) message += OnLineText(m_line);
  RunTimeError(message);
}

void FreeFormatReader::SkipBlanksAndLineEnds() {
  while (m_pos < m_text.size() && (IsBlank(m_text[m_pos]) || IsLineEnd(m_text[m_pos]))) ++m_pos;
}

void FreeFormatReader::SkipSeparator() {
  while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
  // One comma at most is taken, so "1,,2" holds an empty item between the numbers: ReadString
  // gives "" for it and ReadNumber refuses it.
  if (m_pos < m_text.size() && m_text[m_pos] == ',') ++m_pos;
}

bool FreeFormatReader::AtEnd() const {
  for (std::size_t i = m_pos; i < m_text.size(); ++i)
    if (!IsBlank(m_text[i]) && !IsLineEnd(m_text[i])) return false;
  return true;
}

std::string FreeFormatReader::ReadString() {
  SkipBlanksAndLineEnds();
  if (m_pos >= m_text.size()) Error(kInputPastEnd);
  std::string item;
  if (m_text[m_pos] == '"') {
    ++m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != '"' && !IsLineEnd(m_text[m_pos]))
      item += m_text[m_pos++];
    // The closing quote is stepped over only if there is one. An unclosed item stops at its line
    // end, which the next read skips.
    if (m_pos < m_text.size() && m_text[m_pos] == '"') ++m_pos;
  } else {
    while (m_pos < m_text.size() && m_text[m_pos] != ',' && !IsLineEnd(m_text[m_pos]))
      item += m_text[m_pos++];
    while (!item.empty() && IsBlank(item.back())) item.pop_back();
  }
  SkipSeparator();
  return item;
}

double FreeFormatReader::ReadNumber() {
  SkipBlanksAndLineEnds();
  if (m_pos >= m_text.size()) Error(kInputPastEnd);
  std::string item;
  while (m_pos < m_text.size() && m_text[m_pos] != ',' && !IsBlank(m_text[m_pos]) &&
         !IsLineEnd(m_text[m_pos]))
    item += m_text[m_pos++];
  SkipSeparator();
  const auto value = ParseNumber(item);
  if (!value) Error(kTypeMismatch);
  if (!std::isfinite(*value)) Error(kOverflow);
  return *value;
}

double FreeFormatReader::ReadDouble() { return ReadNumber(); }

float FreeFormatReader::ReadSingle() {
  const double value = ReadNumber();
  const float single = static_cast<float>(value);
  // A number can be finite in 64 bits and still too large here: 1E39 becomes infinite as a float.
  if (!std::isfinite(single)) Error(kOverflow);
  return single;
}

int16_t FreeFormatReader::ReadInt16() {
  const double value = ReadNumber();
  // The fraction is tested before the range, so 40000.5 is a type mismatch while 40000 is an
  // overflow.
  if (value != std::trunc(value)) Error(kTypeMismatch);
  if (value < -32768.0 || value > 32767.0) Error(kOverflow);
  return static_cast<int16_t>(value);
}

int32_t FreeFormatReader::ReadInt32() {
  const double value = ReadNumber();
  if (value != std::trunc(value)) Error(kTypeMismatch);
  // The range must be tested before the cast, which is undefined for a value that does not fit. A
  // double holds both limits exactly.
  if (value < -2147483648.0 || value > 2147483647.0) Error(kOverflow);
  return static_cast<int32_t>(value);
}

std::string OnLineText(int line) { return " on line " + NumText(static_cast<int32_t>(line)); }

std::string QuotedItem(std::string_view text) {
  std::string item = "\"";
  item += text;
  item += '"';
  return item;
}

}  // namespace orvane
