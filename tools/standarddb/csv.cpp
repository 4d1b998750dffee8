/*
 * Reads a comma-separated file into rows of text fields and converts single fields to numbers on
 * request. Blanks survive the splitting and are trimmed when a field is fetched. Lines are split
 * one at a time, so a quoted field cannot hold a line break.
 */
#include "csv.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/misc_string.h"
#include "common/numtext.h"

namespace standarddb {

namespace {

CsvRow SplitLine(const std::string& line) {
  CsvRow row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      // A doubled quote inside a quoted field stands for one quote, so this test must come before
      // the closing-quote test.
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      row.push_back(field);
      field.clear();
    } else if (ch != '\r') {
      field += ch;
    }
  }
  row.push_back(field);
  return row;
}

}  // namespace

std::vector<CsvRow> ReadCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<CsvRow> rows;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // The mark must go before the comment test, or a "#" behind it would be missed.
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;
    if (line.empty() || line[0] == '#') continue;
    rows.push_back(SplitLine(line));
  }
  return rows;
}

std::string Field(const CsvRow& row, std::size_t i) {
  return i < row.size() ? orvane::Trim(row[i]) : std::string();
}

bool PlainNumber(const std::string& field, double& value) {
  const std::string text = orvane::Trim(field);
  if (text.empty()) return false;
  // Letters are refused here, so "1e5" and "nan" fail whatever ParseNumber accepts. On failure
  // value keeps its old content.
  for (const char ch : text) {
    if (!(ch == '.' || ch == '-' || ch == '+' || (ch >= '0' && ch <= '9'))) return false;
  }
  const auto parsed = orvane::ParseNumber(text);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

double NumberField(const CsvRow& row, std::size_t i) {
  double value = 0;
  if (!PlainNumber(Field(row, i), value))
    throw std::runtime_error("field " + std::to_string(i + 1) + " \"" + Field(row, i) +
                             "\" is not a number");
  return value;
}

}  // namespace standarddb
