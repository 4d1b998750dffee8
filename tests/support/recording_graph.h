// A graph that records what the plot, the zoom and the graph data file do
// to it, for tests. Its plot area is whatever the test sets in `info`;
// lines and boxes drawn over it are kept as the screen would show them
// (a box drawn again is erased), and every call is
// logged by name.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/graph.h"
#include "common/checked.h"

namespace orvane::test {

struct DrawnLine {
  double x1, y1, x2, y2;
};
struct DrawnBox {
  double left, top, width, height;
  bool operator==(const DrawnBox&) const = default;
};

class RecordingGraph : public Graph {
 public:
  void ResetData() override {
    calls.push_back("ResetData");
    points.clear();
  }
  void SetPoints(std::vector<GraphPoint> p) override {
    calls.push_back("SetPoints");
    points = std::move(p);
  }
  int32_t PointCount() const override { return static_cast<int32_t>(points.size()); }
  GraphPoint Point(int32_t i) const override {
    if (i < 1 || i > PointCount()) RunTimeError(kSubscriptOutOfRange);
    return points[static_cast<std::size_t>(i - 1)];
  }
  void SetFit(const GraphFit& f) override {
    calls.push_back("SetFit");
    fit = f;
  }
  void SetTitles(const std::string& x, const std::string& y, const std::string& t) override {
    calls.push_back("SetTitles");
    xTitle = x;
    yTitle = y;
    title = t;
  }
  void SetAxisScale(GraphAxis axis, const AxisScale& scale) override {
    calls.push_back("SetAxisScale");
    (axis == GraphAxis::X ? xScale : yScale) = scale;
  }
  void Clear() override { calls.push_back("Clear"); }
  void Draw() override {
    calls.push_back("Draw");
    ++draws;
    lines.clear();
    boxes.clear();
    if (events) events->GraphPaint();
  }
  GraphInfo Info() const override { return info; }
  void DrawLine(double x1, double y1, double x2, double y2) override {
    calls.push_back("DrawLine");
    lines.push_back({x1, y1, x2, y2});
  }
  void DrawBox(double left, double top, double width, double height) override {
    calls.push_back("DrawBox");
    const DrawnBox box{left, top, width, height};
    auto shown = std::find(boxes.begin(), boxes.end(), box);
    if (shown != boxes.end()) {
      boxes.erase(shown);
    } else {
      boxes.push_back(box);
    }
  }
  void SetMouseEvents(bool on) override { mouseEvents = on; }
  void SetEvents(GraphEvents* e) override { events = e; }
  PrinterRect PrinterPage() override { return page; }
  void Print(const PrintArea& area) override {
    calls.push_back("Print");
    prints.push_back(area);
  }
  std::string Export(GraphImage kind) override {
    exports.push_back(kind);
    return exportBytes;
  }

  // Calls whose name is `name`.
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }

  std::vector<std::string> calls;
  std::vector<GraphPoint> points;
  GraphFit fit;
  std::string xTitle, yTitle, title;
  AxisScale xScale, yScale;
  GraphInfo info;
  int draws = 0;
  std::vector<DrawnLine> lines;  // lines now over the plot
  std::vector<DrawnBox> boxes;   // boxes now over the plot
  bool mouseEvents = false;
  GraphEvents* events = nullptr;
  PrinterRect page;
  std::vector<PrintArea> prints;
  std::string exportBytes;
  std::vector<GraphImage> exports;
};

}  // namespace orvane::test
