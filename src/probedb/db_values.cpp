// Value coercion: a value written into a column narrowed and checked as the
// program's own types are (a text checked against the column's width), and
// a criterion's value made comparable with the column it is compared with.
#include <cmath>
#include <string>

#include "common/checked.h"
#include "common/numtext.h"
#include "probedb/db_internal.h"

namespace orvane::db::detail {

namespace {

// Counts the bytes that do not continue a UTF-8 character, those not of the form 10xxxxxx. For
// "é", bytes C3 A9, C3 counts and A9 does not, which gives 1.
std::size_t CharacterCount(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Text must parse as a number or the write ends in a type mismatch. Null has to be dealt with by
// the caller beforehand.
double NumberForWrite(const Value& value) {
  if (value.IsText()) {
    const auto parsed = ParseNumber(value.Text());
    if (!parsed) RunTimeError(kTypeMismatch);
    return *parsed;
  }
  return value.Number();
}

}  // namespace

Value CoerceForWrite(const ColumnInfo& column, const Value& value, const std::string& table) {
  if (value.IsNull()) return value;
  switch (column.type) {
    case FieldType::Integer:
      // The range is that of 16 bits, though the value is then held as 64 bits.
      return Value(int64_t{ToInt16(NumberForWrite(value))});
    case FieldType::Long:
      return Value(int64_t{ToInt32(NumberForWrite(value))});
    case FieldType::Single:
      return Value(double{ToSingle(NumberForWrite(value))});
    case FieldType::Date:
      return Value(Finite(NumberForWrite(value)));
    case FieldType::Text: {
      std::string text;
      if (value.IsText()) {
        text = value.Text();
      } else if (value.IsInteger()) {
        text = NumTextPlain(value.Integer());
      } else {
        text = NumTextPlain(value.Real());
      }
      // A size of zero or less sets no limit. Text that is too long is refused, not cut.
      if (column.size > 0 && CharacterCount(text) > static_cast<std::size_t>(column.size)) {
        EngineError("The text for column " + column.name + " of table " + table +
                    " is longer than its " + std::to_string(column.size) + " characters");
      }
      return Value(std::move(text));
    }
  }
  return value;
}

Value CoerceForCompare(const ColumnInfo& column, const Value& value) {
  if (value.IsNull()) return value;
  if (column.type == FieldType::Text) {
    // The same formatting as in CoerceForWrite, so a number compares equal to the text it was
    // stored as.
    if (value.IsInteger()) return Value(NumTextPlain(value.Integer()));
    if (value.IsReal()) return Value(NumTextPlain(value.Real()));
    return value;
  }
  if (value.IsText()) {
    const auto parsed = ParseNumber(value.Text());
    // Text that is no number is compared as it stands, without an error.
    if (!parsed) return value;
    // The second call gets a real, so it goes no deeper, and a Single column still has its
    // rounding applied.
    return CoerceForCompare(column, Value(*parsed));
  }
  if (column.type == FieldType::Single && value.IsReal()) {
    const double x = value.Real();
    // A Single column holds 0.1 as 0.10000000149, so the criterion is rounded the same way to
    // match. Beyond the largest float the cast would be undefined, so such values stay as they
    // are.
    if (std::abs(x) <= 3.4028234663852886e38) return Value(double{static_cast<float>(x)});
  }
  return value;
}

}  // namespace orvane::db::detail
