#include "probedb/db_engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "common/error.h"
#include "common/log.h"
#include "query_db.h"
#include "readable_name.h"
#include "short_busy_timeout.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using db::CompareOp;
using db::Database;
using db::FieldType;
using db::Recordset;
using db::Value;

// A small table with one column of each type and two indexes.
constexpr db::ColumnDef kItemColumns[] = {
    {"Number", FieldType::Integer}, {"Count", FieldType::Long},    {"Ratio", FieldType::Single},
    {"Taken", FieldType::Date},     {"Name", FieldType::Text, 12},
};
constexpr db::IndexDef kItemIndexes[] = {
    {"Item Numbers", "Number", true, true},
    {"Item Names", "Name", false, false},
};
constexpr db::TableDef kItem = {"Item", kItemColumns, kItemIndexes};

std::string ErrorText(const std::function<void()>& run) {
  try {
    run();
  } catch (const OrvaneError& e) {
    return e.Text();
  }
  return "(no error)";
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class DatabaseEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    path = folder.Path("items.MDB");
    Database d = Database::Create(path);
    d.CreateTable(kItem);
  }

  void Add(Database& d, int number, const std::string& name, float ratio = 0.0f) {
    Recordset rs = d.OpenTable("Item");
    rs.AddNew();
    rs.Set("Number", number);
    rs.Set("Name", name);
    rs.Set("Ratio", ratio);
    rs.Update();
  }

  // Every row as text, in insertion order.
  std::vector<std::string> Rows() {
    Database d = Database::Open(path, false, true);
    std::vector<std::string> rows;
    for (Recordset rs = d.OpenTable("Item"); !rs.Eof(); rs.MoveNext()) {
      std::string row;
      for (const auto& c : rs.Columns()) row += rs.GetText(c.name) + "|";
      rows.push_back(row);
    }
    return rows;
  }

  test::TempFolder folder;
  std::string path;
};

// Texts that would change a statement spliced into it.
const char* const kHostileTexts[] = {
    "O'Brien",     "say \"hi\"",  "x'; DROP--", "a;b;c",
    "' OR '1'='1", "DELETE FROM", "50%_off",    "back\\slash",
};

TEST_F(DatabaseEngine, TextWithQuotesSemicolonsAndKeywordsRoundTripsUnchanged) {
  Database d = Database::Open(path, false, false);
  int number = 0;
  for (const char* text : kHostileTexts) Add(d, ++number, text);

  number = 0;
  for (const char* text : kHostileTexts) {
    ++number;
    SCOPED_TRACE(text);
    Recordset found = d.Select("Item", {db::Eq("Name", text)});
    ASSERT_EQ(found.RecordCount(), 1);
    EXPECT_EQ(found.GetText("Name"), text);
    EXPECT_EQ(found.GetInteger("Number"), number);

    Recordset all = d.OpenTable("Item", db::RecordsetType::Snapshot);
    ASSERT_TRUE(all.FindFirst({db::Eq("Name", text)}));
    EXPECT_EQ(all.GetInteger("Number"), number);
  }

  number = 0;
  for (const char* text : kHostileTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(d.Delete("Item", {db::Eq("Name", text)}), 1);
    EXPECT_EQ(d.Count("Item"), static_cast<int64_t>(std::size(kHostileTexts)) - ++number);
  }
  EXPECT_TRUE(d.HasTable("Item"));
}

TEST_F(DatabaseEngine, PrefixMatchTakesWildcardsLiterallyAndIgnoresCase) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "50%_off");
  Add(d, 2, "50 off");
  Add(d, 3, "50x_off");
  Add(d, 4, "Quartz");
  EXPECT_EQ(d.Count("Item", {db::BeginsWith("Name", "50%")}), 1);
  EXPECT_EQ(d.Count("Item", {db::BeginsWith("Name", "50_")}), 0);
  EXPECT_EQ(d.Count("Item", {db::BeginsWith("Name", "50")}), 3);
  EXPECT_EQ(d.Count("Item", {db::BeginsWith("Name", "qua")}), 1);
  Recordset rs = d.OpenTable("Item");
  EXPECT_TRUE(rs.FindFirst({db::BeginsWith("Name", "QUA")}));
  EXPECT_EQ(rs.GetInteger("Number"), 4);
}

TEST_F(DatabaseEngine, TextCriteriaAndNamesIgnoreLetterCase) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "Quartz");
  Recordset rs = d.Select("item", {db::Eq("NAME", "qUARTZ")});
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetText("name"), "Quartz");
  EXPECT_EQ(rs.GetInteger("NUMBER"), 1);

  // Only ASCII letters fold: an accented capital is another letter.
  Add(d, 2, "\xC3\x89mile");  // capital E acute
  EXPECT_EQ(d.Count("Item", {db::Eq("Name", "\xC3\xA9mile")}), 0);
  EXPECT_EQ(d.Count("Item", {db::Eq("Name", "\xC3\x89MILE")}), 1);
  Recordset all = d.OpenTable("Item");
  EXPECT_FALSE(all.FindFirst({db::Eq("Name", "\xC3\xA9mile")}));
  EXPECT_TRUE(all.FindFirst({db::Eq("Name", "\xC3\x89MILE")}));
}

