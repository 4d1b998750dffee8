#include "probedb/sample_list.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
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
  s.ReadFrom.clear();
  s.ReadIn = db::FileMark{};
}

bool SameSampleList(const SampleListState& a, const SampleListState& b) {
  return a.SampleNumbers == b.SampleNumbers && a.SampleTypes == b.SampleTypes &&
         a.SampleSets == b.SampleSets && a.SampleNames == b.SampleNames &&
         a.SampleDescriptions == b.SampleDescriptions && a.SampleNoGoodData == b.SampleNoGoodData &&
         a.NumberOfSamples == b.NumberOfSamples && a.NumberOfUnknowns == b.NumberOfUnknowns &&
         a.NumberOfWavescans == b.NumberOfWavescans && a.LastLineNumber == b.LastLineNumber &&
         a.NumberOfStandards == b.NumberOfStandards && a.StandardNumbers == b.StandardNumbers;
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

// "standard 308 Diopside set 1 (sample row 18)", a stored row of the list.
std::string RowText(int16_t r) {
  const SampleListState& s = SampleList();
  return SampleText(s.SampleTypes[r], s.SampleNumbers[r], s.SampleSets[r], s.SampleNames[r]) +
         " (sample row " + NumTextPlain(r) + ")";
}

// "1 row of table Line", "3 rows of table Line".
std::string RowsOf(int64_t n, const char* table) {
  return NumTextPlain(n) + (n == 1 ? " row" : " rows") + " of table " + table;
}

// The Line table read whole, in the order it is stored: the good-data flags,
// LastLineNumber, and the owners of the lines. Every line belongs to a
// stored sample row or to a row missing below the highest (a sample
// deleted without its rows, passed over by every reader); a line of a row
// outside the sample rows belongs to no sample. A standard with counts has
// the lines they were counted on, and a standard holding no rows at all,
// while lines are stored of a row no sample holds that lies between its
// neighbours in the Sample table and before it (or anywhere between them
// when it is out of their order), is the owner of those lines under
// another row: either would leave the standard out of every plot without
// a word. A standard without rows in its place is one described without
// channels or lines.
void CheckLinesAndOwners(db::Database& database, const std::string& file,
                         const std::vector<bool>& seen) {
  SampleListState& s = SampleList();
  std::vector<int32_t> lines(MAXSAMPLE + 1, 0);
  int16_t unowned = 0;  // a row no sample holds, holding lines
  std::string outside;  // the first line of a row outside the sample rows
  {
    db::Recordset rs = database.OpenTable("Line", db::RecordsetType::Snapshot);
    const RowReader line(rs, "Line", file);
    for (; !rs.Eof(); rs.MoveNext()) {
      const int16_t r = line.Integer("LineToRow");
      if (r < 1 || r > MAXSAMPLE) {
        if (outside.empty()) {
          outside = "Line " + NumTextPlain(line.Integer("Number")) + " (line order " +
                    NumTextPlain(line.Integer("LineOrder")) + ") of " + file +
                    " belongs to no sample: LineToRow " + NumTextPlain(r) +
                    " of table Line is outside the sample rows 1 to " +
                    NumTextPlain(static_cast<int64_t>(MAXSAMPLE));
        }
        continue;
      }
      ++lines[static_cast<std::size_t>(r)];
      if (!seen[static_cast<std::size_t>(r)] && unowned == 0) unowned = r;
      // A flag is set when it is not 0, whatever value the writer stored. A
      // Null (a NaN reads as one) or a text is neither: the row is read, and
      // its reader refuses the value by name.
      const db::Value status = rs.Get("Status");
      if (r <= s.NumberOfSamples &&
          (!(status.IsInteger() || status.IsReal()) || status.Number() != 0))
        s.SampleNoGoodData[r] = kFalse;
      if (!line.IsNull("Number")) {
        const int16_t number = line.Integer("Number");
        if (number != 0 && (s.LastLineNumber == 0 || number > s.LastLineNumber))
          s.LastLineNumber = number;
      }
    }
  }
  // The sample rows in the order the Sample table stores them: a row whose
  // RowOrder was changed in place stays where it was written.
  std::vector<int16_t> stored;
  const auto movedFrom = [&](int16_t r) -> int16_t {
    if (stored.empty()) {
      db::Recordset rs = database.OpenTable("Sample", db::RecordsetType::Snapshot);
      const RowReader row(rs, "Sample", file);
      for (; !rs.Eof(); rs.MoveNext()) stored.push_back(row.Integer("RowOrder"));
    }
    const auto at = std::find(stored.begin(), stored.end(), r);
    if (at == stored.end()) return 0;
    const int16_t before = at == stored.begin() ? int16_t{0} : *(at - 1);
    const int16_t after = at + 1 == stored.end() ? static_cast<int16_t>(MAXSAMPLE + 1) : *(at + 1);
    // Moved, its rows are those of a row no sample holds between the
    // neighbours it was written between: it is out of their order, or that
    // row comes before it. Written in place, its neighbours' order holds
    // and no such row precedes it (a sample deleted after it may have left
    // its rows).
    const int16_t last = before < r && r < after ? r : after;
    for (int16_t u = static_cast<int16_t>(before + 1); u < last && u <= MAXSAMPLE; ++u) {
      if (!seen[static_cast<std::size_t>(u)] && lines[static_cast<std::size_t>(u)] > 0) return u;
    }
    return 0;
  };
  for (int16_t r = 1; r <= s.NumberOfSamples; ++r) {
    if (s.SampleTypes[r] != 1 || lines[static_cast<std::size_t>(r)] > 0) continue;
    const int64_t counts = database.Count("Count", {db::Eq("CountToRow", r)});
    if (counts > 0) {
      Warn("DataGetMDBIndex", "In " + file + ", " + RowText(r) + " has " + RowsOf(counts, "Count") +
                                  " (CountToRow " + NumTextPlain(r) + ") but no row of table Line");
    }
    // A standard with no rows at all may be one described without channels
    // or lines; one moved from the rows it leaves is refused.
    if (unowned > 0 && database.Count("Element", {db::Eq("ElementToRow", r)}) == 0) {
      if (const int16_t from = movedFrom(r); from > 0) {
        Warn("DataGetMDBIndex", "In " + file + ", " + RowText(r) +
                                    " holds no row of table Element or Line, while sample row " +
                                    NumTextPlain(from) + ", which no sample holds, has " +
                                    RowsOf(lines[static_cast<std::size_t>(from)], "Line") +
                                    " (LineToRow " + NumTextPlain(from) + ")");
      }
    }
  }
  // Named after the standards, whose refusal says more.
  if (!outside.empty()) Warn("DataGetMDBIndex", outside);
  for (const auto& [table, key] : {std::pair{"Element", "ElementToRow"}, {"Count", "CountToRow"}}) {
    const int64_t none = database.Count(table, {db::Lt(key, 1)}) +
                         database.Count(table, {db::Gt(key, static_cast<int16_t>(MAXSAMPLE))});
    // Through a damaged index a row may seem another row's: the reader of
    // the rows it hides names the damage and the standard.
    if (none > 0 && database.TableFault(table).empty()) {
      Warn("DataGetMDBIndex", "In " + file + ", " + RowsOf(none, table) +
                                  (none == 1 ? " belongs" : " belong") + " to no sample: " + key +
                                  " outside the sample rows 1 to " +
                                  NumTextPlain(static_cast<int64_t>(MAXSAMPLE)));
    }
  }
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
    // Taken before the rows are read: a commit of another program after it
    // can only make the list look older than it is.
    const db::FileMark mark = db::ReadScopeMark(file);

    SampleListState& s = SampleList();
    db::Database database = OpenProbeFile(file, true);
    std::vector<bool> seen(MAXSAMPLE + 1, false);
    int16_t stored = 0;   // the Sample rows read
    int16_t highest = 0;  // the highest sample row among them
    std::map<std::pair<int16_t, int16_t>, int16_t> standardRows;  // (number, set): row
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
        // A standard is found by its number and set: a second row of both
        // would have its points plotted twice.
        if (type == 1) {
          const auto [at, added] = standardRows.insert({{number, set}, r});
          if (!added) {
            Warn("DataGetMDBIndex", "In " + file + ", " + SampleText(type, number, set, name) +
                                        " is stored twice: at sample rows " +
                                        NumTextPlain(at->second) + " and " + NumTextPlain(r));
          }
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

    CheckLinesAndOwners(database, file, seen);
    database.Close();
    s.ReadFrom = file;
    s.ReadIn = mark;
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
