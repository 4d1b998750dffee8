/*
 * Writes to the open run's probe database: stores or replaces one sample with its channels, lines,
 * counts and scans, switches the status of data lines, keeps digitized stage positions, and
 * compacts the database file. A stored sample is spread over several tables whose rows carry the
 * sample's row number as their key. The record is checked in two passes, first its identifying
 * fields and then each numeric value against the range of its column, before its first row is
 * written. The record's text and number columns are driven largely by shared column tables, with
 * version gates deciding which of them the open file has. Writes run between a TransactionScope
 * and its Commit, while compaction is instead guarded by a lock file beside the run.
 */
#include "probedb/sample_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <vector>

#include "common/checked.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/probe_schema.h"
#include "probedb/run_options.h"
#include "probedb/sample_columns.h"
#include "probedb/sample_list.h"
#include "probedb/transaction.h"
#include "startup/value_ranges.h"

namespace orvane {

namespace {

using namespace sample_columns;

// Versions from which the child tables exist or hold more columns.
constexpr float kMultipleVersion = 5.0f;  // combined set-ups listed above this
// The comparison is strict, so a file of exactly version 5.05 has no AtomicCharge column written;
// the same constant gates both the range check and the write.
constexpr float kChargeVersion = 5.05f;   // atomic charges stored above this
constexpr float kScanVersion = 5.22f;     // integrated-intensity scans stored above this

const char* const kIntfElements[MAXINTF] = {"IntfElement1", "IntfElement2", "IntfElement3",
                                            "IntfElement4"};
const char* const kIntfStds[MAXINTF] = {"IntfStd1", "IntfStd2", "IntfStd3", "IntfStd4"};

// The columns whose texts were cut while one record was written, each once,
// as "Names (64 characters)".
using Shortened = std::vector<std::string>;

// A text trimmed and cut, at a character boundary, to the width of its
// column; a text that was cut adds its column to shortened.
std::string Fitted(std::string_view table, std::string_view column, const std::string& text,
                   Shortened& shortened) {
  // A column without a positive width takes the trimmed text uncut. With width 8, " Basalt glass "
  // is trimmed to 12 characters and stored as "Basalt g". Comparing with the trimmed text rather
  // than the original keeps mere surrounding blanks from being reported as a loss.
  const int width = ProbeColumn(table, column).size;
  const std::string trimmed = Trim(text);
  if (width <= 0) return trimmed;
  std::string fitted = LeftChars(trimmed, static_cast<std::size_t>(width));
  if (fitted.size() < trimmed.size()) {
    const std::string entry = std::string(column) + " (" + std::to_string(width) + " characters)";
    // The same column is written once per channel, so a symbol cut in channels 2 and 5 must still
    // give a single entry.
    if (std::find(shortened.begin(), shortened.end(), entry) == shortened.end()) {
      shortened.push_back(entry);
    }
  }
  return fitted;
}

// One log line per record whose texts did not fit their columns.
void ReportShortened(const SampleRecord& sample, const Shortened& shortened,
                     const std::string& file) {
  // Called after the commit, so the warning speaks of texts that are really stored in shortened
  // form.
  if (shortened.empty()) return;
  std::string columns;
  for (const std::string& entry : shortened) columns += (columns.empty() ? "" : ", ") + entry;
  IOWriteLog("Warning: texts of sample " + NumTextPlain(sample.Number) + " " + Trim(sample.Name) +
             " were shortened to the width of their columns in " + file + ": " + columns);
}

// First check of a record, made before the database is opened, which is why the caller passes the
// configured file name. The conditions are tested one after another, and the later steps rely on
// them: the row must lie in 1..MAXSAMPLE, and number and set must be positive.
void CheckRecord(int16_t row, const SampleRecord& sample, const std::string& file) {
  const char* p = "DataReplaceAddSample";
  const std::string& name = sample.Name;
  if (row < 1 || row > MAXSAMPLE) {
    Warn(p, "Sample row " + NumText(row) + " is not a valid sample row number in " + file);
  }
  if (sample.Number <= 0) {
    Warn(p, "Sample number " + NumText(sample.Number) + " in " + name + " is invalid");
  }
  if (sample.Set <= 0) {
    Warn(p, "Sample set " + NumText(sample.Set) + " in " + name + " is invalid");
  }
  if (sample.Type < 1 || sample.Type > 3) {
    Warn(p, "Sample type " + NumText(sample.Type) + " in " + name + " is invalid");
  }
  for (int c = 1; c <= sample.LastChan; ++c) {
    if (Trim(sample.Symbol[c]).empty()) {
      Warn(p, "Element " + sample.Symbol[c] + " in " + name + " is invalid");
    }
    // Channels after LastElm need only a symbol. With LastElm 3 and LastChan 5, channels 4 and 5
    // skip the motor and order tests.
    if (c > sample.LastElm) continue;
    // A motor below 1 is accepted as soon as the run has at least one fixed spectrometer.
    if (sample.Motor[c] < 1 && RunState().NumberOfFixedSpecs < 1) {
      Warn(p, "Motor " + NumText(sample.Motor[c]) + " in " + name + " is invalid");
    }
    if (sample.Order[c] < 1) {
      Warn(p, "Order " + NumText(sample.Order[c]) + " in " + name + " is invalid");
    }
  }
}

// Holds every value of the record to its column's row of the stored-value
// table before anything is written, as the reader holds each value it
// takes: what the reader would refuse is never written. The rows marked
// analysedOnly hold for an analysed channel only.
void HoldRecordToRows(const SampleRecord& sample, const std::string& file) {
  const char* p = "DataReplaceAddSample";
  const std::string label = "Sample " + NumText(sample.Number) + " " + sample.Name;
  // Checks one value against its column's row. The place is passed as a callable so that its text
  // is put together only when a value is refused, not for each count of a large sample.
  const auto hold = [&](const char* table, std::string_view column, double value,
                        const auto& place, bool analysed = true) {
    const ColumnRange* r = FindColumnRange(StoredIn::Run, table, column);
    // A column without a row in the range table has no limits and is accepted as it is.
    if (r == nullptr) return;
    // For a whole-number column 2.5 is refused, since truncation gives 2; NaN is refused too, as
    // it never equals itself. This test comes first, so the analysedOnly exemption below lifts
    // only the range and not the need for a whole number.
    const bool whole = r->kind != ValueKind::Whole || std::trunc(value) == value;
    if (whole && ((r->analysedOnly && !analysed) || r->Holds(value))) return;
    const std::string shown = NumTextPlain(static_cast<float>(value));
    Warn(p, place() + ": " +
                (whole ? r->OutsideText(std::string(column), shown)
                       : std::string(column) + " " + shown + " is not a whole number") +
                " (table " + table + " in " + file + ")");
  };
  const auto sampleOnly = [&] { return label; };
  for (const HeaderColumn& col : SampleHeaderColumns()) {
    // WriteHeader applies the same gate, so only columns that the file will receive are checked.
    // Keep the two loops in step.
    if (!Passes(col.gate)) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(sample.*member)>;
          // Texts have no numeric range; they are fitted to their column width when written.
          if constexpr (!std::is_same_v<T, std::string>)
            hold("Sample", col.name, sample.*member, sampleOnly);
        },
        col.member);
  }
  for (int16_t c = 1; c <= sample.LastChan; ++c) {
    const auto channel = [&] {
      return label + ", channel " + NumText(c) + " (" + sample.Symbol[c] +
             (sample.Xray[c].empty() ? "" : " " + sample.Xray[c]) + ")";
    };
    // A channel counts as analysed when it has an x-ray line; with an empty Xray, a value in an
    // analysedOnly row may lie outside its range.
    const bool analysed = !sample.Xray[c].empty();
    for (const ChannelColumn& col : ElementChannelColumns()) {
      if (!Passes(col.gate)) continue;
      std::visit(
          [&](auto member) {
            using T = std::remove_cvref_t<decltype((sample.*member)[c])>;
            if constexpr (!std::is_same_v<T, std::string>)
              hold("Element", col.name, (sample.*member)[c], channel, analysed);
          },
          col.member);
    }
    if (VersionAbove(kChargeVersion))
      hold("Element", "AtomicCharge", sample.AtomicCharge[c], channel, analysed);
  }
  for (int16_t l = 1; l <= sample.Datarows; ++l) {
    const auto line = [&] { return label + ", line " + NumText(sample.LineNumber[l]); };
    hold("Line", "Number", sample.LineNumber[l], line);
    hold("Line", "Status", sample.LineStatus[l], line);
    // The range table describes stored values, so the beam is converted first, exactly as
    // WriteLines does. Checking the record's own value would compare it in the wrong unit.
    hold("Line", "OnBeamCount", BeamToStored(sample.OnBeamCount[l]), line);
    hold("Line", "HiBeamCount", BeamToStored(sample.HiBeamCount[l]), line);
    hold("Line", "DateTime", sample.DateTime[l], line);
    for (int16_t c = 1; c <= sample.LastElm; ++c) {
      const auto place = [&] {
        return line() + ", channel " + NumText(c) + " (" + sample.Symbol[c] + " " +
               sample.Xray[c] + ")";
      };
      hold("Count", "OnCount", sample.OnCount(l, c), place);
      hold("Count", "HiCount", sample.HiCount(l, c), place);
      hold("Count", "LoCount", sample.LoCount(l, c), place);
      hold("Count", "OnCountTime", sample.OnCountTime(l, c), place);
      hold("Count", "HiCountTime", sample.HiCountTime(l, c), place);
      hold("Count", "LoCountTime", sample.LoCountTime(l, c), place);
      // The version limits here repeat those in WriteCounts; changing one without the other would
      // either store an unchecked value or refuse one that is not stored.
      if (VersionAbove(2.44f))
        hold("Count", "UnknownCountFactor", sample.UnknownCountFactor(l, c), place);
      if (VersionAbove(5.01f))
        hold("Count", "OnBeamCountsArray", BeamToStored(sample.OnBeamCountsArray(l, c)), place);
    }
  }
}

