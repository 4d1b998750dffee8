// The main window's graph as the analyst sees it, on the real plotting
// widget: each "Plot Data" shows its own points, fit and line and nothing
// of the plots before it; "&Close" empties the graph; "Print Graph" and
// "Print Log" print pages that show what they should; the fit read-out
// keeps a line for each coefficient; a help page that no program can show
// says so. With ORVANE_SCREENSHOT_DIR set, the plots of a row are saved
// there as screenshots of the window (run on a real display), with the
// printed graph's PDF file.

#include <qcustomplot.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>

#include "file_text.h"
#include "forms/print_queue.h"
#include "main_window_fixture.h"
#include "print_service.h"
#include "readable_name.h"
#include "short_busy_timeout.h"
#include "stand_in_desktop.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::AnswerBox;
using test::MainWindow;
using test::ReadFile;
using test::WhenModal;

// What the graph widget holds: its plottables and items by kind.
struct Drawn {
  int graphs = 0;
  int curves = 0;
  int lines = 0;
  int texts = 0;
  int others = 0;  // plottables and items of any other kind
};

Drawn DrawnOn(const GraphPlot* graph) {
  QCustomPlot* plot = graph->Widget();
  Drawn d;
  for (int i = 0; i < plot->plottableCount(); ++i) {
    if (qobject_cast<QCPGraph*>(plot->plottable(i)))
      ++d.graphs;
    else if (qobject_cast<QCPCurve*>(plot->plottable(i)))
      ++d.curves;
    else
      ++d.others;
  }
  for (int i = 0; i < plot->itemCount(); ++i) {
    if (qobject_cast<QCPItemLine*>(plot->item(i)))
      ++d.lines;
    else if (qobject_cast<QCPItemText*>(plot->item(i)))
      ++d.texts;
    else
      ++d.others;
  }
  return d;
}

// The labelled points of the plot that lie inside the axes' ranges.
int LabelsInRange(const GraphPlot* graph) {
  const GraphInfo info = graph->Info();
  int n = 0;
  for (int32_t i = 1; i <= graph->PointCount(); ++i) {
    const GraphPoint p = graph->Point(i);
    if (!p.label.empty() && p.x >= info.xMin && p.x <= info.xMax && p.y >= info.yMin &&
        p.y <= info.yMax)
      ++n;
  }
  return n;
}

QString TitleOf(const GraphPlot* graph) {
  auto* title = qobject_cast<QCPTextElement*>(graph->Widget()->plotLayout()->element(0, 0));
  return title ? title->text() : QString("(no title element)");
}

// Pixels of roughly this colour in the image.
int CountColour(const QImage& image, QColor colour, int tolerance = 60) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) < tolerance &&
          std::abs(c.green() - colour.green()) < tolerance &&
          std::abs(c.blue() - colour.blue()) < tolerance)
        ++count;
    }
  }
  return count;
}

// The longest run of dark pixels along any row or column: an axis of the
// frame runs across most of the drawing.
int LongestDarkRun(const QImage& image, bool rows) {
  int longest = 0;
  const int outer = rows ? image.height() : image.width();
  const int inner = rows ? image.width() : image.height();
  for (int a = 0; a < outer; ++a) {
    int run = 0;
    for (int b = 0; b < inner; ++b) {
      const QColor c = rows ? image.pixelColor(b, a) : image.pixelColor(a, b);
      run = c.lightness() < 90 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The first page of a PDF file as pdftoppm draws it (poppler-utils).
QImage RenderPage(const std::string& pdf, const std::string& stem) {
  QProcess pdftoppm;
  pdftoppm.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                              QString::fromStdString(pdf), QString::fromStdString(stem)});
  if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0) {
    ADD_FAILURE() << "pdftoppm (poppler-utils) could not draw " << pdf << ": "
                  << pdftoppm.errorString().toStdString()
                  << pdftoppm.readAllStandardError().toStdString();
    return {};
  }
  QImage page;
  EXPECT_TRUE(page.load(QString::fromStdString(stem + ".png"))) << stem;
  return page;
}

