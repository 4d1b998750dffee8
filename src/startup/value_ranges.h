// The ranges of the stored values a run or a standard database may hold,
// one row per column, read by every writer's checks (the run-description
// builder) and by the readers (the run's options, the sample list, the
// sample reader, the standard database), so that a value a writer refuses
// is refused when it is read from a file too. A value a run may mean keeps
// its meaning: 0 counts, a bad line (Status 0), a specified element (no
// x-ray line), 0 % of an element in a standard, 0 for a condition that
// stands for the default and 0 for a dead time or Faraday factor that
// stands for none.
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

#include <span>
#include <string>

namespace orvane {

struct ColumnRange {
  const char* table;
  const char* column;
  float lo;
  float hi;          // the largest 32-bit float for no upper limit
  bool loExcluded;   // a value must be above lo
  bool zeroAllowed;  // 0 keeps a meaning of its own, said by note
  const char* note;  // "0 for the default", "0 for none" ...
  const char* source;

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
// Every row, in the order above.
std::span<const ColumnRange> ValueRangeRows();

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
