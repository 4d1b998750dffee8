/*
 * Keeps the MAN standard assignments of a probe file in step with a sample in memory: it reads
 * them into the channels, writes them back, gathers them for a whole file or deletes them. Rows
 * belong to a combination of element, line, motor and crystal rather than to a sample, so samples
 * that share the combination share the assignments. DataLoadAllMAN first builds a sample with one
 * channel per combination at the given beam conditions, then has DataMAN fill in the standards
 * through those same four fields.
 */
#include "probedb/data_man.h"

#include <set>
#include <string>

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/ui.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/transaction.h"
#include "startup/assignment_rules.h"

namespace orvane {

namespace {

// Files above this version keep the beam conditions per channel.
constexpr float kChannelConditionsVersion = 4.89f;

// Neither the sample number nor the beam conditions are in the key, so an assignment read or
// replaced for one sample holds for each sample with the same four values.
db::Criteria ManKey(const SampleRecord& sample, int c) {
  return {db::Eq("MANSymbol", Trim(sample.Symbol[c])), db::Eq("MANXray", Trim(sample.Xray[c])),
          db::Eq("MANMotor", sample.Motor[c]), db::Eq("MANCrystal", Trim(sample.Crystal[c]))};
}

// "St   13 Set   1 Al, channel  2 (Al ka 5 TAP)": the channel whose MAN
// rows are read.
std::string ManPlace(const SampleRecord& sample, int c) {
  return TypeLoadString(sample) + ", channel " + NumText(static_cast<int16_t>(c)) + " (" +
         sample.Symbol[c] + " " + sample.Xray[c] + NumText(sample.Motor[c]) + " " +
         sample.Crystal[c] + ")";
}

// Being noreturn, this relies on Warn not returning; ReadMAN can therefore store a value right
// after its check without an else branch.
[[noreturn]] void RefuseMANRow(const SampleRecord& sample, int c, const std::string& fault,
                               const std::string& file) {
  Warn("DataMAN", ManPlace(sample, c) + ": " + fault + " (table MAN in " + file + ")");
}

// Channels are overwritten one by one, so a refused row leaves the earlier channels loaded and the
// later ones as they were.
void ReadMAN(const std::string& file, SampleRecord& sample) {
  db::Database database = OpenProbeFile(file, true);
  db::Recordset rs = database.OpenTable("MAN", db::RecordsetType::Snapshot);
  // Declared outside the loop because the reader's lambda captures it by reference and so names
  // the channel current at the time of a fault.
  int c = 0;
  const RowReader r(rs, "MAN", file, [&] { return ManPlace(sample, c); });
  for (c = 1; c <= sample.LastElm; ++c) {
    // Cleared before the search, so a channel with no rows ends with zeros instead of its previous
    // assignments.
    sample.MANLinearFitOrder[c] = 0;
    sample.MANAbsCorFlag[c] = 0;
    for (int k = 1; k <= MAXMAN; ++k) sample.MANStdAssign(k, c) = 0;
    const db::Criteria key = ManKey(sample, c);
    int k = 0;
    // Rows fill slots 1, 2, 3 in the order found, and rows beyond MAXMAN are ignored. Gaps are not
    // kept: standards written from slots 1 and 3 come back in slots 1 and 2.
    for (bool found = rs.FindFirst(key); found && k < MAXMAN; found = rs.FindNext(key)) {
      ++k;
      const int16_t standard = r.Order("MANStdAssign");
      if (const auto fault = MANStandardFault(sample, c, k, standard))
        RefuseMANRow(sample, c, *fault, file);
      sample.MANStdAssign(k, c) = standard;
      const int16_t order = r.Order("MANLinearFitOrder");
      if (const auto fault = MANFitOrderFault(order)) RefuseMANRow(sample, c, *fault, file);
      // The fit order and the absorption flag are per channel but repeated on each of its rows;
      // the last row read decides.
      sample.MANLinearFitOrder[c] = order;
      sample.MANAbsCorFlag[c] = r.Integer("MANAbsCorFlag");
    }
  }
  database.Close();
}

void WriteMAN(const std::string& file, const SampleRecord& sample) {
  db::Database database = OpenProbeFile(file, false);
  TransactionScope transaction("DataMAN", file);
  for (int c = 1; c <= sample.LastElm; ++c) {
    // Slot 1 decides for the whole channel: when it is empty, the rows already stored under the
    // key stay untouched.
    if (sample.MANStdAssign(1, c) <= 0) continue;
    // The old rows go first, so the new set replaces them instead of adding to them. If two
    // channels share a key, the later one's rows remain.
    database.Delete("MAN", ManKey(sample, c));
    db::Recordset rs = database.OpenTable("MAN");
    for (int k = 1; k <= MAXMAN; ++k) {
      if (sample.MANStdAssign(k, c) <= 0) continue;
      rs.AddNew();
      rs.Set("MANSymbol", LeftChars(Trim(sample.Symbol[c]), 2));
      rs.Set("MANXray", LeftChars(Trim(sample.Xray[c]), 2));
      rs.Set("MANMotor", sample.Motor[c]);
      rs.Set("MANCrystal", LeftChars(Trim(sample.Crystal[c]), 12));
      rs.Set("MANLinearFitOrder", sample.MANLinearFitOrder[c]);
      rs.Set("MANAbsCorFlag", sample.MANAbsCorFlag[c]);
      rs.Set("MANStdAssign", sample.MANStdAssign(k, c));
      rs.Update();
    }
  }
  transaction.Commit();
  database.Close();
}

}  // namespace

// Mode 1 reads and mode 2 writes; another mode touches no rows, though the probe file name is
// still required.
void DataMAN(int16_t mode, SampleRecord& sample) {
  Trap("DataMAN", [&] {
    const std::string file = ProbeFileOrWarn("DataMAN");
    if (mode == 1) ReadMAN(file, sample);
    if (mode == 2) WriteMAN(file, sample);
  });
}

void DataLoadAllMAN(int16_t mode, float takeOff, float kiloVolts, SampleRecord& sample) {
  Trap("DataLoadAllMAN", [&] {
    const char* p = "DataLoadAllMAN";
    const std::string file = ProbeFileOrWarn(p);
    const bool perChannel = VersionAbove(kChannelConditionsVersion);
    InitSample(sample);
    sample.TakeOff = takeOff;
    sample.KiloVolts = kiloVolts;
    sample.LastElm = 0;
    sample.LastChan = 0;

    db::Database database = OpenProbeFile(file, true);
    // The sample rows that qualify; the channels are then visited in the
    // order the Element table holds them.
    std::set<int16_t> rows;
    {
      db::Criteria where = {db::Ne("Types", 3)};
      // Exactly one of the two queries filters on beam conditions: the Sample rows for older
      // files, the Element rows for newer ones.
      if (!perChannel) {
        where.push_back(db::Eq("TakeOffs", takeOff));
        where.push_back(db::Eq("KiloVolts", kiloVolts));
      }
      db::Recordset rs = database.Select("Sample", where, {}, db::RecordsetType::Snapshot);
      const RowReader r(rs, "Sample", file);
      for (; !rs.Eof(); rs.MoveNext()) rows.insert(r.Integer("RowOrder"));
    }
    db::Criteria where;
    if (perChannel) {
      where = {db::Eq("TakeOffArray", takeOff), db::Eq("KiloVoltsArray", kiloVolts)};
    }
    db::Recordset rs = database.Select("Element", where, {}, db::RecordsetType::Snapshot);
    const RowReader r(rs, "Element", file);
    const ElementTables& t = Tables();
    for (; !rs.Eof(); rs.MoveNext()) {
      if (!rows.contains(r.Integer("ElementToRow"))) continue;
      const std::string symbol = r.Text("Symbol");
      const std::string xray = r.Text("Xray");
      if (xray.empty()) continue;
      const int16_t background = r.Integer("BackgroundType");
      // Tested before the duplicate search, so a skipped row cannot keep out a later row of the
      // same combination that does qualify.
      if (mode == 0 && background == 0) continue;
      if (IPOS1(MAXELM, symbol, t.ElementSymbols) == 0 || IPOS1(MAXRAY, xray, t.XraySymbols) == 0) {
        Warn(p, "Bad Element or Xray symbol in MAN table");
      }
      const int16_t motor = r.Integer("Motor");
      const std::string crystal = r.Text("Crystal");
      // Compares the four fields of ManKey, so Al ka 5 TAP measured in three samples yields one
      // channel, placed where it first occurs.
      bool present = false;
      for (int c = 1; c <= sample.LastElm && !present; ++c) {
        present = SameText(sample.Symbol[c], symbol) && SameText(sample.Xray[c], xray) &&
                  sample.Motor[c] == motor && SameText(sample.Crystal[c], crystal);
      }
      if (present) continue;
      // Checked before the increment, so a new combination is refused when MAXCHAN channels exist,
      // while repeats are still accepted.
      if (sample.LastElm >= MAXCHAN) Warn(p, "Too many MAN assigned elements in MAN table");
      const int c = ++sample.LastElm;
      sample.Symbol[c] = symbol;
      sample.Xray[c] = xray;
      sample.Motor[c] = motor;
      sample.Crystal[c] = crystal;
      // Set to 1 whatever the row holds, so under a nonzero mode a row with background type 0 also
      // becomes a type 1 channel.
      sample.BackgroundType[c] = 1;
      sample.TakeOffArray[c] = takeOff;
      sample.KiloVoltsArray[c] = kiloVolts;
      sample.LastChan = sample.LastElm;
    }
    database.Close();
    // Runs last because the read needs the finished channel list for its keys; it opens the file
    // again itself.
    DataMAN(1, sample);
  });
}

void DataMANClear() {
  Trap("DataMANClear", [&] {
    const std::string file = ProbeFileOrWarn("DataMANClear");
    const std::string question =
        "Are you sure that you want to clear all current MAN assignments in " + file +
        "? Clicking Yes here, will remove all MAN assignments from the MAN file table. If MAN "
        "background corrections are to be utilized later, then the MAN standards will have to be "
        "assigned again from the Analytical | MAN Fits menu.";
    const Answer answer = UI().AskWithDefault("DataMANClear", question, Buttons::YesNo,
                                              MsgKind::Question, Answer::No);
    // Any answer but Yes leaves before the file is opened for writing.
    if (answer != Answer::Yes) return;
    db::Database database = OpenProbeFile(file, false);
    database.Delete("MAN", {db::Ne("MANSymbol", "")});
    database.Close();
  });
}

}  // namespace orvane
