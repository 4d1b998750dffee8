// MOTORS.DAT and SCALERS.DAT: the motor travel limits and scales, and the
// spectrometers with their crystals, dead times and scan factors.

#include <cmath>

#include "common/element_tables.h"
#include "common/misc_search.h"
#include "startup/config_lines.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"

namespace orvane {

// The tables are built on the first call and the same object is returned afterwards, so the limits
// InitMotors stores are the ones InitScalers and the lookups later read.
InstrumentState& Instrument() {
  static InstrumentState instrument;
  return instrument;
}

// The order of the lines.Line calls is the file format: each call takes the next line and runs its
// lambda by motor number, so swapping two calls would read values into the wrong tables. Tunable
// spectrometers come first in the numbering, then the stage axes.
void InitMotors(FreeFormatReader& in) {
  Trap("InitMotors", [&] {
    const SettingsState& s = Settings();
    InstrumentState& t = Instrument();
    const int tunable = s.NumberOfTunableSpecs;
    ConfigLines lines(in, "InitMotors", tunable + s.NumberOfStageMotors,
                      "Motors Configuration Information:");
    const auto invalid = [&](const char* what) {
      lines.Refuse(std::string(what) + lines.Path() + lines.OnLine());
    };
    constexpr const char* kMotor = "Invalid motor data in ";
    constexpr const char* kMotion = "Invalid DCX motion data in ";
    constexpr const char* kJoystick = "Invalid joystick data in ";
    // The W axis is exempt from the checks of lines 7, 18 and 19.
    const auto isW = [&](int m) { return m == s.WMotor; };

    lines.Line([&](int m) {
      t.MotLabels[m] = in.ReadString();
      return lines.Field(t.MotLabels[m]);
    });
    lines.Line([&](int m) {
      t.MotLoLimit[m] = in.ReadSingle();
      return lines.Field(t.MotLoLimit[m]);
    });
    lines.Line([&](int m) {
      t.MotHiLimit[m] = in.ReadSingle();
      if (t.MotLoLimit[m] >= t.MotHiLimit[m]) invalid("Low is greater than or equal to high in ");
      return lines.Field(t.MotHiLimit[m]);
    });
    lines.Line([&](int m) {
      t.MotLine4[m] = in.ReadSingle();
      if (t.MotLine4[m] == 0) invalid(kMotor);
      return FormatText(MiscAutoFormat(t.MotLine4[m]), Formats().FmtText8);
    });
    // Only zero is refused; a negative factor passes.
    lines.Line([&](int m) {
      t.MotUnitsToAngstromMicron[m] = in.ReadSingle();
      if (t.MotUnitsToAngstromMicron[m] == 0) invalid(kMotor);
      return FormatText(MiscAutoFormat(t.MotUnitsToAngstromMicron[m]), Formats().FmtText8);
    });
    lines.Line([&](int m) {
      t.MotLine6[m] = in.ReadInt16();
      if (t.MotLine6[m] < 1) invalid(kMotor);
      return lines.Field(t.MotLine6[m]);
    });
    // The magnitude is tested, so either sign is accepted: -10 passes and 9.9 is refused.
    lines.Line([&](int m) {
      t.MotLine7[m] = in.ReadSingle();
      if (!isW(m) && std::fabs(t.MotLine7[m]) < 10) invalid(kMotor);
      return lines.Field(t.MotLine7[m]);
    });
    for (int row = 1; row <= 7; ++row)
      lines.Line([&](int m) {
        t.MotLines8To14(row, m) = in.ReadDouble();
        if (t.MotLines8To14(row, m) <= 0) invalid(kMotion);
        return lines.Field(t.MotLines8To14(row, m));
      });
    lines.Line([&](int m) {
      t.MotLine15[m] = in.ReadInt16();
      if (t.MotLine15[m] != 7 && t.MotLine15[m] != 11) invalid(kMotion);
      return lines.Field(t.MotLine15[m]);
    });
    for (MotFloats* table : {&t.MotLine16, &t.MotLine17})
      lines.Line([&](int m) {
        (*table)[m] = in.ReadSingle();
        if ((*table)[m] <= 0) invalid(kJoystick);
        return lines.Field((*table)[m]);
      });
    // A written 0 becomes 0.002 through the reference, so the table holds the default, and the
    // range check after it sees 0.002 rather than 0. Either sign is accepted: -0.05 passes, 0.2 is
    // refused.
    lines.Line([&](int m) {
      float& v = t.MotLine18[m];
      v = in.ReadSingle();
      if (v == 0) v = 0.002f;
      if (!isW(m) && (std::fabs(v) > 0.1f || std::fabs(v) < 0.00001f)) invalid(kMotor);
      return lines.Field(v);
    });
    lines.Line([&](int m) {
      float& v = t.MotLine19[m];
      v = in.ReadSingle();
      // 0 stands for the top of a spectrometer's travel, the middle of a
      // stage axis's.
      if (v == 0)
        v = m <= tunable ? t.MotHiLimit[m]
                         : t.MotLoLimit[m] + (t.MotHiLimit[m] - t.MotLoLimit[m]) / 2;
      if (!isW(m) && (v > t.MotHiLimit[m] || v < t.MotLoLimit[m])) invalid(kMotor);
      return lines.Field(v);
    });
  });
}

// Needs InitMotors to have run, because the peaking start sizes are checked against the motor
// limits, and the element, x-ray and crystal lists to be loaded, because names are looked up in
// them. Many checks apply to tunable spectrometers only, but the entries of fixed ones are still
// read, to keep the place in the line.
void InitScalers(FreeFormatReader& in) {
  Trap("InitScalers", [&] {
    const SettingsState& s = Settings();
    InstrumentState& t = Instrument();
    const ElementTables& e = Tables();
    const int fixed = s.NumberOfFixedSpecs;
    ConfigLines lines(in, "InitScalers", fixed + s.NumberOfTunableSpecs,
                      "Scalers Configuration Information:");
    // With 2 fixed spectrometers, scaler 3 is the first tunable one and drives motor 3 - 2 = 1.
    const auto tunable = [&](int sp) { return sp > fixed; };
    const auto invalid = [&] {
      lines.Refuse("Invalid scaler data values in " + lines.Path() + lines.OnLine());
    };
    const auto blankIfEmpty = [](std::string v) { return v.empty() ? std::string(" ") : v; };
    // Dead times as written, in microseconds (line 35's default).
    SpecFloats deadTimesMicro;

    lines.Line([&](int sp) {
      t.ScalLabels[sp] = in.ReadString();
      return lines.Field(t.ScalLabels[sp]);
    });
    // Only a fixed spectrometer must name a known element; a tunable one may leave the entry
    // blank, and whatever it holds is kept unchecked.
    lines.Line([&](int sp) {
      t.ScalFixedElements[sp] = blankIfEmpty(in.ReadString());
      if (!tunable(sp) && IPOS1(MAXELM, t.ScalFixedElements[sp], e.ElementSymbols) == 0)
        lines.Refuse("Bad fixed spectrometer element symbol" + lines.OnLine() + " in " +
                     lines.Path());
      return lines.Field(t.ScalFixedElements[sp]);
    });
    lines.Line([&](int sp) {
      t.ScalFixedXrays[sp] = blankIfEmpty(in.ReadString());
      if (!tunable(sp) && IPOS1(MAXRAY, t.ScalFixedXrays[sp], e.XraySymbols) == 0)
        lines.Refuse("Bad fixed element xray symbol" + lines.OnLine() + " in " + lines.Path());
      return lines.Field(t.ScalFixedXrays[sp]);
    });
    lines.Line([&](int sp) {
      t.ScalCrystalFlipFlags[sp] = in.ReadInt16();
      if (t.ScalCrystalFlipFlags[sp] < 0 || t.ScalCrystalFlipFlags[sp] > 4)
        lines.Refuse("Invalid crystal flip flag" + lines.OnLine() + " in " + lines.Path());
      return lines.Field(t.ScalCrystalFlipFlags[sp]);
    });
    // Depends on the flip flag read just before: a tunable spectrometer with flag 2, 3 or 4 needs
    // a value above 0, while with flag 0 or 1 any number passes.
    lines.Line([&](int sp) {
      t.ScalLine5[sp] = in.ReadSingle();
      if (tunable(sp) && t.ScalCrystalFlipFlags[sp] > 1 && t.ScalLine5[sp] <= 0) invalid();
      return lines.Field(t.ScalLine5[sp]);
    });
    // This count limits which of the following crystal names are checked and how far
    // MiscGetCrystalIndex searches, so it must stay within 1..MAXCRYS, the size of the name table.
    lines.Line([&](int sp) {
      t.ScalNumberOfCrystals[sp] = in.ReadInt16();
      if (t.ScalNumberOfCrystals[sp] < 1 || t.ScalNumberOfCrystals[sp] > MAXCRYS)
        lines.Refuse("Invalid number of crystals on scaler " + NumText(static_cast<int32_t>(sp)) +
                     lines.OnLine() + " in " + lines.Path());
      return NumTextPlain(t.ScalNumberOfCrystals[sp]) + " ";
    });
    for (int c = 1; c <= MAXCRYS; ++c)
      lines.Line([&](int sp) {
        std::string& name = t.ScalCrystalNames(c, sp);
        name = blankIfEmpty(in.ReadString());
        if (c <= t.ScalNumberOfCrystals[sp] && IPOS1(MAXCRYSTYPE, name, e.CrystalListNames) == 0)
          lines.Refuse("Crystal name " + name + ", on line " +
                       NumText(static_cast<int32_t>(lines.LineNumber())) + " in " + lines.Path() +
                       " does not match any crystal from " + Files().CrystalsFileName);
        return lines.Field(name);
      });
    // The file gives microseconds and the table holds seconds: 1.5 is stored as 0.0000015. The
    // range 0.1 to 10 is tested on the value as written, for fixed spectrometers as well.
    lines.Line([&](int sp) {
      const float micro = in.ReadSingle();
      deadTimesMicro[sp] = micro;
      t.ScalDeadTimes[sp] = static_cast<float>(micro / 1e6);
      if (micro < 0.1f || micro > 10.0f) invalid();
      return lines.Field(micro);
    });
    // The factors are divisors of the travel, so the lower bound of 20 also keeps them clear of
    // zero. The list follows the file's order.
    for (SpecFloats* table :
         {&t.ScalOffPeakFactors, &t.ScalWavescanFactors, &t.ScalPeakscanFactors})
      lines.Line([&](int sp) {
        const float v = (*table)[sp] = in.ReadSingle();
        if (tunable(sp) && (v < 20 || v > 500)) invalid();
        return lines.Field(v);
      });
    lines.Line([&](int sp) {
      const int16_t v = t.ScalLine17[sp] = in.ReadInt16();
      if (tunable(sp) && (v < 5 || v > 200)) invalid();
      return lines.Field(v);
    });
    lines.Line([&](int sp) {
      const int16_t v = t.ScalLine18[sp] = in.ReadInt16();
      if (tunable(sp) && (v < 5 || v > 50)) invalid();
      return lines.Field(v);
    });
    // The accepted range scales with the motor's travel: for limits 0 and 180, r is 180 / 6000 =
    // 0.03, so sizes from 0.03 to 3 pass. Scaler sp has to be turned into motor number m first, as
    // the limits are stored by motor.
    lines.Line([&](int sp) {
      const float v = t.ScalPeakingStartSizes[sp] = in.ReadSingle();
      if (tunable(sp)) {
        const int m = sp - fixed;
        // The smallest useful step is 1/6000 of the motor's travel.
        const float r = std::fabs(t.MotHiLimit[m] - t.MotLoLimit[m]) / 6000.0f;
        if (v < r)
          lines.Refuse("Peaking start size is too small in " + lines.Path() + lines.OnLine());
        if (v > 100 * r)
          lines.Refuse("Peaking start size is too large in " + lines.Path() + lines.OnLine());
      }
      return lines.Field(v);
    });
    // The stop size must be positive and strictly below the start size from the previous line, so
    // that line has to be read first.
    lines.Line([&](int sp) {
      const float v = t.ScalPeakingStopSizes[sp] = in.ReadSingle();
      if (tunable(sp)) {
        if (v <= 0) invalid();
        if (v >= t.ScalPeakingStartSizes[sp])
          lines.Refuse("Peaking stop size is greater than or equal to peaking start size in " +
                       lines.Path() + lines.OnLine());
      }
      return lines.Field(v);
    });
    lines.Line([&](int sp) {
      const int16_t v = t.ScalLine21[sp] = in.ReadInt16();
      if (tunable(sp) && (v < 5 || v > 50)) invalid();
      return lines.Field(v);
    });
    lines.Line([&](int sp) {
      const float v = t.ScalLine22[sp] = in.ReadSingle();
      if (tunable(sp) && (v < 2 || v > 200)) invalid();
      return lines.Field(v);
    });
    lines.Line([&](int sp) {
      const float v = t.ScalLine23[sp] = in.ReadSingle();
      if (tunable(sp) && v < 10) invalid();
      return lines.Field(v);
    });
    // Row r holds file line r + 23. These values must be positive for fixed spectrometers too.
    for (int row = 1; row <= 9; ++row)
      lines.Line([&](int sp) {
        const float v = t.ScalLines24To32(row, sp) = in.ReadSingle();
        if (v <= 0) invalid();
        return lines.Field(v);
      });
    // -1 is the one negative value accepted; the exact comparison works because a float holds -1
    // exactly.
    lines.Line([&](int sp) {
      const float v = t.ScalLine33[sp] = in.ReadSingle();
      if (v < 0 && v != -1) invalid();
      return lines.Field(v);
    });
    // Zero and negative entries become 400 instead of being refused; on a travel of 180 that gives
    // an offset of 0.45.
    lines.Line([&](int sp) {
      float& v = t.ScalOnPeakOffsetFactors[sp];
      v = in.ReadSingle();
      if (v <= 0) v = 400;
      return lines.Field(v);
    });
    // A written 0 takes the dead time in microseconds, so 3.0 gives 3; this is why the unscaled
    // values are kept. The default goes through the same 1..10 check as a written value.
    lines.Line([&](int sp) {
      int16_t& v = t.ScalLine35[sp];
      v = in.ReadInt16();
      if (v == 0) v = ToInt16(deadTimesMicro[sp]);
      if (v < 1 || v > 10) invalid();
      return lines.Field(v);
    });
  });
}

}  // namespace orvane
