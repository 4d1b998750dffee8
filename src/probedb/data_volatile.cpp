/*
 * Stores and reads back the series of timed counts that one sample row, data line and channel has
 * in the Volatile table, and answers yes-or-no questions about a sample row. Each entry point runs
 * inside Trap, gets the file name from ProbeFileOrWarn and opens a database of its own for that
 * one call. The point functions share one three-column key, while the assigned-sample checks and
 * the flag update go through a seek in the Sample table. A series has to be sent from order 1
 * upwards, because order 1 clears what the key held before.
 */
#include "probedb/data_volatile.h"

#include <string>

#include "common/error.h"
#include "common/numtext.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/sample_list.h"
#include "probedb/transaction.h"

namespace orvane {

namespace {

// Files above this version store the volatile acquisition type.
constexpr float kAcquisitionTypeVersion = 4.83f;

// VolatileOrder is left out, so the key matches the whole series and not a single point.
db::Criteria PointKey(int16_t row, int16_t line, int16_t chan) {
  return {db::Eq("VolatileToRow", row), db::Eq("VolatileLineOrder", line),
          db::Eq("VolatileElementOrder", chan)};
}

// Number and name come from the sample list in memory, as the Sample table has no such row to read
// them from.
std::string NotFound(int16_t row, const std::string& file) {
  const SampleListState& s = SampleList();
  return "Sample " + NumText(s.SampleNumbers[row]) + " " + s.SampleNames[row] +
         " was not found in " + file;
}

// The Sample table positioned on the sample row; a missing row is a warning.
db::Recordset SeekRow(const char* procedure, db::Database& database, int16_t row,
                      const std::string& file) {
  // Tested before the seek, so that zero gets its own message and is not used as an index by
  // NotFound.
  if (row == 0) Warn(procedure, "Sample row is zero");
  db::Recordset rs = database.OpenTable("Sample");
  // Seek searches the index in force, so it has to be chosen first.
  rs.SetIndex("Sample Rows");
  if (!rs.Seek(row)) Warn(procedure, NotFound(row, file));
  return rs;
}

}  // namespace

void DataVolatileGetData(int16_t row, int16_t line, int16_t chan, Dynamic<double>& dates,
                         Dynamic<double>& counts, int16_t& n) {
  Trap("DataVolatileGetData", [&] {
    const std::string file = ProbeFileOrWarn("DataVolatileGetData");
    db::Database database = OpenProbeFile(file, true);
    db::Recordset rs = database.Select("Volatile", PointKey(row, line, chan), "VolatileOrder",
                                       db::RecordsetType::Snapshot);
    const RowReader r(rs, "Volatile", file);
    n = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      ++n;
      if (n == 1) {
        // The first point drops whatever the caller's arrays held; later ones extend them and keep
        // the earlier values. Three points give the bounds 1..1, 1..2 and 1..3.
        dates.ReDim(1, 1), counts.ReDim(1, 1);
      } else {
        dates.ReDimPreserve(n), counts.ReDimPreserve(n);
      }
      dates[n] = r.Date("VolatileDateTime");
      counts[n] = r.Single("VolatileOnCount");
    }
    database.Close();
    // With no points n is 0 but the arrays were not touched, so they may still hold the caller's
    // earlier contents.
    if (n == 0) {
      Warn("DataVolatileGetData", "No volatile self-calibration data for sample row " +
                                      NumText(row) + ", line " + NumText(line) + ", channel " +
                                      NumText(chan));
    }
  });
}

Flag DataVolatileCheckSelfData(int16_t row, int16_t line, int16_t chan) {
  return Trap("DataVolatileCheckSelfData", [&]() -> Flag {
    const std::string file = ProbeFileOrWarn("DataVolatileCheckSelfData");
    db::Database database = OpenProbeFile(file, true);
    const bool any = database.Count("Volatile", PointKey(row, line, chan)) > 0;
    database.Close();
    return any ? kTrue : kFalse;
  });
}

