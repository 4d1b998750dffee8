/*
 * Keeps compositions of standards in a database of two tables, one row per standard and one row
 * per element of a standard, tied together by the standard's number. A single process-wide state
 * holds the file's path and an in-memory index of numbers, names and descriptions.
 * StandardGetMDBIndex fills that index, and the row lookup, list and free-number search work from
 * it alone, so it has to run before them and again once compositions are added.
 * StandardGetMDBStandard goes to the file instead and builds a full sample from one standard. The
 * writing functions take their own path and hold percents to the same ranges as the reader.
 */
#include "probedb/standard_db.h"

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/run_options.h"
#include "probedb/transaction.h"
#include "startup/channel_rules.h"
#include "startup/program_files.h"
#include "startup/value_ranges.h"

namespace orvane {

namespace {

// The text widths 64 and 255 are repeated as the cuts in StandardAddCompositions; change them
// together.
constexpr db::ColumnDef kStandardColumns[] = {
    {"Numbers", db::FieldType::Integer},  // 1..32000
    {"Names", db::FieldType::Text, 64},
    {"Descriptions", db::FieldType::Text, 255},
    {"DisplayAsOxideFlags", db::FieldType::Integer},
};
// StandardGetMDBStandard selects this index by its name before it seeks, so the name here and
// there must match.
constexpr db::IndexDef kStandardIndexes[] = {{"Standard Numbers", "Numbers", true, true}};
constexpr db::ColumnDef kElementColumns[] = {
    {"Number", db::FieldType::Integer},  // the standard the row belongs to
    {"Symbol", db::FieldType::Text, 2}, {"Percent", db::FieldType::Single},  // weight percent
    {"NumCat", db::FieldType::Integer}, {"NumOxd", db::FieldType::Integer},
};
const db::TableDef kStandardTables[] = {
    {"Standard", kStandardColumns, kStandardIndexes},
    {"Element", kElementColumns},
};

// A standard loaded from the database is reported elemental.
constexpr int16_t kElemental = 2;

// Settles the path on first use: a path already in the state is kept, otherwise the default name
// under the program path is stored there. The reference returned points into the shared state, so
// callers take a copy.
const std::string& StandardFile() {
  StandardDbState& s = StandardDb();
  if (s.StandardDataFile.empty())
    s.StandardDataFile = Services().ProgramPath + kStandardDatabaseName;
  return s.StandardDataFile;
}

// Opens a standard database with the standard database's exclusive-access
// setting.
db::Database OpenStandard(const std::string& file, bool readOnly) {
  return db::Database::Open(file, IsSet(FileInfo().StandardExclusiveAccess), readOnly);
}

}  // namespace

// The state is built on the first call and lives until the program ends; every caller gets the
// same object.
StandardDbState& StandardDb() {
  static StandardDbState state;
  return state;
}

void InitStandardIndex() {
  Trap("InitStandardIndex", [&] {
    StandardDbState& s = StandardDb();
    s.NumberOfIndexStandards = 0;
    s.IndexStandardNumbers.Fill(0);
    s.IndexStandardNames.Fill("");
    s.IndexStandardDescriptions.Fill("");
  });
}

// Rebuilds the index in the order the snapshot delivers the rows. The old index is cleared only
// once the file is open, checked and its table readable, so a refusal before that point leaves the
// earlier index in place.
void StandardGetMDBIndex() {
  Trap("StandardGetMDBIndex", [&] {
    const std::string file = StandardFile();
    db::Database database = OpenStandard(file, true);
    FileInfoCheckStructure(database, "StandardGetMDBIndex");
    db::Recordset rs = database.OpenTable("Standard", db::RecordsetType::Snapshot);
    InitStandardIndex();
    StandardDbState& s = StandardDb();
    const RowReader row(StoredIn::StandardDatabase, rs, "Standard", file);
    for (; !rs.Eof(); rs.MoveNext()) {
      // Tested before the count goes up: with MAXINDEX rows held, one more row is refused instead
      // of being stored past the end of the arrays. This relies on Warn not returning.
      if (s.NumberOfIndexStandards >= MAXINDEX) {
        Warn("StandardGetMDBIndex", "Too many standards were found in " + file);
      }
      const int16_t n = ++s.NumberOfIndexStandards;
      s.IndexStandardNumbers[n] = row.Integer("Numbers");
      s.IndexStandardNames[n] = row.Text("Names");
      s.IndexStandardDescriptions[n] = row.Text("Descriptions");
    }
    database.Close();
  });
}

namespace {

// "Standard  14 Si, element Si" (or ", the sum of its percents"): the
// place of a value of a composition, as the reader and the writer name it.
std::string StandardPlaceText(int16_t number, const std::string& name, const std::string& what) {
  return "Standard " + NumText(number) + " " + name + ", " + what;
}

}  // namespace

// Fills the sample in three steps: the standard's own row, its element rows as channels
// 1..LastChan, then the conditions and element defaults, which come from the run state and the
// element tables. The sample is reset first, so a refusal part-way leaves it partly filled.
void StandardGetMDBStandard(int16_t number, SampleRecord& sample) {
  Trap("StandardGetMDBStandard", [&] {
    InitSample(sample);
    const std::string file = StandardFile();
    db::Database database = OpenStandard(file, true);
    {
      // The inner blocks end each recordset's life before the database is closed below.
      db::Recordset rs = database.OpenTable("Standard");
      rs.SetIndex("Standard Numbers");
      if (!rs.Seek(number)) {
        Warn("StandardGetMDBStandard",
             "Standard number " + NumText(number) + " was not found in the standard database");
      }
      const RowReader row(StoredIn::StandardDatabase, rs, "Standard", file,
                          [&] { return "Standard " + NumText(number); });
      sample.Number = row.Integer("Numbers");
      sample.Name = row.Text("Names");
      sample.Description = row.Text("Descriptions");
      sample.DisplayAsOxideFlag = row.Integer("DisplayAsOxideFlags");
    }
    {
      // A standard's number is whole, as every writer gives it; a stored
      // 308.5 would match no standard's rows and leave its element out of
      // the composition unseen. The rows within 1 of the number are found,
      // and one not whole refused by both standards it lies between.
      db::Recordset rs = database.Select(
          "Element", {db::Gt("Number", number - 1), db::Lt("Number", number + 1)}, {},
          db::RecordsetType::Snapshot);
      // Captured by reference in the place text, so a message names the element of the current
      // row. It must therefore be declared before the row reader and set first in each pass.
      std::string symbol;  // the element being read
      const RowReader row(StoredIn::StandardDatabase, rs, "Element", file, [&] {
        return StandardPlaceText(sample.Number, sample.Name, "element " + symbol);
      });
      sample.LastChan = 0;
      double sum = 0;
      for (; !rs.Eof(); rs.MoveNext()) {
        symbol = row.Text("Symbol");
        // Number is read as Single so that a fraction shows. For standard 14 the select takes rows
        // above 13 and below 15; a stored 14.5 arrives here and is refused, while 14 compares
        // equal.
        if (const float stored = row.Single("Number"); stored != number) {
          Warn("StandardGetMDBStandard",
               StandardPlaceText(sample.Number, sample.Name, "element " + symbol) +
                   ": Number " + NumTextPlain(stored) + " is not a whole number (table Element in " +
                   file + ")");
        }
        // An element the element table does not hold has no line, no
        // atomic weight and no place in any correction.
        if (!ElementSymbolAsWritten(symbol)) {
          Warn("StandardGetMDBStandard",
               StandardPlaceText(sample.Number, sample.Name, "element " + symbol) + ": Symbol \"" +
                   symbol + "\" is not an element of the element table (table Element in " + file +
                   ")");
        }
        if (sample.LastChan >= MAXCHAN) {
          Warn("StandardGetMDBStandard",
               "Too many elements in standard number " + NumText(number) + " in " + file);
        }
        const int16_t c = ++sample.LastChan;
        sample.Symbol[c] = symbol;
        sample.ElmPercent[c] = row.Single("Percent");
        CheckStoredValue("StandardGetMDBStandard", ValueRanges().Percent, sample.ElmPercent[c],
                         [&] {
                           return StandardPlaceText(sample.Number, sample.Name,
                                                    "element " + sample.Symbol[c]);
                         },
                         file);
        sum += sample.ElmPercent[c];
        sample.NumCat[c] = row.Integer("NumCat");
        sample.NumOxd[c] = row.Integer("NumOxd");
      }
      // Checked once after the last row, as the range applies to the whole composition; a standard
      // without element rows is checked with a sum of 0.
      CheckStoredValue(
          "StandardGetMDBStandard", ValueRanges().PercentSum, sum,
          [&] { return StandardPlaceText(number, sample.Name, "the sum of its percents"); }, file);
    }
    database.Close();

    const RunOptions& run = RunState();
    sample.Type = 1;
    // Every channel of a standard is one of its elements, so both counts are the same.
    sample.LastElm = sample.LastChan;
    sample.OxideOrElemental = kElemental;
    sample.TakeOff = run.DefaultTakeOff;
    sample.KiloVolts = run.DefaultKiloVolts;
    sample.BeamCurrent = run.DefaultBeamCurrent;
    sample.BeamSize = run.DefaultBeamSize;
    sample.ColumnConditionMethod = run.ColumnConditionMethod;
    sample.ColumnConditionString = run.ColumnConditionString;
    const ElementTables& t = Tables();
    for (int c = 1; c <= sample.LastChan; ++c) {
      // A position of 0 means the symbol was not found; the guard keeps 0 from being used as a row
      // of the element tables.
      const int16_t z = IPOS1(MAXELM, sample.Symbol[c], t.ElementSymbols);
      if (z > 0) {
        sample.Xray[c] = t.DefaultXrays[z];
        sample.Crystal[c] = t.DefaultCrystals[z];
        sample.AtomicCharge[c] = t.AtomicCharges[z];
      }
      // The per-channel conditions repeat the sample's single values, so these must be set before
      // the loop.
      sample.TakeOffArray[c] = sample.TakeOff;
      sample.KiloVoltsArray[c] = sample.KiloVolts;
      sample.BeamCurrentArray[c] = sample.BeamCurrent;
      sample.BeamSizeArray[c] = sample.BeamSize;
    }
  });
}

// Gives the row in the loaded index, not in the file; StandardGetNumber takes 0 to mean that the
// number is not there.
int16_t StandardGetRow(int16_t number) {
  return Trap("StandardGetRow", [&] {
    const StandardDbState& s = StandardDb();
    return IPOS2(s.NumberOfIndexStandards, number, s.IndexStandardNumbers);
  });
}

// Takes an index row, not a standard number; it must lie in 1..NumberOfIndexStandards.
std::string StandardGetString(int16_t position) {
  return Trap("StandardGetString", [&] {
    const StandardDbState& s = StandardDb();
    return FormatText(NumTextPlain(s.IndexStandardNumbers[position]), Formats().FmtText4) + " " +
           s.IndexStandardNames[position];
  });
}

// Finds the lowest free number by trying each from 1 upwards: an index holding 1, 2 and 4 gives 3.
// Only the loaded index is asked, so standards added since it was read are not seen.
int16_t StandardGetNumber() {
  return Trap("StandardGetNumber", [&]() -> int16_t {
    for (int16_t n = 1; n <= kMaxStandardNumber; ++n) {
      if (StandardGetRow(n) == 0) return n;
    }
    Warn("StandardGetNumber", "No room in the standard database for a new standard composition");
  });
}

std::vector<std::pair<std::string, int16_t>> StandardLoadList() {
  return Trap("StandardLoadList", [&] {
    std::vector<std::pair<std::string, int16_t>> items;
    const StandardDbState& s = StandardDb();
    for (int16_t i = 1; i <= s.NumberOfIndexStandards; ++i) {
      // Rows without a positive number are skipped, so a place in the list can differ from the
      // index row; the number paired with each text identifies the standard.
      if (s.IndexStandardNumbers[i] > 0) {
        items.emplace_back(StandardGetString(i), s.IndexStandardNumbers[i]);
      }
    }
    return items;
  });
}

std::span<const db::TableDef> StandardSchema() { return kStandardTables; }

// Creates the tables in the order of kStandardTables and adds no standards.
void StandardOpenNewFile(const std::string& path) {
  Trap("StandardOpenNewFile", [&] {
    MakeNewDatabaseFile("StandardOpenNewFile", path,
                        static_cast<int16_t>(DatabaseFileType::Standard), path,
                        [](db::Database& database) {
                          for (const db::TableDef& table : kStandardTables) {
                            database.CreateTable(table);
                          }
                        });
  });
}

// Adds all the standards under one transaction, committed only after the last, so a refusal of any
// one of them never reaches the commit. The in-memory index is not touched; StandardGetMDBIndex
// has to run again before lookups see the new numbers.
void StandardAddCompositions(const std::string& path,
                             const std::vector<StandardComposition>& standards) {
  Trap("StandardAddCompositions", [&] {
    db::Database database = OpenStandard(path, false);
    TransactionScope transaction("StandardAddCompositions", path);
    db::Recordset rs = database.OpenTable("Standard");
    db::Recordset el = database.OpenTable("Element");
    for (const StandardComposition& standard : standards) {
      // The same limit as the reader's, which has one channel per element and refuses a standard
      // with more than MAXCHAN.
      if (standard.elements.size() > static_cast<std::size_t>(MAXCHAN)) {
        Warn("StandardAddCompositions",
             "Too many elements in standard number " + NumText(standard.number) + " in " + path);
      }
      // What the reader would refuse is not written.
      const ValueRangeTable& ranges = ValueRanges();
      double sum = 0;
      for (const StandardElement& e : standard.elements) {
        CheckStoredValue(
            "StandardAddCompositions", ranges.Percent, e.percent,
            [&] {
              return StandardPlaceText(standard.number, standard.name, "element " + e.symbol);
            },
            path);
        // Added as the Single the reader will get back, so both sides test the same sum; 0.1, for
        // instance, becomes about 0.1000000015.
        sum += static_cast<float>(e.percent);
      }
      CheckStoredValue(
          "StandardAddCompositions", ranges.PercentSum, sum,
          [&] {
            return StandardPlaceText(standard.number, standard.name, "the sum of its percents");
          },
          path);
      rs.AddNew();
      rs.Set("Numbers", standard.number);
      // Cut to the column widths declared in kStandardColumns.
      rs.Set("Names", LeftChars(standard.name, 64));
      rs.Set("Descriptions", LeftChars(standard.description, 255));
      rs.Set("DisplayAsOxideFlags", standard.displayAsOxide);
      rs.Update();
      for (const StandardElement& e : standard.elements) {
        el.AddNew();
        // This number is the only tie between an element row and its standard; the reader selects
        // by it.
        el.Set("Number", standard.number);
        el.Set("Symbol", e.symbol);
        el.Set("Percent", e.percent);
        el.Set("NumCat", e.numCat);
        el.Set("NumOxd", e.numOxd);
        el.Update();
      }
    }
    transaction.Commit();
    database.Close();
  });
}

}  // namespace orvane
