// The alpha-factor file (.AFA): a text record of one sample's alpha-factor
// calculation, its channels, standards, interferences, MAN fits and channel
// alphas, written and read back line by line.
//
// The file is written through a temporary file, so a failed write leaves
// an earlier file as it was. The reader reads the whole file before it
// changes anything: a malformed file is an error naming the file and its
// line and leaves the run values, the records and the channel alphas
// untouched.
#pragma once

#include <cstdint>
#include <string>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// The values of the open run the file carries besides the sample and the
// analysis record.
struct AFARunValues {
  std::string ProbeDataFile;  // written; the reader never changes it
  std::string UserName;
  std::string Title;
  int16_t NumberOfStandards = 0;
  Array1<int16_t, MAXSTD> StandardNumbers;
};

// Writes the file at path (the run's AlphaFactorFileName).
void AFactorAFASaveFactors(const std::string& path, const AFARunValues& run,
                           const AnalysisRecord& analysis, const SampleRecord& sample);

// Reads the file at path into run (all but ProbeDataFile), the sample's
// conditions and channels, the analysis record's standard values and the
// channel alphas. A count outside its range (channels, standards) or an
// item that is missing, extra or not a number where one is expected is an
// error "... in " path " on line " n, titled AfactorAFALoadFactors.
void AfactorAFALoadFactors(const std::string& path, AFARunValues& run, AnalysisRecord& analysis,
                           SampleRecord& sample);

}  // namespace orvane
