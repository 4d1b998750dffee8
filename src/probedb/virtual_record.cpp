/*
 * Stores, finds, lists and deletes interpolated standard intensities in the Virtual table of the
 * open probe file. Each operation first gets the file name, then returns early if the file's
 * version has no such table, and only then opens the database. VirtualKey supplies the shared
 * match: a lookup narrows it by standard, while saving and deleting use it as it is and so act on
 * the rows of every standard under the key.
 */
#include "probedb/virtual_record.h"

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/run_options.h"
#include "probedb/transaction.h"
#include "startup/instrument.h"

namespace orvane {

namespace {

// The Virtual table exists in files above this version.
constexpr float kVirtualVersion = 5.36f;

// Standard and takeoff are left out on purpose of the match: with rows for standards 12 and 14
// under one key, saving a record for 14 removes both, and a record at another takeoff replaces the
// one before.
db::Criteria VirtualKey(const VirtualRecord& v) {
  return {db::Eq("VirElement", v.VirElement), db::Eq("VirXray", v.VirXray),
          db::Eq("VirMotor", v.VirMotor), db::Eq("VirCrystal", v.VirCrystal),
          db::Eq("VirKilovolts", v.VirKilovolts)};
}

// A stored fit element of 0 (a row without that fit) lists as a blank.
std::string DisplaySymbol(int16_t z) {
  // Zero is caught before the table is indexed, since it stands for no element.
  return z == 0 ? std::string() : Tables().ElementSymbolsDisplay[z];
}

}  // namespace

void DataVirtualGet(VirtualRecord& v) {
  Trap("DataVirtualGet", [&] {
    const std::string file = ProbeFileOrWarn("DataVirtualGet");
    // The comparison is strict, so a file of exactly 5.36 counts as having no table.
    if (!VersionAbove(kVirtualVersion)) return;
    db::Database database = OpenProbeFile(file, true);
    db::Recordset rs = database.OpenTable("Virtual", db::RecordsetType::Snapshot);
    db::Criteria key = VirtualKey(v);
    // The standard is added here because the reader wants the intensity for one particular
    // standard, not whichever row comes first.
    key.push_back(db::Eq("VirStandard", v.VirStandard));
    if (!rs.FindFirst(key)) {
      const ElementTables& t = Tables();
      Warn("DataVirtualGet", "No virtual intensity found for " + t.ElementSymbols[v.VirElement] +
                                 " " + t.XraySymbols[v.VirXray] + " spectrometer " +
                                 NumText(v.VirMotor));
    }
    const RowReader r(rs, "Virtual", file);
    // The row is read into a copy that replaces v after the close, so a column that fails to read
    // leaves the caller's record whole. The takeoff is not read and stays as the caller gave it.
    VirtualRecord found = v;
    found.VirIntensity = r.Single("VirIntensity");
    found.VirKRatio = r.Single("VirKRatio");
    found.VirFitElement1 = r.Integer("VirFitElement1");
    found.VirFitElement2 = r.Integer("VirFitElement2");
    found.VirFitIntensity1 = r.Single("VirFitIntensity1");
    found.VirFitIntensity2 = r.Single("VirFitIntensity2");
    found.VirFitStandard1 = r.Integer("VirFitStandard1");
    found.VirFitStandard2 = r.Integer("VirFitStandard2");
    found.VirFitKRatio1 = r.Single("VirFitKRatio1");
    found.VirFitKRatio2 = r.Single("VirFitKRatio2");
    database.Close();
    v = found;
  });
}

void DataVirtualSave(const VirtualRecord& v) {
  Trap("DataVirtualSave", [&] {
    const std::string file = ProbeFileOrWarn("DataVirtualSave");
    if (!VersionAbove(kVirtualVersion)) return;
    db::Database database = OpenProbeFile(file, false);
    // Declared after database and therefore destroyed before it: on an exception the rollback runs
    // while the database object still exists.
    TransactionScope transaction("DataVirtualSave", file);
    // Deleting and adding share the transaction; otherwise a failure between them would lose the
    // old row without storing the new one.
    database.Delete("Virtual", VirtualKey(v));
    db::Recordset rs = database.OpenTable("Virtual");
    rs.AddNew();
    rs.Set("VirElement", v.VirElement);
    rs.Set("VirXray", v.VirXray);
    rs.Set("VirMotor", v.VirMotor);
    rs.Set("VirCrystal", v.VirCrystal);
    rs.Set("VirStandard", v.VirStandard);
    rs.Set("VirTakeoff", v.VirTakeoff);
    rs.Set("VirKilovolts", v.VirKilovolts);
    rs.Set("VirFitElement1", v.VirFitElement1);
    rs.Set("VirFitElement2", v.VirFitElement2);
    rs.Set("VirFitIntensity1", v.VirFitIntensity1);
    rs.Set("VirFitIntensity2", v.VirFitIntensity2);
    rs.Set("VirFitStandard1", v.VirFitStandard1);
    rs.Set("VirFitStandard2", v.VirFitStandard2);
    rs.Set("VirKRatio", v.VirKRatio);
    rs.Set("VirFitKRatio1", v.VirFitKRatio1);
    rs.Set("VirFitKRatio2", v.VirFitKRatio2);
    rs.Set("VirIntensity", v.VirIntensity);
    rs.Update();
    transaction.Commit();
    database.Close();
  });
}

void DataVirtualLoad(std::vector<std::string>& list) {
  Trap("DataVirtualLoad", [&] {
    const std::string file = ProbeFileOrWarn("DataVirtualLoad");
    if (!VersionAbove(kVirtualVersion)) return;
    db::Database database = OpenProbeFile(file, true);
    db::Recordset rs = database.OpenTable("Virtual", db::RecordsetType::Snapshot);
    // Made once, ahead of the loop: it reads whichever row rs stands on, so MoveNext is all that
    // is needed to go on.
    const RowReader r(rs, "Virtual", file);
    const ElementTables& t = Tables();
    const InstrumentState& ins = Instrument();
    // Emptied after the table has opened, so a failure up to here leaves the caller's list as it
    // was.
    list.clear();
    for (; !rs.Eof(); rs.MoveNext()) {
      const int16_t motor = r.Integer("VirMotor");
      // Crystal names are indexed by the overall spectrometer number, in which the fixed ones come
      // first: with 2 fixed, tunable spectrometer 3 is number 5. The line itself shows the 3.
      const int16_t spec = ToInt16(static_cast<double>(RunState().NumberOfFixedSpecs) + motor);
      list.push_back(t.ElementSymbolsDisplay[r.Integer("VirElement")] + " " +
                     t.XraySymbols[r.Integer("VirXray")] + " " + NumTextPlain(motor) + " " +
                     ins.ScalCrystalNames(r.Integer("VirCrystal"), spec) + " " +
                     NumTextPlain(r.Integer("VirStandard")) + " " +
                     NumTextPlain(r.Single("VirKilovolts")) +
                     "   Fit1: " + DisplaySymbol(r.Integer("VirFitElement1")) + " " +
                     NumTextPlain(r.Integer("VirFitStandard1")) + " " +
                     MiscAutoFormat(r.Single("VirFitIntensity1")) +
                     "   Fit2: " + DisplaySymbol(r.Integer("VirFitElement2")) + " " +
                     NumTextPlain(r.Integer("VirFitStandard2")) + " " +
                     MiscAutoFormat(r.Single("VirFitIntensity2")) +
                     "   Int: " + MiscAutoFormat(r.Single("VirIntensity")) + " cps/nA");
    }
    database.Close();
  });
}

void DataVirtualDelete(const VirtualRecord& v) {
  Trap("DataVirtualDelete", [&] {
    const std::string file = ProbeFileOrWarn("DataVirtualDelete");
    if (!VersionAbove(kVirtualVersion)) return;
    db::Database database = OpenProbeFile(file, false);
    // A single delete, with no second write to keep in step, so it opens no TransactionScope.
    // VirStandard is not looked at.
    database.Delete("Virtual", VirtualKey(v));
    database.Close();
  });
}

}  // namespace orvane
