#include "physics/spectrometer_position.h"

#include <cmath>
#include <limits>
#include <optional>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/message_excerpt.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "physics/element_data.h"
#include "physics/xray_files.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"

namespace orvane {

SpectrometerState& Spectrometers() {
  static SpectrometerState state;
  return state;
}

namespace {

// The run's spectrometer counts and the peak-calibration switch.
int16_t FixedSpecs() { return CurrentElementRunValues().NumberOfFixedSpecs; }
int16_t TunableSpecs() { return CurrentElementRunValues().NumberOfTunableSpecs; }
bool UsePeakCalibration() { return IsSet(Settings().UseMultiplePeakCalibrationOffset); }

// A 32-bit product, "Overflow" when it does not fit.
float MulF(float a, float b) { return ToSingle(static_cast<double>(a) * static_cast<double>(b)); }

float ReferenceTwoD() { return Tables().CrystalList2ds[kReferenceCrystal]; }

// The six line energies (eV) of element z from XLINE.DAT, the file opened
// at its first read and kept open for the rest of a call that reads the
// lines of many channels (a missing file fails at that first read, as it
// did when each read opened it).
class LineFile {
 public:
  float Energy_eV(int16_t z, int16_t line) {
    if (!m_file) m_file.emplace(Files().XLineFileName, kXrayRecordBytes);
    return m_file->ReadFloat(z + 2, MAXRAY, line - 1);
  }

