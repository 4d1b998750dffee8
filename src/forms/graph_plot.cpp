#include "forms/graph_plot.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPdfWriter>
#include <QPrinter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/checked.h"
#include "common/error.h"
#include "common/least.h"
#include "common/one_based.h"
#include "common/ui.h"
#include "forms/dialog_helpers.h"
#include "forms/print_journal.h"
#include "forms/print_queue.h"
#include "forms/window_helpers.h"

namespace orvane {

namespace {

// The drawing's size when the window has none of its own yet (hidden, or
// not laid out): the window's usual square.
constexpr int kDefaultSide = 480;
// PNG images are drawn at twice the window's size.
constexpr int kImageScale = 2;
// PDF pages: A4 at 300 dots per inch with 15 mm margins.
constexpr int kPdfResolution = 300;
constexpr double kPdfMargin_mm = 15;
// Room kept free at each end of the title, in pixels.
constexpr int kTitleMargin = 6;

const QColor kFitColour = GraphPlot::FitColour();
const QColor kLineColour = GraphPlot::LineColour();
const QColor kPointColour(40, 40, 40);

QFont PixelFont(int pixels, bool bold = false) {
  QFont font;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// An automatic range shows every value with a margin of 5 % of the extent;
// a single value is shown 10 % either side (or 1 around 0).
void Pad(double& lower, double& upper) {
  double pad = (upper - lower) * 0.05;
  if (pad == 0) pad = lower == 0 ? 1 : std::fabs(lower) * 0.1;
  lower -= pad;
  upper += pad;
}

}  // namespace

GraphPlot::GraphPlot(QWidget* parent) : QWidget(parent), m_plot(new QCustomPlot(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_plot);
  setMinimumSize(240, 240);
  resize(kDefaultSide, kDefaultSide);

  m_plot->setBackground(Qt::white);
  // The tick labels are written with "." like every other number the
  // program shows, whatever the user's locale.
  m_plot->setLocale(QLocale::c());
  m_plot->axisRect()->setupFullAxesBox(true);
  for (QCPAxis* axis : m_plot->axisRect()->axes()) {
    axis->setTickLabelFont(PixelFont(11));
    axis->setLabelFont(PixelFont(13, true));
  }
  m_plot->plotLayout()->insertRow(0);
  m_title = new QCPTextElement(m_plot, "", PixelFont(12));
  m_plot->plotLayout()->addElement(0, 0, m_title);
  m_plot->layer("overlay")->setMode(QCPLayer::lmBuffered);

  m_plot->setMouseTracking(true);
  connect(m_plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { Mouse(e, 1); });
  connect(m_plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { Mouse(e, 0); });
  connect(m_plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { Track(e); });
  Rebuild(true);
}

GraphPlot::~GraphPlot() = default;

void GraphPlot::ResetData() { m_points.clear(); }

void GraphPlot::SetPoints(std::vector<GraphPoint> points) { m_points = std::move(points); }

int32_t GraphPlot::PointCount() const { return static_cast<int32_t>(m_points.size()); }

GraphPoint GraphPlot::Point(int32_t i) const {
  if (i < 1 || i > PointCount()) RunTimeError(kSubscriptOutOfRange);
  return m_points[static_cast<std::size_t>(i - 1)];
}

void GraphPlot::SetTitles(const std::string& xTitle, const std::string& yTitle,
                          const std::string& title) {
  m_xTitle = QString::fromStdString(xTitle);
  m_yTitle = QString::fromStdString(yTitle);
  m_titleText = QString::fromStdString(title);
}

void GraphPlot::SetAxisScale(GraphAxis axis, const AxisScale& scale) {
  (axis == GraphAxis::X ? m_xScale : m_yScale) = scale;
}

void GraphPlot::Clear() { Rebuild(true); }

void GraphPlot::Draw() {
  Rebuild(false);
  if (m_events) {
    try {
      m_events->GraphPaint();
    } catch (const OrvaneError& e) {
      ShowError(e);
    }
  }
}

void GraphPlot::Range(GraphAxis axis, double& lower, double& upper) const {
  const AxisScale& scale = axis == GraphAxis::X ? m_xScale : m_yScale;
  if (scale.scaling == AxisScaling::Fixed) {
    lower = std::min(scale.min, scale.max);
    upper = std::max(scale.min, scale.max);
    if (lower == upper) Pad(lower, upper);
    return;
  }
  lower = upper = 0;
  bool first = true;
  for (const GraphPoint& p : m_points) {
    const double v = axis == GraphAxis::X ? p.x : p.y;
    lower = first ? v : std::min(lower, v);
    upper = first ? v : std::max(upper, v);
    first = false;
  }
  if (first) {
    lower = 0;
    upper = 1;
    return;
  }
  if (scale.scaling == AxisScaling::FromZero) {
    lower = std::min(0.0, lower);
    upper = std::max(0.0, upper);
    if (upper == lower) upper = 1;
    upper += (upper - lower) * 0.05;
    return;
  }
  Pad(lower, upper);
}

void GraphPlot::Rebuild(bool cleared) {
  // Every plottable goes, the fitted curve with the points: a plot shows
  // nothing of the one before it.
  m_plot->clearPlottables();
  m_plot->clearItems();
  m_lines.clear();
  m_boxes.clear();

  // An empty frame says nothing of the data kept behind it.
  m_plot->xAxis->setLabel(cleared ? QString() : m_xTitle);
  m_plot->yAxis->setLabel(cleared ? QString() : m_yTitle);
  m_titleShown = !cleared;
  ShowTitle();
  double lower = 0, upper = 1;
  if (!cleared) Range(GraphAxis::X, lower, upper);
  m_plot->xAxis->setRange(lower, upper);
  lower = 0, upper = 1;
  if (!cleared) Range(GraphAxis::Y, lower, upper);
  m_plot->yAxis->setRange(lower, upper);

  if (!cleared) {
    QCPGraph* points = m_plot->addGraph();
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, kPointColour, QColor(120, 120, 120), 7));
    QVector<double> xs, ys;
    for (const GraphPoint& p : m_points) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    points->setData(xs, ys);
    if (m_fit.on) AddFitCurve();
  }
  m_plot->replot();
  // The labels are placed in the frame as just laid out for these ranges.
  if (!cleared && AddLabels() > 0) m_plot->replot();
}

