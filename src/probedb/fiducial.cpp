/*
 * Reads, saves and compares the stage positions of a fiducial set, held in the Fiducial table as
 * one row per point, and tells whether samples refer to a set. DataFiducial goes by its mode: 1
 * reads, 2 saves, and another value just opens and closes the file. Saving first runs
 * DataFiducialsAreDifferent and goes on only when the stored points agree or the set has no rows
 * yet, so an existing set can get a new description but not moved points.
 */
#include "common/checked.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/sample_reader.h"
#include "probedb/transaction.h"

namespace orvane {

namespace {

// A fiducial set has three points, each with stage X, Y, Z and W.
constexpr int kFiducialPoints = 3;
constexpr const char* kAxisColumns[4] = {"FidXPosition", "FidYPosition", "FidZPosition",
                                         "FidWPosition"};
// Stage coordinates agree when they differ by less than this fraction.
constexpr float kSameCoordinate = 1e-5f;

// Stops a request before the file is opened. DataFiducialReferenced tests the file name itself and
// does not refuse set 0.
void CheckRequest(const char* procedure, int16_t set) {
  if (Services().ProbeDataFile.empty()) Warn(procedure, "Probe database file name is blank");
  if (set == 0) Warn(procedure, "Bad fiducial set number");
}

// The result becomes the second index of the positions, so a row numbered 0 or 4 has to stop here.
int16_t PointNumber(const char* procedure, const RowReader& row, const std::string& file) {
  const int16_t p = row.Integer("FidPointNumber");
  if (p < 1 || p > kFiducialPoints) {
    Warn(procedure, "Bad fiducial point number in fiducial table in " + file);
  }
  return p;
}

}  // namespace

void DataFiducial(int16_t mode, int16_t set, std::string& description,
                  FiducialPositions& positions) {
  Trap("DataFiducial", [&] {
    CheckRequest("DataFiducial", set);
    const std::string file = Services().ProbeDataFile;
    if (mode == 1) {
      db::Database database = OpenProbeFile(file, true);
      db::Recordset rs = database.Select("Fiducial", {db::Eq("FidSetNumber", set)});
      if (rs.Eof()) {
        Warn("DataFiducial", "No fiducial data found for fiducial set number " + NumText(set));
      }
      const RowReader row(rs, "Fiducial", file);
      std::string text = row.Text("FidDescription");
      // Filled as a copy, so an error in a later row leaves the caller's description and positions
      // untouched. A point without a row keeps the value passed in.
      FiducialPositions read = positions;
      for (; !rs.Eof(); rs.MoveNext()) {
        const int16_t p = PointNumber("DataFiducial", row, file);
        for (int a = 1; a <= 4; ++a) read(a, p) = row.Single(kAxisColumns[a - 1]);
      }
      database.Close();
      description = text;
      positions = read;
    } else if (mode == 2) {
      // Runs before the file is opened for writing, as it opens and closes the file itself.
      if (IsSet(DataFiducialsAreDifferent(set, positions))) {
        Warn("DataFiducial",
             "Modified fiducial positions to save are different from existing fiducials for "
             "fiducial set " +
                 NumText(set) + " in " + file +
                 ". It will be necessary to create a new fiducial set and select it as the "
                 "default fiducial set before trying to reference these position samples to the "
                 "new fiducials for data acquisition.");
      }
      db::Database database = OpenProbeFile(file, false);
      // Holds the delete and the three inserts together; otherwise a failure between them could
      // leave the set missing or short of points.
      TransactionScope transaction("DataFiducial", file);
      database.Delete("Fiducial", {db::Eq("FidSetNumber", set)});
      db::Recordset rs = database.OpenTable("Fiducial");
      for (int16_t p = 1; p <= kFiducialPoints; ++p) {
        rs.AddNew();
        rs.Set("FidSetNumber", set);
        rs.Set("FidDescription", LeftChars(Trim(description), 64));
        rs.Set("FidPointNumber", p);
        for (int a = 1; a <= 4; ++a) rs.Set(kAxisColumns[a - 1], positions(a, p));
        rs.Update();
      }
      transaction.Commit();
      database.Close();
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

Flag DataFiducialsAreDifferent(int16_t set, const FiducialPositions& positions) {
  return Trap("DataFiducialsAreDifferent", [&]() -> Flag {
    CheckRequest("DataFiducialsAreDifferent", set);
    const std::string file = Services().ProbeDataFile;
    db::Database database = OpenProbeFile(file, true);
    db::Recordset rs =
        database.Select("Fiducial", {db::Eq("FidSetNumber", set)}, {}, db::RecordsetType::Snapshot);
    const RowReader row(rs, "Fiducial", file);
    Flag different = kFalse;
    for (; !rs.Eof(); rs.MoveNext()) {
      const int16_t p = PointNumber("DataFiducialsAreDifferent", row, file);
      for (int a = 1; a <= 4; ++a) {
        const float stored = row.Single(kAxisColumns[a - 1]);
        // The tolerance is relative: at 50, a shift of 0.001 is 2e-5 of the value and counts as
        // different, while 0.0001 does not. The loop goes on after a difference, so the remaining
        // rows are still checked for bad point numbers.
        if (!IsSet(MiscDifferenceIsSmall(positions(a, p), stored, kSameCoordinate))) {
          different = kTrue;
        }
      }
    }
    database.Close();
    return different;
  });
}

Flag DataFiducialReferenced(int16_t set) {
  return Trap("DataFiducialReferenced", [&]() -> Flag {
    const std::string file =
        ProbeFileOrWarn("DataFiducialReferenced", "Probe data file name is blank");
    db::Database database = OpenProbeFile(file, true);
    // Counts sample rows only; whether the set itself has rows in Fiducial is not looked at.
    const bool used = database.Count("Sample", {db::Eq("FiducialSetNumbers", set)}) > 0;
    database.Close();
    return ToFlag(used);
  });
}

}  // namespace orvane