class MainWindowGraph : public MainWindow {
 protected:
  QCheckBox* Check(const char* name) const { return form->findChild<QCheckBox*>(name); }
  // The printer writes the PDF file name in the test's folder; its path.
  std::string PrintToPdf(const std::string& name) {
    QPrinter& printer = ui.Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string pdf = folder.Path(name);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return pdf;
  }
  std::string LogText() {
    IOLogFlush();
    return ui.LogWindow()->TextLog()->toPlainText().toStdString();
  }
  // The mouse over the middle of the graph: the cursor read-out follows it.
  void MoveOverTheGraph() {
    QWidget* plot = reinterpret_cast<QWidget*>(form->Graph1()->Widget());
    const QPointF centre = QRectF(plot->rect()).center();
    QMouseEvent move(QEvent::MouseMove, centre, plot->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
  }
  void Choose(bool bestFit, bool oneToOne, bool raw, bool zeroZero) {
    Check("CheckDisplayBestFit")->setChecked(bestFit);
    Check("CheckDisplay11Line")->setChecked(oneToOne);
    Check("CheckUseUncorrectedIntensities")->setChecked(raw);
    Check("CheckUseZeroZeroPoint")->setChecked(zeroZero);
  }

  // Exactly the plot of these choices: one set of points, one curve when
  // the fit is shown, one line when the 1:1 line is, and the labels of
  // the points in view.
  void ExpectOnlyThisPlot(bool bestFit, bool oneToOne, const char* what) {
    const GraphPlot* graph = form->Graph1();
    const Drawn d = DrawnOn(graph);
    EXPECT_EQ(d.graphs, 1) << what;
    EXPECT_EQ(d.curves, bestFit ? 1 : 0) << what;
    EXPECT_EQ(d.lines, oneToOne ? 1 : 0) << what;
    EXPECT_EQ(d.texts, LabelsInRange(graph)) << what;
    EXPECT_EQ(d.others, 0) << what;
    ASSERT_GE(graph->Widget()->graphCount(), 1) << what;
    EXPECT_EQ(graph->Widget()->graph(0)->data()->size(), graph->PointCount()) << what;
  }

  // The window as the screen shows it, frame and all, when screenshots are
  // asked for.
  void Screenshot(const std::string& name) {
    const char* dir = std::getenv("ORVANE_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    // Above the log window, which the start-up showed first.
    form->raise();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::qWait(300);
    const QRect frame = form->frameGeometry();
    const QPixmap shot =
        form->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/" + name)));
  }

  // In the print dialog: "Print to File (PDF)", the file pdf, and OK.
  static void ChooseThePdfFile(QPrintDialog* dialog, const std::string& pdf) {
    auto* printers = dialog->findChild<QComboBox*>("printers");
    auto* name = dialog->findChild<QLineEdit*>("filename");
    ASSERT_TRUE(printers && name) << "the print dialog has no printer list or file name";
    printers->setCurrentIndex(printers->count() - 1);
    name->setText(QString::fromStdString(pdf));
    dialog->accept();
  }

  QImage ExportedPng() {
    const std::string png = form->Graph1()->Export(GraphImage::Png);
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                            static_cast<int>(png.size()), "PNG");
  }
};

// One "Plot Data" of a row: the condition, the check boxes as they are
// then, the titles the graph must show and the screenshot's name ("" for
// none).
struct RowPlot {
  const char* condition;
  bool bestFit, oneToOne, raw, zeroZero;
  const char* xTitle;
  const char* yTitle;
  const char* screenshot;
};

TEST_F(MainWindowGraph, EachPlotShowsOnlyItsOwnPointsFitAndLine) {
  Open();
  ASSERT_EQ(Services().ProbeDataFile, run);
  // The check boxes change between the plots; Mn ka is plotted first
  // without the fit and the line, then with both.
  const RowPlot row[] = {
      {"Si ka 1 TAP 15", true, true, false, false, "Si ka Weight Percent", "Intensity (cps) * ZAF",
       "plot-1-si-ka.png"},
      {"Mn ka 4 LIF 15", false, false, true, false, "Mn ka Weight Percent", "Intensity (cps)", ""},
      {"Mn ka 4 LIF 15", true, true, true, false, "Mn ka Weight Percent", "Intensity (cps)",
       "plot-2-mn-ka.png"},
      {"O ka 1 LDE1 15", true, true, false, true, "O ka Weight Percent", "Intensity (cps) * ZAF",
       "plot-3-o-ka-zero-weighting.png"},
  };
  for (const RowPlot& plot : row) {
    Choose(plot.bestFit, plot.oneToOne, plot.raw, plot.zeroZero);
    PlotCondition(plot.condition);
    ExpectOnlyThisPlot(plot.bestFit, plot.oneToOne, plot.condition);
    const QCustomPlot* widget = form->Graph1()->Widget();
    EXPECT_EQ(widget->xAxis->label().toStdString(), plot.xTitle);
    EXPECT_EQ(widget->yAxis->label().toStdString(), plot.yTitle);
    EXPECT_EQ(form->LabelFit()->text().isEmpty(), !plot.bestFit) << plot.condition;
    if (*plot.screenshot) Screenshot(plot.screenshot);
  }
  const QImage afterTheRow = ExportedPng();
  ASSERT_FALSE(afterTheRow.isNull());

  // A fresh window that plots O ka alone draws the same picture.
  Restart(run);
  Choose(true, true, false, true);
  PlotCondition("O ka 1 LDE1 15");
  ExpectOnlyThisPlot(true, true, "O ka alone");
  const QImage alone = ExportedPng();
  ASSERT_EQ(afterTheRow.size(), alone.size());
  int differing = 0;
  for (int y = 0; y < alone.height(); ++y)
    for (int x = 0; x < alone.width(); ++x)
      differing += afterTheRow.pixel(x, y) != alone.pixel(x, y);
  EXPECT_EQ(differing, 0) << "pixels that differ from the plot of O ka alone";
}

TEST_F(MainWindowGraph, CloseEmptiesTheGraphAndTheNextRunTitlesItsOwnCondition) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  ASSERT_GT(form->Graph1()->PointCount(), 0);
  std::string question;
  AnswerBox(question, QMessageBox::Yes);
  Trigger("menuFileClose");
  ASSERT_TRUE(Services().ProbeDataFile.empty());

  const GraphPlot* graph = form->Graph1();
  const QCustomPlot* plot = graph->Widget();
  EXPECT_EQ(graph->PointCount(), 0);
  EXPECT_EQ(plot->plottableCount(), 0);
  EXPECT_EQ(plot->itemCount(), 0);
  EXPECT_EQ(plot->xAxis->label(), "");
  EXPECT_EQ(plot->yAxis->label(), "");
  EXPECT_EQ(TitleOf(graph), "");
  EXPECT_TRUE(form->LabelFit()->text().isEmpty());

  Open();
  Check("CheckUseUncorrectedIntensities")->setChecked(true);
  PlotCondition("Mn ka 4 LIF 15");
  EXPECT_EQ(plot->xAxis->label().toStdString(), "Mn ka Weight Percent");
  EXPECT_EQ(plot->yAxis->label().toStdString(), "Intensity (cps)");
  EXPECT_EQ(TitleOf(graph).toStdString(), run);
  ExpectOnlyThisPlot(true, true, "Mn ka after reopening");
}

// The printer writes PDF files here, as "Print to File (PDF)" does.
TEST_F(MainWindowGraph, PrintGraphAndPrintLogPrintTheirPages) {
  EXPECT_FALSE(ui.HasPrinter()) << "the printer is made when first used";
  Open();
  PlotCondition("Si ka 1 TAP 15");
  QPrinter& printer = ui.Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string graphPdf = folder.Path("graph.pdf");
  printer.setOutputFileName(QString::fromStdString(graphPdf));
  QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  ASSERT_TRUE(fs::exists(graphPdf)) << "Print Graph wrote nothing";
  const QImage page = RenderPage(graphPdf, folder.Path("graph-page"));
  ASSERT_FALSE(page.isNull());
  if (const char* dir = std::getenv("ORVANE_SCREENSHOT_DIR"); dir && *dir)
    fs::copy_file(graphPdf, std::string(dir) + "/printed-graph.pdf",
                  fs::copy_options::overwrite_existing);
  // The frame's axes run across most of the drawing, which fills the
  // page's width; the fit in blue, the 1:1 line in its red, the points.
  EXPECT_GT(LongestDarkRun(page, true), page.width() / 2);
  EXPECT_GT(LongestDarkRun(page, false), page.width() / 2);
  EXPECT_GT(CountColour(page, GraphPlot::FitColour()), 100);
  EXPECT_GT(CountColour(page, GraphPlot::LineColour()), 100);
  EXPECT_GT(CountColour(page, QColor(120, 120, 120), 20), 20);

  // "Print Log": the print dialog, OK, and the log's text on the page.
  IOLogFlush();
  const std::string logPdf = folder.Path("log.pdf");
  printer.setOutputFileName(QString::fromStdString(logPdf));
  WhenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
  Trigger("menuFilePrintLog");
  ASSERT_TRUE(fs::exists(logPdf)) << "Print Log wrote nothing";
  const QImage logPage = RenderPage(logPdf, folder.Path("log-page"));
  ASSERT_FALSE(logPage.isNull());
  // Lines of text: dark pixels in many rows of the page.
  int textRows = 0;
  for (int y = 0; y < logPage.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < logPage.width() && !dark; ++x)
      dark = logPage.pixelColor(x, y).lightness() < 100;
    textRows += dark;
  }
  EXPECT_GT(textRows, 40);
}

