// The debug listings of the line analysis: what a line starts from (its
// standards, interference standards and MAN fits) and what each correction
// pass did. One log line per row; a row is a caption and one 8-character
// field per analysed channel.
#pragma once

#include <cstdint>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// What one correction pass computed besides the corrected intensities.
struct ListingPass {
  Array1<float, MAXCHAN> manBackground;           // 0 on channels without MAN
  Matrix1<float, MAXINTF, MAXCHAN> interference;  // amounts by slot
  Array1<float, MAXCHAN> divisor;                 // the MAN absorption divisor
  int16_t maxIntf = 0;                            // highest interference slot in use
};

// The listing at the start of a line.
void AnalyzeListLine(int16_t line, const AnalysisRecord& analysis, const SampleRecord& sample);

// The listing at the end of a pass.
void AnalyzeListPass(int16_t line, const Array1<float, MAXCHAN>& corrected, const ListingPass& pass,
                     const AnalysisRecord& analysis, const SampleRecord& sample);

// The convergence differences of the last pass after a line that did not
// converge: the channels' symbols, then their differences.
void AnalyzeListConvergence(const SampleRecord& sample);

}  // namespace orvane
