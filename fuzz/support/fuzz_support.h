// Shared pieces of the fuzz targets: a user interface that forgets what it
// is shown, a scratch folder per process, a copy of the build's program
// folder, and the guard that lets the program's own refusals pass while
// anything else (a crash, a sanitizer report, an escaping exception) stops
// the fuzzer.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/log.h"
#include "recording_ui.h"

namespace orvane::fuzz {

namespace fs = std::filesystem;

// The user interface of every target; Reset empties it between inputs.
inline test::RecordingUI& Ui() {
  static test::RecordingUI ui;
  return ui;
}

inline void Reset() {
  IOLogFlush();
  test::RecordingUI& ui = Ui();
  ui.boxes.clear();
  ui.questions.clear();
  ui.progress.clear();
  ui.fileRequests.clear();
  ui.log.clear();
}

// A folder of this process's own, made once, ending in "/".
inline const std::string& Scratch() {
  static const std::string dir = [] {
    // Memory-backed when the system has it: the targets write a file per input.
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path p = base / ("orvane_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    static const fs::path removed = p;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(removed, ignored);
    });
    return p.string() + "/";
  }();
  return dir;
}

inline std::string Text(const uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The build's program folder, ending in "/".
inline std::string ProgramFolder() { return std::string(ORVANE_PROGRAM_DIR) + "/"; }

// A copy of the build's program folder's data files in the scratch folder
// under name, ending in "/".
inline std::string CopyProgramFolder(const std::string& name) {
  const fs::path to = fs::path(Scratch()) / name;
  fs::create_directories(to / "UserData");
  for (const auto& entry : fs::directory_iterator(ProgramFolder())) {
    if (!entry.is_regular_file()) continue;
    const std::string file = entry.path().filename().string();
    if (file.ends_with(".DAT") || file.ends_with(".INI") || file.ends_with(".MDB")) {
      fs::copy_file(entry.path(), to / file, fs::copy_options::overwrite_existing);
    }
  }
  return to.string() + "/";
}

// Runs body; the program's own errors are expected answers to bad input.
template <class Body>
void Guarded(Body&& body) {
  try {
    body();
  } catch (const OrvaneError&) {
  }
  Reset();
}

// A result the program accepted must be a number: no NaN or infinity may
// reach a result, a plot or a file.
inline void RequireFinite(double value) {
  if (!std::isfinite(value)) {
    std::fprintf(stderr, "A result is not a finite number: %g\n", value);
    std::abort();
  }
}

}  // namespace orvane::fuzz