// "Print Log" and "Print Graph" print on the one printer, here into one
// PDF file: the graph replaces the printed log only when the analyst says
// so, a print of its own is replaced without a question, and the log says
// where each print went.
TEST_F(MainWindowGraph, PrintGraphAsksBeforeReplacingTheFilePrintLogWrote) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const std::string pdf = PrintToPdf("prints.pdf");
  const auto printGraph = [this] {
    QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  };

  IOLogFlush();
  WhenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
  Trigger("menuFilePrintLog");
  ASSERT_TRUE(fs::exists(pdf));
  const std::string printedLog = ReadFile(pdf);
  EXPECT_NE(LogText().find("Log printed to the PDF file " + pdf), std::string::npos);

  std::string question;
  AnswerBox(question, QMessageBox::No);
  printGraph();
  EXPECT_NE(question.find("The file " + pdf + " holds what \"Print Log\" printed"),
            std::string::npos)
      << question;
  EXPECT_EQ(ReadFile(pdf), printedLog) << "the printed log was replaced after No";
  EXPECT_EQ(LogText().find("Graph printed to"), std::string::npos);

  question.clear();
  AnswerBox(question, QMessageBox::Yes);
  printGraph();
  EXPECT_FALSE(question.empty());
  const QImage graphPage = RenderPage(pdf, folder.Path("graph-page"));
  ASSERT_FALSE(graphPage.isNull());
  EXPECT_GT(CountColour(graphPage, GraphPlot::FitColour()), 100) << "the graph's page";
  EXPECT_NE(LogText().find("Graph printed to the PDF file " + pdf), std::string::npos);

  // The graph's own print is replaced at once, without a question (one
  // would stay open until the watchdog fails the test).
  test::WriteFile(pdf, "stale");
  printGraph();
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
}

// The print dialog's own question whether to overwrite the file is the
// only one: "Print Log" asks nothing more, though the file holds what
// "Print Graph" printed. The dialog is answered by its OK button, as the
// analyst does.
TEST_F(MainWindowGraph, PrintLogOverAPrintedFileAsksOnlyOnce) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const std::string pdf = PrintToPdf("prints.pdf");
  QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  ASSERT_TRUE(fs::exists(pdf));

  int questions = 0;
  std::string asked;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    WhenModal<QMessageBox>(dialog, [&](QMessageBox* box) {
      ++questions;
      asked = box->text().toStdString();
      box->button(QMessageBox::Yes)->click();
    });
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  Trigger("menuFilePrintLog");
  EXPECT_EQ(questions, 1);
  EXPECT_NE(asked.find("already exists"), std::string::npos) << asked;
  EXPECT_NE(LogText().find("Log printed to the PDF file " + pdf), std::string::npos);
}

// A print that does not reach the printer's queue is a failure that names
// the printer, never logged as printed: a queue that refuses jobs is asked
// before anything is drawn, and a job the print service did not take is
// caught once it was handed over. Each job carries its title.
struct FailedPrint {
  const char* what;
  bool graph;          // "Print Graph", else "Print Log"
  bool refusedBefore;  // else the job is not taken after it was drawn
};
void PrintTo(const FailedPrint& c, std::ostream* os) { *os << c.what; }

class RefusingQueue : public PrintQueue {
 public:
  explicit RefusingQueue(bool before) : m_before(before) {}
  std::string Refusal(const QPrinter& printer) override {
    titles.push_back(printer.docName().toStdString());
    return m_before ? "it is not accepting jobs (Rejecting Jobs)" : "";
  }
  std::string JobFailure(const QPrinter&) override {
    return m_before ? "" : "the print service did not take the job (Not accepting jobs.)";
  }
  std::vector<std::string> titles;

 private:
  bool m_before;
};

class MainWindowFailedPrint : public MainWindowGraph,
                              public ::testing::WithParamInterface<FailedPrint> {
 protected:
  void TearDown() override {
    SetPrintQueue(nullptr);
    MainWindowGraph::TearDown();
  }
};

TEST_P(MainWindowFailedPrint, IsReportedNamingThePrinterAndNotLoggedAsPrinted) {
  const FailedPrint& c = GetParam();
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const std::string pdf = PrintToPdf("refused.pdf");
  RefusingQueue queue(c.refusedBefore);
  SetPrintQueue(&queue);

  std::string title, text;
  const auto answerTheBox = [&title, &text](QWidget* below) {
    WhenModal<QMessageBox>(below, [&title, &text](QMessageBox* box) {
      title = box->windowTitle().toStdString();
      text = box->text().toStdString();
      box->button(QMessageBox::Ok)->click();
    });
  };
  IOLogFlush();
  if (c.graph) {
    answerTheBox(nullptr);
    QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  } else {
    WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
      dialog->accept();
      answerTheBox(nullptr);
    });
    Trigger("menuFilePrintLog");
  }
  const std::string thing = c.graph ? "the graph" : "the log";
  const std::string why = c.refusedBefore
                              ? "it is not accepting jobs (Rejecting Jobs)"
                              : "the print service did not take the job (Not accepting jobs.)";
  EXPECT_EQ(title, c.graph ? "ZoomPrintGraph" : "IOPrintLog");
  EXPECT_EQ(text, "Unable to print " + thing + " on the PDF file " + pdf + ": " + why);
  EXPECT_EQ(queue.titles, std::vector<std::string>{c.graph ? "DEMO.MDB Si ka 1 TAP 15" : "Log"});
  if (c.refusedBefore) {
    EXPECT_FALSE(fs::exists(pdf)) << "drawn for a queue that refused it";
  }
  const std::string log = LogText();
  EXPECT_EQ(log.find("printed to"), std::string::npos) << log;
}

