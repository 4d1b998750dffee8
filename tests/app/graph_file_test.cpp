#include "app/graph_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/plot.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "file_text.h"
#include "plot_points.h"
#include "recording_graph.h"
#include "recording_ui.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using test::Contents;
using test::MakePoints;
using test::WriteFile;

class GraphFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlotState();
    Services() = ServiceSettings{};
    Services().UserDataDirectory = folder.Folder();
  }
  void TearDown() override {
    test::ResetPlotState();
    Services() = ServiceSettings{};
  }

  // Plots the points and saves the graph data file to `name`.
  std::string SaveTo(const std::string& name) {
    const std::string path = folder.Path(name);
    ui.files.push_back(path);
    OrvaneSaveData(graph);
    return path;
  }

  test::TempFolder folder;
  test::RecordingUI ui;
  test::RecordingGraph graph;
  PlotChoices choices;
};

TEST_F(GraphFileTest, TheFileHoldsTheConditionAndEveryGraphPointByteForByte) {
  OrvanePlot(graph, MakePoints({{10.5f, 2000, "12"}, {50, 9000.25f}}, true), choices);
  const std::string path = SaveTo("small.DAT");
  EXPECT_EQ(Contents(path), Contents(std::string(ORVANE_TEST_DATA) + "/graph-data-small.dat"));
}

TEST_F(GraphFileTest, TheDialogAsksForAnAsciiDataFile) {
  OrvanePlot(graph, MakePoints({{10, 2000}}), choices);
  SaveTo("asked.DAT");
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  const FileDialogRequest& r = ui.fileRequests[0];
  EXPECT_EQ(r.title, "Open File To Save ASCII Data To");
  EXPECT_EQ(r.filter, "ASCII Data Files (*.DAT)|*.DAT|All Files (*.*)|*.*|");
  EXPECT_EQ(r.fileName, "untitled.dat");
  EXPECT_TRUE(r.overwritePrompt);
}

TEST_F(GraphFileTest, TheHeaderComesFromThePlottedPointsNotTheLaterSelection) {
  PlotPoints points = MakePoints({{10, 2000}});
  points.condition.PlotSymbol = "Fe";
  points.condition.PlotXray = "la";
  points.condition.PlotMotor = 3;
  points.condition.PlotCrystal = "LIF";
  points.condition.PlotTakeoff = 52.5f;
  points.condition.PlotKilovolts = 20;
  OrvanePlot(graph, points, choices);
  // A later comparison that stopped before plotting changed nothing in the
  // graph: the file still describes what the graph holds.
  const std::string text = OrvaneWriteData(graph);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "\"/data/runs/SiTest.MDB\" \"Fe\" \"la\" \"3\" \"LIF\" \"52.5\" \"20\"");
}

TEST_F(GraphFileTest, NumbersBelowOneHaveNoLeadingZero) {
  PlotPoints points = MakePoints({{0.5f, 0.25f}});
  points.condition.PlotKilovolts = 0.5f;
  OrvanePlot(graph, points, choices);
  const std::string text = OrvaneWriteData(graph);
  EXPECT_NE(text.find("\"40\" \".5\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n .500000  .250000 \r\n"), std::string::npos) << text;
}

// Nothing is written, so nothing is left: no file of the chosen name and
// no temporary file beside it.
TEST_F(GraphFileTest, AnEmptyGraphIsRefusedAndLeavesNoFile) {
  const std::string path = folder.Path("empty.DAT");
  ui.files.push_back(path);
  test::ExpectError([&] { OrvaneSaveData(graph); }, "OrvaneWriteData",
                    "No graph data to write to disk", MsgKind::Warning);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()), {}), 0);
}

TEST_F(GraphFileTest, AnEmptyGraphLeavesAnOldFileAsItWas) {
  const std::string path = folder.Path("old.DAT");
  WriteFile(path, "earlier results\r\n");
  ui.files.push_back(path);
  test::ExpectError([&] { OrvaneSaveData(graph); }, "OrvaneWriteData",
                    "No graph data to write to disk", MsgKind::Warning);
  EXPECT_EQ(Contents(path), "earlier results\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()), {}), 1);
}

TEST_F(GraphFileTest, ANewPlotReplacesAnOldFile) {
  const std::string path = folder.Path("again.DAT");
  WriteFile(path, "earlier results\r\n");
  OrvanePlot(graph, MakePoints({{10.5f, 2000, "12"}, {50, 9000.25f}}, true), choices);
  SaveTo("again.DAT");
  EXPECT_EQ(Contents(path), Contents(std::string(ORVANE_TEST_DATA) + "/graph-data-small.dat"));
}

TEST_F(GraphFileTest, CancellingTheDialogWritesNothing) {
  OrvanePlot(graph, MakePoints({{10, 2000}}), choices);
  ui.files.push_back(std::nullopt);
  test::ExpectError([&] { OrvaneSaveData(graph); }, "IOGetFileName", "Cancelled", MsgKind::Silent);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Folder()), {}), 0);
}

TEST_F(GraphFileTest, TheDrawingIsSavedAsTheGraphExportsIt) {
  graph.exportBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
  const std::string png = folder.Path("plot.PNG");
  ui.files.push_back(png);
  OrvaneSaveGraph(graph, GraphImage::Png);
  EXPECT_EQ(Contents(png), graph.exportBytes);
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ui.fileRequests[0].filter, "PNG Image Files (*.PNG)|*.PNG|All Files (*.*)|*.*|");

  graph.exportBytes = "%PDF-1.4 document";
  const std::string pdf = folder.Path("plot.PDF");
  ui.files.push_back(pdf);
  OrvaneSaveGraph(graph, GraphImage::Pdf);
  EXPECT_EQ(Contents(pdf), "%PDF-1.4 document");
  EXPECT_EQ(graph.exports, (std::vector<GraphImage>{GraphImage::Png, GraphImage::Pdf}));
}

TEST_F(GraphFileTest, AnImageNeedsItsOwnExtension) {
  ui.files.push_back(folder.Path("plot.DAT"));
  test::ExpectError([&] { OrvaneSaveGraph(graph, GraphImage::Png); }, "IOGetFileName",
                    "Missing or wrong .PNG extension in data file name", MsgKind::Warning);
  EXPECT_TRUE(graph.exports.empty());
}

TEST_F(GraphFileTest, AnImageIsProposedUnderTheProbeDatabaseName) {
  Services().ProbeDataFile = folder.Path("run7.MDB");
  ui.files.push_back(folder.Path("run7.pdf"));
  OrvaneSaveGraph(graph, GraphImage::Pdf);
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ui.fileRequests[0].fileName, folder.Path("run7.pdf"));
}

}  // namespace
}  // namespace orvane
