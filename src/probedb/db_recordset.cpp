// Recordsets: the rows of a table or select, read when the recordset is
// opened and kept with their row ids, so that navigation, Seek and
// FindFirst / FindNext work on the rows in memory and AddNew, Edit and Update
// write through to the file by row id.
#include <algorithm>
#include <numeric>

#include "common/checked.h"
#include "common/error.h"
#include "common/numtext.h"
#include "probedb/db_internal.h"

namespace orvane::db {

using namespace detail;

namespace {

// Order of two column values: Null first, numbers by value, texts without
// regard to ASCII letter case, numbers before texts.
int CompareValues(const Value& a, const Value& b) {
  // Two Nulls count as equal, so the stable sort in SetIndex leaves rows with a Null key in the
  // order they had.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  const bool an = !a.IsText(), bn = !b.IsText();
  if (an && bn) {
    const double x = a.Number(), y = b.Number();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (an != bn) return an ? -1 : 1;
  return CompareText(a.Text(), b.Text());
}

// Decides one criterion for one stored value. A Null wanted turns Equal into "is Null" and
// NotEqual into "is not Null"; with another operator nothing meets it.
bool Meets(const Value& stored, CompareOp op, const Value& wanted) {
  if (wanted.IsNull()) {
    if (op == CompareOp::Equal) return stored.IsNull();
    if (op == CompareOp::NotEqual) return !stored.IsNull();
    return false;
  }
  // A stored Null fails here even for NotEqual: a row with Null does not meet "not equal to 5",
  // just as a comparison with NULL is not true in SQL.
  if (stored.IsNull()) return false;
  if (op == CompareOp::BeginsWith) {
    if (!stored.IsText() || !wanted.IsText()) return false;
    const std::string& s = stored.Text();
    const std::string& p = wanted.Text();
    // The prefix is compared without regard to ASCII case: a stored "Probe 12" begins with
    // "PROBE". An empty prefix is met by any stored text.
    return s.size() >= p.size() && SameText(std::string_view(s).substr(0, p.size()), p);
  }
  // CompareValues would put numbers before texts, which is right for sorting but not for a
  // criterion: a stored text "5" is neither equal to, less than nor greater than the number 5,
  // just different from it.
  if (stored.IsText() != wanted.IsText()) return op == CompareOp::NotEqual;
  const int c = CompareValues(stored, wanted);
  switch (op) {
    case CompareOp::Equal:
      return c == 0;
    case CompareOp::NotEqual:
      return c != 0;
    case CompareOp::Less:
      return c < 0;
    case CompareOp::LessEqual:
      return c <= 0;
    case CompareOp::Greater:
      return c > 0;
    case CompareOp::GreaterEqual:
      return c >= 0;
    case CompareOp::BeginsWith:
      break;
  }
  return false;
}

}  // namespace

// The numeric getters call this first and narrow its double afterwards, so a text column holding
// "12" can be read as a number.
double detail::ReadNumber(const Value& v) {
  if (v.IsNull()) RunTimeError(kInvalidUseOfNull);
  if (!v.IsText()) return v.Number();
  const auto parsed = ParseNumber(v.Text());
  if (!parsed) RunTimeError(kTypeMismatch);
  return *parsed;
}

Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

// Replaces the rows in memory with what the select followed by tail returns. m_rowids[i] is the
// row id of m_rows[i], and the two must stay in step. The caller sets m_load and m_pos afterwards,
// since neither is touched here.
void Recordset::Fetch(const std::string& tail, const std::vector<Value>& binds) const {
  const std::vector<ColumnInfo>& columns = m_shape->columns;
  std::string sql = m_shape->selectAll;
  if (sql.empty()) {
    // The refusal of a name that cannot be quoted.
    sql = "SELECT rowid";
    for (const ColumnInfo& c : columns) sql += ", " + Quote(c.name);
    sql += " FROM " + Quote(m_table);
  }
  Statement s(*m_conn, sql + tail);
  // SQLite numbers its parameters from 1, the vector from 0.
  for (std::size_t i = 0; i < binds.size(); ++i) s.Bind(static_cast<int>(i + 1), binds[i]);
  // Cleared after the statement is prepared and bound, so an error thrown before this point leaves
  // the earlier rows as they were.
  m_rowids.clear();
  m_rows.clear();
  const int n = static_cast<int>(columns.size());
  while (s.Step()) {
    m_rowids.push_back(s.ColumnInt(0));
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(n));
    // Column 0 of the result is the row id, so the table's column k is result column k + 1.
    for (int i = 1; i <= n; ++i) {
      const ColumnInfo& c = columns[static_cast<std::size_t>(i - 1)];
      row.push_back(s.Column(i, c.type == FieldType::Text ? c.size : 0));
    }
    m_rows.push_back(std::move(row));
  }
}

// Reads the whole table and carries the position over from the state before: the same row after a
// Seek that fetched one row, past the end after a missed Seek, otherwise the first row, or 0 when
// the table is empty.
void Recordset::LoadRest() const {
  const bool oneRow = m_load == Load::OneRow;
  const bool missed = m_load == Load::Missed;
  // Taken before Fetch, which clears m_rowids.
  const int64_t at = oneRow ? m_rowids[0] : 0;
  std::string order = " ORDER BY ";
  if (m_indexColumn >= 0) {
    order += Quote(m_shape->columns[static_cast<std::size_t>(m_indexColumn)].name) + ", ";
  }
  // The row id as last key settles the order of equal index values, and agrees with the row Seek
  // picks with its own ORDER BY rowid.
  Fetch(order + "rowid", {});
  m_load = Load::Full;
  m_pos = m_rows.empty() ? 0 : 1;
  if (missed) m_pos = m_rows.size() + 1;
  if (oneRow) {
    const auto it = std::find(m_rowids.begin(), m_rowids.end(), at);
    // If the row id is found at offset 2, m_pos becomes 3. If the row is no longer in the table,
    // find gives the end and the position falls past the last row.
    m_pos = static_cast<std::size_t>(it - m_rowids.begin()) + 1;
  }
}

// m_pos counts from 1: with three rows, 0 is before the first and 4 past the last. An empty
// recordset is at Eof and Bof at once.
bool Recordset::Eof() const {
  EnsureLoaded();
  return m_rows.empty() || m_pos > m_rows.size();
}

bool Recordset::Bof() const {
  EnsureLoaded();
  return m_rows.empty() || m_pos == 0;
}

void Recordset::MoveFirst() {
  EnsureLoaded();
  m_pos = m_rows.empty() ? 0 : 1;
}

void Recordset::MoveLast() {
  EnsureLoaded();
  m_pos = m_rows.size();
}

// From the last row this steps past the end without an error; the next call is the one refused.
void Recordset::MoveNext() {
  if (Eof()) EngineError("No current record in table " + m_table + " of database " + m_conn->path);
  ++m_pos;
}

int32_t Recordset::RecordCount() const {
  EnsureLoaded();
  return static_cast<int32_t>(m_rows.size());
}

const std::vector<ColumnInfo>& Recordset::Columns() const {
  static const std::vector<ColumnInfo> none;
  return m_shape ? m_shape->columns : none;
}

// Keeps the names asked for, with their positions, in the order of first use. Code that reads the
// same fields row after row asks in that same order, so the last name found and the one after it
// are tried first. Names are compared exactly here; a different letter case gets an entry of its
// own through Find.
int Recordset::ColumnIndex(std::string_view column) const {
  const std::size_t n = m_named.size();
  for (std::size_t i : {m_lastNamed, m_lastNamed + 1}) {
    // Wraps from the last entry to the first: with three names and m_lastNamed 2, the second guess
    // is 3 - 3 = 0. With no names yet both guesses fail the next test.
    if (i >= n) i -= n;
    if (i < n && m_named[i].first == column) {
      m_lastNamed = i;
      return m_named[i].second;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (m_named[i].first == column) {
      m_lastNamed = i;
      return m_named[i].second;
    }
  }
  int k = m_shape->Find(column);
  // Compares names as Find does, so it is reached for its error, which names the column, table and
  // file.
  if (k < 0) k = FindColumn(m_shape->columns, column, m_table, *m_conn);
  m_named.emplace_back(column, k);
  // n is the size before the new entry was added, hence that entry's index.
  m_lastNamed = n;
  return k;
}

// Lets a caller look a name up once and then use the getters that take a position, row after row.
int Recordset::ColumnPosition(std::string_view column) const { return ColumnIndex(column); }

// After a Seek that fetched one row, m_rows holds that row alone and m_pos is 1, so the value is
// read without loading the table. The reference points into m_rows and does not outlive the next
// Fetch.
const Value& Recordset::At(int position) const {
  if (m_load != Load::OneRow) {
    EnsureLoaded();
    // No current record: before the first or past the last.
    if (m_rows.empty() || m_pos == 0 || m_pos > m_rows.size())
      EngineError("No current record in table " + m_table + " of database " + m_conn->path);
  }
  const std::vector<Value>& row = m_rows[m_pos - 1];
  if (position < 0 || static_cast<std::size_t>(position) >= row.size()) {
    EngineError("No column at position " + std::to_string(position) + " in table " + m_table +
                " of database " + m_conn->path);
  }
  return row[static_cast<std::size_t>(position)];
}

// Finds the index by name in the catalogue, keeps its column for Seek and LoadRest, and puts the
// rows in its order. An index of several columns is passed over and so reported as not found.
void Recordset::SetIndex(std::string_view indexName) {
  if (m_type != RecordsetType::Table) {
    EngineError("An index can be set only on a table recordset (table " + m_table + ")");
  }
  std::string column;
  {
    Database db(m_conn, true);
    for (const CatalogIndex& x : db.CatalogIndexes(m_table)) {
      if (SameText(x.name, indexName) && x.columns.size() == 1) column = x.columns[0];
    }
  }
  if (column.empty()) {
    // The names of a file's indexes are kept in this engine's catalogue,
    // as its table dates are: a file without it has lost them all.
    if (!HasCatalogTable(*m_conn)) {
      EngineError("Database " + m_conn->path + " lacks the table " + kCatalogTable +
                  " that names its indexes (it is damaged, or was not written by this "
                  "program): index " +
                  std::string(indexName) + " of table " + m_table + " cannot be found");
    }
    EngineError("Index " + std::string(indexName) + " was not found in table " + m_table +
                " of database " + m_conn->path);
  }
  m_indexColumn = ColumnIndex(column);
  // A table not read yet is read in index order when first needed, from
  // its first row.
  if (m_load == Load::Deferred || m_load == Load::Missed) {
    // A missed state would make LoadRest stand past the last row; Deferred makes it start at the
    // first.
    m_load = Load::Deferred;
    return;
  }
  EnsureLoaded();
  const std::size_t k = static_cast<std::size_t>(m_indexColumn);
  // Positions are sorted instead of rows, so that rows and row ids can be rearranged alike: keys
  // 7, 3, 5 give the order 1, 2, 0.
  std::vector<std::size_t> order(m_rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return CompareValues(m_rows[a][k], m_rows[b][k]) < 0;
  });
  std::vector<std::vector<Value>> rows;
  std::vector<int64_t> ids;
  for (std::size_t i : order) {
    // Each position occurs once in order, so no row is moved from twice.
    rows.push_back(std::move(m_rows[i]));
    ids.push_back(m_rowids[i]);
  }
  m_rows = std::move(rows);
  m_rowids = std::move(ids);
  MoveFirst();
}

// Asks the file for a single row while the table is unread, and otherwise searches the rows in
// memory from the first. A Seek after a hit finds the state OneRow, so it loads the table and
// searches there instead of querying again.
bool Recordset::Seek(const Value& key) {
  if (m_indexColumn < 0) EngineError("Seek without an index on table " + m_table);
  const std::size_t k = static_cast<std::size_t>(m_indexColumn);
  // Without the rounding a key of 0.1 would miss a Single column's 0.1, which reads back as about
  // 0.1000000015.
  const Value wanted = CoerceForCompare(m_shape->columns[k], key);
  if (m_load == Load::Deferred || m_load == Load::Missed) {
    // Among equal keys the index keeps insertion order: the first row found.
    std::vector<Value> binds;
    std::string where = " WHERE " + Quote(m_shape->columns[k].name);
    // In SQL "= NULL" is true for no row, so a Null key needs a test of its own.
    if (wanted.IsNull()) {
      where += " IS NULL";
    } else {
      where += " = ?";
      binds.push_back(wanted);
    }
    Fetch(where + " ORDER BY rowid LIMIT 1", binds);
    if (!m_rows.empty()) {
      m_load = Load::OneRow;
      m_pos = 1;
      m_noMatch = false;
      return true;
    }
    // A whole number compares in SQL as it does here, so no row holds it:
    // the table is not read for the miss. (Text compares without case
    // here, and is looked for among the rows.)
    const FieldType type = m_shape->columns[k].type;
    if (wanted.IsInteger() && (type == FieldType::Integer || type == FieldType::Long)) {
      // The position is set past the last row when the table is read.
      m_load = Load::Missed;
      m_noMatch = true;
      return false;
    }
  }
  EnsureLoaded();
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (Meets(m_rows[i][k], CompareOp::Equal, wanted)) {
      m_pos = i + 1;
      m_noMatch = false;
      return true;
    }
  }
  // A miss leaves no current row, unlike FindFirst and FindNext, which keep the position they had.
  m_pos = m_rows.size() + 1;
  m_noMatch = true;
  return false;
}

