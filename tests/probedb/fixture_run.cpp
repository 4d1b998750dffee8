/*
 * Builds probe databases for the tests and puts the program's global state into a known condition
 * around each test. FixtureRun creates a run file and then writes through one connection and one
 * workspace transaction, which last until Close commits them. A row added to it first gets a plain
 * value in each column, and the given values then replace some of these. ProbeDbTest saves the
 * globals, loads the element and crystal tables and restores the globals afterwards. A small
 * example run and two standard compositions serve as common data.
 */
#include "fixture_run.h"

#include <filesystem>
#include <string>
#include <vector>

#include "common/service_settings.h"
#include "probedb/probe_schema.h"
#include "probedb/sample_reader.h"
#include "startup/element_files.h"
#include "startup/free_format.h"
#include "startup/instrument.h"
#include "startup/settings.h"
#include "startup/value_ranges.h"

namespace orvane::test {

namespace {

// A numeric 0 stands for every type but Text, dates included.
db::Value ZeroOf(db::FieldType type) {
  return type == db::FieldType::Text ? db::Value("") : db::Value(0);
}

// A column not given: 0, or where the stored-value table refuses 0 (a
// correction code, a beam current, a count time), the least value its row
// holds, as a writer would store it. A row the reader holds for analysed
// channels only takes its 0.
db::Value PlainOf(std::string_view table, const db::ColumnDef& c) {
  const ColumnRange* r = FindColumnRange(StoredIn::Run, table, c.name);
  if (r == nullptr || r->analysedOnly || r->Holds(0)) return ZeroOf(c.type);
  if (r->kind == ValueKind::Date) return db::Value(static_cast<double>(r->lo));
  // A limit that is itself excluded cannot be stored, so the value one above it is used: an
  // excluded 0 gives 1.
  if (r->loExcluded) return db::Value(r->lo + 1);
  return r->kind == ValueKind::Whole ? db::Value(static_cast<int>(r->lo))
                                     : db::Value(static_cast<double>(r->lo));
}

void WriteRow(db::Database& database, const db::TableDef& table, const Row& values) {
  db::Recordset rs = database.OpenTable(table.name);
  rs.AddNew();
  // The order matters: plain values go in first and given ones second. When a column appears twice
  // in values, the later entry wins, and the Add methods rely on this for their extra columns.
  for (const db::ColumnDef& c : table.columns) rs.Set(c.name, PlainOf(table.name, c));
  for (const auto& [column, value] : values) rs.Set(column, value);
  rs.Update();
}

}  // namespace

// The File table has to exist before SetVersion can edit its row. A Run row is already present at
// this point, so it is edited and not added.
FixtureRun::FixtureRun(std::string path, float version) : m_path(std::move(path)) {
  DataOpenNewFile(m_path);
  std::string file = m_path;
  FileInfoMakeNewTable(static_cast<int16_t>(DatabaseFileType::Probe), file);
  SetVersion(version);
  db::Recordset rs = Open().OpenTable("Run");
  rs.Edit();
  for (const db::ColumnDef& c : ProbeTable("Run").columns) rs.Set(c.name, PlainOf("Run", c));
  rs.Set("FaradayCountsToCurrentFactor", 1.0f);
  rs.Update();
}

// Commits whatever is still pending, so rows are kept even when a test does not call Close itself.
FixtureRun::~FixtureRun() { Close(); }

// The first write opens the file and later ones share that connection. After a Close, the next
// write begins a new transaction.
db::Database& FixtureRun::Open() {
  if (!m_db) {
    // One transaction for all the rows: a commit per row would make each
    // fixture take seconds.
    db::WorkspaceBeginTrans();
    m_db.emplace(db::Database::Open(m_path, false, false));
  }
  return *m_db;
}

void FixtureRun::Close() {
  // A second Close does nothing, so the destructor can follow an explicit call without committing
  // twice.
  if (!m_db) return;
  m_db->Close();
  m_db.reset();
  db::WorkspaceCommitTrans();
}

void FixtureRun::SetVersion(float version) {
  db::Recordset rs = Open().OpenTable("File");
  rs.Edit();
  rs.Set("Version", version);
  rs.Update();
}

// Changes only the named columns of the Run row; the others keep the values from the constructor.
void FixtureRun::SetRun(const Row& values) {
  db::Recordset rs = Open().OpenTable("Run");
  rs.Edit();
  for (const auto& [column, value] : values) rs.Set(column, value);
  rs.Update();
}

void FixtureRun::Add(std::string_view table, const Row& values) {
  WriteRow(Open(), ProbeTable(table), values);
}

void FixtureRun::AddSample(int16_t row, int16_t number, int16_t set, int16_t type,
                           const std::string& name, const Row& more) {
  Row values = {
      {"RowOrder", row}, {"Numbers", number}, {"Sets", set}, {"Types", type}, {"Names", name}};
  values.insert(values.end(), more.begin(), more.end());
  Add("Sample", values);
}

void FixtureRun::AddChannel(int16_t row, int16_t order, const std::string& symbol,
                            const std::string& xray, int16_t motor, const std::string& crystal,
                            const Row& more) {
  Row values = {{"ElementToRow", row}, {"ElementOrder", order}, {"Symbol", symbol},
                {"Xray", xray},        {"Motor", motor},        {"Crystal", crystal}};
  // An analysed channel not given them holds what a writer stores for one:
  // positions within its spectrometer's travel, a crystal spacing, count
  // times and a beam.
  if (!xray.empty()) {
    // 30000 is used when the motor is not a movable one or its limits give no usable middle. Fixed
    // spectrometers come first in the numbering, so their count is subtracted to get the index
    // into the limits. The middle must exceed 500 because LoPeak is set 500 below it and has to
    // stay positive. Limits of 20000 and 80000 would give 50000, with 50500 and 49500 on either
    // side.
    float on = 30000;
    const int16_t moving = static_cast<int16_t>(motor - Settings().NumberOfFixedSpecs);
    if (moving >= 1 && moving <= MAXMOT) {
      const InstrumentState& ins = Instrument();
      const float mid = (ins.MotLoLimit[moving] + ins.MotHiLimit[moving]) / 2;
      if (mid > 500) on = mid;
    }
    const Row analysed = {{"OnPeak", on},           {"HiPeak", on + 500},
                          {"LoPeak", on - 500},     {"2d", 25.757f},
                          {"LastOnCountTime", 10.0f}, {"LastHiCountTime", 5.0f},
                          {"LastLoCountTime", 5.0f},  {"BeamCurrentArray", 20.0f}};
    values.insert(values.end(), analysed.begin(), analysed.end());
  }
  // Coming last, the caller's columns replace the defaults above. HiPeak and LoPeak are not worked
  // out again from a given OnPeak, so a caller who needs them to match must give all three.
  values.insert(values.end(), more.begin(), more.end());
  Add("Element", values);
}

void FixtureRun::AddLine(int16_t row, int16_t order, int16_t number, int16_t status, float onBeam,
                         float hiBeam, double dateTime, const Row& more) {
  Row values = {{"LineToRow", row},    {"LineOrder", order},    {"Number", number},
                {"Status", status},    {"OnBeamCount", onBeam}, {"HiBeamCount", hiBeam},
                {"DateTime", dateTime}};
  values.insert(values.end(), more.begin(), more.end());
  Add("Line", values);
}

void FixtureRun::AddCount(int16_t row, int16_t line, int16_t chan, float on, float hi, float lo,
                          float onTime, float hiTime, float loTime, const Row& more) {
  Row values = {{"CountToRow", row},     {"LineOrder", line},     {"ElementOrder", chan},
                {"OnCount", on},         {"HiCount", hi},         {"LoCount", lo},
                {"OnCountTime", onTime}, {"HiCountTime", hiTime}, {"LoCountTime", loTime}};
  values.insert(values.end(), more.begin(), more.end());
  Add("Count", values);
}

void MakeStandardDatabase(const std::string& path,
                          const std::vector<StandardComposition>& standards) {
  // The file has to be created before compositions can be added to it.
  StandardOpenNewFile(path);
  StandardAddCompositions(path, standards);
}

// For quartz, 28.085 / (28.085 + 2 * 15.999) gives 46.7437 percent Si, and the rest up to 100 is
// O. The two whole numbers after each percentage are cations and oxygens, so Fe has 2 and 3.
std::vector<StandardComposition> ExampleStandards() {
  // Weight percents by stoichiometry with IUPAC 2021 atomic weights
  // (Si 28.085, Fe 55.845, O 15.999).
  return {
      {101, "SiO2", "Quartz, synthetic", kTrue, {{"Si", 46.7437f, 1, 2}, {"O", 53.2563f, 1, 0}}},
      {106, "Fe2O3", "Hematite, synthetic", kTrue, {{"Fe", 69.9431f, 2, 3}, {"O", 30.0569f, 1, 0}}},
  };
}

// Lines, channels and counts name the row of the sample they belong to. Row 3 is the fullest, with
// two analysed channels, a specified O, three lines and their counts. Row 4 repeats number 101 as
// set 2 and gets no lines or channels.
void WriteExampleRun(FixtureRun& run) {
  run.SetRun({{"FaradayCountsToCurrentFactor", 100.0f}, {"Nominalbeam", 2000.0f}});
  run.AddSample(1, 101, 1, 1, "SiO2", {{"Descriptions", "Quartz in mount A"}});
  run.AddSample(2, 106, 1, 1, "Fe2O3", {{"Descriptions", "Hematite in mount A"}});
  run.AddSample(3, 1, 1, 2, "Olivine grain 1",
                {{"Descriptions", "Core"},
                 {"TakeOffs", 40.0f},
                 {"KiloVolts", 15.0f},
                 {"BeamCurrents", 20.0f},
                 {"BeamSizes", 1.0f},
                 {"OxideOrElementals", 2}});
  run.AddSample(4, 101, 2, 1, "SiO2");
  run.AddSample(5, 1, 1, 3, "Fe scan");

  // The day fractions rise with the line numbers through the whole run, from 46000.25 to 46000.60,
  // so the lines are in order of time.
  run.AddLine(1, 1, 1, -1, 2000.0f, 2000.0f, 46000.25);
  run.AddLine(1, 2, 2, -1, 2002.0f, 2001.0f, 46000.26);
  run.AddLine(2, 1, 3, 0, 1998.0f, 1999.0f, 46000.27);

  run.AddChannel(3, 1, "Si", "ka", 1, "TAP",
                 {{"2d", 25.757f},
                  {"OnPeak", 27500.0f},
                  {"HiPeak", 28000.0f},
                  {"LoPeak", 27000.0f},
                  {"StdAssign", 101},
                  {"DeadTime", 3e-6f}});
  run.AddChannel(3, 2, "Fe", "ka", 2, "LIF",
                 {{"2d", 4.0267f},
                  {"OnPeak", 48000.0f},
                  {"HiPeak", 48600.0f},
                  {"LoPeak", 47400.0f},
                  {"StdAssign", 106},
                  {"DeadTime", 2.5e-6f}});
  // With an empty x-ray line, AddChannel adds no positions, count times or beam, and the loop
  // below writes no counts for this channel.
  run.AddChannel(3, 3, "O", "", 0, "", {{"ElmPercent", 43.5f}});
  run.AddLine(3, 1, 7, -1, 2010.0f, 2012.0f, 46000.50);
  run.AddLine(3, 2, 8, -1, 1990.0f, 1992.0f, 46000.51,
              {{"StageX", 12.5f}, {"StageY", -3.25f}, {"StageZ", 10.0f}});
  run.AddLine(3, 3, 9, 0, 2020.0f, 2021.0f, 46000.52);
  for (int16_t l = 1; l <= 3; ++l) {
    const float k = static_cast<float>(l);
    run.AddCount(3, l, 1, 1500.0f + k, 20.0f + k, 18.0f + k, 10.0f, 5.0f, 5.0f,
                 {{"UnknownCountFactor", 1.0f},
                  {"UnknownMaxCount", 100000000},
                  {"OnBeamCountsArray", 2000.0f + k}});
    run.AddCount(3, l, 2, 800.0f + k, 9.0f + k, 8.0f + k, 20.0f, 10.0f, 10.0f,
                 {{"UnknownCountFactor", 1.0f},
                  {"UnknownMaxCount", 100000000},
                  {"OnBeamCountsArray", 2000.0f - k}});
  }

  run.AddChannel(5, 1, "Fe", "ka", 2, "LIF", {{"2d", 4.0267f}, {"OnPeak", 48000.0f}});
  run.AddLine(5, 1, 10, -1, 2000.0f, 2000.0f, 46000.60);
  run.AddCount(5, 1, 1, 150.0f, 47900.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  // Commits the rows, so the file is complete and can be opened by others on return.
  run.Close();
}

void ProbeDbTest::SetUp() {
  // These nine globals are copied before anything is changed, and TearDown restores the same nine.
  // Another global that a test alters must be added in both places, or its value carries over into
  // later tests.
  m_fileInfo = FileInfo();
  m_run = RunState();
  m_settings = Settings();
  m_tables = Tables();
  m_files = Files();
  m_services = Services();
  m_instrument = Instrument();
  m_standardDb = StandardDb();
  m_emp = Emp();

  FileInfo() = {};
  // No probe database is open at the start of a test.
  Services().ProbeDataFile.clear();
  Services().ProgramPath = folder.Folder();
  // The MAC table the settings file gives when it names none (its key's
  // default), which the run options start from: a run written here holds
  // the code a writer stores.
  Settings().MACTypeFlag = 1;
  InitRunOptions();
  RunState().FaradayCountsToCurrentFactor = 1;
  // The program folder's element table, crystal list and x-ray lines, and
  // a motor scale for the tunable spectrometers 1 to 3.
  const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
  InitSymbolTables(Tables());
  FreeFormatReader crystals = FreeFormatReader::Open(program + "CRYSTALS.DAT");
  InitCrystals(crystals);
  FreeFormatReader elements = FreeFormatReader::Open(program + "ELEMENTS.DAT");
  InitElements(elements);
  Services().ProgramPath = folder.Folder();
  Files().XLineFileName = program + "XLINE.DAT";
  // The spectrometers of the program folder's SCALERS.DAT (five tunable),
  // which the channels of a run are held to.
  Settings().NumberOfFixedSpecs = 0;
  Settings().NumberOfTunableSpecs = 5;
  const std::vector<std::vector<std::string>> mounted = {
      {"TAP", "LDE1", "LDE3"}, {"LIF", "PET"}, {"PET", "LIF"}, {"LIF", "PET"}, {"TAP", "LDE2"}};
  // The list counts from 0 while spectrometers and their crystals count from 1, so mounted[1][0],
  // a LIF, becomes crystal 1 of spectrometer 2. The example run relies on this with Si on
  // spectrometer 1 with TAP and Fe on 2 with LIF.
  for (int spec = 1; spec <= 5; ++spec) {
    const std::vector<std::string>& names = mounted[static_cast<std::size_t>(spec - 1)];
    Instrument().ScalNumberOfCrystals[spec] = static_cast<int16_t>(names.size());
    for (std::size_t k = 0; k < names.size(); ++k)
      Instrument().ScalCrystalNames(static_cast<int>(k) + 1, spec) = names[k];
  }
  for (int m = 1; m <= 3; ++m) Instrument().MotUnitsToAngstromMicron[m] = 1e-4f;
  StandardDb() = {};
  InitSampleList();
  InitStandard();
  EmpOverflow() = {};
}

void ProbeDbTest::TearDown() {
  // A test can end with a transaction still open. It is rolled back first, or the next test would
  // begin inside it.
  if (db::WorkspaceInTransaction()) db::WorkspaceRollback();
  FileInfo() = m_fileInfo;
  RunState() = m_run;
  Settings() = m_settings;
  Tables() = m_tables;
  Files() = m_files;
  Services() = m_services;
  Instrument() = m_instrument;
  StandardDb() = m_standardDb;
  Emp() = m_emp;
  // The overflow data, the sample list and the standards were not copied in SetUp, so they are
  // emptied again and not restored.
  EmpOverflow() = {};
  InitSampleList();
  InitStandard();
}

void ProbeDbTest::OpenRun(const std::string& path) {
  DataOpenOldFile(path);
  DataGetMDBIndex(path);
}

std::string ProbeDbTest::OpenDemoRun() {
  const std::string path = folder.Path("DEMO.MDB");
  // Works on a copy, so a test can write to the run without changing the one in the program
  // folder. With its default options copy_file throws when the target exists, so a test can call
  // this only once per folder.
  std::filesystem::copy_file(std::string(ORVANE_PROGRAM_DIR) + "/DEMO.MDB", path);
  OpenRun(path);
  DataRun(1);
  return path;
}

}  // namespace orvane::test