// The flags a record takes from the run and its channels before it is
// stored.
void AdjustRecord(SampleRecord& sample) {
  // A sample without data lines takes its EDS setting from the run; once it has lines, it keeps
  // the flags it was given. This changes the caller's record, and it must happen before the range
  // check and the header write so that both see the final flags.
  if (sample.Datarows == 0) {
    sample.EDSWeightPercentsFlag = RunState().AcquireEDSWeightPercentsFlag;
    sample.EDSWeightPercentsUseFlag = RunState().AcquireEDSWeightPercentsFlag;
  }
  // Has to follow the step above: an empty sample of type 3 may just have been given the run's EDS
  // flag, and it is cleared again here. Type 3 therefore ends with both flags off, with or without
  // lines.
  if (sample.Type == 3) {
    sample.EDSWeightPercentsFlag = kFalse;
    sample.EDSWeightPercentsUseFlag = kFalse;
  }
  // For an empty sample the sample-wide flag is worked out anew: it is set when at least one of
  // the channels 1..LastElm uses integrated intensities, and otherwise cleared, whatever it was
  // before.
  if (sample.Datarows == 0) {
    sample.IntegratedIntensitiesUseFlag = kFalse;
    for (int c = 1; c <= sample.LastElm; ++c) {
      if (IsSet(sample.IntegratedIntensitiesUseIntegratedFlag[c])) {
        sample.IntegratedIntensitiesUseFlag = kTrue;
      }
    }
  }
}

