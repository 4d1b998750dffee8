// What the standard intensity arrays and the standards' factors keep within
// one command, so that a command reading the same standard row or
// composition again reads it once:
//
//   StdRowCache          standard rows read (DataGetMDBSample) and loaded
//                        (corrected and averaged), by row and correction
//                        mode; emptied by UpdateBeginCommand (the loaded
//                        rows taken again by a command that vouches with
//                        UpdateKeepLoadedRows for the run's state they were
//                        loaded in), by a forced rebuild of the arrays
//                        (UpdateForgetLoadedRows) and when the open file,
//                        the run's size or the run options differ from
//                        those it was filled under.
//   StdCompositionCache  standard compositions (StandardGetMDBStandard), by
//                        standard number, and the standards' factors kept
//                        by update_kfac_cache.h; emptied when the standard
//                        database or the run options differ from those it
//                        was filled under, and at UpdateBeginCommand unless
//                        the command vouches with UpdateKeepCompositions
//                        that the database is in the committed state they
//                        were read from.
//
// Both live in UpdateArrays() (update_arrays.h). A cached record is the
// very one a fresh read gives: the caches change how often the database is
// read, never what the arrays hold.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/math_average.h"
#include "common/sample_record.h"
#include "common/sample_record_patch.h"
#include "probedb/db_engine.h"
#include "probedb/run_options.h"

namespace orvane {

// What the standard arrays match a standard row on and read of it besides
// its means: its lines and conditions, and per analysed channel its line,
// spectrometer, crystal, conditions, background type and count time.
struct StdRowSetup {
  int16_t Datarows = 0;
  int16_t GoodDatarows = 0;
  int16_t LastElm = 0;
  Flag IntegratedIntensitiesUseFlag = kFalse;
  Flag CombinedConditionsFlag = kFalse;
  float TakeOff = 0;
  float KiloVolts = 0;
  ChanTexts Symbol, Xray, Crystal;
  ChanInts Motor, BackgroundType;
  ChanArray TakeOffArray, KiloVoltsArray, LastOnCountTime;
  ChanFlags IntegratedIntensitiesUseIntegratedFlag, DisableAcqFlag;
};

// What the standard arrays take from a standard row loaded and corrected
// with DataCorrectData(mode): what they match it on (a whole record is
// twenty times the size) and the means of its good lines, all taken when
// the row is loaded. A mean that fails is kept and thrown where the arrays
// ask for it.
struct StdLoadedRow {
  StdRowSetup Row;
  AverageArray Counts;  // MathCountAverage's Averages of CorData
  double AverageDateTime = 0;
  float AverageBeam = 0;
  std::exception_ptr CountsError;
  AverageArray Backgrounds;  // MathArrayAverage's Averages of BgdData
  std::exception_ptr BackgroundsError;
  // The correction left no line out for the dead time, and so did not warn:
  // a row that warned is loaded again, and warns again, by a later command.
  bool Quiet = true;

