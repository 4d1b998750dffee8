#include "app/graph_file.h"

#include "app/plot.h"
#include "common/error.h"
#include "common/file_dialogs.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "common/replacing_file.h"

namespace orvane {

namespace {

constexpr const char* kLineEnd = "\r\n";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string OrvaneWriteData(const Graph& graph) {
  return Trap("OrvaneWriteData", [&] {
    const int32_t n = graph.PointCount();
    if (n <= 0) Warn("OrvaneWriteData", "No graph data to write to disk");

    const PlotCondition& c = Plot().PlottedCondition;
    std::string text = Quoted(c.ProbeDataFile) + " " + Quoted(c.PlotSymbol) + " " +
                       Quoted(c.PlotXray) + " " + Quoted(NumTextPlain(c.PlotMotor)) + " " +
                       Quoted(c.PlotCrystal) + " " + Quoted(NumTextPlain(c.PlotTakeoff)) + " " +
                       Quoted(NumTextPlain(c.PlotKilovolts)) + kLineEnd;
    text += FormatText(Quoted("Wt%"), Formats().FmtText8) + " " + Quoted("Cps*ZAF") + kLineEnd;
    for (int32_t i = 1; i <= n; ++i) {
      const GraphPoint p = graph.Point(i);
      text += MiscAutoFormat(p.x) + " " + MiscAutoFormat(p.y) + " " + kLineEnd;
    }
    return text;
  });
}

void OrvaneSaveData(const Graph& graph) {
  Trap("OrvaneSaveData", [&] {
    std::string path;
    IOGetFileName(1, "DAT", path);
    ReplacingFileWriter out(path, "OrvaneSaveData");
    // A refusal writes nothing: an old file keeps its contents and a new
    // name is not created.
    const std::string text = OrvaneWriteData(graph);
    out.Write(text);
    out.Commit();
  });
}

void OrvaneSaveGraph(Graph& graph, GraphImage kind) {
  Trap("OrvaneSaveGraph", [&] {
    std::string path;
    IOGetFileName(1, kind == GraphImage::Png ? "PNG" : "PDF", path);
    const std::string bytes = graph.Export(kind);
    ReplacingFileWriter out(path, "OrvaneSaveGraph");
    out.Write(bytes);
    out.Commit();
  });
}

}  // namespace orvane
