// Where clauses: criteria written as the WHERE clause of a statement, each
// column name resolved against the table and each value bound, never
// written into the text.
#include <iterator>
#include <string>

#include "common/numtext.h"
#include "probedb/db_internal.h"

namespace orvane::db::detail {

// The comparison operators in the order of CompareOp (BeginsWith is a LIKE).
constexpr const char* kOperatorText[] = {" = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?", ""};
static_assert(std::size(kOperatorText) == static_cast<std::size_t>(CompareOp::BeginsWith) + 1);

std::string WhereClause(const Criteria& where, const std::vector<ColumnInfo>& columns,
                        const std::string& table, const Connection& conn,
                        std::vector<Value>& binds) {
  std::string sql;
  for (const Criterion& c : where) {
    const ColumnInfo& column =
        columns[static_cast<std::size_t>(FindColumn(columns, c.column, table, conn))];
    const Value v = CoerceForCompare(column, c.value);
    sql += sql.empty() ? " WHERE " : " AND ";
    sql += Quote(column.name);
    if (v.IsNull()) {
      if (c.op == CompareOp::Equal) {
        sql += " IS NULL";
      } else if (c.op == CompareOp::NotEqual) {
        sql += " IS NOT NULL";
      } else {
        sql += " = NULL";  // an order comparison with Null matches nothing
      }
      continue;
    }
    if (c.op != CompareOp::BeginsWith) {
      sql += kOperatorText[static_cast<std::size_t>(c.op)];
      binds.push_back(v);
      continue;
    }
    // The prefix is matched literally: its own % and _ are escaped.
    std::string pattern;
    const std::string prefix = v.IsText() ? v.Text() : NumTextPlain(v.Number());
    for (char ch : prefix) {
      if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
      pattern += ch;
    }
    sql += " LIKE ? ESCAPE '\\'";
    binds.emplace_back(pattern + "%");
  }
  return sql;
}

}  // namespace orvane::db::detail
