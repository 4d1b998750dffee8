// Probe databases and standard databases for the reader tests, made the way
// the acquisition program makes them: through the probe database schema
// (DataOpenNewFile, FileInfoMakeNewTable) with rows written by the database
// engine. Every column a test does not name holds 0 or "" (never Null), so a
// Null appears only where a test asks for one with db::Value().
//
// ProbeDbTest gives each test a temporary folder, a recording user interface,
// the program folder's element and crystal tables, x-ray lines and
// spectrometers, and restores every global table the readers change.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/element_tables.h"
#include "common/sample_record.h"
#include "common/service_settings.h"
#include "physics/empirical.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "recording_ui.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"
#include "temp_folder.h"

namespace orvane::test {

// Column values by name.
using Row = std::vector<std::pair<std::string, db::Value>>;

class FixtureRun {
 public:
  // A new probe database at path whose File row has this version and whose
  // Run row holds 0 or "" in every column, with a Faraday factor of 1.
  FixtureRun(std::string path, float version);
  ~FixtureRun();
  FixtureRun(const FixtureRun&) = delete;
  FixtureRun& operator=(const FixtureRun&) = delete;

  const std::string& Path() const { return m_path; }

  void SetVersion(float version);
  // Changes Run columns.
  void SetRun(const Row& values);
  // Appends a row; the schema's columns not in values hold 0 or "".
  void Add(std::string_view table, const Row& values);

  void AddSample(int16_t row, int16_t number, int16_t set, int16_t type, const std::string& name,
                 const Row& more = {});
  // An analysed channel (xray not empty) or a specified one.
  void AddChannel(int16_t row, int16_t order, const std::string& symbol, const std::string& xray,
                  int16_t motor, const std::string& crystal, const Row& more = {});
  void AddLine(int16_t row, int16_t order, int16_t number, int16_t status, float onBeam,
               float hiBeam, double dateTime, const Row& more = {});
  void AddCount(int16_t row, int16_t line, int16_t chan, float on, float hi, float lo, float onTime,
                float hiTime, float loTime, const Row& more = {});

  // Releases the file so that the readers can open it.
  void Close();

 private:
  db::Database& Open();
  std::string m_path;
  std::optional<db::Database> m_db;
};

// A standard database at path holding these standards.
void MakeStandardDatabase(const std::string& path,
                          const std::vector<StandardComposition>& standards);

// The run most tests read, at version 6.09 with a Faraday factor of 100
// (beam readings stored in hundredths of a nanoampere):
//   row 1  standard 101 "SiO2" set 1, two lines (good)
//   row 2  standard 106 "Fe2O3" set 1, one line (deleted)
//   row 3  unknown 1 "Olivine grain 1": Si ka on spectrometer 1 (TAP),
//          Fe ka on spectrometer 2 (LIF), O specified; lines 7, 8, 9,
//          the last deleted; counts for every line and analysed channel
//   row 4  standard 101 "SiO2" set 2, no lines
//   row 5  wavescan 1 "Fe scan"
// The numbers read back are in the tests, written out by hand.
void WriteExampleRun(FixtureRun& run);
// The standard database of the example run: SiO2 (101) and Fe2O3 (106).
std::vector<StandardComposition> ExampleStandards();

class ProbeDbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the file as the program's probe database (kind and version
  // checked, sample list built).
  void OpenRun(const std::string& path);
  // Copies the demo run the build writes into the program folder to the
  // test's folder and opens the copy with its run options; gives its path.
  std::string OpenDemoRun();

  TempFolder folder;
  RecordingUI ui;

 private:
  FileInfoState m_fileInfo;
  RunOptions m_run;
  SettingsState m_settings;
  ElementTables m_tables;
  FilesState m_files;
  ServiceSettings m_services;
  InstrumentState m_instrument;
  StandardDbState m_standardDb;
  EmpState m_emp;
};

}  // namespace orvane::test
