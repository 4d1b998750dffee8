#include "app/zoom.h"

#include <gtest/gtest.h>

#include "app/plot.h"
#include "expect_error.h"
#include "plot_points.h"
#include "recording_graph.h"
#include "recording_ui.h"

namespace orvane {
namespace {

using test::DrawnBox;

class ZoomTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetPlotState(); }
  void TearDown() override { test::ResetPlotState(); }

  // Press at device (100, 50), data (10, 9000), then moves to the given
  // device points.
  void Drag(std::initializer_list<std::pair<double, double>> moves) {
    OrvaneGraphPress(graph, true, 1, 100, 50, 10, 9000);
    for (auto [x, y] : moves) OrvaneGraphTrack(graph, true, x, y, 0, 0);
  }

  test::RecordingUI ui;
  test::RecordingGraph graph;
};

TEST_F(ZoomTest, TheBoxFollowsTheMouseAndOnlyTheLatestIsShown) {
  Drag({{200, 150}});
  EXPECT_EQ(graph.boxes, (std::vector<DrawnBox>{{100, 50, 100, 100}}));
  OrvaneGraphTrack(graph, true, 250, 200, 0, 0);
  EXPECT_EQ(graph.boxes, (std::vector<DrawnBox>{{100, 50, 150, 150}}));
  // Dragged up and to the left of the press: the box still has its
  // top-left corner first and a positive size.
  OrvaneGraphTrack(graph, true, 40, 10, 0, 0);
  EXPECT_EQ(graph.boxes, (std::vector<DrawnBox>{{40, 10, 60, 40}}));
}

TEST_F(ZoomTest, ReleaseFixesBothAxesToTheDraggedRangeAndRedraws) {
  Drag({{200, 150}, {250, 200}});
  OrvaneGraphPress(graph, true, 0, 250, 200, 30, 3000);
  EXPECT_TRUE(graph.boxes.empty());
  EXPECT_EQ(graph.xScale, (AxisScale{AxisScaling::Fixed, 10, 30}));
  EXPECT_EQ(graph.yScale, (AxisScale{AxisScaling::Fixed, 3000, 9000}));
  EXPECT_EQ(graph.draws, 1);
  EXPECT_EQ(Zoom().ZoomTracking, kFalse);
  // Moves after the release draw no box.
  OrvaneGraphTrack(graph, true, 300, 300, 0, 0);
  EXPECT_TRUE(graph.boxes.empty());
}

TEST_F(ZoomTest, CornersAreTakenAsDragged) {
  // From the bottom right to the top left: the press gives the x minimum
  // and the y maximum, so both ranges arrive upside down.
  OrvaneGraphPress(graph, true, 1, 300, 300, 40, 1000);
  OrvaneGraphTrack(graph, true, 100, 100, 0, 0);
  OrvaneGraphPress(graph, true, 0, 100, 100, 10, 8000);
  EXPECT_EQ(graph.xScale, (AxisScale{AxisScaling::Fixed, 40, 10}));
  EXPECT_EQ(graph.yScale, (AxisScale{AxisScaling::Fixed, 8000, 1000}));
}

TEST_F(ZoomTest, AnAxisHardlyMovedAlongKeepsItsScale) {
  // y changes by 0.04 in 5000, below one part in 100,000: only x zooms.
  OrvaneGraphPress(graph, true, 1, 100, 50, 10, 5000);
  OrvaneGraphTrack(graph, true, 200, 51, 0, 0);
  OrvaneGraphPress(graph, true, 0, 200, 51, 20, 5000.04);
  EXPECT_EQ(graph.yScale.scaling, AxisScaling::Automatic);
  EXPECT_EQ(graph.xScale, (AxisScale{AxisScaling::Fixed, 10, 20}));
  // 0.1 in 5000 is two parts in 100,000: that zooms.
  OrvaneGraphPress(graph, true, 1, 100, 50, 10, 5000);
  OrvaneGraphPress(graph, true, 0, 200, 51, 20, 4999.9);
  EXPECT_EQ(graph.yScale, (AxisScale{AxisScaling::Fixed, 4999.9, 5000}));
}

