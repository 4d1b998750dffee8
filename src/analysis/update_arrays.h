// The standard intensity arrays: every measured set of every standard the
// channels of the sample being analysed rely on (primary, interference and
// MAN standards), each set reduced to one mean intensity with its date-time,
// then corrected for the standards' own MAN backgrounds and interferences.
// The drift interpolation (update_drift.h) reads them at each line's time.
//
// Building them loads and corrects every such standard row of the run, so
// they last from one sample to the next and are rebuilt only when the
// sample's standard-relevant setup changes (UpdateChangedSample), when a
// rebuild is pending after a failure or cancel (ReloadPendingFlag), or when
// forced (ForceReloadFlag, set by a change of correction selections or run
// options). The rows and compositions they are built from are read through
// the caches of update_caches.h.
//
// Arrays are indexed set first, channel (of the sample analysed) last; sets
// are numbered in sample-list order. A date-time of 0 means no set.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/update_caches.h"
#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// The standard-relevant setup of the last sample prepared.
struct StdSetupRecord {
  int16_t NumberOfSamples = 0;
  int16_t LastLineNumber = 0;
  Flag IntegratedIntensitiesUseFlag = kFalse;
  float TakeOff = 0;
  float KiloVolts = 0;
  int16_t LastElm = 0;
  ChanArray TakeOffArray;
  ChanArray KiloVoltsArray;
  Array1<std::string, MAXCHAN> Symbol;
  Array1<std::string, MAXCHAN> Xray;
  ChanInts Motor;
  Array1<std::string, MAXCHAN> Crystal;
  ChanFlags IntegratedIntensitiesUseIntegratedFlag;
  ChanInts StdAssign;
  Matrix1<std::string, MAXINTF, MAXCHAN> IntfElement;
  Matrix1<int16_t, MAXINTF, MAXCHAN> IntfStd;
  ChanInts BackgroundType;
};

struct UpdateArraysState {
  using SetChan = Matrix1<float, MAXSET, MAXCHAN>;
  SetChan StdDriftCounts;
  SetChan StdDriftCountTimes;
  SetChan StdDriftBeams;
  Matrix1<double, MAXSET, MAXCHAN> StdDriftDateTimes;
  Matrix1<int16_t, MAXSET, MAXCHAN> StdDriftBgdTypes;
  Matrix1<int16_t, MAXSET, MAXCHAN> StdDriftRows;
  SetChan StdDriftBgdCounts;
  ChanInts StdDriftSets;

  // (set, slot, chan)
  Dynamic3<float> IntfDriftCounts;
  Dynamic3<double> IntfDriftDateTimes;
  Dynamic3<int16_t> IntfDriftBgdTypes;
  Matrix1<int16_t, MAXINTF, MAXCHAN> IntfDriftSets;

  // (set, slot, chan), dimensioned by UpdateResetMANDrift.
  Dynamic3<float> MANDriftCounts;
  Dynamic3<double> MANDriftDateTimes;
  Matrix1<int16_t, MAXMAN, MAXCHAN> MANDriftSets;

  StdSetupRecord StdSetupCache;
  // What this command read and loaded (update_caches.h).
  StdRowCache RowCache;
  StdHeldRows HeldRows;
  int RowLoads = 0;  // standard rows loaded (corrected and averaged), over every emptying
  StdCompositionCache CompositionCache;

  UpdateArraysState();
};

UpdateArraysState& UpdateArrays();

// Empties and dimensions the MAN drift arrays (the start-up does this).
void UpdateResetMANDrift();
// Installs UpdateResetMANDrift into the start-up's reset of run state.
void AnalysisConnectStartUp();

// Per-sample preparation: the standards' factors, the sample's element data
// and engine set-up, then the rebuild of the arrays when it is needed.
void UpdateAnalyze(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                   SampleRecord& stdsample);

// True when the sample's standard-relevant setup differs from the cached
// one; the cache then holds the sample's.
Flag UpdateChangedSample(const SampleRecord& sample);

// Rebuilds the primary and interference standard arrays.
void UpdateGetStandards(const SampleRecord& sample);

// Rebuilds the MAN arrays. Mode 0 shows progress and permits the debug
// print, another mode shows no progress; mode 1 also prints nothing.
void UpdateGetMANStandards(int16_t mode, const SampleRecord& sample);

// Subtracts the MAN background from the MAN sets of the primary and
// interference standards.
void UpdateStdMANBackgrounds(AnalysisRecord& analysis, const SampleRecord& sample);

// Subtracts the interfering intensities from the primary standard sets.
void UpdateStdInterferences(AnalysisRecord& analysis, const SampleRecord& sample);

// Rebuilds the arrays for the sample (UpdateAnalyze with a reload) and
// writes them to the log: backgrounds and net intensities of the primary
// sets, the channels using virtual standards, the interference sets.
void UpdateTypeIntensities(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                           SampleRecord& stdsample);

// The largest set count over the analysed channels: mode 1 primary, 2
// interference, 3 MAN sets; 0 for another mode.
int16_t UpdateGetMaxStdSets(int16_t mode, const SampleRecord& sample);

}  // namespace orvane
