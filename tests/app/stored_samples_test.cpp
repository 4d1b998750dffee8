// "Plot Data" takes the run as it is stored when it starts. While the run
// is open another program (the sqlite3 shell, a second process) stores a
// standard, deletes one, or stores one measured under a condition the list
// does not hold: the next plot is the plot a fresh open of the run as
// stored gives, the element-condition list is that open's, and the
// condition chosen stays chosen wherever the list still holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/analyze_line.h"
#include "analysis/update_arrays.h"
#include "app/orvane.h"
#include "app/orvane_main.h"
#include "common/log.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "physics/alpha_factors.h"
#include "probedb/standard_db.h"
#include "query_db.h"
#include "readable_name.h"
#include "recording_graph.h"
#include "startup/startup.h"

namespace orvane::test {
namespace {

// The demo run's first set of the microcline standard (KAlSi3O8): three
// good lines of K, Al, Si and O.
constexpr int kMicrocline = 23;
// The row after the demo run's last.
constexpr int kNewRow = 76;

// The statements that copy sample row `from` with its channels, lines and
// counts to row `to` as set `set`, its lines numbered after every line of
// the run; kv, when not empty, the beam energy of the copy and its
// channels.
std::string CopyRow(int from, int to, int set, const std::string& kv = "") {
  const std::string f = std::to_string(from), t = std::to_string(to);
  std::string sql = "BEGIN; CREATE TEMP TABLE s AS SELECT * FROM Sample WHERE RowOrder = " + f +
                    "; UPDATE s SET RowOrder = " + t + ", Sets = " + std::to_string(set) +
                    (kv.empty() ? "" : ", KiloVolts = " + kv) + "; INSERT INTO Sample SELECT * FROM s;";
  sql += " CREATE TEMP TABLE e AS SELECT * FROM Element WHERE ElementToRow = " + f +
         "; UPDATE e SET ElementToRow = " + t + (kv.empty() ? "" : ", KilovoltsArray = " + kv) +
         "; INSERT INTO Element SELECT * FROM e;";
  sql += " CREATE TEMP TABLE l AS SELECT * FROM Line WHERE LineToRow = " + f +
         "; UPDATE l SET LineToRow = " + t +
         ", Number = Number + (SELECT MAX(Number) FROM Line); INSERT INTO Line SELECT * FROM l;";
  sql += " CREATE TEMP TABLE c AS SELECT * FROM Count WHERE CountToRow = " + f +
         "; UPDATE c SET CountToRow = " + t + "; INSERT INTO Count SELECT * FROM c; COMMIT;";
  return sql;
}

// The statements that delete the sample rows the selection gives, with
// their channels, lines and counts.
std::string DeleteRows(const std::string& rows) {
  std::string sql = "BEGIN; CREATE TEMP TABLE gone AS " + rows + ";";
  for (const char* key : {"Element WHERE ElementToRow", "Line WHERE LineToRow",
                          "Count WHERE CountToRow", "Sample WHERE RowOrder"})
    sql += std::string(" DELETE FROM ") + key + " IN (SELECT * FROM gone);";
  return sql + " COMMIT;";
}

// Every standard row that measures magnesium: the first condition of the
// demo's list goes with them.
const std::string kMagnesiumRows =
    "SELECT RowOrder FROM Sample WHERE Types = 1 AND RowOrder IN (SELECT ElementToRow FROM "
    "Element WHERE Symbol = 'Mg')";

using Points = std::vector<std::tuple<float, float, std::string>>;
Points PointsOf(const RecordingGraph& g) {
  Points points;
  for (const GraphPoint& p : g.points) points.emplace_back(p.x, p.y, p.label);
  return points;
}

struct StoredChange {
  const char* what;
  const char* condition;  // chosen before the change
  std::string sql;        // the other program's statements on the run
  // The condition chosen after it: the same one, or none when no standard
  // measures it any more (the plot then names it).
  bool kept = true;
};
void PrintTo(const StoredChange& c, std::ostream* os) { *os << c.what; }

class StoredSamplesRun : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(program + "DEMO.MDB")) << "written by the build";
    StandardDb().StandardDataFile = program + kStandardDatabaseName;
    StandardGetMDBIndex();
    run = folder.Path("DEMO.MDB");
    std::filesystem::copy_file(program + "DEMO.MDB", run);
    OrvaneOpenFile(state, run);
    OrvaneLoad(state);
  }

  static void Choose(OrvaneState& s, const std::string& condition) {
    s.ComboIndex = -1;
    for (std::size_t k = 0; k < s.ComboElement.size(); ++k)
      if (s.ComboElement[k] == condition && s.ComboIndex < 0) s.ComboIndex = static_cast<int>(k);
    ASSERT_GE(s.ComboIndex, 0) << condition;
  }
  static Points PlotOf(OrvaneState& s, const OrvaneChoices& choices = {}) {
    RecordingGraph g;
    OrvaneSave(s, g, choices);
    return PointsOf(g);
  }
  // The sqlite3 shell, another program, runs the statements on the run.
  void Store(const std::string& sql) {
    const std::string command = "sqlite3 '" + run + "' \"" + sql + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Good lines of a sample row, counted in the file.
  int GoodLines(int row) const {
    return static_cast<int>(QueryNumber(
        run, "SELECT COUNT(*) FROM Line WHERE Status <> 0 AND LineToRow = " + std::to_string(row)));
  }

  // A fresh open of the run as stored: the module state as a start leaves
  // it, the run opened and its condition list built.
  void FreshOpen(OrvaneState& fresh) {
    UpdateArrays() = UpdateArraysState{};
    Analyze() = AnalyzeState{};
    AFactorInitFactors();
    OrvaneOpenFile(fresh, run);
    OrvaneLoad(fresh);
  }

  std::string run;
  OrvaneState state;
};