TEST_F(DatabaseEngine, RowsComeInInsertionOrderUnlessOrderedByAColumn) {
  Database d = Database::Open(path, false, false);
  const int numbers[] = {5, 2, 9, 1};
  const char* names[] = {"b", "C", "a", "b"};
  for (int i = 0; i < 4; ++i) Add(d, numbers[i], names[i]);

  auto order = [](Recordset rs) {
    std::vector<int> seen;
    for (; !rs.Eof(); rs.MoveNext()) seen.push_back(rs.GetInteger("Number"));
    return seen;
  };
  EXPECT_EQ(order(d.OpenTable("Item")), (std::vector<int>{5, 2, 9, 1}));
  EXPECT_EQ(order(d.Select("Item", {}, "Number")), (std::vector<int>{1, 2, 5, 9}));
  EXPECT_EQ(
      order(d.Select("Item", {}, "Number", db::RecordsetType::Snapshot, db::SortOrder::Descending)),
      (std::vector<int>{9, 5, 2, 1}));
  // Equal names keep their insertion order; "C" sorts after "b" without case.
  EXPECT_EQ(order(d.Select("Item", {}, "Name")), (std::vector<int>{9, 5, 1, 2}));
  EXPECT_EQ(order(d.Select("Item", {db::Gt("Number", 1), db::Le("Number", 5)})),
            (std::vector<int>{5, 2}));
}

TEST_F(DatabaseEngine, EmptyRecordsetIsBothBeforeTheFirstAndAfterTheLastRow) {
  Database d = Database::Open(path, false, true);
  Recordset rs = d.OpenTable("Item");
  EXPECT_TRUE(rs.Eof());
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_NE(ErrorText([&] { rs.GetText("Name"); }).find("No current record"), std::string::npos);
}

TEST_F(DatabaseEngine, SeekFindsTheRowOfANamedIndex) {
  Database d = Database::Open(path, false, false);
  Add(d, 7, "seven");
  Add(d, 3, "three");
  Recordset rs = d.OpenTable("Item");
  rs.SetIndex("item numbers");
  EXPECT_EQ(rs.GetInteger("Number"), 3);  // index order
  EXPECT_TRUE(rs.Seek(7));
  EXPECT_FALSE(rs.NoMatch());
  EXPECT_EQ(rs.GetText("Name"), "seven");
  EXPECT_FALSE(rs.Seek(99));
  EXPECT_TRUE(rs.NoMatch());
  EXPECT_EQ(ErrorText([&] { rs.SetIndex("No Such Index"); }),
            "Index No Such Index was not found in table Item of database " + path);
}

// A Seek that finds nothing leaves a recordset past its last row whether
// the table was read before it or not; a row added then is the current
// one. A whole number that SQL does not find is not looked for again
// among the rows; a text is, since it compares without case.
TEST_F(DatabaseEngine, AMissedSeekLeavesTheSameRecordsetWhetherOrNotTheTableWasRead) {
  Database d = Database::Open(path, false, false);
  Add(d, 7, "seven");
  Add(d, 3, "three");
  for (const bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst ? "table read before the Seek" : "table not read");
    Recordset rs = d.OpenTable("Item");
    rs.SetIndex("Item Numbers");
    // The second pass finds the row the first one added.
    const int32_t rows = readFirst ? 3 : 2;
    if (readFirst) {
      EXPECT_EQ(rs.RecordCount(), rows);
    }
    EXPECT_FALSE(rs.Seek(5));
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_TRUE(rs.Eof());
    EXPECT_FALSE(rs.Bof());
    EXPECT_NE(ErrorText([&] { rs.GetText("Name"); }).find("No current record"),
              std::string::npos);
    EXPECT_EQ(rs.RecordCount(), rows);
    rs.AddNew();
    rs.Set("Number", readFirst ? 8 : 9);
    rs.Update();
    EXPECT_EQ(rs.GetInteger("Number"), readFirst ? 8 : 9);
    EXPECT_EQ(rs.RecordCount(), rows + 1);
  }
  for (const bool readFirst : {false, true}) {
    Recordset rs = d.OpenTable("Item");
    if (readFirst) rs.MoveLast();
    rs.SetIndex("Item Numbers");
    EXPECT_FALSE(rs.Seek(5));
    rs.SetIndex("Item Numbers");
    EXPECT_EQ(rs.GetInteger("Number"), 3) << "a new index starts at the first row";
    EXPECT_FALSE(rs.Seek(5));
    EXPECT_TRUE(rs.Seek(7));
    EXPECT_EQ(rs.GetText("Name"), "seven");
    rs.SetIndex("Item Names");
    EXPECT_TRUE(rs.Seek("THREE"));
    EXPECT_EQ(rs.GetInteger("Number"), 3);
  }
}

// The names of a file's indexes are kept in the engine's catalogue: a file
// whose catalogue is gone (dropped by another program) says so when an
// index is asked for, read-only or not, rather than that the index is
// missing; so does a file another program made without one.
TEST_F(DatabaseEngine, AnIndexOfAFileWithoutItsCatalogueNamesTheLostCatalogue) {
  ASSERT_EQ(test::ExecDirect(path, "DROP TABLE orvane_catalog"), SQLITE_OK);
  const std::string bare = folder.Path("bare.MDB");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(bare.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "CREATE TABLE Item (Number SMALLINT);"
                         "CREATE UNIQUE INDEX \"Item_Item Numbers\" ON Item (Number)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  for (const std::string& file : {path, bare}) {
    for (const bool readOnly : {true, false}) {
      Database d = Database::Open(file, false, readOnly);
      Recordset rs = d.OpenTable("Item");
      EXPECT_EQ(ErrorText([&] { rs.SetIndex("Item Numbers"); }),
                "Database " + file +
                    " lacks the table orvane_catalog that names its indexes (it is damaged, or "
                    "was not written by this program): index Item Numbers of table Item cannot "
                    "be found");
    }
  }
}

