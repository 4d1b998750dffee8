/*
 * Moves the run's standard list and its empirical MAC and APF lists between a probe database and
 * the program's shared state, and completes the standards from the standard database. The public
 * functions choose a reader or a writer by mode inside Trap; the readers copy rows into
 * SampleList(), Emp() and EmpOverflow(), and the writers replace stored rows with the current ones
 * inside a transaction. Stored standards are added to those already listed, while an empirical
 * list is replaced whole. DataGetMDBIndex clears the standard list, so it has to run before
 * DataStandard reads.
 */
#include "probedb/run_tables.h"

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "physics/empirical.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "probedb/transaction.h"
#include "startup/value_ranges.h"

namespace orvane {

namespace {

// Runs before this version kept no list of standards.
constexpr float kStandardTableVersion = 2.86f;

void ReadStandards(const std::string& file) {
  db::Database database = OpenProbeFile(file, true);
  db::Recordset rs = database.OpenTable("Standard");
  const RowReader row(rs, "Standard", file);
  SampleListState& s = SampleList();
  for (; !rs.Eof(); rs.MoveNext()) {
    const int16_t number = row.Integer("StandardNumber");
    const std::string name = row.Text("StandardName");
    // A number already listed keeps its place and its present name. With 12 and 14 listed, stored
    // rows 14 and 20 add just 20, as entry 3.
    if (IPOS2(s.NumberOfStandards, number, s.StandardNumbers) != 0) continue;
    // Tested before the count goes up, so NumberOfStandards never passes MAXSTD here.
    if (s.NumberOfStandards + 1 > MAXSTD) Warn("DataStandard", "Too many standards in " + file);
    ++s.NumberOfStandards;
    s.StandardNumbers[s.NumberOfStandards] = number;
    s.StandardNames[s.NumberOfStandards] = name;
  }
  database.Close();
}

void WriteStandards(const std::string& file) {
  const SampleListState& s = SampleList();
  std::string missing;
  for (int i = 1; i <= s.NumberOfStandards; ++i) {
    // Acquired means present in the sample list as type 1, set 1; a standard held just as set 2
    // still counts as missing.
    if (SampleGetRow(s.StandardNumbers[i], 1, 1) == 0) {
      missing += FormatText(NumTextPlain(s.StandardNumbers[i]), Formats().FmtText4) + " " +
                 s.StandardNames[i] + "\n";
    }
  }
  // With nothing missing the Standard table is left untouched: DataGetMDBIndex gets these
  // standards back from the sample rows alone.
  if (missing.empty()) return;
  const std::string question =
      "The following standards have not yet been acquired:\n" + missing +
      "\nDo you want to save these standard numbers so that they will be loaded the next time "
      "the run is opened? Note: if you are using any virtual standard intensities in this run, "
      "you should always click Yes.";
  const Answer answer = UI().Ask("DataStandard", question, Buttons::YesNoCancel, MsgKind::Question);
  // Thrown before the database is opened for writing, so Cancel leaves the stored list as it was.
  if (answer == Answer::Cancel) throw OrvaneError("DataStandard", "", MsgKind::Silent);

  db::Database database = OpenProbeFile(file, false);
  if (answer == Answer::No) {
    database.Delete("Standard", {db::Ne("StandardNumber", 0)});
  } else {
    // The delete and the inserts stand or fall together; otherwise an error halfway would leave
    // the old numbers gone and the new ones partly written.
    TransactionScope transaction("DataStandard", file);
    database.Delete("Standard", {db::Ne("StandardNumber", 0)});
    db::Recordset rs = database.OpenTable("Standard");
    // The whole list goes in, acquired standards included; a later read skips the numbers the
    // sample rows have already supplied.
    for (int i = 1; i <= s.NumberOfStandards; ++i) {
      rs.AddNew();
      rs.Set("StandardNumber", s.StandardNumbers[i]);
      // Trimmed before cutting, so the blanks removed take none of the 64 characters.
      rs.Set("StandardName", LeftChars(Trim(s.StandardNames[i]), 64));
      rs.Update();
    }
    transaction.Commit();
  }
  database.Close();
}

EmpList& ListOf(int16_t type) {
  if (type == kEmpMAC) return Emp().EmpMACs;
  if (type == kEmpAPF) return Emp().EmpAPFs;
  RunTimeError(kSubscriptOutOfRange);
}

// Takes any type but kEmpMAC as APF, so the type has to be checked beforehand. ReadEmpirical and
// WriteEmpirical do that by calling ListOf first, which raises an error for an unknown type.
std::vector<EmpiricalRow>& OverflowOf(int16_t type) {
  return type == kEmpMAC ? EmpOverflow().macs : EmpOverflow().apfs;
}

// "Row 3 of table Empirical": the place of an empirical value read, by
// its row in table order (which orders each list).
std::string EmpiricalPlace(int at) { return "Row " + NumTextPlain(at) + " of table Empirical"; }

// One row of the Empirical table as read, held to its columns' rows: a
// list, an emitter, a line and an absorber of the tables and a value in
// the list's range. A row that is no list's would be read by neither.
EmpiricalRow CheckedEmpiricalRow(const RowReader& row, int at, int16_t listType,
                                 const std::string& file) {
  const AssignmentRangeTable& t = AssignmentRanges();
  const auto place = [&] { return EmpiricalPlace(at); };
  const auto whole = [&](const ColumnRange& range) {
    const int16_t v = row.Order(range.column);
    CheckStoredValue("DataMACAPF", range, v, place, file);
    return v;
  };
  (void)whole(t.EmpType);
  // A braced list is evaluated left to right, so the columns are checked in this order and the
  // first bad one is the one reported.
  EmpiricalRow r{whole(t.EmpEmitter), whole(t.EmpXray), whole(t.EmpAbsorber),
                 row.Single("EmpValue"), row.Text("EmpString")};
  // The range follows the row's own list, not the list being read, since rows of both lists pass
  // through here.
  CheckStoredValue("DataMACAPF", listType == kEmpMAC ? t.EmpMACValue : t.EmpAPFValue, r.value,
                   place, file);
  return r;
}

void ReadEmpirical(int16_t type, const std::string& file) {
  db::Database database = OpenProbeFile(file, true);
  // Every row is read and checked: a row of no list, or one whose key or
  // value no list can hold, is refused rather than passed over.
  db::Recordset rs = database.OpenTable("Empirical", db::RecordsetType::Snapshot);
  // Counts the rows of both lists and is captured by reference, so a message names the row then
  // being read. With two MAC rows stored first, the first APF row is row 3.
  int at = 0;
  const RowReader row(rs, "Empirical", file, [&] { return EmpiricalPlace(at); });
  // Filled locally and copied to the shared state after the last row, so a refused row leaves the
  // list in memory as it was.
  EmpList list;
  list.Clear();
  std::vector<EmpiricalRow> overflow;
  std::vector<EmpiricalRow> read;
  int k = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    ++at;
    const int16_t listType = row.Order("EmpType");
    CheckStoredValue("DataMACAPF", AssignmentRanges().EmpType, listType,
                     [&] { return EmpiricalPlace(at); }, file);
    const EmpiricalRow r = CheckedEmpiricalRow(row, at, listType, file);
    if (listType != type) continue;
    // One value per key: the lookups take the last of a key's rows, so a
    // second row would stand in for the first.
    for (const EmpiricalRow& earlier : read) {
      if (earlier.emitter == r.emitter && earlier.xray == r.xray && earlier.absorber == r.absorber) {
        Warn("DataMACAPF", EmpiricalPlace(at) + ": EmpEmitter " + NumTextPlain(r.emitter) +
                               ", EmpXray " + NumTextPlain(r.xray) + " and EmpAbsorber " +
                               NumTextPlain(r.absorber) + " are stored twice in the empirical " +
                               (type == kEmpMAC ? "MAC" : "APF") + " list (EmpType " +
                               NumTextPlain(type) + ") in " + file);
      }
    }
    read.push_back(r);
    // The first MAXEMP rows take the fixed slots and later ones go to overflow: MAXEMP + 2 rows
    // fill the list and leave two over. Both kinds are in read, so a repeated key is caught across
    // that boundary too.
    if (++k > MAXEMP) {
      overflow.push_back(r);
      continue;
    }
    list.EmpEmitter[k] = r.emitter;
    list.EmpXray[k] = r.xray;
    list.EmpAbsorber[k] = r.absorber;
    list.EmpValue[k] = r.value;
    list.EmpString[k] = r.comment;
  }
  database.Close();
  ListOf(type) = list;
  OverflowOf(type) = overflow;
}

// Appends one row through a recordset the caller holds open; WriteEmpirical calls it inside its
// transaction, for the list slots and then for the overflow.
void AddEmpirical(db::Recordset& rs, int16_t type, const EmpiricalRow& r) {
  rs.AddNew();
  rs.Set("EmpType", type);
  rs.Set("EmpEmitter", r.emitter);
  rs.Set("EmpXray", r.xray);
  rs.Set("EmpAbsorber", r.absorber);
  rs.Set("EmpValue", r.value);
  rs.Set("EmpString", LeftChars(Trim(r.comment), 48));
  rs.Update();
}

void WriteEmpirical(int16_t type, const std::string& file) {
  const EmpList& list = ListOf(type);
  db::Database database = OpenProbeFile(file, false);
  TransactionScope transaction("DataMACAPF", file);
  // The filter keeps the other list's rows, so writing the MACs does not remove the APFs.
  database.Delete("Empirical", {db::Eq("EmpType", type)});
  db::Recordset rs = database.OpenTable("Empirical");
  for (int k = 1; k <= MAXEMP; ++k) {
    // A zero in any of these four marks an unused slot. It is passed over, not taken as the end:
    // with slots 1 and 3 filled and 2 empty, both rows are stored.
    if (list.EmpEmitter[k] == 0 || list.EmpXray[k] == 0 || list.EmpAbsorber[k] == 0 ||
        list.EmpValue[k] == 0) {
      continue;
    }
    AddEmpirical(rs, type,
                 {list.EmpEmitter[k], list.EmpXray[k], list.EmpAbsorber[k], list.EmpValue[k],
                  list.EmpString[k]});
  }
  // The rows the list had no room for go back as they were read.
  for (const EmpiricalRow& r : OverflowOf(type)) AddEmpirical(rs, type, r);
  transaction.Commit();
  database.Close();
}

}  // namespace

