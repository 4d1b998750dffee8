// Line energies, wavelengths and spectrometer positions.
//
// A wavelength-dispersive spectrometer diffracts the line of wavelength
// lambda at the Bragg angle theta of its crystal, n lambda = 2d sin theta,
// with the refraction correction 2d (1 - K) for the crystal's refraction
// constant K (first order throughout). Positions are motor units. Every
// spectrometer's motor scale is that of the reference crystal, entry 3 of
// the crystal list: a position p reads the wavelength
//     p x MotUnitsToAngstromMicron(motor)
// diffracted by the reference crystal (of spacing 2d_ref) at that angle.
// The same angle on a crystal of spacing 2d therefore diffracts
//     lambda = p x MotUnitsToAngstromMicron(motor) x 2d (1 - K) / 2d_ref.
//
// Energies and wavelengths: lambda (angstrom) = 12398.54 / E (eV), from
// hc = 12398.54 eV angstrom. XLINE.DAT holds the line energies in eV.
//
// Each operation throws, titled with its own name, on a refusal (a warning)
// or a run-time error (a missing or short XLINE.DAT, a division by zero).
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// hc in eV angstrom: lambda (angstrom) = kHcEvAngstrom / E (eV).
inline constexpr float kHcEvAngstrom = 12398.54f;
// The crystal of the crystal list whose spacing every motor scale is
// calibrated for.
inline constexpr int kReferenceCrystal = 3;

struct SpectrometerState {
  // The crystal in place on each tunable spectrometer, by spectrometer
  // (motor) number; read by XrayConvert. Nothing in this program tracks the
  // crystal exchanges of the instrument, so it stays empty unless a caller
  // fills it.
  Array1<std::string, MAXSPEC> SpectrometerCrystalNames;
};
SpectrometerState& Spectrometers();

// Energy and wavelength of one line.
struct KevLambda {
  float keV = 0;
  float lambda = 0;  // angstrom
};

// The energy (keV) and wavelength (angstrom) of line xray of element
// symbol. An empty xray is replaced by the element's default line, and the
// caller's argument receives it. Refusals: "Invalid element symbol" and
// "Invalid xray symbol", each followed by the symbol in quotes (and, for a
// channel's line, the sample and the channel), and "No x-ray data found in "
// XLINE.DAT " for " symbol " " xray when the file holds no energy for the
// line.
KevLambda XrayGetKevLambda(const std::string& symbol, std::string& xray);

// The theoretical on-peak position (motor units) of channel chan: the
// position at which its crystal diffracts its line. The stored OnPeak when
// the motor's scale or the crystal's 2d is 0, and, with a warning in the
// log, when the crystal's K is 1, the motor is beyond the configured
// motors or the reference crystal has no spacing.
float XrayGetTheoritical(int16_t chan, const SampleRecord& sample);

// How XrayGetOffsets reports.
inline constexpr int16_t kOffsetsOnly = 1;  // any other mode adds the log warnings

// OnPeakOffsets of every analysed channel on a tunable spectrometer: the
// theoretical minus the stored on-peak position. Channels on a fixed
// spectrometer (Motor 0) keep their offset. In modes other than 1 it then
// warns in the log of an offset beyond the spectrometer's tolerance, of an
// off-peak position close to the peak and of a large same-side off-peak
// extrapolation.
void XrayGetOffsets(int16_t mode, SampleRecord& sample);

// The energy (keV) of line 1..6 of element z (1..100), as XLINE.DAT holds
// it (0 when the line does not exist). Refusals: "Invalid element number",
// "Invalid xray number".
float XrayGetEnergy(int16_t z, int16_t line);

// The wavelength (angstrom) read at position + offset on tunable
// spectrometer motor with the crystal of SpectrometerCrystalNames in place;
// 0 when that crystal is not in the crystal list. Refusals: "Bad
// spectrometer number", "Bad spectrometer position".
float XrayConvert(int16_t motor, float position, float offset);

// The theoretical position corrected by the peak-calibration polynomial
// of the line (x-ray index 0 ka .. 5 mb), crystal and spectrometer:
// p - (c1 + c2 p + c3 p^2). Unchanged unless UseMultiplePeakCalibrationOffset
// is on, motor is a tunable spectrometer carrying the crystal and a
// coefficient is non-zero.
float XrayCalculateActualPosition(int16_t xrayIndex, int16_t motor, const std::string& crystal,
                                  float theoretical);

// Positions derived from a wavelength (mode 0) or from a peak position
// (modes 1..10: off-peak, wavescan and peak-scan limits above and below,
// the travel ends, the peaking step sizes), scaled to the crystal's
// spacing and the part of the travel the peak lies in; a position outside
// the motor's travel is replaced by the nearer limit. Another mode gives 0.
// Refusals: "No spectrometer number specified", "Lambda position is zero"
// (mode 0) or "OnPos position is zero", "Crystal order is zero", "Crystal 2d
// is zero", "Negative result prior to square root".
float XrayCalculatePositions(int16_t mode, int16_t motor, int16_t order, float twoD, float K,
                             float position);

// Spectrometer position and wavelength of channel chan, with its on-peak
// offset (or, under UseMultiplePeakCalibrationOffset, the calibration
// polynomial's variable offset): mode 1 position to angstrom, 2 angstrom to
// position, 3 and 4 the same without an offset; another mode gives 0.
// Refusals: "Lambda position is zero" or "OnPos position is zero", "No
// spectrometer number", "Crystal 2d is zero".
float XrayConvertSpecAng(int16_t mode, int16_t chan, float position, const SampleRecord& sample);

}  // namespace orvane
