/*
 * Turns mouse events on the graph into a rubber-band box and, on release, into fixed axis scales.
 * Press, moves and release share one ZoomState: the press stores the fixed corner and starts
 * tracking, each move erases the old box and draws the new one, and the release ends tracking,
 * sets the scales and redraws. The main window's handlers drop events while no database is open
 * and pass the rest on. The zoom buttons set both scales directly and leave the drag state alone.
 */
#include "app/zoom.h"

#include <algorithm>
#include <cmath>

#include "app/plot.h"
#include "common/checked.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_search.h"

namespace orvane {

ZoomState& Zoom() {
  static ZoomState state;
  return state;
}

namespace {

// Below this relative extent a drag leaves the axis as it was.
constexpr float kSmallestZoom = 1e-5f;

// Fixes one axis to the dragged range, unless the drag hardly moved along it.
void ZoomAxis(Graph& graph, GraphAxis axis, double max, double min, Flag allowNegative) {
  // Each axis is judged by its own extent, so a nearly level drag rescales x and leaves y alone.
  if (IsSet(MiscDifferenceIsSmall(ToSingle(max), ToSingle(min), kSmallestZoom))) return;
  AxisScale scale;
  scale.scaling = AxisScaling::Fixed;
  scale.max = max;
  // Without allowNegative a drag from -2 to 5 gives a scale from 0 to 5.
  scale.min = (!IsSet(allowNegative) && min < 0) ? 0 : min;
  graph.SetAxisScale(axis, scale);
}

}  // namespace

void ZoomSDKPress(Graph& graph, int16_t status, double x, double y, double dataX, double dataY,
                  Flag allowNegative) {
  Trap("ZoomSDKPress", [&] {
    ZoomState& zoom = Zoom();
    if (status == 1) {
      zoom.ZoomFirstMove = kTrue;
      zoom.ZoomTracking = kTrue;
      zoom.ZoomBoxX1 = x;
      zoom.ZoomBoxY1 = y;
      zoom.ZoomXMin = dataX;
      zoom.ZoomYMax = dataY;
      return;
    }
    // Tracking ends before the steps that can throw, so a failed zoom does not leave later moves
    // drawing boxes.
    zoom.ZoomTracking = kFalse;
    // Drawing the last box again erases it.
    ZoomDrawBox(graph, zoom.ZoomBoxX1, zoom.ZoomBoxY1, zoom.ZoomBoxX2, zoom.ZoomBoxY2);
    zoom.ZoomXMax = dataX;
    zoom.ZoomYMin = dataY;
    ZoomAxis(graph, GraphAxis::Y, zoom.ZoomYMax, zoom.ZoomYMin, allowNegative);
    ZoomAxis(graph, GraphAxis::X, zoom.ZoomXMax, zoom.ZoomXMin, allowNegative);
    graph.Draw();
  });
}

void ZoomSDKTrack(Graph& graph, double x, double y, double dataX, double dataY) {
  (void)dataX;
  (void)dataY;
  Trap("ZoomSDKTrack", [&] {
    ZoomState& zoom = Zoom();
    // Moves also arrive when no drag is under way; they draw nothing.
    if (!IsSet(zoom.ZoomTracking)) return;
    // No box of this drag is on screen yet and the moving corner still holds an earlier value, so
    // the first move draws once and erases nothing.
    if (IsSet(zoom.ZoomFirstMove)) {
      zoom.ZoomBoxX2 = x;
      zoom.ZoomBoxY2 = y;
      ZoomDrawBox(graph, zoom.ZoomBoxX1, zoom.ZoomBoxY1, zoom.ZoomBoxX2, zoom.ZoomBoxY2);
      zoom.ZoomFirstMove = kFalse;
      return;
    }
    // The old corner must still be stored here, because this call erases the old box.
    ZoomDrawBox(graph, zoom.ZoomBoxX1, zoom.ZoomBoxY1, zoom.ZoomBoxX2, zoom.ZoomBoxY2);
    zoom.ZoomBoxX2 = x;
    zoom.ZoomBoxY2 = y;
    ZoomDrawBox(graph, zoom.ZoomBoxX1, zoom.ZoomBoxY1, zoom.ZoomBoxX2, zoom.ZoomBoxY2);
  });
}

void ZoomDrawBox(Graph& graph, double x1, double y1, double x2, double y2) {
  Trap("ZoomDrawBox", [&] {
    // A drag may run in either direction: corners (120, 80) and (40, 100) give origin (40, 80),
    // width 80 and height 20.
    graph.DrawBox(std::min(x1, x2), std::min(y1, y2), Finite(std::fabs(x2 - x1)),
                  Finite(std::fabs(y2 - y1)));
  });
}

void ZoomPrintGraph(Graph& graph) {
  Trap("ZoomPrintGraph", [&] {
    const PrinterRect page = graph.PrinterPage();
    PrintArea area;
    area.left = ToInt32(page.left);
    area.top = ToInt32(page.top);
    area.width = ToInt32(page.width);
    area.height = ToInt32(page.height);
    area.title = PlotJobTitle(Plot().PlottedCondition);
    graph.Print(area);
  });
}

void OrvaneGraphPress(Graph& graph, bool databaseOpen, int16_t status, double x, double y,
                      double dataX, double dataY) {
  Trap("OrvaneGraphPress", [&] {
    if (!databaseOpen) return;
    // The window allows negative minima: the box's corners are used as they are.
    ZoomSDKPress(graph, status, x, y, dataX, dataY, kTrue);
  });
}

void OrvaneGraphTrack(Graph& graph, bool databaseOpen, double x, double y, double dataX,
                      double dataY) {
  Trap("OrvaneGraphTrack", [&] {
    if (!databaseOpen) return;
    PlotState& plot = Plot();
    // The read-out is set before tracking is considered, so it follows the cursor outside a drag
    // too.
    plot.LabelXPos = MiscAutoFormat(ToSingle(dataX));
    plot.LabelYPos = MiscAutoFormat(ToSingle(dataY));
    ZoomSDKTrack(graph, x, y, dataX, dataY);
  });
}

void CommandZoomFull(Graph& graph) {
  graph.SetAxisScale(GraphAxis::X, AxisScale{AxisScaling::Automatic, 0, 0});
  graph.SetAxisScale(GraphAxis::Y, AxisScale{AxisScaling::Automatic, 0, 0});
  graph.Draw();
}

void CommandZoomZeroZero(Graph& graph) {
  graph.SetAxisScale(GraphAxis::X, AxisScale{AxisScaling::FromZero, 0.0, 0});
  graph.SetAxisScale(GraphAxis::Y, AxisScale{AxisScaling::FromZero, 0.0, 0});
  graph.Draw();
}

}  // namespace orvane
