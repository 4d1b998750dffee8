// The instrument's motors, spectrometers (scalers) and detectors, read from
// MOTORS.DAT, SCALERS.DAT and DETECTORS.DAT in the program folder, and the
// optional peak-calibration coefficients of ZELVORA-KA.CAL, -KB.CAL and
// -LA.CAL.
//
// Numbering (counts from the settings: F fixed and T tunable spectrometers,
// G stage motors): spectrometers 1..F+T, fixed ones first, so tunable
// spectrometer t is scaler F + t and motor t; motors 1..T+G are the tunable
// spectrometers, then the stage axes X, Y, Z, W (WMotor = T + 4).
//
// The files describe more of the instrument than this program uses; every
// line is read and checked, and the lines nothing here reads are kept in
// tables named after their line, so the shared format is read whole.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "startup/free_format.h"

namespace orvane {

inline constexpr int kMaxDetectorNames = 12;  // slit sizes, positions, modes per spectrometer

using MotFloats = Array1<float, MAXMOT>;
using MotInts = Array1<int16_t, MAXMOT>;
using SpecFloats = Array1<float, MAXSPEC>;
using SpecInts = Array1<int16_t, MAXSPEC>;
using SpecTexts = Array1<std::string, MAXSPEC>;
using DetNames = Matrix1<std::string, kMaxDetectorNames, MAXSPEC>;  // (name index, spectrometer)
// Peak-calibration coefficients by (x-ray index 0..5, crystal position, tunable spectrometer).
using CoeTable = Array<Matrix1<float, MAXCRYS, MAXSPEC>, 0, 5>;

struct InstrumentState {
  // MOTORS.DAT, by motor.
  Array1<std::string, MAXMOT> MotLabels;
  MotFloats MotLoLimit, MotHiLimit;  // travel limits, motor units
  // Angstrom per motor unit on the reference crystal (entry 3 of the crystal
  // list) for a spectrometer, micron per motor unit for a stage axis.
  MotFloats MotUnitsToAngstromMicron;
  MotFloats MotLine4, MotLine7, MotLine16, MotLine17, MotLine18, MotLine19;
  MotInts MotLine6, MotLine15;
  Matrix1<double, 7, MAXMOT> MotLines8To14;  // motion-controller parameters

  // SCALERS.DAT, by spectrometer.
  SpecTexts ScalLabels;
  SpecTexts ScalFixedElements, ScalFixedXrays;              // " " when empty
  SpecInts ScalCrystalFlipFlags;                            // 0..4
  SpecInts ScalNumberOfCrystals;                            // 1..MAXCRYS
  Matrix1<std::string, MAXCRYS, MAXSPEC> ScalCrystalNames;  // (position, spectrometer)
  SpecFloats ScalDeadTimes;                                 // seconds
  // Divisors of a motor's range for the default off-peak, wavescan and
  // peak-scan distances.
  SpecFloats ScalOffPeakFactors, ScalWavescanFactors, ScalPeakscanFactors;
  SpecFloats ScalPeakingStartSizes, ScalPeakingStopSizes;  // motor units
  // Divisor of a motor's range giving the largest on-peak offset accepted
  // without a warning.
  SpecFloats ScalOnPeakOffsetFactors;
  SpecFloats ScalLine5, ScalLine22, ScalLine23, ScalLine33;
  SpecInts ScalLine17, ScalLine18, ScalLine21, ScalLine35;
  Matrix1<float, 9, MAXSPEC> ScalLines24To32;

  // DETECTORS.DAT, by spectrometer.
  SpecInts DetSlitSizeCounts, DetSlitPositionCounts, DetDetectorModeCounts;  // 0..12
  DetNames DetSlitSizes, DetSlitPositions, DetDetectorModes;                 // " " when empty
  // For slit size, slit position and detector mode: the exchange flag
  // (0 none, 1 any position, 2 at position), the position and Rowland value
  // of the exchange, and the default index.
  Matrix1<int16_t, 3, MAXSPEC> DetExchangeFlags;
  Matrix1<float, 3, MAXSPEC> DetExchangePositions, DetExchangeRowlands;
  Matrix1<int16_t, 3, MAXSPEC> DetDefaultIndexes;

  CoeTable CoeCoefficient1, CoeCoefficient2, CoeCoefficient3;
};

InstrumentState& Instrument();

// Readers of the configuration files; each reads the file the caller opened
// and throws, titled with its own name, at the first bad value. The counts
// of motors and spectrometers are the settings in force.
void InitMotors(FreeFormatReader& in);
void InitScalers(FreeFormatReader& in);
void InitDetectors(FreeFormatReader& in);
// Writes the default DETECTORS.DAT for the current spectrometers.
void InitDetectorsCreate(std::ostream& out);

// Loads the peak-calibration coefficients of x-ray index xray (0 ka, 1 kb,
// 2 la) when UseMultiplePeakCalibrationOffset is on and the file exists.
void InitCoefficients(int16_t xray);

// One block of a peak-calibration file.
struct CalibrationBlock {
  int16_t spectrometer = 0;  // the integer after the points
  std::string crystal;
  int16_t points = 0;  // at most 5
  Array1<std::string, 5> texts1, texts2;
  Array1<float, 5> values1, values2;
  Array1<int16_t, 5> flags;
  Array1<float, 3> coefficients;
};
void WaveCalibrateReadWrite2(FreeFormatReader& in, CalibrationBlock& block);

// The position 1..ScalNumberOfCrystals(spec) of a crystal on spectrometer
// spec (trimmed, case-insensitive; the later one of two equal names), 0 when
// absent. A spectrometer outside 1..F+T is the warning "Invalid scaler
// number".
int16_t MiscGetCrystalIndex(int16_t spec, const std::string& crystal);
// The same over spectrometer spec's detector tables: the position
// 1..DetSlitPositionCounts(spec) of a slit position name, of a slit size
// name, of a detector mode name; the warning titled with each routine's own
// name for a spectrometer outside 1..F+T.
int16_t MiscGetSlitPositionIndex(int16_t spec, const std::string& position);
int16_t MiscGetSlitSizeIndex(int16_t spec, const std::string& size);
int16_t MiscGetDetectorModeIndex(int16_t spec, const std::string& mode);
// True when position lies within the motor's travel; motor 0 (a fixed
// spectrometer) is always in bounds. Another motor outside 1..T+G is the
// warning "Invalid motor number".
Flag MiscMotorInBounds(int16_t motor, float position);

// The first analysed channel of sample measuring symbol on x-ray line index
// line with crystal position crystal of tunable spectrometer motor; 0 when
// none. With motor 0, the first analysed channel on a fixed spectrometer
// with that symbol and line, and none is the warning "Could not match fixed
// symbol and xray (symbol line) to channel number".
int16_t IPOS12(const std::string& symbol, int16_t line, int16_t motor, int16_t crystal,
               const SampleRecord& sample);

}  // namespace orvane
