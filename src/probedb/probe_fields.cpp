#include "probedb/probe_fields.h"

#include <cmath>
#include <cstdint>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "probedb/file_info.h"

namespace orvane {

bool VersionAbove(float v) { return FileInfo().ProbeDataFileVersionNumber > v; }
bool VersionFrom(float v) { return FileInfo().ProbeDataFileVersionNumber >= v; }

std::string NullValueText(std::string_view table, std::string_view column,
                          const std::string& file) {
  return std::string(kInvalidUseOfNull) + " (column " + std::string(column) + " of table " +
         std::string(table) + " in " + file + ")";
}

std::string RowReader::About() const { return m_about ? m_about() + ": " : ""; }

namespace {

// A stored value as a message shows it.
std::string CellText(const db::Value& v) {
  if (v.IsText()) return "\"" + v.Text() + "\"";
  if (v.IsInteger()) return NumTextPlain(v.Integer());
  if (v.IsReal() && std::isinf(v.Real())) return v.Real() > 0 ? "infinity" : "minus infinity";
  if (v.IsReal()) return NumTextPlain(v.Real());
  return "Null";
}

}  // namespace

template <class Read>
auto RowReader::Number(std::string_view column, const char* fits, Read read) const {
  const int k = m_rs.ColumnPosition(column);
  const db::Value& v = m_rs.At(k);
  if (v.IsNull()) RunTimeError(About() + NullValueText(m_table, column, m_file));
  try {
    return read(k);
  } catch (const OrvaneError& e) {
    const bool mismatch = e.Text() == kTypeMismatch;
    if (!e.Procedure().empty() || (!mismatch && e.Text() != kOverflow)) throw;
    RunTimeError(About() + std::string(column) + " " + CellText(v) +
                 (mismatch ? " is not a number (" : " does not fit " + std::string(fits) + " (") +
                 e.Text() + ", table " + m_table + " in " + m_file + ")");
  }
}

int16_t RowReader::Integer(std::string_view column) const {
  return Number(column, "a 16-bit whole number", [&](int k) { return m_rs.GetIntegerAt(k); });
}

int16_t RowReader::Order(std::string_view column) const {
  // Orders are stored as whole numbers: one look at the cell reads them.
  const int k = m_rs.ColumnPosition(column);
  if (const db::Value& v = m_rs.At(k);
      v.IsInteger() && v.Integer() >= INT16_MIN && v.Integer() <= INT16_MAX) {
    return static_cast<int16_t>(v.Integer());
  }
  const int16_t order = Integer(column);
  // Past Integer the value is a finite number.
  if (m_rs.GetDateAt(k) != order) {
    RunTimeError(About() + std::string(column) + " " + CellText(m_rs.At(k)) +
                 " is not a whole number (table " + m_table + " in " + m_file + ")");
  }
  return order;
}

int32_t RowReader::Long(std::string_view column) const {
  return Number(column, "a 32-bit whole number", [&](int k) { return m_rs.GetLongAt(k); });
}

float RowReader::Single(std::string_view column) const {
  return Number(column, "a 32-bit number", [&](int k) { return m_rs.GetSingleAt(k); });
}

double RowReader::Date(std::string_view column) const {
  return Number(column, "a date", [&](int k) { return m_rs.GetDateAt(k); });
}

std::string RowReader::Text(std::string_view column) const { return Trim(m_rs.GetText(column)); }

}  // namespace orvane