TEST_F(ZoomTest, NegativeMinimaBecomeZeroOnlyWhenNegativesAreRefused) {
  ZoomSDKPress(graph, 1, 100, 50, -5, 9000, kFalse);
  ZoomSDKPress(graph, 0, 200, 150, 30, -100, kFalse);
  EXPECT_EQ(graph.xScale, (AxisScale{AxisScaling::Fixed, 0, 30}));
  EXPECT_EQ(graph.yScale, (AxisScale{AxisScaling::Fixed, 0, 9000}));
  // The main window allows them.
  OrvaneGraphPress(graph, true, 1, 100, 50, -5, 9000);
  OrvaneGraphPress(graph, true, 0, 200, 150, 30, -100);
  EXPECT_EQ(graph.xScale, (AxisScale{AxisScaling::Fixed, -5, 30}));
  EXPECT_EQ(graph.yScale, (AxisScale{AxisScaling::Fixed, -100, 9000}));
}

TEST_F(ZoomTest, WithoutADatabaseTheMouseDoesNothing) {
  OrvaneGraphPress(graph, false, 1, 100, 50, 10, 9000);
  OrvaneGraphTrack(graph, false, 200, 150, 12.5, 3000);
  OrvaneGraphPress(graph, false, 0, 200, 150, 30, 3000);
  EXPECT_EQ(Zoom().ZoomTracking, kFalse);
  EXPECT_TRUE(graph.calls.empty());
  EXPECT_EQ(Plot().LabelXPos, "");
}

TEST_F(ZoomTest, EveryMoveShowsTheCursorPosition) {
  // Eight characters, the decimals by magnitude: four below 100, two
  // below 10,000, five for a negative number below 1.
  OrvaneGraphTrack(graph, true, 10, 10, 12.3456, 1500.5);
  EXPECT_EQ(Plot().LabelXPos, " 12.3456");
  EXPECT_EQ(Plot().LabelYPos, " 1500.50");
  OrvaneGraphTrack(graph, true, 10, 10, -0.25, 0);
  EXPECT_EQ(Plot().LabelXPos, " -.25000");
  EXPECT_EQ(Plot().LabelYPos, " .000000");
}

TEST_F(ZoomTest, ACursorBeyondSinglePrecisionIsAnOverflow) {
  test::ExpectError([&] { OrvaneGraphTrack(graph, true, 10, 10, 1e300, 0); }, "OrvaneGraphTrack",
                    "Overflow", MsgKind::Error);
}

TEST_F(ZoomTest, ZoomButtonsRescaleBothAxes) {
  graph.xScale = {AxisScaling::Fixed, 10, 30};
  graph.yScale = {AxisScaling::Fixed, 3000, 9000};
  CommandZoomZeroZero(graph);
  EXPECT_EQ(graph.xScale, (AxisScale{AxisScaling::FromZero, 0, 0}));
  EXPECT_EQ(graph.yScale, (AxisScale{AxisScaling::FromZero, 0, 0}));
  CommandZoomFull(graph);
  EXPECT_EQ(graph.xScale.scaling, AxisScaling::Automatic);
  EXPECT_EQ(graph.yScale.scaling, AxisScaling::Automatic);
  EXPECT_EQ(graph.draws, 2);
}

// The job is titled with the run's file name and the plotted condition,
// so that it can be told from others in a shared queue.
TEST_F(ZoomTest, PrintingUsesThePrinterPageInWholeDeviceUnits) {
  graph.page = {0.4, 0.5, 4799.6, 6599.4};
  Plot().PlottedCondition = {"/data/runs/March 2026/DEMO.MDB", "Si", "ka", 1, "TAP", 40, 15};
  ZoomPrintGraph(graph);
  ASSERT_EQ(graph.prints.size(), 1u);
  EXPECT_EQ(graph.prints[0], (PrintArea{0, 0, 4800, 6599, "DEMO.MDB Si ka 1 TAP 15"}));
  Plot().PlottedCondition = {};
  ZoomPrintGraph(graph);
  EXPECT_EQ(graph.prints.back().title, "Graph");
}

TEST_F(ZoomTest, APageBeyondThirtyTwoBitsIsAnOverflow) {
  graph.page = {0, 0, 3e9, 100};
  test::ExpectError([&] { ZoomPrintGraph(graph); }, "ZoomPrintGraph", "Overflow", MsgKind::Error);
  EXPECT_TRUE(graph.prints.empty());
}

}  // namespace
}  // namespace orvane
