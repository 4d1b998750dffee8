#include "app/graph_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "app/plot.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "file_kinds.h"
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

// The header is one line of seven quoted fields whatever the run's path
// and the condition's texts hold: a line break, a tab or another control
// character is written \x and its two hex digits, a quote \" and a
// backslash \\; every other byte (UTF-8 text among them) as it is.
TEST_F(GraphFileTest, TheHeaderStaysOneLineOfSevenFieldsWhateverThePathHolds) {
  const struct {
    std::string path;
    std::string crystal;
    std::string header;
  } cases[] = {
      {"/data/runs/Si\nTest.MDB", "LIF",
       "\"/data/runs/Si\\x0ATest.MDB\" \"Fe\" \"ka\" \"1\" \"LIF\""},
      {"/data/a\r\nb.MDB", "LIF", "\"/data/a\\x0D\\x0Ab.MDB\" \"Fe\" \"ka\" \"1\" \"LIF\""},
      {"/data/tab\there\x7f.MDB", "LIF",
       "\"/data/tab\\x09here\\x7F.MDB\" \"Fe\" \"ka\" \"1\" \"LIF\""},
      {"/data/say \"hi\".MDB", "LIF", "\"/data/say \\\"hi\\\".MDB\" \"Fe\" \"ka\" \"1\" \"LIF\""},
      {"/data/back\\x0A.MDB", "LIF", "\"/data/back\\\\x0A.MDB\" \"Fe\" \"ka\" \"1\" \"LIF\""},
      {"/data/caf\xC3\xA9.MDB", "L\nIF",
       "\"/data/caf\xC3\xA9.MDB\" \"Fe\" \"ka\" \"1\" \"L\\x0AIF\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    PlotPoints points = MakePoints({{10, 2000}, {20, 4000}});
    points.condition.ProbeDataFile = c.path;
    points.condition.PlotSymbol = "Fe";
    points.condition.PlotXray = "ka";
    points.condition.PlotMotor = 1;
    points.condition.PlotCrystal = c.crystal;
    OrvanePlot(graph, points, choices);
    const std::string text = OrvaneWriteData(graph);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), c.header + " \"40\" \"15.5\"");
    // A header line, the column heads and the two points: no other line end.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 4);
  }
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

// A graph whose last point, when the save reads it, ends the process with
// SIGKILL: a kill in the middle of "Save Data To File", with its temporary
// file made and not yet renamed.
class KilledWhileSaving : public test::RecordingGraph {
 public:
  GraphPoint Point(int32_t i) const override {
    if (i == PointCount()) ::kill(::getpid(), SIGKILL);
    return RecordingGraph::Point(i);
  }
};

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

// What a save that was killed left is swept by the next save into the folder
// and by the next start; the file saved before it stays as it was.
TEST_F(GraphFileTest, ASaveKilledHalfWayLeavesNothingAfterTheNextSaveOrStart) {
  OrvanePlot(graph, MakePoints({{10.5f, 2000, "12"}, {50, 9000.25f}}, true), choices);
  const std::string saved = SaveTo("small.DAT");
  const std::string before = Contents(saved);
  for (const bool nextIsAStart : {false, true}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KilledWhileSaving killed;
      killed.points = graph.points;
      ui.files.push_back(saved);
      try {
        OrvaneSaveData(killed);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::set<std::string> left = Names(folder.Folder());
    left.erase("small.DAT");
    left.erase("other.DAT");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(ScratchClaimTarget(*left.begin()) == std::string("small.DAT")) << *left.begin();
    EXPECT_EQ(Contents(saved), before);
    if (nextIsAStart) {
      OrvaneSweepSavedFiles();
      EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{"small.DAT", "other.DAT"}));
    } else {
      SaveTo("other.DAT");
      EXPECT_EQ(Names(folder.Folder()), (std::set<std::string>{"small.DAT", "other.DAT"}));
    }
  }
  EXPECT_EQ(Contents(saved), before);
}

// "Save Data To File" and the graph saved as PNG or PDF write over a
// regular file only: each other kind of file of the chosen name is refused
// by what it is, titled by the save, and stays as it was with nothing left
// beside it.
struct SaveCase {
  std::string name;
  std::string file;
  std::string title;
  std::function<void(test::RecordingGraph&)> save;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
const SaveCase kSaves[] = {
    {"data_file", "plot.DAT", "OrvaneSaveData",
     [](test::RecordingGraph& graph) { OrvaneSaveData(graph); }},
    {"png", "plot.PNG", "OrvaneSaveGraph",
     [](test::RecordingGraph& graph) { OrvaneSaveGraph(graph, GraphImage::Png); }},
    {"pdf", "plot.PDF", "OrvaneSaveGraph",
     [](test::RecordingGraph& graph) { OrvaneSaveGraph(graph, GraphImage::Pdf); }},
};

class SaveOverAName
    : public GraphFileTest,
      public ::testing::WithParamInterface<std::tuple<SaveCase, test::FileKind>> {};

TEST_P(SaveOverAName, IsRefusedByWhatItIsAndLeftAsItWas) {
  const SaveCase& save = std::get<0>(GetParam());
  const test::FileKind& kind = std::get<1>(GetParam());
  OrvanePlot(graph, MakePoints({{10, 2000}, {20, 4000}}), choices);
  graph.exportBytes = "picture";
  const std::string path = folder.Path(save.file);
  std::string why;
  if (!kind.make(path, why)) GTEST_SKIP() << "not made here: " << why;
  const std::string before = test::Identity(folder.Folder());
  ui.files.push_back(path);
  test::ExpectError([&] { save.save(graph); }, save.title,
                    "Unable to write " + path + " (it is " + kind.said + ")", MsgKind::Error);
  EXPECT_EQ(test::Identity(folder.Folder()), before);
  EXPECT_EQ(test::ScratchLeft(folder.Folder()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveOverAName,
    ::testing::Combine(::testing::ValuesIn(kSaves),
                       ::testing::ValuesIn(test::NotRegularFileKinds())),
    [](const ::testing::TestParamInfo<std::tuple<SaveCase, test::FileKind>>& info) {
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace orvane
