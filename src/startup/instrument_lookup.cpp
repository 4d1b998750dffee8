// Lookups in the spectrometer and motor tables.

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "startup/instrument.h"
#include "startup/settings.h"

namespace orvane {

int16_t MiscGetCrystalIndex(int16_t spec, const std::string& crystal) {
  return Trap("MiscGetCrystalIndex", [&]() -> int16_t {
    const SettingsState& s = Settings();
    if (spec <= 0 || spec > s.NumberOfFixedSpecs + s.NumberOfTunableSpecs)
      Warn("MiscGetCrystalIndex", "Invalid scaler number");
    const InstrumentState& t = Instrument();
    int16_t found = 0;
    // The later of two equal names wins.
    for (int c = 1; c <= t.ScalNumberOfCrystals[spec]; ++c)
      if (SameText(t.ScalCrystalNames(c, spec), crystal)) found = static_cast<int16_t>(c);
    return found;
  });
}

Flag MiscMotorInBounds(int16_t motor, float position) {
  return Trap("MiscMotorInBounds", [&]() -> Flag {
    if (motor == 0) return kTrue;
    const SettingsState& s = Settings();
    if (motor < 0 || motor > s.NumberOfTunableSpecs + s.NumberOfStageMotors)
      Warn("MiscMotorInBounds", "Invalid motor number");
    const InstrumentState& t = Instrument();
    return ToFlag(t.MotLoLimit[motor] <= position && position <= t.MotHiLimit[motor]);
  });
}

int16_t IPOS12(const std::string& symbol, int16_t line, int16_t motor, int16_t crystal,
               const SampleRecord& sample) {
  return Trap("IPOS12", [&]() -> int16_t {
    const std::string& xray = Tables().XraySymbols[line];
    if (motor != 0) {
      const int spec = Settings().NumberOfFixedSpecs + motor;
      const std::string& name = Instrument().ScalCrystalNames(crystal, spec);
      for (int i = 1; i <= sample.LastElm; ++i)
        if (SameText(sample.Symbol[i], symbol) && SameText(sample.Xray[i], xray) &&
            sample.Motor[i] == motor && SameText(sample.Crystal[i], name))
          return static_cast<int16_t>(i);
      return 0;
    }
    for (int i = 1; i <= sample.LastElm; ++i)
      if (sample.Motor[i] == 0 && SameText(sample.Symbol[i], symbol) &&
          SameText(sample.Xray[i], xray))
        return static_cast<int16_t>(i);
    Warn("IPOS12",
         "Could not match fixed symbol and xray (" + symbol + " " + xray + ") to channel number");
  });
}

}  // namespace orvane
