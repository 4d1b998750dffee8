// The main window's graph, drawn by QCustomPlot: the points as a scatter
// with their labels, the fitted curve in blue, the titles and axes. Lines
// drawn over the plot (the 1:1 line) are kept in data units, so they stay
// in place through every redraw, resize, print and export until the next
// Draw; the zoom box is an overlay that a second drawing erases.
//
// Printing, the PNG image and the PDF document all come from one drawing
// of the plot, scaled onto the target from the window's own size, so the
// page shows what the window shows. Text is sized in pixels of that
// drawing, which keeps it in proportion on every device.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "app/graph.h"

class QCustomPlot;
class QCPAbstractItem;
class QCPItemRect;
class QCPTextElement;
class QMouseEvent;
class QPaintDevice;
class QPrinter;
class QRectF;

namespace orvane {

class PrintJournal;

class GraphPlot final : public QWidget, public Graph {
  Q_OBJECT

 public:
  explicit GraphPlot(QWidget* parent = nullptr);
  ~GraphPlot() override;

  // The colours of the fitted curve and of the lines drawn over the plot
  // (the 1:1 line), for the legends beside the graph.
  static QColor FitColour() { return QColor(0, 0, 255); }
  static QColor LineColour() { return QColor(170, 0, 0); }

  // Where PrinterPage and Print find their printer (not owned), asked on
  // first use, so that no printer is made before anything is printed;
  // without one, printing is an error.
  using PrinterSource = std::function<QPrinter*()>;
  void SetPrinter(PrinterSource source) { m_printerSource = std::move(source); }
  void SetPrinter(QPrinter* printer) {
    m_printerSource = [printer] { return printer; };
  }
  // The journal of the prints, when the graph's prints are to ask before
  // replacing another command's file and be logged (not owned).
  void SetPrintJournal(PrintJournal* journal) { m_journal = journal; }
  QCustomPlot* Widget() const { return m_plot; }

  void ResetData() override;
  void SetPoints(std::vector<GraphPoint> points) override;
  int32_t PointCount() const override;
  GraphPoint Point(int32_t i) const override;
  void SetFit(const GraphFit& fit) override { m_fit = fit; }
  void SetTitles(const std::string& xTitle, const std::string& yTitle,
                 const std::string& title) override;
  void SetAxisScale(GraphAxis axis, const AxisScale& scale) override;
  void Clear() override;
  void Draw() override;
  GraphInfo Info() const override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawBox(double left, double top, double width, double height) override;
  void SetMouseEvents(bool on) override { m_mouseEvents = on; }
  void SetEvents(GraphEvents* events) override { m_events = events; }
  PrinterRect PrinterPage() override;
  void Print(const PrintArea& area) override;
  std::string Export(GraphImage kind) override;

 private:
  struct Box {
    double left, top, width, height;
    QCPItemRect* item;
  };
  struct Line {
    double x1, y1, x2, y2;  // data units
    QCPAbstractItem* item;
  };

  // Removes everything drawn and, unless cleared, draws the data again.
  void Rebuild(bool cleared);
  void AddFitCurve();
  // The points' labels, those of points inside the axes' ranges only, each
  // placed beside its point on the side that keeps it inside the frame;
  // how many were placed.
  int AddLabels();
  // The printer to print on, ready to be drawn on. One without a
  // destination (no system printer, no file chosen) is set up in the
  // printer set-up dialog first (setUp, when given, then set); its Cancel
  // is the silent error.
  QPrinter& ReadyPrinter(bool* setUp = nullptr);
  void Range(GraphAxis axis, double& lower, double& upper) const;
  // The title over the frame, as wide as the drawing allows.
  void ShowTitle();
  void resizeEvent(QResizeEvent* event) override;
  // The size the plot is drawn at for printing and export: the window's.
  QSize DrawingSize() const;
  // The drawing of the plot, scaled to fit target on device.
  void Render(QPaintDevice& device, const QRectF& target);
  void Mouse(QMouseEvent* event, int16_t press);
  void Track(QMouseEvent* event);

  QCustomPlot* m_plot = nullptr;
  QCPTextElement* m_title = nullptr;
  PrinterSource m_printerSource;
  PrintJournal* m_journal = nullptr;
  // The printer set-up dialog ran for the print under way.
  bool m_printerSetUp = false;
  GraphEvents* m_events = nullptr;
  bool m_mouseEvents = false;
  std::vector<GraphPoint> m_points;
  // The titles of the data, shown whenever the data are drawn.
  QString m_xTitle, m_yTitle, m_titleText;
  bool m_titleShown = false;
  GraphFit m_fit;
  AxisScale m_xScale, m_yScale;
  std::vector<Line> m_lines;
  std::vector<Box> m_boxes;
};

}  // namespace orvane