int GraphPlot::AddLabels() {
  const QCPRange xRange = m_plot->xAxis->range();
  const QCPRange yRange = m_plot->yAxis->range();
  const QRectF frame = m_plot->axisRect()->rect();
  const QFont font = PixelFont(11);
  const QFontMetrics metrics(font);
  // The gap between a point and its label, in pixels.
  constexpr int kGapX = 5, kGapY = 3;
  // A label that would cover another one already drawn moves further out
  // from its point, a line at a time, or to another corner of it. Where the
  // points crowd so that no place is free, it stays at its point's usual
  // corner. The same label near where it is already drawn (a standard
  // measured in several sets) is drawn exactly over it, and reads as one.
  constexpr int kFurthestLine = 6;
  struct Placement {
    bool right, below;
    int lines;  // label heights between the point's corner and the label
  };
  struct Drawn {
    QRectF rect;
    QRectF home;  // where the label would stand at its point's usual corner
    QString text;
    double x, y;  // the point the label is placed at, in data units
    Placement at;
  };
  std::vector<Drawn> drawn;
  int added = 0;
  for (const GraphPoint& p : m_points) {
    if (p.label.empty() || !xRange.contains(p.x) || !yRange.contains(p.y)) continue;
    const QString text = QString::fromStdString(p.label);
    const double px = m_plot->xAxis->coordToPixel(p.x);
    const double py = m_plot->yAxis->coordToPixel(p.y);
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    // Above and to the left of the point, clear of lines that rise to the
    // right through it; to its right or below it where the frame ends.
    const bool right = px - kGapX - width < frame.left();
    const bool below = py - kGapY - height < frame.top();
    const auto textRect = [&](const Placement& at) {
      const double left = at.right ? px + kGapX : px - kGapX - width;
      const double shift = at.lines * height;
      const double top = at.below ? py + kGapY + shift : py - kGapY - height - shift;
      return QRectF(left, top, width, height);
    };
    const auto free = [&](const QRectF& r) {
      for (const Drawn& other : drawn)
        if (r.intersects(other.rect)) return false;
      return true;
    };
    // The places to try, best first: the usual corner, then further out
    // on the same side; the opposite corner, which a line rising through
    // the point also leaves clear; then the other two. A place inside the
    // frame is taken first, one partly outside it (clipped) only when the
    // frame has none.
    std::vector<Placement> places;
    for (const auto& [r, b] : {std::pair{right, below}, std::pair{!right, !below},
                               std::pair{!right, below}, std::pair{right, !below}})
      for (int lines = 0; lines <= kFurthestLine; ++lines) places.push_back({r, b, lines});
    const QRectF inside = frame.adjusted(-1, -1, 2, 2);
    double x = p.x, y = p.y;
    std::optional<Placement> chosen;
    for (const Drawn& same : drawn) {
      if (same.text == text && same.home.intersects(textRect(places.front()))) {
        x = same.x;
        y = same.y;
        chosen = same.at;
        break;
      }
    }
    if (!chosen && free(textRect(places.front()))) chosen = places.front();
    for (const bool inFrame : {true, false}) {
      for (const Placement& at : places) {
        if (chosen) break;
        const QRectF rect = textRect(at);
        if ((!inFrame || inside.contains(rect)) && free(rect)) chosen = at;
      }
    }
    if (!chosen) chosen = places.front();
    if (x == p.x && y == p.y)
      drawn.push_back({textRect(*chosen), textRect(places.front()), text, x, y, *chosen});
    const int shift = chosen->lines * static_cast<int>(height);
    auto* label = new QCPItemText(m_plot);
    label->setClipToAxisRect(true);
    label->position->setCoords(x, y);
    label->setPositionAlignment((chosen->right ? Qt::AlignLeft : Qt::AlignRight) |
                                (chosen->below ? Qt::AlignTop : Qt::AlignBottom));
    label->setPadding(QMargins(chosen->right ? kGapX : 0, chosen->below ? kGapY + shift : 0,
                               chosen->right ? 0 : kGapX, chosen->below ? 0 : kGapY + shift));
    label->setFont(font);
    label->setText(text);
    ++added;
  }
  return added;
}

