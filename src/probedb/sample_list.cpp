#include "probedb/sample_list.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/checked.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "startup/value_ranges.h"

namespace orvane {

SampleListState& SampleList() {
  static SampleListState state;
  static const bool initialised = [] {
    state.SampleNoGoodData.Fill(kTrue);
    return true;
  }();
  (void)initialised;
  return state;
}

void InitSampleList() {
  SampleListState& s = SampleList();
  s.SampleNumbers.Fill(0);
  s.SampleTypes.Fill(0);
  s.SampleSets.Fill(0);
  s.SampleNames.Fill("");
  s.SampleDescriptions.Fill("");
  s.SampleNoGoodData.Fill(kTrue);
  s.NumberOfSamples = 0;
  s.NumberOfUnknowns = 0;
  s.NumberOfWavescans = 0;
  s.LastLineNumber = 0;
}

void InitStandard() {
  Trap("InitStandard", [&] {
    SampleListState& s = SampleList();
    s.NumberOfStandards = 0;
    s.StandardNumbers.Fill(0);
    s.StandardNames.Fill("");
    s.StandardDescriptions.Fill("");
  });
}

namespace {

// "standard 12 Mg set 1", a sample of the list named in a message.
std::string SampleText(int16_t type, int16_t number, int16_t set, const std::string& name) {
  const char* const kind = type == 1   ? "standard "
                           : type == 2 ? "unknown "
                           : type == 3 ? "wavescan "
                                       : "sample ";
  return kind + NumTextPlain(number) + " " + name + " set " + NumTextPlain(set);
}

}  // namespace

void DataOpenOldFile(const std::string& file) {
  Trap("DataOpenOldFile", [&] {
    std::string path = file;
    FileInfoLoadData(static_cast<int16_t>(DatabaseFileType::Probe), path);
    IOWriteLog("");
    IOWriteLog(FileInfo().UserName);
    IOWriteLog(FileInfo().Title);
    Services().ProbeDataFile = path;
  });
}

void DataGetMDBIndex(const std::string& file) {
  Trap("DataGetMDBIndex", [&] {
    InitSampleList();
    InitStandard();
    FileInfoGetVersion(file, "PROBE");

    SampleListState& s = SampleList();
    db::Database database = OpenProbeFile(file, true);
    std::vector<bool> seen(MAXSAMPLE + 1, false);
    int16_t stored = 0;   // the Sample rows read
    int16_t highest = 0;  // the highest sample row among them
    {
      db::Recordset rs = database.OpenTable("Sample");
      const RowReader row(rs, "Sample", file);
      for (; !rs.Eof(); rs.MoveNext()) {
        if (stored >= MAXSAMPLE) Warn("DataGetMDBIndex", "Too many samples in " + file);
        ++stored;
        const int16_t r = row.Integer("RowOrder");
        const int16_t number = row.Integer("Numbers");
        const int16_t type = row.Integer("Types");
        const int16_t set = row.Integer("Sets");
        const std::string name = row.Text("Names");
        if (r < 1 || r > MAXSAMPLE) {
          Warn("DataGetMDBIndex", "Sample row " + NumTextPlain(r) + " of " + file +
                                      " is outside the sample rows 1 to " +
                                      NumTextPlain(static_cast<int64_t>(MAXSAMPLE)) + ": " +
                                      SampleText(type, number, set, name));
        }
        highest = std::max(highest, r);
        // A type outside its table would leave the sample out of every list.
        CheckStoredValue(
            "DataGetMDBIndex", ValueRanges().Types, type,
            [&] { return "Sample " + NumText(number) + " " + name; }, file);
        // Every reader finds a sample by its row: two samples at one row
        // would have their channels, lines and counts read as one.
        if (seen[static_cast<std::size_t>(r)]) {
          Warn("DataGetMDBIndex", "Sample row " + NumTextPlain(r) + " of " + file +
                                      " holds two samples: " +
                                      SampleText(s.SampleTypes[r], s.SampleNumbers[r],
                                                 s.SampleSets[r], s.SampleNames[r]) +
                                      " and " + SampleText(type, number, set, name));
        }
        s.SampleNumbers[r] = number;
        seen[static_cast<std::size_t>(r)] = true;
        s.SampleSets[r] = set;
        s.SampleTypes[r] = type;
        s.SampleNames[r] = name;
        s.SampleDescriptions[r] = row.Text("Descriptions");
        if (type == 1 && IPOS2(s.NumberOfStandards, number, s.StandardNumbers) == 0) {
          if (s.NumberOfStandards >= MAXSTD)
            Warn("DataGetMDBIndex", "Too many standards in " + file);
          ++s.NumberOfStandards;
          s.StandardNumbers[s.NumberOfStandards] = number;
          s.StandardNames[s.NumberOfStandards] = s.SampleNames[r];
          s.StandardDescriptions[s.NumberOfStandards] = s.SampleDescriptions[r];
        }
        if (type == 2) ++s.NumberOfUnknowns;
        if (type == 3) ++s.NumberOfWavescans;
      }
    }

    // Every reader of the list takes the rows 1 to NumberOfSamples. Rows
    // missing between the stored ones (a sample another program deleted)
    // are read past, not mistaken for the end: the list runs to the highest
    // row stored, a missing row stays empty (type 0, passed over by every
    // reader) and is named in the log.
    s.NumberOfSamples = highest;
    for (int r = 1; r <= s.NumberOfSamples; ++r) {
      if (!seen[static_cast<std::size_t>(r)]) {
        IOWriteLog("Warning: sample row " + NumText(static_cast<int16_t>(r)) + " is missing in " +
                   file);
      }
    }

    // A line is known by its number across the run (the volatile fits and
    // the log name lines by it): one number held by two lines is refused.
    if (const std::optional<db::Value> number = database.FirstRepeated("Line", "Number")) {
      db::Recordset twice =
          database.Select("Line", {db::Eq("Number", *number)}, {}, db::RecordsetType::Snapshot);
      const RowReader line(twice, "Line", file);
      std::string where = "Line number " + NumTextPlain(line.Integer("Number")) + " of " + file +
                          " is held by two lines: ";
      for (int k = 1; k <= 2 && !twice.Eof(); ++k, twice.MoveNext()) {
        const int16_t r = line.Integer("LineToRow");
        if (k == 2) where += " and ";
        where += "line order " + NumTextPlain(line.Integer("LineOrder")) + " of sample row " +
                 NumTextPlain(r);
        if (r >= 1 && r <= s.NumberOfSamples && seen[static_cast<std::size_t>(r)]) {
          where +=
              " (" +
              SampleText(s.SampleTypes[r], s.SampleNumbers[r], s.SampleSets[r], s.SampleNames[r]) +
              ")";
        }
      }
      Warn("DataGetMDBIndex", where);
    }

    // A flag is set when it is not 0, whatever value the writer stored.
    const db::Criteria good = {db::Ne("Status", 0)};
    db::Recordset lines = database.Select("Line", good, "LineToRow", db::RecordsetType::Snapshot);
    const RowReader line(lines, "Line", file);
    for (; !lines.Eof(); lines.MoveNext()) {
      const int16_t r = line.Integer("LineToRow");
      if (r >= 1 && r <= s.NumberOfSamples) s.SampleNoGoodData[r] = kFalse;
    }

    db::Recordset numbers = database.Select("Line", {db::Ne("Number", 0)}, "Number",
                                            db::RecordsetType::Snapshot, db::SortOrder::Descending);
    if (!numbers.Eof()) s.LastLineNumber = RowReader(numbers, "Line", file).Integer("Number");
    database.Close();
  });
}

namespace {

std::string ListText(int16_t type, int16_t number, int16_t set, bool noGoodData,
                     const std::string& name) {
  const FormatConstants& f = Formats();
  const std::string tag = noGoodData ? " * " : " ";
  const std::string n = FormatText(NumTextPlain(number), f.FmtText4);
  switch (type) {
    case 1:
      return "St " + n + " Set " + FormatText(NumTextPlain(set), f.FmtText3) + tag + name;
    case 2:
      return "Un " + n + " " + tag + name;
    case 3:
      return "Wa " + n + " " + tag + name;
    default:
      return "";
  }
}

}  // namespace

std::string SampleGetString(int16_t row) {
  return Trap("SampleGetString", [&]() -> std::string {
    if (row <= 0) return "";
    const SampleListState& s = SampleList();
    return ListText(s.SampleTypes[row], s.SampleNumbers[row], s.SampleSets[row],
                    IsSet(s.SampleNoGoodData[row]), s.SampleNames[row]);
  });
}

std::string SampleGetString2(const SampleRecord& sample) {
  return ListText(sample.Type, sample.Number, sample.Set, sample.GoodDatarows <= 0, sample.Name);
}

int16_t SampleGetRow(int16_t number, int16_t type, int16_t set) {
  const SampleListState& s = SampleList();
  for (int r = 1; r <= s.NumberOfSamples && r <= MAXSAMPLE; ++r) {
    if (s.SampleNumbers[r] == number && s.SampleTypes[r] == type && s.SampleSets[r] == set) {
      return static_cast<int16_t>(r);
    }
  }
  return 0;
}

int16_t SampleGetRow2(const SampleRecord& sample) {
  return SampleGetRow(sample.Number, sample.Type, sample.Set);
}

int16_t RunStandardIndex(int16_t number) {
  const SampleListState& list = SampleList();
  return IPOS2(list.NumberOfStandards, number, list.StandardNumbers);
}

int16_t SampleGetLast(int16_t type) {
  const SampleListState& s = SampleList();
  for (int r = s.NumberOfSamples; r >= 1; --r) {
    if (s.SampleTypes[r] == type) return static_cast<int16_t>(r);
  }
  return s.NumberOfSamples;
}

}  // namespace orvane
