#include "forms/graph_plot.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <filesystem>
#include <set>

#include "app/graph_file.h"
#include "app/plot.h"
#include "app/zoom.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "file_text.h"
#include "number_in.h"
#include "plot_points.h"
#include "qt_test_app.h"
#include "recording_ui.h"
#include "temp_folder.h"
#include "when_modal.h"

namespace orvane {
namespace {

using test::Contents;

// Five Si ka standards: weight percent against intensity times ZAF, the
// first point of each standard labelled with its number.
PlotPoints Standards() {
  return test::MakePoints({{46.74f, 2890.5f, "12"},
                           {46.74f, 2931.2f, ""},
                           {28.04f, 1750.3f, "14"},
                           {21.48f, 1336.8f, "27"},
                           {33.30f, 2065.1f, "31"}});
}

// Forwards the graph's events to the main window's handlers.
struct Window : GraphEvents {
  explicit Window(Graph& g) : graph(g) {}
  void GraphPaint() override { OrvaneDisplay11Line(graph, true); }
  void GraphPress(int16_t status, double x, double y, double dataX, double dataY) override {
    OrvaneGraphPress(graph, true, status, x, y, dataX, dataY);
  }
  void GraphTrack(double x, double y, double dataX, double dataY) override {
    OrvaneGraphTrack(graph, true, x, y, dataX, dataY);
  }
  Graph& graph;
};

class GraphPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Plot() = PlotState{};
    Zoom() = ZoomState{};
    Services().UserDataDirectory = folder.Folder();
    graph.resize(480, 480);
    graph.SetEvents(&window);
    graph.SetMouseEvents(true);
    choices.CheckDisplayBestFit = true;
    choices.CheckDisplay11Line = true;
  }
  void TearDown() override {
    Plot() = PlotState{};
    Zoom() = ZoomState{};
    Services() = ServiceSettings{};
  }

  template <class Item>
  std::vector<Item*> Items() const {
    std::vector<Item*> found;
    for (int i = 0; i < graph.Widget()->itemCount(); ++i) {
      if (auto* item = qobject_cast<Item*>(graph.Widget()->item(i))) found.push_back(item);
    }
    return found;
  }

  // Pixels of roughly this colour in the image.
  static int CountColour(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
            std::abs(c.blue() - colour.blue()) < 60) {
          ++count;
        }
      }
    }
    return count;
  }

  // The graph's printer writing PDF to file ("": no file chosen yet).
  void PrintToPdf(const std::string& file) {
    pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
    pdfPrinter.setOutputFileName(QString::fromStdString(file));
    graph.SetPrinter(&pdfPrinter);
  }

  QApplication& app = test::TestApp();  // before any widget
  QPrinter pdfPrinter{QPrinter::HighResolution};
  test::TempFolder folder;
  test::RecordingUI ui;
  GraphPlot graph;
  Window window{graph};
  PlotChoices choices;
};

TEST_F(GraphPlotTest, ThePlotAreaConvertsAsTheWidgetDrawsIt) {
  OrvanePlot(graph, Standards(), choices);
  QCustomPlot* plot = graph.Widget();
  for (double x : {0.0, 21.48, 46.74}) {
    for (double y : {0.0, 1336.8, 2931.2}) {
      double devX = 0, devY = 0;
      XrayPlotConvert(graph, x, y, devX, devY);
      EXPECT_NEAR(devX, plot->xAxis->coordToPixel(x), 1e-6);
      EXPECT_NEAR(devY, plot->yAxis->coordToPixel(y), 1e-6);
    }
  }
}

TEST_F(GraphPlotTest, TheOneToOneLineStaysAtTheLargestXAndYThroughRedraws) {
  OrvanePlot(graph, Standards(), choices);
  auto lines = Items<QCPItemLine>();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0]->start->coords().x(), 0, 1e-9);
  EXPECT_NEAR(lines[0]->start->coords().y(), 0, 1e-6);
  EXPECT_NEAR(lines[0]->end->coords().x(), 46.74, 1e-4);
  EXPECT_NEAR(lines[0]->end->coords().y(), 2931.2, 1e-3);
  // A zoom redraws the graph; its paint event puts the line back.
  CommandZoomZeroZero(graph);
  lines = Items<QCPItemLine>();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0]->end->coords().x(), 46.74, 1e-4);
  EXPECT_EQ(graph.Widget()->xAxis->range().lower, 0);
  EXPECT_EQ(graph.Widget()->yAxis->range().lower, 0);
}

