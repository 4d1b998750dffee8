/*
 * Holds, for the columns of the run and standard databases, the values a stored record may have,
 * and words the messages for values that break them. BuildTable fills the named ranges, several of
 * them from the limits of the settings-file keys; ValueRangeRows copies those into one list and
 * lets AppendColumnRows add the remaining columns. RowsByTable groups that list by file and table,
 * and FindColumnRange hashes it for lookup by name. Each stage is a function-local static built on
 * first use from the stage before, and the later ones keep pointers into the list, so the list
 * must not change once built.
 */
#include "startup/value_ranges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "common/constants.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/model_names.h"
#include "common/numtext.h"
#include "startup/settings_keys.h"

namespace orvane {

namespace {

// Serves as the mark for an open end as well as a bound: RangeText and OutsideText compare lo and
// hi with it for equality to choose their wording. A row with no upper or lower limit must
// therefore hold exactly this value or its negative, not infinity or some other large number.
constexpr float kNoLimit = std::numeric_limits<float>::max();
// 1 January 1900 and the end of 31 December 9999 as day numbers.
constexpr float kFirstDay = 2, kLastDay = 2958466;

// The range the settings file accepts for a key.
std::pair<float, float> KeyRange(const char* key) {
  // Only keys whose check is a range are found. A key that is renamed in the settings table, or
  // given another kind of check there, ends up in the Fail branch the first time the ranges are
  // built.
  const IniKey* k = RangedSettingsKey(key);
  // The lines below dereference k, so this relies on Fail not returning.
  if (k == nullptr) Fail("ValueRanges", std::string("No range for ") + key);
  // The key's limits are doubles and are narrowed here because HoldsWithoutZero compares in 32-bit
  // floats. A limit of .1 and a stored 32-bit .1 then become the same number, and a value exactly
  // at the limit is accepted.
  return {static_cast<float>(k->lo), static_cast<float>(k->hi)};
}

// Makes a row whose two ends are both inclusive, with the limits the settings file holds the same
// quantity to, so that changing a key's range changes the column's too. The column and the key may
// be spelled differently, as with column TakeOffs and key Takeoff. The note is shown only when
// zeroAllowed is set, so it can be empty otherwise.
ColumnRange FromKey(const char* table, const char* column, const char* key, bool zeroAllowed,
                    const char* note, const char* source) {
  const auto [lo, hi] = KeyRange(key);
  return {table, column, lo, hi, false, zeroAllowed, note, source};
}

// Fills the ranges other code asks for by member name. Fields that the braces do not set, such as
// file, kind and analysedOnly, are assigned further down, after the rows they belong to; a row
// assigned again after that point would lose them.
ValueRangeTable BuildTable() {
  ValueRangeTable t{};
  // The settings file's defaults are the writer's ranges for a run's
  // conditions and beam readings.
  t.NominalBeam = FromKey("Run", "Nominalbeam", "BeamCurrent", true, "0 for no beam normalisation",
                          "the nominal beam of a run description: BeamCurrent of the settings "
                          "file, in nA after the Faraday factor; 0, which the program's run "
                          "writer stores when none is set, normalises no counts to a beam");
  // The zero exemption matters only where the key's own lower limit is above 0; it lets a stored 0
  // stand apart from the range instead of stretching the range down to it.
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
  // A channel's own beam energy follows the same limits and the same meaning of 0 as its sample's,
  // so the finished sample row is copied and only its table and column are renamed. The copy has
  // to come after KiloVolts is filled; the take-off below works the same way.
  t.KilovoltsArray = t.KiloVolts;
  t.KilovoltsArray.table = "Element";
  t.KilovoltsArray.column = "KilovoltsArray";
  t.TakeoffArray = t.TakeOffs;
  t.TakeoffArray.table = "Element";
  t.TakeoffArray.column = "TakeoffArray";
  // A run description gives positions above 0 within the spectrometer's
  // travel (the sample reader holds a position other than 0 to its
  // spectrometer's); a stored 0 is kept, as records made in the program
  // before a channel is peaked hold it.
  const char* const position =
      "a spectrometer position is not below 0 and, when not 0, within its spectrometer's travel";
  // The lower end is inclusive, so a stored 0 already lies in the range and zeroAllowed stays
  // false. The upper end is open because the travel differs between spectrometers and cannot be
  // given by one number for the column.
  t.OnPeak = {"Element", "OnPeak", 0, kNoLimit, false, false, "", position};
  t.HiPeak = {"Element", "HiPeak", 0, kNoLimit, false, false, "", position};
  t.LoPeak = {"Element", "LoPeak", 0, kNoLimit, false, false, "", position};
  t.OnPeak.analysedOnly = t.HiPeak.analysedOnly = t.LoPeak.analysedOnly = true;
  // The limits are in seconds: 1e-7 is .1 microsecond and 1e-5 is 10 microseconds. As the lower
  // limit is above 0, a stored 0 needs the exemption to count as no dead time.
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
  // Shares its table and column name with Percent but describes the sum over a standard's
  // elements. A lookup by name gives Percent, which comes first in the list, so this row is
  // reached through its member or by walking the rows. It has no lower limit, and its message
  // reads as above 105.
  t.PercentSum = {"Element", "Percent", -kNoLimit, 105, false, false, "",
                  "the analysed totals of real standards, which reach about 103 %"};
  // Both are columns of the standard database. Table Element exists in the run file as well, so
  // without this they would be listed among the run's columns and not be found for a standard.
  t.Percent.file = t.PercentSum.file = StoredIn::StandardDatabase;
  // The stored nominal beam is in Faraday units: its reader holds it to the
  // range once the factor is read.
  t.NominalBeam.analysedOnly = true;
  // Held by their readers, which name the place (the Run, the sample row).
  t.FaradayFactor.analysedOnly = t.DeadtimeCorrectionType.analysedOnly = t.Types.analysedOnly = true;
  t.DeadTime.analysedOnly = t.ElmOffPeakCorrectionType.analysedOnly = true;
  // The braces and FromKey leave the kind at its default, so code columns have to be marked as
  // whole numbers separately.
  t.Types.kind = t.DeadtimeCorrectionType.kind = t.ElmOffPeakCorrectionType.kind =
      ValueKind::Whole;
  return t;
}


// A row of a column that holds any value of its kind: a 16-bit or 32-bit
// whole number, a 32-bit number, a text.
constexpr float kInt16Lo = -32768, kInt16Hi = 32767;
// A 32-bit float cannot hold 2147483647 and rounds it to 2147483648. That suits the check, which
// narrows the stored value in the same way: the largest 32-bit integer also becomes 2147483648 and
// is still at or below the limit.
constexpr float kInt32Lo = -2147483648.0f, kInt32Hi = 2147483647.0f;

// With no limits given, the row accepts the whole span of a 16-bit integer, so it states the kind
// of the column and no narrower rule. The kind is set after the braces because they stop at
// source.
ColumnRange Whole(const char* table, const char* column, float lo = kInt16Lo,
                  float hi = kInt16Hi, const char* source = "a whole number") {
  ColumnRange r{table, column, lo, hi, false, false, "", source};
  r.kind = ValueKind::Whole;
  return r;
}
ColumnRange Long(const char* table, const char* column) {
  return Whole(table, column, kInt32Lo, kInt32Hi, "a 32-bit whole number");
}
// With the default limits every finite 32-bit number is accepted; NaN and the infinities still
// fail in HoldsWithoutZero.
ColumnRange Number(const char* table, const char* column, float lo = -kNoLimit,
                   float hi = kNoLimit, const char* source = "any number") {
  return {table, column, lo, hi, false, false, "", source};
}
// Excludes the limit itself: with lo 0, a stored 0 is refused unless the caller also sets
// zeroAllowed, as the rows for gains and count times do.
ColumnRange Above(const char* table, const char* column, float lo, const char* source) {
  return {table, column, lo, kNoLimit, true, false, "", source};
}
// The numeric limits are left fully open because they mean nothing for a text. Of the row builders
// here this is the only one that permits Null.
ColumnRange Text(const char* table, const char* column) {
  ColumnRange r{table, column, -kNoLimit, kNoLimit, false, false, "", "a text (Null reads as empty)"};
  r.kind = ValueKind::Text;
  r.nullAllowed = true;
  return r;
}
// Day numbers are compared as 32-bit floats, which near the last day are .25 apart. One minute
// before midnight on 31 December 9999, about 2958465.9993, rounds to 2958466, so the upper limit
// has to be that inclusive value for the last evening to pass.
ColumnRange Day(const char* table, const char* column, const char* source) {
  ColumnRange r{table, column, kFirstDay, kLastDay, false, false, "", source};
  r.kind = ValueKind::Date;
  return r;
}
// Takes the row by value and returns the changed copy, so it can wrap any builder below without
// touching a shared row. The file is part of every lookup, which keeps a standard's Element
// columns apart from the run's columns of the same name.
ColumnRange InStandards(ColumnRange r) {
  r.file = StoredIn::StandardDatabase;
  return r;
}
ColumnRange WhenAnalysed(ColumnRange r) {
  r.analysedOnly = true;
  return r;
}

// Flags take the full 16-bit span, since a true flag may be stored as -1 as well as 1.
constexpr const char* kFlag = "a flag (0 off, any other value on)";
// A code no correction reads a model by is only whole.
constexpr const char* kCode = "a correction's selection code, whole";

// A correction's selection: one of the codes of its caption table, as the
// selection dialogs offer and store them, held as the Run row is read,
// before any correction looks a model up by it.
ColumnRange Code(const char* column, const ModelNameTable& names, float hi = 0,
                 const char* source = "the codes of the correction's selection, as its dialog "
                                      "offers them") {
  // The limits come from the caption table itself, so adding a model there widens the column
  // without a change here. An hi of 0 means the table's last code, which is why an explicit upper
  // limit of 0 cannot be asked for.
  return Whole("Run", column, names.First(), hi != 0 ? hi : names.Last(), source);
}
constexpr const char* kRowKey =
    "the RowOrder of a row of table Sample (its reader holds it to the sample rows)";

// The rows of the columns read whose range is their kind's or that no
// other part of the program names, table by table in schema order.
void AppendColumnRows(const ValueRangeTable& t, std::vector<ColumnRange>& rows) {
  // The rows added here follow the named ones in the list. Where a column appears twice the
  // earlier row wins a lookup by name, so a row added here cannot replace a named range.
  const auto flag = [](const char* table, const char* column) {
    return Whole(table, column, kInt16Lo, kInt16Hi, kFlag);
  };
  const auto add = [&](ColumnRange r) { rows.push_back(r); };
  const auto flags = [&](const char* table, std::initializer_list<const char*> columns) {
    for (const char* c : columns) add(flag(table, c));
  };
  // Run.
  add(Code("IABS", AbsorptionNames));
  add(Code("IZED", StoppingPowerNames));
  add(Code("IBSC", BackscatterCoefficientNames));
  add(Code("IMIP", IonizationPotentialNames));
  add(Code("IPHI", PhiEquationNames));
  add(Code("IFLU", FluorescenceNames));
  add(Code("MACTypeFlag", MACTableNames));
  // One code beyond the caption table is accepted: with a last method of 4 the upper limit becomes
  // 5. It is derived from the table, but the numbers in the source text are written out and need
  // changing with it.
  add(Code("CorrectionFlag", CorrectionMethodNames, CorrectionMethodNames.Last() + 1,
           "the correction methods (0 ZAF to 4), and 5, run as ZAF or phi-rho-z"));
  add(Whole("Run", "EmpiricalAlphaFlag", kInt16Lo, kInt16Hi, kCode));
  add(Number("Run", "FaradayCountTime", 0, kNoLimit, "a count time, 0 or above"));
  add(Number("Run", "AutomateConfirmDelay", 0, kNoLimit, "a delay in seconds, 0 or above"));
  flags("Run", {"AcquisitionOrderFlag", "AcquisitionMotionFlag", "ReturnToOnPeakFlag",
                "SpecBacklashFlag", "StageStdBacklashFlag", "StageUnkBacklashFlag",
                "StageWavBacklashFlag", "PeakCenterMethodFlag", "PeakCenterPreScanFlag",
                "SyncSpecMotionBeamBlankFlag", "StdUnkMeasureFaradayFlag",
                "WavescanMeasureFaradayFlag", "AbsorbedCurrentMeasureFlag", "DefaultBlankBeamFlag",
                "AutoAnalyzeFlag", "UseAutomatedPHAControlFlag", "AcquireEDSWeightPercentsFlag",
                "PeakOnAssignedStandardsFlag", "UseQuickStandardsFlag", "UseMACFlag", "UseAPFFlag",
                "UseVolElFlag", "UseMANAbsFlag", "UseInterfFlag", "UseDetailedFlag",
                "UseDriftFlag", "UseOffPeakElementsForMANFlag", "UseMANOnOffPeakElementsFlag",
                "UseBeamDriftCorrectionFlag", "UseDeadtimeCorrectionFlag", "UseAutoFocusFlag",
                "AutomateNewSampleBasisFlag", "LoadStdDataFromFileSetupFlag",
                "UseAutomaticFormatForResultsFlag", "PrintAnalyzedAndSpecifiedOnSameLineFlag",
                "CalculateElectronandXrayRanges", "UseOxygenFromHalogensCorrection",
                "UseAlternatingOnAndOffPeakAcquisition", "UseChargeBalanceCalculation",
                "UseZeroPointCalibrationCurveFlag", "UseBeamDeflection",
                "UseAggregateIntensitiesFlag"});
  add(Whole("Run", "StandardPointsToAcquire"));
  {
    // Starts from the sample's take-off row to keep its limits, then withdraws the exemption for
    // 0: a sample's 0 refers to the default, while this column is the default and has nothing
    // further to refer to. The note copied along does no harm, as it is printed only when
    // zeroAllowed is set.
    ColumnRange r = t.TakeOffs;
    r.table = "Run", r.column = "DefaultTakeOff", r.zeroAllowed = false;
    r.source = "Takeoff of the settings file: the take-off of every standard read from the "
               "standard database";
    add(r);
    // Assigning the whole row replaces the fields changed for the take-off, so table, column and
    // zeroAllowed have to be set again.
    r = t.KiloVolts;
    r.table = "Run", r.column = "DefaultKiloVolts", r.zeroAllowed = false;
    r.source = "KiloVolts of the settings file: the beam energy of every standard read from "
               "the standard database";
    add(r);
  }
  // Unlike the nominal beam, which uses the same key, this column gets no exemption for 0, so a 0
  // passes only if the key's own range includes it.
  add(FromKey("Run", "DefaultBeamCurrent", "BeamCurrent", false, "", "BeamCurrent of the settings file"));
  add(FromKey("Run", "DefaultBeamSize", "BeamSize", false, "", "BeamSize of the settings file"));
  add(Whole("Run", "AutoFocusStyle"));
  add(Whole("Run", "AutoFocusInterval"));
  add(Whole("Run", "ColumnConditionMethod"));
  add(Text("Run", "ColumnConditionString"));
  add(Text("Run", "FaradayCurrentUnits"));
  add(Whole("Run", "UseAutomaticFormatForResultsType"));
  add(Whole("Run", "UseAPFOption"));
  add(Whole("Run", "NumberofFixedSpecs", 0, kInt16Hi, "a number of spectrometers, 0 or above"));
  add(Whole("Run", "NumberofTunableSpecs", 0, kInt16Hi, "a number of spectrometers, 0 or above"));
  add(Whole("Run", "ExcelMethodOption"));
  // The upper limit is widened to the largest 16-bit integer so that a run with a higher code can
  // still be read, while the lower one stays the first code of the caption table. Holding it to
  // the table's last code would refuse such runs.
  add(Code("IBKS", BackscatterNames, kInt16Hi,
           "the backscatter corrections (0 to 9); a later program's higher code is its "
           "electron-fraction model 4"));
  add(Whole("Run", "IZAF", kInt16Lo, kInt16Hi, kCode));
  add(Whole("Run", "IELC", kInt16Lo, kInt16Hi, kFlag));

  // Sample.
  add(Whole("Sample", "RowOrder", kInt16Lo, kInt16Hi,
            "a sample row (the sample list holds it to the sample rows 1 to 2000)"));
  add(Whole("Sample", "Numbers"));
  add(Whole("Sample", "Sets"));
  add(Whole("Sample", "SetupNumbers"));
  add(Text("Sample", "Names"));
  add(Text("Sample", "FileSetupNames"));
  add(Text("Sample", "Descriptions"));
  // Beam current and beam size both follow their settings keys, but only the current may also be
  // 0, as the absence of a reading is stored that way.
  add(FromKey("Sample", "BeamCurrents", "BeamCurrent", true, "0 where none was recorded",
              "BeamCurrent of the settings file, as a run description gives it; 0 in records "
              "made before any beam was read"));
  add(FromKey("Sample", "BeamSizes", "BeamSize", false, "",
              "BeamSize of the settings file, as a run description gives it"));
  // Any whole number is accepted because only 1 has a meaning of its own; every other value falls
  // under elemental.
  add(Whole("Sample", "OxideOrElementals", kInt16Lo, kInt16Hi, "1 oxide, any other elemental"));
  flags("Sample", {"DisplayAsOxideFlags", "AtomicPercentFlags", "MineralFlags",
                   "DetectionLimitsFlags", "EDSWeightPercentsFlags", "EDSWeightPercentsUseFlags",
                   "BeamDeflectionFlags", "CombinedConditionsFlag", "IntegratedIntensitiesUseFlags",
                   "DifferenceElementFlags", "StoichiometryElementFlags", "FormulaElementFlags",
                   "RelativeElementFlags"});
  for (const char* c : {"FormulaElements", "DifferenceElements", "StoichiometryElements",
                        "RelativeElements", "RelativeToElements", "ColumnConditionStrings"})
    add(Text("Sample", c));
  for (const char* c : {"FormulaRatios", "StoichiometryRatios", "RelativeRatios", "Magnification",
                        "BeamCenterX", "BeamCenterY", "BeamCenterZ", "BeamCenterW"})
    add(Number("Sample", c));
  add(Number("Sample", "BeamXSize", 0, kNoLimit, "a beam size, 0 or above"));
  add(Number("Sample", "BeamYSize", 0, kNoLimit, "a beam size, 0 or above"));
  add(Whole("Sample", "FiducialSetNumbers"));
  add(Whole("Sample", "FileSetupNumbers"));
  add(Whole("Sample", "VolatileAcquisitionTypes"));
  add(Whole("Sample", "ColumnConditionMethods"));
  add(Whole("Sample", "WavescanAcquisitionTypes"));

  // Line.
  add(Whole("Line", "LineToRow", kInt16Lo, kInt16Hi, kRowKey));
  // The limit follows MAXROW, but the number in the source text is typed in. Changing the constant
  // means changing the text here and in the matching rows of Count and EDS. The same holds for
  // MAXCHAN and the channel orders.
  add(Whole("Line", "LineOrder", 1, MAXROW, "a data line's order, 1 to 50"));
  add(Whole("Line", "Number"));
  add(Whole("Line", "Status", kInt16Lo, kInt16Hi, "0 a bad line, any other value a good one"));
  {
    // The high off-peak beam reading obeys the same rule as the on-peak one. Only the column is
    // renamed, as the table is already Line.
    ColumnRange r = t.OnBeamCount;
    r.column = "HiBeamCount";
    add(r);
  }
  add(Day("Line", "DateTime", "a date of 1900 to 9999, as a run description gives it"));
  for (const char* c : {"StageX", "StageY", "StageZ", "StageW"}) add(Number("Line", c));

  // Element.
  add(Whole("Element", "ElementToRow", kInt16Lo, kInt16Hi, kRowKey));
  add(Whole("Element", "ElementOrder", 1, MAXCHAN, "a channel's order, 1 to 40"));
  add(Whole("Element", "Motor", kInt16Lo, kInt16Hi,
            "a spectrometer of the settings file (the channel rules hold it)"));
  add(Whole("Element", "Order"));
  for (const char* c : {"Symbol", "Xray", "Crystal", "ColumnConditionStringArray",
                        "DetectorSlitSize", "DetectorSlitPosition", "DetectorMode"})
    add(Text("Element", c));
  {
    // Negative spacings are refused while 0 is let through as a separate case. Written this way
    // instead of as 0 or above, the message still tells the reader that a real spacing is above 0,
    // followed by what a 0 stands for.
    ColumnRange r = Above("Element", "2d", 0,
                          "a crystal's 2d spacing is above 0; 0 where none is known, when the "
                          "stored position stands");
    r.zeroAllowed = true;
    r.note = "0 for none known";
    add(WhenAnalysed(r));
  }
  add(Number("Element", "K"));
  add(Whole("Element", "NumCat", 0, kInt16Hi, "a number of cations, 0 or above"));
  add(Whole("Element", "NumOxd", 0, kInt16Hi, "a number of oxygens, 0 or above"));
  add(Whole("Element", "StdAssign"));
  add(Whole("Element", "BackgroundType"));
  add(Number("Element", "ElmPercent"));
  for (const char* c : {"BackgroundExponentialBase", "BackgroundSlopeHighCoefficient",
                        "BackgroundSlopeLowCoefficient", "BackgroundPolynomialCoefficient1",
                        "BackgroundPolynomialCoefficient2", "BackgroundPolynomialCoefficient3",
                        "IntegratedIntensitiesInitialStepSize",
                        "IntegratedIntensitiesMinimumStepSize", "SpecifiedAreaPeakFactor"})
    add(Number("Element", c));
  // The limits are inclusive and the charge is not marked as whole, so a fractional charge such as
  // 2.5 is accepted.
  add(Number("Element", "AtomicCharge", -10, 10,
             "an ionic charge, -10 to 10, as CHARGES.DAT gives them to the records made"));
  const char* const pha = "a pulse-height setting, 0 or above, as a run description gives it";
  add(WhenAnalysed(Number("Element", "BaseLine", 0, kNoLimit, pha)));
  add(WhenAnalysed(Number("Element", "Window", 0, kNoLimit, pha)));
  {
    // Has the same shape as the 2d row: the rule for a real gain excludes 0, and the exemption
    // admits the 0 of a channel without pulse-height settings. The base line, window and bias need
    // no exemption because 0 lies inside their range.
    ColumnRange r = Above("Element", "Gain", 0,
                          "a gain is above 0, as a run description gives it; 0 where it gives "
                          "no pulse-height settings");
    r.zeroAllowed = true;
    r.note = "0 for none given";
    add(WhenAnalysed(r));
  }
  add(WhenAnalysed(Number("Element", "Bias", 0, kNoLimit, pha)));
  add(Whole("Element", "InteDiffMode"));
  add(Whole("Element", "VolatileCorrectionUnks"));
  flags("Element", {"EDSWeightPercentsElementFlag", "IntegratedIntensitiesUseIntegratedFlag",
                    "StdAssignsFlag", "DisableQuantFlag", "DisableAcqFlag"});
  add(Number("Element", "LastCountFactor", 0, kNoLimit, "a count factor, 0 (taken as 1) or above"));
  add(Whole("Element", "ColumnConditionMethodArray"));
  const char* const lastTime =
      "a count time is above 0, as a run description gives it; 0 before any is counted";
  // The last count times start at 0 and become positive once a peak is counted, so each gets the
  // open lower end together with the exemption. The wavescan, peaking and quick-scan times below
  // simply accept 0 as part of the range.
  for (const char* c : {"LastOnCountTime", "LastHiCountTime", "LastLoCountTime"}) {
    ColumnRange r = Above("Element", c, 0, lastTime);
    r.zeroAllowed = true;
    r.note = "0 before any is counted";
    add(WhenAnalysed(r));
  }
  for (const char* c : {"LastWaveCountTime", "LastPeakCountTime", "LastQuickCountTime"})
    add(Number("Element", c, 0, kNoLimit, "a count time, 0 or above"));
  add(Long("Element", "LastMaxCount"));
  {
    // Above supplies only the table and column here. Its open lower end and missing upper limit
    // are replaced by the settings key's inclusive range, so loExcluded has to be cleared as well,
    // or a beam exactly at the lower limit would be refused.
    ColumnRange r = Above("Element", "BeamCurrentArray", 0, "");
    const auto [lo, hi] = KeyRange("BeamCurrent");
    r.lo = lo, r.hi = hi, r.loExcluded = false;
    r.zeroAllowed = true;
    r.note = "0 where none was recorded";
    r.source = "BeamCurrent of the settings file, as a run description gives it";
    add(WhenAnalysed(r));
    const auto [slo, shi] = KeyRange("BeamSize");
    add(WhenAnalysed(Number("Element", "BeamSizeArray", slo, shi,
                            "BeamSize of the settings file, as a run description gives it")));
  }

  // Count.
  add(Whole("Count", "CountToRow", kInt16Lo, kInt16Hi, kRowKey));
  add(Whole("Count", "LineOrder", 1, MAXROW, "a data line's order, 1 to 50"));
  add(Whole("Count", "ElementOrder", 1, MAXCHAN, "a channel's order, 1 to 40"));
  add(Number("Count", "UnknownCountFactor", 0, kNoLimit, "a count factor, 0 (taken as 1) or above"));
  const char* const time =
      "a count time is above 0, as a run description gives it; 0 where none was counted";
  for (const char* c : {"OnCountTime", "HiCountTime", "LoCountTime"}) {
    // Has the same form as the last count times of Element, but without the analysedOnly mark.
    ColumnRange r = Above("Count", c, 0, time);
    r.zeroAllowed = true;
    r.note = "0 where none was counted";
    add(r);
  }
  {
    // Both table and column change here, because the reading per channel is stored in Count and
    // not in Line.
    ColumnRange r = t.OnBeamCount;
    r.table = "Count", r.column = "OnBeamCountsArray";
    add(r);
  }
  add(Long("Count", "UnknownMaxCount"));

  // MAN, Empirical and the interference columns of Element: their rows are
  // the assignments' (startup/assignment_ranges.cpp), whose readers hold
  // each range once they know what the value stands for. EmpValue has a row
  // for each list; the MACs', the wider, stands for the column here.
  const ColumnRange& apf = AssignmentRanges().EmpAPFValue;
  for (const ColumnRange& r : AssignmentRangeRows()) {
    // Two rows share this column and are told apart by their upper limits. Skipping the narrower
    // one leaves the wider as the only row found by name, so a value valid for either list is not
    // refused before its reader knows which list it belongs to.
    if (r.column == apf.column && r.hi == apf.hi) continue;
    add(WhenAnalysed(r));
  }

  // The other tables of a run: the kind of each value.
  for (const char* c : {"DigitizeToRow", "DigitizeOrder"}) add(Whole("Digitize", c));
  for (const char* c : {"StageX", "StageY", "StageZ", "StageW"}) add(Number("Digitize", c));
  for (const char* c : {"CurSymbol", "CurXray", "CurCrystal", "CurDetectorSlitSize",
                        "CurDetectorSlitPosition", "CurDetectorMode"})
    add(Text("Current", c));
  for (const char* c : {"CurMotor", "CurOrderNumber", "CurStdBackgroundType",
                        "CurUnkBackgroundType", "CurInteDiffMode", "CurWaveScanPoint",
                        "CurPeakScanPoint", "CurEDSWeightPercentsElementFlag",
                        "CurIntegratedIntensitiesUseIntegratedFlag"})
    add(Whole("Current", c));
  add(Long("Current", "CurUnknownMaxCount"));
  for (const char* c :
       {"CurOnCountTime", "CurHiCountTime", "CurLoCountTime", "CurPeakCountTime",
        "CurWaveCountTime", "CurQuickCountTime", "CurUnknownCountFactor", "CurOnPeak",
        "CurHiPeak", "CurLoPeak", "CurDeadTime", "CurBaseline", "CurWindow", "CurGain", "CurBias",
        "CurWaveScanHiPeak", "CurWaveScanLoPeak", "CurPeakScanHiPeak", "CurPeakScanLoPeak",
        "CurPeakingStartSize", "CurPeakingStopSize", "CurMinimumPeakToBackground",
        "CurMinimumPeakCount", "CurMaximumPeakAttempt", "CurIntegratedIntensitiesInitialStepSize",
        "CurIntegratedIntensitiesMinimumStepSize"})
    add(Number("Current", c));
  add(Whole("Motor", "MotNumber"));
  for (const char* c : {"MotHiLimit", "MotLoLimit", "MotUnitsToAngstromMicron"})
    add(Number("Motor", c));
  for (const char* c : {"FidSetNumber", "FidPointNumber"}) add(Whole("Fiducial", c));
  for (const char* c : {"FidXPosition", "FidYPosition", "FidZPosition", "FidWPosition"})
    add(Number("Fiducial", c));
  add(Text("Fiducial", "FidDescription"));
  add(Whole("EDS", "EDSToRow", kInt16Lo, kInt16Hi, kRowKey));
  add(Whole("EDS", "LineOrder", 1, MAXROW, "a data line's order, 1 to 50"));
  add(Whole("EDS", "ElementOrder", 1, MAXCHAN, "a channel's order, 1 to 40"));
  add(Number("EDS", "WeightPercent"));
  add(Whole("Standard", "StandardNumber"));
  add(Text("Standard", "StandardName"));
  for (const char* c : {"VolatileToRow", "VolatileLineOrder", "VolatileElementOrder",
                        "VolatileOrder"})
    add(Whole("Volatile", c));
  for (const char* c : {"VolatileOnCount", "VolatileOnTime"}) add(Number("Volatile", c));
  {
    // Keeps the date kind but opens both ends, so any finite day number passes. The wording for
    // days of 1900 to 9999 is chosen only when the limits are exactly kFirstDay and kLastDay, so
    // this row is described as any number instead.
    ColumnRange r = Day("Volatile", "VolatileDateTime", "a day number");
    r.lo = -kNoLimit, r.hi = kNoLimit;
    add(r);
  }
  for (const char* c : {"MulToRow", "MulOrder", "MultipleSetupNumbers"}) add(Whole("Multiple", c));
  // The integrated intensities are listed with the keys because they too are stored as whole
  // numbers; the 16-bit default limits apply to them as well.
  for (const char* c : {"InteToRow", "InteLineOrder", "InteElementOrder", "InteInteOrder",
                        "InteIntensities"})
    add(Whole("Inte", c));
  for (const char* c : {"IntePositions", "InteCountTimes"}) add(Number("Inte", c));
  for (const char* c : {"CoeMode", "CoeMotor", "CoeCrystal"}) add(Whole("Coefficient", c));
  for (const char* c : {"CoeCoefficient1", "CoeCoefficient2", "CoeCoefficient3"})
    add(Number("Coefficient", c));
  for (const char* c : {"VirElement", "VirXray", "VirMotor", "VirCrystal", "VirStandard",
                        "VirFitElement1", "VirFitElement2", "VirFitStandard1", "VirFitStandard2"})
    add(Whole("Virtual", c));
  for (const char* c : {"VirTakeoff", "VirKilovolts", "VirFitIntensity1", "VirFitintensity2",
                        "VirKRatio", "VirFitKRatio1", "VirFitKRatio2", "VirIntensity"})
    add(Number("Virtual", c));
  for (const char* c : {"CryMotor", "CryIndex"}) add(Whole("Crystal", c));
  add(Text("Crystal", "CryName"));
  for (const char* c : {"Type"}) add(Whole("Alpha", c));
  for (const char* c : {"Emitter", "Xray"}) add(Text("Alpha", c));
  for (const char* c : {"TakeOff", "KiloVolts"}) add(Number("Alpha", c));

  // The standard database.
  add(InStandards(Whole("Standard", "Numbers", 1, 32000, "a standard's number, 1 to 32000")));
  add(InStandards(Text("Standard", "Names")));
  add(InStandards(Text("Standard", "Descriptions")));
  add(InStandards(Whole("Standard", "DisplayAsOxideFlags", kInt16Lo, kInt16Hi, kFlag)));
  add(InStandards(Whole("Element", "Number", 1, 32000,
                        "the number of the standard the element belongs to, whole")));
  add(InStandards(Text("Element", "Symbol")));
  add(InStandards(Whole("Element", "NumCat", 0, kInt16Hi, "a number of cations, 0 or above")));
  add(InStandards(Whole("Element", "NumOxd", 0, kInt16Hi, "a number of oxygens, 0 or above")));
}

// Columns that are known but deliberately not read, each with the reason. Listing them lets a
// caller tell such a column from one that is simply unknown, since FindColumnRange returns nullptr
// for both. A table needs only an entry here to be known: SamSetup has no ranges at all.
const UnreadColumn kUnreadColumns[] = {
    {"Run", "AcquireEDSWeightPercentsUseFlag", "an acquisition setting no tool uses"},
    {"Count", "HiBeamCountsArray", "the beam is normalised by the on-peak reading alone"},
    {"Alpha", "Absorber", "alpha factors are computed, never read back"},
    {"Alpha", "Constant", "alpha factors are computed, never read back"},
    {"Alpha", "Linear1", "alpha factors are computed, never read back"},
    {"Alpha", "Linear2", "alpha factors are computed, never read back"},
    {"Alpha", "Polynomial1", "alpha factors are computed, never read back"},
    {"Alpha", "Polynomial2", "alpha factors are computed, never read back"},
    {"Alpha", "Polynomial3", "alpha factors are computed, never read back"},
    {"SamSetup", "SetupRowOrder", "set-up rows are for acquisition"},
    {"SamSetup", "SetupRowDescription", "set-up rows are for acquisition"},
};

// Rules that tie rows together and so cannot be expressed as the range of one column. They are
// data handed out by ColumnRelations. Several columns are given in one text separated by commas,
// and in the rule for Count the two tables pair up with the two columns by position: LineOrder
// belongs to Line and ElementOrder to Element. Parts a rule does not use are empty texts.
const ColumnRelation kRelations[] = {
    {RelationKind::OneRow, "Run", "", "", "",
     "a run holds one Run row: a second one would leave which options are the run's unsaid"},
    {RelationKind::OneRowPerKey, "Sample", "RowOrder", "", "", "one sample per sample row"},
    {RelationKind::OneRowPerKey, "Element", "ElementToRow,ElementOrder", "", "",
     "one channel per element order of a sample row"},
    {RelationKind::OneRowPerKey, "Line", "LineToRow,LineOrder", "", "",
     "one data line per line order of a sample row, at orders 1 to its count"},
    {RelationKind::OneRowPerKey, "Count", "CountToRow,LineOrder,ElementOrder", "", "",
     "one row of counts per data line and analysed channel, every one present"},
    {RelationKind::KeyNamesARow, "Element", "ElementToRow", "Sample", "RowOrder",
     "a channel belongs to a sample row"},
    {RelationKind::KeyNamesARow, "Line", "LineToRow", "Sample", "RowOrder",
     "a data line belongs to a sample row"},
    {RelationKind::KeyNamesARow, "Count", "LineOrder,ElementOrder", "Line,Element",
     "LineOrder,ElementOrder", "counts belong to a data line and a channel of their sample"},
    {RelationKind::ZeroIsTheSamples, "Element", "KilovoltsArray", "Sample", "KiloVolts",
     "a channel's beam energy of 0 is its sample's"},
    {RelationKind::ZeroIsTheSamples, "Element", "TakeoffArray", "Sample", "TakeOffs",
     "a channel's take-off of 0 is its sample's"},
    {RelationKind::HeldByAChannel, "Element", "KilovoltsArray", "Sample", "KiloVolts",
     "a sample's own beam energy is that of one of its analysed channels, unless its "
     "conditions are combined"},
    {RelationKind::HeldByAChannel, "Element", "TakeoffArray", "Sample", "TakeOffs",
     "a sample's own take-off is that of one of its analysed channels, unless its conditions "
     "are combined"},
    {RelationKind::ChannelsInOrder, "Element", "Xray,ElementOrder", "", "",
     "every analysed channel comes before the specified elements"},
    {RelationKind::OneRowPerKey, "Standard", "Numbers", "", "", "one standard per number",
     StoredIn::StandardDatabase},
    {RelationKind::KeyNamesARow, "Element", "Number", "Standard", "Numbers",
     "an element belongs to the standard of its number", StoredIn::StandardDatabase},
    {RelationKind::OneRowPerKey, "Element", "Number,Symbol", "", "",
     "one percent per element of a standard", StoredIn::StandardDatabase},
};

// Sizes are compared first because std::equal reads as many characters of b as a has. Only ASCII
// letters are folded, so other bytes must match exactly. FoldedKey has to treat the same letters
// as equal: if the two disagreed, a name that matches here could hash to another key and not be
// found.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

}  // namespace

// Tests the range alone; the exemption for a stored 0 is left to the caller, as the name says. The
// value is narrowed before comparing because a 32-bit .1 read into a double is about .1000000015,
// which would otherwise compare differently from the limits.
bool ColumnRange::HoldsWithoutZero(double value) const {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too. It also has to precede the cast, as converting a double such as 1e39 that a float cannot
  // represent is undefined.
  if (!(std::fabs(value) <= kNoLimit)) return false;
  const float v = static_cast<float>(value);
  return (loExcluded ? v > lo : v >= lo) && v <= hi;
}

// Chooses the wording from which ends are open. The order of the tests matters: a row open at both
// ends must be caught before the test of the upper end alone, or it would be described by its huge
// negative lower limit. The sample types read as 1 to 3, the summed percent as 105 or below, and a
// gain as above 0 with its note in brackets.
std::string ColumnRange::RangeText(bool withNote) const {
  std::string text;
  if (kind == ValueKind::Date && lo == kFirstDay && hi == kLastDay) {
    text = "a day of 1900 to 9999";
  } else if (hi == kNoLimit && lo == -kNoLimit) {
    text = "any number";
  } else if (hi == kNoLimit) {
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

// Phrases a refusal and does not test the value, so it is meant to be called only after the check
// has failed. The wording follows the end that was broken when only one is closed: a percent of
// 120 reads as outside 0 to 100, while a negative count reads as below 0.
std::string ColumnRange::OutsideText(const std::string& what, const std::string& shown,
                                     bool withNote) const {
  std::string text = what + " " + shown;
  if (kind == ValueKind::Date && lo == kFirstDay && hi == kLastDay) {
    text += " is not a day of 1900 to 9999";
  } else if (hi == kNoLimit) {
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
  // Built on the first call and kept for the rest of the run, so references to its members stay
  // valid. The limits come from the key table, not from values read from a settings file, so
  // reading the settings again does not make them out of date.
  static const ValueRangeTable table = BuildTable();
  return table;
}

std::span<const ColumnRange> ValueRangeRows() {
  static const std::vector<ColumnRange> rows = [] {
    const ValueRangeTable& t = ValueRanges();
    // The named ranges are copied in by hand: one added to ValueRangeTable but not here is missing
    // from every lookup by name. Percent must stay ahead of PercentSum, because the earlier row
    // wins. As these are copies, a pointer from a lookup is never the address of the member in
    // ValueRanges.
    std::vector<ColumnRange> all{
        t.NominalBeam,  t.FaradayFactor, t.DeadtimeCorrectionType, t.Types,   t.KiloVolts,
        t.TakeOffs,     t.KilovoltsArray, t.TakeoffArray,          t.OnPeak,  t.HiPeak,
        t.LoPeak,       t.DeadTime,      t.ElmOffPeakCorrectionType, t.OnBeamCount, t.OnCount,
        t.HiCount,      t.LoCount,       t.Percent,                t.PercentSum};
    AppendColumnRows(t, all);
    return all;
  }();
  return rows;
}

namespace {

// The rows and unread columns of each table, found by name.
struct TableRows {
  StoredIn file;
  // A view of the name in the first row met for the table, not a copy, so it depends on the static
  // rows staying in place.
  std::string_view table;
  // Points into the vector behind ValueRangeRows, in its order; the rows are not owned here.
  std::vector<const ColumnRange*> rows;
  std::vector<const UnreadColumn*> unread;
};

const std::vector<TableRows>& RowsByTable() {
  static const std::vector<TableRows> tables = [] {
    std::vector<TableRows> all;
    // Finds the group of a table or starts a new one. The reference it returns is good only until
    // the next call, since adding a group may move the vector, so it is used at once within the
    // same statement. The search is linear, which is fine for a list built once.
    const auto of = [&](StoredIn file, std::string_view table) -> TableRows& {
      for (TableRows& t : all)
        if (t.file == file && SameName(t.table, table)) return t;
      all.push_back({file, table, {}, {}});
      return all.back();
    };
    // The ranges go in before the unread columns, and each group keeps the order of the full list.
    for (const ColumnRange& r : ValueRangeRows()) of(r.file, r.table).rows.push_back(&r);
    for (const UnreadColumn& u : kUnreadColumns) of(u.file, u.table).unread.push_back(&u);
    return all;
  }();
  return tables;
}

// Both the file and the name must match, as a table name such as Element stands for different
// tables in the two databases. The result is nullptr for a table with neither ranges nor unread
// columns.
const TableRows* FindTable(StoredIn file, std::string_view table) {
  for (const TableRows& t : RowsByTable())
    if (t.file == file && SameName(t.table, table)) return &t;
  return nullptr;
}

}  // namespace

bool TableHasRows(StoredIn file, std::string_view table) {
  // Also true for a table that has only unread columns, because such a table gets a group of its
  // own.
  return FindTable(file, table) != nullptr;
}

namespace {

// A hash of a row's file, table and column with ASCII letters folded, so
// that a reader finds a column's row in one look (it asks for one per value
// of each row it reads) where names compare case-insensitively.
uint64_t FoldedKey(StoredIn file, std::string_view table, std::string_view column) {
  // The file takes part in the starting value, so equal table and column names in the two
  // databases get different keys. The key only narrows the search: different names may still share
  // one, and FindColumnRange compares the names afterwards.
  uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(file);
  const auto mix = [&h](std::string_view text) {
    for (const char c : text) {
      const unsigned char u = static_cast<unsigned char>(c);
      // Upper-case ASCII letters are folded to lower case here, whereas SameName folds to upper;
      // both leave all other bytes alone, so names equal there always get equal keys.
      h = (h ^ (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u)) * 1099511628211ull;
    }
    // Ends each text with a byte that ASCII names do not contain. Without it, table ab with column
    // c and table a with column bc would feed in the same characters and always collide.
    h = (h ^ 0xff) * 1099511628211ull;
  };
  mix(table);
  mix(column);
  return h;
}

}  // namespace

const ColumnRange* FindColumnRange(StoredIn file, std::string_view table,
                                   std::string_view column) {
  // A multimap is needed because one column may have several rows, as Percent does. It holds
  // pointers to the static rows, and the row returned can be kept for the rest of the run.
  static const std::unordered_multimap<uint64_t, const ColumnRange*> byKey = [] {
    std::unordered_multimap<uint64_t, const ColumnRange*> all;
    for (const TableRows& t : RowsByTable())
      for (const ColumnRange* r : t.rows) all.emplace(FoldedKey(t.file, t.table, r->column), r);
    return all;
  }();
  // The first row of the column, as the table lists them.
  const auto [first, last] = byKey.equal_range(FoldedKey(file, table, column));
  const ColumnRange* found = nullptr;
  // The order in which a multimap yields equal keys is not that of the list, so the row with the
  // lowest address is taken. All rows lie in one vector, which makes the lowest address the
  // earliest row; for a standard's Percent this gives 0 to 100 and not the row for the sum.
  for (auto it = first; it != last; ++it) {
    const ColumnRange* r = it->second;
    // The names are compared again because two different columns can hash to the same key.
    if (r->file == file && SameName(r->table, table) && SameName(r->column, column) &&
        (found == nullptr || r < found))
      found = r;
  }
  return found;
}

std::span<const UnreadColumn> UnreadColumns() { return kUnreadColumns; }

// Returns nullptr both for an unknown table and for a column that is not listed as unread,
// including one that is read. A caller that needs to tell these apart also has to ask
// FindColumnRange.
const UnreadColumn* FindUnreadColumn(StoredIn file, std::string_view table,
                                     std::string_view column) {
  const TableRows* t = FindTable(file, table);
  if (t == nullptr) return nullptr;
  for (const UnreadColumn* u : t->unread)
    if (SameName(u->column, column)) return u;
  return nullptr;
}

std::span<const ColumnRelation> ColumnRelations() { return kRelations; }

bool XrayCodeHolds(const std::string& xray) {
  // A specified element has no x-ray line, so an empty code is valid.
  if (xray.empty()) return true;
  const ElementTables& t = Tables();
  // The symbol table counts from 1, so MAXRAY itself is included.
  for (int i = 1; i <= MAXRAY; ++i) {
    if (SameText(t.XraySymbols[i], xray)) return true;
  }
  return false;
}

std::string XrayCodesText() {
  const ElementTables& t = Tables();
  std::string text = "an x-ray line of ";
  // Puts a comma after each code but the last two, the word or between those, and nothing after
  // the last. Three codes A, B and C come out as A, B or C.
  for (int i = 1; i <= MAXRAY; ++i) text += t.XraySymbols[i] + (i < MAXRAY - 1 ? ", " : i < MAXRAY ? " or " : "");
  return text + ", or none for a specified element";
}

// Composes and issues the warning for a value already found to be out of range; what happens to
// the record is up to the caller. A finite value is shown as a 32-bit number, so .1 does not
// appear with the extra digits of a double. NaN, the infinities and doubles too large for a float
// are put into words, which also avoids converting them.
void RefuseStoredValue(const char* procedure, const ColumnRange& range, const std::string& place,
                       double value, const std::string& file) {
  // A 32-bit column's value as the program holds it.
  const std::string shown = std::isnan(value) ? std::string("NaN")
                            : std::fabs(value) <= kNoLimit
                                ? NumTextPlain(static_cast<float>(value))
                                : std::string(value > 0 ? "infinity" : "minus infinity");
  // A percent of 120 gives the place, then Percent 120 is outside 0 to 100, then the table and
  // file in brackets. The place comes from the caller, as the range knows its column but not the
  // row.
  Warn(procedure, place + ": " + range.OutsideText(range.column, shown) + " (table " + range.table +
                      " in " + file + ")");
}

}  // namespace orvane

namespace orvane {

// The counterpart of RefuseStoredValue for a text column, which has a list of codes instead of
// limits. The caller passes the text to show, so it decides how an odd code appears, and the
// sentence continues with the list from XrayCodesText.
void RefuseStoredXray(const char* procedure, const std::string& place, const std::string& shown,
                      const std::string& file) {
  Warn(procedure, place + ": Xray " + shown + " is not " + XrayCodesText() +
                      " (table Element in " + file + ")");
}

}  // namespace orvane
