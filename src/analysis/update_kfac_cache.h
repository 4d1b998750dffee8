// The standards' factors kept from one calculation to the next. A
// standard's matrix correction is the same for every sample of the same
// channel set, so UpdateCalculate computes it once and writes it again for
// the next sample that asks, in this command or a later one.
//
// The key is all the correction reads: the standard (index and number), its
// composition (which read of the composition cache gave it), the engine and
// its model selections, the run options it was filled from (program folder,
// default take-off, MAC table, correction method, empirical values), the
// log's wishes and the channels of the sample analysed. The entries live in
// the composition cache (StdCompositionCache::Kfacs, update_caches.h) and go
// with the compositions: at UpdateBeginCommand unless the command vouches
// for the standard database's state, and when the standard database or the
// run options differ from those it was filled under.
//
// A replay leaves the engine, the analysis record, the standard's record
// and the log as the calculation left them.
#pragma once

#include <cstdint>
#include <functional>

#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// The matrix correction of standard stdnumber, at index stdindex of the
// run's standards, for the sample's channel set: written again from the
// cache when this command computed it for the same key, else calculate()
// (the standard aligned and corrected into engine, analysis and stdsample)
// and kept. A calculation that writes to the program log itself, besides
// the engine's lines, is not kept: it is one to repeat.
void UpdateKeptStdKfacs(ZAFEngine& engine, int16_t stdindex, int16_t stdnumber,
                        AnalysisRecord& analysis, const SampleRecord& sample,
                        SampleRecord& stdsample, const std::function<void()>& calculate);

// For the life of the scope, the standards' records that UpdateKeptStdKfacs
// writes again into `stdsample` are written once: when the scope ends, or
// first when a calculation starts from the record as it stands. A sample's
// standards are replayed one after another into one record, of which only
// the last standard's is read. Scopes do not nest: an inner one changes
// nothing.
class StdKfacRecordScope {
 public:
  explicit StdKfacRecordScope(SampleRecord& stdsample);
  ~StdKfacRecordScope();
  StdKfacRecordScope(const StdKfacRecordScope&) = delete;
  StdKfacRecordScope& operator=(const StdKfacRecordScope&) = delete;

 private:
  bool m_owner = false;
};

// Writes the standard's record a scope holds back, if any: before the
// compositions it is made from are forgotten.
void UpdateWriteHeldStdRecord();

}  // namespace orvane
