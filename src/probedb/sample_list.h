// The run's sample list and run standard list, built from the Sample table
// of the open probe database, and the one-line list text of a sample row.
//
// The sample list is indexed by the sample row (RowOrder 1..MAXSAMPLE); the
// run standard list by position 1..MAXSTD, each standard number once, in
// the order the Sample table delivers the standards' rows.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "probedb/db_engine.h"

namespace orvane {

struct SampleListState {
  Array1<int16_t, MAXSAMPLE> SampleNumbers;
  Array1<int16_t, MAXSAMPLE> SampleTypes;  // 1 standard, 2 unknown, 3 wavescan
  Array1<int16_t, MAXSAMPLE> SampleSets;
  Array1<std::string, MAXSAMPLE> SampleNames;         // trimmed
  Array1<std::string, MAXSAMPLE> SampleDescriptions;  // trimmed
  // True unless the row has a Line row whose Status is set (not 0) or Null
  // (a Null the reader of the row refuses by name).
  Array1<Flag, MAXSAMPLE> SampleNoGoodData;
  // The highest sample row stored: the number of Sample rows when their
  // rows run from 1 without a gap; a row missing below it stays empty
  // (type 0).
  int16_t NumberOfSamples = 0;
  int16_t NumberOfUnknowns = 0;
  int16_t NumberOfWavescans = 0;
  int16_t LastLineNumber = 0;  // highest non-zero Line.Number, 0 when none

  // The run standards: standard numbers of the standard database.
  int16_t NumberOfStandards = 0;
  Array1<int16_t, MAXSTD> StandardNumbers;
  Array1<std::string, MAXSTD> StandardNames;
  Array1<std::string, MAXSTD> StandardDescriptions;

  // The file the list was last read from by DataGetMDBIndex and the state
  // of it that read saw (its mark, taken as the read began): while the file
  // is in that state, its list is this one. Blank before any read.
  std::string ReadFrom;
  db::FileMark ReadIn;
};

// Whether two lists hold the same samples and the same run standards in the
// same order, wherever and whenever they were read. The standards' names
// and descriptions are not compared: opening a run takes them from the
// standard database in force.
bool SameSampleList(const SampleListState& a, const SampleListState& b);

SampleListState& SampleList();

// Empties the sample list (every row's good-data flag True) and its counts,
// and forgets where it was read from.
void InitSampleList();
// Empties the run standard list.
void InitStandard();

// Checks the kind and version of a probe database, loads its File row,
// writes an empty line, the user and the title to the log and adopts the
// file as ProbeDataFile. A refused file leaves ProbeDataFile unchanged.
void DataOpenOldFile(const std::string& file);

// Rebuilds the sample list and the run standard list from the Sample table
// of file, then the good-data flags and LastLineNumber from its Line table.
// A 2001st sample row, a row outside 1 to MAXSAMPLE or a 49th distinct
// standard number is refused; rows missing between the stored ones are
// named in the log. Refused too, naming the standard, the table and the
// column: one standard number and set at two rows, a line of a row outside
// the sample rows, a standard with counts but no line, and a standard with
// no rows at all while lines of a row no sample holds are stored.
void DataGetMDBIndex(const std::string& file);

// The row's list text: "St " number(4) " Set " set(3) tag name for a
// standard, "Un " number(4) " " tag name for an unknown, "Wa " ... for a
// wavescan, where tag is " * " without good data and " " otherwise; "" for
// a row of 0 or below, or of another type.
std::string SampleGetString(int16_t row);
// The same text from a record (no good data: GoodDatarows 0 or below).
std::string SampleGetString2(const SampleRecord& sample);

// The first row 1..NumberOfSamples with this number, type and set; 0 when
// none. Neither shows nor raises anything.
int16_t SampleGetRow(int16_t number, int16_t type, int16_t set);
int16_t SampleGetRow2(const SampleRecord& sample);
// The standard's index 1..NumberOfStandards in the run; 0 when it is not in
// the run.
int16_t RunStandardIndex(int16_t number);
// The last row of this type; NumberOfSamples when there is none.
int16_t SampleGetLast(int16_t type);

}  // namespace orvane