TEST_F(DatabaseEngine, SeekThenMoveNextGoesOnInIndexOrder) {
  Database d = Database::Open(path, false, false);
  Add(d, 5, "e");
  Add(d, 3, "c");
  Add(d, 9, "i");
  Add(d, 4, "d");
  Recordset rs = d.OpenTable("Item");
  rs.SetIndex("Item Numbers");
  ASSERT_TRUE(rs.Seek(4));
  EXPECT_EQ(rs.GetText("Name"), "d");
  rs.MoveNext();
  EXPECT_EQ(rs.GetInteger("Number"), 5);
  rs.MoveNext();
  EXPECT_EQ(rs.GetInteger("Number"), 9);
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.RecordCount(), 4);
}

TEST_F(DatabaseEngine, ARowFoundBySeekCanBeEditedAndTheTableGrowsByAddNew) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "one");
  Add(d, 2, "two");
  Recordset rs = d.OpenTable("Item");
  rs.SetIndex("Item Numbers");
  ASSERT_TRUE(rs.Seek(2));
  rs.Edit();
  rs.Set("Name", "deux");
  rs.Update();
  EXPECT_EQ(rs.GetText("Name"), "deux");
  rs.AddNew();
  rs.Set("Number", 3);
  rs.Update();
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(rs.GetInteger("Number"), 2);  // adding a row does not move the position

  Recordset fresh = d.OpenTable("Item");
  fresh.AddNew();  // on a table not read yet
  fresh.Set("Number", 4);
  fresh.Update();
  EXPECT_EQ(fresh.RecordCount(), 4);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1||0||one|", "2||0||deux|", "3|||||", "4|||||"}));
}

TEST_F(DatabaseEngine, TextIndexOrderIsTheSameWhetherTheTableWasReadBeforeOrAfter) {
  Database d = Database::Open(path, false, false);
  int number = 0;
  for (const char* name : {"b_", "B", "ba", "_a", "a", "[x", "Z"}) Add(d, ++number, name);
  auto names = [](Recordset& rs) {
    std::vector<std::string> seen;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) seen.push_back(rs.GetText("Name"));
    return seen;
  };
  Recordset unread = d.OpenTable("Item");
  unread.SetIndex("Item Names");  // ordered by the engine
  Recordset read = d.OpenTable("Item");
  read.MoveLast();
  read.SetIndex("Item Names");  // ordered in memory
  const std::vector<std::string> expected = {"[x", "_a", "a", "B", "b_", "ba", "Z"};
  EXPECT_EQ(names(unread), expected);
  EXPECT_EQ(names(read), expected);
}

TEST_F(DatabaseEngine, FindNextVisitsMatchingRowsInRecordsetOrder) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "a", 1.0f);
  Add(d, 2, "b", 2.0f);
  Add(d, 3, "a", 3.0f);
  Add(d, 4, "a", 4.0f);
  Recordset rs = d.OpenTable("Item", db::RecordsetType::Snapshot);
  const db::Criteria key = {db::Eq("Name", "A"), db::Ne("Number", 3)};
  std::vector<int> seen;
  for (bool found = rs.FindFirst(key); found; found = rs.FindNext(key)) {
    seen.push_back(rs.GetInteger("Number"));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 4}));
  EXPECT_TRUE(rs.NoMatch());
}

TEST_F(DatabaseEngine, NullTextReadsEmptyAndNullNumberIsInvalidUseOfNull) {
  Database d = Database::Open(path, false, false);
  Recordset rs = d.OpenTable("Item");
  rs.AddNew();
  rs.Set("Number", 1);
  rs.Update();
  rs = d.OpenTable("Item");
  EXPECT_EQ(rs.GetText("Name"), "");
  EXPECT_TRUE(rs.IsNull("Count"));
  EXPECT_EQ(ErrorText([&] { rs.GetInteger("Count"); }), "Invalid use of Null");
  EXPECT_EQ(ErrorText([&] { rs.GetLong("Count"); }), "Invalid use of Null");
  EXPECT_EQ(ErrorText([&] { rs.GetSingle("Ratio"); }), "Invalid use of Null");
  EXPECT_EQ(ErrorText([&] { rs.GetDate("Taken"); }), "Invalid use of Null");
}

struct WriteCase {
  const char* column;
  Value value;
  const char* error;  // "" when the value is accepted
};

