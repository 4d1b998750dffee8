/*
 * Turns the points of a comparison into a picture and, on request, a fitted straight line.
 * OrvanePlot checks the arrays, copies them into the graph while noting the largest x and y,
 * draws, adds the 1:1 line and last of all computes the fit. The one PlotState behind Plot()
 * carries the maxima, the condition and the read-outs between calls. OrvaneDisplay11Line takes its
 * end point from there, so a repaint can draw the line again without the points. OrvanePlotEmpty
 * resets the graph and this state together.
 */
#include "app/plot.h"

#include <utility>
#include <vector>

#include "app/orvane.h"
#include "common/checked.h"
#include "common/error.h"
#include "common/least.h"
#include "common/misc_format.h"
#include "common/misc_path.h"
#include "common/numtext.h"

namespace orvane {

// One state for the whole program, built at the first call. Callers get a reference, so what they
// write is seen by everyone.
PlotState& Plot() {
  static PlotState state;
  return state;
}

namespace {

// The fit read-out's numbers: five decimals, as many integer digits as
// the value needs, no leading zero below 1.
constexpr const char* kFitPicture = "####.00000";

// Root-mean-square deviation of the points from y = c1 + c2 x + c3 x^2.
float FitDeviation(int n, const Dynamic<float>& x, const Dynamic<float>& y,
                   const Array1<float, 3>& c) {
  // The sum is divided by n, not by the degrees of freedom. For the points (1, 3) and (2, 7)
  // against y = 2x the residuals are 1 and 3, the sum is 10 and the result is the root of 5, about
  // 2.236.
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const double xi = x[i];
    const double r = y[i] - c[1] - c[2] * xi - c[3] * xi * xi;
    sum = Finite(sum + r * r);
  }
  return ToSingle(Sqrt(Div(sum, n)));
}

}  // namespace

std::string PlotYTitle(const PlotChoices& choices) {
  std::string title = choices.UseCountIntensities ? "Intensity (cps)" : "K-Raw";
  if (!choices.CheckUseUncorrectedIntensities) title += " * ZAF";
  return title;
}

void OrvanePlot(Graph& graph, const PlotPoints& points, const PlotChoices& choices) {
  Trap("OrvanePlot", [&] {
    PlotState& plot = Plot();
    plot.LabelFit.clear();

    const int n = points.PlotXData.Count();
    // The loop below reads all three arrays with one index. Unequal lengths are refused before the
    // graph is touched, so the earlier picture stays.
    if (points.PlotYData.Count() != n || points.PlotLabels.Count() != n) {
      RunTimeError(kSubscriptOutOfRange);
    }

    graph.ResetData();
    std::vector<GraphPoint> loaded(static_cast<std::size_t>(n));
    // Both maxima start from 0, so negative values never set them: y values of -2 and -1 leave
    // PlotYMax at 0.
    plot.PlotYMax = 0;
    plot.PlotXMax = 0;
    bool anyNonZero = false;
    for (int i = 1; i <= n; ++i) {
      GraphPoint& p = loaded[static_cast<std::size_t>(i - 1)];
      p.x = points.PlotXData[i];
      p.y = points.PlotYData[i];
      p.label = points.PlotLabels[i];
      // Only an exact 0 counts as zero. A single negative y is enough to avoid the warning about
      // missing data.
      p.zero = p.y == 0;
      if (p.y > plot.PlotYMax) plot.PlotYMax = p.y;
      if (p.x > plot.PlotXMax) plot.PlotXMax = p.x;
      anyNonZero = anyNonZero || !p.zero;
    }
    graph.SetPoints(std::move(loaded));
    plot.PlottedCondition = points.condition;

    const PlotCondition& condition = points.condition;
    if (!anyNonZero) {
      Warn("OrvanePlot",
           "No data to plot for element " + condition.PlotSymbol + " " + condition.PlotXray);
    }

    GraphFit fit;
    fit.on = choices.CheckDisplayBestFit && n >= 2;
    graph.SetFit(fit);
    // Default scales drop whatever range the axes had before, so the new points are not drawn into
    // an old zoom.
    graph.SetAxisScale(GraphAxis::X, AxisScale{});
    graph.SetAxisScale(GraphAxis::Y, AxisScale{});
    graph.SetTitles(condition.PlotSymbol + " " + condition.PlotXray + " Weight Percent",
                    PlotYTitle(choices), condition.ProbeDataFile);
    graph.Draw();

    // Comes after Draw, because the line is laid over the finished picture and converted with the
    // graph's current axes.
    OrvaneDisplay11Line(graph, choices.CheckDisplay11Line);
    // The picture is complete at this point. A fit that is refused or fails below takes nothing
    // from it and leaves only the read-out empty.
    if (!choices.CheckDisplayBestFit) return;

    // A line needs points at two weight percents: the points of one
    // standard, or of standards of one composition, give none, and the fit
    // is refused naming them.
    bool twoPercents = false;
    // Comparing with the first x is enough: 10, 10, 25 stops at the third point with a line
    // possible, while 10, 10, 10 runs to the end and is refused.
    for (int i = 2; i <= n && !twoPercents; ++i) twoPercents = points.PlotXData[i] != points.PlotXData[1];
    if (n >= 2 && !twoPercents) {
      std::string standards;
      int named = 0;
      for (int i = 1; i <= n; ++i) {
        // Points without a label are left out of the list but still counted in n. The labels "A",
        // "" and "B" give "(standards A, B)" in a message about 3 points.
        if (points.PlotLabels[i].empty()) continue;
        standards += (named++ == 0 ? "" : ", ") + points.PlotLabels[i];
      }
      Warn("OrvanePlot",
           "The " + NumTextPlain(static_cast<int64_t>(n)) + " points of " +
               OrvaneConditionText({condition.PlotSymbol, condition.PlotXray, condition.PlotMotor,
                                    condition.PlotCrystal, condition.PlotTakeoff,
                                    condition.PlotKilovolts}) +
               " at take-off " + NumTextPlain(condition.PlotTakeoff) + " degrees in " +
               condition.ProbeDataFile + " are all at " +
               NumTextPlain(points.PlotXData[1]) + " weight percent" +
               (named == 0 ? std::string()
                           : std::string(named == 1 ? " (standard " : " (standards ") + standards + ")") +
               ": a line needs points at two weight percents");
    }

    Array1<float, 3> c{};
    int16_t order = 1;
    const int16_t count = ToInt16(n);
    LeastSquares(order, count, points.PlotXData, points.PlotYData, c);
    plot.PlotDeviation = FitDeviation(n, points.PlotXData, points.PlotYData, c);

    plot.LabelFit = "Fit Coefficients:\r\nCoefficient(1) = " + FormatNumber(c[1], kFitPicture) +
                    "\r\nCoefficient(2) = " + FormatNumber(c[2], kFitPicture) +
                    "\r\nDeviation = " + FormatNumber(plot.PlotDeviation, kFitPicture);
  });
}