// Adds the Sample row. Each entry of the column table holds a pointer to a member of the record,
// and the visitor picks the treatment by that member's type: texts are fitted, numbers are stored
// directly. A new plain column thus needs an entry in the table and no code here.
void WriteHeader(db::Recordset& rs, int16_t row, const SampleRecord& sample, Shortened& shortened) {
  rs.AddNew();
  rs.Set("RowOrder", row);
  for (const HeaderColumn& col : SampleHeaderColumns()) {
    if (!Passes(col.gate)) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(sample.*member)>;
          if constexpr (std::is_same_v<T, std::string>) {
            // The set-up file name is stored as the record holds it.
            const bool asHeld = SameText(col.name, "FileSetupNames");
            rs.Set(col.name,
                   asHeld ? sample.*member : Fitted("Sample", col.name, sample.*member, shortened));
          } else {
            rs.Set(col.name, sample.*member);
          }
        },
        col.member);
  }
  // The four coordinates are entries 1 to 4 of one array, one column each, so they are written by
  // hand instead of through the member table.
  if (VersionAbove(4.74f)) {
    rs.Set("BeamCenterX", sample.BeamCenter[1]);
    rs.Set("BeamCenterY", sample.BeamCenter[2]);
    rs.Set("BeamCenterZ", sample.BeamCenter[3]);
    rs.Set("BeamCenterW", sample.BeamCenter[4]);
  }
  rs.Update();
}