TEST_F(DatabaseEngine, WritesCheckRangesAndWidthsOfTheColumnTypes) {
  const WriteCase cases[] = {
      {"Number", Value(32767), ""},
      {"Number", Value(-32768), ""},
      {"Number", Value(32768), "Overflow"},
      {"Number", Value(-32769), "Overflow"},
      {"Number", Value(32767.5), "Overflow"},  // rounds to 32768
      {"Count", Value(int64_t{2147483647}), ""},
      {"Count", Value(int64_t{2147483648}), "Overflow"},
      {"Ratio", Value(3.4e38), ""},
      {"Ratio", Value(1e39), "Overflow"},
      {"Number", Value("12"), ""},
      {"Number", Value("twelve"), "Type mismatch"},
      {"Name", Value("123456789012"), ""},
      {"Name", Value("1234567890123"),
       "The text for column Name of table Item is longer than its 12 characters"},
      {"Name",
       Value("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
             "\xC3\xA9\xC3\xA9\xC3\xA9"),
       ""},  // twelve characters of two bytes each
      {"Name", Value(""), ""},
  };
  Database d = Database::Open(path, false, false);
  Recordset rs = d.OpenTable("Item");
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(std::string(c.column));
    rs.AddNew();
    EXPECT_EQ(ErrorText([&] { rs.Set(c.column, c.value); }),
              *c.error ? std::string(c.error) : "(no error)");
    rs.CancelUpdate();
  }
}

TEST_F(DatabaseEngine, RealValueReadIntoAnIntegerRoundsHalfToEven) {
  Database d = Database::Open(path, false, false);
  const float ratios[] = {2.5f, 3.5f, -2.5f, 40000.0f};
  int number = 0;
  for (float r : ratios) Add(d, ++number, "r", r);
  Recordset rs = d.OpenTable("Item");
  EXPECT_EQ(rs.GetInteger("Ratio"), 2);
  rs.MoveNext();
  EXPECT_EQ(rs.GetInteger("Ratio"), 4);
  rs.MoveNext();
  EXPECT_EQ(rs.GetInteger("Ratio"), -2);
  rs.MoveNext();
  EXPECT_EQ(ErrorText([&] { rs.GetInteger("Ratio"); }), "Overflow");
  EXPECT_EQ(rs.GetLong("Ratio"), 40000);
}

TEST_F(DatabaseEngine, SingleColumnsStoreAndCompareAs32BitFloats) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "takeoff", 40.1f);
  Recordset rs = d.Select("Item", {db::Eq("Ratio", 40.1)});  // a 64-bit 40.1
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetSingle("Ratio"), 40.1f);
  EXPECT_EQ(rs.GetText("Ratio"), "40.1");
  EXPECT_TRUE(rs.FindFirst({db::Eq("Ratio", 40.1)}));
}

TEST_F(DatabaseEngine, EditChangesOnlyTheCurrentRow) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "one");
  Add(d, 2, "two");
  Recordset rs = d.Select("Item", {db::Eq("Number", 2)});
  rs.Edit();
  rs.Set("Name", "deux");
  rs.Update();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1||0||one|", "2||0||deux|"}));
}

TEST_F(DatabaseEngine, PrimaryAndUniqueIndexesRefuseRepeatedKeys) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "one");
  EXPECT_EQ(ErrorText([&] { Add(d, 1, "again"); }),
            "Database " + path + " refused the change: UNIQUE constraint failed: Item.Number");
  Recordset rs = d.OpenTable("Item");
  rs.AddNew();
  rs.Set("Name", "no number");
  EXPECT_NE(ErrorText([&] { rs.Update(); }).find("NOT NULL"), std::string::npos);
  EXPECT_EQ(d.Count("Item"), 1);
}

// The recordset remembers the columns it was asked for: the same buffer
// holding one name after another, in any letter case, still reads each
// name's own column on every row, and a name never asked for before is
// still refused.
TEST_F(DatabaseEngine, ColumnsAskedForAgainByAReusedBufferReadTheirOwnValues) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "one", 1.5f);
  Add(d, 2, "two", 2.5f);
  Recordset rs = d.OpenTable("Item");
  std::string name;
  for (int row = 1; !rs.Eof(); rs.MoveNext(), ++row) {
    const std::string number = std::to_string(row);
    const std::string text = row == 1 ? "one" : "two";
    const std::string ratio = row == 1 ? "1.5" : "2.5";
    const std::pair<const char*, std::string> asked[] = {{"Ratio", ratio}, {"Number", number},
                                                         {"NAME", text},   {"ratio", ratio},
                                                         {"Name", text},   {"number", number}};
    for (const auto& [column, expected] : asked) {
      name = column;
      EXPECT_EQ(rs.GetText(name), expected) << column << " on row " << row;
    }
    name = "Nam";
    EXPECT_EQ(ErrorText([&] { rs.GetText(name); }),
              "Column Nam was not found in table Item of database " + path);
  }
}

TEST_F(DatabaseEngine, UnknownTablesAndColumnsAreErrorsNamingTheFile) {
  Database d = Database::Open(path, false, true);
  EXPECT_EQ(ErrorText([&] { d.OpenTable("Nothing"); }),
            "Table Nothing was not found in database " + path);
  EXPECT_EQ(ErrorText([&] { d.Select("Item", {db::Eq("Colour", 1)}); }),
            "Column Colour was not found in table Item of database " + path);
  EXPECT_EQ(ErrorText([&] { d.OpenTable("orvane_catalog"); }),
            "Table orvane_catalog was not found in database " + path);
  // A name is looked up as a value, never spliced into the statement.
  EXPECT_EQ(ErrorText([&] { d.OpenTable("Item\"; DROP TABLE Item; --"); }),
            "Table Item\"; DROP TABLE Item; -- was not found in database " + path);
  EXPECT_TRUE(d.HasTable("Item"));
}