class StoredSamples : public StoredSamplesRun,
                      public ::testing::WithParamInterface<StoredChange> {};

TEST_P(StoredSamples, TheNextPlotIsTheFreshOpensPlotOfTheRunAsStored) {
  const StoredChange& change = GetParam();
  Choose(state, change.condition);
  const std::vector<std::string> listed = state.ComboElement;
  ASSERT_FALSE(PlotOf(state).empty());
  Store(change.sql);
  LogText();

  if (!change.kept) {
    // No standard measures the chosen condition any more: the plot names
    // it, and the list chooses its last condition, as a new list does.
    ExpectError([&] { PlotOf(state); }, "OrvaneSave",
                "No standard of " + run + " is measured under " + change.condition +
                    " any more: the element conditions were listed again from the run as "
                    "stored. Choose a condition and plot again.",
                MsgKind::Warning);
    OrvaneState fresh;
    FreshOpen(fresh);
    EXPECT_EQ(state.ComboElement, fresh.ComboElement);
    EXPECT_EQ(state.ComboIndex, fresh.ComboIndex);
    return;
  }
  const Points lines = PlotOf(state);
  const Points averages = PlotOf(state, {.CheckUseAverageOfSample = true});
  const Points kraws = PlotOf(state, {.UseCountIntensities = false});
  const std::string log = LogText();
  ASSERT_GE(state.ComboIndex, 0);
  EXPECT_EQ(state.ComboElement[static_cast<std::size_t>(state.ComboIndex)], change.condition)
      << "the chosen condition stays chosen";
  if (state.ComboElement != listed) {
    EXPECT_NE(log.find("The element conditions of " + run + " changed with its samples: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("; the chosen condition " + std::string(change.condition) +
                       " stays chosen"),
              std::string::npos)
        << log;
  }

  OrvaneState fresh;
  FreshOpen(fresh);
  EXPECT_EQ(state.ComboElement, fresh.ComboElement);
  Choose(fresh, change.condition);
  EXPECT_EQ(lines, PlotOf(fresh));
  EXPECT_EQ(averages, PlotOf(fresh, {.CheckUseAverageOfSample = true}));
  EXPECT_EQ(kraws, PlotOf(fresh, {.UseCountIntensities = false}));
}

const StoredChange kStoredChanges[] = {
    {"a fourth set of a standard stored", "Si ka 1 TAP 15", CopyRow(kMicrocline, kNewRow, 4)},
    {"a standard deleted", "Si ka 1 TAP 15",
     DeleteRows("SELECT " + std::to_string(kMicrocline))},
    // The microcline at 20 kV brings four conditions the list lacks, after
    // those it holds.
    {"a standard stored under another beam energy", "Si ka 1 TAP 15",
     CopyRow(kMicrocline, kNewRow, 4, "20")},
    // Magnesium's condition, the first of the list, goes: the chosen one
    // keeps its place by what it is, one entry up.
    {"every standard of the first condition deleted", "Si ka 1 TAP 15",
     DeleteRows(kMagnesiumRows)},
    {"every standard of the chosen condition deleted", "Mg ka 5 TAP 15",
     DeleteRows(kMagnesiumRows), false},
};
INSTANTIATE_TEST_SUITE_P(Cases, StoredSamples, ::testing::ValuesIn(kStoredChanges),
                         NameBy([](const StoredChange& c) { return c.what; }));

// The steps of the repair: open the run, plot Si ka; another program stores
// the microcline's first set again as a fourth set; the next plot holds its
// three lines more, with the fit that the command-line driver gives for the
// run as stored, and the average mode one sample more. Deleted again, the
// plot is the first one.
TEST_F(StoredSamplesRun, AStandardStoredAndDeletedByAnotherProgramComesAndGoesInThePlots) {
  Choose(state, "Si ka 1 TAP 15");
  const Points first = PlotOf(state);
  const Points firstAverages = PlotOf(state, {.CheckUseAverageOfSample = true});
  ASSERT_EQ(first.size(), 72u);
  ASSERT_EQ(GoodLines(kMicrocline), 3);
  // While the run is unchanged its rows are not read again.
  const int loads = state.Kept.Loads;
  EXPECT_EQ(PlotOf(state), first);
  EXPECT_EQ(state.Kept.Loads, loads);

  Store(CopyRow(kMicrocline, kNewRow, 4));
  RecordingGraph stored;
  OrvaneSave(state, stored, {.CheckDisplayBestFit = true});
  ASSERT_EQ(stored.points.size(), first.size() + static_cast<std::size_t>(GoodLines(kNewRow)));
  // The new set's points are its own lines, labelled with nothing (its
  // standard was labelled at its first set).
  const Points after = PointsOf(stored);
  for (std::size_t p = first.size(); p < after.size(); ++p) EXPECT_EQ(std::get<2>(after[p]), "");
  EXPECT_EQ(Plot().LabelFit,
            "Fit Coefficients:\r\nCoefficient(1) = 11.61271\r\nCoefficient(2) = "
            "219.80519\r\nDeviation = 19.38852");
  EXPECT_EQ(PlotOf(state, {.CheckUseAverageOfSample = true}).size(), firstAverages.size() + 1);
  const std::string log = LogText();
  EXPECT_NE(log.find("The samples of " + run + " changed since they were read: the sample list "
                     "is read again (76 sample rows, "),
            std::string::npos)
      << log;

  Store(DeleteRows("SELECT " + std::to_string(kNewRow)));
  EXPECT_EQ(PlotOf(state), first);
  EXPECT_EQ(PlotOf(state, {.CheckUseAverageOfSample = true}), firstAverages);
}

}  // namespace
}  // namespace orvane::test
