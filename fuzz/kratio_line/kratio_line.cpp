// The k-ratio driver's lines: the input is one line
// "emitter,xray,kilovolts,takeoff,composition", parsed and, when accepted,
// computed by the matrix-correction engine.
#include "fuzz_support.h"
#include "physics/zaf_kratio.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool loaded = [] {
    fuzz::Ui();
    KRatioLoadProgramFolder(fuzz::ProgramFolder());
    return true;
  }();
  (void)loaded;
  const std::string line = fuzz::Text(data, size);
  if (line.find('\n') != std::string::npos) return -1;  // the driver reads one line at a time
  fuzz::Guarded([&] {
    const KRatioTarget target = KRatioParseLine(line);
    fuzz::RequireFinite(ZAFTargetKRatio(target));
  });
  return 0;
}