// Another program's table whose column has a name this engine cannot quote:
// its rows are refused when they are read, in a read scope as outside one,
// while counting them and listing the columns still work.
TEST_F(DatabaseEngine, AColumnNameThatCannotBeQuotedIsRefusedWhenTheRowsAreRead) {
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE Odd (Number SMALLINT, \"Odd-Name\" SMALLINT);"
                           " INSERT INTO Odd VALUES (1, 2)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
  }
  for (const bool scoped : {false, true}) {
    std::optional<db::ReadScope> read;
    if (scoped) read.emplace();
    Database d = Database::Open(path, false, true);
    EXPECT_EQ(d.Count("Odd"), 1) << scoped;
    EXPECT_EQ(d.Columns("Odd").size(), 2u) << scoped;
    EXPECT_EQ(ErrorText([&] { d.Select("Odd", {db::Eq("Number", 1)}); }), "Invalid name 'Odd-Name'")
        << scoped;
    EXPECT_EQ(ErrorText([&] { d.OpenTable("Odd").RecordCount(); }), "Invalid name 'Odd-Name'")
        << scoped;
    EXPECT_EQ(d.Count("Odd"), 1) << scoped;
  }
}

TEST_F(DatabaseEngine, ReadOnlyOpenCannotChangeTheFile) {
  {
    Database d = Database::Open(path, false, false);
    Add(d, 1, "one");
  }
  const std::string before = FileBytes(path);
  Database d = Database::Open(path, false, true);
  const std::string refusal = "is open read-only and cannot be changed";
  Recordset rs = d.OpenTable("Item");
  EXPECT_NE(ErrorText([&] { rs.AddNew(); }).find(refusal), std::string::npos);
  EXPECT_NE(ErrorText([&] { rs.Edit(); }).find(refusal), std::string::npos);
  EXPECT_NE(ErrorText([&] { d.Delete("Item", {}); }).find(refusal), std::string::npos);
  EXPECT_NE(ErrorText([&] { d.CreateTable(kItem); }).find(refusal), std::string::npos);
  d.Close();
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(DatabaseEngine, SnapshotsAreReadOnly) {
  Database d = Database::Open(path, false, false);
  Add(d, 1, "one");
  Recordset rs = d.OpenTable("Item", db::RecordsetType::Snapshot);
  EXPECT_NE(ErrorText([&] { rs.Edit(); }).find("read-only"), std::string::npos);
}

TEST_F(DatabaseEngine, MissingForeignAndLockedFilesGiveErrorsNamingThePath) {
  const std::string missing = folder.Path("missing.MDB");
  EXPECT_EQ(ErrorText([&] { Database::Open(missing, false, true); }), "File not found: " + missing);

  const std::string text = folder.Path("notes.MDB");
  std::ofstream(text) << "These are the notes of a run, not a database file at all.\n"
                      << std::string(200, 'x');
  EXPECT_EQ(ErrorText([&] { Database::Open(text, false, true); }),
            "File " + text + " is not a database");

  const std::string empty = folder.Path("empty.MDB");
  std::ofstream{empty};
  EXPECT_EQ(ErrorText([&] { Database::Open(empty, false, false); }),
            "File " + empty + " is not a database");

  // Within one process nobody releases the lock during the wait.
  const test::ShortBusyTimeout shortWait(100);
  const std::string locked = "Database " + path + " is locked by another user or program";
  {
    Database writer = Database::Open(path, true, false);
    EXPECT_EQ(ErrorText([&] { Database::Open(path, false, true); }).rfind(locked, 0), 0u);
  }
  {
    Database reader = Database::Open(path, true, true);
    Database other = Database::Open(path, false, false);
    EXPECT_EQ(ErrorText([&] { Add(other, 1, "one"); }).rfind(locked, 0), 0u);
  }
  Database afterwards = Database::Open(path, true, false);
  Add(afterwards, 1, "one");
}

// The probe databases of other programs are Jet databases: their first page
// begins with the bytes 0, 1, 0, 0 and "Standard Jet DB" (or "Standard ACE
// DB" in the later version of the format), then the version and a page of
// 2048 or 4096 bytes. Such a file is named as one, which this program does
// not read; a file that only looks like one at a glance is not a database.
TEST_F(DatabaseEngine, AJetDatabaseIsNamedAsOneThatThisProgramDoesNotRead) {
  const std::string jet =
      " is a Jet database, which this program does not read: it reads runs in "
      "its own SQLite format only";
  const struct {
    std::string head;
    std::size_t page;
    const char* said;  // after "File " and the path
  } cases[] = {
      {std::string("\0\1\0\0Standard Jet DB\0\0\0\0\0", 24), 2048, jet.c_str()},
      {std::string("\0\1\0\0Standard ACE DB\0\2\0\0\0", 24), 4096, jet.c_str()},
      {std::string("Standard Jet DB\0", 16), 2048, " is not a database"},
      {std::string("\0\1\0\0Standard Jet", 16), 2048, " is not a database"},
      {std::string("\0\1\0\0standard jet db\0", 20), 2048, " is not a database"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = folder.Path("other" + std::to_string(++n) + ".MDB");
    std::string bytes = c.head;
    bytes.resize(c.page, '\0');
    std::ofstream(file, std::ios::binary) << bytes;
    for (const bool readOnly : {true, false}) {
      for (const bool exclusive : {false, true}) {
        EXPECT_EQ(ErrorText([&] { Database::Open(file, exclusive, readOnly); }),
                  "File " + file + c.said)
            << n << readOnly << exclusive;
      }
    }
  }
}

TEST_F(DatabaseEngine, CreateRefusesAnExistingFileAndLeavesItAlone) {
  const std::string before = FileBytes(path);
  EXPECT_EQ(ErrorText([&] { Database::Create(path); }), "Database " + path + " already exists");
  EXPECT_EQ(FileBytes(path), before);
}

// A child process begins a write big enough to reach the file before its
// commit and is ended before it commits, as by a crash: the file is changed
// and its journal beside it holds the pages to put back.
void InterruptedWrite(const std::string& path) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // A cache of a few pages spills the change into the file early.
    sqlite3_exec(h, "PRAGMA cache_size = 2; BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_exec(h,
                 "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 301) "
                 "INSERT INTO Item (Number, Name) SELECT i, hex(randomblob(200)) FROM n",
                 nullptr, nullptr, nullptr);
    _exit(0);  // no commit, no rollback, no close
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

TEST_F(DatabaseEngine, EveryOpenRollsBackAWriteCutOffBeforeItsCommit) {
  for (const bool readOnly : {true, false}) {
    for (const bool exclusive : {true, false}) {
      const std::string file = folder.Path("cut.MDB");
      std::filesystem::remove(file);
      {
        Database d = Database::Create(file);
        d.CreateTable(kItem);
        Add(d, 1, "one");
      }
      InterruptedWrite(file);
      ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
      Log().LogBuffer.clear();
      Database d = Database::Open(file, exclusive, readOnly);
      EXPECT_EQ(d.Count("Item"), 1) << readOnly << exclusive;
      EXPECT_EQ(d.OpenTable("Item").GetText("Name"), "one");
      EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
      EXPECT_NE(Log().LogBuffer.find("An interrupted write to " + file +
                                     " was undone: the database is opened as of its last "
                                     "completed write"),
                std::string::npos)
          << Log().LogBuffer;
      d.Close();
      // A clean file opens without a word.
      Log().LogBuffer.clear();
      Database::Open(file, exclusive, readOnly).Close();
      EXPECT_EQ(Log().LogBuffer, "");
    }
  }
}

// What Open says in a process of the user "nobody", which cannot write
// what root's processes made; as another user the test runs in itself.
std::string OpenedByAnotherUser(const std::string& file, bool exclusive, bool readOnly) {
  int out[2];
  if (pipe(out) != 0) return "(no pipe)";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    std::string said = "(no error)";
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      said = "(cannot become another user)";
    } else {
      said = ErrorText([&] { Database::Open(file, exclusive, readOnly); });
    }
    const ssize_t written = write(out[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return said;
}

// A write cut off before its commit must be rolled back before the file can
// be read, and that needs the file and its folder writable (the journal is
// removed from the folder): without, the refusal says so and names the
// file, for every kind of open, and the file is read once they are.
TEST_F(DatabaseEngine, AnInterruptedWriteInAFolderThatCannotBeWrittenSaysWhatItNeeds) {
  const std::string sub = folder.Path("read-only");
  std::filesystem::create_directory(sub);
  const std::string file = sub + "/cut.MDB";
  {
    Database d = Database::Create(file);
    d.CreateTable(kItem);
    Add(d, 1, "one");
  }
  InterruptedWrite(file);
  ASSERT_TRUE(std::filesystem::exists(file + "-journal"));
  using std::filesystem::perms;
  std::filesystem::permissions(folder.Folder(), perms::owner_all | perms::group_read |
                                                    perms::group_exec | perms::others_read |
                                                    perms::others_exec);
  std::filesystem::permissions(sub, perms::owner_read | perms::owner_exec | perms::group_read |
                                        perms::group_exec | perms::others_read |
                                        perms::others_exec);
  std::filesystem::permissions(file, perms::owner_read | perms::group_read | perms::others_read);
  const std::string expected =
      "Database " + file +
      " cannot be read until an interrupted write to it is rolled back, which needs the folder " +
      sub + " and the file to be writable (the journal " + file +
      "-journal holds what the write changed)";
  for (const bool readOnly : {true, false}) {
    for (const bool exclusive : {true, false}) {
      const std::string said = OpenedByAnotherUser(file, exclusive, readOnly);
      if (said == "(cannot become another user)") GTEST_SKIP() << said;
      EXPECT_EQ(said, expected) << readOnly << exclusive;
    }
  }
  std::filesystem::permissions(sub, perms::owner_all);
  std::filesystem::permissions(file, perms::owner_read | perms::owner_write);
  EXPECT_EQ(Database::Open(file, false, true).Count("Item"), 1);
  EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
}

// Another program may store a text longer than its column's width (SQLite
// does not enforce it): it reads cut to the width, in characters.
TEST_F(DatabaseEngine, TextsLongerThanTheirColumnReadCutToItsWidth) {
  ASSERT_EQ(
      test::ExecDirect(
          path,
          "INSERT INTO Item (Number, Name) VALUES (1, replace(hex(zeroblob(500000)), '0', 'x'));"
          "INSERT INTO Item (Number, Name) VALUES (2, 'Fe\u2082O\u2083 h\u00e4matit');"
          "INSERT INTO Item (Number, Name) VALUES (3, 'twelve chars')"),
      SQLITE_OK);
  Database d = Database::Open(path, false, true);
  Recordset rs = d.Select("Item", {}, "Number");
  EXPECT_EQ(rs.GetText("Name"), std::string(12, 'x'));
  rs.MoveNext();
  // Twelve characters of a UTF-8 text, whatever their bytes.
  EXPECT_EQ(rs.GetText("Name"), "Fe\u2082O\u2083 h\u00e4mati");
  rs.MoveNext();
  EXPECT_EQ(rs.GetText("Name"), "twelve chars");
  // A Seek reads the row it finds the same way.
  Recordset table = d.OpenTable("Item");
  table.SetIndex("Item Numbers");
  ASSERT_TRUE(table.Seek(1));
  EXPECT_EQ(table.GetText("Name"), std::string(12, 'x'));
}

TEST_F(DatabaseEngine, ValuesInTheFileThatDoNotFitTheirTypeAreOverflows) {
  ASSERT_EQ(test::ExecDirect(path,
                             "CREATE TABLE Wide (Name VARCHAR(99999999999999999999));"
                             "INSERT INTO Item (Number, Ratio, Taken) VALUES (1, 1e300, 9e999)"),
            SQLITE_OK);  // 9e999 is stored as infinity
  Database d = Database::Open(path, false, true);
  EXPECT_EQ(ErrorText([&] { d.Columns("Wide"); }), "Overflow");
  Recordset rs = d.OpenTable("Item");
  EXPECT_EQ(ErrorText([&] { rs.GetSingle("Ratio"); }), "Overflow");
  EXPECT_EQ(ErrorText([&] { rs.GetText("Ratio"); }), "Overflow");
  EXPECT_EQ(ErrorText([&] { rs.GetLong("Ratio"); }), "Overflow");
  EXPECT_EQ(ErrorText([&] { rs.GetDate("Taken"); }), "Overflow");
  EXPECT_EQ(ErrorText([&] { db::DayNumberText(1e300); }), "Overflow");
  EXPECT_EQ(ErrorText([&] { db::DayNumberText(std::nan("")); }), "Overflow");
}

TEST_F(DatabaseEngine, CompactInPlaceReplacesTheFileOnlyByACompleteCopy) {
  // Rows that fill a few hundred pages, all but one then deleted.
  ASSERT_EQ(test::ExecDirect(path,
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 2000) INSERT INTO Item (Number, Name) "
                             "SELECT i, hex(randomblob(100)) FROM n; "
                             "DELETE FROM Item WHERE Number > 1"),
            SQLITE_OK);
  const auto size = std::filesystem::file_size(path);
  // A copy that cannot be written (its folder is missing): the file stays.
  const std::string bytes = FileBytes(path);
  const std::string nowhere = folder.Path("missing/copy");
  EXPECT_NE(ErrorText([&] { Database::CompactInPlace(path, nowhere); }), "(no error)");
  EXPECT_TRUE(FileBytes(path) == bytes);
  // A copy already there is refused.
  const std::string scratch = path + ".compacting";
  std::ofstream(scratch) << "x";
  EXPECT_EQ(ErrorText([&] { Database::CompactInPlace(path, scratch); }),
            "Database " + scratch + " already exists");
  EXPECT_TRUE(FileBytes(path) == bytes);
  std::filesystem::remove(scratch);

  Database::CompactInPlace(path, scratch);
  EXPECT_FALSE(std::filesystem::exists(scratch));
  EXPECT_LT(std::filesystem::file_size(path), size);
  Database c = Database::Open(path, false, true);
  EXPECT_EQ(c.Count("Item"), 1);
}

TEST_F(DatabaseEngine, CompactWritesACopyWithEveryRow) {
  {
    Database d = Database::Open(path, false, false);
    Add(d, 1, "one");
    Add(d, 2, "two");
    d.Delete("Item", {db::Eq("Number", 1)});
  }
  const std::string copy = folder.Path("copy.MDB");
  Database::Compact(path, copy);
  Database c = Database::Open(copy, false, true);
  Recordset rs = c.OpenTable("Item");
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetText("Name"), "two");
  EXPECT_EQ(ErrorText([&] { Database::Compact(path, copy); }),
            "Database " + copy + " already exists");
}

// A relative path is a file in the current folder, whatever it spells:
// SQLite would take "file:..." as a URI (whose options can open another file,
// or none) and ":memory:" as a database that never reaches the disk. Each
// name is created, written, read, compacted and compacted in place as the
// file of that name, beside a decoy named as SQLite would read the name.
struct SpecialName {
  std::string name;
  std::string decoy;  // the file SQLite would open instead ("" for none)
};
void PrintTo(const SpecialName& n, std::ostream* os) { *os << n.name; }

class SpecialNames : public ::testing::TestWithParam<SpecialName> {
 protected:
  void SetUp() override {
    saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Folder());
  }
  void TearDown() override { std::filesystem::current_path(saved); }
  // Makes the decoy, the file SQLite would read the name as; its bytes ("" for none).
  std::string MakeDecoy() {
    const std::string decoy = GetParam().decoy;
    if (decoy.empty()) return "";
    Database d = Database::Create(folder.Path(decoy));
    d.CreateTable(kItem);
    d.Close();
    return FileBytes(folder.Path(decoy));
  }
  test::TempFolder folder;
  std::filesystem::path saved;
};

