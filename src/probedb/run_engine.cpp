/*
 * Copies the run options in force into a correction engine, and writes a chosen preset's
 * selections back to them. RunModels and SetRunModels carry the same eight fields in opposite
 * directions, so a selection added to one belongs in the other too. The model selections are
 * copied by value, so a later preset reaches an engine through a new ZAFLoadRunSelections call.
 */
#include "probedb/run_engine.h"

#include "common/error.h"
#include "common/service_settings.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "probedb/run_options.h"
#include "startup/program_files.h"

namespace orvane {

ZAFSelections RunModels(const RunOptions& run) {
  ZAFSelections m;
  m.IMIP = run.IMIP;
  m.IBSC = run.IBSC;
  m.IPHI = run.IPHI;
  m.IZED = run.IZED;
  m.IBKS = run.IBKS;
  m.IABS = run.IABS;
  m.IFLU = run.IFLU;
  m.IELC = run.IELC;
  return m;
}

void SetRunModels(RunOptions& run, const ZAFSelections& m) {
  run.IMIP = m.IMIP;
  run.IBSC = m.IBSC;
  run.IPHI = m.IPHI;
  run.IZED = m.IZED;
  run.IBKS = m.IBKS;
  run.IABS = m.IABS;
  run.IFLU = m.IFLU;
  run.IELC = m.IELC;
}

void ZAFLoadRunSelections(ZAFEngine& engine) {
  const RunOptions& run = RunState();
  engine.Models = RunModels(run);

  ZAFRunOptions& r = engine.Run;
  r.ProgramPath = Services().ProgramPath;
  r.DefaultTakeOff = run.DefaultTakeOff;
  r.MACTypeFlag = run.MACTypeFlag;
  r.UseMACFlag = run.UseMACFlag;
  r.UseOxygenFromHalogensCorrection = run.UseOxygenFromHalogensCorrection;
  r.CorrectionFlag = run.CorrectionFlag;
  r.EmpiricalAlphaFlag = run.EmpiricalAlphaFlag;
  r.EmpMACs = Emp().EmpMACs;
  r.EmpAPFs = Emp().EmpAPFs;
}

void RunApplyPreset(int16_t izaf) {
  Trap("RunApplyPreset", [&] {
    RunOptions& run = RunState();
    ZAFSelections models = RunModels(run);
    // The preset works on a copy; IZAF and the selections change only after it returns.
    ZAFApplyPreset(izaf, models);
    run.IZAF = izaf;
    SetRunModels(run, models);
  });
}

}  // namespace orvane
