// Lookups in the spectrometer and motor tables.

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "startup/instrument.h"
#include "startup/settings.h"

namespace orvane {

namespace {

// The position 1..count of name among names(i, spec) on spectrometer spec,
// the later of two equal names; 0 when absent. A spectrometer the
// instrument does not have is refused under the caller's name.
template <class Names>
int16_t LastNameIndex(const char* procedure, int16_t spec, const std::string& name, Names names,
                      int count) {
  // The number is checked before names is called, so the callers' lambdas index their tables only
  // with a spectrometer the instrument has.
  return Trap(procedure, [&]() -> int16_t {
    const SettingsState& s = Settings();
    if (spec <= 0 || spec > s.NumberOfFixedSpecs + s.NumberOfTunableSpecs)
      Warn(procedure, "Invalid scaler number");
    int16_t found = 0;
    // The loop does not stop at a match, which is what makes the later of two equal names win: for
    // A, B, A a search for A gives 3. A count of 0 leaves the result 0.
    for (int i = 1; i <= count; ++i)
      if (SameText(names(i), name)) found = static_cast<int16_t>(i);
    return found;
  });
}

// The count of a spectrometer's table, or 0 for a number outside the
// tables (refused above before it is used).
int CountOf(const SpecInts& counts, int16_t spec) {
  // The callers evaluate this as an argument, before LastNameIndex has checked the number, so it
  // must not index the table with a bad one.
  return spec >= 1 && spec <= MAXSPEC ? counts[spec] : 0;
}

}  // namespace

// The lambda is called only for positions up to the stored count, so names kept past that count
// are not found.
int16_t MiscGetCrystalIndex(int16_t spec, const std::string& crystal) {
  const InstrumentState& t = Instrument();
  return LastNameIndex(
      "MiscGetCrystalIndex", spec, crystal, [&](int c) { return t.ScalCrystalNames(c, spec); },
      CountOf(t.ScalNumberOfCrystals, spec));
}

int16_t MiscGetSlitPositionIndex(int16_t spec, const std::string& position) {
  const InstrumentState& t = Instrument();
  return LastNameIndex(
      "MiscGetSlitPositionIndex", spec, position,
      [&](int i) { return t.DetSlitPositions(i, spec); }, CountOf(t.DetSlitPositionCounts, spec));
}

int16_t MiscGetSlitSizeIndex(int16_t spec, const std::string& size) {
  const InstrumentState& t = Instrument();
  return LastNameIndex(
      "MiscGetSlitSizeIndex", spec, size, [&](int i) { return t.DetSlitSizes(i, spec); },
      CountOf(t.DetSlitSizeCounts, spec));
}

int16_t MiscGetDetectorModeIndex(int16_t spec, const std::string& mode) {
  const InstrumentState& t = Instrument();
  return LastNameIndex(
      "MiscGetDetectorModeIndex", spec, mode, [&](int i) { return t.DetDetectorModes(i, spec); },
      CountOf(t.DetDetectorModeCounts, spec));
}

Flag MiscMotorInBounds(int16_t motor, float position) {
  return Trap("MiscMotorInBounds", [&]() -> Flag {
    // Answered before the tables are touched, since motors are numbered from 1 and motor 0 has no
    // limits.
    if (motor == 0) return kTrue;
    const SettingsState& s = Settings();
    if (motor < 0 || motor > s.NumberOfTunableSpecs + s.NumberOfStageMotors)
      Warn("MiscMotorInBounds", "Invalid motor number");
    const InstrumentState& t = Instrument();
    // Both ends of the travel count as in bounds.
    return ToFlag(t.MotLoLimit[motor] <= position && position <= t.MotHiLimit[motor]);
  });
}

// Both searches return the first matching channel, unlike the name lookups above, which return the
// last. line and crystal index tables directly, so the caller must pass numbers within them.
int16_t IPOS12(const std::string& symbol, int16_t line, int16_t motor, int16_t crystal,
               const SampleRecord& sample) {
  return Trap("IPOS12", [&]() -> int16_t {
    const std::string& xray = Tables().XraySymbols[line];
    if (motor != 0) {
      // Crystal names are stored by scaler: with 3 fixed spectrometers, motor 2 is scaler 5.
      const int spec = Settings().NumberOfFixedSpecs + motor;
      // The position is turned into a name because channels record their crystal by name; two
      // positions holding the same name therefore match the same channels.
      const std::string& name = Instrument().ScalCrystalNames(crystal, spec);
      for (int i = 1; i <= sample.LastElm; ++i)
        if (SameText(sample.Symbol[i], symbol) && SameText(sample.Xray[i], xray) &&
            sample.Motor[i] == motor && SameText(sample.Crystal[i], name))
          return static_cast<int16_t>(i);
      return 0;
    }
    // The crystal argument plays no part for a fixed spectrometer; motor 0, symbol and line
    // decide.
    for (int i = 1; i <= sample.LastElm; ++i)
      if (sample.Motor[i] == 0 && SameText(sample.Symbol[i], symbol) &&
          SameText(sample.Xray[i], xray))
        return static_cast<int16_t>(i);
    // Nothing is returned after this call, so Warn must leave by throwing.
    Warn("IPOS12",
         "Could not match fixed symbol and xray (" + symbol + " " + xray + ") to channel number");
  });
}

}  // namespace orvane