// Adds the Element row of channel c. The caller keeps one recordset open for all channels, and
// ElementOrder records the channel's place, which the count, EDS and scan rows refer to by the
// same number.
void WriteChannel(db::Recordset& rs, int16_t row, int16_t c, const SampleRecord& sample,
                  Shortened& shortened) {
  rs.AddNew();
  rs.Set("ElementToRow", row);
  rs.Set("ElementOrder", c);
  rs.Set("Symbol", Fitted("Element", "Symbol", sample.Symbol[c], shortened));
  rs.Set("Xray", Fitted("Element", "Xray", sample.Xray[c], shortened));
  for (const ChannelColumn& col : ElementChannelColumns()) {
    if (!Passes(col.gate)) continue;
    std::visit(
        [&](auto member) {
          // In this table a member is a per-channel array, so the entry for c is taken before its
          // type is examined.
          const auto& v = (sample.*member)[c];
          using T = std::remove_cvref_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            rs.Set(col.name, Fitted("Element", col.name, v, shortened));
          } else {
            rs.Set(col.name, v);
          }
        },
        col.member);
  }
  // A background column names an entry of a polynomial or a slope matrix; the pointer that is null
  // is passed over.
  for (const MatrixFloatColumn& col : ElementBackgroundColumns()) {
    if (!Passes(col.gate)) continue;
    if (col.poly) rs.Set(col.name, (sample.*col.poly)(col.entry, c));
    if (col.slope) rs.Set(col.name, (sample.*col.slope)(col.entry, c));
  }
  // The record's interference entries count from 1 and the name arrays from 0, so entry 1 goes to
  // IntfElement1 through index 0.
  for (int k = 1; k <= MAXINTF; ++k) {
    rs.Set(kIntfElements[k - 1],
           Fitted("Element", kIntfElements[k - 1], sample.IntfElement(k, c), shortened));
    rs.Set(kIntfStds[k - 1], sample.IntfStd(k, c));
  }
  if (VersionAbove(kChargeVersion)) rs.Set("AtomicCharge", sample.AtomicCharge[c]);
  rs.Update();
}

// LineOrder is the line's position within this sample, starting at 1, and is what the child rows
// repeat. Number is the line's own number, by which DataChangeStatus finds it later.
void WriteLines(db::Database& database, int16_t row, const SampleRecord& sample) {
  db::Recordset rs = database.OpenTable("Line");
  for (int16_t l = 1; l <= sample.Datarows; ++l) {
    rs.AddNew();
    rs.Set("LineToRow", row);
    rs.Set("LineOrder", l);
    rs.Set("Number", sample.LineNumber[l]);
    rs.Set("Status", sample.LineStatus[l]);
    rs.Set("OnBeamCount", BeamToStored(sample.OnBeamCount[l]));
    rs.Set("HiBeamCount", BeamToStored(sample.HiBeamCount[l]));
    rs.Set("DateTime", sample.DateTime[l]);
    rs.Set("StageX", sample.StagePositions(l, 1));
    rs.Set("StageY", sample.StagePositions(l, 2));
    rs.Set("StageZ", sample.StagePositions(l, 3));
    rs.Set("StageW", sample.StagePositions(l, 4));
    rs.Update();
  }
}

