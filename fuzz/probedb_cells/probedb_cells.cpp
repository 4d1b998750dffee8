// Hostile cell values in a valid probe database: the input is a list of
// changes to the seed run, each a table, a column and a row (bytes taken
// modulo the counts the file holds), a value type and its bytes; the changed
// file is then read through the program's own reader. The engine's own
// catalogue is a table like the others here.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "read_run.h"

using namespace orvane;

namespace {

struct Table {
  std::string name;
  std::vector<std::string> columns;
  int64_t rows = 0;
};

std::vector<Table> Tables(sqlite3* db) {
  std::vector<Table> tables;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st,
                     nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    tables.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), {}});
  }
  sqlite3_finalize(st);
  for (Table& t : tables) {
    const std::string sql = "SELECT name FROM pragma_table_info('" + t.name + "')";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      t.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM \"" + t.name + "\"").c_str(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) t.rows = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  return tables;
}

// Takes n bytes from the input; false when fewer remain.
struct Input {
  const uint8_t* data;
  std::size_t size;
  bool Take(std::size_t n, const uint8_t*& out) {
    if (size < n) return false;
    out = data;
    data += n;
    size -= n;
    return true;
  }
};

void Bind(sqlite3_stmt* st, uint8_t type, Input& in) {
  const uint8_t* b = nullptr;
  switch (type % 6) {
    case 0:
      sqlite3_bind_null(st, 1);
      return;
    case 1:
      if (in.Take(8, b)) {
        int64_t v;
        std::memcpy(&v, b, 8);
        sqlite3_bind_int64(st, 1, v);
      }
      return;
    case 2:
      if (in.Take(8, b)) {
        double v;
        std::memcpy(&v, b, 8);
        sqlite3_bind_double(st, 1, v);
      }
      return;
    case 3: {  // a few values at the edges of the program's types
      static const double edges[] = {1e300,  -1e300, 3.5e38,       -3.5e38,       32768,
                                     -32769, 65536,  2147483648.0, -2147483649.0, 1e-320,
                                     0,      -1,     46371.5,      1e15};
      if (in.Take(1, b)) sqlite3_bind_double(st, 1, edges[*b % std::size(edges)]);
      return;
    }
    default: {  // text or a blob of up to 255 bytes
      if (!in.Take(1, b)) return;
      const std::size_t n = std::min<std::size_t>(*b, in.size);
      const uint8_t* text = nullptr;
      in.Take(n, text);
      if (type % 6 == 4) {
        sqlite3_bind_text(st, 1, reinterpret_cast<const char*>(text), static_cast<int>(n),
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_blob(st, 1, text, static_cast<int>(n), SQLITE_TRANSIENT);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string& folder = fuzz::RunFolder("probedb_cells");
  static std::string seed = [&] {
    std::ifstream in(folder + "SEED.MDB", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  const std::string path = folder + "FUZZ.MDB";
  std::error_code ec;
  fuzz::fs::remove(path + "-journal", ec);
  fuzz::WriteBytes(path, seed);

  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  static const std::vector<Table> tables = Tables(db);
  Input in{data, size};
  const uint8_t* change = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  while (in.Take(4, change)) {
    const Table& t = tables[change[0] % tables.size()];
    if (t.columns.empty()) continue;
    const std::string& column = t.columns[change[1] % t.columns.size()];
    const std::string sql = "UPDATE \"" + t.name + "\" SET \"" + column +
                            "\" = ?1 WHERE rowid = (SELECT rowid FROM \"" + t.name +
                            "\" ORDER BY rowid LIMIT 1 OFFSET " +
                            std::to_string(change[2] % std::max<int64_t>(t.rows, 1)) + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      Bind(st, change[3], in);
      sqlite3_step(st);
    }
    sqlite3_finalize(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  fuzz::ReadRun(path);
  return 0;
}
