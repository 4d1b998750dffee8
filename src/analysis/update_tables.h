// The standard intensity arrays as tables in the program log: what the
// array builders write under the log's debug switch, and the columns the
// listing of UpdateTypeIntensities is made of. One 8-character column per
// analysed channel of the sample, one row per set.
#pragma once

#include <string>

#include "common/log.h"
#include "common/misc_format.h"
#include "common/sample_record.h"

namespace orvane::update_tables {

// One row of the log: field(c) in a column of 8 for each analysed channel.
template <class Field>
void Row(const SampleRecord& sample, Field field) {
  std::string row;
  for (int c = 1; c <= sample.LastElm; ++c) row += Text8(field(c));
  IOWriteLog(row);
}

// A number in a column of 8: whole, with 2 and with 1 decimal.
std::string Whole(double x);
std::string Counts2(double x);
std::string Counts1(double x);

// "1st", "2nd", "3rd", "4th"...: an interference or MAN slot in a heading.
std::string SlotLabel(int k);

// The heading, then the primary sets' counts in format, one row per set.
void StdCounts(const std::string& heading, const SampleRecord& sample,
               std::string (*format)(double));

// What UpdateGetStandards built: the primary and interference sets.
void GetStandards(const SampleRecord& sample);

// What UpdateGetMANStandards built: the MAN sets.
void GetMANStandards(const SampleRecord& sample);

}  // namespace orvane::update_tables
