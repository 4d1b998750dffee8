#include "startup/value_ranges.h"

#include <cmath>
#include <limits>
#include <vector>

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "startup/settings_keys.h"

namespace orvane {

namespace {

constexpr float kNoLimit = std::numeric_limits<float>::max();

// The range the settings file accepts for a key.
std::pair<float, float> KeyRange(const char* key) {
  const IniKey* k = RangedSettingsKey(key);
  if (k == nullptr) Fail("ValueRanges", std::string("No range for ") + key);
  return {static_cast<float>(k->lo), static_cast<float>(k->hi)};
}

ColumnRange FromKey(const char* table, const char* column, const char* key, bool zeroAllowed,
                    const char* note, const char* source) {
  const auto [lo, hi] = KeyRange(key);
  return {table, column, lo, hi, false, zeroAllowed, note, source};
}

ValueRangeTable BuildTable() {
  ValueRangeTable t{};
  // The settings file's defaults are the writer's ranges for a run's
  // conditions and beam readings.
  t.NominalBeam = FromKey("Run", "Nominalbeam", "BeamCurrent", true, "0 for no beam normalisation",
                          "the nominal beam of a run description: BeamCurrent of the settings "
                          "file, in nA after the Faraday factor; 0, which the program's run "
                          "writer stores when none is set, normalises no counts to a beam");
  t.FaradayFactor = FromKey("Run", "FaradayCountsToCurrentFactor", "FaradayCountsToCurrentFactor",
                            true, "0 counts as 1",
                            "FaradayCountsToCurrentFactor of the settings file; 0 counts as 1");
  t.DeadtimeCorrectionType =
      FromKey("Run", "DeadtimeCorrectionType", "DeadtimeCorrectionType", true, "0 for none",
              "the code table of the dead-time corrections (1 normal, 2 precision) of the "
              "settings file; a stored 0 corrects nothing, as it always did");
  t.Types = {"Sample", "Types", 1, 3, false, false, "",
             "the code table of sample types (1 standard, 2 unknown, 3 wavescan), as the sample "
             "writer checks it"};
  t.KiloVolts = FromKey("Sample", "KiloVolts", "KiloVolts", true, "0 for the default",
                        "KiloVolts of the settings file; 0 stands for the default");
  t.TakeOffs = FromKey("Sample", "TakeOffs", "Takeoff", true, "0 for the default",
                       "Takeoff of the settings file; 0 stands for the default");
  t.KilovoltsArray = t.KiloVolts;
  t.KilovoltsArray.table = "Element";
  t.KilovoltsArray.column = "KilovoltsArray";
  t.TakeoffArray = t.TakeOffs;
  t.TakeoffArray.table = "Element";
  t.TakeoffArray.column = "TakeoffArray";
  // A run description gives positions above 0 within the spectrometer's
  // travel; a stored 0 is kept, as a channel whose spectrometer does not
  // move may hold it.
  const char* const position = "a spectrometer position is not below 0";
  t.OnPeak = {"Element", "OnPeak", 0, kNoLimit, false, false, "", position};
  t.HiPeak = {"Element", "HiPeak", 0, kNoLimit, false, false, "", position};
  t.LoPeak = {"Element", "LoPeak", 0, kNoLimit, false, false, "", position};
  t.DeadTime = {"Element", "DeadTime", 1e-7f, 1e-5f, false, true, "0 for none",
                "SCALERS.DAT's counter dead times, .1 to 10 microseconds (stored in seconds)"};
  t.ElmOffPeakCorrectionType = {"Element", "ElmOffPeakCorrectionType", 0, 7, false, false, "",
                                "the code table of off-peak corrections (0 linear to 7 polynomial)"};
  // A run description gives beams of .1 to 1000 nA (the settings file's
  // BeamCurrent); a stored reading is only held not below 0, as it is in
  // Faraday units when the factor is 0, and 0 (no reading) leaves the
  // line's counts as they are.
  t.OnBeamCount = {"Line", "OnBeamCount", 0, kNoLimit, false, false, "",
                   "a beam reading is not below 0 (0, no reading, normalises nothing)"};
  const char* const counts = "counts, and so count rates, are 0 or above";
  t.OnCount = {"Count", "OnCount", 0, kNoLimit, false, false, "", counts};
  t.HiCount = {"Count", "HiCount", 0, kNoLimit, false, false, "", counts};
  t.LoCount = {"Count", "LoCount", 0, kNoLimit, false, false, "", counts};
  t.Percent = {"Element", "Percent", 0, 100, false, false, "", "a weight percent is 0 to 100"};
  t.PercentSum = {"Element", "Percent", -kNoLimit, 105, false, false, "",
                  "the analysed totals of real standards, which reach about 103 %"};
  return t;
}

}  // namespace

bool ColumnRange::HoldsWithoutZero(double value) const {
  if (!(std::fabs(value) <= kNoLimit)) return false;
  const float v = static_cast<float>(value);
  return (loExcluded ? v > lo : v >= lo) && v <= hi;
}

std::string ColumnRange::RangeText(bool withNote) const {
  std::string text;
  if (hi == kNoLimit) {
    text = loExcluded ? "above " + NumTextPlain(lo) : NumTextPlain(lo) + " or above";
  } else if (lo == -kNoLimit) {
    text = NumTextPlain(hi) + " or below";
  } else if (loExcluded) {
    text = "above " + NumTextPlain(lo) + " and at most " + NumTextPlain(hi);
  } else {
    text = NumTextPlain(lo) + " to " + NumTextPlain(hi);
  }
  if (withNote && zeroAllowed) text += std::string(" (") + note + ")";
  return text;
}

std::string ColumnRange::OutsideText(const std::string& what, const std::string& shown,
                                     bool withNote) const {
  std::string text = what + " " + shown;
  if (hi == kNoLimit) {
    text += loExcluded ? " is not above " + NumTextPlain(lo) : " is below " + NumTextPlain(lo);
  } else if (lo == -kNoLimit) {
    text += " is above " + NumTextPlain(hi);
  } else if (loExcluded) {
    text += " is not above " + NumTextPlain(lo) + " and at most " + NumTextPlain(hi);
  } else {
    text += " is outside " + NumTextPlain(lo) + " to " + NumTextPlain(hi);
  }
  if (withNote && zeroAllowed) text += std::string(" (") + note + ")";
  return text;
}

const ValueRangeTable& ValueRanges() {
  static const ValueRangeTable table = BuildTable();
  return table;
}

std::span<const ColumnRange> ValueRangeRows() {
  static const std::vector<ColumnRange> rows = [] {
    const ValueRangeTable& t = ValueRanges();
    return std::vector<ColumnRange>{
        t.NominalBeam,  t.FaradayFactor, t.DeadtimeCorrectionType, t.Types,   t.KiloVolts,
        t.TakeOffs,     t.KilovoltsArray, t.TakeoffArray,          t.OnPeak,  t.HiPeak,
        t.LoPeak,       t.DeadTime,      t.ElmOffPeakCorrectionType, t.OnBeamCount, t.OnCount,
        t.HiCount,      t.LoCount,       t.Percent,                t.PercentSum};
  }();
  return rows;
}

bool XrayCodeHolds(const std::string& xray) {
  if (xray.empty()) return true;
  const ElementTables& t = Tables();
  for (int i = 1; i <= MAXRAY; ++i) {
    if (SameText(t.XraySymbols[i], xray)) return true;
  }
  return false;
}

std::string XrayCodesText() {
  const ElementTables& t = Tables();
  std::string text = "an x-ray line of ";
  for (int i = 1; i <= MAXRAY; ++i) text += t.XraySymbols[i] + (i < MAXRAY - 1 ? ", " : i < MAXRAY ? " or " : "");
  return text + ", or none for a specified element";
}

void RefuseStoredValue(const char* procedure, const ColumnRange& range, const std::string& place,
                       double value, const std::string& file) {
  // A 32-bit column's value as the program holds it.
  const std::string shown = std::isnan(value) ? std::string("NaN")
                            : std::fabs(value) <= kNoLimit
                                ? NumTextPlain(static_cast<float>(value))
                                : std::string(value > 0 ? "infinity" : "minus infinity");
  Warn(procedure, place + ": " + range.OutsideText(range.column, shown) + " (table " + range.table +
                      " in " + file + ")");
}

}  // namespace orvane

namespace orvane {

void RefuseStoredXray(const char* procedure, const std::string& place, const std::string& shown,
                      const std::string& file) {
  Warn(procedure, place + ": Xray " + shown + " is not " + XrayCodesText() +
                      " (table Element in " + file + ")");
}

}  // namespace orvane
