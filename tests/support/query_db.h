// Reads and writes a database file directly with SQLite, past the
// program's own engine, so that a test sees what a command really stored
// and can store what another program might.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orvane::test {

// The first column of every row the statement gives; empty when the file
// or the statement cannot be read.
inline std::vector<double> QueryNumbers(const std::string& file, const std::string& sql) {
  std::vector<double> values;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) values.push_back(sqlite3_column_double(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return values;
}

// The first column of the first row, -1 when there is none.
inline double QueryNumber(const std::string& file, const std::string& sql) {
  const std::vector<double> values = QueryNumbers(file, sql);
  return values.empty() ? -1 : values.front();
}

// Runs the statements on the file as another program would; SQLITE_OK when
// the file opened and every statement ran.
inline int ExecDirect(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc;
}

}  // namespace orvane::test
