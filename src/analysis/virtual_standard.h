// Virtual standards: a standard intensity for a channel whose element was
// measured on no standard, interpolated linearly in atomic number between
// the pure-element intensities of two fit elements measured at the same
// spectrometer, crystal and beam energy, times the element's k-ratio in the
// channel's assigned standard. The rows live in the probe database's
// Virtual table (probedb/virtual_record.h).
#pragma once

#include <cstdint>

#include "common/sample_record.h"
#include "probedb/virtual_record.h"

namespace orvane {

struct VirtualState {
  VirtualRecord CurrentVirtual;
};
VirtualState& Virtual();

// The stored virtual intensity of the channel's condition and assigned
// standard, in counts per second at the nominal beam. intensity is 0 on
// entry and after any failure.
void VirtualCalculate2(int16_t chan, const SampleRecord& sample, float& intensity);

// VirIntensity of v from its fit intensities and k-ratios.
void VirtualCalculateIntensity(VirtualRecord& v);

}  // namespace orvane