// The criteria are joined by "and"; an empty list is met by every row.
bool Recordset::Matches(std::size_t row, const Criteria& criteria) const {
  for (const Criterion& c : criteria) {
    const std::size_t k = static_cast<std::size_t>(ColumnIndex(c.column));
    if (!Meets(m_rows[row][k], c.op, CoerceForCompare(m_shape->columns[k], c.value))) return false;
  }
  return true;
}

bool Recordset::FindFrom(std::size_t start, const Criteria& criteria) {
  for (std::size_t i = start; i < m_rows.size(); ++i) {
    if (Matches(i, criteria)) {
      m_pos = i + 1;
      m_noMatch = false;
      return true;
    }
  }
  m_noMatch = true;
  return false;
}

bool Recordset::FindFirst(const Criteria& criteria) {
  EnsureLoaded();
  return FindFrom(0, criteria);
}

// With m_pos 3 the current row is m_rows[2] and the search begins at m_rows[3]. From past the end
// there is nothing to search and the call is a miss.
bool Recordset::FindNext(const Criteria& criteria) {
  EnsureLoaded();
  // m_pos is the current row's 1-based number: the search starts after it.
  return FindFrom(m_pos, criteria);
}

bool Recordset::IsNull(std::string_view column) const { return At(ColumnIndex(column)).IsNull(); }

