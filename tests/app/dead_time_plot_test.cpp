// "Plot Data" over rates the counter's dead time cannot correct and over
// intensities that come out as nothing: a line whose rate of the element is
// at or beyond the dead-time limit 1 / tau gives no point and no share of
// the average, with a box naming sample, line and channel; a plot whose
// every point is 0 ends with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/orvane.h"
#include "expect_error.h"
#include "line_fixture.h"
#include "probedb/db_engine.h"
#include "recording_graph.h"

namespace orvane::test {
namespace {

class DeadTimePlot : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    MakeFixtureRun(ForsteriteRun(3));
    path = folder.Path("run.MDB");
  }
  // Changes one column of the rows of table that match where.
  void Store(const char* table, const db::Criteria& where, const char* column, double value) {
    db::Database d = db::Database::Open(path, false, false);
    db::Recordset rs = d.Select(table, where);
    for (; !rs.Eof(); rs.MoveNext()) {
      rs.Edit();
      rs.Set(column, value);
      rs.Update();
    }
  }
  void Plot(const OrvaneChoices& choices = {}) {
    OrvaneLoad(state);
    state.ComboIndex = 0;
    ASSERT_EQ(state.ComboElement[0], "Mg ka 5 TAP 15");
    OrvaneSave(state, graph, choices);
  }
  std::string path;
  OrvaneState state;
  RecordingGraph graph;
};

// Line 2's Mg off-peak rates of 1e30 cps: N t = 3e24 with 3 us.
TEST_F(DeadTimePlot, ALineBeyondTheLimitGivesNoPointAndNoShareOfTheAverage) {
  Store("Count", {db::Eq("LineOrder", 2), db::Eq("ElementOrder", 1)}, "HiCount", 1e30);
  Store("Count", {db::Eq("LineOrder", 2), db::Eq("ElementOrder", 1)}, "LoCount", 1e30);
  Plot({.CheckUseUncorrectedIntensities = true});
  ASSERT_EQ(graph.points.size(), 2u) << "lines 1 and 3";
  EXPECT_EQ(graph.points[0].y, graph.points[1].y);
  EXPECT_GT(graph.points[0].y, 9000.0f);
  // Once in the command, though the row is corrected for the standard
  // arrays and again for its points.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "DataCorrectData");
  const std::string warning =
      "Sample  50 Forsterite, line  2, channel  1 (Mg ka): a count rate is at or beyond the "
      "dead-time limit (1 / 3 us), the line is left out for this channel";
  EXPECT_EQ(ui.boxes[0].text, warning);
  const std::string log = LogText();
  const auto first = log.find(warning);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << "written to the log once";
  const float line = graph.points[0].y;

  RecordingGraph average;
  OrvaneSave(state, average,
             {.CheckUseAverageOfSample = true, .CheckUseUncorrectedIntensities = true});
  ASSERT_EQ(average.points.size(), 1u);
  EXPECT_FLOAT_EQ(average.points[0].y, line) << "the mean of the two good lines, not of three";
}

// Every line's Mg rates of 1e30 cps, beyond the limit of 3 us: the standard
// has no Mg intensity at all; the lines are named and the comparison stops
// at the standard's missing counts.
TEST_F(DeadTimePlot, ADeadTimeThatLeavesNoLineStopsAtTheStandardsMissingCounts) {
  for (const char* column : {"OnCount", "HiCount", "LoCount"})
    Store("Count", {db::Eq("ElementOrder", 1)}, column, 1e30);
  try {
    Plot();
    ADD_FAILURE() << "plotted";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "UpdateCalculateDrift");
    EXPECT_TRUE(e.Text().starts_with("Insufficient standard counts on standard  50 for Mg ka"))
        << e.Text();
  }
  EXPECT_TRUE(graph.points.empty());
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text,
            "Sample  50 Forsterite, line  1, channel  1 (Mg ka): a count rate is at or beyond the "
            "dead-time limit (1 / 3 us), the line is left out for this channel");
}

// Beam readings of 3e38 nA scale every rate by 20 / 3e38: the points are
// drawn, and the plot ends with the warning.
TEST_F(DeadTimePlot, PointsThatAreAllZeroEndWithAWarning) {
  Store("Line", {}, "OnBeamCount", 3e38);
  Store("Count", {}, "OnBeamCountsArray", 3e38);
  ExpectError([&] { Plot(); }, "OrvaneSave", kAllPointsZero, MsgKind::Warning);
  EXPECT_EQ(graph.points.size(), 3u);
  for (const GraphPoint& p : graph.points) EXPECT_LT(std::abs(p.y), 1e-8f);
}

}  // namespace
}  // namespace orvane::test
