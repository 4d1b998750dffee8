// Searches over the channels of a SampleRecord, and the sample's labels.
//
// Every search returns the 1-based channel it found, or 0 when nothing
// matches. Symbols, x-ray lines and crystal names are compared trimmed and
// without regard to ASCII letter case; spectrometers (Motor) exactly. A
// channel number or a channel count beyond MAXCHAN is the run-time error
// "Subscript out of range", titled with the search's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// The channel of b with the element, x-ray line, spectrometer and crystal of
// channel chan of a: over b's channels 1..LastChan when mode is non-zero,
// its analysed channels 1..LastElm otherwise. 0 when chan is 0 or less.
int16_t IPOS5(int mode, int chan, const SampleRecord& a, const SampleRecord& b);

// The first analysed channel from start to LastElm with that element and
// x-ray line: a later duplicate of a channel when start is the channel + 1.
int16_t IPOS7(int start, std::string_view symbol, std::string_view xray,
              const SampleRecord& sample);

// The first channel 1..j - 1 with that element and x-ray line: an earlier
// duplicate of channel j (j itself is never examined; j of 1 gives 0).
int16_t IPOS8(int j, std::string_view symbol, std::string_view xray, const SampleRecord& sample);

// The first channel 1..LastChan of that element whose quantification is
// not disabled.
int16_t IPOS9(std::string_view symbol, const SampleRecord& sample);

// The first channel 1..LastChan with that element and x-ray line.
int16_t IPOS10(std::string_view symbol, std::string_view xray, const SampleRecord& sample);

// A 40-entry channel table held apart from a sample (element, x-ray line,
// spectrometer and crystal of each position).
struct ChannelTable {
  Array1<std::string, MAXCHAN> Symbols;
  Array1<std::string, MAXCHAN> Xrays;
  Array1<int16_t, MAXCHAN> Motors;
  Array1<std::string, MAXCHAN> Crystals;
};

// The first position 1..MAXCHAN of the table equal to channel chan of the
// sample in element, x-ray line, spectrometer and crystal; 0 when chan is 0
// or less.
int16_t IPOS6(int chan, const SampleRecord& sample, const ChannelTable& table);

// The sample's one-line label, number right-aligned in 4 and set in 3:
//   Set 0 or less (a composition record)  "St " number " " name
//   Type 1                                "St " number " Set " set " " name
//   Type 2                                "Un " number " " name
//   Type 3                                "Wa " number " " name
// and "" for any other type.
std::string TypeLoadString(const SampleRecord& sample);

// The label with the sample's conditions (unless they differ by channel),
// its column condition and its description, each on its own line.
std::string TypeLoadDescription(const SampleRecord& sample);

}  // namespace orvane
