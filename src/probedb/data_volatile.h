// Volatile-element self-calibration points of the open probe database
// (table Volatile): the on-peak count against time on one data line and
// channel of one sample row, and the assigned-sample checks of the
// volatile correction.
#pragma once

#include <cstdint>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// The points of the row, line and channel in ascending order: dates (day
// numbers) and on-peak counts, both dimensioned 1..n. None is a warning.
void DataVolatileGetData(int16_t row, int16_t line, int16_t chan, Dynamic<double>& dates,
                         Dynamic<double>& counts, int16_t& n);
// True when the row, line and channel have points.
Flag DataVolatileCheckSelfData(int16_t row, int16_t line, int16_t chan);
// True when the row's volatile acquisition type is 2 (an assigned sample).
Flag DataVolatileCheckAssignedType(int16_t row);
// True when the row has a good data line.
Flag DataVolatileCheckAssignedData(int16_t row);
// Writes the record's VolatileAcquisitionType into its sample row.
void DataVolatileUpdateAcquisitionFlag(const SampleRecord& sample);
// Appends one point; order 1 first replaces the points of the row, line
// and channel. The checks come first and the replace is part of the one
// transaction, so a refused or failed point leaves the old ones.
void DataVolatileSendData(int16_t row, int16_t line, int16_t chan, int16_t order, float count,
                          float countTime, double dateTime);

}  // namespace orvane
