// Names: table and column names quoted into statement text, compared
// without regard to ASCII letter case as the engine's NOCASE collation
// does, resolved against the file (the table's name as stored, its columns
// with their program types) and kept as a table's shape.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <numeric>
#include <system_error>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "probedb/db_internal.h"

namespace orvane::db::detail {

namespace {

bool Quotable(std::string_view name) {
  bool ok = !name.empty();
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == ' ' || c == '_')) ok = false;
  }
  return ok;
}

}  // namespace

std::string Quote(std::string_view name) {
  if (!Quotable(name)) EngineError("Invalid name '" + std::string(name) + "'");
  return "\"" + std::string(name) + "\"";
}

// Folds to lower case, as SQLite's NOCASE collation does, so that orders
// computed here agree with the engine's ORDER BY.
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(LCaseChar(a[i]));
    const unsigned char y = static_cast<unsigned char>(LCaseChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string ResolveTable(Connection& conn, std::string_view table) {
  Statement s(conn,
              "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
  s.Bind(1, Value(table));
  if (!s.Step() || table.starts_with(kReservedPrefix)) {
    EngineError("Table " + std::string(table) + " was not found in database " + conn.path);
  }
  return s.ColumnText(0);
}

namespace {

ColumnInfo FromDeclared(std::string name, std::string declared) {
  for (char& c : declared) c = LCaseChar(c);
  if (declared == "smallint") return {std::move(name), FieldType::Integer, 0};
  if (declared == "float" || declared == "real") return {std::move(name), FieldType::Single, 0};
  if (declared == "datetime") return {std::move(name), FieldType::Date, 0};
  if (declared.starts_with("varchar(")) {
    // The width is read from the file: one that does not fit is no width.
    int width = 0;
    const char* first = declared.c_str() + 8;
    const auto [end, ec] = std::from_chars(first, declared.c_str() + declared.size(), width);
    if (ec == std::errc::result_out_of_range) RunTimeError(kOverflow);
    if (ec != std::errc() || end == first) width = 0;
    return {std::move(name), FieldType::Text, width};
  }
  if (declared.find("int") != std::string::npos) return {std::move(name), FieldType::Long, 0};
  return {std::move(name), FieldType::Text, 0};
}

}  // namespace

std::vector<ColumnInfo> TableColumns(Connection& conn, const std::string& table) {
  Statement s(conn, "PRAGMA table_info(" + Quote(table) + ")");
  std::vector<ColumnInfo> columns;
  while (s.Step()) columns.push_back(FromDeclared(s.ColumnText(1), s.ColumnText(2)));
  return columns;
}

std::shared_ptr<const TableShape> ShapeOf(Connection& conn, std::string_view table) {
  const bool kept = conn.reading;
  if (kept) {
    const auto found = conn.shapes.find(std::string(table));
    if (found != conn.shapes.end()) return found->second;
  }
  auto shape = std::make_shared<TableShape>();
  shape->name = ResolveTable(conn, table);
  shape->columns = TableColumns(conn, shape->name);
  const std::vector<ColumnInfo>& columns = shape->columns;
  shape->byName.resize(columns.size());
  std::iota(shape->byName.begin(), shape->byName.end(), 0);
  std::sort(shape->byName.begin(), shape->byName.end(), [&columns](int a, int b) {
    return CompareText(columns[static_cast<std::size_t>(a)].name,
                       columns[static_cast<std::size_t>(b)].name) < 0;
  });
  shape->exact.reserve(columns.size());
  bool quotable = Quotable(shape->name);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    shape->exact.emplace(columns[k].name, static_cast<int>(k));
    quotable = quotable && Quotable(columns[k].name);
  }
  // A name that cannot be quoted is refused when the rows are read, as
  // before: a count or a look at the columns still works.
  if (quotable) {
    // The rowid named by its table: a select may join another.
    shape->selectAll = "SELECT " + Quote(shape->name) + ".rowid";
    for (const ColumnInfo& c : columns) shape->selectAll += ", " + Quote(c.name);
    shape->selectAll += " FROM " + Quote(shape->name);
  }
  if (kept) conn.shapes.emplace(std::string(table), shape);
  return shape;
}

int TableShape::Find(std::string_view column) const {
  // The name as the program writes it is the name as stored.
  if (const auto found = exact.find(column); found != exact.end()) return found->second;
  const auto found =
      std::lower_bound(byName.begin(), byName.end(), column, [this](int k, std::string_view name) {
        return CompareText(columns[static_cast<std::size_t>(k)].name, name) < 0;
      });
  if (found == byName.end() || !SameText(columns[static_cast<std::size_t>(*found)].name, column))
    return -1;
  return *found;
}

int FindColumn(const std::vector<ColumnInfo>& columns, std::string_view column,
               const std::string& table, const Connection& conn) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (SameText(columns[i].name, column)) return static_cast<int>(i);
  }
  EngineError("Column " + std::string(column) + " was not found in table " + table +
              " of database " + conn.path);
}
}  // namespace orvane::db::detail
