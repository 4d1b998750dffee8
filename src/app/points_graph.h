// A graph without a picture: it keeps the points it is given (for the graph
// data file) and ignores every drawing request. For "Plot Data" run
// without a window.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/graph.h"
#include "common/checked.h"

namespace orvane {

class PointsGraph final : public Graph {
 public:
  void ResetData() override { m_points.clear(); }
  void SetPoints(std::vector<GraphPoint> points) override { m_points = std::move(points); }
  int32_t PointCount() const override { return static_cast<int32_t>(m_points.size()); }
  GraphPoint Point(int32_t i) const override {
    if (i < 1 || i > PointCount()) RunTimeError(kSubscriptOutOfRange);
    return m_points[static_cast<std::size_t>(i - 1)];
  }
  void SetFit(const GraphFit&) override {}
  void SetTitles(const std::string&, const std::string&, const std::string&) override {}
  void SetAxisScale(GraphAxis, const AxisScale&) override {}
  void Clear() override {}
  void Draw() override {}
  GraphInfo Info() const override { return {}; }
  void DrawLine(double, double, double, double) override {}
  void DrawBox(double, double, double, double) override {}
  void SetMouseEvents(bool) override {}
  void SetEvents(GraphEvents*) override {}
  PrinterRect PrinterPage() override { return {}; }
  void Print(const PrintArea&) override {}
  std::string Export(GraphImage) override { return {}; }

 private:
  std::vector<GraphPoint> m_points;
};

}  // namespace orvane