TEST_F(GraphPlotTest, TheFittedCurveIsTheProgramsOwnLine) {
  OrvanePlot(graph, Standards(), choices);
  QCPCurve* curve = nullptr;
  for (int i = 0; i < graph.Widget()->plottableCount(); ++i) {
    if (auto* c = qobject_cast<QCPCurve*>(graph.Widget()->plottable(i))) curve = c;
  }
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->data()->size(), 50);
  // Two points of the curve give the coefficients of the read-out.
  const auto first = curve->data()->at(0);
  const auto last = curve->data()->at(49);
  const double slope = (last->value - first->value) / (last->key - first->key);
  const double intercept = first->value - slope * first->key;
  const std::string& fit = Plot().LabelFit;
  const auto c1 = test::NumberIn(fit.substr(fit.find("Coefficient(1) = ") + 17));
  const auto c2 = test::NumberIn(fit.substr(fit.find("Coefficient(2) = ") + 17));
  EXPECT_NEAR(intercept, c1, 1e-4);
  EXPECT_NEAR(slope, c2, 1e-4);
}

TEST_F(GraphPlotTest, ThePointsAreReadBackWithTheirLabels) {
  OrvanePlot(graph, Standards(), choices);
  ASSERT_EQ(graph.PointCount(), 5);
  EXPECT_EQ(graph.Point(3), (GraphPoint{28.04f, 1750.3f, "14", false}));
  EXPECT_EQ(Items<QCPItemText>().size(), 4u);  // the empty label draws nothing
  graph.ResetData();
  EXPECT_EQ(graph.PointCount(), 0);
}

// The empty frame names no condition and keeps no scale of the points
// behind it; drawing again shows them with their own titles.
TEST_F(GraphPlotTest, ClearingShowsAnEmptyPlotAndKeepsTheData) {
  OrvanePlot(graph, Standards(), choices);
  const QCustomPlot* plot = graph.Widget();
  const QString xTitle = plot->xAxis->label();
  ASSERT_FALSE(xTitle.isEmpty());
  graph.Clear();
  EXPECT_EQ(plot->graphCount(), 0);
  EXPECT_EQ(plot->itemCount(), 0);
  EXPECT_EQ(graph.PointCount(), 5);
  EXPECT_EQ(plot->xAxis->label(), "");
  EXPECT_EQ(plot->yAxis->label(), "");
  EXPECT_EQ(plot->xAxis->range(), QCPRange(0, 1));
  EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 1));
  graph.Draw();
  ASSERT_GE(plot->graphCount(), 1);
  EXPECT_EQ(plot->graph(0)->data()->size(), 5);
  EXPECT_EQ(plot->xAxis->label(), xTitle);
  EXPECT_GT(plot->yAxis->range().upper, 1000) << "the intensities' scale again";
}

TEST_F(GraphPlotTest, ARangeGivenUpsideDownShowsItsExtent) {
  OrvanePlot(graph, Standards(), choices);
  graph.SetAxisScale(GraphAxis::X, {AxisScaling::Fixed, 40, 10});
  graph.SetAxisScale(GraphAxis::Y, {AxisScaling::Fixed, 2500, 2500});
  graph.Draw();
  EXPECT_EQ(graph.Widget()->xAxis->range().lower, 10);
  EXPECT_EQ(graph.Widget()->xAxis->range().upper, 40);
  // A range without extent is opened 10 % either side of its value.
  EXPECT_DOUBLE_EQ(graph.Widget()->yAxis->range().lower, 2250);
  EXPECT_DOUBLE_EQ(graph.Widget()->yAxis->range().upper, 2750);
}

TEST_F(GraphPlotTest, ABoxDrawnTwiceIsGone) {
  OrvanePlot(graph, Standards(), choices);
  graph.DrawBox(100, 80, 50, 40);
  EXPECT_EQ(Items<QCPItemRect>().size(), 1u);
  graph.DrawBox(100, 80, 50, 40);
  EXPECT_TRUE(Items<QCPItemRect>().empty());
}