void GraphPlot::AddFitCurve() {
  // The least-squares polynomial through the points, as the program's own
  // fit computes it; a fit that cannot be made draws no curve.
  const int n = PointCount();
  Dynamic<float> xs, ys;
  xs.ReDim(n);
  ys.ReDim(n);
  for (int i = 1; i <= n; ++i) {
    xs[i] = m_points[static_cast<std::size_t>(i - 1)].x;
    ys[i] = m_points[static_cast<std::size_t>(i - 1)].y;
  }
  Array1<float, kMaxFitTerms + 1> c{};
  try {
    int16_t order = m_fit.order;
    LeastSquares(order, ToInt16(n), xs, ys, c);
  } catch (const OrvaneError&) {
    return;
  }
  const QCPRange range = m_plot->xAxis->range();
  const int samples = std::max<int>(2, m_fit.points);
  QVector<double> cx, cy;
  for (int k = 0; k < samples; ++k) {
    const double x = range.lower + range.size() * k / (samples - 1);
    double y = 0, power = 1;
    for (int term = 1; term <= kMaxFitTerms; ++term, power *= x) y += c[term] * power;
    cx.push_back(x);
    cy.push_back(y);
  }
  QCPCurve* curve = new QCPCurve(m_plot->xAxis, m_plot->yAxis);
  curve->setPen(QPen(kFitColour, 2));
  curve->setData(cx, cy);
}

