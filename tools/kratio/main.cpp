// orvane-kratio [--preset N] [--mac N] [--empirical] [--program DIR] [--log]
//               [--debug] [FILE]
//
// Reads lines "emitter,xray,kilovolts,takeoff,composition" (composition as
// "Fe:0.759;Al:0.241", mass fractions) from FILE or standard input and
// writes each back with one more column: the k-ratio of the emitter's line
// against the pure element. --preset chooses the correction preset (1 to
// 10, default 1), --mac the coefficient table (1 LINEMU, 2 CITZMU,
// 3 MCMASTER, 4 MAC30, 5 MACJTA; default 1); --help lists them.
// --empirical uses the program folder's EMPMAC.DAT and EMPAPF.DAT as a
// run's empirical MACs and APFs: the values for the line's elements, and
// the k-ratio of the peak intensities. The data files are read from DIR, by
// default the folder of this program. Empty lines and lines starting with
// "#" are copied; a header line starting with "emitter" gets ",kratio". A
// bad line is reported on standard error with its number and the rest go
// on; the exit status is 1 when any line failed, 2 when the arguments, the
// data files or FILE cannot be used (reading stops at a line longer than
// 65536 characters: endless input, or at the first failed write of
// standard output, which is named). --log copies the engine's log to
// standard error, --debug adds the engine's debug listings to it.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "common/error.h"
#include "common/log.h"
#include "common/message_excerpt.h"
#include "common/misc_string.h"
#include "common/model_names.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "console_ui.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "standard_output.h"

namespace {

using namespace orvane;

constexpr const char* kUsage =
    "usage: orvane-kratio [--preset 1..10] [--mac 1..5] [--empirical] [--program DIR] [--log] "
    "[--debug] [FILE]\n";

// The longest input line; a line of every element of the table needs a
// few thousand characters.
constexpr std::size_t kMaxLineChars = 65536;

int Usage(const std::string& why) {
  std::cerr << "orvane-kratio: " << why << "\n" << kUsage;
  return 2;
}

// The codes of a model-name table with their captions, one a line.
void ListCodes(const ModelNameTable& names, int from) {
  for (int code = from; code <= names.Last(); ++code)
    std::cout << (code < 10 ? "   " : "  ") << code << "  " << names[code] << "\n";
}

int Help() {
  std::cout << kUsage
            << "\n"
               "Reads lines from FILE (standard input without one) of the form\n"
               "  emitter,xray,kilovolts,takeoff,composition\n"
               "for example\n"
               "  Al,ka,20,52.5,Al:0.241;Fe:0.759\n"
               "emitter an element symbol (not H or He, which emit no line), xray one of ka kb\n"
               "la lb ma mb, kilovolts the beam energy (1 to 100), takeoff the take-off angle in\n"
               "degrees (1 to 90), composition element:mass fraction pairs separated by\n"
               "\";\" (each element once, total at most 1.0001).\n"
               "Writes each line back with its k-ratio against the pure element added as a\n"
               "last column. Empty lines and lines starting with \"#\" are copied; a header\n"
               "line starting with \"emitter\" gets \",kratio\". A bad line is reported on\n"
               "standard error with its number (its values cut to 40 characters) and the\n"
               "others go on (exit status 1); reading stops at a line longer than 65536\n"
               "characters, and at standard output that cannot be written (a full disk),\n"
               "named on standard error (exit status 2).\n"
               "\n"
               "--preset N    the correction preset (default 1):\n";
  ListCodes(ZAFPresetNames, 1);
  std::cout << "--mac N       the mass absorption coefficient table (default 1):\n";
  ListCodes(MACTableNames, MACTableNames.First());
  std::cout << "--empirical   use the program folder's EMPMAC.DAT and EMPAPF.DAT as a run's\n"
               "              empirical MACs and APFs: the values for each line's elements;\n"
               "              the k-ratio is then that of the peak intensities\n"
               "--program DIR read the data files from DIR (default: this program's folder)\n"
               "--log         copy the engine's log to standard error\n"
               "--debug       the log with the engine's debug listings\n"
               "--help        this text\n";
  StandardOutputGood();  // keeps the reason of a write that failed
  return 0;
}

// FILE opened for reading, or why it cannot be.
std::optional<std::string> OpenInput(const std::string& path, std::ifstream& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  errno = 0;
  file.open(path);
  if (!file) return errno != 0 ? std::strerror(errno) : "it cannot be opened";
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  int16_t preset = 1;
  int16_t mac = 1;
  bool log = false;
  bool empirical = false;
  std::string folder = ProgramFolder();
  std::string input;
  std::set<std::string> given;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    const bool hasValue = a + 1 < argc;
    if (arg.starts_with("--") && arg != "--help" && !given.insert(arg).second)
      return Usage(arg + " is given twice");
    if (arg == "--preset" || arg == "--mac") {
      const auto code =
          hasValue ? WholeOption(argv[++a], 1, arg == "--preset" ? 10 : 5) : std::nullopt;
      if (!code) return Usage("bad value of " + arg);
      (arg == "--preset" ? preset : mac) = static_cast<int16_t>(*code);
    } else if (arg == "--program" && hasValue) {
      folder = argv[++a];
      if (folder.empty() || folder.back() != '/') folder += '/';
    } else if (arg == "--help") {
      return StandardOutputStatus("orvane-kratio", Help(), 2);
    } else if (arg == "--empirical") {
      empirical = true;
    } else if (arg == "--log") {
      log = true;
    } else if (arg == "--debug") {
      log = true;
      Log().DebugMode = kTrue;
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      return Usage("unknown argument " + MessageExcerpt(arg));
    }
  }

