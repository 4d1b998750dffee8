#include "app/plot.h"

#include <gtest/gtest.h>

#include <string>

#include "expect_error.h"
#include "plot_points.h"
#include "recording_graph.h"
#include "recording_ui.h"

namespace orvane {
namespace {

using test::MakePoints;
using test::XY;

// A plot area of 400 x 300 device units whose bottom-left corner is at
// (50, 350), x from 0 to 60 and y from 0 to 10000.
GraphInfo Area(double xMin = 0, double xMax = 60, double yMin = 0, double yMax = 10000) {
  GraphInfo info;
  info.xMin = xMin;
  info.xMax = xMax;
  info.yMin = yMin;
  info.yMax = yMax;
  info.width = 400;
  info.height = -300;
  // The axes cross at data 0, or at the nearer end of a range without it.
  const double x0 = std::min(std::max(0.0, xMin), xMax);
  const double y0 = std::min(std::max(0.0, yMin), yMax);
  info.originX = 50 + (x0 - xMin) * 400 / (xMax - xMin);
  info.originY = 350 - (y0 - yMin) * 300 / (yMax - yMin);
  return info;
}

class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlotState();
    graph.info = Area();
  }
  void TearDown() override { test::ResetPlotState(); }

  test::RecordingUI ui;
  test::RecordingGraph graph;
  PlotChoices choices;
};

std::string FitText(const char* c1, const char* c2, const char* deviation) {
  return std::string("Fit Coefficients:\r\nCoefficient(1) = ") + c1 + "\r\nCoefficient(2) = " + c2 +
         "\r\nDeviation = " + deviation;
}

// Hand calculations of the straight line y = c1 + c2 x through the points
// and of the root-mean-square deviation sqrt(sum r^2 / n):
// (1, 2), (2, 4.5), (3, 5.5), (4, 8): sums 10, 20, 30 (x^2), 59.5 (xy);
//   c2 = (4*59.5 - 10*20) / (4*30 - 100) = 1.9, c1 = (20 - 19) / 4 = 0.25,
//   residuals -.15, .45, -.45, .15, deviation sqrt(.45 / 4) = .335410.
// The same four points each followed by a weighting point at (1e-8, 1e-8),
// which counts as 0 at five decimals: n = 8 with the same sums,
//   c2 = (8*59.5 - 200) / (8*30 - 100) = 69/35 = 1.971429,
//   c1 = (20 - 690/35) / 8 = 1/28 = .035714,
//   residuals -.007143, .521429, -.45, .078571 and four times -.035714,
//   sum of squares .485714, deviation sqrt(.485714 / 8) = .246403.
// (0, 1), (1, .5): c1 = 1, c2 = -.5, deviation 0.
struct FitCase {
  const char* name;
  bool weighting;
  std::initializer_list<XY> points;
  float c1, c2, deviation;
  const char* text;
};

TEST_F(PlotTest, BestFitShowsTheLeastSquaresLineAndItsDeviation) {
  const FitCase cases[] = {
      {"four points",
       false,
       {{1, 2}, {2, 4.5f}, {3, 5.5f}, {4, 8}},
       0.25f,
       1.9f,
       0.335410f,
       "Fit Coefficients:\r\nCoefficient(1) = .25000\r\nCoefficient(2) = 1.90000\r\n"
       "Deviation = .33541"},
      {"with 0,0 weighting",
       true,
       {{1, 2}, {2, 4.5f}, {3, 5.5f}, {4, 8}},
       0.0357143f,
       1.971429f,
       0.246403f,
       "Fit Coefficients:\r\nCoefficient(1) = .03571\r\nCoefficient(2) = 1.97143\r\n"
       "Deviation = .24640"},
      {"negative slope",
       false,
       {{0, 1}, {1, 0.5f}},
       1,
       -0.5f,
       0,
       "Fit Coefficients:\r\nCoefficient(1) = 1.00000\r\nCoefficient(2) = -.50000\r\n"
       "Deviation = .00000"},
  };
  choices.CheckDisplayBestFit = true;
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::ResetPlotState();
    OrvanePlot(graph, MakePoints(c.points, c.weighting), choices);
    EXPECT_NEAR(Plot().PlotDeviation, c.deviation, 2e-6);
    EXPECT_EQ(Plot().LabelFit, c.text);
    EXPECT_TRUE(graph.fit.on);
    EXPECT_EQ(graph.fit.order, 1);
    EXPECT_EQ(graph.fit.points, 50);
  }
}

TEST_F(PlotTest, WeightingPointsAreLoadedIntoTheGraphWithEmptyLabels) {
  OrvanePlot(graph, MakePoints({{10, 2000, "12"}, {20, 4100}}, true), choices);
  ASSERT_EQ(graph.PointCount(), 4);
  EXPECT_EQ(graph.Point(1), (GraphPoint{10, 2000, "12", false}));
  EXPECT_EQ(graph.Point(2), (GraphPoint{1e-8f, 1e-8f, "", false}));
  EXPECT_EQ(graph.Point(3), (GraphPoint{20, 4100, "", false}));
  EXPECT_EQ(graph.Point(4), (GraphPoint{1e-8f, 1e-8f, "", false}));
}

