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
// options).
//
// Arrays are indexed set first, channel (of the sample analysed) last; sets
// are numbered in sample-list order. A date-time of 0 means no set.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/math_average.h"
#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"
#include "probedb/run_options.h"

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

// What the standard arrays take from a standard row loaded and corrected
// with DataCorrectData(mode): its record less the line arrays (conditions,
// channels, count times; a whole record's arrays are most of its size) and
// the means of its good lines, all taken when the row is loaded. A mean
// that fails is kept and thrown where the arrays ask for it.
struct StdLoadedRow {
  SampleRecord Row;  // every Dynamic2 member empty
  AverageArray Counts;  // MathCountAverage's Averages of CorData
  double AverageDateTime = 0;
  float AverageBeam = 0;
  std::exception_ptr CountsError;
  AverageArray Backgrounds;  // MathArrayAverage's Averages of BgdData
  std::exception_ptr BackgroundsError;
};

// Standard rows loaded and corrected during one command, by row and
// correction mode. Valid while the open file, the run's size and the run
// options are those it was filled under; a reload then gives the very same
// records.
struct StdRowCache {
  std::string ProbeDataFile;
  int16_t NumberOfSamples = 0;
  int16_t LastLineNumber = 0;
  RunOptions Options;
  std::map<std::pair<int16_t, int16_t>, StdLoadedRow> Rows;
  // Rows as read, before any correction; shared with holders that keep them
  // beyond the command (the standard comparison's kept rows).
  std::map<int16_t, std::shared_ptr<const SampleRecord>> Read;
  // Those of them given by UpdateShareSampleRow: a forced rebuild keeps them.
  std::map<int16_t, std::shared_ptr<const SampleRecord>> Shared;
  int Loads = 0;  // rows read from the database since the cache was last emptied
};

// One standard's factors as UpdateCalculate left them (update_kfacs.cpp
// makes and reads them).
struct StdKfacEntry;

// Standard compositions read from the standard database during one command,
// by standard number, and the standards' factors computed from them. Valid
// while the standard database and the run options (whose default
// conditions the record takes) are those it was filled under.
struct StdCompositionCache {
  std::string StandardDataFile;
  RunOptions Options;
  std::map<int16_t, SampleRecord> Compositions;
  int Reads = 0;  // compositions read from the database since the cache was last emptied
  std::vector<std::shared_ptr<const StdKfacEntry>> Kfacs;
  int KfacCalculations = 0;  // factors computed since the cache was last emptied
};

// The composition cache, emptied first when the standard database or the
// options differ from those it was filled under.
StdCompositionCache& UpdateValidCompositionCache();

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
  StdRowCache RowCache;
  StdCompositionCache CompositionCache;

  UpdateArraysState();
};

UpdateArraysState& UpdateArrays();

// Empties and dimensions the MAN drift arrays (the start-up does this).
void UpdateResetMANDrift();
// Installs UpdateResetMANDrift into the start-up's reset of run state.
void AnalysisConnectStartUp();

// Forgets the standard rows and compositions loaded by an earlier command:
// each command that analyses calls it first. A forced rebuild of the arrays
// also forgets them.
void UpdateBeginCommand();

// StandardGetMDBStandard(number, stdsample), from the cache when this
// command already read the standard under the same database and options.
void UpdateGetStandardComposition(int16_t number, SampleRecord& stdsample);

// Sample row `row` as read by DataGetMDBSample: from the cache when this
// command already read it under the same options.
const SampleRecord& UpdateReadSampleRow(int16_t row);
// The same record, shared: it outlives the command's cache for as long as
// the caller holds it.
std::shared_ptr<const SampleRecord> UpdateReadSampleRowShared(int16_t row);
// Gives this command's cache row `row` as read by an earlier command. The
// caller vouches that the run is in the state it was read in (same file
// and contents) and that the options are those in force; a row the cache
// already holds stays. A forced rebuild of the arrays within the command
// keeps the rows given so.
void UpdateShareSampleRow(int16_t row, std::shared_ptr<const SampleRecord> read);

// Standard row `row` loaded and corrected with DataCorrectData(mode), and
// averaged: from the cache when this command already loaded it under the
// same options.
const StdLoadedRow& UpdateLoadStandardRow(int16_t row, int16_t mode);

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