// Stores one row for each pair of line and channel up to LastElm, so 3 lines with 4 such channels
// give 12 rows. Row, line order and element order together identify a reading; channels beyond
// LastElm have no counts.
void WriteCounts(db::Database& database, int16_t row, const SampleRecord& sample) {
  db::Recordset rs = database.OpenTable("Count");
  for (int16_t l = 1; l <= sample.Datarows; ++l) {
    for (int16_t c = 1; c <= sample.LastElm; ++c) {
      rs.AddNew();
      rs.Set("CountToRow", row);
      rs.Set("LineOrder", l);
      rs.Set("ElementOrder", c);
      rs.Set("OnCount", sample.OnCount(l, c));
      rs.Set("HiCount", sample.HiCount(l, c));
      rs.Set("LoCount", sample.LoCount(l, c));
      rs.Set("OnCountTime", sample.OnCountTime(l, c));
      rs.Set("HiCountTime", sample.HiCountTime(l, c));
      rs.Set("LoCountTime", sample.LoCountTime(l, c));
      if (VersionAbove(2.44f)) rs.Set("UnknownCountFactor", sample.UnknownCountFactor(l, c));
      if (VersionAbove(4.0f)) rs.Set("UnknownMaxCount", sample.UnknownMaxCount(l, c));
      if (VersionAbove(5.01f)) {
        rs.Set("OnBeamCountsArray", BeamToStored(sample.OnBeamCountsArray(l, c)));
      }
      rs.Update();
    }
  }
}

// A record whose EDS weight percents were never dimensioned stores zeros.
void WriteEDS(db::Database& database, int16_t row, const SampleRecord& sample) {
  // Unlike the counts, these rows run up to LastChan. The matrix size is tested for each cell, so
  // 2 lines and 3 channels with an empty matrix still give 6 rows, each holding 0.
  const Dynamic2<float>& wt = sample.WeightPercent;
  db::Recordset rs = database.OpenTable("EDS");
  for (int16_t l = 1; l <= sample.Datarows; ++l) {
    for (int16_t c = 1; c <= sample.LastChan; ++c) {
      const bool held = l <= wt.Rows() && c <= wt.Cols();
      rs.AddNew();
      rs.Set("EDSToRow", row);
      rs.Set("LineOrder", l);
      rs.Set("ElementOrder", c);
      rs.Set("WeightPercent", held ? wt(l, c) : 0.0f);
      rs.Update();
    }
  }
}

// The set-up numbers keep their order through MulOrder. The caller comes here only for combined
// conditions and a file version that has the table.
void WriteMultiple(db::Database& database, int16_t row, const SampleRecord& sample) {
  db::Recordset rs = database.OpenTable("Multiple");
  for (int16_t i = 1; i <= sample.NumberofMultipleSetups; ++i) {
    rs.AddNew();
    rs.Set("MulToRow", row);
    rs.Set("MulOrder", i);
    rs.Set("MultipleSetupNumbers", sample.MultipleSetupNumbers[i]);
    rs.Update();
  }
}

// Stores one row per scan point, identified by row, line, channel and point number. Without a
// dimensioned point count there is nothing to store, and the other scan arrays are not touched.
void WriteScans(db::Database& database, int16_t row, const SampleRecord& sample) {
  const auto& points = sample.InteNumberofPoints;
  if (points.Empty()) return;
  db::Recordset rs = database.OpenTable("Inte");
  for (int16_t l = 1; l <= sample.Datarows; ++l) {
    for (int16_t c = 1; c <= sample.LastElm; ++c) {
      // Only channels that use integrated intensities have scans to write; for such a channel a
      // point count of 0 simply adds no rows.
      if (!IsSet(sample.IntegratedIntensitiesUseIntegratedFlag[c])) continue;
      for (int16_t k = 1; k <= points(l, c); ++k) {
        rs.AddNew();
        rs.Set("InteToRow", row);
        rs.Set("InteLineOrder", l);
        rs.Set("InteElementOrder", c);
        rs.Set("InteInteOrder", k);
        rs.Set("IntePositions", sample.IntePositions(l, c)[k]);
        rs.Set("InteIntensities", sample.InteIntensities(l, c)[k]);
        rs.Set("InteCountTimes", sample.InteCountTimes(l, c)[k]);
        rs.Update();
      }
    }
  }
}

