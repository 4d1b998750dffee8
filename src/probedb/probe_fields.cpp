#include "probedb/probe_fields.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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

RowReader::RowReader(StoredIn in, const db::Recordset& rs, std::string table, std::string file,
                     std::function<std::string()> about)
    : m_rs(rs),
      m_in(in),
      m_table(std::move(table)),
      m_file(std::move(file)),
      m_about(std::move(about)),
      m_checked(TableHasRows(in, m_table)) {}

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

struct RowReader::TableRules {
  StoredIn in;
  std::string table;
  std::array<const ColumnRange*, kKnownRules> rules{};
};

const ColumnRange* RowReader::Rule(int k, std::string_view column) const {
  if (!m_checked) return nullptr;
  const bool known = k >= 0 && k < kKnownRules;
  if (known && m_rules[k] != nullptr) return m_rules[k];
  if (known && m_tableRules == nullptr) {
    // A handful of tables are read: one list of them lives as long as the
    // program, its rows pointing into the stored-value table.
    thread_local std::vector<std::unique_ptr<TableRules>> tables;
    for (const auto& t : tables)
      if (t->in == m_in && t->table == m_table) m_tableRules = t.get();
    if (m_tableRules == nullptr) {
      tables.push_back(std::make_unique<TableRules>(TableRules{m_in, m_table, {}}));
      m_tableRules = tables.back().get();
    }
  }
  // Another query of the table may place another column at k.
  if (known) {
    if (const ColumnRange* seen = m_tableRules->rules[k];
        seen != nullptr && seen->column == column) {
      return m_rules[k] = seen;
    }
  }
  const ColumnRange* rule = FindColumnRange(m_in, m_table, column);
  if (rule == nullptr) {
    Fail("RowReader", std::string("Column ") + std::string(column) + " of table " + m_table +
                          (FindUnreadColumn(m_in, m_table, column) != nullptr
                               ? " is listed as read by no reader"
                               : " has no row in the table of stored values"));
  }
  if (known) m_rules[k] = m_tableRules->rules[k] = rule;
  return rule;
}

void RowReader::Hold(int k, std::string_view column, double value, bool wholeRead) const {
  const ColumnRange* rule = Rule(k, column);
  if (rule == nullptr) return;
  // A fraction is refused in any whole-number column; the range of a row
  // marked analysedOnly is the reader's to hold.
  const bool whole = rule->kind != ValueKind::Whole || std::trunc(value) == value;
  if (whole && (rule->analysedOnly || rule->Holds(value))) return;
  // A 32-bit column's value as the program holds it.
  const std::string shown =
      std::isnan(value)   ? std::string("NaN")
      : std::isinf(value) ? std::string(value > 0 ? "infinity" : "minus infinity")
      : rule->kind == ValueKind::Number && std::fabs(value) <= FLT_MAX
          ? NumTextPlain(static_cast<float>(value))
          : NumTextPlain(value);
  const std::string what = std::string(column);
  // A fraction read as a whole number is a run-time error of the read, as
  // a key's is; a fraction read as a number, or a value outside its range,
  // is a refusal.
  throw OrvaneError("",
                    About() +
                        (whole ? rule->OutsideText(what, shown) : what + " " + shown +
                                                                      " is not a whole number") +
                        " (table " + m_table + " in " + m_file + ")",
                    whole || !wholeRead ? MsgKind::Warning : MsgKind::Error);
}

int RowReader::PositionOf(const Column& column) const {
  if (column.m_position < 0) column.m_position = m_rs.ColumnPosition(column.m_name);
  return column.m_position;
}

template <class Read>
auto RowReader::Number(std::string_view column, const char* fits, Read read) const {
  return Number(column, m_rs.ColumnPosition(column), fits, read);
}

template <class Read>
auto RowReader::Number(std::string_view column, int k, const char* fits, Read read) const {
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
  return Number(column, "a 16-bit whole number", [&](int k) {
    const db::Value& v = m_rs.At(k);
    const int16_t n = m_rs.GetIntegerAt(k);
    // A whole number stored as one is read as it stands; any other cell
    // (a real, a numeric text) is held as the number it stores.
    Hold(k, column, v.IsInteger() ? n : m_rs.GetDateAt(k), true);
    return n;
  });
}

int16_t RowReader::Order(std::string_view column) const {
  return Order(Column(column));
}

int16_t RowReader::Order(const Column& named) const {
  const std::string_view column = named.m_name;
  // Orders are stored as whole numbers: one look at the cell reads them.
  const int k = PositionOf(named);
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

int32_t RowReader::Long(std::string_view column) const { return Long(Column(column)); }

int32_t RowReader::Long(const Column& named) const {
  const std::string_view column = named.m_name;
  return Number(column, PositionOf(named), "a 32-bit whole number", [&](int k) {
    const db::Value& v = m_rs.At(k);
    const int32_t n = m_rs.GetLongAt(k);
    Hold(k, column, v.IsInteger() ? n : m_rs.GetDateAt(k), true);
    return n;
  });
}

float RowReader::Single(std::string_view column) const { return Single(Column(column)); }

float RowReader::Single(const Column& named) const {
  const std::string_view column = named.m_name;
  return Number(column, PositionOf(named), "a 32-bit number", [&](int k) {
    const float f = m_rs.GetSingleAt(k);
    Hold(k, column, f);
    return f;
  });
}

double RowReader::Date(std::string_view column) const {
  return Number(column, "a date", [&](int k) {
    const double d = m_rs.GetDateAt(k);
    Hold(k, column, d);
    return d;
  });
}

std::string RowReader::Text(std::string_view column) const {
  if (m_checked) Rule(m_rs.ColumnPosition(column), column);
  return Trim(m_rs.GetText(column));
}

}  // namespace orvane
