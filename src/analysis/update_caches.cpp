#include "analysis/update_caches.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "analysis/update_arrays.h"
#include "analysis/update_kfac_cache.h"
#include "common/error.h"
#include "common/service_settings.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"
#include "startup/startup.h"

namespace orvane {

namespace {

// The row cache, emptied when the file, the run's size or the options
// differ from those it was filled under.
StdRowCache& ValidRowCache() {
  StdRowCache& cache = UpdateArrays().RowCache;
  const SampleListState& list = SampleList();
  const std::string& file = Services().ProbeDataFile;
  if (cache.ProbeDataFile != file || cache.NumberOfSamples != list.NumberOfSamples ||
      cache.LastLineNumber != list.LastLineNumber || !(cache.Options == RunState())) {
    cache.Rows.clear();
    cache.Read.clear();
    cache.Shared.clear();
    cache.Loads = 0;
    // Rows loaded from here on are under another file, size or options
    // than the command vouched for.
    cache.RunStamp.reset();
    cache.ProbeDataFile = file;
    cache.NumberOfSamples = list.NumberOfSamples;
    cache.LastLineNumber = list.LastLineNumber;
    cache.Options = RunState();
  }
  return cache;
}

StdRowSetup SetupOf(const SampleRecord& s) {
  StdRowSetup r;
  r.Datarows = s.Datarows;
  r.GoodDatarows = s.GoodDatarows;
  r.LastElm = s.LastElm;
  r.IntegratedIntensitiesUseFlag = s.IntegratedIntensitiesUseFlag;
  r.CombinedConditionsFlag = s.CombinedConditionsFlag;
  r.TakeOff = s.TakeOff;
  r.KiloVolts = s.KiloVolts;
  r.Symbol = s.Symbol;
  r.Xray = s.Xray;
  r.Crystal = s.Crystal;
  r.Motor = s.Motor;
  r.BackgroundType = s.BackgroundType;
  r.TakeOffArray = s.TakeOffArray;
  r.KiloVoltsArray = s.KiloVoltsArray;
  r.LastOnCountTime = s.LastOnCountTime;
  r.IntegratedIntensitiesUseIntegratedFlag = s.IntegratedIntensitiesUseIntegratedFlag;
  r.DisableAcqFlag = s.DisableAcqFlag;
  return r;
}

// The record standard rows are loaded and corrected in, reused from one row
// to the next.
SampleRecord& LoadRecord() {
  static SampleRecord record;
  return record;
}

constexpr int16_t kStandardType = 1;

// Whether kept holds array's entries 1..n.
template <class T, class Array>
bool SameEntries(const std::vector<T>& kept, const Array& array, int16_t n) {
  return n <= 0 || std::equal(kept.begin(), kept.end(), &array[1], &array[1] + n);
}

// The index of this command's sample list, made again when the list differs.
const StdSampleIndex& ValidStandardIndex() {
  StdSampleIndex& index = UpdateArrays().RowCache.Standards;
  const SampleListState& list = SampleList();
  const int16_t n = list.NumberOfSamples;
  if (index.NumberOfSamples == n && SameEntries(index.Types, list.SampleTypes, n) &&
      SameEntries(index.Numbers, list.SampleNumbers, n) &&
      SameEntries(index.NoGoodData, list.SampleNoGoodData, n))
    return index;
  index = StdSampleIndex{};
  index.NumberOfSamples = n;
  for (int16_t r = 1; r <= n; ++r) {
    index.Types.push_back(list.SampleTypes[r]);
    index.Numbers.push_back(list.SampleNumbers[r]);
    index.NoGoodData.push_back(list.SampleNoGoodData[r]);
    if (list.SampleTypes[r] == kStandardType && !IsSet(list.SampleNoGoodData[r]))
      index.Rows[list.SampleNumbers[r]].push_back(r);
  }
  return index;
}

}  // namespace

std::vector<int16_t> UpdateStandardRows(std::vector<int16_t> numbers) {
  const StdSampleIndex& index = ValidStandardIndex();
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<int16_t> rows;
  for (const int16_t number : numbers) {
    const auto found = index.Rows.find(number);
    if (found != index.Rows.end()) rows.insert(rows.end(), found->second.begin(), found->second.end());
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

const StdLoadedRow& StdLoadedRow::Means(bool backgrounds) const {
  if (CountsError) std::rethrow_exception(CountsError);
  if (backgrounds && BackgroundsError) std::rethrow_exception(BackgroundsError);
  return *this;
}

void UpdateBeginCommand() {
  UpdateArraysState& u = UpdateArrays();
  StdRowCache& cache = u.RowCache;
  u.HeldRows = StdHeldRows{};
  if (cache.RunStamp) {
    u.HeldRows = {cache.ProbeDataFile, cache.NumberOfSamples, cache.LastLineNumber, cache.Options,
                  cache.RunStamp, std::move(cache.Rows)};
    // A row whose correction warned is corrected again, and the arrays it
    // went into built again, so that this command warns as a fresh one does.
    if (std::erase_if(u.HeldRows.Rows, [](const auto& entry) { return !entry.second.Quiet; }) > 0)
      Startup().ForceReloadFlag = kTrue;
  }
  cache = StdRowCache{};
  u.CompositionCache.Current = false;
}

void UpdateKeepLoadedRows(const db::FileMark& run) {
  StdRowCache& cache = ValidRowCache();
  StdHeldRows& held = UpdateArrays().HeldRows;
  if (cache.Rows.empty() && held.RunStamp && *held.RunStamp == run &&
      held.ProbeDataFile == cache.ProbeDataFile && held.NumberOfSamples == cache.NumberOfSamples &&
      held.LastLineNumber == cache.LastLineNumber && held.Options == cache.Options)
    cache.Rows = std::move(held.Rows);
  UpdateArrays().HeldRows = StdHeldRows{};
  cache.RunStamp = run;
}

namespace {

// Empties the compositions and factors for the standard database and the
// options in force now; the count of reads goes on.
void ForgetCompositions(StdCompositionCache& cache) {
  // A record held back is made from a composition about to go.
  UpdateWriteHeldStdRecord();
  const int reads = cache.Reads;
  cache = StdCompositionCache{};
  cache.Reads = reads;
  cache.StandardDataFile = StandardDb().StandardDataFile;
  cache.Options = RunState();
}

}  // namespace

void UpdateKeepCompositions(const db::FileMark& standards) {
  StdCompositionCache& cache = UpdateArrays().CompositionCache;
  const bool same = cache.StandardStamp && *cache.StandardStamp == standards &&
                    cache.StandardDataFile == StandardDb().StandardDataFile &&
                    cache.Options == RunState();
  if (!same) ForgetCompositions(cache);
  cache.StandardStamp = standards;
  cache.Current = true;
}

void UpdateForgetLoadedRows() {
  StdRowCache& cache = ValidRowCache();
  auto shared = std::move(cache.Shared);
  // Nothing loaded before the rebuild is held for a later command; what is
  // loaded after it is, under the state the command vouched for.
  const std::optional<db::FileMark> stamp = std::move(cache.RunStamp);
  cache.RunStamp.reset();
  // The compositions and their factors stay: the rebuild changes neither
  // the standard database nor the options they are kept under, and the
  // factors are kept by everything else they read.
  const bool current = UpdateArrays().CompositionCache.Current;
  UpdateBeginCommand();
  UpdateArrays().CompositionCache.Current = current;
  for (auto& [row, read] : shared) UpdateShareSampleRow(row, std::move(read));
  UpdateArrays().RowCache.RunStamp = stamp;
}

StdCompositionCache& UpdateValidCompositionCache() {
  StdCompositionCache& cache = UpdateArrays().CompositionCache;
  const std::string& file = StandardDb().StandardDataFile;
  if (!cache.Current || cache.StandardDataFile != file || !(cache.Options == RunState()))
    ForgetCompositions(cache);
  return cache;
}

void UpdateGetStandardComposition(int16_t number, SampleRecord& stdsample) {
  StdCompositionCache& cache = UpdateValidCompositionCache();
  const auto found = cache.Compositions.find(number);
  if (found != cache.Compositions.end()) {
    stdsample = found->second.Record;
    return;
  }
  StandardGetMDBStandard(number, stdsample);
  cache.Compositions.emplace(number, StdComposition{stdsample, ++cache.Reads});
}

const StdComposition& UpdateStandardComposition(int16_t number) {
  StdCompositionCache& cache = UpdateValidCompositionCache();
  auto found = cache.Compositions.find(number);
  if (found == cache.Compositions.end()) {
    SampleRecord read;
    UpdateGetStandardComposition(number, read);
    found = cache.Compositions.find(number);
  }
  return found->second;
}

std::shared_ptr<const PackedSampleRecord> UpdateReadSampleRowShared(int16_t row,
                                                                    SampleRecord* unpacked) {
  StdRowCache& cache = ValidRowCache();
  const auto found = cache.Read.find(row);
  if (found != cache.Read.end()) {
    if (unpacked != nullptr) found->second->UnpackTo(*unpacked);
    return found->second;
  }
  // Read into a record as a new one holds it, reused from one row to the next.
  static SampleRecord scratch;
  SampleRecord& read = unpacked != nullptr ? *unpacked : scratch;
  read = BlankSampleRecord();
  DataGetMDBSample(row, read);
  ++cache.Loads;
  return cache.Read.emplace(row, std::make_shared<const PackedSampleRecord>(read)).first->second;
}

void UpdateShareSampleRow(int16_t row, std::shared_ptr<const PackedSampleRecord> read) {
  if (!read) return;
  StdRowCache& cache = ValidRowCache();
  cache.Shared.emplace(row, read);
  cache.Read.emplace(row, std::move(read));
}

const StdLoadedRow& UpdateLoadStandardRow(int16_t row, int16_t mode) {
  StdRowCache& cache = ValidRowCache();
  const auto key = std::make_pair(row, mode);
  const auto found = cache.Rows.find(key);
  if (found != cache.Rows.end()) return found->second;
  StdLoadedRow loaded;
  ++UpdateArrays().RowLoads;
  SampleRecord& s = LoadRecord();
  UpdateReadSampleRowShared(row, &s);
  DataCorrectData(mode, s);
  loaded.Quiet = !DataCorrectDataWarned(s);
  // The corrected intensities with the mean date-time and beam, and the
  // backgrounds over LastElm + 1 columns.
  loaded.CountsError = KeepError([&] {
    AverageRecord counts;
    MathCountAverage(counts, s);
    loaded.Counts = counts.Averages;
    loaded.AverageDateTime = counts.AverageDateTime;
    loaded.AverageBeam = counts.AverageBeam;
  });
  loaded.BackgroundsError = KeepError([&] {
    AverageRecord backgrounds;
    MathArrayAverage(backgrounds, s.BgdData, s.Datarows, s.LastElm + 1, s);
    loaded.Backgrounds = backgrounds.Averages;
  });
  loaded.Row = SetupOf(s);
  return cache.Rows.emplace(key, std::move(loaded)).first->second;
}

}  // namespace orvane
