// orvane-plot [--program DIR] [--standards FILE] RUN.MDB --list
// orvane-plot [--program DIR] [--standards FILE] RUN.MDB (--condition N | --all)
//             [--average] [--kraw] [--raw] [--zero-weighting] [--preset N]
//             [--mac N] --out DIR
//
// "Plot Data" without a window: lists a probe database's element conditions
// or compares the standards of one condition (or of each in turn) as the
// main window does, writes each plot's graph data file into DIR as
// 001.DAT, 002.DAT ... by condition number and prints per condition its
// number of points, the fit coefficients and the deviation. --preset and
// --mac change the matrix-correction selections for this run only; the file
// keeps its own. An error is printed on standard error as the program would
// show it (title: text) and the exit status is 1; with --all a condition
// that fails (its analysis or its file) does not stop the others, and a
// refusal already printed (a standard the list could not read) is not
// printed again. Standard output that cannot be written (a full disk) is
// named on standard error and gives 1 too. Bad arguments give 2. Temporary
// graph data files that a killed run left in DIR (hidden scratch names,
// common/replacing_file.h) are removed by the next, and nothing else in DIR.
// Only a regular file of a graph data file's name is replaced: a folder, a
// symbolic link, a FIFO, a device or a socket there is refused by what it
// is, as that condition's failure, and stays as it was.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/graph.h"
#include "app/graph_file.h"
#include "app/orvane.h"
#include "app/orvane_main.h"
#include "app/plot.h"
#include "app/points_graph.h"
#include "common/error.h"
#include "common/heap.h"
#include "common/log.h"
#include "common/message_excerpt.h"
#include "common/misc_path.h"
#include "common/numtext.h"
#include "common/replacing_file.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "console_ui.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"
#include "standard_output.h"

namespace {

using namespace orvane;

constexpr const char* kUsage =
    "usage: orvane-plot [--program DIR] [--standards FILE] RUN.MDB --list\n"
    "       orvane-plot [--program DIR] [--standards FILE] RUN.MDB (--condition N | --all)\n"
    "                   [--average] [--kraw] [--raw] [--zero-weighting] [--preset N] [--mac N]\n"
    "                   --out DIR\n";

int Usage(const std::string& why) {
  std::cerr << "orvane-plot: " << why << "\n" << kUsage;
  return 2;
}

int Help() {
  std::cout << kUsage
            << "\n"
               "Runs \"Plot Data\" of the standard comparison on a probe database without a\n"
               "window: every standard row measured under the chosen element condition and\n"
               "holding its element gives its known weight percent against its corrected\n"
               "intensity (counts per second times the standard's total correction factor).\n"
               "\n"
               "--list           print the element conditions, one a line, numbered from 1,\n"
               "                 as the main window's list shows them\n"
               "--condition N    compare the standards of condition N\n"
               "--all            compare each condition in turn\n"
               "--average        one point per sample, its average (\"Use Average of Sample\")\n"
               "--kraw           k-raw values instead of count intensities\n"
               "--raw            without the correction factor (\"Use Raw Intensities\")\n"
               "--zero-weighting a weighting point at the origin after every point\n"
               "--preset N       the correction preset (1 to 10) for this run only\n"
               "--mac N          the mass absorption coefficient table (1 to 5) for this run only\n"
               "--out DIR        write each plot's graph data file as DIR/001.DAT, 002.DAT ...\n"
               "                 by condition number, each through a temporary file beside\n"
               "                 it, hidden and marked (.001.DAT.orvane-scratch- and six\n"
               "                 characters); the temporary files that an\n"
               "                 earlier orvane-plot left when it was killed (no process\n"
               "                 has them open) are removed, and no other file of DIR;\n"
               "                 only a regular file is replaced: anything else of a\n"
               "                 file's name (a folder, a symbolic link, wherever it\n"
               "                 leads, a FIFO, a device, a socket) is refused by what\n"
               "                 it is and left as it was\n"
               "--program DIR    the program folder (default: this program's folder)\n"
               "--standards FILE the standard database (default: the program folder's\n"
               "                 STANDARD.MDB)\n"
               "--help           this text\n"
               "\n"
               "Per condition it prints its number, text, number of points, the fit\n"
               "coefficients and the deviation. An error is printed on standard error as\n"
               "\"title: text\" and the exit status is 1; with --all a condition whose\n"
               "analysis or graph data file fails ends its line there, and the others are\n"
               "still plotted. A standard that cannot be read is named with the reason when\n"
               "the list is made, and its refusal is not printed again by each plot that\n"
               "needs it. Standard output that cannot be written (a full disk) is named on\n"
               "standard error, exit status 1. Bad arguments (an option given twice or\n"
               "without its value included) give 2.\n";
  StandardOutputGood();  // keeps the reason of a write that failed
  return 0;
}

// The options that take a value.
const std::set<std::string> kValued = {"--condition", "--preset",    "--mac",
                                       "--program",   "--standards", "--out"};

std::string FileName(int condition) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d.DAT", condition);
  return name;
}

