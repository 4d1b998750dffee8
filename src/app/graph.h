// The main window's graph as the plot, the zoom and the graph data file use
// it: one set of x-y points with their labels, the titles, the scaling of
// each axis, the graph's own fitted curve, lines and boxes drawn over the
// plot in device coordinates, the mouse events, printing over a rectangle
// of the printer's page, and export as an image file.
//
// Device coordinates are the graph window's pixels, x growing to the right
// and y downwards; data coordinates are the axes' units. The windows
// implement the graph over a plotting widget; tests use a recording one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// One plotted point. zero marks a point whose y is 0.
struct GraphPoint {
  float x = 0;
  float y = 0;
  std::string label;
  bool zero = false;

  bool operator==(const GraphPoint&) const = default;
};

enum class GraphAxis { X, Y };

// How an axis finds its range: from the points, from the points but
// starting at 0, or the fixed range min to max (a range given upside down
// shows the same extent the right way up).
enum class AxisScaling { Automatic, FromZero, Fixed };
struct AxisScale {
  AxisScaling scaling = AxisScaling::Automatic;
  double min = 0;
  double max = 0;

  bool operator==(const AxisScale&) const = default;
};

// The graph's fitted curve: the least-squares polynomial of the given order
// through its points, drawn with the given number of points across the
// x axis. off draws none.
struct GraphFit {
  bool on = false;
  int16_t order = 1;
  int16_t points = 50;

  bool operator==(const GraphFit&) const = default;
};

// The plot area as drawn last: axis ranges in data units, its size in
// device units (the height negative, device y growing downwards) and the
// device position of the axes' origin, the data point (0, 0) moved into
// the ranges.
struct GraphInfo {
  double xMax = 0;
  double xMin = 0;
  double yMax = 0;
  double yMin = 0;
  double width = 0;
  double height = 0;
  double originX = 0;
  double originY = 0;
};

// Data point (x, y) in device units; false, leaving devX and devY as they
// were, when an axis has no range.
bool DataToDevice(const GraphInfo& info, double x, double y, double& devX, double& devY);
// Device point in data units; false, leaving x and y, when an axis has no
// range or the plot area no size.
bool DeviceToData(const GraphInfo& info, double devX, double devY, double& x, double& y);

// A rectangle of the printer's page in its own device units.
struct PrinterRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};
struct PrintArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  // The print job's title, by which it is found in a shared queue.
  std::string title;

  bool operator==(const PrintArea&) const = default;
};

enum class GraphImage { Png, Pdf };

// What the graph reports to its window. Press status 1 is a press, any
// other value a release; every position comes in device and data units.
class GraphEvents {
 public:
  virtual ~GraphEvents() = default;
  // After the graph was drawn from its data.
  virtual void GraphPaint() = 0;
  virtual void GraphPress(int16_t status, double x, double y, double dataX, double dataY) = 0;
  // Every mouse move over the graph.
  virtual void GraphTrack(double x, double y, double dataX, double dataY) = 0;
};

class Graph {
 public:
  virtual ~Graph() = default;

  // All points removed.
  virtual void ResetData() = 0;
  // The points of the one x-y set, point 1 first.
  virtual void SetPoints(std::vector<GraphPoint> points) = 0;
  virtual int32_t PointCount() const = 0;
  // Point i, 1 to PointCount(); any other i is "Subscript out of range".
  virtual GraphPoint Point(int32_t i) const = 0;

  virtual void SetFit(const GraphFit& fit) = 0;
  virtual void SetTitles(const std::string& xTitle, const std::string& yTitle,
                         const std::string& title) = 0;
  virtual void SetAxisScale(GraphAxis axis, const AxisScale& scale) = 0;

  // Shows an empty frame: no points, no titles, both axes from 0 to 1. The
  // data, titles and scales stay for the next Draw.
  virtual void Clear() = 0;
  // Draws the graph from its data; lines and boxes drawn over the last
  // picture are gone. Then tells GraphPaint.
  virtual void Draw() = 0;
  virtual GraphInfo Info() const = 0;

  // A straight line between two device points, kept through later redraws
  // until the next Draw.
  virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
  // The outline of a rectangle given by its top-left corner and size in
  // device units, over the plot: drawing the same box again erases it.
  virtual void DrawBox(double left, double top, double width, double height) = 0;

  // Whether presses and moves reach the events.
  virtual void SetMouseEvents(bool on) = 0;
  // The window told of paints and mouse events (not owned; nullptr: none).
  virtual void SetEvents(GraphEvents* events) = 0;

  // The printable rectangle of the current printer's page. A printer that
  // has nowhere to print yet is chosen first, as "Print Setup" chooses it;
  // a Cancel there is the silent error.
  virtual PrinterRect PrinterPage() = 0;
  // Prints the graph over that rectangle of a page.
  virtual void Print(const PrintArea& area) = 0;
  // The drawing as the bytes of a PNG image or a one-page PDF document.
  virtual std::string Export(GraphImage kind) = 0;
};

}  // namespace orvane
