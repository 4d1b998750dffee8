/*
 * Hands function pointers to start-up, the element data and the file-information state, so that
 * they can reset the run and read its settings without depending on this module.
 */
#include "probedb/probedb_wiring.h"

#include "common/service_settings.h"
#include "physics/element_data.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "probedb/user_db.h"
#include "startup/program_files.h"
#include "startup/startup.h"

namespace orvane {

namespace {

void ResetRunLists() {
  InitSampleList();
  InitStandard();
  InitStandardIndex();
  Services().ProbeDataFile.clear();
  FileInfo().ProbeDataFileVersionNumber = 0.0f;
  StandardDb().StandardDataFile.clear();
}

// Copies the run options at each call, so a caller sees a later change to them only by asking
// again.
ElementRunValues RunValues() {
  const RunOptions& run = RunState();
  ElementRunValues values;
  values.DefaultTakeOff = run.DefaultTakeOff;
  values.DefaultKiloVolts = run.DefaultKiloVolts;
  values.NumberOfFixedSpecs = run.NumberOfFixedSpecs;
  values.NumberOfTunableSpecs = run.NumberOfTunableSpecs;
  return values;
}

}  // namespace

void ProbeDbConnectStartUp() {
  InitDataHooks hooks;
  hooks.resetRunLists = &ResetRunLists;
  hooks.resetRunOptions = &InitRunOptions;
  SetInitDataHooks(hooks);
  SetElementRunValuesSource(&RunValues);
  FileInfo().UserOpenNewFile = &UserOpenNewFile;
}

}  // namespace orvane
