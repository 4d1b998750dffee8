// The intensity corrections of one loaded sample row: from the stored count
// rates to net intensities, in place in its SampleRecord.
//
// DataCorrectData corrects every loaded line (good or deleted) and analysed
// channel for the counter's dead time, normalises the rates to the run's
// nominal beam, replaces the on-peak rate of an integrated channel by its
// peak area, and subtracts the off-peak background. The net intensities go
// to CorData and the backgrounds to BgdData; slot LastElm + 1 of the two
// holds the line's two beam readings. A MAN channel (BackgroundType non-zero)
// and every channel of a wavescan keep their corrected on-peak rate as net
// intensity and get no background here.
//
// The run options in force (RunState()) choose what is done:
// UseDeadtimeCorrectionFlag and DeadtimeCorrectionType, UseBeamDriftCorrectionFlag
// and NominalBeam, UseAggregateIntensitiesFlag.
//
// Rates are 32-bit floats; each formula is carried in 64-bit floats and its
// result stored as a 32-bit float. A result that does not fit a 32-bit float
// is the run-time error "Overflow". A failure leaves the record partly
// corrected.
#pragma once

#include <cstdint>

#include "common/sample_record.h"

namespace orvane {

// Corrects the sample in place. Mode 0 is the ordinary correction; any
// other mode treats every analysed channel of a sample that is not a
// wavescan as a MAN channel (BackgroundType set to 1, no off-peak
// background); mode 1 also sets the sample's AnyMANFlag. Duplicate channels
// are folded together last when UseAggregateIntensitiesFlag is set.
void DataCorrectData(int16_t mode, SampleRecord& sample);

// Whether the last correction of sample left a line out for a rate at or
// beyond the counter's dead-time limit, and so warned (or would have, but
// for a warning scope that had shown the same text): a correction of the
// row in a later command warns again.
bool DataCorrectDataWarned(const SampleRecord& sample);

// A command may correct one row more than once (for the standard arrays and
// again for its points). While a scope is alive, each dead-time warning is
// written to the log and shown once; scopes nest, and without one every
// correction warns.
class DeadTimeWarningScope {
 public:
  DeadTimeWarningScope();
  ~DeadTimeWarningScope();
  DeadTimeWarningScope(const DeadTimeWarningScope&) = delete;
  DeadTimeWarningScope& operator=(const DeadTimeWarningScope&) = delete;
};

// Corrects one observed count rate N (counts per second) for the dead time
// t (seconds): N / (1 - N t) for DeadtimeCorrectionType 1 (normal),
// N / (1 - (N t + N^2 t^2 / 2)) for 2 (precision); another type, the
// correction switched off or a dead time of 0 change nothing. A divisor at
// or below 0 (an observed rate at or beyond the counter's limit 1 / t) has
// no true rate: the rate is left as it was and the result is false.
bool DataCorrectDataDeadTime(float& count, float deadtime);

// Normalises one rate to the nominal beam: rate x NominalBeam / beam; a
// beam or nominal beam of 0, or the correction switched off, change nothing.
void DataCorrectDataBeamDrift(float& count, float beam);

// The beam factor (the drift correction applied to 1) times the dead-time
// factor of the sample's channel (the dead-time correction applied to 1
// count per second).
float BeamAndDeadTime(float beam, int chan, const SampleRecord& sample);

// Background and net intensity of one line and off-peak channel, by the
// channel's ElmOffPeakCorrectionType:
//   0 linear       Lo + (Hi - Lo) (OnPeak - LoPeak) / (HiPeak - LoPeak)
//   1 average      (Hi + Lo) / 2
//   2 high only    Hi
//   3 low only     Lo
//   4 exponential  c1 exp(-c2 OnPeak) / OnPeak^c3 through the two off-peak
//                  points, with the exponent BackgroundExponentialBase
//   5 slope high   Hi x BackgroundSlopeCoefficients(1)
//   6 slope low    Lo x BackgroundSlopeCoefficients(2)
//   7 polynomial   P(OnPeak) + d, P from BackgroundPolynomialCoefficients and
//                  d the mean offset of the two off-peak rates from P
// Another type computes no background (BgdData keeps its value); a linear
// background with equal off-peak positions leaves BgdData and CorData as
// they were. On an integrated channel the background becomes the area
// under the model between the off-peak positions (0 when they are equal).
void DataCorrectDataBackground(int16_t line, int16_t chan, SampleRecord& sample);

// Folds each analysed channel's first later duplicate (same element and
// x-ray line) into it: net intensities and backgrounds are added, the
// duplicate's become 0.
void DataCorrectDataAggregate(SampleRecord& sample);

// The reverse corrections, under the same switches: the rate multiplied by
// the dead-time divisor of its type (computed from the rate given, so the
// first-order inverse of the correction), and divided by the beam factor
// NominalBeam / beam.
void DataCorrectDataDeadTime2(float& count, float deadtime);
void DataCorrectDataBeamDrift2(float& count, float beam);

}  // namespace orvane
