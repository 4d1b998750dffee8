// The rules of the stored values a run or a standard database may hold,
// one row per column of every table the program reads, read by every
// writer's checks (the run-description builder, the sample writer) and by
// the readers (RowReader checks each value it takes against its column's
// row), so that a value a writer refuses is refused when it is read from a
// file too. A row gives the column's kind (a number, a whole number, a day
// number, a text), whether it may be Null, and its range; a value a run
// may mean keeps its meaning: 0 counts, a bad line (Status 0), a specified
// element (no x-ray line), 0 % of an element in a standard, 0 for a
// condition that stands for the sample's (a channel's) or the default (a
// sample's), and 0 for a dead time or Faraday factor that stands for none.
// The columns of the schema no reader takes are listed as not read, and
// the rules between columns (one row per key, a channel's conditions and
// its sample's) are listed beside the rows: a test walks the schemas and
// finds every column in one or the other.
//
// Limits are compared in 32-bit, so a value written exactly at one passes;
// a value that is not a number or beyond a 32-bit float is outside. The
// rows whose limits are the settings file's come from its keys
// (startup/settings_keys.h), read when the table is first asked for.
//
// One message form, from a writer and a reader alike: the place ("Sample
// 12 Basalt, line  7, channel  1 (Si ka)", "Standard  14 Si, element Si"),
// the column or field, the value and the range, e.g.
//   Sample  14 Si, line  7, channel  1 (Si ka): OnCount -1 is below 0
// A reader adds the table and the file the value was read from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// What a column holds: any number, a whole number (a fraction is
// refused, never cut), a day number (a date and time), or a text.
enum class ValueKind : uint8_t { Number, Whole, Date, Text };

// The file a table is in: a run (probe database) or the standard database.
enum class StoredIn : uint8_t { Run, StandardDatabase };

// One column's row. The first eight members are given in every row; the
// rest default to a number of a run that may not be Null.
struct ColumnRange {
  const char* table;
  const char* column;
  float lo;
  float hi;          // the largest 32-bit float for no upper limit
  bool loExcluded;   // a value must be above lo
  bool zeroAllowed;  // 0 keeps a meaning of its own, said by note
  const char* note;  // "0 for the default", "0 for none" ...
  const char* source;
  ValueKind kind = ValueKind::Number;
  bool nullAllowed = false;  // a Null number is refused unless set; a Null text reads as ""
  StoredIn file = StoredIn::Run;
  // The range is held by the reader once it knows what the value stands
  // for: for an analysed channel only (a specified element's positions,
  // times and settings are not used), or for a beam once the Faraday factor
  // is read; every other row is held as it is read (a fraction in a whole
  // column is refused as it is read in every row).
  bool analysedOnly = false;

  // Within the range (0 too when zeroAllowed).
  bool Holds(double value) const {
    return (zeroAllowed && value == 0) || HoldsWithoutZero(value);
  }
  bool HoldsWithoutZero(double value) const;
  // "1 to 100 (0 for the default)", "0 or above", "above 0"; without the
  // note when withNote is false.
  std::string RangeText(bool withNote = true) const;
  // "<what> <shown> is outside 1 to 100", "... is below 0", "... is not
  // above 0", then the note when withNote.
  std::string OutsideText(const std::string& what, const std::string& shown,
                          bool withNote = true) const;
};

// The rows, by column.
struct ValueRangeTable {
  // Run: the run's options.
  ColumnRange NominalBeam, FaradayFactor, DeadtimeCorrectionType;
  // Sample: one row of the sample list.
  ColumnRange Types, KiloVolts, TakeOffs;
  // Element: one channel of a sample.
  ColumnRange KilovoltsArray, TakeoffArray, OnPeak, HiPeak, LoPeak, DeadTime,
      ElmOffPeakCorrectionType;
  // Line: one data line.
  ColumnRange OnBeamCount;
  // Count: one line of one channel.
  ColumnRange OnCount, HiCount, LoCount;
  // The standard database's Element table: one element of a standard, and
  // the sum of a standard's percents (no lower limit: a composition may
  // leave elements out).
  ColumnRange Percent, PercentSum;
};
const ValueRangeTable& ValueRanges();
// Every row: those above first, in their order, then the rows of the other
// columns read.
std::span<const ColumnRange> ValueRangeRows();