TEST_F(GraphPlotTest, DraggingWithTheMouseZoomsToTheBox) {
  OrvanePlot(graph, Standards(), choices);
  QCustomPlot* plot = graph.Widget();
  const QPoint from(static_cast<int>(plot->xAxis->coordToPixel(25)),
                    static_cast<int>(plot->yAxis->coordToPixel(2500)));
  const QPoint to(static_cast<int>(plot->xAxis->coordToPixel(40)),
                  static_cast<int>(plot->yAxis->coordToPixel(1500)));
  const double x1 = plot->xAxis->pixelToCoord(from.x()), y1 = plot->yAxis->pixelToCoord(from.y());
  const double x2 = plot->xAxis->pixelToCoord(to.x()), y2 = plot->yAxis->pixelToCoord(to.y());
  QTest::mousePress(plot, Qt::LeftButton, {}, from);
  QTest::mouseMove(plot, to);
  EXPECT_EQ(Items<QCPItemRect>().size(), 1u);
  EXPECT_NE(Plot().LabelXPos, "");
  QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
  EXPECT_TRUE(Items<QCPItemRect>().empty());
  EXPECT_NEAR(plot->xAxis->range().lower, x1, 1e-6);
  EXPECT_NEAR(plot->xAxis->range().upper, x2, 1e-6);
  EXPECT_NEAR(plot->yAxis->range().lower, y2, 1e-6);
  EXPECT_NEAR(plot->yAxis->range().upper, y1, 1e-6);
}

TEST_F(GraphPlotTest, WithoutMouseEventsTheGraphTellsNothing) {
  OrvanePlot(graph, Standards(), choices);
  graph.SetMouseEvents(false);
  QTest::mouseMove(graph.Widget(), QPoint(200, 200));
  EXPECT_EQ(Plot().LabelXPos, "");
}

TEST_F(GraphPlotTest, ThePngImageShowsPointsFitAndLine) {
  OrvanePlot(graph, Standards(), choices);
  const std::string path = folder.Path("plot.PNG");
  ui.files.push_back(path);
  OrvaneSaveGraph(graph, GraphImage::Png);
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(path), "PNG"));
  EXPECT_EQ(image.size(), QSize(960, 960));
  EXPECT_GT(CountColour(image, QColor(0, 0, 255)), 400);  // the fit
  EXPECT_GT(CountColour(image, QColor(170, 0, 0)), 400);  // the 1:1 line
}