GraphInfo GraphPlot::Info() const {
  GraphInfo info;
  const QCPRange x = m_plot->xAxis->range();
  const QCPRange y = m_plot->yAxis->range();
  const QRect area = m_plot->axisRect()->rect();
  info.xMax = x.upper;
  info.xMin = x.lower;
  info.yMax = y.upper;
  info.yMin = y.lower;
  info.width = area.width();
  info.height = -area.height();
  info.originX = m_plot->xAxis->coordToPixel(std::clamp(0.0, x.lower, x.upper));
  info.originY = m_plot->yAxis->coordToPixel(std::clamp(0.0, y.lower, y.upper));
  return info;
}

void GraphPlot::DrawLine(double x1, double y1, double x2, double y2) {
  const GraphInfo info = Info();
  double a = 0, b = 0, c = 0, d = 0;
  if (!DeviceToData(info, x1, y1, a, b) || !DeviceToData(info, x2, y2, c, d)) return;
  for (const Line& line : m_lines) {
    if (line.x1 == a && line.y1 == b && line.x2 == c && line.y2 == d) return;
  }
  auto* item = new QCPItemLine(m_plot);
  item->setLayer("overlay");
  item->setPen(QPen(kLineColour, 1.5));
  item->start->setCoords(a, b);
  item->end->setCoords(c, d);
  m_lines.push_back({a, b, c, d, item});
  m_plot->layer("overlay")->replot();
}

void GraphPlot::DrawBox(double left, double top, double width, double height) {
  for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it) {
    if (it->left == left && it->top == top && it->width == width && it->height == height) {
      m_plot->removeItem(it->item);
      m_boxes.erase(it);
      m_plot->layer("overlay")->replot();
      return;
    }
  }
  auto* item = new QCPItemRect(m_plot);
  item->setLayer("overlay");
  item->setClipToAxisRect(false);
  item->setPen(QPen(Qt::black, 1, Qt::DotLine));
  item->topLeft->setType(QCPItemPosition::ptAbsolute);
  item->bottomRight->setType(QCPItemPosition::ptAbsolute);
  item->topLeft->setCoords(left, top);
  item->bottomRight->setCoords(left + width, top + height);
  m_boxes.push_back({left, top, width, height, item});
  m_plot->layer("overlay")->replot();
}

void GraphPlot::Mouse(QMouseEvent* event, int16_t press) {
  if (!m_mouseEvents || !m_events || event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  double x = 0, y = 0;
  DeviceToData(Info(), at.x(), at.y(), x, y);
  try {
    m_events->GraphPress(press, at.x(), at.y(), x, y);
  } catch (const OrvaneError& e) {
    ShowError(e);
  }
}

void GraphPlot::Track(QMouseEvent* event) {
  if (!m_mouseEvents || !m_events) return;
  const QPointF at = event->position();
  double x = 0, y = 0;
  DeviceToData(Info(), at.x(), at.y(), x, y);
  try {
    m_events->GraphTrack(at.x(), at.y(), x, y);
  } catch (const OrvaneError& e) {
    ShowError(e);
  }
}

void GraphPlot::ShowTitle() {
  // A long folder path would push the run's file name out of the frame:
  // the folders in the middle give way.
  const int room = DrawingSize().width() - 2 * kTitleMargin;
  m_title->setText(m_titleShown ? ShortenedPath(m_titleText, QFontMetrics(m_title->font()), room)
                                : QString());
}

void GraphPlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QString before = m_title->text();
  ShowTitle();
  if (m_title->text() != before) m_plot->replot();
}

QSize GraphPlot::DrawingSize() const {
  const QSize size = m_plot->size();
  if (size.width() < minimumWidth() || size.height() < minimumHeight()) {
    return QSize(kDefaultSide, kDefaultSide);
  }
  return size;
}

