#include "run-description/run_builder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/checked.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"
#include "physics/zaf_kratio.h"
#include "probedb/data_man.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_schema.h"
#include "probedb/run_options.h"
#include "probedb/run_placing.h"
#include "probedb/sample_list.h"
#include "probedb/sample_writer.h"
#include "probedb/standard_db.h"
#include "probedb/transaction.h"
#include "run-description/ranged_setting.h"
#include "startup/free_format.h"
#include "startup/ini_file.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"
#include "startup/settings_keys.h"

namespace orvane {

namespace {

constexpr const char* kTitle = kMakeRunTitle;
// The file version this program writes.
constexpr float kRunVersion = ProgramVersionNumber;

// A number of the settings file's [General] section read as the settings
// reader reads it (the leading number or integer, the key's default when
// it is absent); outside the key's range it is refused.
float GeneralSetting(const std::string& ini, const char* key) {
  const IniKey& k = RangedSetting(key);
  const std::string text = InitGetINIData(ini, "General", key, k.defaultText);
  const double v =
      k.kind == IniKind::Integer ? static_cast<double>(LeadingInteger(text)) : LeadingNumber(text);
  if (!(v >= k.lo && v <= k.hi)) {
    Warn(kTitle, std::string(key) + " \"" + text + "\" is outside " + NumTextPlain(k.lo) + " to " +
                     NumTextPlain(k.hi));
  }
  return ToSingle(v);
}

// Runs one step of loading the program folder: an error that does not name
// the file it came from is given " in " and the file.
template <class Body>
void FromFile(const std::string& file, Body&& body) {
  try {
    body();
  } catch (const OrvaneError& e) {
    if (e.Text().find(file) != std::string::npos) throw;
    throw OrvaneError(e.Procedure().empty() ? kTitle : e.Procedure(), e.Text() + " in " + file,
                      e.Kind());
  }
}

}  // namespace

void MakeRunLoadProgramFolder(const std::string& program) {
  Trap(kTitle, [&] {
    KRatioLoadProgramFolder(program);
    Services().ProgramPath = program;
    const std::string ini = program + "ZELVORA.INI";
    SettingsState& settings = Settings();
    FromFile(ini, [&] {
      const auto count = [&](const char* key) {
        return ToInt16(
            static_cast<double>(LeadingInteger(InitGetINIData(ini, "Hardware", key, "0"))));
      };
      settings.NumberOfFixedSpecs = count("NumberOfFixedSpecs");
      settings.NumberOfTunableSpecs = count("NumberOfTunableSpecs");
      settings.NumberOfStageMotors = count("NumberOfStageMotors");
      // The calculation basis a new sample takes, and the default
      // conditions the run holds.
      settings.OxideOrElemental = static_cast<int16_t>(GeneralSetting(ini, "OxideOrElemental"));
      RunOptions& options = RunState();
      options.DefaultKiloVolts = GeneralSetting(ini, "KiloVolts");
      options.DefaultTakeOff = GeneralSetting(ini, "Takeoff");
      options.DefaultBeamCurrent = GeneralSetting(ini, "BeamCurrent");
      options.DefaultBeamSize = GeneralSetting(ini, "BeamSize");
    });
    // The spectrometer table checks its distances against the motor limits.
    for (const auto& step :
         {std::pair{"MOTORS.DAT", &InitMotors}, std::pair{"SCALERS.DAT", &InitScalers}}) {
      const std::string file = program + step.first;
      FromFile(file, [&] {
        FreeFormatReader in = FreeFormatReader::Open(file);
        step.second(in);
      });
    }
    // Every standard the run names must be in the standard database.
    StandardDbState& standards = StandardDb();
    standards.StandardDataFile = program + kStandardDatabaseName;
    FromFile(standards.StandardDataFile, [] { StandardGetMDBIndex(); });
  });
}

namespace {

// The sample list the program builds when it opens a run refuses what its
// tables cannot hold (too many samples, too many standards). The written
// file is opened through it; a refusal names the line of the first sample
// at which the list refuses the run, found by reading shorter copies.
void CheckSampleList(const RunDescription& run, const std::string& file,
                     const std::string& finalPath, const std::string& probe) {
  try {
    DataGetMDBIndex(file);
    return;
  } catch (const OrvaneError& refusal) {
    const auto refusedWith = [&](std::size_t samples) {
      std::filesystem::copy_file(file, probe, std::filesystem::copy_options::overwrite_existing);
      {
        db::Database d = db::Database::Open(probe, false, false);
        d.Delete("Sample", {db::Gt("RowOrder", static_cast<int64_t>(samples))});
      }
      try {
        DataGetMDBIndex(probe);
      } catch (const OrvaneError&) {
        return true;
      }
      return false;
    };
    // The smallest number of samples the list refuses.
    std::size_t lo = 1, hi = run.Samples.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (refusedWith(mid)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    const int line = lo <= run.SampleLines.size() ? run.SampleLines[lo - 1] : 0;
    // The message names the run as it is to be called, not the file under construction.
    std::string text = refusal.Text();
    for (std::size_t at; (at = text.find(file)) != std::string::npos;) {
      text.replace(at, file.size(), finalPath);
    }
    throw OrvaneError(refusal.Procedure(), "Line " + NumTextPlain(int64_t{line}) + ": " + text,
                      refusal.Kind());
  }
}

// The file's tables are dated by the run's data rather than by the clock
// of the build: created at its first data line and last written at its
// last, so that one description always gives the same file. A run without
// data lines keeps the build's dates.
// A build's File table dates while the build is unfinished: built
// (created, updated), and the mark that stands in for them until then.
struct FileTableDates {
  double created = 0, updated = 0;
};
constexpr double kUnfinishedDate = db::kLastDayNumber + 1;

// Marks the scratch file as unfinished: its File table is dated beyond the
// range of a date-time, which the program's opener refuses ("Overflow")
// while the sample list's check, which reads no dates, still runs on it.
// Returns the dates the table had.
FileTableDates MarkUnfinished(const std::string& file) {
  db::Database d = db::Database::Open(file, false, false);
  FileTableDates built;
  built.created = d.DateCreated("File").value_or(0);
  built.updated = d.LastUpdated("File").value_or(built.created);
  d.SetTableDates("File", kUnfinishedDate, kUnfinishedDate);
  return built;
}

void DateTables(const RunDescription& run, const std::string& file, const FileTableDates& built) {
  double first = 0, last = 0;
  for (const SampleRecord& s : run.Samples) {
    for (int l = 1; l <= s.Datarows; ++l) {
      if (first == 0 || s.DateTime[l] < first) first = s.DateTime[l];
      last = std::max(last, s.DateTime[l]);
    }
  }
  // Every table in one transaction: one commit, and the unfinished mark
  // goes with the last of them.
  TransactionScope transaction(kTitle, file);
  db::Database d = db::Database::Open(file, false, false);
  if (first == 0) {
    d.SetTableDates("File", built.created, built.updated);
  } else {
    for (const std::string& table : d.TableNames()) d.SetTableDates(table, first, last);
  }
  transaction.Commit();
}

}  // namespace

namespace {

// The run's File row takes the description's texts and nothing of the
// database last loaded. A text wider than its column is cut at a character
// boundary when the row is written, and the cut is logged once, as the
// sample writer logs the texts it cuts.
void SetFileTexts(const RunDescription& run, const std::string& path) {
  FileInfoState& s = FileInfo();
  s.Title = Trim(run.Title);
  s.UserName = Trim(run.User);
  s.Description = Trim(run.Description);
  s.CustomText1.clear();
  s.CustomText2.clear();
  s.CustomText3.clear();
  std::string columns;
  for (const auto& [column, text] : {std::pair{"Title", &s.Title}, std::pair{"User", &s.UserName},
                                     std::pair{"Description", &s.Description}}) {
    for (const db::ColumnDef& c : FileInfoTableDef().columns) {
      if (c.name != column || c.size <= 0) continue;
      if (LeftChars(*text, static_cast<std::size_t>(c.size)).size() < text->size()) {
        columns += (columns.empty() ? "" : ", ") + std::string(column) + " (" +
                   std::to_string(c.size) + " characters)";
      }
    }
  }
  if (!columns.empty()) {
    IOWriteLog("Warning: texts of the run were shortened to the width of their columns in " + path +
               ": " + columns);
  }
}

}  // namespace

void MakeRun(const RunDescription& run, const std::string& path, bool replace) {
  Trap(kTitle, [&] {
    std::error_code ec;
    // A symbolic link is a name taken, wherever it leads.
    if (!replace && std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
      Warn(kTitle, path + " already exists");
    if (replace) RefuseAllButARegularFile(path, kTitle, "Unable to replace");
    // A new run is never placed beside a journal that an earlier run of the
    // name left (a run there to replace rolls its own back when it is held).
    if (!std::filesystem::exists(path, ec)) db::RefuseBesideJournal(path);
    // What a build of this output that was killed left beside it goes first.
    SweepAbandonedScratchOf(path);
    // The run is built under the claim's name and ".build", the sample
    // list's check reads copies under ".probe"; the longest name is a
    // journal of one of those.
    const ScratchClaim claim(path, kTitle, ".build-journal");
    const std::string temp = claim.File(".build");
    const std::string previousFile = Services().ProbeDataFile;
    const FileInfoState previousInfo = FileInfo();
    const SampleListState previousList = SampleList();
    const auto restore = [&] {
      Services().ProbeDataFile = previousFile;
      FileInfo() = previousInfo;
      SampleList() = previousList;
    };
    try {
      // The scratch file gets its File row only when every sample is in,
      // and with it the unfinished mark: the program refuses to open it as
      // a run, so a build that is killed leaves nothing that opens.
      DataOpenNewScratchFile(temp);
      Services().ProbeDataFile = temp;
      FileInfo().ProbeDataFileVersionNumber = kRunVersion;
      RunOptions& options = RunState();
      options.FaradayCountsToCurrentFactor = run.FaradayFactor;
      options.NominalBeam = run.NominalBeam;
      DataRun(2);
      int16_t row = 0;
      for (SampleRecord sample : run.Samples) DataReplaceAddSample(2, ++row, sample);
      // The MAN standards of each MAN channel's key, once per key.
      std::set<std::tuple<std::string, std::string, int16_t, std::string>> manKeys;
      for (SampleRecord sample : run.Samples) {
        bool newKey = false;
        for (int c = 1; c <= sample.LastElm; ++c) {
          if (sample.MANStdAssign(1, c) <= 0) continue;
          newKey |= manKeys.insert({sample.Symbol[c], sample.Xray[c], sample.Motor[c],
                                    sample.Crystal[c]}).second;
        }
        if (newKey) DataMAN(2, sample);
      }
      std::string file = temp;
      SetFileTexts(run, path);
      FileTableDates built;
      {
        // The File row and the unfinished mark in one transaction: no
        // moment of the build leaves a scratch file that opens as a run.
        TransactionScope transaction(kTitle, temp);
        FileInfoMakeNewTable(static_cast<int16_t>(DatabaseFileType::Probe), file);
        built = MarkUnfinished(temp);
        transaction.Commit();
      }
      CheckSampleList(run, temp, path, claim.File(".probe"));
      // The scratch file is finished before it takes the output's name, so
      // that the name only ever holds a complete run.
      DateTables(run, temp, built);
      restore();
      MoveRunIntoPlace(temp, path, replace, kTitle);
    } catch (const OrvaneError& e) {
      restore();
      // A message (a full disk, a refusal of the engine) names the run
      // asked for, never the file it is built in.
      throw OrvaneError(e.Procedure().empty() ? kTitle : e.Procedure(),
                        claim.AsTarget(e.Text(), path), e.Kind());
    } catch (const std::filesystem::filesystem_error& e) {
      restore();
      Fail(kTitle, "Unable to write " + path + " (" + e.code().message() + ")");
    } catch (...) {
      restore();
      throw;
    }
  });
}

}  // namespace orvane
