// Compaction of a sample record's element set-up into canonical order:
// every valid analysed channel (element with an x-ray line) once in slots
// 1..LastElm, then every valid specified channel (element without a line)
// once up to LastChan, their data moved along; then the calculation options
// that name elements no longer present are dropped. A standard assembled
// from several sources is compacted before its k-factors are computed.
#pragma once

#include "common/sample_record.h"

namespace orvane {

// The module's records: the one compacted in place and the scratch record
// the result is built in.
struct ElementCompactState {
  SampleRecord GetElmSample;
  SampleRecord GetElmTmpSample;
};

ElementCompactState& ElementCompact();

// Compacts the record through GetElmSample; the record receives the result
// also when the compaction fails (the error then passes to the caller).
void GetElmSaveSampleOnly(SampleRecord& sample);
// Compacts GetElmSample. A duplicate analysed channel is skipped with a
// warning; a channel whose symbol or line is no element or line is dropped.
void GetElmSave();
// Clears the interferences, formula, difference, stoichiometry and
// relative elements that point at elements the record does not hold.
void GetElmCheckAssignments(SampleRecord& sample);

}  // namespace orvane