TEST_F(PlotTest, OnePointFitsAsAConstantAndTheGraphDrawsNoCurve) {
  choices.CheckDisplayBestFit = true;
  OrvanePlot(graph, MakePoints({{25, 7}}), choices);
  EXPECT_FALSE(graph.fit.on);
  EXPECT_EQ(Plot().LabelFit, FitText("7.00000", ".00000", ".00000"));
}

TEST_F(PlotTest, LargeCoefficientsShowEveryIntegerDigit) {
  // (10, 2000) and (50, 9000): slope 7000 / 40 = 175, intercept 250.
  choices.CheckDisplayBestFit = true;
  OrvanePlot(graph, MakePoints({{10, 2000}, {50, 9000}}), choices);
  EXPECT_EQ(Plot().LabelFit, FitText("250.00000", "175.00000", ".00000"));
}

TEST_F(PlotTest, AFailedFitLeavesTheReadOutEmptyAfterTheGraphWasDrawn) {
  choices.CheckDisplayBestFit = true;
  OrvanePlot(graph, MakePoints({{1, 2}, {2, 4}}), choices);
  ASSERT_FALSE(Plot().LabelFit.empty());
  // Two points at the same x: no straight line through them can be solved,
  // and the refusal names the condition, the file and the weight percent.
  test::ExpectError(
      [&] {
        OrvanePlot(graph, MakePoints({{5, 100}, {5, 200}}), choices);
      },
      "OrvanePlot",
      "The 2 points of Si ka 1 TAP 15.5 at take-off 40 degrees in /data/runs/SiTest.MDB are all "
      "at 5 weight percent: a line needs points at two weight percents",
      MsgKind::Warning);
  EXPECT_EQ(Plot().LabelFit, "");
  EXPECT_EQ(graph.draws, 2);
}

TEST_F(PlotTest, WithoutBestFitTheReadOutIsEmptiedAndNoCurveDrawn) {
  choices.CheckDisplayBestFit = true;
  OrvanePlot(graph, MakePoints({{1, 2}, {2, 4}}), choices);
  choices.CheckDisplayBestFit = false;
  OrvanePlot(graph, MakePoints({{1, 2}, {2, 4}}), choices);
  EXPECT_EQ(Plot().LabelFit, "");
  EXPECT_FALSE(graph.fit.on);
}