std::string PlotJobTitle(const PlotCondition& c) {
  if (c.ProbeDataFile.empty()) return "Graph";
  return MiscGetFileNameOnly(c.ProbeDataFile) + " " +
         OrvaneConditionText({c.PlotSymbol, c.PlotXray, c.PlotMotor, c.PlotCrystal, c.PlotTakeoff,
                              c.PlotKilovolts});
}

void OrvanePlotEmpty(Graph& graph) {
  graph.ResetData();
  graph.SetFit(GraphFit{});
  graph.SetTitles("", "", "");
  graph.SetAxisScale(GraphAxis::X, AxisScale{});
  graph.SetAxisScale(GraphAxis::Y, AxisScale{});
  graph.Clear();
  // This must be a copy: a reference would be wiped by the reset on the next line, and the cursor
  // read-out with it.
  const PlotState kept = Plot();
  Plot() = PlotState{};
  // The cursor read-out belongs to the window's state of the database.
  Plot().LabelXPos = kept.LabelXPos;
  Plot().LabelYPos = kept.LabelYPos;
}

void OrvaneDisplay11Line(Graph& graph, bool display11Line) {
  Trap("OrvaneDisplay11Line", [&] {
    if (!display11Line) return;
    const PlotState& plot = Plot();
    // The device coordinates start at 0 because XrayPlotConvert leaves them alone when an axis has
    // no range. The line then shrinks to a single device point.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    XrayPlotConvert(graph, 0, 0, x1, y1);
    // The two maxima may come from different points: (10, 5) and (20, 3) send the line to (20, 5),
    // where no point lies.
    XrayPlotConvert(graph, plot.PlotXMax, plot.PlotYMax, x2, y2);
    graph.DrawLine(x1, y1, x2, y2);
  });
}

void XrayPlotConvert(const Graph& graph, double x, double y, double& devX, double& devY) {
  Trap("XrayPlotConvert", [&] {
    // The conversion works on local copies, so a conversion that reports failure cannot leave half
    // a result in the caller's variables.
    double dx = devX, dy = devY;
    if (!DataToDevice(graph.Info(), x, y, dx, dy)) return;
    devX = Finite(dx);
    devY = Finite(dy);
  });
}

}  // namespace orvane