  // The row for its means, with its backgrounds when asked: what stopped
  // one of them is thrown now.
  const StdLoadedRow& Means(bool backgrounds) const;
};

// The run's standard rows with good data by standard number, each number's
// rows in row order: made from the sample list once per command, and again
// whenever the list differs from the one it was made from.
struct StdSampleIndex {
  int16_t NumberOfSamples = -1;
  std::vector<int16_t> Types, Numbers;
  std::vector<Flag> NoGoodData;
  std::map<int16_t, std::vector<int16_t>> Rows;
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
  // Rows as read, before any correction, packed to what they hold; shared
  // with holders that keep them beyond the command (the standard
  // comparison's kept rows).
  std::map<int16_t, std::shared_ptr<const PackedSampleRecord>> Read;
  // Those of them given by UpdateShareSampleRow: a forced rebuild keeps them.
  std::map<int16_t, std::shared_ptr<const PackedSampleRecord>> Shared;
  int Loads = 0;  // rows read from the database since the cache was last emptied
  StdSampleIndex Standards;
  // The run's state the command vouched for (UpdateKeepLoadedRows): the
  // loaded rows then serve the next command that vouches for the same.
  std::optional<db::FileMark> RunStamp;
};

// The loaded rows of the last command that vouched for the run's state,
// held by UpdateBeginCommand for the next command to take.
struct StdHeldRows {
  std::string ProbeDataFile;
  int16_t NumberOfSamples = 0;
  int16_t LastLineNumber = 0;
  RunOptions Options;
  std::optional<db::FileMark> RunStamp;
  std::map<std::pair<int16_t, int16_t>, StdLoadedRow> Rows;
};

// One standard's factors as UpdateCalculate left them (update_kfac_cache.cpp
// makes and reads them).
struct StdKfacEntry;

// A composition as read, and which read of the cache gave it (its Reads
// after it): the factors computed from it name it by that number.
struct StdComposition {
  SampleRecord Record;
  int Read = 0;
};

// Standard compositions read from the standard database, by standard
// number, and the standards' factors computed from them during one
// command. Valid while the standard database and the run options (whose
// default conditions the record takes) are those it was filled under; the
// compositions outlive a command only while the database's mark (its
// committed state) is the one they were read under.
struct StdCompositionCache {
  std::string StandardDataFile;
  RunOptions Options;
  // The database's state the compositions were read in, when a command
  // vouched for it (UpdateKeepCompositions); without it they serve only
  // the command that read them.
  std::optional<db::FileMark> StandardStamp;
  // False from UpdateBeginCommand until the command vouches for the
  // database's state or reads a composition.
  bool Current = true;
  std::map<int16_t, StdComposition> Compositions;
  int Reads = 0;  // compositions read from the database, over every emptying of the cache
  // The factors, by standard index and number: they serve every command
  // that the compositions serve.
  std::map<std::pair<int16_t, int16_t>, std::vector<std::shared_ptr<const StdKfacEntry>>> Kfacs;
  int KfacEntries = 0;
  int KfacCalculations = 0;  // factors computed since the cache was last emptied
};

// Forgets the standard rows, factors and compositions loaded by an earlier
// command: each command that analyses calls it first. The compositions and
// the factors computed from them are taken again by UpdateKeepCompositions,
// the loaded standard rows by UpdateKeepLoadedRows.
void UpdateBeginCommand();

// For the command begun: the run is, for every read of the command, in the
// committed state `run` (db::ReadScopeMark, taken once the command's read of
// it has begun). The standard rows an earlier command loaded and corrected
// in that same state, under the same file, size and options, serve this
// one, so that a row is loaded once for a series of commands (every
// condition of orvane-plot --all, plot after plot of an unchanged run); a
// forced rebuild of the arrays still loads them again. Call it before the
// command's first standard row.
void UpdateKeepLoadedRows(const db::FileMark& run);

// For the command begun: the standard database is, for every read of the
// command, in the committed state `standards` (db::ReadScopeMark, taken
// once the command's read of it has begun). The compositions an earlier
// command read in that same state, under the same database file and
// options, serve this one; any others are forgotten. Call it before the
// command's first composition.
void UpdateKeepCompositions(const db::FileMark& standards);

// For a forced rebuild of the arrays: forgets what this command loaded, as
// UpdateBeginCommand does, but keeps the rows given by UpdateShareSampleRow,
// the compositions and their factors.
void UpdateForgetLoadedRows();

// The composition cache, emptied first when the standard database or the
// options differ from those it was filled under.
StdCompositionCache& UpdateValidCompositionCache();

// StandardGetMDBStandard(number, stdsample), from the cache when this
// command already read the standard under the same database and options.
void UpdateGetStandardComposition(int16_t number, SampleRecord& stdsample);
// The same composition as kept by the cache, read first when it holds none.
const StdComposition& UpdateStandardComposition(int16_t number);

// Sample row `row` as read by DataGetMDBSample into a new record, packed
// and shared: from the cache when this command already read it under the
// same options. It outlives the command's cache for as long as the caller
// holds it. With `unpacked`, the record itself is left there too.
std::shared_ptr<const PackedSampleRecord> UpdateReadSampleRowShared(
    int16_t row, SampleRecord* unpacked = nullptr);
// Gives this command's cache row `row` as read by an earlier command. The
// caller vouches that the run is in the state it was read in (same file
// and contents) and that the options are those in force; a row the cache
// already holds stays. A forced rebuild of the arrays within the command
// keeps the rows given so.
void UpdateShareSampleRow(int16_t row, std::shared_ptr<const PackedSampleRecord> read);

// The rows of the sample list that are standards with good data and whose
// standard number is one of `numbers`, in row order: those a scan of the
// list would find, from this command's index of the standard rows.
std::vector<int16_t> UpdateStandardRows(std::vector<int16_t> numbers);

// Standard row `row` loaded and corrected with DataCorrectData(mode), and
// averaged: from the cache when this command already loaded it under the
// same options.
const StdLoadedRow& UpdateLoadStandardRow(int16_t row, int16_t mode);

}  // namespace orvane
