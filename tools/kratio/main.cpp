// orvane-kratio [--preset N] [--mac N] [--program DIR] [--log] [--debug] [FILE]
//
// Reads lines "emitter,xray,kilovolts,takeoff,composition" (composition as
// "Fe:0.759;Al:0.241", mass fractions) from FILE or standard input and
// writes each back with one more column: the k-ratio of the emitter's line
// against the pure element. --preset chooses the correction preset (1 to
// 10, default 1), --mac the coefficient table (1 LINEMU, 2 CITZMU,
// 3 MCMASTER, 4 MAC30, 5 MACJTA; default 1). The data files are read from
// DIR, by default the folder of this program. Empty lines and lines
// starting with "#" are copied; a header line starting with "emitter" gets
// ",kratio". A bad line is reported on standard error with its number and
// the rest go on; the exit status is 1 when any line failed. --log copies
// the engine's log to standard error, --debug adds the engine's debug
// listings to it.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "common/error.h"
#include "common/log.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"

namespace {

using namespace orvane;

// Boxes go to standard error, and the log too when asked for.
class KRatioUI final : public UserInterface {
 public:
  explicit KRatioUI(bool log) : m_log(log) {}
  void MsgBox(const std::string& title, const std::string& text, MsgKind kind) override {
    if (kind != MsgKind::Silent) std::cerr << title << ": " << text << "\n";
  }
  Answer Ask(const std::string&, const std::string&, Buttons, MsgKind) override {
    return Answer::Cancel;
  }
  void ProgressShow(ProgressWindow, const std::string&) override {}
  void ProgressText(ProgressWindow, const std::string&) override {}
  void ProgressHide(ProgressWindow) override {}
  void Yield() override {}
  std::optional<std::string> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
  void LogAppend(const std::string& text) override {
    if (m_log) std::cerr << text;
  }

 private:
  bool m_log;
};

std::string ProgramFolder() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string folder = ec ? std::string(".") : exe.parent_path().string();
  return folder + "/";
}

int Usage(const std::string& why) {
  std::cerr << "orvane-kratio: " << why << "\n"
            << "usage: orvane-kratio [--preset 1..10] [--mac 1..5] [--program DIR] [--log] "
               "[--debug] [FILE]\n";
  return 2;
}

std::optional<int16_t> Code(const char* text, int lo, int hi) {
  const auto v = ParseNumber(text);
  if (!v || *v != static_cast<int>(*v) || *v < lo || *v > hi) return std::nullopt;
  return static_cast<int16_t>(*v);
}

}  // namespace

int main(int argc, char** argv) {
  int16_t preset = 1;
  int16_t mac = 1;
  bool log = false;
  std::string folder = ProgramFolder();
  std::string input;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    const bool hasValue = a + 1 < argc;
    if (arg == "--preset" || arg == "--mac") {
      const auto code = hasValue ? Code(argv[++a], 1, arg == "--preset" ? 10 : 5) : std::nullopt;
      if (!code) return Usage("bad value of " + arg);
      (arg == "--preset" ? preset : mac) = *code;
    } else if (arg == "--program" && hasValue) {
      folder = argv[++a];
      if (folder.empty() || folder.back() != '/') folder += '/';
    } else if (arg == "--log") {
      log = true;
    } else if (arg == "--debug") {
      log = true;
      Log().DebugMode = kTrue;
    } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
      input = arg;
    } else {
      return Usage("unknown argument " + arg);
    }
  }

  KRatioUI ui(log);
  SetUI(&ui);
  // The driver's run: the preset's models and the coefficient table, as a
  // probe database's Run row would hold them.
  auto engine = std::make_unique<ZAFEngine>();
  engine->Sink = log ? &ProgramLogSink() : &SilentLogSink();
  try {
    KRatioLoadProgramFolder(folder);
    ZAFSelections models;
    ZAFApplyPreset(preset, models);
    RunOptions& run = RunState();
    run.IMIP = models.IMIP;
    run.IBSC = models.IBSC;
    run.IPHI = models.IPHI;
    run.IABS = models.IABS;
    run.IZED = models.IZED;
    run.IBKS = models.IBKS;
    run.IZAF = preset;
    run.MACTypeFlag = mac;
    ZAFLoadRunSelections(*engine);
  } catch (const OrvaneError& e) {
    std::cerr << "orvane-kratio: " << e.Procedure() << ": " << e.Text() << "\n";
    return 2;
  }

  std::ifstream file;
  if (!input.empty()) {
    file.open(input);
    if (!file) return Usage("cannot read " + input);
  }
  std::istream& in = input.empty() ? std::cin : file;

  KRatioCalculator kratio(*engine);
  int failures = 0;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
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
      const float k = kratio.KRatio(KRatioParseLine(line));
      std::cout << line << "," << NumTextPlain(k) << "\n";
    } catch (const OrvaneError& e) {
      ++failures;
      std::cout.flush();  // the error stands after the lines before it
      std::cerr << "line " << number << ": " << e.Procedure() << ": " << e.Text() << "\n";
    }
    IOLogFlush();
  }
  IOLogFlush();
  std::cout.flush();
  SetUI(nullptr);
  return failures > 0 ? 1 : 0;
}