Flag DataVolatileCheckAssignedType(int16_t row) {
  return Trap("DataVolatileCheckAssignedType", [&]() -> Flag {
    const char* p = "DataVolatileCheckAssignedType";
    const std::string file = ProbeFileOrWarn(p);
    db::Database database = OpenProbeFile(file, true);
    db::Recordset rs = SeekRow(p, database, row, file);
    // Stays 0 for files at or below version 4.83, whose column is not read, so the answer for them
    // is False.
    int16_t type = 0;
    if (VersionAbove(kAcquisitionTypeVersion)) {
      type = RowReader(rs, "Sample", file).Integer("VolatileAcquisitionTypes");
    }
    database.Close();
    return type == 2 ? kTrue : kFalse;
  });
}

Flag DataVolatileCheckAssignedData(int16_t row) {
  return Trap("DataVolatileCheckAssignedData", [&]() -> Flag {
    const char* p = "DataVolatileCheckAssignedData";
    const std::string file = ProbeFileOrWarn(p);
    db::Database database = OpenProbeFile(file, true);
    // Called for its warnings only: without it a missing sample row would look like one that
    // merely has no good lines.
    SeekRow(p, database, row, file);
    // A Null status is not True, so it counts as a deleted line.
    const bool good = database.Count("Line", {db::Eq("LineToRow", row), db::Ne("Status", 0)}) > 0;
    database.Close();
    return good ? kTrue : kFalse;
  });
}

void DataVolatileUpdateAcquisitionFlag(const SampleRecord& sample) {
  Trap("DataVolatileUpdateAcquisitionFlag", [&] {
    const char* p = "DataVolatileUpdateAcquisitionFlag";
    const std::string file = ProbeFileOrWarn(p);
    const int16_t row = SampleGetRow2(sample);
    if (row == 0) {
      Warn(p, "Sample " + NumText(sample.Number) + " " + sample.Name + " was not found in " + file);
    }
    // Older files do not store the type, so the call ends quietly before opening the file for
    // writing.
    if (!VersionAbove(kAcquisitionTypeVersion)) return;
    db::Database database = OpenProbeFile(file, false);
    db::Recordset rs = SeekRow(p, database, row, file);
    TransactionScope transaction(p, file);
    rs.Edit();
    rs.Set("VolatileAcquisitionTypes", sample.VolatileAcquisitionType);
    rs.Update();
    transaction.Commit();
    database.Close();
  });
}

void DataVolatileSendData(int16_t row, int16_t line, int16_t chan, int16_t order, float count,
                          float countTime, double dateTime) {
  Trap("DataVolatileSendData", [&] {
    const char* p = "DataVolatileSendData";
    const std::string file = ProbeFileOrWarn(p);
    if (row < 1 || row > MAXSAMPLE) Warn(p, "Volatile sample row is out of range");
    if (line < 1 || line > MAXROW) Warn(p, "Volatile data row is out of range");
    if (chan < 1 || chan > MAXCHAN) Warn(p, "Volatile element channel is out of range");
    if (order < 1 || order > MAXROW) Warn(p, "Volatile order is out of range");
    db::Database database = OpenProbeFile(file, false);
    TransactionScope transaction(p, file);
    // Sending orders 1, 2, 3 builds a series of three points; sending order 1 again removes all
    // three and leaves just the new one. Higher orders delete nothing.
    if (order == 1) database.Delete("Volatile", PointKey(row, line, chan));
    db::Recordset rs = database.OpenTable("Volatile");
    rs.AddNew();
    rs.Set("VolatileToRow", row);
    rs.Set("VolatileLineOrder", line);
    rs.Set("VolatileElementOrder", chan);
    rs.Set("VolatileOrder", order);
    rs.Set("VolatileOnCount", count);
    // Stored with the point, but DataVolatileGetData hands back only the date and the count.
    rs.Set("VolatileOnTime", countTime);
    rs.Set("VolatileDateTime", dateTime);
    rs.Update();
    transaction.Commit();
    database.Close();
  });
}

}  // namespace orvane
