// The database engine's catalogue: creating tables with their columns and
// indexes, and reading back what the file holds (tables in creation order,
// declared column types and collations, indexes, creation and last-write
// dates). Also the text of a day number.
#include <cmath>
#include <cstdio>
#include <optional>

#include "common/checked.h"
#include "probedb/db_internal.h"

namespace orvane::db {

namespace detail {

// Stamps the table's entry with the current local time as a day number. A Julian day less
// 2415018.5 counts days from midnight of 1899-12-30, the same zero DayNumberText uses. The
// statement cannot be prepared in a file without the catalogue table, so a caller must know that
// it is there.
void TouchTable(Connection& conn, const std::string& table) {
  Statement s(conn, std::string("UPDATE ") + kCatalogTable +
                        " SET updated = julianday('now', 'localtime') - 2415018.5"
                        " WHERE kind = 'table' AND name = ?");
  s.Bind(1, Value(table));
  s.Run();
}

bool HasCatalogTable(Connection& conn) {
  Statement s(conn, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  s.Bind(1, Value(kCatalogTable));
  return s.Step();
}

}  // namespace detail

using namespace detail;

namespace {

// The declared type of each program type; the reverse mapping reads the file.
std::string DeclaredType(const ColumnDef& c) {
  // SQLite treats SMALLINT and INTEGER columns alike when storing values; the declared word is
  // what keeps Integer and Long apart when the file is read back.
  switch (c.type) {
    case FieldType::Integer:
      return "SMALLINT";
    case FieldType::Long:
      return "INTEGER";
    case FieldType::Single:
      return "FLOAT";
    case FieldType::Date:
      return "DATETIME";
    case FieldType::Text:
      // SQLite records the length but does not enforce it. NOCASE makes comparisons and unique
      // indexes on the column ignore the case of ASCII letters.
      return "VARCHAR(" + std::to_string(c.size) + ") COLLATE NOCASE";
  }
  return "";
}

// Gives no value in three cases: the file has no catalogue, the table has no entry, or the date is
// Null. The column name goes into the SQL text unbound, so it must be a fixed name from the code,
// as both callers pass.
std::optional<double> CatalogDate(Connection& conn, const std::string& table, const char* col) {
  if (!HasCatalogTable(conn)) return std::nullopt;
  Statement s(conn, std::string("SELECT ") + col + " FROM " + kCatalogTable +
                        " WHERE kind = 'table' AND name = ?");
  s.Bind(1, Value(table));
  if (!s.Step()) return std::nullopt;
  const Value v = s.Column(0);
  if (v.IsNull()) return std::nullopt;
  return ReadNumber(v);
}

}  // namespace

void Database::CreateTable(const TableDef& def) {
  if (!m_conn) EngineError("Database is not open");
  CheckWritable(*m_conn, m_readOnly);
  // HasTable and TableNames hide names with the reserved prefix, and SQLite keeps names starting
  // with sqlite_ for itself.
  if (def.name.starts_with(kReservedPrefix) || def.name.starts_with("sqlite_")) {
    EngineError("Invalid name '" + std::string(def.name) + "'");
  }
  if (HasTable(def.name)) {
    EngineError("Table " + std::string(def.name) + " already exists in database " + Path());
  }
  std::string sql = "CREATE TABLE " + Quote(def.name) + " (";
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    const ColumnDef& c = def.columns[i];
    // Each column is compared with those before it, ignoring case as SQLite does for column names,
    // so the error can name the column and table.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameText(def.columns[j].name, c.name)) {
        EngineError("Column " + std::string(c.name) + " is defined twice in table " +
                    std::string(def.name));
      }
    }
    if (i) sql += ", ";
    sql += Quote(c.name) + " " + DeclaredType(c);
    // A primary index is created below as a plain unique index, which in SQLite would accept any
    // number of Nulls; NOT NULL on its column keeps them out.
    for (const IndexDef& x : def.indexes) {
      if (x.primary && SameText(x.column, c.name)) sql += " NOT NULL";
    }
  }
  sql += ")";

  // The table, its indexes and its catalogue entries appear together or not
  // at all, inside or outside a workspace transaction.
  Exec(*m_conn, "SAVEPOINT create_table");
  try {
    Exec(*m_conn, sql);
    const bool catalog = m_conn->hasCatalog;
    const std::string table(def.name);
    if (catalog) {
      Statement s(*m_conn, std::string("INSERT INTO ") + kCatalogTable +
                               " (kind, name, owner, sqlname, created, updated, is_primary)"
                               " VALUES ('table', ?, NULL, ?, julianday('now', 'localtime') - "
                               "2415018.5, julianday('now', 'localtime') - 2415018.5, 0)");
      s.Bind(1, Value(table));
      s.Bind(2, Value(table));
      s.Run();
    }
    for (const IndexDef& x : def.indexes) {
      // An unknown column is found after the table was created, but inside the savepoint, so the
      // error takes the table away again.
      bool known = false;
      for (const ColumnDef& c : def.columns) known = known || SameText(c.name, x.column);
      if (!known) {
        EngineError("Index " + std::string(x.name) + " names column " + std::string(x.column) +
                    ", which table " + table + " does not have");
      }
      // Index names are per table in the program's files, per file in SQLite.
      const std::string sqlName = table + "_" + std::string(x.name);
      // An index "Sample Rows" on table Sample becomes "Sample_Sample Rows" in the file.
      Exec(*m_conn, std::string(x.unique || x.primary ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                        Quote(sqlName) + " ON " + Quote(table) + " (" + Quote(x.column) + ")");
      if (catalog) {
        Statement s(*m_conn, std::string("INSERT INTO ") + kCatalogTable +
                                 " (kind, name, owner, sqlname, is_primary)"
                                 " VALUES ('index', ?, ?, ?, ?)");
        // Both names are kept: CatalogIndexes finds the entry by the SQLite name and gives back
        // the program's own.
        s.Bind(1, Value(x.name));
        s.Bind(2, Value(table));
        s.Bind(3, Value(sqlName));
        s.Bind(4, Value(x.primary ? 1 : 0));
        s.Run();
      }
    }
    Exec(*m_conn, "RELEASE create_table");
  } catch (...) {
    // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE after it. The
    // result of this direct call is ignored, so the error that caused the rollback is the one
    // passed on.
    sqlite3_exec(m_conn->handle, "ROLLBACK TO create_table; RELEASE create_table", nullptr, nullptr,
                 nullptr);
    throw;
  }
}