TEST_F(GraphPlotTest, PrintingToAPdfPrinterAndSavingAPdfBothMakeADocument) {
  OrvanePlot(graph, Standards(), choices);
  const std::string printed = folder.Path("printed.pdf");
  PrintToPdf(printed);
  const PrinterRect page = graph.PrinterPage();
  EXPECT_GT(page.width, 1000);
  ZoomPrintGraph(graph);
  EXPECT_EQ(Contents(printed).substr(0, 5), "%PDF-");

  const std::string saved = folder.Path("saved.PDF");
  ui.files.push_back(saved);
  OrvaneSaveGraph(graph, GraphImage::Pdf);
  const std::string pdf = Contents(saved);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

// A plot after a plot: the curve of the first is gone with its points,
// and a plot without the fit draws none.
TEST_F(GraphPlotTest, APlotDrawsNothingOfThePlotBeforeIt) {
  OrvanePlot(graph, Standards(), choices);
  OrvanePlot(graph, Standards(), choices);
  const auto curves = [this] {
    int n = 0;
    for (int i = 0; i < graph.Widget()->plottableCount(); ++i)
      n += qobject_cast<QCPCurve*>(graph.Widget()->plottable(i)) != nullptr;
    return n;
  };
  EXPECT_EQ(curves(), 1);
  EXPECT_EQ(graph.Widget()->plottableCount(), 2);
  choices.CheckDisplayBestFit = false;
  OrvanePlot(graph, Standards(), choices);
  EXPECT_EQ(curves(), 0);
  EXPECT_EQ(graph.Widget()->plottableCount(), 1);
  OrvanePlotEmpty(graph);
  EXPECT_EQ(graph.Widget()->plottableCount(), 0);
  EXPECT_EQ(graph.Widget()->itemCount(), 0);
  EXPECT_EQ(graph.Widget()->xAxis->label(), "");
}

// Zoomed onto 21.48 to 40 weight percent: only the labels of points in
// view are drawn, and every label lies inside the frame, also those of
// points on its edges.
TEST_F(GraphPlotTest, OnlyLabelsOfPointsInViewAreDrawnAndAllInsideTheFrame) {
  // Laid out at its size, as the window shows it.
  graph.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
  OrvanePlot(graph,
             test::MakePoints({{46.74f, 2890.5f, "12"},
                               {28.04f, 1750.3f, "14"},
                               {21.48f, 1336.8f, "27"},
                               {33.30f, 2065.1f, "101"}}),
             choices);
  // The edges at the points' own 32-bit values.
  graph.SetAxisScale(GraphAxis::X, {AxisScaling::Fixed, double{21.48f}, 40});
  graph.SetAxisScale(GraphAxis::Y, {AxisScaling::Fixed, 1000, double{2065.1f}});
  graph.Draw();
  const auto labels = Items<QCPItemText>();
  std::set<std::string> shown;
  const QRect frame = graph.Widget()->axisRect()->rect();
  for (QCPItemText* label : labels) {
    shown.insert(label->text().toStdString());
    EXPECT_TRUE(label->clipToAxisRect());
    for (QCPItemAnchor* corner : {label->topLeft, label->bottomRight}) {
      const QPointF at = corner->pixelPosition();
      // Within a pixel of the frame's edges.
      EXPECT_GE(at.x(), frame.left() - 1) << label->text().toStdString();
      EXPECT_LE(at.x(), frame.right() + 2) << label->text().toStdString();
      EXPECT_GE(at.y(), frame.top() - 1) << label->text().toStdString();
      EXPECT_LE(at.y(), frame.bottom() + 2) << label->text().toStdString();
    }
  }
  // 46.74 % lies right of the view; 21.48 % on its left edge, 2065.1 cps on
  // its top edge.
  EXPECT_EQ(shown, (std::set<std::string>{"14", "27", "101"}));
}

// Standards of nearly the same composition and intensity: each label is
// drawn clear of the others, none covering another, and all inside the
// frame; a standard's number twice at its place prints as one.
TEST_F(GraphPlotTest, LabelsOfPointsAtNearlyTheSamePlaceDoNotCoverEachOther) {
  graph.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
  OrvanePlot(graph,
             test::MakePoints({{28.04f, 1750.3f, "14"},
                               {28.10f, 1752.0f, "101"},
                               {28.00f, 1748.9f, "27"},
                               {28.06f, 1751.1f, "33"},
                               {46.74f, 2890.5f, "12"},
                               // The same standard in a later set.
                               {46.75f, 2890.9f, "12"}}),
             choices);
  const auto labels = Items<QCPItemText>();
  std::set<std::string> shown;
  std::vector<std::pair<std::string, QRectF>> texts;
  const QRect frame = graph.Widget()->axisRect()->rect();
  for (QCPItemText* label : labels) {
    shown.insert(label->text().toStdString());
    // The text itself, without the gap to its point.
    const QMargins gap = label->padding();
    const QRectF box(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition());
    const QRectF text = box.adjusted(gap.left(), gap.top(), -gap.right(), -gap.bottom());
    for (const auto& [other, at] : texts) {
      if (other == label->text().toStdString()) continue;
      EXPECT_FALSE(text.intersects(at)) << label->text().toStdString() << " covers " << other;
    }
    texts.emplace_back(label->text().toStdString(), text);
    EXPECT_TRUE(QRectF(frame).adjusted(-1, -1, 2, 2).contains(text)) << label->text().toStdString();
  }
  EXPECT_EQ(shown, (std::set<std::string>{"14", "101", "27", "33", "12"}));
}

// A printer of Qt without a system printer writes PDF files, and has none
// to write until one is chosen: the set-up dialog asks, and its Cancel
// prints nothing and shows nothing.
TEST_F(GraphPlotTest, APrinterWithoutADestinationIsSetUpFirst) {
  OrvanePlot(graph, Standards(), choices);
  PrintToPdf("");
  bool asked = false;
  test::WhenModal<QPrintDialog>(nullptr, [&asked](QPrintDialog* dialog) {
    asked = true;
    dialog->reject();
  });
  test::ExpectError([this] { ZoomPrintGraph(graph); }, "ZoomPrintGraph", "Cancelled",
                    MsgKind::Silent);
  EXPECT_TRUE(asked);
}

TEST_F(GraphPlotTest, APdfFileThatCannotBeWrittenIsNamed) {
  OrvanePlot(graph, Standards(), choices);
  const std::string pdf = folder.Path("no-such-folder/graph.pdf");
  PrintToPdf(pdf);
  test::ExpectError([this] { ZoomPrintGraph(graph); }, "ZoomPrintGraph",
                    "Unable to print the graph to the file " + pdf +
                        ": it cannot be written (does its folder exist?)",
                    MsgKind::Error);
}

TEST_F(GraphPlotTest, PrintingWithoutAPrinterIsAnError) {
  OrvanePlot(graph, Standards(), choices);
  try {
    ZoomPrintGraph(graph);
    ADD_FAILURE() << "printed without a printer";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "ZoomPrintGraph");
    EXPECT_EQ(e.Text(), "No printer is set up");
  }
}

}  // namespace
}  // namespace orvane
