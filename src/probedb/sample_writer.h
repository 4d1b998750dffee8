// Writing sample rows of the open probe database (ProbeDataFile): a
// SampleRecord stored as a new row or in place of an existing one with all
// its child rows, the good / deleted status of data lines, the digitized
// stage points of a row, and the compaction of the file.
//
// The writer is the counterpart of the sample reader: it writes every
// column the reader reads, under the same file-version rules, so a record
// written and read back holds the same stored values (texts trimmed and cut
// to their column widths; beam readings stored in Faraday units). Every
// write runs in one transaction, so a refusal or failure part-way leaves
// the file exactly as it was.
#pragma once

#include <cstdint>
#include <string>

#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// Mode 1 replaces sample row row (which must exist); any other mode adds the
// record as the new row row (which must not exist). Before writing, the EDS
// and integrated-intensity flags of a record without data lines are set
// from the run option and its channels, and a wavescan's EDS flags are
// cleared; the record keeps these changes.
void DataReplaceAddSample(int16_t mode, int16_t row, SampleRecord& sample);

// Modes 1 and 2 mark the data line numbered value deleted (False) or good
// (True); modes 3 and 4 mark every data line of sample row value. The
// sample list's good-data flag of the row follows.
void DataChangeStatus(int16_t mode, int16_t value);

// Mode 1 reads the digitized stage points of sample row row (count out,
// the arrays dimensioned 1..count); mode 2 stores count points for a row
// that has none yet.
void DataDigitized(int16_t mode, int16_t row, int16_t& count, Dynamic<float>& xs,
                   Dynamic<float>& ys, Dynamic<float>& zs, Dynamic<float>& ws);

// Compacts the open probe database through a scratch copy beside it (a
// scratch claim of the run, common/replacing_file.h, with ".compacting"); the
// run is held exclusively throughout and replaced only after the copy is
// complete and checked (Database::CompactInPlace). A lock beside the run
// (CompactionLockPath) refuses a second compaction while one is running;
// what a killed writer of the run left beside it is swept, and a copy of an
// interrupted compaction among it is logged.
void DataCompact();

// The lock file of a compaction of run: hidden beside it, with a marker
// in its name (".RUN.MDB.orvane-compact-lock").
std::string CompactionLockPath(const std::string& run);

}  // namespace orvane