 private:
  std::optional<RecordFile> m_file;
};

float LineEnergy_eV(int16_t z, int16_t line) {
  LineFile lines;
  return lines.Energy_eV(z, line);
}

std::string ChannelName(int16_t chan, const SampleRecord& sample) {
  return sample.Symbol[chan] + " " + sample.Xray[chan];
}

// A refused symbol is quoted (cut short, control characters shown) and
// followed by where, which says whose it is: " (Sample  12 Basalt, channel
// 3)", or "" when the caller has no sample.
KevLambda KevLambdaOf(const std::string& symbol, std::string& xray, LineFile& lines,
                      const std::string& where = "") {
  return Trap("XrayGetKevLambda", [&] {
    const ElementTables& t = Tables();
    const int16_t z = ElementSymbolIndex(symbol);
    if (z == 0)
      Warn("XrayGetKevLambda", "Invalid element symbol \"" + MessageExcerpt(symbol) + "\"" + where);
    if (Trim(xray).empty()) xray = t.DefaultXrays[z];
    const int16_t line = IPOS1(MAXRAY, xray, t.XraySymbols);
    if (line == 0)
      Warn("XrayGetKevLambda", "Invalid xray symbol \"" + MessageExcerpt(xray) + "\"" + where);

    const float e_eV = lines.Energy_eV(z, line);
    if (!(e_eV > 0))
      Warn("XrayGetKevLambda",
           "No x-ray data found in " + Files().XLineFileName + " for " + symbol + " " + xray);
    return KevLambda{e_eV / 1000.0f, DivF(kHcEvAngstrom, e_eV)};
  });
}

float TheoreticalOf(int16_t chan, const SampleRecord& sample, LineFile& lines) {
  return Trap("XrayGetTheoritical", [&] {
    std::string symbol = sample.Symbol[chan];
    std::string xray = sample.Xray[chan];
    const KevLambda line = KevLambdaOf(symbol, xray, lines,
                                       " (Sample " + NumText(sample.Number) + " " + sample.Name +
                                           ", channel " + NumText(chan) + ")");

    const float onPeak = sample.OnPeak[chan];
    const int16_t motor = sample.Motor[chan];
    const std::string where = " for " + ChannelName(chan, sample) + " on channel " + NumText(chan) +
                              ", on-peak offset set to zero";
    // The guards below leave the stored position, so the offset is 0
    // rather than a division by zero or a read beyond the motor tables.
    if (motor > MAXMOT) {
      IOWriteLog("Warning: Invalid spectrometer number " + NumText(motor) + where);
      return onPeak;
    }
    const float unitsToAngstrom = Instrument().MotUnitsToAngstromMicron[motor];
    const float twoD = sample.Crystal2d[chan];
    const float K = sample.CrystalK[chan];
    if (unitsToAngstrom == 0 || twoD == 0) return onPeak;
    if (K == 1) {
      IOWriteLog("Warning: Crystal refraction constant of 1 (crystal " + sample.Crystal[chan] +
                 ")" + where);
      return onPeak;
    }
    const float referenceTwoD = ReferenceTwoD();
    if (referenceTwoD == 0) {
      IOWriteLog("Warning: The reference crystal " + NumText(kReferenceCrystal) +
                 " of the crystal list has no 2d spacing" + where);
      return onPeak;
    }

    // p = lambda / M x 2d_ref / (2d (1 - K)); a stored 2d (or K) so small
    // that the position is beyond a 32-bit number is named with the
    // channel, the sample and the value, not as a bare overflow.
    const double position = static_cast<double>(line.lambda) / unitsToAngstrom * referenceTwoD /
                            (static_cast<double>(twoD) * (1.0 - static_cast<double>(K)));
    if (!(std::fabs(position) <= std::numeric_limits<float>::max())) {
      Warn("XrayGetTheoritical",
           "The spectrometer position of " + ChannelName(chan, sample) + " on channel " +
               NumText(chan) + " (Sample " + NumText(sample.Number) + " " + sample.Name +
               ") is beyond a 32-bit number: its crystal 2d " + NumTextPlain(twoD) +
               " and refraction constant K " + NumTextPlain(K) + " (columns 2d and K of table "
               "Element in " + Services().ProbeDataFile + ") hold no crystal of " +
               sample.Crystal[chan]);
    }
    return DivF(MulF(DivF(line.lambda, unitsToAngstrom), referenceTwoD), MulF(twoD, 1.0f - K));
  });
}

}  // namespace

KevLambda XrayGetKevLambda(const std::string& symbol, std::string& xray) {
  LineFile lines;
  return KevLambdaOf(symbol, xray, lines);
}

float XrayGetTheoritical(int16_t chan, const SampleRecord& sample) {
  LineFile lines;
  return TheoreticalOf(chan, sample, lines);
}

void XrayGetOffsets(int16_t mode, SampleRecord& sample) {
  Trap("XrayGetOffsets", [&] {
    LineFile lines;
    for (int16_t chan = 1; chan <= sample.LastElm; ++chan) {
      if (sample.Motor[chan] <= 0) continue;
      sample.OnPeakOffsets[chan] = TheoreticalOf(chan, sample, lines) - sample.OnPeak[chan];
    }
    if (mode == kOffsetsOnly) return;

    const InstrumentState& in = Instrument();
    const auto tolerance = [&](int16_t chan, float& limit) {
      const int16_t motor = sample.Motor[chan];
      if (motor > MAXMOT) return false;  // no travel to compare with
      const float factor = in.ScalOnPeakOffsetFactors[FixedSpecs() + motor];
      if (!(factor > 0)) return false;
      limit = DivF(in.MotHiLimit[motor] - in.MotLoLimit[motor], factor);
      return true;
    };
    const auto spectrometer = [&](int16_t chan) {
      return ChannelName(chan, sample) + " on spectrometer " + NumText(sample.Motor[chan]);
    };

    for (int16_t chan = 1; chan <= sample.LastElm; ++chan) {
      float limit = 0;
      if (sample.Motor[chan] <= 0 || !tolerance(chan, limit)) continue;
      if (std::fabs(sample.OnPeakOffsets[chan]) > std::fabs(limit))
        IOWriteLog("Warning: On-peak position offset for " + spectrometer(chan) + " is " +
                   MiscAutoFormat(-sample.OnPeakOffsets[chan]));
    }

    for (int16_t chan = 1; chan <= sample.LastElm; ++chan) {
      float limit = 0;
      if (sample.Motor[chan] <= 0 || !tolerance(chan, limit)) continue;
      const float onPeak = sample.OnPeak[chan];
      if (std::fabs(limit) > std::fabs(sample.HiPeak[chan] - onPeak))
        IOWriteLog("Warning: Hi off-peak is close to on-peak position for " + spectrometer(chan));
      if (std::fabs(limit) > std::fabs(sample.LoPeak[chan] - onPeak))
        IOWriteLog("Warning: Lo off-peak is close to on-peak position for " + spectrometer(chan));
    }

    // Both off-peaks on one side: the background under the peak is
    // extrapolated, which is poorly determined when the off-peaks lie close
    // together far from the peak. Their midpoint is then away from the
    // peak, so the ratio is defined.
    for (int16_t chan = 1; chan <= sample.LastElm; ++chan) {
      if (sample.Motor[chan] <= 0) continue;
      const float onPeak = sample.OnPeak[chan];
      const float hi = sample.HiPeak[chan];
      const float lo = sample.LoPeak[chan];
      const bool above = hi > onPeak && lo > onPeak;
      const bool below = hi < onPeak && lo < onPeak;
      if (!above && !below) continue;
      const float d = hi - lo;
      if (DivF(std::fabs(d), std::fabs(onPeak - (lo + d / 2.0f))) < 0.5f)
        IOWriteLog("Warning: Large same side off-peak extrapolation for " + spectrometer(chan));
    }
  });
}

float XrayGetEnergy(int16_t z, int16_t line) {
  return Trap("XrayGetEnergy", [&] {
    if (z < 1 || z > MAXELM) Warn("XrayGetEnergy", "Invalid element number");
    if (line < 1 || line > MAXRAY) Warn("XrayGetEnergy", "Invalid xray number");
    return LineEnergy_eV(z, line) / 1000.0f;
  });
}

float XrayConvert(int16_t motor, float position, float offset) {
  return Trap("XrayConvert", [&] {
    if (motor < 1 || motor > TunableSpecs()) Warn("XrayConvert", "Bad spectrometer number");
    if (position <= 0) Warn("XrayConvert", "Bad spectrometer position");
    const ElementTables& t = Tables();
    const int16_t c =
        IPOS1(MAXCRYSTYPE, Spectrometers().SpectrometerCrystalNames[motor], t.CrystalListNames);
    if (c == 0) return 0.0f;
    // lambda = (p + offset) x M x 2d (1 - K) / 2d_ref
    const float scale = MulF(MulF(position + offset, Instrument().MotUnitsToAngstromMicron[motor]),
                             t.CrystalList2ds[c]);
    return DivF(MulF(scale, 1.0f - t.CrystalListKs[c]), ReferenceTwoD());
  });
}

float XrayCalculateActualPosition(int16_t xrayIndex, int16_t motor, const std::string& crystal,
                                  float theoretical) {
  return Trap("XrayCalculateActualPosition", [&] {
    if (!UsePeakCalibration() || motor < 1 || motor > TunableSpecs()) return theoretical;
    const int16_t c = MiscGetCrystalIndex(static_cast<int16_t>(FixedSpecs() + motor), crystal);
    if (c == 0) return theoretical;
    const InstrumentState& in = Instrument();
    const float c1 = in.CoeCoefficient1[xrayIndex](c, motor);
    const float c2 = in.CoeCoefficient2[xrayIndex](c, motor);
    const float c3 = in.CoeCoefficient3[xrayIndex](c, motor);
    if (c1 == 0 && c2 == 0 && c3 == 0) return theoretical;
    // The calibration fit gives the measured minus theoretical peak
    // position as a quadratic in the theoretical position.
    return theoretical - (c1 + MulF(c2, theoretical) + MulF(MulF(c3, theoretical), theoretical));
  });
}

float XrayCalculatePositions(int16_t mode, int16_t motor, int16_t order, float twoD, float K,
                             float position) {
  return Trap("XrayCalculatePositions", [&] {
    constexpr const char* kTitle = "XrayCalculatePositions";
    if (motor == 0) Warn(kTitle, "No spectrometer number specified");
    if (position == 0)
      Warn(kTitle, mode > 0 ? "OnPos position is zero" : "Lambda position is zero");
    if (order == 0) Warn(kTitle, "Crystal order is zero");
    if (twoD == 0) Warn(kTitle, "Crystal 2d is zero");

    const InstrumentState& in = Instrument();
    const float referenceTwoD = ReferenceTwoD();
    if (mode == 0)  // p = lambda / M x 2d_ref / (2d (1 - K))
      return DivF(MulF(DivF(position, in.MotUnitsToAngstromMicron[motor]), referenceTwoD),
                  MulF(twoD, 1.0f - K));

    const float lo = in.MotLoLimit[motor];
    const float hi = in.MotHiLimit[motor];
    const float range = std::fabs(hi - lo);
    // Distances scale with the cube root of the spacing (coarser steps on
    // the wide synthetic crystals, doubled beyond 2d 30 angstrom) and with
    // the square root of how far down the travel the peak lies.
    float s = ToSingle(Pow(DivF(twoD, referenceTwoD), 0.3333));
    if (twoD > 30) s = MulF(s, 2.0f);
    const float q = DivF(lo + range, position);
    if (q < 0) Warn(kTitle, "Negative result prior to square root");
    s = MulF(s, ToSingle(Sqrt(q)));

    const int16_t F = static_cast<int16_t>(FixedSpecs() + motor);
    const auto step = [&](float factor) { return MulF(DivF(range, factor), s); };
    const auto within = [&](float p, float limit) {
      return IsSet(MiscMotorInBounds(motor, p)) ? p : limit;
    };
    switch (mode) {
      case 1:
        return within(position + step(in.ScalOffPeakFactors[F]), hi);
      case 2:
        return within(position - step(in.ScalOffPeakFactors[F]), lo);
      case 3:
        return within(position + step(in.ScalWavescanFactors[F]), hi);
      case 4:
        return within(position - step(in.ScalWavescanFactors[F]), lo);
      case 5:
        return within(position + step(in.ScalPeakscanFactors[F]), hi);
      case 6:
        return within(position - step(in.ScalPeakscanFactors[F]), lo);
      case 7:
        return within(hi - DivF(range, 500.0f), hi);
      case 8:
        return within(lo + DivF(range, 500.0f), lo);
      case 9:
        return MulF(in.ScalPeakingStartSizes[F], s);
      case 10:
        return MulF(in.ScalPeakingStopSizes[F], s);
      default:
        return 0.0f;
    }
  });
}

float XrayConvertSpecAng(int16_t mode, int16_t chan, float position, const SampleRecord& sample) {
  return Trap("XrayConvertSpecAng", [&] {
    constexpr const char* kTitle = "XrayConvertSpecAng";
    if (position == 0)
      Warn(kTitle, mode > 0 ? "OnPos position is zero" : "Lambda position is zero");
    const int16_t motor = sample.Motor[chan];
    if (motor == 0) Warn(kTitle, "No spectrometer number");
    if (sample.Crystal2d[chan] == 0) Warn(kTitle, "Crystal 2d is zero");

    const InstrumentState& in = Instrument();
    // f = M x 2d (1 - K) / 2d_ref, angstrom per motor unit on this crystal
    const float f = DivF(MulF(MulF(in.MotUnitsToAngstromMicron[motor], sample.Crystal2d[chan]),
                              1.0f - sample.CrystalK[chan]),
                         ReferenceTwoD());

    float offset = sample.OnPeakOffsets[chan];
    if (UsePeakCalibration()) {
      const float theoretical = XrayGetTheoritical(chan, sample);
      const int16_t n = IPOS1(MAXRAY, sample.Xray[chan], Tables().XraySymbols);
      float predicted = sample.OnPeak[chan];
      if (n > 0)
        predicted = XrayCalculateActualPosition(static_cast<int16_t>(n - 1), motor,
                                                sample.Crystal[chan], theoretical);
      const float v = sample.OnPeak[chan] - predicted;
      const int16_t c =
          MiscGetCrystalIndex(static_cast<int16_t>(FixedSpecs() + motor), sample.Crystal[chan]);
      // A crystal the spectrometer does not carry has no calibration: with
      // zero coefficients the offset below is the constant one again.
      float c1 = 0, c2 = 0, c3 = 0;
      if (n > 0 && c > 0) {
        const int16_t x = static_cast<int16_t>(n - 1);
        c1 = in.CoeCoefficient1[x](c, motor);
        c2 = in.CoeCoefficient2[x](c, motor);
        c3 = in.CoeCoefficient3[x](c, motor);
      }
      const float intercept = c1 - v;
      const float at = mode == 1 ? position : DivF(position, f);
      offset = intercept + MulF(c2, at) + MulF(MulF(c3, at), at);

      if (IsSet(Log().DebugMode)) {
        IOWriteLog("");
        IOWriteLog("XrayConvert (variable) Calculations for: " + ChannelName(chan, sample) +
                   ", on spec " + NumText(motor) + " " + sample.Crystal[chan]);
        IOWriteLog("Position (on-peak): " + NumText(sample.OnPeak[chan]) +
                   ", position (theoritical): " + NumText(theoretical) +
                   ", position (predicted): " + NumText(predicted));
        IOWriteLog("Offset (constant): " + NumText(sample.OnPeakOffsets[chan]) +
                   ", offset (variable): " + NumText(v));
        IOWriteLog("Intercept coefficient (original): " + NumText(c1) +
                   ", intercept (modified): " + NumText(intercept));
        IOWriteLog("Passed position: " + NumText(position) +
                   ", calculated variable offset at passed position: " + NumText(offset));
      }
    }

    float result = 0;
    switch (mode) {
      case 1:
        result = MulF(position + offset, f);
        if (IsSet(Log().DebugMode))
          IOWriteLog("Passed position (spectrometer): " + NumText(position) +
                     ", returned position (angstroms): " + NumText(result));
        break;
      case 2:
        result = DivF(position, f) - offset;
        if (IsSet(Log().DebugMode))
          IOWriteLog("Passed position (angstrom): " + NumText(position) +
                     ", returned position (spectrometer): " + NumText(result));
        break;
      case 3:
        result = MulF(position, f);
        break;
      case 4:
        result = DivF(position, f);
        break;
      default:
        break;
    }
    return result;
  });
}

}  // namespace orvane