  ConsoleUI ui(log);
  SetUI(&ui);
  // The driver's run: the preset's models, the coefficient table and, with
  // --empirical, the empirical MACs, as a probe database's Run row would
  // hold them.
  auto engine = std::make_unique<ZAFEngine>();
  engine->Sink = log ? &ProgramLogSink() : &SilentLogSink();
  KRatioEmpiricalValues empiricalValues;
  try {
    KRatioLoadProgramFolder(folder);
    RunApplyPreset(preset);
    RunState().MACTypeFlag = mac;
    if (empirical) {
      empiricalValues = KRatioLoadEmpirical();
      RunState().UseMACFlag = kTrue;
    }
    ZAFLoadRunSelections(*engine);
  } catch (const OrvaneError& e) {
    std::cerr << "orvane-kratio: " << e.Procedure() << ": " << e.Text() << "\n";
    return 2;
  }

  std::ifstream file;
  if (!input.empty()) {
    if (const auto why = OpenInput(input, file)) {
      std::cerr << "orvane-kratio: cannot read " << input << ": " << *why << "\n";
      return 2;
    }
  }
  std::istream& in = input.empty() ? std::cin : file;

  KRatioCalculator kratio(*engine);
  int failures = 0;
  std::string line;
  // Reading stops once a line's result could not be written: endless input
  // into a full disk would otherwise never end.
  for (long number = 1; StandardOutputGood(); ++number) {
    const LineRead read = ReadBoundedLine(in, line, kMaxLineChars);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) {
      // Endless input (a device, a stream without line ends) ends here.
      FlushStandardOutput();
      std::cerr << "orvane-kratio: cannot read " << (input.empty() ? "standard input" : input)
                << ": line " << number << " is longer than " << kMaxLineChars << " characters\n";
      SetUI(nullptr);
      return StandardOutputStatus("orvane-kratio", 2, 2);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') {
      std::cout << line << "\n";
      continue;
    }
    if (SameText(trimmed.substr(0, 7), "emitter")) {
      std::cout << line << ",kratio\n";
      continue;
    }
    try {
      const KRatioTarget target = KRatioParseLine(line);
      const float apf = empirical ? KRatioApplyEmpirical(*engine, empiricalValues, target) : 1.0f;
      // The factor is above 0: the lists hold only values above 0.
      const float k = kratio.KRatio(target) / apf;
      std::cout << line << "," << NumTextPlain(k) << "\n";
    } catch (const OrvaneError& e) {
      ++failures;
      FlushStandardOutput();  // the error stands after the lines before it
      std::cerr << "line " << number << ": " << e.Procedure() << ": " << e.Text() << "\n";
    }
    IOLogFlush();
  }
  const int readError = errno;  // a failed read's, before the flushes
  IOLogFlush();
  FlushStandardOutput();
  SetUI(nullptr);
  if (in.bad()) {
    std::cerr << "orvane-kratio: cannot read " << (input.empty() ? "standard input" : input) << ": "
              << std::strerror(readError) << "\n";
    return StandardOutputStatus("orvane-kratio", 2, 2);
  }
  return StandardOutputStatus("orvane-kratio", failures > 0 ? 1 : 0, 2);
}