const FailedPrint kFailedPrints[] = {
    {"Print Graph on a queue that refuses jobs", true, true},
    {"Print Graph whose job the service did not take", true, false},
    {"Print Log on a queue that refuses jobs", false, true},
    {"Print Log whose job the service did not take", false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, MainWindowFailedPrint, ::testing::ValuesIn(kFailedPrints),
                         test::NameBy([](const FailedPrint& c) { return c.what; }));

// The window on a print service of the test's own (print_service.h) with
// one printer, its default, as an analyst's machine has: the prints go
// through the system's print library, as the program's do.
class MainWindowOnAPrintService : public MainWindowGraph {
 protected:
  static constexpr const char* kQueue = "orvane-test";
  void SetUp() override {
    test::TestApp();
    service.emplace();
    ASSERT_EQ(service->Failure(), "");
    ASSERT_EQ(service->AddQueue(kQueue, true), "");
    MainWindowGraph::SetUp();
  }
  void TearDown() override {
    MainWindowGraph::TearDown();
    service.reset();
  }
  void PrintGraph() {
    QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  }
  // What the print dialog shows as chosen when it comes up: the printer's
  // entry, and the file name when it is "Print to File (PDF)".
  static std::string Shown(QPrintDialog* dialog) {
    auto* printers = dialog->findChild<QComboBox*>("printers");
    auto* name = dialog->findChild<QLineEdit*>("filename");
    if (!printers || !name) return "(no printer list or file name)";
    const std::string entry = printers->currentText().toStdString();
    if (printers->currentIndex() != printers->count() - 1) return entry;
    return entry + " " + name->text().toStdString();
  }
  // With ORVANE_SCREENSHOT_DIR set, a picture or a copy of a printed file
  // saved there under name.
  static void SaveShot(const QPixmap& shot, const std::string& name) {
    if (const char* dir = std::getenv("ORVANE_SCREENSHOT_DIR"); dir && *dir) {
      EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/" + name)));
    }
  }
  static void SaveCopy(const std::string& file, const std::string& name) {
    if (const char* dir = std::getenv("ORVANE_SCREENSHOT_DIR"); dir && *dir)
      fs::copy_file(file, std::string(dir) + "/" + name, fs::copy_options::overwrite_existing);
  }
  std::optional<test::PrintService> service;
};

// "Print to File (PDF)" chosen in "Print Setup": "Print Log" and then
// "Print Graph" print into that file, never on the system's printer, and
// every print dialog opens on the file until it is changed; a Cancel there
// changes nothing.
TEST_F(MainWindowOnAPrintService, PrintLogAndPrintGraphPrintWherePrintSetupChose) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const std::string pdf = folder.Path("chosen.pdf");
  std::string shownInSetup;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    shownInSetup = Shown(dialog);
    ChooseThePdfFile(dialog, pdf);
  });
  Trigger("menuPrintSetup");
  EXPECT_EQ(shownInSetup, kQueue) << "the system's default printer first";
  const std::string onTheFile = "Print to File (PDF) " + pdf;

  IOLogFlush();
  std::string shownForTheLog;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    shownForTheLog = Shown(dialog);
    SaveShot(dialog->grab(), "print-log-dialog.png");
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Trigger("menuFilePrintLog");
  EXPECT_EQ(shownForTheLog, onTheFile) << "the dialog of Print Log";
  ASSERT_TRUE(fs::exists(pdf)) << "Print Log printed elsewhere";
  SaveCopy(pdf, "printed-log.pdf");
  const QImage logPage = RenderPage(pdf, folder.Path("log-page"));
  ASSERT_FALSE(logPage.isNull());
  EXPECT_LT(CountColour(logPage, GraphPlot::FitColour()), 10) << "the log's page";
  EXPECT_GT(CountColour(logPage, QColor(0, 0, 0), 100), 100) << "the log's page: no text";
  EXPECT_NE(LogText().find("Log printed to the PDF file " + pdf), std::string::npos);

  std::string question;
  AnswerBox(question, QMessageBox::Yes);
  PrintGraph();
  EXPECT_NE(question.find("holds what \"Print Log\" printed"), std::string::npos) << question;
  const QImage graphPage = RenderPage(pdf, folder.Path("graph-page"));
  ASSERT_FALSE(graphPage.isNull());
  EXPECT_GT(CountColour(graphPage, GraphPlot::FitColour()), 100) << "the graph's page";
  EXPECT_NE(LogText().find("Graph printed to the PDF file " + pdf), std::string::npos);
  SaveCopy(pdf, "printed-graph-after-the-log.pdf");
  EXPECT_EQ(service->Titles(), std::vector<std::string>{}) << "jobs on the system's printer";
  EXPECT_TRUE(service->Documents().empty());

  std::string shownAfter;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    shownAfter = Shown(dialog);
    dialog->reject();
  });
  Trigger("menuPrintSetup");
  EXPECT_EQ(shownAfter, onTheFile) << "Print Setup after the prints";
  EXPECT_EQ(ui.Printer().outputFormat(), QPrinter::PdfFormat) << "after a Cancel";
  EXPECT_EQ(ui.Printer().outputFileName().toStdString(), pdf) << "after a Cancel";
}

// A printer chosen in the print dialog and then cancelled is not where the
// prints go: the dialog of "Print Log" shows the system's printer chosen
// over the file that "Print Setup" set, and Cancel; the next "Print Graph",
// which asks nothing, prints into that file and logs it so, and no job
// reaches the queue.
TEST_F(MainWindowOnAPrintService, APrinterChosenInACancelledDialogIsNotPrintedOn) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const std::string pdf = folder.Path("chosen.pdf");
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) { ChooseThePdfFile(dialog, pdf); });
  Trigger("menuPrintSetup");
  ASSERT_EQ(ui.Printer().outputFormat(), QPrinter::PdfFormat);

  std::string chosen;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    auto* printers = dialog->findChild<QComboBox*>("printers");
    const int queue = printers ? printers->findText(kQueue) : -1;
    if (queue >= 0) {
      printers->setCurrentIndex(queue);
      chosen = Shown(dialog);
    }
    dialog->reject();
  });
  Trigger("menuFilePrintLog");
  ASSERT_EQ(chosen, kQueue) << "the dialog did not offer the system's printer";
  IOLogFlush();
  PrintGraph();
  ASSERT_TRUE(fs::exists(pdf)) << "Print Graph printed elsewhere";
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
  const std::string log = LogText();
  EXPECT_NE(log.find("Graph printed to the PDF file " + pdf), std::string::npos) << log;
  EXPECT_EQ(service->Titles(), std::vector<std::string>{}) << "jobs on the system's printer";
}

// Each print on the system's printer, through the print service the
// program asks (CUPS): a job the queue takes is printed there under its
// title and logged; a queue that refuses jobs is found before anything is
// drawn, a job the service did not take once it was handed over; both are
// a failure naming the printer and the reason the service gave, and never
// logged as printed.
enum class QueueState { Accepting, Refusing, NotForThisUser };
struct ServicePrint {
  const char* what;
  bool graph;  // "Print Graph", else "Print Log"
  QueueState queue;
};
void PrintTo(const ServicePrint& c, std::ostream* os) { *os << c.what; }

class MainWindowServicePrint : public MainWindowOnAPrintService,
                               public ::testing::WithParamInterface<ServicePrint> {};

TEST_P(MainWindowServicePrint, ReachesTheQueueOrIsReportedAsTheServiceSaid) {
  const ServicePrint& c = GetParam();
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const QString queue = kQueue;
  std::string setUp;
  if (c.queue == QueueState::Refusing)
    setUp = service->Admin("/usr/sbin/cupsreject", {"-r", "Closed for the test", queue});
  if (c.queue == QueueState::NotForThisUser)
    setUp = service->Admin("/usr/sbin/lpadmin",
                           {"-p", queue, "-u", QString::fromStdString("deny:" + service->User())});
  ASSERT_EQ(setUp, "");

  std::string title, text;
  const auto answerTheBox = [&title, &text] {
    WhenModal<QMessageBox>(nullptr, [&title, &text](QMessageBox* box) {
      title = box->windowTitle().toStdString();
      text = box->text().toStdString();
      box->button(QMessageBox::Ok)->click();
    });
  };
  const bool fails = c.queue != QueueState::Accepting;
  IOLogFlush();
  std::string shown;
  if (c.graph) {
    if (fails) answerTheBox();
    PrintGraph();
  } else {
    WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
      shown = Shown(dialog);
      dialog->accept();
      if (fails) answerTheBox();
    });
    Trigger("menuFilePrintLog");
    EXPECT_EQ(shown, kQueue) << "the dialog of Print Log";
  }
  const std::string jobTitle = c.graph ? "DEMO.MDB Si ka 1 TAP 15" : "Log";
  const std::string log = LogText();
  if (!fails) {
    EXPECT_EQ(text, "") << title;
    EXPECT_EQ(service->Titles(), std::vector<std::string>{jobTitle});
    const std::vector<std::string> documents = service->Documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].substr(0, 5), "%PDF-");
    EXPECT_NE(log.find(std::string(c.graph ? "Graph" : "Log") + " printed to the printer " + kQueue),
              std::string::npos)
        << log;
    return;
  }
  const std::string why = c.queue == QueueState::Refusing
                              ? "it is not accepting jobs"
                              : "the print service did not take the job (Not allowed to print.)";
  EXPECT_EQ(title, c.graph ? "ZoomPrintGraph" : "IOPrintLog");
  EXPECT_EQ(text, "Unable to print " + std::string(c.graph ? "the graph" : "the log") +
                      " on the printer " + kQueue + ": " + why);
  EXPECT_EQ(service->Titles(), std::vector<std::string>{}) << "a job reached the queue";
  EXPECT_TRUE(service->Documents().empty());
  EXPECT_EQ(log.find("printed to"), std::string::npos) << log;
}

