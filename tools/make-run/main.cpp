// Builds a probe database from a plain-text description of its samples
// (the format is described in run-description/run_description.h):
//   orvane-make-run <description> <output .MDB> [--program <program folder>]
// The program folder (by default the folder of this executable) supplies
// the settings file and the element, crystal and spectrometer tables. A
// malformed description is reported with its line number and no file is
// written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/error.h"
#include "run-description/run_description.h"

namespace {

int Build(const std::string& description, const std::string& out, const std::string& program) {
  std::ifstream in(description, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orvane-make-run: cannot read %s\n", description.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  orvane::MakeRunLoadProgramFolder(program);
  const orvane::RunDescription run = orvane::ParseRunDescription(text.str());
  orvane::MakeRun(run, out);
  std::printf("%s: %zu samples\n", out.c_str(), run.Samples.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program =
      std::filesystem::absolute(std::filesystem::path(argv[0])).parent_path().string() + "/";
  std::string description, out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--program" && i + 1 < argc) {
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
    std::fprintf(stderr,
                 "usage: orvane-make-run <description> <output .MDB> [--program <folder>]\n");
    return 2;
  }
  try {
    return Build(description, out, program);
  } catch (const orvane::OrvaneError& e) {
    std::fprintf(stderr, "%s: %s: %s\n", description.c_str(), e.Procedure().c_str(),
                 e.Text().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane-make-run: %s\n", e.what());
  }
  return 1;
}