// The row of a column (names compared without regard to ASCII letter
// case), nullptr when no row has it.
const ColumnRange* FindColumnRange(StoredIn file, std::string_view table, std::string_view column);

// Whether any row or unread column is of that table.
bool TableHasRows(StoredIn file, std::string_view table);

// A column of a schema that no reader of this program takes, and why.
struct UnreadColumn {
  const char* table;
  const char* column;
  const char* why;
  StoredIn file = StoredIn::Run;
};
std::span<const UnreadColumn> UnreadColumns();
// The unread column of that name, nullptr when it is read (or unknown).
const UnreadColumn* FindUnreadColumn(StoredIn file, std::string_view table,
                                     std::string_view column);

// A rule between columns, held by the reader named (and by the writers).
enum class RelationKind : uint8_t {
  OneRow,           // the table holds exactly one row
  OneRowPerKey,     // columns (comma-separated) place one row each
  ZeroIsTheSamples, // a channel's 0 in column stands for its sample's otherColumn
  HeldByAChannel,   // the sample's otherColumn is that of one of its channels' column
  ChannelsInOrder,  // analysed channels before the specified elements
  KeyNamesARow,     // column names a row of otherTable by otherColumn
  DiffersFrom,      // column never holds the same channel's otherColumn (of otherTable)
};
struct ColumnRelation {
  RelationKind kind;
  const char* table;
  const char* columns;
  const char* otherTable;
  const char* otherColumn;
  const char* text;
  StoredIn file = StoredIn::Run;
};
std::span<const ColumnRelation> ColumnRelations();

// The assignments of MAN and interference standards and the run's
// empirical lists: their columns' rows, in the row form above, and the
// rules between their columns. Held by the MAN reader, the sample reader
// (a channel's interference standards), the empirical-list reader and the
// run-description builder's MAN statement.
struct AssignmentRangeTable {
  // MAN: the MAN standards of a channel key, one row each.
  ColumnRange MANSymbol, MANXray, MANCrystal, MANMotor, MANStdAssign, MANLinearFitOrder,
      MANAbsCorFlag;
  // Element: a channel's interference standards, by slot 1 to 4.
  ColumnRange IntfElement[4], IntfStd[4];
  // Empirical: the run's empirical MACs (EmpType 1) and APFs (2); EmpValue
  // has a row for each list.
  ColumnRange EmpType, EmpEmitter, EmpXray, EmpAbsorber, EmpMACValue, EmpAPFValue, EmpString;
};
const AssignmentRangeTable& AssignmentRanges();
// Every row of that table, in its order.
std::span<const ColumnRange> AssignmentRangeRows();
// The rules between those columns.
std::span<const ColumnRelation> AssignmentRelations();

// An Xray column: a line of the element table (ka, kb, la, lb, ma, mb) or
// empty, a specified element; a Null is no line.
bool XrayCodeHolds(const std::string& xray);
// "an x-ray line of ka, kb, la, lb, ma, mb or empty for a specified element".
std::string XrayCodesText();

// The refusal of an Xray read from a file: shown is the value as stored
// ("\"zz\"", "Null").
[[noreturn]] void RefuseStoredXray(const char* procedure, const std::string& place,
                                   const std::string& shown, const std::string& file);

// The refusal of a value read from a file: place, column, the value and
// the range, then the table and the file; a Warning titled procedure.
[[noreturn]] void RefuseStoredValue(const char* procedure, const ColumnRange& range,
                                    const std::string& place, double value,
                                    const std::string& file);

// Refuses a stored value outside its range; place() is asked only then, so
// a check that passes builds no text.
template <class Place>
inline void CheckStoredValue(const char* procedure, const ColumnRange& range, double value,
                             Place&& place, const std::string& file) {
  if (!range.Holds(value)) RefuseStoredValue(procedure, range, place(), value, file);
}

}  // namespace orvane