// A graph data file's name: a condition number of three digits or more and
// ".DAT".
bool IsGraphDataFileName(const std::string& name) {
  const std::string tail = ".DAT";
  if (name.size() < 3 + tail.size() || !name.ends_with(tail)) return false;
  return std::all_of(name.begin(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The fit read-out as one line.
std::string FitLine() {
  std::string text = Plot().LabelFit;
  const std::string head = "Fit Coefficients:\r\n";
  if (text.compare(0, head.size(), head) == 0) text.erase(0, head.size());
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "; ");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemory();
  std::string folder = ProgramFolder();
  std::string standards, run, out;
  bool list = false, all = false;
  int condition = 0;
  std::optional<int> preset, mac;
  OrvaneChoices choices;
  choices.CheckDisplayBestFit = true;
  std::set<std::string> given;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    const bool hasValue = a + 1 < argc;
    if (arg == "--help") return StandardOutputStatus("orvane-plot", Help(), 1);
    const bool option = arg.starts_with("--");
    if (option && !given.insert(arg).second) return Usage(arg + " is given twice");
    if (arg == "--list") {
      list = true;
    } else if (arg == "--all") {
      all = true;
    } else if (arg == "--average") {
      choices.CheckUseAverageOfSample = true;
    } else if (arg == "--kraw") {
      choices.UseCountIntensities = false;
    } else if (arg == "--raw") {
      choices.CheckUseUncorrectedIntensities = true;
    } else if (arg == "--zero-weighting") {
      choices.CheckUseZeroZeroPoint = true;
    } else if (kValued.contains(arg) && !hasValue) {
      return Usage(arg + " needs a value");
    } else if (arg == "--condition" || arg == "--preset" || arg == "--mac") {
      const int hi = arg == "--condition" ? 32767 : arg == "--preset" ? 10 : 5;
      const auto v = WholeOption(argv[++a], 1, hi);
      if (!v) return Usage("bad value of " + arg);
      (arg == "--condition" ? condition
       : arg == "--preset"  ? preset.emplace()
                            : mac.emplace()) = *v;
    } else if (arg == "--program" || arg == "--standards" || arg == "--out") {
      std::string& value = arg == "--program" ? folder : arg == "--standards" ? standards : out;
      value = argv[++a];
      // Every path is used as absolute, whatever the current folder later.
      value = MiscAbsolutePath(value);
      if (arg == "--program" && (folder.empty() || folder.back() != '/')) folder += '/';
    } else if (!arg.empty() && arg[0] != '-' && run.empty()) {
      run = MiscAbsolutePath(arg);
    } else {
      return Usage("unknown argument " + MessageExcerpt(arg));
    }
  }
  if (run.empty()) return Usage("no probe database given");
  if (list + all + (condition > 0) != 1) return Usage("give one of --list, --condition N, --all");
  if (!list && out.empty()) return Usage("--out DIR is needed to plot");

  ConsoleUI ui(false);
  SetUI(&ui);
  int status = 0;
  OrvaneState state;
  try {
    MakeRunLoadProgramFolder(folder);
    // The list and every plot come from one committed state of the run and
    // of the standard database, whatever other programs commit meanwhile.
    const db::ReadScope read;
    if (!standards.empty()) {
      FileInfoGetVersion(standards, "STANDARD");
      StandardDb().StandardDataFile = standards;
      StandardGetMDBIndex();
    }
    OrvaneOpenFile(state, run);
    if (preset) RunApplyPreset(static_cast<int16_t>(*preset));
    if (mac) RunState().MACTypeFlag = static_cast<int16_t>(*mac);
    OrvaneLoad(state);
    const int count = static_cast<int>(state.ComboElement.size());
    if (list) {
      for (int k = 0; k < count; ++k)
        std::cout << k + 1 << "  " << state.ComboElement[static_cast<std::size_t>(k)] << "\n";
    } else {
      if (condition > count)
        Warn("orvane-plot",
             "No element condition " + NumTextPlain(static_cast<int64_t>(condition)));
      std::filesystem::create_directories(out);
      // Temporary graph data files that an earlier orvane-plot, killed while
      // it wrote them, left in the folder.
      SweepAbandonedScratch(out, IsGraphDataFileName);
      // A condition that fails, in its analysis or in writing its file, is
      // reported and the next one still plotted; the exit status says so.
      // A refusal already printed (a standard the list could not read,
      // which every plot of its elements meets) is not printed again.
      std::set<std::string> printed;
      for (const OrvaneLeftOut& left : state.LeftOut) printed.insert(left.Reason);
      for (int k = all ? 1 : condition; k <= (all ? count : condition); ++k) {
        state.ComboIndex = k - 1;
        PointsGraph graph;
        std::cout << k << "  " << state.ComboElement[static_cast<std::size_t>(k - 1)];
        try {
          OrvaneSave(state, graph, choices);
          // Through a temporary file, as "Save Data To File" writes: a write
          // that fails (a full disk) leaves an earlier file of the name as it
          // was, and says why.
          ReplacingFileWriter file(out + "/" + FileName(k), "orvane-plot");
          file.Write(OrvaneWriteData(graph));
          file.Commit();
        } catch (const OrvaneError& e) {
          std::cout << "\n";
          FlushStandardOutput();
          const std::string said = e.Procedure() + ": " + e.Text();
          if (e.Kind() != MsgKind::Silent && printed.insert(said).second) std::cerr << said << "\n";
          status = 1;
          continue;
        }
        std::cout << "  points " << graph.PointCount() << "  " << FitLine() << "\n";
      }
    }
  } catch (const OrvaneError& e) {
    FlushStandardOutput();
    std::cerr << e.Procedure() << ": " << e.Text() << "\n";
    status = 1;
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "orvane-plot: " << e.what() << "\n";
    status = 1;
  }
  IOLogFlush();
  SetUI(nullptr);
  return StandardOutputStatus("orvane-plot", status, 1);
}