TEST_F(PlotTest, OneToOneLineRunsFromTheOriginToTheLargestXAndY) {
  // Device x = 50 + x * 400 / 60, device y = 350 - y * 300 / 10000:
  // (0, 0) is (50, 350), (50, 9000) is (383.333, 80).
  choices.CheckDisplay11Line = true;
  OrvanePlot(graph, MakePoints({{10, 2000}, {50, 9000}}), choices);
  EXPECT_EQ(Plot().PlotXMax, 50);
  EXPECT_EQ(Plot().PlotYMax, 9000);
  ASSERT_EQ(graph.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(graph.lines[0].x1, 50);
  EXPECT_DOUBLE_EQ(graph.lines[0].y1, 350);
  EXPECT_NEAR(graph.lines[0].x2, 383.3333333, 1e-6);
  EXPECT_DOUBLE_EQ(graph.lines[0].y2, 80);
}

TEST_F(PlotTest, OneToOneLineIsNotOfSlopeOneAndNeverBelowZero) {
  // The largest x and y come from different points; negative values leave
  // the maxima at 0.
  choices.CheckDisplay11Line = true;
  OrvanePlot(graph, MakePoints({{-5, 3000}, {40, -20}, {12, 100}}), choices);
  EXPECT_EQ(Plot().PlotXMax, 40);
  EXPECT_EQ(Plot().PlotYMax, 3000);
  OrvanePlot(graph, MakePoints({{-5, -3}, {-1, -20}}), choices);
  EXPECT_EQ(Plot().PlotXMax, 0);
  EXPECT_EQ(Plot().PlotYMax, 0);
}

TEST_F(PlotTest, OneToOneLineOnlyWhenChecked) {
  OrvanePlot(graph, MakePoints({{10, 2000}, {50, 9000}}), choices);
  EXPECT_TRUE(graph.lines.empty());
  EXPECT_EQ(graph.Count("DrawLine"), 0);
}

TEST_F(PlotTest, OneToOneLineFollowsTheAxesWhenZeroIsOutsideTheirRanges) {
  // x from 5 to 65: the axes meet at x = 5, device 50, so data 0 lies
  // 5 * 400 / 60 = 33.333 to the left; y from 1000 to 11000 likewise puts
  // data 0 1000 * 300 / 10000 = 30 below the bottom.
  Plot().PlotXMax = 50;
  Plot().PlotYMax = 9000;
  graph.info = Area(5, 65, 1000, 11000);
  OrvaneDisplay11Line(graph, true);
  ASSERT_EQ(graph.lines.size(), 1u);
  EXPECT_NEAR(graph.lines[0].x1, 16.666667, 1e-6);
  EXPECT_NEAR(graph.lines[0].y1, 380, 1e-9);
  EXPECT_NEAR(graph.lines[0].x2, 350, 1e-9);
  EXPECT_NEAR(graph.lines[0].y2, 110, 1e-9);
}

TEST_F(PlotTest, DevicePointsConvertBackToData) {
  // The inverse of the conversion above, also with 0 outside the ranges.
  double x = 0, y = 0;
  ASSERT_TRUE(DeviceToData(Area(), 250, 200, x, y));
  EXPECT_NEAR(x, 30, 1e-9);    // (250 - 50) * 60 / 400
  EXPECT_NEAR(y, 5000, 1e-9);  // (350 - 200) * 10000 / 300
  ASSERT_TRUE(DeviceToData(Area(5, 65, 1000, 11000), 350, 110, x, y));
  EXPECT_NEAR(x, 50, 1e-9);
  EXPECT_NEAR(y, 9000, 1e-9);
  GraphInfo flat = Area();
  flat.width = 0;
  EXPECT_FALSE(DeviceToData(flat, 250, 200, x, y));
}

TEST_F(PlotTest, ConvertLeavesTheDevicePointWhenAnAxisHasNoRange) {
  graph.info = Area(0, 60, 0, 10000);
  graph.info.yMax = graph.info.yMin;
  double x = 7, y = 8;
  XrayPlotConvert(graph, 10, 10, x, y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(PlotTest, EveryRepaintDrawsTheLineAgain) {
  choices.CheckDisplay11Line = true;
  OrvanePlot(graph, MakePoints({{10, 2000}, {50, 9000}}), choices);
  graph.Draw();  // a redraw wipes the picture ...
  EXPECT_TRUE(graph.lines.empty());
  OrvaneDisplay11Line(graph, true);  // ... and the paint event draws the line again
  EXPECT_EQ(graph.lines.size(), 1u);
}

TEST_F(PlotTest, TitlesNameTheConditionTheIntensityAndTheDatabase) {
  struct Case {
    bool counts, raw;
    const char* title;
  };
  const Case cases[] = {
      {true, true, "Intensity (cps)"},
      {true, false, "Intensity (cps) * ZAF"},
      {false, true, "K-Raw"},
      {false, false, "K-Raw * ZAF"},
  };
  for (const Case& c : cases) {
    choices.UseCountIntensities = c.counts;
    choices.CheckUseUncorrectedIntensities = c.raw;
    OrvanePlot(graph, MakePoints({{10, 2000}}), choices);
    EXPECT_EQ(graph.yTitle, c.title);
    EXPECT_EQ(graph.xTitle, "Si ka Weight Percent");
    EXPECT_EQ(graph.title, "/data/runs/SiTest.MDB");
  }
}

TEST_F(PlotTest, APlotScalesBothAxesFromItsPointsAgain) {
  graph.xScale = {AxisScaling::Fixed, 10, 20};
  graph.yScale = {AxisScaling::FromZero, 0, 0};
  OrvanePlot(graph, MakePoints({{10, 2000}}), choices);
  EXPECT_EQ(graph.xScale.scaling, AxisScaling::Automatic);
  EXPECT_EQ(graph.yScale.scaling, AxisScaling::Automatic);
}

TEST_F(PlotTest, AllZeroIntensitiesAreRefusedAndNotDrawn) {
  test::ExpectError(
      [&] {
        OrvanePlot(graph, MakePoints({{10, 0}, {20, 0}}), choices);
      },
      "OrvanePlot", "No data to plot for element Si ka", MsgKind::Warning);
  EXPECT_EQ(graph.draws, 0);
  EXPECT_EQ(Plot().PlotXMax, 20);
  EXPECT_EQ(graph.PointCount(), 2);
}

TEST_F(PlotTest, ZeroPointsAmongOthersAreFlagged) {
  OrvanePlot(graph, MakePoints({{10, 0}, {20, 5}, {30, 0}}), choices);
  EXPECT_EQ(graph.draws, 1);
  EXPECT_TRUE(graph.Point(1).zero);
  EXPECT_FALSE(graph.Point(2).zero);
  EXPECT_TRUE(graph.Point(3).zero);
}

TEST_F(PlotTest, ThePlottedConditionStaysWithThePointsInTheGraph) {
  PlotPoints points = MakePoints({{10, 2000}});
  points.condition.PlotKilovolts = 20;
  OrvanePlot(graph, points, choices);
  EXPECT_EQ(Plot().PlottedCondition, points.condition);
}

TEST_F(PlotTest, ArraysOfDifferentLengthsAreRefused) {
  PlotPoints points = MakePoints({{10, 2000}, {20, 3000}});
  points.PlotLabels.ReDim(1);
  test::ExpectError([&] { OrvanePlot(graph, points, choices); }, "OrvanePlot",
                    "Subscript out of range", MsgKind::Error);
}

}  // namespace
}  // namespace orvane
