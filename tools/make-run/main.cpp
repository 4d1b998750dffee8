// Builds a probe database from a plain-text description of its samples
// (the format is described in run-description/run_description.h):
//   orvane-make-run <description> <output .MDB> [--replace] [--program <program folder>]
// The program folder (by default the folder of this executable) supplies
// the settings file, the element, crystal and spectrometer tables and the
// standard database. A description the program would refuse or mis-read is
// reported with its line number and no file is written; a fault in the
// program folder is reported with the file that holds it. An existing
// output file is replaced only with --replace, only when it is a regular
// file (not a link, a folder, a FIFO or a device), and only once a write
// that another program has open on it has ended.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/error.h"
#include "run-description/run_description.h"
#include "standard_output.h"

namespace {

const char* const kUsage =
    "usage: orvane-make-run <description> <output .MDB> [--replace] [--program <folder>]\n"
    "\n"
    "Builds a probe database from a plain-text description of its samples,\n"
    "one statement a line (\"#\" starts a comment; a text with blanks is\n"
    "written in double quotes, a quote inside it doubled):\n"
    "  run <Faraday factor> <nominal beam, nA>\n"
    "  file \"<title>\" \"<user>\" [\"<description>\"]\n"
    "  sample <standard|unknown|wavescan> <number> <set> \"<name>\" [\"<description>\"]\n"
    "  conditions <take-off, degrees> <kV> <beam, nA> <beam size, um>\n"
    "  channel <element> <line> <spectrometer> <crystal> <on-peak> <high> <low>\n"
    "          <off|man> <assigned standard> <dead time, us>\n"
    "  pha <baseline, V> <window, V> <gain> <bias, V> <inte|diff>\n"
    "  man <fit order 0|1|2> <MAN standard> ... (1 to 16 standards)\n"
    "  specified <element> <weight percent>\n"
    "  basis <oxide|elemental>\n"
    "  line <number> <good|bad> <yyyy-mm-dd> <hh:mm:ss> <beam, nA>, then for each\n"
    "       channel: <on counts> <on s> <high counts> <high s> <low counts> <low s>\n"
    "  point <number> <good|bad> <yyyy-mm-dd> <hh:mm:ss> <beam, nA>, then for each\n"
    "       channel: <position> <counts> <count s>\n"
    "\n"
    "\"run\" comes once, before the first sample; \"file\", the run's title (not\n"
    "blank), user and description, at most once before the first sample (title\n"
    "and user are cut to 64 characters, the description to 255). \"pha\" sets\n"
    "the pulse-height analyser of the channel before it; \"man\" the MAN standards\n"
    "of the channel before it, whose background is man: more standards than\n"
    "the fit order, each a standard sample of the run, given once and not the\n"
    "channel's assigned standard. A run keeps one list per element, line,\n"
    "spectrometer and crystal: a later channel of the same takes it, and a man\n"
    "channel none gives a list to is refused. Every channel takes\n"
    "the cations and oxygens of its element's default oxide (ELEMENTS.DAT) and\n"
    "a sample the settings file's OxideOrElemental unless \"basis\" is given.\n"
    "A wavescan holds points, a standard or unknown data lines. Values are\n"
    "checked as the program checks them: the ranges of the settings file for\n"
    "the Faraday factor, beam energy, beam current and beam size, a take-off\n"
    "angle of 1 to 90 degrees, weight percents 0 to 100, dates in the years\n"
    "1900 to 9999, dead times of 0.1 to 10 us (0 for none), count rates below\n"
    "the dead-time limit, standards that the standard database holds, lines the\n"
    "element emits (none for H and He) and the beam energy excites, positions\n"
    "within the spectrometer's travel, and the sample list's limits (2000\n"
    "samples, 48 standards). The first fault is reported with its line and\n"
    "nothing is written; a line longer than 65536 characters is refused, and a\n"
    "description that is not a regular file (a folder, a FIFO, a device) is\n"
    "not read. The run is built beside the output under a temporary name and\n"
    "renamed to it only when complete, so the output's name holds either the\n"
    "earlier file or the whole new run, whenever the build ends. Its temporary\n"
    "files are hidden: for RUN.MDB the claim .RUN.MDB.orvane-scratch- and six\n"
    "characters, held locked while the build runs, and files named after it\n"
    "(the claim's name and .build, .probe or -journal, or a hidden scratch\n"
    "name of one of those). The next build of the output removes a claim that\n"
    "no process has open with its files, each only while no process has it\n"
    "open, locked or not, and a journal only with its database: what a killed\n"
    "build left, and no other file. An output name too long for the scratch\n"
    "names is refused by how many characters. An existing output is left\n"
    "as it was unless --replace is given, and a new run is never placed beside\n"
    "the -journal or -wal an earlier run of its name left; a run that another\n"
    "program is writing is replaced only when its write has ended, waited for\n"
    "up to 10 s (then the build fails and the run stays). A failure exits\n"
    "with 1, standard output that cannot be written (a full disk) included,\n"
    "which is named on standard error.\n"
    "\n"
    "--replace           replace an existing output file, only a regular file:\n"
    "                    anything else of the name (a folder, a symbolic link,\n"
    "                    a FIFO, a device) is refused by what it is before the\n"
    "                    build and left as it was\n"
    "--program <folder>  the program folder (default: this program's folder),\n"
    "                    whose ZELVORA.INI, ELEMENTS.DAT, CRYSTALS.DAT,\n"
    "                    MOTORS.DAT, SCALERS.DAT, x-ray data and STANDARD.MDB\n"
    "                    are used\n";

// Written whole: a text holding a NUL byte is not cut there.
void Report(const std::string& where, const orvane::OrvaneError& e) {
  const std::string line = where + ": " + e.Procedure() + ": " + e.Text() + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Why the description cannot be read, or nothing: it must be a regular
// file, so that reading it ends (not a folder, a FIFO or a device).
std::optional<std::string> Unreadable(const std::string& description, std::ifstream& in) {
  std::error_code ec;
  const auto status = std::filesystem::status(description, ec);
  if (ec) return ec.message();
  if (std::filesystem::is_directory(status)) return std::string("it is a folder");
  if (!std::filesystem::is_regular_file(status)) return std::string("it is not a regular file");
  errno = 0;
  in.open(description, std::ios::binary);
  if (!in) return std::string(errno != 0 ? std::strerror(errno) : "it cannot be opened");
  return std::nullopt;
}

int Build(const std::string& description, const std::string& out, const std::string& program,
          bool replace) {
  // A name taken (a symbolic link even when it leads nowhere) is refused
  // without --replace before anything is read or built.
  std::error_code ec;
  if (!replace && std::filesystem::exists(std::filesystem::symlink_status(out, ec))) {
    std::fprintf(stderr, "orvane-make-run: %s already exists (give --replace to replace it)\n",
                 out.c_str());
    return 1;
  }
  std::ifstream in;
  if (const auto why = Unreadable(description, in)) {
    std::fprintf(stderr, "orvane-make-run: cannot read %s: %s\n", description.c_str(),
                 why->c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    orvane::MakeRunLoadProgramFolder(program);
  } catch (const orvane::OrvaneError& e) {
    // The message names the program folder's file.
    Report("orvane-make-run", e);
    return 1;
  }
  try {
    const orvane::RunDescription run = orvane::ParseRunDescription(text.str());
    orvane::MakeRun(run, out, replace);
    std::printf("%s: %zu samples\n", out.c_str(), run.Samples.size());
  } catch (const orvane::OrvaneError& e) {
    Report(e.Text().starts_with("Line ") ? description : out, e);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program =
      std::filesystem::absolute(std::filesystem::path(argv[0])).parent_path().string() + "/";
  std::string description, out;
  bool replace = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      orvane::StandardOutputGood();  // keeps the reason of a write that failed
      return orvane::StandardOutputStatus("orvane-make-run", 0, 1);
    }
    if (arg == "--replace") {
      replace = true;
    } else if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
      if (!program.ends_with("/")) program += "/";
    } else if (description.empty()) {
      description = arg;
    } else if (out.empty()) {
      out = arg;
    } else {
      description.clear();
      break;
    }
  }
  if (description.empty() || out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int status = 1;
  try {
    status = Build(description, out, program, replace);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-make-run: %s\n", e.what());
  }
  return orvane::StandardOutputStatus("orvane-make-run", status, 1);
}