Value Recordset::Get(std::string_view column) const { return At(ColumnIndex(column)); }

int16_t Recordset::GetInteger(std::string_view column) const {
  return GetIntegerAt(ColumnIndex(column));
}

int32_t Recordset::GetLong(std::string_view column) const { return GetLongAt(ColumnIndex(column)); }

float Recordset::GetSingle(std::string_view column) const {
  return GetSingleAt(ColumnIndex(column));
}

double Recordset::GetDate(std::string_view column) const { return GetDateAt(ColumnIndex(column)); }

std::string Recordset::GetText(std::string_view column) const {
  return GetTextAt(ColumnIndex(column));
}

int16_t Recordset::GetIntegerAt(int position) const { return ToInt16(ReadNumber(At(position))); }

int32_t Recordset::GetLongAt(int position) const { return ToInt32(ReadNumber(At(position))); }

float Recordset::GetSingleAt(int position) const { return ToSingle(ReadNumber(At(position))); }

double Recordset::GetDateAt(int position) const { return Finite(ReadNumber(At(position))); }

std::string Recordset::GetTextAt(int position) const {
  const Value& v = At(position);
  // Null reads as an empty text here, while the numeric getters raise an error for it.
  if (v.IsNull()) return "";
  if (v.IsText()) return v.Text();
  if (v.IsInteger()) return NumTextPlain(v.Integer());
  if (m_shape->columns[static_cast<std::size_t>(position)].type == FieldType::Single) {
    // A value read from the file that no 32-bit float holds is "Overflow".
    return NumTextPlain(ToSingle(v.Real()));
  }
  return NumTextPlain(v.Real());
}

