// A program folder holding the shipped settings and configuration files
// (tools/programdir/data), with helpers that change one item of one line
// before the readers run.
#pragma once

#include <string>
#include <vector>

#include "common/element_tables.h"
#include "startup/element_files.h"
#include "startup/instrument.h"
#include "startup/settings.h"
#include "startup_fixture.h"

namespace orvane::test {

inline const std::string kShippedData =
    std::string(ORVANE_TEST_DATA) + "/../../tools/programdir/data";

// One change to a configuration file: item `item` (1-based, the comment
// counts as the last item) of text line `line` becomes `text`.
struct ItemChange {
  int line;
  int item;
  std::string text;
};

// The items of one text line: quoted strings kept with their quotes, other
// items separated by blanks.
inline std::vector<std::string> SplitItems(const std::string& line) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::size_t end = i;
    if (line[i] == '"') {
      end = line.find('"', i + 1);
      end = end == std::string::npos ? line.size() : end + 1;
    } else {
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    }
    items.push_back(line.substr(i, end - i));
    i = end;
  }
  return items;
}

inline std::string ApplyChanges(const std::string& text, const std::vector<ItemChange>& changes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  for (const ItemChange& c : changes) {
    auto items = SplitItems(lines.at(static_cast<std::size_t>(c.line - 1)));
    items.at(static_cast<std::size_t>(c.item - 1)) = c.text;
    std::string joined;
    for (const auto& item : items) joined += (joined.empty() ? "" : " ") + item;
    lines[static_cast<std::size_t>(c.line - 1)] = joined + "\r";
  }
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

class ShippedProgramFolder : public ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    for (const char* name :
         {"ZELVORA.INI", "CRYSTALS.DAT", "ELEMENTS.DAT", "MOTORS.DAT", "SCALERS.DAT"})
      fs::copy_file(kShippedData + "/" + name, PathOf(name));
    fs::create_directories(dir / "UserData");
    InitFiles(PathOf("orvane"));
    Settings() = SettingsState{};
    InitINI();
    InitSymbolTables(Tables());
    Log().DebugMode = kFalse;
  }

  // Rewrites a shipped file with these changes.
  void Change(const std::string& name, const std::vector<ItemChange>& changes) {
    WriteFile(name, ApplyChanges(ReadFile(name), changes));
  }

  static void Read(const std::string& path, void (*reader)(FreeFormatReader&)) {
    FreeFormatReader in = FreeFormatReader::Open(path);
    reader(in);
  }
  void ReadCrystals() { Read(Files().CrystalsFileName, InitCrystals); }
  void ReadElements() { Read(Files().ElementsFileName, InitElements); }
  void ReadMotors() { Read(Files().MotorsFileName, InitMotors); }
  void ReadScalers() { Read(Files().ScalersFileName, InitScalers); }
};

}  // namespace orvane::test