TEST_P(SpecialNames, AreFilesInTheCurrentFolderForReadingAndWriting) {
  const std::string name = GetParam().name;
  const std::string decoy = GetParam().decoy;
  const std::string decoyBytes = MakeDecoy();
  const auto addRow = [](Database& d, int number) {
    Recordset rs = d.OpenTable("Item");
    rs.AddNew();
    rs.Set("Number", number);
    rs.Update();
  };
  {
    Database d = Database::Create(name);
    d.CreateTable(kItem);
    addRow(d, 1);
  }
  ASSERT_TRUE(std::filesystem::exists(folder.Path(name)));
  {
    Database d = Database::Open(name, true, false);
    addRow(d, 2);
  }
  for (const bool exclusive : {false, true}) {
    Database d = Database::Open(name, exclusive, true);
    EXPECT_EQ(d.Count("Item"), 2);
  }
  Database::Compact(name, name + ".copy");
  EXPECT_EQ(Database::Open(name + ".copy", false, true).Count("Item"), 2);
  Database::CompactInPlace(name, name + ".compacting");
  EXPECT_EQ(Database::Open(name, false, true).Count("Item"), 2);
  EXPECT_FALSE(std::filesystem::exists(folder.Path(name + ".compacting")));
  if (!decoy.empty()) {
    EXPECT_TRUE(FileBytes(folder.Path(decoy)) == decoyBytes);
  }
}