const ServicePrint kServicePrints[] = {
    {"Print Graph on a queue that takes it", true, QueueState::Accepting},
    {"Print Graph on a queue that refuses jobs", true, QueueState::Refusing},
    {"Print Graph on a queue that does not take this user's jobs", true,
     QueueState::NotForThisUser},
    {"Print Log on a queue that takes it", false, QueueState::Accepting},
    {"Print Log on a queue that refuses jobs", false, QueueState::Refusing},
    {"Print Log on a queue that does not take this user's jobs", false,
     QueueState::NotForThisUser},
};
INSTANTIATE_TEST_SUITE_P(Cases, MainWindowServicePrint, ::testing::ValuesIn(kServicePrints),
                         test::NameBy([](const ServicePrint& c) { return c.what; }));

// "Print Setup" with "Print to File (PDF)" and a file name chosen in its
// dialog, as an analyst without a printer does; then "Print Graph".
TEST_F(MainWindowGraph, PrintGraphPrintsToTheFileThatPrintSetupChose) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const std::string pdf = folder.Path("chosen.pdf");
  bool chosePdf = false;
  WhenModal<QPrintDialog>([&](QPrintDialog* dialog) {
    auto* printers = dialog->findChild<QComboBox*>("printers");
    auto* name = dialog->findChild<QLineEdit*>("filename");
    if (printers && name) {
      printers->setCurrentIndex(printers->count() - 1);
      name->setText(QString::fromStdString(pdf));
      chosePdf = true;
    }
    dialog->accept();
  });
  Trigger("menuPrintSetup");
  ASSERT_TRUE(chosePdf) << "the print dialog has no printer list or file name";
  EXPECT_EQ(ui.Printer().outputFormat(), QPrinter::PdfFormat);
  QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
}

// Without any printer chosen there is nothing to print on: the first
// "Print Graph" asks for one in the set-up dialog, and prints on it; a
// Cancel there prints nothing and says nothing.
TEST_F(MainWindowGraph, PrintGraphWithoutAPrinterAsksForOneFirst) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  ui.Printer().setOutputFormat(QPrinter::PdfFormat);
  ui.Printer().setOutputFileName("");
  bool asked = false;
  WhenModal<QPrintDialog>([&asked](QPrintDialog* dialog) {
    asked = true;
    dialog->reject();
  });
  QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  EXPECT_TRUE(asked);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  const std::string pdf = folder.Path("first.pdf");
  WhenModal<QPrintDialog>([&pdf](QPrintDialog* dialog) { ChooseThePdfFile(dialog, pdf); });
  QTest::mouseClick(form->findChild<QPushButton*>("CommandPrint"), Qt::LeftButton);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
}

// The cursor's position read over one plot says nothing of the next.
TEST_F(MainWindowGraph, ANewPlotEmptiesTheCursorReadOut) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  MoveOverTheGraph();
  ASSERT_FALSE(form->LabelXPos()->text().isEmpty());
  ASSERT_FALSE(form->LabelYPos()->text().isEmpty());
  PlotCondition("Mn ka 4 LIF 15");
  ASSERT_GT(form->Graph1()->PointCount(), 0);
  EXPECT_EQ(form->LabelXPos()->text().toStdString(), "");
  EXPECT_EQ(form->LabelYPos()->text().toStdString(), "");
  Screenshot("cursor-after-a-new-plot.png");
}

// A zoom button scales the axes anew: the cursor read-out keeps no
// position read on the axes before, the last drag's; a move over the graph
// reads the axes drawn now.
TEST_F(MainWindowGraph, AZoomButtonLeavesNoPositionOfTheAxesBefore) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  QCustomPlot* plot = form->Graph1()->Widget();
  for (const char* name : {"CommandZoomFull", "CommandZoomZeroZero"}) {
    // A drag over the lower left quarter of the frame.
    const QRect frame = plot->axisRect()->rect();
    const QPoint from = frame.topLeft() + QPoint(frame.width() / 10, frame.height() / 2);
    const QPoint to = frame.topLeft() + QPoint(frame.width() / 2, frame.height() * 9 / 10);
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(plot, (from + to) / 2);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
    ASSERT_FALSE(form->LabelXPos()->text().isEmpty()) << name;
    ASSERT_FALSE(form->LabelYPos()->text().isEmpty()) << name;
    // The box's right edge is the middle of the frame before.
    const double zoomed = plot->xAxis->range().upper;
    QTest::mouseClick(form->findChild<QPushButton*>(name), Qt::LeftButton);
    EXPECT_EQ(form->LabelXPos()->text().toStdString(), "") << name;
    EXPECT_EQ(form->LabelYPos()->text().toStdString(), "") << name;
    EXPECT_GT(plot->xAxis->range().upper, zoomed) << name << ": the axes were not scaled anew";
    MoveOverTheGraph();
    const double x = form->LabelXPos()->text().toDouble();
    EXPECT_GT(x, plot->xAxis->range().lower) << name;
    EXPECT_LT(x, plot->xAxis->range().upper) << name;
  }
}

// The window's saves write over a regular file only: "Save Data To File"
// and the graph saved as PNG or PDF, onto a FIFO, a symbolic link and a
// folder of the chosen name, each show the refusal naming what is there
// and leave it as it was.
TEST_F(MainWindowGraph, SavesRefuseANameThatIsNotARegularFile) {
  Open();
  PlotCondition("Si ka 1 TAP 15");
  ASSERT_GT(form->Graph1()->PointCount(), 0);
  const std::string fifo = folder.Path("plot.DAT");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string link = folder.Path("plot.PNG");
  fs::create_symlink("elsewhere.PNG", link);
  const std::string subfolder = folder.Path("plot.PDF");
  fs::create_directory(subfolder);
  struct Save {
    std::string path, kind;
    std::function<void()> start;
  };
  const Save saves[] = {
      {fifo, "a FIFO",
       [this] {
         QTest::mouseClick(form->findChild<QPushButton*>("CommandSaveData"), Qt::LeftButton);
       }},
      {link, "a symbolic link", [this] { Trigger("menuFileSaveGraphPNG"); }},
      {subfolder, "a folder", [this] { Trigger("menuFileSaveGraphPDF"); }},
  };
  for (const Save& save : saves) {
    std::string box;
    test::ChooseFile(save.path, [&box] { test::AnswerBox(box, QMessageBox::Ok); });
    save.start();
    EXPECT_EQ(box, "Unable to write " + save.path + " (it is " + save.kind + ")");
  }
  struct stat st = {};
  EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_EQ(fs::read_symlink(link).string(), "elsewhere.PNG");
  EXPECT_FALSE(fs::exists(folder.Path("elsewhere.PNG")));
  EXPECT_TRUE(fs::is_directory(subfolder) && fs::is_empty(subfolder));
}

