// The k-ratio driver's lines: the input is one line
// "emitter,xray,kilovolts,takeoff,composition", parsed and, when accepted,
// computed by the matrix-correction engine.
#include "fuzz_support.h"
#include "physics/zaf_kratio.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // One engine for the whole run, as the driver keeps one for its input:
  // the default models and coefficient table, notes to nowhere.
  static ZAFEngine* engine = [] {
    fuzz::Ui();
    KRatioLoadProgramFolder(fuzz::ProgramFolder());
    auto* e = new ZAFEngine;
    e->Run.ProgramPath = fuzz::ProgramFolder();
    e->Sink = &SilentLogSink();
    return e;
  }();
  static KRatioCalculator kratio(*engine);
  const std::string line = fuzz::Text(data, size);
  if (line.find('\n') != std::string::npos) return -1;  // the driver reads one line at a time
  fuzz::Guarded([&] {
    const KRatioTarget target = KRatioParseLine(line);
    fuzz::RequireFinite(kratio.KRatio(target));
  });
  return 0;
}