// A write to such a file cut off before its commit is rolled back in that
// file, not in the one SQLite would read the name as.
TEST_P(SpecialNames, AnInterruptedWriteIsRolledBackInTheFileOfTheName) {
  const std::string name = GetParam().name;
  const std::string decoy = GetParam().decoy;
  const std::string decoyBytes = MakeDecoy();
  {
    Database d = Database::Create(name);
    d.CreateTable(kItem);
    Recordset rs = d.OpenTable("Item");
    rs.AddNew();
    rs.Set("Number", 1);
    rs.Update();
  }
  InterruptedWrite(folder.Path(name));
  ASSERT_TRUE(std::filesystem::exists(folder.Path(name + "-journal")));
  EXPECT_EQ(Database::Open(name, false, true).Count("Item"), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.Path(name + "-journal")));
  if (!decoy.empty()) {
    EXPECT_TRUE(FileBytes(folder.Path(decoy)) == decoyBytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialNames,
                         ::testing::Values(SpecialName{"file:x.MDB", "x.MDB"},
                                           SpecialName{":memory:", ""},
                                           SpecialName{"file:y.MDB?mode=memory", "y.MDB"},
                                           SpecialName{"file:z.MDB?vfs=unix-none", "z.MDB"}),
                         test::NameBy([](const SpecialName& n) { return n.name; }));

TEST_F(DatabaseEngine, TablesCarryCreationAndLastWriteDates) {
  Database d = Database::Open(path, false, false);
  const auto created = d.DateCreated("Item");
  ASSERT_TRUE(created.has_value());
  Add(d, 1, "one");
  const auto updated = d.LastUpdated("Item");
  ASSERT_TRUE(updated.has_value());
  EXPECT_GE(*updated, *created);
}

TEST_F(DatabaseEngine, AWrittenFileCanCarryTheDatesItWasWrittenFor) {
  {
    Database d = Database::Open(path, false, false);
    // 2026-12-15 09:00 and 17:00 are days 46371.375 and 46371.7083.
    EXPECT_TRUE(d.SetTableDates("Item", 46371.375, 46371.0 + 17.0 / 24));
    EXPECT_NE(ErrorText([&] {
                d.SetTableDates("NoSuchTable", 1, 2);
              }).find("Table NoSuchTable was not found"),
              std::string::npos);
  }
  Database d = Database::Open(path, false, true);
  EXPECT_EQ(d.DateCreated("Item"), 46371.375);
  EXPECT_EQ(d.LastUpdated("Item"), 46371.0 + 17.0 / 24);
  EXPECT_EQ(ErrorText([&] { d.SetTableDates("Item", 1, 2); }),
            ErrorText([&] { d.Delete("Item", {}); }))
      << "a read-only file is refused as every write is";
}

TEST(DayNumberText, WritesTheCivilDateAndTime) {
  EXPECT_EQ(db::DayNumberText(0.0), "1899-12-30 00:00:00");
  EXPECT_EQ(db::DayNumberText(2.0), "1900-01-01 00:00:00");
  EXPECT_EQ(db::DayNumberText(25569.5), "1970-01-01 12:00:00");
  EXPECT_EQ(db::DayNumberText(36526.75), "2000-01-01 18:00:00");
  EXPECT_EQ(db::DayNumberText(45000.0), "2023-03-15 00:00:00");  // a published day serial
}

TEST(DayNumberText, ADayOutsideTheYears100To9999IsAnOverflow) {
  // The first and last day serials of the calendar: 100-01-01 and 9999-12-31.
  EXPECT_EQ(db::DayNumberText(-657434.0), "0100-01-01 00:00:00");
  EXPECT_EQ(db::DayNumberText(2958465.5), "9999-12-31 12:00:00");
  for (double day : {2958466.0, -657435.0, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    try {
      db::DayNumberText(day);
      ADD_FAILURE() << day;
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Text(), "Overflow") << day;
    }
  }
}

}  // namespace
}  // namespace orvane