void Recordset::CheckWritable() const {
  if (m_readOnly) {
    EngineError("Table " + m_table + " of database " + m_conn->path +
                " is open read-only and cannot be changed");
  }
}

// Starts a row of Nulls beside the rows in memory; position and rows stay as they are until
// Update. Values set earlier and not yet written are dropped.
void Recordset::AddNew() {
  CheckWritable();
  m_edit = EditMode::Adding;
  m_pending.assign(m_shape->columns.size(), Value());
  m_changed.assign(m_shape->columns.size(), false);
}

void Recordset::Edit() {
  CheckWritable();
  if (m_load != Load::OneRow) {
    EnsureLoaded();
    // No current record: before the first or past the last.
    if (m_rows.empty() || m_pos == 0 || m_pos > m_rows.size())
      EngineError("No current record in table " + m_table + " of database " + m_conn->path);
  }
  m_edit = EditMode::Editing;
  // Set works on this copy, so CancelUpdate has nothing to restore. Update writes to the row m_pos
  // stands on at that time, so the position must stay put between Edit and Update.
  m_pending = m_rows[m_pos - 1];
  m_changed.assign(m_shape->columns.size(), false);
}

void Recordset::Set(std::string_view column, const Value& value) {
  if (m_edit == EditMode::None) {
    EngineError("Update or CancelUpdate without AddNew or Edit on table " + m_table);
  }
  const std::size_t k = static_cast<std::size_t>(ColumnIndex(column));
  // An error from the conversion leaves both the pending value and its changed mark as they were.
  m_pending[k] = CoerceForWrite(m_shape->columns[k], value, m_table);
  m_changed[k] = true;
}

