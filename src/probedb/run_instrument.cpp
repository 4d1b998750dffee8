/*
 * Moves the spectrometer crystals, the motor limits and the calibration coefficients between the
 * shared Instrument() state and their tables in the open probe database. Mode 1 fills the state
 * from the table, mode 2 replaces the table's rows from the state, and another mode just opens and
 * closes the file. Each write deletes the old rows and adds the new ones inside one transaction,
 * committed before the database is closed. The coefficient writer relies on the crystal counts
 * that DataCrystal reads, and the motor writer on a row count remembered from an earlier read or
 * write.
 */
#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/ui.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "probedb/transaction.h"
#include "startup/instrument.h"
#include "startup/settings.h"

namespace orvane {

namespace {

// Versions from which the instrument tables were stored.
constexpr float kCrystalVersion = 5.36f;      // crystals above this
constexpr float kCoefficientVersion = 5.32f;  // coefficients above this
constexpr int kLineModes = 6;                 // x-ray indexes 0 (ka) to 5 (mb)

// The motor rows DataMotor writes; 0 until a read or a write sets it.
int16_t g_motorRows = 0;

std::string MotorQuestion(const std::string& file) {
  return "Stage/spectrometer limit and conversion parameters in " + file +
         " do not match parameters as defined in the MOTORS.DAT file.\n\n"
         "Do you want to overwrite the limit and conversion parameters in " +
         file +
         "\nwith the parameters from the current MOTORS.DAT file?\n\n"
         "Only click Yes if you want to update the internal probe data file parameters with the "
         "current configuration values for this installation! Click No for all other "
         "situations, e.g. off-line processing.\n\n"
         "This message can be eliminated in the future by copying the actual configuration "
         "files, used to create this probe data file (MOTORS.DAT, SCALERS.DAT, DETECTORS.DAT, "
         "ZELVORA.INI, STANDARD.MDB, etc.), to this installation folder.";
}

// One row for each tunable spectrometer and each stage motor; fixed spectrometers are not counted.
// With 5 tunable spectrometers and 3 stage motors the result is 8.
int16_t ConfiguredMotors() {
  return ToInt16(static_cast<double>(RunState().NumberOfTunableSpecs) +
                 Settings().NumberOfStageMotors);
}

}  // namespace

void DataCrystal(int16_t mode) {
  Trap("DataCrystal", [&] {
    const std::string file = ProbeFileOrWarn("DataCrystal");
    // For an older file both reading and writing end here, and the crystals in force stay as they
    // are.
    if (!VersionAbove(kCrystalVersion)) return;
    InstrumentState& in = Instrument();
    if (mode == 1) {
      db::Database database = OpenProbeFile(file, true);
      db::Recordset rs = database.OpenTable("Crystal");
      const RowReader row(rs, "Crystal", file);
      // The counts are rebuilt as maxima below, so a larger count from the configuration or an
      // earlier file would survive without this reset.
      in.ScalNumberOfCrystals.Fill(0);
      for (; !rs.Eof(); rs.MoveNext()) {
        const int16_t m = row.Integer("CryMotor");
        const int16_t k = row.Integer("CryIndex");
        if (m < 1 || m > MAXSPEC) continue;
        // The count is the highest index met, so the rows may come in any order: indexes 3, 1 and
        // 2 give 3.
        if (in.ScalNumberOfCrystals[m] < k) in.ScalNumberOfCrystals[m] = k;
        if (k >= 1 && k <= MAXCRYS) in.ScalCrystalNames(k, m) = row.Text("CryName");
      }
      database.Close();
    } else if (mode == 2) {
      db::Database database = OpenProbeFile(file, false);
      TransactionScope transaction("DataCrystal", file);
      // Deleting inside the transaction keeps the old rows if adding the new ones fails before the
      // commit.
      database.Delete("Crystal", {db::Gt("CryMotor", 0)});
      db::Recordset rs = database.OpenTable("Crystal");
      // Here m numbers the fixed spectrometers first and then the tunable ones, unlike the
      // coefficient table, which numbers tunable ones from 1.
      const int specs = RunState().NumberOfFixedSpecs + RunState().NumberOfTunableSpecs;
      for (int16_t m = 1; m <= specs; ++m) {
        for (int16_t k = 1; k <= in.ScalNumberOfCrystals[m]; ++k) {
          rs.AddNew();
          rs.Set("CryMotor", m);
          rs.Set("CryIndex", k);
          rs.Set("CryName", LeftChars(Trim(in.ScalCrystalNames(k, m)), 12));
          rs.Update();
        }
      }
      transaction.Commit();
      database.Close();
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

void DataMotor(int16_t mode) {
  Trap("DataMotor", [&] {
    const std::string file = ProbeFileOrWarn("DataMotor");
    InstrumentState& in = Instrument();
    if (mode == 1) {
      db::Database database = OpenProbeFile(file, true);
      db::Recordset rs = database.OpenTable("Motor");
      const RowReader row(rs, "Motor", file);
      bool asked = false;
      for (; !rs.Eof(); rs.MoveNext()) {
        const int16_t m = row.Integer("MotNumber");
        if (m < 1 || m > MAXMOT) continue;
        const float hi = row.Single("MotHiLimit");
        const float lo = row.Single("MotLoLimit");
        const float units = row.Single("MotUnitsToAngstromMicron");
        // Until the first difference the rows equal the values in force, so storing them changes
        // nothing. The question is put at most once per read; after a No the remaining rows are
        // loaded without asking.
        if (!asked && (hi != in.MotHiLimit[m] || lo != in.MotLoLimit[m] ||
                       units != in.MotUnitsToAngstromMicron[m])) {
          asked = true;
          const Answer answer = UI().AskWithDefault("DataMotor", MotorQuestion(file),
                                                    Buttons::YesNo, MsgKind::Question, Answer::No);
          if (answer == Answer::Yes) {
            // The configuration's values stay and replace the file's on
            // the next write.
            g_motorRows = ConfiguredMotors();
            // Leaving the loop before the assignments below keeps the values in force for this row
            // and for those after it.
            break;
          }
          // The file's own row count is kept, so a later write stores as many motors as the file
          // held even where this installation has a different number.
          g_motorRows = ToInt16(static_cast<double>(database.Count("Motor")));
        }
        in.MotHiLimit[m] = hi;
        in.MotLoLimit[m] = lo;
        in.MotUnitsToAngstromMicron[m] = units;
      }
      database.Close();
    } else if (mode == 2) {
      db::Database database = OpenProbeFile(file, false);
      TransactionScope transaction("DataMotor", file);
      database.Delete("Motor", {db::Gt("MotNumber", 0)});
      // A count left by an earlier call is used again; the configuration supplies it only while it
      // is still 0.
      if (g_motorRows == 0) g_motorRows = ConfiguredMotors();
      db::Recordset rs = database.OpenTable("Motor");
      for (int16_t m = 1; m <= g_motorRows; ++m) {
        rs.AddNew();
        rs.Set("MotNumber", m);
        rs.Set("MotHiLimit", in.MotHiLimit[m]);
        rs.Set("MotLoLimit", in.MotLoLimit[m]);
        rs.Set("MotUnitsToAngstromMicron", in.MotUnitsToAngstromMicron[m]);
        rs.Update();
      }
      transaction.Commit();
      database.Close();
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

void DataCoefficient(int16_t mode) {
  Trap("DataCoefficient", [&] {
    const std::string file = ProbeFileOrWarn("DataCoefficient");
    if (!VersionAbove(kCoefficientVersion)) return;
    InstrumentState& in = Instrument();
    if (mode == 1) {
      db::Database database = OpenProbeFile(file, true);
      db::Recordset rs = database.OpenTable("Coefficient", db::RecordsetType::Snapshot);
      const RowReader row(rs, "Coefficient", file);
      // The loops go over every slot of the arrays rather than over the rows, so that a slot
      // without a row is also set.
      for (int16_t k = 0; k < kLineModes; ++k) {
        for (int16_t i = 1; i <= MAXSPEC; ++i) {
          for (int16_t j = 1; j <= MAXCRYS; ++j) {
            rs.MoveFirst();
            const bool found =
                !rs.Eof() && rs.FindFirst({db::Eq("CoeMode", k), db::Eq("CoeMotor", i),
                                           db::Eq("CoeCrystal", j)});
            // A missing row means three zeros, which matches the writer below: it leaves out rows
            // whose coefficients are all zero.
            in.CoeCoefficient1[k](j, i) = found ? row.Single("CoeCoefficient1") : 0.0f;
            in.CoeCoefficient2[k](j, i) = found ? row.Single("CoeCoefficient2") : 0.0f;
            in.CoeCoefficient3[k](j, i) = found ? row.Single("CoeCoefficient3") : 0.0f;
          }
        }
      }
      database.Close();
    } else if (mode == 2) {
      db::Database database = OpenProbeFile(file, false);
      TransactionScope transaction("DataCoefficient", file);
      database.Delete("Coefficient", {db::Gt("CoeMotor", 0)});
      db::Recordset rs = database.OpenTable("Coefficient");
      const RunOptions& run = RunState();
      for (int16_t k = 0; k < kLineModes; ++k) {
        for (int16_t i = 1; i <= run.NumberOfTunableSpecs; ++i) {
          // Coefficients are numbered by tunable spectrometer, crystal counts by all spectrometers
          // with the fixed ones first. With 2 fixed spectrometers, tunable number 1 takes its
          // count from entry 3.
          const int16_t crystals = in.ScalNumberOfCrystals[run.NumberOfFixedSpecs + i];
          for (int16_t j = 1; j <= crystals; ++j) {
            const float c1 = in.CoeCoefficient1[k](j, i);
            const float c2 = in.CoeCoefficient2[k](j, i);
            const float c3 = in.CoeCoefficient3[k](j, i);
            // One nonzero coefficient is enough for a row to be stored; all three are then
            // written, zeros included.
            if (c1 == 0 && c2 == 0 && c3 == 0) continue;
            rs.AddNew();
            rs.Set("CoeMode", k);
            rs.Set("CoeMotor", i);
            rs.Set("CoeCrystal", j);
            rs.Set("CoeCoefficient1", c1);
            rs.Set("CoeCoefficient2", c2);
            rs.Set("CoeCoefficient3", c3);
            rs.Update();
          }
        }
      }
      transaction.Commit();
      database.Close();
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

}  // namespace orvane
