// MAN background assignments of the open probe database (table MAN): for
// each element condition (trimmed symbol, x-ray line, spectrometer and
// crystal: the MAN key) the standards whose intensities give the mean
// atomic number background fit, with the fit order and the absorption
// correction flag. Every row of a key carries one MAN standard.
#pragma once

#include <cstdint>

#include "common/sample_record.h"

namespace orvane {

// Mode 1 reads the MAN fields of channels 1..LastElm (the database opened
// read-only): at most MAXMAN standards per channel in stored order, the fit
// order and absorption flag of the last of them. Mode 2 writes the channels
// whose first MAN standard is set, replacing the rows of their keys, in one
// transaction; channels without one keep their rows.
void DataMAN(int16_t mode, SampleRecord& sample);

// A record holding every distinct channel measured at these conditions on
// the run's standards and unknowns, with its MAN fields. Mode 0 takes only
// channels with a MAN background, any other mode every analysed channel.
void DataLoadAllMAN(int16_t mode, float takeOff, float kiloVolts, SampleRecord& sample);

// Deletes every MAN assignment after the user agrees.
void DataMANClear();

}  // namespace orvane