// A run in a deep folder: the graph's title keeps the run's file name and
// the start of the path, leaving folders out in the middle, on the window
// and in the saved image alike; the PDF document's title is the whole path.
TEST_F(MainWindowGraph, UnderALongFolderPathTheTitleKeepsTheFileName) {
  fs::path deep = folder.Path("");
  for (int i = 0; i < 8; ++i) deep /= "measurements of the spring session " + std::to_string(i);
  fs::create_directories(deep);
  const std::string longRun = (deep / "DEMO.MDB").string();
  fs::copy_file(run, longRun);
  run = longRun;
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const GraphPlot* graph = form->Graph1();
  const QString title = TitleOf(graph);
  // The temporary folder's first folder, "/tmp" or the like, stays.
  const QString top = "/" + QString::fromStdString(folder.Path("")).section('/', 1, 1) + "/";
  EXPECT_TRUE(title.endsWith("/DEMO.MDB")) << title.toStdString();
  EXPECT_TRUE(title.contains("/.../")) << title.toStdString();
  EXPECT_TRUE(title.startsWith(top)) << title.toStdString();
  auto* element = qobject_cast<QCPTextElement*>(graph->Widget()->plotLayout()->element(0, 0));
  ASSERT_NE(element, nullptr);
  EXPECT_LE(QFontMetrics(element->font()).horizontalAdvance(title), graph->Widget()->width())
      << title.toStdString();
  const QImage image = ExportedPng();
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(TitleOf(graph), title) << "the saved image's title";
  Screenshot("title-under-a-long-path.png");
  if (const char* dir = std::getenv("ORVANE_SCREENSHOT_DIR"); dir && *dir)
    image.save(QString(dir) + "/title-under-a-long-path-saved.png");
}

// Raw intensities run to thousands of counts per second: each coefficient
// still reads on its own line.
// A change of method after a plot reaches the next plot: under the linear
// alpha factors chosen in "&ZAF Selections" after a plot under the run's
// ZAF method, the fit read-out is the one the command-line driver gives for
// a copy of the run as it is then stored.
TEST_F(MainWindowGraph, ALinearAlphaFactorMethodChosenAfterAPlotIsTheStoredRunsPlot) {
  Open();
  Choose(true, true, false, false);
  PlotCondition("Si ka 1 TAP 15");
  const QString zaf = form->LabelFit()->text();
  ASSERT_FALSE(zaf.isEmpty());
  WhenModal<FormGETZAFALL>([](FormGETZAFALL* dialog) {
    dialog->Option6()->Button(2)->click();
    dialog->Command1()->click();
  });
  Trigger("menuAnalyticalZAFSelections");
  ASSERT_EQ(test::QueryNumber(run, "SELECT CorrectionFlag FROM Run"), 2.0);
  PlotCondition("Si ka 1 TAP 15");
  Screenshot("plot-si-ka-linear-alpha-factors.png");
  const std::string shown = form->LabelFit()->text().toStdString();

  const std::string copy = folder.Path("STORED.MDB");
  fs::copy_file(run, copy);
  fs::create_directories(folder.Path("driver"));
  QProcess driver;
  driver.start(QString::fromStdString(std::string(ORVANE_PROGRAM_DIR) + "/orvane-plot"),
               {QString::fromStdString(copy), "--condition",
                QString::number(ConditionIndex("Si ka 1 TAP 15") + 1), "--out",
                QString::fromStdString(folder.Path("driver"))});
  ASSERT_TRUE(driver.waitForFinished(60000));
  ASSERT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();
  // "3  Si ka 1 TAP 15  points 72  Coefficient(1) = ...; ...; Deviation = ..."
  std::string printed = driver.readAllStandardOutput().toStdString();
  printed = printed.substr(printed.find("Coefficient"));
  while (!printed.empty() && printed.back() == '\n') printed.pop_back();
  std::string expected = "Fit Coefficients:\n" + printed;
  for (std::size_t at; (at = expected.find("; ")) != std::string::npos;) expected.replace(at, 2, "\n");
  EXPECT_EQ(shown, expected);
  EXPECT_NE(QString::fromStdString(shown), zaf) << "the method moves the fit";
}

TEST_F(MainWindowGraph, TheFitReadOutKeepsALineForEachCoefficient) {
  Open();
  Check("CheckUseUncorrectedIntensities")->setChecked(true);
  Check("CheckUseZeroZeroPoint")->setChecked(true);
  PlotCondition("Si ka 1 TAP 15");
  QLabel* label = form->LabelFit();
  const QStringList lines = label->text().split('\n');
  ASSERT_EQ(lines.size(), 4) << label->text().toStdString();
  EXPECT_EQ(lines[0], "Fit Coefficients:");
  EXPECT_FALSE(label->wordWrap());
  const QFontMetrics metrics(label->font());
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
}

// Another program holding the run: the sqlite3 shell inside BEGIN
// EXCLUSIVE, which keeps every other connection from reading the file until
// Release commits.
class ShellHoldingTheRun {
 public:
  explicit ShellHoldingTheRun(const std::string& path) {
    m_shell.start("sqlite3", {QString::fromStdString(path)});
    if (!m_shell.waitForStarted(10000)) {
      ADD_FAILURE() << "the sqlite3 shell did not start: " << m_shell.errorString().toStdString();
      return;
    }
    m_shell.write("BEGIN EXCLUSIVE;\nSELECT 'holding';\n");
    QElapsedTimer waited;
    waited.start();
    while (!m_said.contains("holding") && waited.elapsed() < 10000) {
      m_shell.waitForReadyRead(100);
      m_said += m_shell.readAllStandardOutput();
    }
  }
  ~ShellHoldingTheRun() { Release(); }
  bool Holding() const { return m_said.contains("holding"); }
  bool Running() const { return m_shell.state() == QProcess::Running; }
  void Release() {
    if (!Running()) return;
    m_shell.write("COMMIT;\n.quit\n");
    m_shell.closeWriteChannel();
    m_shell.waitForFinished(10000);
  }

 private:
  QProcess m_shell;
  QByteArray m_said;
};

// Runs act on the progress window (the analysis one unless told), at each
// turn of the event loop while it is up, until act says it is done.
class WhileTheProgressWindowIsUp {
 public:
  WhileTheProgressWindowIsUp(QtUI& ui, std::function<bool(StatusWindow*)> act,
                             ProgressWindow which = ProgressWindow::StatusAnal) {
    QObject::connect(&m_timer, &QTimer::timeout, [&ui, act = std::move(act), which, this] {
      StatusWindow* window = ui.Progress(which);
      if (!m_done && window && window->isVisible()) m_done = act(window);
    });
    m_timer.start(0);
  }
  bool Done() const { return m_done; }