bool Database::HasTable(std::string_view table) {
  if (!m_conn) EngineError("Database is not open");
  // Tables with the reserved prefix are reported as absent even when the file holds them.
  if (table.starts_with(kReservedPrefix)) return false;
  Statement s(*m_conn,
              "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
  s.Bind(1, Value(table));
  return s.Step();
}

std::optional<double> Database::DateCreated(std::string_view table) {
  if (!m_conn) EngineError("Database is not open");
  return CatalogDate(*m_conn, ResolveTable(*m_conn, table), "created");
}

std::optional<double> Database::LastUpdated(std::string_view table) {
  if (!m_conn) EngineError("Database is not open");
  return CatalogDate(*m_conn, ResolveTable(*m_conn, table), "updated");
}

bool Database::SetTableDates(std::string_view table, double created, double updated) {
  if (!m_conn) EngineError("Database is not open");
  CheckWritable(*m_conn, m_readOnly);
  // False means that nothing was stored, either because the file has no catalogue or, below,
  // because the table has no entry in it.
  if (!HasCatalogTable(*m_conn)) return false;
  Statement s(*m_conn, std::string("UPDATE ") + kCatalogTable +
                           " SET created = ?, updated = ? WHERE kind = 'table' AND name = ?");
  s.Bind(1, Value(created));
  s.Bind(2, Value(updated));
  s.Bind(3, Value(ResolveTable(*m_conn, table)));
  s.Run();
  // Counts the rows of the latest completed change on the connection, so it must be read before
  // another statement writes.
  return sqlite3_changes64(m_conn->handle) > 0;
}

std::vector<std::string> Database::TableNames() {
  if (!m_conn) EngineError("Database is not open");
  Statement s(*m_conn, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
  std::vector<std::string> names;
  while (s.Step()) {
    std::string name = s.ColumnText(0);
    if (!name.starts_with(kReservedPrefix) && !name.starts_with("sqlite_")) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::vector<CatalogColumn> Database::CatalogColumns(std::string_view table) {
  if (!m_conn) EngineError("Database is not open");
  const std::string name = ResolveTable(*m_conn, table);
  Statement s(*m_conn, "PRAGMA table_info(" + Quote(name) + ")");
  std::vector<CatalogColumn> columns;
  while (s.Step()) {
    CatalogColumn c;
    c.name = s.ColumnText(1);
    c.declaredType = s.ColumnText(2);
    c.notNull = s.ColumnInt(3) != 0;
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoIncrement = 0;
    // table_info does not report collations, so they are asked for column by column; the flags
    // filled in alongside are not used. If the call fails, the collation is left unset.
    if (sqlite3_table_column_metadata(m_conn->handle, "main", name.c_str(), c.name.c_str(), &type,
                                      &collation, &notNull, &primaryKey,
                                      &autoIncrement) == SQLITE_OK &&
        collation) {
      c.collation = collation;
    }
    columns.push_back(std::move(c));
  }
  return columns;
}

std::vector<CatalogIndex> Database::CatalogIndexes(std::string_view table) {
  if (!m_conn) EngineError("Database is not open");
  const std::string name = ResolveTable(*m_conn, table);
  const bool catalog = HasCatalogTable(*m_conn);
  std::vector<CatalogIndex> indexes;
  Statement list(*m_conn, "PRAGMA index_list(" + Quote(name) + ")");
  // The list is read to its end before the loop below runs further statements for each index.
  std::vector<std::pair<std::string, bool>> found;
  while (list.Step()) found.emplace_back(list.ColumnText(1), list.ColumnInt(2) != 0);
  for (const auto& [sqlName, unique] : found) {
    CatalogIndex x;
    // The SQLite name stands unless the catalogue has an entry for it, so an index made outside
    // CreateTable is still listed.
    x.name = sqlName;
    x.unique = unique;
    if (catalog) {
      Statement s(*m_conn, std::string("SELECT name, is_primary FROM ") + kCatalogTable +
                               " WHERE kind = 'index' AND sqlname = ?");
      s.Bind(1, Value(sqlName));
      if (s.Step()) {
        x.name = s.ColumnText(0);
        x.primary = s.ColumnInt(1) != 0;
      }
    }
    Statement info(*m_conn, "PRAGMA index_info(" + Quote(sqlName) + ")");
    while (info.Step()) x.columns.push_back(info.ColumnText(2));
    indexes.push_back(std::move(x));
  }
  return indexes;
}

std::vector<ColumnInfo> Database::Columns(std::string_view table) {
  if (!m_conn) EngineError("Database is not open");
  return TableColumns(*m_conn, ResolveTable(*m_conn, table));
}

// Rounds to the nearest second and writes year to second in fixed width, so the texts sort in
// order of time.
std::string DayNumberText(double dayNumber) {
  // A date-time holds the years 100 to 9999; anything else in a file is no
  // date and must not reach the integer conversions below.
  if (!(dayNumber >= kFirstDayNumber && dayNumber < kLastDayNumber + 1)) {
    // NaN fails the range comparison too and ends here.
    RunTimeError(kOverflow);
  }
  // Day 0 is 1899-12-30; civil date from the day count (Hinnant's algorithm).
  const double whole = std::floor(dayNumber);
  // Since whole was rounded down, the fraction is not negative even before day 0: -1.25 gives day
  // -2 and 0.75 of a day, which is 1899-12-28 18:00:00.
  int64_t seconds = static_cast<int64_t>(std::llround((dayNumber - whole) * 86400.0));
  int64_t days = static_cast<int64_t>(whole);
  // A fraction such as 0.999999 rounds to 86400 seconds; the carry turns that into 00:00:00 of the
  // next day instead of 24:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  // Counts from 1 March of year 0, so that a leap day is the last day of its counted year. Day
  // number 45351 gives z = 739250.
  const int64_t z = days - 25569 + 719468;  // 25569 = day number of 1970-01-01
  // 400 years always have 146097 days. The other branch makes the division round down for negative
  // z. In the example era is 5 and doe, the day within it, is 8765.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The divisions take out the leap days so that 365 divides evenly into years: (8765 - 6) / 365 =
  // 23, leaving doy = 8765 - 8400 = 365, the leap day.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // From March on, every five months have 153 days, so month and day follow without a table: mp =
  // 1827 / 153 = 11 and d = 365 - 337 + 1 = 29.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp 0 is March, so 10 and 11 are January and February, which belong to the next civil year. The
  // example ends as 2024-02-29.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace orvane::db
