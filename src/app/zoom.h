// The graph's interaction: rubber-band zoom by dragging, the two zoom
// buttons, the cursor read-out and printing, with the main window's
// handlers of the graph's press, move and paint events.
//
// A drag is taken as the user made it: the press gives the x minimum and
// the y maximum, the release the x maximum and the y minimum. An axis whose
// extent in the drag is below one part in 100,000 of the press's value
// keeps its scale.
#pragma once

#include <cstdint>

#include "app/graph.h"
#include "common/constants.h"

namespace orvane {

struct ZoomState {
  Flag ZoomTracking = kFalse;   // between the press and the release of a drag
  Flag ZoomFirstMove = kFalse;  // from the press until the first move
  // Device coordinates of the press and of the box's moving corner.
  double ZoomBoxX1 = 0;
  double ZoomBoxY1 = 0;
  double ZoomBoxX2 = 0;
  double ZoomBoxY2 = 0;
  // Data coordinates of the press (x minimum, y maximum) and of the
  // release (x maximum, y minimum).
  double ZoomXMin = 0;
  double ZoomYMax = 0;
  double ZoomXMax = 0;
  double ZoomYMin = 0;
};
ZoomState& Zoom();

// Press (status 1) or release (any other status) of the mouse at device
// point (x, y), data point (dataX, dataY). The release zooms the graph to
// the dragged box; without allowNegative a negative minimum becomes 0.
void ZoomSDKPress(Graph& graph, int16_t status, double x, double y, double dataX, double dataY,
                  Flag allowNegative);
// Mouse move during a drag: the box follows the mouse.
void ZoomSDKTrack(Graph& graph, double x, double y, double dataX, double dataY);
// The outline of the box with opposite device corners (x1, y1), (x2, y2).
void ZoomDrawBox(Graph& graph, double x1, double y1, double x2, double y2);
// Prints the graph over the printer's page.
void ZoomPrintGraph(Graph& graph);

// The main window's handlers. Presses and moves count only while a probe
// database is open; every move shows the cursor's data position in
// LabelXPos and LabelYPos (plot.h).
void OrvaneGraphPress(Graph& graph, bool databaseOpen, int16_t status, double x, double y,
                      double dataX, double dataY);
void OrvaneGraphTrack(Graph& graph, bool databaseOpen, double x, double y, double dataX,
                      double dataY);
// "Zoom Full": both axes scaled from the points again.
void CommandZoomFull(Graph& graph);
// "Zoom To Include 0,0": both axes scaled from 0.
void CommandZoomZeroZero(Graph& graph);

}  // namespace orvane