// The old row's child rows. Combined-set-up rows go whatever the new
// record's flag, so a replace that drops combined conditions leaves none.
void DeleteRow(db::Database& database, int16_t row) {
  // Must cover each table that the replacing write fills, or old child rows would remain beside
  // the new ones under the same row number. EDS and scan rows also go whatever the new record's
  // flags say. Digitize is not among the deletes here.
  database.Delete("Sample", {db::Eq("RowOrder", row)});
  database.Delete("Element", {db::Eq("ElementToRow", row)});
  database.Delete("Line", {db::Eq("LineToRow", row)});
  database.Delete("Count", {db::Eq("CountToRow", row)});
  database.Delete("EDS", {db::Eq("EDSToRow", row)});
  // Deletes from these two tables only when the file's version is above the one from which they
  // exist.
  if (VersionAbove(kMultipleVersion)) database.Delete("Multiple", {db::Eq("MulToRow", row)});
  if (VersionAbove(kScanVersion)) database.Delete("Inte", {db::Eq("InteToRow", row)});
}

// Keeps two compactions of one run apart: an advisory lock on a file beside
// the run. The system drops the lock when its holder ends, however it ends,
// so a lock file left behind by a killed compaction blocks nothing.
class CompactionLock {
 public:
  // Either takes the lock or, when another holder has it, leaves m_fd at -1 without waiting, which
  // Held then reports. Other failures to open or lock go to Fail.
  explicit CompactionLock(std::string path) : m_path(std::move(path)) {
    for (;;) {
      m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (m_fd < 0) Fail("DataCompact", "Cannot create " + m_path + ": " + std::strerror(errno));
      if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // The error is saved first because close may overwrite errno.
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK) return;
        Fail("DataCompact", "Cannot lock " + m_path + ": " + std::strerror(error));
      }
      // The holder before us removes the file when it is done; a lock taken
      // on the removed file would not keep out one taken on its successor.
      struct stat held = {};
      struct stat named = {};
      // Compares the file that was locked with the one the path names now, by device and inode. If
      // the previous holder removed the file between our open and our lock, the two differ or the
      // path names nothing, and the loop starts again with a fresh file.
      if (::fstat(m_fd, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        return;
      }
      ::close(m_fd);
    }
  }
  // A copy would close the same descriptor twice and remove the lock file while the other copy
  // still counts as holding it.
  CompactionLock(const CompactionLock&) = delete;
  CompactionLock& operator=(const CompactionLock&) = delete;
  ~CompactionLock() {
    // Only the holder removes the file, and it does so before close gives up the lock. In the
    // other order, a newcomer could lock the file in between and then have it removed from under
    // it.
    if (m_fd < 0) return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
  }

  bool Held() const { return m_fd >= 0; }

 private:
  std::string m_path;
  int m_fd = -1;
};

// Looks the row number up through the index of the Sample table. It is asked before a replace, and
// again before a write to make sure that the row number is free.
bool RowExists(db::Database& database, int16_t row) {
  db::Recordset rs = database.OpenTable("Sample");
  rs.SetIndex("Sample Rows");
  return rs.Seek(row);
}

}  // namespace

