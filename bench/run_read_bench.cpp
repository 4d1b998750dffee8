// Timing of the run read: the timing run the build writes (80 standard
// samples of 25 lines on 10 channels) opened and its element conditions
// listed from every sample's rows, in one read scope, as orvane-plot
// --list does; the instructions of the same command are counted with
// callgrind on the tool itself.
#include <benchmark/benchmark.h>

#include <string>

#include "app/orvane.h"
#include "app/orvane_main.h"
#include "probedb/db_engine.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"

namespace {

using namespace orvane;

void BM_ListTimingRun(benchmark::State& bench) {
  const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
  MakeRunLoadProgramFolder(program);
  StandardDb().StandardDataFile = program + kStandardDatabaseName;
  StandardGetMDBIndex();
  std::size_t conditions = 0;
  for (auto _ : bench) {
    const db::ReadScope read;
    OrvaneState state;
    OrvaneOpenFile(state, ORVANE_TIMING_RUN);
    OrvaneLoad(state);
    conditions = state.ComboElement.size();
  }
  bench.counters["rows"] = SampleList().NumberOfSamples;
  bench.counters["conditions"] = static_cast<double>(conditions);
}
BENCHMARK(BM_ListTimingRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
