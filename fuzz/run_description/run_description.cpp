// The run description of orvane-make-run: parsed, and when accepted built
// into a probe database beside the scratch folder's copy of the standard
// database.
#include "run-description/run_description.h"

#include "fuzz_support.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string program = [] {
    fuzz::Ui();
    const std::string p = fuzz::CopyProgramFolder("run_description");
    MakeRunLoadProgramFolder(p);
    return p;
  }();
  fuzz::Guarded([&] {
    const RunDescription run = ParseRunDescription(fuzz::Text(data, size));
    MakeRun(run, program + "made.MDB");
  });
  return 0;
}
