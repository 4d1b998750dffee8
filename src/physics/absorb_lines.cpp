// Readers of the emission and edge tables of the parametric formulas.
//
// LINES.DAT (free format): two header items, two more header items, then
// for 95 elements a symbol and the Ka, La, Ma energies (keV); two header
// items; then for 95 elements a symbol and nine edge energies (keV).
//
// LINES2.DAT (lines of blank-separated fields): two header lines, 99 lines
// of a symbol and 12 emission energies (eV), two header lines, 99 lines of
// a symbol and 12 edge energies (eV); the first field of each line is not
// read.
#include <filesystem>
#include <fstream>

#include "common/checked.h"
#include "common/error.h"
#include "common/numtext.h"
#include "physics/absorb.h"
#include "startup/free_format.h"

namespace orvane {

namespace {

void RequireFile(const char* procedure, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    Warn(procedure, "File " + path + " was not found");
}

// The blank-separated fields of a line.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

class LineReader {
 public:
  explicit LineReader(const std::string& path) : m_path(path), m_in(path) {
    if (!m_in) RunTimeError(std::string(kFileNotFound) + ": " + path);
  }
  std::string Next() {
    std::string line;
    if (!std::getline(m_in, line)) RunTimeError(std::string(kInputPastEnd) + " in " + m_path);
    return line;
  }
  // A line of a first field and 12 numbers into column z of table.
  void ReadRow(Matrix1<double, 12, MAXELM>& table, int z) {
    const auto fields = Fields(Next());
    if (fields.size() < 13) RunTimeError(std::string(kInputPastEnd) + " in " + m_path);
    for (int k = 1; k <= 12; ++k) {
      auto value = ParseNumber(fields[static_cast<std::size_t>(k)]);
      if (!value) RunTimeError(std::string(kTypeMismatch) + " in " + m_path);
      table(k, z) = *value;
    }
  }

 private:
  std::string m_path;
  std::ifstream m_in;
};

}  // namespace

void AbsorbLoadLINESDataFile(const std::string& path, LinesTable& table) {
  Trap("AbsorbLoadLINESDataFile", [&] {
    RequireFile("AbsorbLoadLINESDataFile", path);
    FreeFormatReader in = FreeFormatReader::Open(path);
    for (int h = 0; h < 4; ++h) in.ReadString();
    for (int z = 1; z <= kLinesElements; ++z) {
      in.ReadString();
      for (int k = 1; k <= 3; ++k) table.emission_keV(k, z) = in.ReadSingle();
    }
    for (int h = 0; h < 2; ++h) in.ReadString();
    for (int z = 1; z <= kLinesElements; ++z) {
      in.ReadString();
      for (int k = 1; k <= MAXEDG; ++k) table.edges_keV(k, z) = in.ReadSingle();
    }
  });
}

void AbsorbLoadLINES2DataFile(const std::string& path, Lines2Table& table) {
  Trap("AbsorbLoadLINES2DataFile", [&] {
    RequireFile("AbsorbLoadLINES2DataFile", path);
    LineReader in(path);
    in.Next();
    in.Next();
    for (int z = 1; z <= kLines2Elements; ++z) in.ReadRow(table.emission_eV, z);
    in.Next();
    in.Next();
    for (int z = 1; z <= kLines2Elements; ++z) in.ReadRow(table.edges_eV, z);
  });
}

}  // namespace orvane
