// The composition's summary in a window's labels, and the electron range
// and x-ray transmission report of a composition: the Kanaya-Okayama
// electron range at densities 1 to 8 g/cm3, then for each density the
// fraction of each analysed line that passes through films of 1 to 200
// micrometres.
#pragma once

#include <functional>
#include <string>

#include "common/analysis_record.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// Sets the caption of the control named by its first argument.
using CaptionSetter = std::function<void(const std::string& control, const std::string& caption)>;

// Captions "LabelTotal", "LabelAtomic", "LabelZbar", "LabelCalculated",
// "LabelTotalOxygen" and "LabelExcess" with TotalWeight, AtomicWeight,
// Zbar, CalculatedOxygen, TotalOxygen and ExcessOxygen in "####.000",
// right-aligned in 8.
void ZAFCalZbarLoadText(const CaptionSetter& setCaption, const AnalysisRecord& analysis);

// Mass absorption coefficients (emitter channel, absorber channel), cm2/g.
using ChannelMacs = Matrix1<float, MAXCHAN1, MAXCHAN1>;

// ZAFCalculateRanges with the coefficients of the engine's last set-up.
void ZAFCalculateRange(const ZAFEngine& engine, const AnalysisRecord& analysis,
                       const SampleRecord& sample);

// The range and transmission report of the composition analysis.WtPercents
// (weight percent) of sample's channels, at the sample's KiloVolts. A
// sample without analysed channels, or a first weight percent of 0, is
// refused.
void ZAFCalculateRanges(const ChannelMacs& macs, const AnalysisRecord& analysis,
                        const SampleRecord& sample);

// The "THIC: " and "TRAN: " rows of channels first..last at density
// (g/cm3) for thicknesses from, from + step, ... up to to (micrometres);
// the range stops at the first thickness whose largest transmission is
// below 0.01, without printing it. Returns the largest transmission
// computed.
float ZAFCalculateRanges2(const ChannelMacs& macs, const AnalysisRecord& analysis,
                          const SampleRecord& sample, int16_t first, int16_t last, float density,
                          int from, int to, int step);

}  // namespace orvane