 private:
  QTimer m_timer;
  bool m_done = false;
};

// The wait for the run, which gives up after the seconds the test set.
bool WaitingText(const StatusWindow* window, const std::string& run,
                 const std::string& seconds = "120") {
  return window->Label1()->text().toStdString() ==
         "Waiting for " + run + ", which another user or program has locked; giving up after " +
             seconds + " seconds...";
}

// Paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Whether a progress window has said it waits for the run (for the wait
// of the seconds given), has been drawn with that text and kept it for half
// a second: the event loop runs while it waits.
class DrawnWhileWaiting {
 public:
  DrawnWhileWaiting(std::string run, std::string seconds)
      : m_run(std::move(run)), m_seconds(std::move(seconds)) {}
  bool operator()(StatusWindow* window) {
    if (!WaitingText(window, m_run, m_seconds)) return false;
    if (!m_seen.isValid()) {
      m_seen.start();
      window->Label1()->installEventFilter(&m_painted);
      window->Label1()->update();
      return false;
    }
    return m_painted.paints > 0 && m_seen.elapsed() >= 500;
  }
  int Paints() const { return m_painted.paints; }

 private:
  std::string m_run, m_seconds;
  PaintCounter m_painted;
  QElapsedTimer m_seen;
};

// With ORVANE_SCREENSHOT_DIR set, a screenshot of the main window and the
// progress window over it.
void ScreenshotOfBoth(const QWidget* form, const QWidget* window, const char* name) {
  const char* dir = std::getenv("ORVANE_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  const QRect both = form->frameGeometry().united(window->frameGeometry());
  const QPixmap shot =
      form->screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height());
  EXPECT_TRUE(shot.save(QString(dir) + "/" + name));
}

// A "Plot Data" that does not finish, after one that did. Nothing on the
// window is then of the plot before: no fit read-out, an empty frame with
// no titles and no scale of its points. "Save Data To File" stays enabled
// and writes what the last finished plot loaded, under its condition.
struct UnfinishedWindowPlot {
  const char* what;
  const char* screenshot;  // "" for none
};
void PrintTo(const UnfinishedWindowPlot& c, std::ostream* os) { *os << c.what; }

class MainWindowUnfinished : public MainWindowGraph,
                             public ::testing::WithParamInterface<UnfinishedWindowPlot> {};

TEST_P(MainWindowUnfinished, LeavesAnEmptyFrameNoFitAndTheLastFinishedPlotsFile) {
  const std::string what = GetParam().what;
  const test::ShortBusyTimeout longWait(120000);
  Open();
  PlotCondition("Si ka 1 TAP 15");
  const GraphPlot* graph = form->Graph1();
  const QCustomPlot* plot = graph->Widget();
  ASSERT_EQ(plot->xAxis->label().toStdString(), "Si ka Weight Percent");
  ASSERT_FALSE(form->LabelFit()->text().isEmpty());
  ASSERT_GE(plot->graphCount(), 1);
  const int siPoints = plot->graph(0)->data()->size();
  ASSERT_GT(siPoints, 0);
  MoveOverTheGraph();
  ASSERT_FALSE(form->LabelXPos()->text().isEmpty());

  std::optional<ShellHoldingTheRun> shell;
  std::optional<WhileTheProgressWindowIsUp> during;
  std::string box;
  if (what == "Escape in the progress window") {
    during.emplace(ui, [](StatusWindow* window) {
      QTest::keyClick(window, Qt::Key_Escape);
      return true;
    });
  } else if (what == "k-raw values under the calibration curve") {
    RunState().CorrectionFlag = 4;
    QTest::mouseClick(form->findChild<QRadioButton*>("OptionIntensityOrKraw(1)"), Qt::LeftButton);
    AnswerBox(box, QMessageBox::Ok);
  } else {
    shell.emplace(run);
    ASSERT_TRUE(shell->Holding());
    during.emplace(ui, [this](StatusWindow* window) {
      if (!WaitingText(window, run)) return false;
      QTest::mouseClick(window->Command1(), Qt::LeftButton);
      return true;
    });
  }
  PlotCondition("Mn ka 4 LIF 15");
  if (during) {
    EXPECT_TRUE(during->Done()) << what;
  }
  if (shell) {
    EXPECT_TRUE(shell->Running()) << "the plot ended while the run was still locked";
    shell->Release();
  }
  if (what == "k-raw values under the calibration curve") {
    EXPECT_EQ(box.rfind("K-raw values cannot be plotted under the calibration curve", 0), 0u)
        << box;
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->isEnabled(); }, 5000));
  EXPECT_FALSE(ui.Progress(ProgressWindow::StatusAnal) &&
               ui.Progress(ProgressWindow::StatusAnal)->isVisible());

  EXPECT_EQ(form->ComboElement()->currentText().toStdString(), "Mn ka 4 LIF 15");
  EXPECT_EQ(form->LabelFit()->text().toStdString(), "") << what;
  EXPECT_EQ(form->LabelXPos()->text().toStdString(), "") << what;
  EXPECT_EQ(form->LabelYPos()->text().toStdString(), "") << what;
  EXPECT_EQ(plot->xAxis->label().toStdString(), "") << what;
  EXPECT_EQ(plot->yAxis->label().toStdString(), "") << what;
  EXPECT_EQ(TitleOf(graph).toStdString(), "") << what;
  EXPECT_EQ(plot->xAxis->range(), QCPRange(0, 1)) << what;
  EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 1)) << what;
  EXPECT_EQ(plot->plottableCount(), 0) << what;
  EXPECT_EQ(plot->itemCount(), 0) << what;
  if (*GetParam().screenshot) Screenshot(GetParam().screenshot);

  ASSERT_TRUE(form->IsEnabled("CommandSaveData"));
  const std::string file = folder.Path("after.DAT");
  test::ChooseFile(file);
  QTest::mouseClick(form->findChild<QPushButton*>("CommandSaveData"), Qt::LeftButton);
  const std::string text = ReadFile(file);
  // The demo run's Si ka: spectrometer 1, TAP, 40 degrees, 15 kV.
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "\"" + run + "\" \"Si\" \"ka\" \"1\" \"TAP\" \"40\" \"15\"")
      << what;
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 2u + static_cast<std::size_t>(siPoints)) << what;
}