void Recordset::Update() {
  if (m_edit == EditMode::None) {
    EngineError("Update or CancelUpdate without AddNew or Edit on table " + m_table);
  }
  std::vector<std::size_t> changed;
  for (std::size_t k = 0; k < m_shape->columns.size(); ++k) {
    if (m_changed[k]) changed.push_back(k);
  }
  if (m_edit == EditMode::Adding) {
    // After a missed Seek the new row becomes the current one, as it does
    // for a table in memory.
    if (m_load == Load::Missed) EnsureLoaded();
    std::string sql = "INSERT INTO " + Quote(m_table);
    if (changed.empty()) {
      // SQL has no insert with an empty column list; this form adds a row when nothing was Set.
      sql += " DEFAULT VALUES";
    } else {
      // Two changed columns A and B give ("A", "B") VALUES (?, ?); the values are bound below in
      // the same order.
      std::string names, marks;
      for (std::size_t k : changed) {
        names += (names.empty() ? "" : ", ") + Quote(m_shape->columns[k].name);
        marks += marks.empty() ? "?" : ", ?";
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
    Statement s(*m_conn, sql);
    int i = 0;
    for (std::size_t k : changed) s.Bind(++i, m_pending[k]);
    s.Run();
    // Rows not in memory yet are read with the new one when needed.
    if (m_load == Load::Full) {
      // Read before TouchTable, whose own write to the catalogue could change the connection's
      // last row id.
      m_rowids.push_back(sqlite3_last_insert_rowid(m_conn->handle));
      // Goes to the end whatever the index order; Seek still finds it, since it looks through the
      // rows one by one.
      m_rows.push_back(m_pending);
      // The first row of an empty recordset becomes the current one. Otherwise m_pos stays, and if
      // it stood just past the end, as 4 with three rows, it now means the new row.
      if (m_pos == 0) m_pos = 1;
    }
  } else if (!changed.empty()) {
    std::string sql = "UPDATE " + Quote(m_table) + " SET ";
    for (std::size_t j = 0; j < changed.size(); ++j) {
      sql += (j ? ", " : "") + Quote(m_shape->columns[changed[j]].name) + " = ?";
    }
    sql += " WHERE rowid = ?";
    Statement s(*m_conn, sql);
    int i = 0;
    for (std::size_t k : changed) s.Bind(++i, m_pending[k]);
    // The row id takes the last mark: with two changed columns it is parameter 3.
    s.Bind(++i, Value(m_rowids[m_pos - 1]));
    s.Run();
    // Memory follows the file once the statement has run.
    m_rows[m_pos - 1] = m_pending;
  }
  // An error thrown above skips this, so the edit stays pending for another Update or a
  // CancelUpdate.
  m_edit = EditMode::None;
  m_pending.clear();
  m_changed.clear();
  // Reached also after an Edit in which nothing was Set, so the table counts as written then too.
  if (m_conn->hasCatalog) TouchTable(*m_conn, m_table);
}

void Recordset::CancelUpdate() {
  m_edit = EditMode::None;
  m_pending.clear();
  m_changed.clear();
}

}  // namespace orvane::db
