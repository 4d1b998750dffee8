#include "probedb/run_engine.h"

#include "common/error.h"
#include "common/service_settings.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "probedb/run_options.h"
#include "startup/program_files.h"

namespace orvane {

void ZAFLoadRunSelections(ZAFEngine& engine) {
  const RunOptions& run = RunState();
  ZAFSelections& m = engine.Models;
  m.IMIP = run.IMIP;
  m.IBSC = run.IBSC;
  m.IPHI = run.IPHI;
  m.IZED = run.IZED;
  m.IBKS = run.IBKS;
  m.IABS = run.IABS;
  m.IFLU = run.IFLU;
  m.IELC = run.IELC;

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
    ZAFSelections models;
    models.IMIP = run.IMIP;
    models.IBSC = run.IBSC;
    models.IPHI = run.IPHI;
    models.IZED = run.IZED;
    models.IBKS = run.IBKS;
    models.IABS = run.IABS;
    ZAFApplyPreset(izaf, models);
    run.IZAF = izaf;
    run.IMIP = models.IMIP;
    run.IBSC = models.IBSC;
    run.IPHI = models.IPHI;
    run.IZED = models.IZED;
    run.IBKS = models.IBKS;
    run.IABS = models.IABS;
  });
}

}  // namespace orvane