// Mode 1 replaces an existing row; other modes add a new one. The record is checked, any old rows
// are deleted, the flags are adjusted, the values are held to their ranges, and only then are the
// tables filled, header first. The sample argument comes back with its flags adjusted.
void DataReplaceAddSample(int16_t mode, int16_t row, SampleRecord& sample) {
  Trap("DataReplaceAddSample", [&] {
    const char* p = "DataReplaceAddSample";
    CheckRecord(row, sample, Services().ProbeDataFile);
    const std::string file = ProbeFileOrWarn(p);

    db::Database database = OpenProbeFile(file, false);
    // Replacing needs a row to replace, so a missing one is reported before a transaction is
    // begun.
    if (mode == 1 && !RowExists(database, row)) {
      Warn(p, "Sample row number " + NumText(row) + " was not found in " + file);
    }
    // The deletes and inserts up to Commit belong to one transaction, since a replace removes the
    // old rows before the new values have passed the range check.
    TransactionScope transaction(p, file);
    if (mode == 1) DeleteRow(database, row);
    // After the delete of mode 1 the row is gone, so this test is really for an add: a second
    // sample under the same number would mix its child rows with those of the first.
    if (RowExists(database, row)) {
      Warn(p, "Sample row number " + NumText(row) + " already exists in " + file);
    }
    AdjustRecord(sample);
    HoldRecordToRows(sample, file);
    Shortened shortened;
    {
      // The inner blocks end the life of each recordset before the next table is opened.
      db::Recordset rs = database.OpenTable("Sample");
      WriteHeader(rs, row, sample, shortened);
    }
    {
      db::Recordset rs = database.OpenTable("Element");
      for (int16_t c = 1; c <= sample.LastChan; ++c) WriteChannel(rs, row, c, sample, shortened);
    }
    WriteLines(database, row, sample);
    WriteCounts(database, row, sample);
    // AdjustRecord has already settled this flag: off for type 3, and the run's setting for other
    // samples without lines.
    if (IsSet(sample.EDSWeightPercentsFlag)) WriteEDS(database, row, sample);
    if (VersionAbove(kMultipleVersion) && IsSet(sample.CombinedConditionsFlag)) {
      WriteMultiple(database, row, sample);
    }
    if (VersionAbove(kScanVersion) && sample.Type != 3) WriteScans(database, row, sample);
    transaction.Commit();
    database.Close();
    ReportShortened(sample, shortened, file);
  });
}

// Modes 1 and 2 address one line by its number, modes 3 and 4 all lines of a sample row. The odd
// modes set Status to false, the even ones to true. Afterwards the sample's entry in the in-memory
// list is recomputed from the database.
void DataChangeStatus(int16_t mode, int16_t value) {
  Trap("DataChangeStatus", [&] {
    const char* p = "DataChangeStatus";
    const std::string file = ProbeFileOrWarn(p);
    db::Database database = OpenProbeFile(file, false);
    int16_t sampleRow = 0;
    if (mode == 1 || mode == 2) {
      db::Recordset rs = database.OpenTable("Line");
      rs.SetIndex("Line Numbers");
      if (!rs.Seek(value)) Warn(p, " Line " + NumTextPlain(value) + " not found in " + file);
      // The line was named by number only, so its sample row is read here for the list update at
      // the end.
      sampleRow = RowReader(rs, "Line", file).Integer("LineToRow");
      TransactionScope transaction(p, file);
      rs.Edit();
      rs.Set("Status", mode == 1 ? kFalse : kTrue);
      rs.Update();
      transaction.Commit();
    } else if (mode == 3 || mode == 4) {
      if (!RowExists(database, value)) {
        Warn(p, " Sample " + NumTextPlain(value) + " not found in " + file);
      }
      sampleRow = value;
      db::Recordset rs = database.Select("Line", {db::Eq("LineToRow", value)});
      TransactionScope transaction(p, file);
      for (; !rs.Eof(); rs.MoveNext()) {
        rs.Edit();
        rs.Set("Status", mode == 3 ? kFalse : kTrue);
        rs.Update();
      }
      transaction.Commit();
    } else {
      // No line or row was named: there is no good-data flag to update.
      RunTimeError(kSubscriptOutOfRange);
    }
    SampleListState& list = SampleList();
    // Assumes no good data until a line with a nonzero Status is found. Statuses 0, 0 and nonzero
    // leave the entry false; all zeros, or no lines at all, leave it true. The count runs after
    // the commit and so sees the new statuses.
    list.SampleNoGoodData[sampleRow] = kTrue;
    if (database.Count("Line", {db::Eq("LineToRow", sampleRow), db::Ne("Status", 0)}) > 0) {
      list.SampleNoGoodData[sampleRow] = kFalse;
    }
    database.Close();
  });
}