void GraphPlot::Render(QPaintDevice& device, const QRectF& target) {
  const QSize logical = DrawingSize();
  const double scale =
      std::min(target.width() / logical.width(), target.height() / logical.height());
  QCPPainter painter;
  if (!painter.begin(&device)) throw OrvaneError("", "Unable to draw the graph on the page");
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  painter.setMode(QCPPainter::pmNonCosmetic);
  painter.translate(target.left() + (target.width() - logical.width() * scale) / 2, target.top());
  painter.scale(scale, scale);
  m_plot->toPainter(&painter, logical.width(), logical.height());
  painter.end();
  // Drawing at another size laid the plot out for it: lay it out for the
  // window again before anyone asks where its axes are.
  m_plot->replot();
}

QPrinter& GraphPlot::ReadyPrinter(bool* setUp) {
  QPrinter* printer = m_printerSource ? m_printerSource() : nullptr;
  if (!printer) throw OrvaneError("", "No printer is set up");
  // Without a printer of the system, Qt's printer writes a PDF document,
  // and can only once it has a file to write: the first print asks for
  // one in the printer set-up dialog.
  const auto destined = [printer] {
    return printer->outputFormat() != QPrinter::PdfFormat || !printer->outputFileName().isEmpty();
  };
  if (!destined()) {
    if (!RunPrintSetup(*printer, window())) throw OrvaneError("", "Cancelled", MsgKind::Silent);
    if (setUp) *setUp = true;
  }
  if (!destined()) {
    throw OrvaneError("",
                      "No printer is chosen: choose a printer, or \"Print to File (PDF)\" and "
                      "its file name, in \"" +
                          PlainCaption("Print Setup") + "\" of the \"" + PlainCaption("&File") +
                          "\" menu",
                      MsgKind::Warning);
  }
  return *printer;
}

PrinterRect GraphPlot::PrinterPage() {
  m_printerSetUp = false;
  QPrinter& printer = ReadyPrinter(&m_printerSetUp);
  // The page's printable rectangle, in the printer's own device units, with
  // its origin where a painter on the printer starts.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  return {0, 0, static_cast<double>(page.width()), static_cast<double>(page.height())};
}

void GraphPlot::Print(const PrintArea& area) {
  // The printer set-up dialog of a first print (shown when the page was
  // asked for) has asked whether to overwrite an existing file.
  bool setUp = std::exchange(m_printerSetUp, false);
  QPrinter& printer = ReadyPrinter(&setUp);
  if (m_journal && !m_journal->MayPrint(printer, "Print Graph", setUp))
    throw OrvaneError("", "Cancelled", MsgKind::Silent);
  PrintJob(printer, area.title, "the graph", [&] {
    try {
      Render(printer, QRectF(area.left, area.top, area.width, area.height));
    } catch (const OrvaneError&) {
      // A PDF printer fails only when its file cannot be written: name it.
      if (printer.outputFormat() != QPrinter::PdfFormat) throw;
      throw UnwritablePrintFile(printer, "the graph");
    }
  });
  if (m_journal) m_journal->Printed(printer, "Print Graph", "Graph");
}

std::string GraphPlot::Export(GraphImage kind) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (kind == GraphImage::Png) {
    QImage image(DrawingSize() * kImageScale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    Render(image, QRectF(QPointF(0, 0), QSizeF(image.size())));
    if (!image.save(&buffer, "PNG")) throw OrvaneError("", "Unable to make the PNG image");
  } else {
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(kPdfMargin_mm, kPdfMargin_mm, kPdfMargin_mm, kPdfMargin_mm),
                          QPageLayout::Millimeter);
    writer.setTitle(m_titleText);
    writer.setCreator("Orvane");
    const QRect page = writer.pageLayout().paintRectPixels(kPdfResolution);
    Render(writer, QRectF(QPointF(0, 0), QSizeF(page.size())));
  }
  return bytes.toStdString();
}

}  // namespace orvane
