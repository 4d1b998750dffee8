// Loading one sample row of the open probe database (ProbeDataFile) into a
// SampleRecord: the Sample row, its element channels, data lines and
// combined set-ups, then its counts, EDS weight percents, integrated-
// intensity scans and fiducial set, with the conversions older file
// versions need.
//
// Beam readings are stored in Faraday units and divided by the run's
// FaradayCountsToCurrentFactor on reading. Every call opens the database
// read-only, reads and closes it; the record is the caller's.
#pragma once

#include <cstdint>
#include <string>

#include "common/sample_record.h"

namespace orvane {

// The Sample, Element, Line and Multiple rows of the row.
void DataGetMDBSampleOnly(int16_t row, SampleRecord& sample);
// The row completely: DataGetMDBSampleOnly, then counts, EDS weight
// percents, scans, fiducials, the derived flags and the spectrometer
// offsets.
void DataGetMDBSample(int16_t row, SampleRecord& sample);
// The row's channels and lines as DataGetMDBSampleOnly reads them, the
// per-channel conditions of older files included (their samples' own):
// what the row was measured under, for a row whose counts cannot be read.
void DataGetMDBChannels(int16_t row, SampleRecord& sample);
// The last row of a type (type 0: the last standard or unknown), loaded
// completely; without such a row, a silent failure.
void DataGetLastSample(int16_t type, SampleRecord& sample);

// Fiducial sets: mode 1 reads the set's description and the stage
// positions (axis X, Y, Z, W by fiducial point 1..3), mode 2 writes them
// when they agree with any stored ones.
using FiducialPositions = Matrix1<float, 4, 3>;
void DataFiducial(int16_t mode, int16_t set, std::string& description,
                  FiducialPositions& positions);
// True when a stored coordinate of the set differs from the given one.
Flag DataFiducialsAreDifferent(int16_t set, const FiducialPositions& positions);
// True when some sample row refers to the set.
Flag DataFiducialReferenced(int16_t set);

}  // namespace orvane