// Mode 1 reads the digitized positions of a row into the four arrays, mode 2 stores count
// positions from them, using entries 1..count. Only mode 1 opens the file read-only.
void DataDigitized(int16_t mode, int16_t row, int16_t& count, Dynamic<float>& xs,
                   Dynamic<float>& ys, Dynamic<float>& zs, Dynamic<float>& ws) {
  Trap("DataDigitized", [&] {
    const char* p = "DataDigitized";
    const std::string file = ProbeFileOrWarn(p);
    db::Database database = OpenProbeFile(file, mode == 1);
    if (mode == 1) {
      db::Recordset rs = database.Select("Digitize", {db::Eq("DigitizeToRow", row)}, {},
                                         db::RecordsetType::Snapshot);
      const RowReader r(rs, "Digitize", file);
      const int16_t n = ToInt16(rs.RecordCount());
      // Filled locally and moved out only once complete, so a failure on a bad row leaves the
      // caller's arrays as they were.
      Dynamic<float> x, y, z, w;
      if (n > 0) {
        x.ReDim(1, n), y.ReDim(1, n), z.ReDim(1, n), w.ReDim(1, n);
        for (; !rs.Eof(); rs.MoveNext()) {
          // An order outside 1..count is the subscript error of the arrays.
          const int16_t i = r.Integer("DigitizeOrder");
          x[i] = r.Single("StageX");
          y[i] = r.Single("StageY");
          z[i] = r.Single("StageZ");
          w[i] = r.Single("StageW");
        }
        xs = std::move(x), ys = std::move(y), zs = std::move(z), ws = std::move(w);
      }
      // With no positions stored, count becomes 0 but the arrays keep their former contents, so a
      // caller must go by count and not by array size.
      count = n;
    } else if (mode == 2) {
      if (!RowExists(database, row)) {
        Warn(p, "Sample " + SampleGetString(row) + " is not found in " + file);
      }
      // Positions are written once and never merged: DigitizeOrder restarts at 1, so a second set
      // would repeat the order numbers of the first.
      if (database.Count("Digitize", {db::Eq("DigitizeToRow", row)}) > 0) {
        Warn(p, "Digitized data already exists for sample " + SampleGetString(row) + " in " + file);
      }
      TransactionScope transaction(p, file);
      db::Recordset rs = database.OpenTable("Digitize");
      for (int16_t i = 1; i <= count; ++i) {
        rs.AddNew();
        rs.Set("DigitizeToRow", row);
        rs.Set("DigitizeOrder", i);
        rs.Set("StageX", xs[i]);
        rs.Set("StageY", ys[i]);
        rs.Set("StageZ", zs[i]);
        rs.Set("StageW", ws[i]);
        rs.Update();
      }
      transaction.Commit();
    }
    database.Close();
  });
}

// The lock file is hidden and lies in the run's directory: "/data/run1.db" gives
// "/data/.run1.db.orvane-compact-lock". A bare file name gives a bare lock name, relative to the
// working directory like the run itself.
std::string CompactionLockPath(const std::string& run) {
  const std::filesystem::path p(run);
  const std::string name = "." + p.filename().string() + ".orvane-compact-lock";
  return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

void DataCompact() {
  Trap("DataCompact", [&] {
    const char* p = "DataCompact";
    const std::string file = ProbeFileOrWarn(p);
    // Has to be held before the sweep below, which could otherwise take the working copy of a
    // compaction still in progress for an abandoned one. It stays held until the function ends.
    CompactionLock lock(CompactionLockPath(file));
    if (!lock.Held()) {
      UI().MsgBox(p,
                  "Cannot compact probe database " + file +
                      " because another compaction of it is in progress",
                  MsgKind::Information);
      return;
    }
    // What an interrupted compaction (or any killed writer of the run) left
    // beside it; the run itself was never changed by it.
    SweepAbandonedScratchOf(file, [&](const std::string& left) {
      // Only a leftover copy is worth a log line; other swept files go unmentioned.
      if (!left.ends_with(".compacting")) return;
      IOWriteLog("The temporary file " + left + " left by an interrupted compaction of " + file +
                 " was removed");
    });
    // The copy is made beside the run, on the run's own file system.
    const ScratchClaim claim(file, p, ".compacting-journal");
    db::Database::CompactInPlace(file, claim.File(".compacting"));
    UI().MsgBox(p, "Probe database file " + file + " has been compacted", MsgKind::Information);
  });
}

}  // namespace orvane
