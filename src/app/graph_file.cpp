#include "app/graph_file.h"

#include <filesystem>

#include "app/plot.h"
#include "common/error.h"
#include "common/file_dialogs.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"

namespace orvane {

namespace {

constexpr const char* kLineEnd = "\r\n";

// A field between its double quotes, written so that it ends only at its
// closing quote and the line only at its line end, whatever it holds (a run
// may be named with a quote or a line break): a backslash is written \\, a
// double quote \" and a control character (below 32, and 127) \x with its
// two upper-case hex digits. Every other byte stands as it is, so a field
// without these reads as before, and each escape reads back to the one
// byte it stands for.
std::string Quoted(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string field = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      field += '\\';
      field += c;
    } else if (u < 0x20 || u == 0x7F) {
      field += "\\x";
      field += kHex[u >> 4];
      field += kHex[u & 0xF];
    } else {
      field += c;
    }
  }
  return field + "\"";
}

std::string FolderOfFile(const std::string& path) {
  const std::filesystem::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

}  // namespace

void OrvaneSweepSavedFiles(const std::string& folder) {
  SweepAbandonedScratch(folder, [](const std::string&) { return true; });
}

void OrvaneSweepSavedFiles() { OrvaneSweepSavedFiles(Services().UserDataDirectory); }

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
    OrvaneSweepSavedFiles(FolderOfFile(path));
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
    OrvaneSweepSavedFiles(FolderOfFile(path));
    const std::string bytes = graph.Export(kind);
    ReplacingFileWriter out(path, "OrvaneSaveGraph");
    out.Write(bytes);
    out.Commit();
  });
}

}  // namespace orvane