EmpiricalOverflow& EmpOverflow() {
  static EmpiricalOverflow state;
  return state;
}

void DataStandard(int16_t mode) {
  Trap("DataStandard", [&] {
    const std::string file = ProbeFileOrWarn("DataStandard");
    // Tested before the mode is looked at, so at version 2.80 even the plain open and close is
    // skipped, while 2.86 itself goes on.
    if (!VersionFrom(kStandardTableVersion)) return;
    if (mode == 1) {
      ReadStandards(file);
    } else if (mode == 2) {
      WriteStandards(file);
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

// An unknown type is caught by ListOf in modes 1 and 2; the other modes do not look at it.
void DataMACAPF(int16_t mode, int16_t type) {
  Trap("DataMACAPF", [&] {
    const std::string file = ProbeFileOrWarn("DataMACAPF", "Probe data file name is blank");
    if (mode == 1) {
      ReadEmpirical(type, file);
    } else if (mode == 2) {
      WriteEmpirical(type, file);
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

void DataLoadStandards() {
  Trap("DataLoadStandards", [&] {
    // Has to come first, as the lookups below search the index it loads.
    StandardGetMDBIndex();
    SampleListState& s = SampleList();
    const StandardDbState& index = StandardDb();
    for (int i = 1; i <= s.NumberOfStandards; ++i) {
      const int16_t number = s.StandardNumbers[i];
      if (number <= 0) continue;
      const int16_t p = IPOS2(MAXINDEX, number, index.IndexStandardNumbers);
      // Warn does not return, which keeps p = 0 from being used as a subscript below. Standards
      // earlier in the list have their new names by then.
      if (p == 0) {
        Warn("DataLoadStandards",
             "Standard number " + NumText(number) + " was not found in " + index.StandardDataFile);
      }
      s.StandardNames[i] = index.IndexStandardNames[p];
      s.StandardDescriptions[i] = index.IndexStandardDescriptions[p];
    }
  });
}

}  // namespace orvane