const UnfinishedWindowPlot kUnfinishedWindowPlots[] = {
    {"Escape in the progress window", "plot-after-a-failed-plot.png"},
    {"k-raw values under the calibration curve", ""},
    {"the run locked by another program and the wait cancelled", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, MainWindowUnfinished, ::testing::ValuesIn(kUnfinishedWindowPlots),
                         test::NameBy([](const UnfinishedWindowPlot& c) { return c.what; }));

// While the run is locked by another program the analysis progress window
// is drawn and says what it waits for; Cancel ends the wait at once, with
// no message, and once the other program lets go the same plot is made.
TEST_F(MainWindowGraph, WaitingForALockedRunIsShownAndCancelEndsIt) {
  const test::ShortBusyTimeout longWait(120000);
  Open();
  // Above the log window, for the screenshot.
  form->raise();
  form->activateWindow();
  PlotCondition("Si ka 1 TAP 15");
  ASSERT_FALSE(form->LabelFit()->text().isEmpty());
  ShellHoldingTheRun shell(run);
  ASSERT_TRUE(shell.Holding());
  DrawnWhileWaiting drawn(run, "120");
  WhileTheProgressWindowIsUp during(ui, [&](StatusWindow* window) {
    // Drawn with the text, and kept drawn, before Cancel.
    if (!drawn(window)) return false;
    EXPECT_FALSE(form->isEnabled()) << "the main window's commands wait with the plot";
    EXPECT_TRUE(form->LabelFit()->text().isEmpty()) << "the fit of the plot before is still shown";
    ScreenshotOfBoth(form.get(), window, "waiting-for-a-locked-run.png");
    QTest::mouseClick(window->Command1(), Qt::LeftButton);
    return true;
  });
  // A box would stay open until the watchdog fails the test.
  PlotCondition("Mn ka 4 LIF 15");
  EXPECT_TRUE(during.Done()) << "the progress window never said it waits for " << run;
  EXPECT_GT(drawn.Paints(), 0);
  EXPECT_TRUE(shell.Running()) << "the plot ended only when the lock did";
  EXPECT_EQ(form->Graph1()->Widget()->plottableCount(), 0);
  shell.Release();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a cancelled wait says nothing";

  ASSERT_TRUE(QTest::qWaitFor([this] { return form->isEnabled(); }, 5000));
  PlotCondition("Mn ka 4 LIF 15");
  EXPECT_EQ(form->Graph1()->Widget()->xAxis->label().toStdString(), "Mn ka Weight Percent");
  EXPECT_GT(form->Graph1()->PointCount(), 0);
  EXPECT_FALSE(form->LabelFit()->text().isEmpty());
}

// Opening a run another program holds: the general progress window says
// what is waited for and how long the wait lasts, the windows are drawn
// meanwhile, and Cancel ends the wait at once, with no message: no run is
// open and the file is as the other program left it. Once it lets go, the
// same run opens.
TEST_F(MainWindowGraph, OpeningALockedRunShowsTheWaitAndCancelLeavesItUnopened) {
  const test::ShortBusyTimeout wait(60000);
  const std::string stored = ReadFile(run);
  ShellHoldingTheRun shell(run);
  ASSERT_TRUE(shell.Holding());
  DrawnWhileWaiting drawn(run, "60");
  WhileTheProgressWindowIsUp during(
      ui,
      [&](StatusWindow* window) {
        if (!drawn(window)) return false;
        EXPECT_EQ(window->windowTitle().toStdString(), "Status");
        EXPECT_FALSE(form->isEnabled()) << "the main window's commands wait with the open";
        ScreenshotOfBoth(form.get(), window, "waiting-to-open-a-locked-run.png");
        QTest::mouseClick(window->Command1(), Qt::LeftButton);
        return true;
      },
      ProgressWindow::Status);
  // A box would stay open until the watchdog fails the test.
  Open();
  EXPECT_TRUE(during.Done()) << "no progress window said it waits for " << run;
  EXPECT_GT(drawn.Paints(), 0);
  EXPECT_TRUE(shell.Running()) << "the open ended only when the lock did";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a cancelled wait says nothing";
  EXPECT_FALSE(ui.Progress(ProgressWindow::Status) &&
               ui.Progress(ProgressWindow::Status)->isVisible())
      << "the wait's window stays after the wait";
  EXPECT_TRUE(form->isEnabled());
  EXPECT_EQ(Services().ProbeDataFile, "");
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane Standard Compositions");
  EXPECT_EQ(form->ComboElement()->count(), 0);
  shell.Release();
  EXPECT_EQ(ReadFile(run), stored) << "the cancelled open changed the run";

  Open();
  EXPECT_EQ(Services().ProbeDataFile, run);
  EXPECT_GT(form->ComboElement()->count(), 0);
}

// No program to show the page: the box says so in one line that names the
// page, and nothing is started. A program the desktop names that then
// fails says so too, with the page and the opener's last words.
TEST_F(MainWindowGraph, HelpThatNoProgramCanShowSaysSoWithThePage) {
  test::StandInDesktop desktop(folder.Path("desktop"));
  desktop.Program(kDesktopOpener);

  std::string text;
  AnswerBox(text, QMessageBox::Ok);
  Trigger("menuHelpHelpOnOrvane");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !text.empty(); }, 10000));
  const std::string contents = folder.Path("help/index.html");
  EXPECT_EQ(text, "Unable to show the help page " + contents +
                      ": no program is set to show HTML pages (no web browser is installed); "
                      "help needs a web browser: install one, or name one in the BROWSER "
                      "environment variable");
  EXPECT_FALSE(desktop.Ran(kDesktopOpener)) << "the desktop's fallback was started";

  // F1 in the main window: its own page.
  text.clear();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  AnswerBox(text, QMessageBox::Ok);
  QTest::keyClick(form.get(), Qt::Key_F1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !text.empty(); }, 10000));
  EXPECT_NE(text.find(folder.Path("help/context-2.html") + ": no program is set to show HTML"),
            std::string::npos)
      << text;
  EXPECT_FALSE(desktop.Ran(kDesktopOpener));

  // A browser set up, and the opener failing all the same.
  desktop.Program("stand-in-browser");
  desktop.Entry("stand-in-browser.desktop", "stand-in-browser %u");
  desktop.HtmlProgram("stand-in-browser.desktop");
  desktop.Program(kDesktopOpener, 3, "xdg-open: no method available for opening the page");
  text.clear();
  AnswerBox(text, QMessageBox::Ok);
  Trigger("menuHelpHelpOnOrvane");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !text.empty(); }, 10000));
  EXPECT_NE(text.find("Unable to show the help page " + contents), std::string::npos) << text;
  EXPECT_NE(text.find("no method available"), std::string::npos) << text;
  if (const char* dir = std::getenv("ORVANE_SCREENSHOT_DIR"); dir && *dir) {
    // The first box again, for a look.
    desktop.HtmlProgram("");
    WhenModal<QMessageBox>([dir](QMessageBox* box) {
      QTest::qWait(300);
      EXPECT_TRUE(
          box->screen()->grabWindow(0).save(QString(dir) + "/help-without-a-browser.png"));
      box->button(QMessageBox::Ok)->click();
    });
    Trigger("menuHelpHelpOnOrvane");
  }
}

// A relative path on the command line is the file in the folder the program
// was started in, and is used as that absolute path.
TEST_F(MainWindowGraph, ARelativeRunOnTheCommandLineIsOpenedByItsAbsolutePath) {
  Restart("DEMO.MDB", folder.Folder());
  EXPECT_EQ(Services().ProbeDataFile, fs::path(run).lexically_normal().string());
  EXPECT_EQ(form->windowTitle().toStdString(), "Orvane [" + Services().ProbeDataFile + "]");
}

}  // namespace
}  // namespace orvane
