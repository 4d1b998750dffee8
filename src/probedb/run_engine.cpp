#include "probedb/run_engine.h"

#include "physics/empirical.h"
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
  r.ProgramPath = Files().ProgramPath;
  r.DefaultTakeOff = run.DefaultTakeOff;
  r.MACTypeFlag = run.MACTypeFlag;
  r.UseMACFlag = run.UseMACFlag;
  r.UseOxygenFromHalogensCorrection = run.UseOxygenFromHalogensCorrection;
  r.EmpMACs = Emp().EmpMACs;
  r.EmpAPFs = Emp().EmpAPFs;
}

}  // namespace orvane
