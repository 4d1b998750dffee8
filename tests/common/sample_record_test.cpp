/*
 * Checks how a sample record is emptied, copied and rebuilt from a patch. A helper first loads the
 * record with values unlike its initial ones, so a member that is skipped by a reset, a copy or a
 * patch shows up as a wrong value. A table of named predicates then states what should be found
 * after InitSample: most entries expect a reset value, some expect the old contents to survive.
 * The InitSample and InitElement tests run under a fixture that replaces the shared count defaults
 * and puts them back afterwards, because both functions take some reset values from there. The
 * copy and patch tests need no settings and rest on the record's own equality operator.
 */
#include "common/sample_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/error.h"
#include "common/sample_record_patch.h"
#include "record_checks.h"

namespace orvane {
namespace {

using test::All;
using test::Column;
using test::Dimensioned;
using Check = test::MemberCheck<SampleRecord>;

// Puts a value other than its initial one into every member of the record,
// as a loaded, prepared and corrected sample would hold.
void FillEveryMember(SampleRecord& s) {
  // A member added to the record needs a line here as well as an entry in kAfterInitSample. The
  // value chosen must differ both from that of a fresh record and from the one InitSample writes;
  // otherwise the reset and patch tests pass for that member without exercising it.
  s.Number = 12;
  s.Set = 3;
  s.Type = 1;
  s.Name = "Olivine";
  s.SetupNumber = 4;
  s.NumberofMultipleSetups = 2;
  // The array has to be given its size before it is subscripted, and subscripts start at 1, so
  // ReDim(2) allows [1] and [2]. InitSample leaves this array alone even though it sets
  // NumberofMultipleSetups to 0, so the count and the array length can disagree afterwards.
  s.MultipleSetupNumbers.ReDim(2);
  s.MultipleSetupNumbers[1] = 7;
  s.MultipleSetupNumbers[2] = 9;
  s.FileSetupName = "setup";
  s.FileSetupNumber = 5;
  s.VolatileAcquisitionType = 1;
  s.WavescanAcquisitionType = 2;
  s.TakeOff = 40;
  s.KiloVolts = 15;
  s.BeamCurrent = 20;
  // Zero is not the reset value here: InitSample leaves 1e-8 in BeamSize, while the per-channel
  // BeamSizeArray does go back to 0.
  s.BeamSize = 2;
  s.ColumnConditionMethod = 1;
  s.ColumnConditionString = "HV 15";
  s.CombinedConditionsFlag = kTrue;
  s.TakeOffArray.Fill(40);
  s.KiloVoltsArray.Fill(15);
  s.BeamCurrentArray.Fill(20);
  s.BeamSizeArray.Fill(2);
  s.ColumnConditionMethodArray.Fill(1);
  s.ColumnConditionStringArray.Fill("HV");

  s.Description = "Mantle olivine";
  s.OxideOrElemental = 1;
  s.DisplayAsOxideFlag = kTrue;
  s.AtomicPercentFlag = kTrue;
  s.DifferenceElementFlag = kTrue;
  s.DifferenceElement = "h";
  s.StoichiometryElementFlag = kTrue;
  s.StoichiometryElement = "c";
  s.StoichiometryRatio = 0.5f;
  s.RelativeElementFlag = kTrue;
  s.RelativeElement = "fe";
  s.RelativeToElement = "mg";
  s.RelativeRatio = 0.1f;
  s.FormulaElementFlag = kTrue;
  s.FormulaElement = "si";
  s.FormulaRatio = 1;
  s.MineralFlag = 1;
  s.DetectionLimitsFlag = kTrue;
  s.EDSWeightPercentsFlag = kTrue;
  s.EDSWeightPercentsUseFlag = kTrue;
  s.EDSWeightPercentsElementFlag.Fill(kTrue);
  // One written cell is enough, since the table only asks whether InitSample dropped the whole
  // array. Contrast the count arrays further down, which stay dimensioned and are checked cell by
  // cell.
  s.WeightPercent.ReDim(MAXROW, MAXCHAN);
  s.WeightPercent(1, 1) = 41.2f;
  // Of the three fiducial members only this number is reset to 0. The description and the
  // positions must still read "grid" and 3.5 after InitSample.
  s.FiducialSetNumber = 2;
  s.FidDescription = "grid";
  s.FidPositions.Fill(3.5f);

  s.LineNumber.Fill(101);
  s.LineStatus.Fill(kTrue);
  // The three beam members get close but different values, 19.9, 19.8 and 20.1, so that one being
  // written into another would break an equality check.
  s.OnBeamCount.Fill(19.9f);
  s.OnBeamCountsArray.Fill(19.8f);
  s.HiBeamCount.Fill(20.1f);
  s.DateTime.Fill(45000.5);
  s.StagePositions.Fill(1234.5f);

  s.Symbol.Fill("Si");
  s.Xray.Fill("ka");
  s.NumCat.Fill(1);
  s.NumOxd.Fill(2);
  s.ElmPercent.Fill(46.7f);
  s.ElmOffPeakCorrectionType.Fill(3);
  s.Motor.Fill(1);
  s.Order.Fill(1);
  s.Crystal.Fill("TAP");
  s.Crystal2d.Fill(25.745f);
  s.CrystalK.Fill(0.00218f);
  s.OnPeak.Fill(27700);
  s.HiPeak.Fill(28200);
  s.LoPeak.Fill(27200);
  s.StdAssign.Fill(14);
  s.StdAssignsFlag.Fill(kTrue);
  s.BackgroundType.Fill(1);
  s.DisableQuantFlag.Fill(kTrue);
  s.DisableAcqFlag.Fill(kTrue);
  s.BaseLine.Fill(0.5f);
  s.Window.Fill(4.5f);
  s.Gain.Fill(32);
  s.Bias.Fill(1320);
  s.InteDiffMode.Fill(1);
  s.DeadTime.Fill(2.8e-6f);
  s.DetectorSlitSize.Fill("300");
  s.DetectorSlitPosition.Fill("center");
  s.DetectorMode.Fill("integral");
  s.IntfElement.Fill("mg");
  s.IntfStd.Fill(15);
  s.VolatileCorrectionUnks.Fill(12);
  // This factor and LastCountFactor go back to 1 and not to 0, so filling them with 1 would hide a
  // missing reset.
  s.SpecifiedAreaPeakFactor.Fill(1.1f);
  s.LastCountFactor.Fill(2);
  // From here to LastQuickCountTime the reset values come from SampleCountDefaults() and are not
  // constants. With the fixture's settings 5000 becomes 99999 and the on-peak time of 30 becomes
  // 13.
  s.LastMaxCount.Fill(5000);
  s.LastOnCountTime.Fill(30);
  // The high and low times are filled with different numbers, 15 and 14, although both are reset
  // from the same setting, 6.5 under the fixture.
  s.LastHiCountTime.Fill(15);
  s.LastLoCountTime.Fill(14);
  s.LastWaveCountTime.Fill(3);
  s.LastPeakCountTime.Fill(4);
  s.LastQuickCountTime.Fill(0.1f);

  // Unlike LastCountFactor, which returns to 1, this factor returns to 0, and UnknownMaxCount
  // returns to 0 instead of the maximum count in the settings.
  s.UnknownCountFactor.Fill(2);
  s.UnknownMaxCount.Fill(777);
  // The list holds pointers because a braced list of the arrays themselves would hold copies, and
  // the sizes and values written in the loop would never reach the record.
  for (auto* a :
       {&s.OnCount, &s.HiCount, &s.LoCount, &s.OnCountTime, &s.HiCountTime, &s.LoCountTime}) {
    // These arrays must be dimensioned before InitElement can run on the record, since it
    // subscripts them by line and channel.
    a->ReDim(MAXROW, MAXCHAN);
    // All cells are filled, not just one, because InitSample keeps the arrays at MAXROW by MAXCHAN
    // and has to clear each cell. InitElement is also checked on every line of a channel and of
    // its neighbour.
    for (int l = 1; l <= MAXROW; ++l)
      for (int c = 1; c <= MAXCHAN; ++c) (*a)(l, c) = 250.0f;
  }

  s.LastElm = 3;
  s.LastChan = 4;
  s.Datarows = 5;
  s.GoodDatarows = 4;
  s.AllMANFlag = kTrue;
  s.AnyMANFlag = kTrue;
  s.AnyFixedFlag = kTrue;

  // CorData and BgdData have MAXCHAN1 columns, not MAXCHAN. InitSample must leave both their size
  // and their contents as they are, so the table looks for MAXCHAN1 columns and for 812.5 and 12.5
  // still in cell (1, 1).
  s.CorData.ReDim(MAXROW, MAXCHAN1);
  s.CorData(1, 1) = 812.5f;
  s.BgdData.ReDim(MAXROW, MAXCHAN1);
  s.BgdData(1, 1) = 12.5f;
  s.OnPeakOffsets.Fill(-3);
  s.XrayEnergies.Fill(1740);
  s.OxygenChannel = 4;
  s.AtomicWeights.Fill(28.086f);
  s.AtomicNumbers.Fill(14);
  s.XrayIndexes.Fill(1);
  s.OxideFormulas.Fill("SiO2");
  s.DisplaySymbols.Fill("Si");
  s.AtomicCharge.Fill(4);
  s.MANStdAssign.Fill(21);
  s.MANLinearFitOrder.Fill(2);
  s.MANAbsCorFlag.Fill(kTrue);
  // The volatile slopes and deviations outlive InitSample, so code that reuses a record still
  // finds the earlier sample's values in them.
  s.VolatileSlopes.Fill(-0.02f);
  s.VolatileDeviations.Fill(0.003f);

  // The exponential base and the slope coefficients are reset to 1, the polynomial coefficients to
  // 0; the fill values 2.5, 1.3 and 0.7 avoid both.
  s.BackgroundExponentialBase.Fill(2.5f);
  s.BackgroundSlopeCoefficients.Fill(1.3f);
  s.BackgroundPolynomialCoefficients.Fill(0.7f);
  s.BeamDeflectionFlag = kTrue;
  s.Magnification = 400;
  s.BeamCenter.Fill(7);
  s.BeamXSize = 10;
  s.BeamYSize = 11;
  s.IntegratedIntensitiesUseIntegratedFlag.Fill(kTrue);
  s.IntegratedIntensitiesInitialStepSize.Fill(20);
  s.IntegratedIntensitiesMinimumStepSize.Fill(2);
  s.AnyIntegratedFlag = kTrue;
  s.IntegratedIntensitiesUseFlag = kTrue;
  s.InteNumberofPoints.ReDim(MAXROW, MAXCHAN);
  // The 3 matches the length given below to the inner arrays of the same cell, so the point count
  // and the point data agree.
  s.InteNumberofPoints(1, 1) = 3;
  // Each cell of these arrays is itself an array, so sizing takes two steps: first the outer
  // line-by-channel grid, then the inner list of cell (1, 1). Writing subscript 3 reaches the last
  // of the three points.
  for (auto* a : {&s.IntePositions, &s.InteIntensities, &s.InteCountTimes}) {
    a->ReDim(MAXROW, MAXCHAN);
    (*a)(1, 1).ReDim(3);
    (*a)(1, 1)[3] = 9.0f;
  }
  // PeakOnCount is not emptied along with the integrated-intensity arrays above: the 300 must
  // still be there after InitSample.
  s.PeakOnCount.ReDim(MAXROW, MAXCHAN);
  s.PeakOnCount(1, 1) = 300;
}

// The value of every member after the record is emptied, and which members
// keep what an earlier sample put there. The count-time defaults are those
// the settings gave (13, 6.5, 7.5, 4.5, 0.25 seconds, 99999 counts).
const Check kAfterInitSample[] = {
    {"Number", [](auto& s) { return s.Number == 0; }},
    {"Set", [](auto& s) { return s.Set == 0; }},
    {"Type", [](auto& s) { return s.Type == 0; }},
    {"Name", [](auto& s) { return s.Name.empty(); }},
    {"SetupNumber", [](auto& s) { return s.SetupNumber == 0; }},
    {"NumberofMultipleSetups", [](auto& s) { return s.NumberofMultipleSetups == 0; }},
    {"MultipleSetupNumbers kept",
     [](auto& s) { return s.MultipleSetupNumbers.Count() == 2 && s.MultipleSetupNumbers[2] == 9; }},
    {"FileSetupName", [](auto& s) { return s.FileSetupName.empty(); }},
    {"FileSetupNumber", [](auto& s) { return s.FileSetupNumber == 0; }},
    {"VolatileAcquisitionType", [](auto& s) { return s.VolatileAcquisitionType == 0; }},
    {"WavescanAcquisitionType", [](auto& s) { return s.WavescanAcquisitionType == 0; }},
    {"TakeOff", [](auto& s) { return s.TakeOff == 0; }},
    {"KiloVolts", [](auto& s) { return s.KiloVolts == 0; }},
    {"BeamCurrent", [](auto& s) { return s.BeamCurrent == 0; }},
    {"BeamSize is not there, not 0", [](auto& s) { return s.BeamSize == 1e-8f; }},
    {"ColumnConditionMethod", [](auto& s) { return s.ColumnConditionMethod == 0; }},
    {"ColumnConditionString", [](auto& s) { return s.ColumnConditionString.empty(); }},
    {"CombinedConditionsFlag", [](auto& s) { return s.CombinedConditionsFlag == 0; }},
    {"TakeOffArray", [](auto& s) { return All(s.TakeOffArray, 0.0f); }},
    {"KiloVoltsArray", [](auto& s) { return All(s.KiloVoltsArray, 0.0f); }},
    {"BeamCurrentArray", [](auto& s) { return All(s.BeamCurrentArray, 0.0f); }},
    {"BeamSizeArray", [](auto& s) { return All(s.BeamSizeArray, 0.0f); }},
    {"ColumnConditionMethodArray",
     [](auto& s) { return All(s.ColumnConditionMethodArray, int16_t{0}); }},
    {"ColumnConditionStringArray",
     [](auto& s) { return All(s.ColumnConditionStringArray, std::string()); }},

    {"Description", [](auto& s) { return s.Description.empty(); }},
    {"OxideOrElemental", [](auto& s) { return s.OxideOrElemental == 0; }},
    {"DisplayAsOxideFlag", [](auto& s) { return s.DisplayAsOxideFlag == 0; }},
    {"AtomicPercentFlag", [](auto& s) { return s.AtomicPercentFlag == 0; }},
    {"DifferenceElementFlag", [](auto& s) { return s.DifferenceElementFlag == 0; }},
    {"DifferenceElement", [](auto& s) { return s.DifferenceElement.empty(); }},
    {"StoichiometryElementFlag", [](auto& s) { return s.StoichiometryElementFlag == 0; }},
    {"StoichiometryElement", [](auto& s) { return s.StoichiometryElement.empty(); }},
    {"StoichiometryRatio", [](auto& s) { return s.StoichiometryRatio == 0; }},
    {"RelativeElementFlag", [](auto& s) { return s.RelativeElementFlag == 0; }},
    {"RelativeElement", [](auto& s) { return s.RelativeElement.empty(); }},
    {"RelativeToElement", [](auto& s) { return s.RelativeToElement.empty(); }},
    {"RelativeRatio", [](auto& s) { return s.RelativeRatio == 0; }},
    {"FormulaElementFlag", [](auto& s) { return s.FormulaElementFlag == 0; }},
    {"FormulaElement", [](auto& s) { return s.FormulaElement.empty(); }},
    {"FormulaRatio", [](auto& s) { return s.FormulaRatio == 0; }},
    {"MineralFlag", [](auto& s) { return s.MineralFlag == 0; }},
    {"DetectionLimitsFlag", [](auto& s) { return s.DetectionLimitsFlag == 0; }},
    {"EDSWeightPercentsFlag", [](auto& s) { return s.EDSWeightPercentsFlag == 0; }},
    {"EDSWeightPercentsUseFlag", [](auto& s) { return s.EDSWeightPercentsUseFlag == 0; }},
    {"EDSWeightPercentsElementFlag",
     [](auto& s) { return All(s.EDSWeightPercentsElementFlag, kFalse); }},
    {"WeightPercent emptied", [](auto& s) { return s.WeightPercent.Empty(); }},
    {"FiducialSetNumber", [](auto& s) { return s.FiducialSetNumber == 0; }},
    {"FidDescription kept", [](auto& s) { return s.FidDescription == "grid"; }},
    {"FidPositions kept", [](auto& s) { return All(s.FidPositions, 3.5f); }},

    {"LineNumber", [](auto& s) { return All(s.LineNumber, int16_t{0}); }},
    {"LineStatus", [](auto& s) { return All(s.LineStatus, int16_t{0}); }},
    {"OnBeamCount", [](auto& s) { return All(s.OnBeamCount, 0.0f); }},
    {"OnBeamCountsArray", [](auto& s) { return All(s.OnBeamCountsArray, 0.0f); }},
    {"HiBeamCount", [](auto& s) { return All(s.HiBeamCount, 0.0f); }},
    {"DateTime", [](auto& s) { return All(s.DateTime, 0.0); }},
    {"StagePositions", [](auto& s) { return All(s.StagePositions, 0.0f); }},

    {"Symbol", [](auto& s) { return All(s.Symbol, std::string()); }},
    {"Xray", [](auto& s) { return All(s.Xray, std::string()); }},
    {"NumCat", [](auto& s) { return All(s.NumCat, int16_t{0}); }},
    {"NumOxd", [](auto& s) { return All(s.NumOxd, int16_t{0}); }},
    {"ElmPercent", [](auto& s) { return All(s.ElmPercent, 0.0f); }},
    {"ElmOffPeakCorrectionType",
     [](auto& s) { return All(s.ElmOffPeakCorrectionType, int16_t{0}); }},
    {"Motor", [](auto& s) { return All(s.Motor, int16_t{0}); }},
    {"Order", [](auto& s) { return All(s.Order, int16_t{0}); }},
    {"Crystal", [](auto& s) { return All(s.Crystal, std::string()); }},
    {"Crystal2d", [](auto& s) { return All(s.Crystal2d, 0.0f); }},
    {"CrystalK", [](auto& s) { return All(s.CrystalK, 0.0f); }},
    {"OnPeak", [](auto& s) { return All(s.OnPeak, 0.0f); }},
    {"HiPeak", [](auto& s) { return All(s.HiPeak, 0.0f); }},
    {"LoPeak", [](auto& s) { return All(s.LoPeak, 0.0f); }},
    {"StdAssign", [](auto& s) { return All(s.StdAssign, int16_t{0}); }},
    {"StdAssignsFlag", [](auto& s) { return All(s.StdAssignsFlag, kFalse); }},
    {"BackgroundType", [](auto& s) { return All(s.BackgroundType, int16_t{0}); }},
    {"DisableQuantFlag", [](auto& s) { return All(s.DisableQuantFlag, kFalse); }},
    {"DisableAcqFlag", [](auto& s) { return All(s.DisableAcqFlag, kFalse); }},
    {"BaseLine", [](auto& s) { return All(s.BaseLine, 0.0f); }},
    {"Window", [](auto& s) { return All(s.Window, 0.0f); }},
    {"Gain", [](auto& s) { return All(s.Gain, 0.0f); }},
    {"Bias", [](auto& s) { return All(s.Bias, 0.0f); }},
    {"InteDiffMode", [](auto& s) { return All(s.InteDiffMode, int16_t{0}); }},
    {"DeadTime", [](auto& s) { return All(s.DeadTime, 0.0f); }},
    {"DetectorSlitSize", [](auto& s) { return All(s.DetectorSlitSize, std::string()); }},
    {"DetectorSlitPosition", [](auto& s) { return All(s.DetectorSlitPosition, std::string()); }},
    {"DetectorMode", [](auto& s) { return All(s.DetectorMode, std::string()); }},
    {"IntfElement", [](auto& s) { return All(s.IntfElement, std::string()); }},
    {"IntfStd", [](auto& s) { return All(s.IntfStd, int16_t{0}); }},
    {"VolatileCorrectionUnks", [](auto& s) { return All(s.VolatileCorrectionUnks, int16_t{0}); }},
    {"SpecifiedAreaPeakFactor", [](auto& s) { return All(s.SpecifiedAreaPeakFactor, 1.0f); }},
    {"LastCountFactor", [](auto& s) { return All(s.LastCountFactor, 1.0f); }},
    {"LastMaxCount", [](auto& s) { return All(s.LastMaxCount, int32_t{99999}); }},
    {"LastOnCountTime", [](auto& s) { return All(s.LastOnCountTime, 13.0f); }},
    {"LastHiCountTime", [](auto& s) { return All(s.LastHiCountTime, 6.5f); }},
    {"LastLoCountTime", [](auto& s) { return All(s.LastLoCountTime, 6.5f); }},
    {"LastWaveCountTime", [](auto& s) { return All(s.LastWaveCountTime, 4.5f); }},
    {"LastPeakCountTime", [](auto& s) { return All(s.LastPeakCountTime, 7.5f); }},
    {"LastQuickCountTime", [](auto& s) { return All(s.LastQuickCountTime, 0.25f); }},

    {"UnknownCountFactor", [](auto& s) { return All(s.UnknownCountFactor, 0.0f); }},
    {"UnknownMaxCount", [](auto& s) { return All(s.UnknownMaxCount, int32_t{0}); }},
    {"OnCount", [](auto& s) { return Dimensioned(s.OnCount, MAXROW, MAXCHAN, 0.0f); }},
    {"HiCount", [](auto& s) { return Dimensioned(s.HiCount, MAXROW, MAXCHAN, 0.0f); }},
    {"LoCount", [](auto& s) { return Dimensioned(s.LoCount, MAXROW, MAXCHAN, 0.0f); }},
    {"OnCountTime", [](auto& s) { return Dimensioned(s.OnCountTime, MAXROW, MAXCHAN, 0.0f); }},
    {"HiCountTime", [](auto& s) { return Dimensioned(s.HiCountTime, MAXROW, MAXCHAN, 0.0f); }},
    {"LoCountTime", [](auto& s) { return Dimensioned(s.LoCountTime, MAXROW, MAXCHAN, 0.0f); }},

    {"LastElm", [](auto& s) { return s.LastElm == 0; }},
    {"LastChan", [](auto& s) { return s.LastChan == 0; }},
    {"Datarows", [](auto& s) { return s.Datarows == 0; }},
    {"GoodDatarows", [](auto& s) { return s.GoodDatarows == 0; }},
    {"AllMANFlag", [](auto& s) { return s.AllMANFlag == 0; }},
    {"AnyMANFlag", [](auto& s) { return s.AnyMANFlag == 0; }},
    {"AnyFixedFlag", [](auto& s) { return s.AnyFixedFlag == 0; }},

    {"CorData kept",
     [](auto& s) { return s.CorData.Cols() == MAXCHAN1 && s.CorData(1, 1) == 812.5f; }},
    {"BgdData kept",
     [](auto& s) { return s.BgdData.Cols() == MAXCHAN1 && s.BgdData(1, 1) == 12.5f; }},
    {"OnPeakOffsets", [](auto& s) { return All(s.OnPeakOffsets, 0.0f); }},
    {"XrayEnergies", [](auto& s) { return All(s.XrayEnergies, 0.0f); }},
    {"OxygenChannel", [](auto& s) { return s.OxygenChannel == 0; }},
    {"AtomicWeights", [](auto& s) { return All(s.AtomicWeights, 0.0f); }},
    {"AtomicNumbers", [](auto& s) { return All(s.AtomicNumbers, int16_t{0}); }},
    {"XrayIndexes", [](auto& s) { return All(s.XrayIndexes, int16_t{0}); }},
    {"OxideFormulas", [](auto& s) { return All(s.OxideFormulas, std::string()); }},
    {"DisplaySymbols", [](auto& s) { return All(s.DisplaySymbols, std::string()); }},
    {"AtomicCharge", [](auto& s) { return All(s.AtomicCharge, 0.0f); }},
    {"MANStdAssign", [](auto& s) { return All(s.MANStdAssign, int16_t{0}); }},
    {"MANLinearFitOrder", [](auto& s) { return All(s.MANLinearFitOrder, int16_t{0}); }},
    {"MANAbsCorFlag", [](auto& s) { return All(s.MANAbsCorFlag, kFalse); }},
    {"VolatileSlopes kept", [](auto& s) { return All(s.VolatileSlopes, -0.02f); }},
    {"VolatileDeviations kept", [](auto& s) { return All(s.VolatileDeviations, 0.003f); }},

    {"BackgroundExponentialBase", [](auto& s) { return All(s.BackgroundExponentialBase, 1.0f); }},
    {"BackgroundSlopeCoefficients",
     [](auto& s) { return All(s.BackgroundSlopeCoefficients, 1.0f); }},
    {"BackgroundPolynomialCoefficients",
     [](auto& s) { return All(s.BackgroundPolynomialCoefficients, 0.0f); }},
    {"BeamDeflectionFlag emptied", [](auto& s) { return s.BeamDeflectionFlag == 0; }},
    {"Magnification emptied", [](auto& s) { return s.Magnification == 0; }},
    {"BeamCenter emptied", [](auto& s) { return All(s.BeamCenter, 0.0f); }},
    {"BeamXSize emptied", [](auto& s) { return s.BeamXSize == 0; }},
    {"BeamYSize emptied", [](auto& s) { return s.BeamYSize == 0; }},
    {"IntegratedIntensitiesUseIntegratedFlag",
     [](auto& s) { return All(s.IntegratedIntensitiesUseIntegratedFlag, kFalse); }},
    {"IntegratedIntensitiesInitialStepSize",
     [](auto& s) { return All(s.IntegratedIntensitiesInitialStepSize, 0.0f); }},
    {"IntegratedIntensitiesMinimumStepSize",
     [](auto& s) { return All(s.IntegratedIntensitiesMinimumStepSize, 0.0f); }},
    {"AnyIntegratedFlag", [](auto& s) { return s.AnyIntegratedFlag == 0; }},
    {"IntegratedIntensitiesUseFlag", [](auto& s) { return s.IntegratedIntensitiesUseFlag == 0; }},
    {"InteNumberofPoints emptied", [](auto& s) { return s.InteNumberofPoints.Empty(); }},
    {"IntePositions emptied", [](auto& s) { return s.IntePositions.Empty(); }},
    {"InteIntensities emptied", [](auto& s) { return s.InteIntensities.Empty(); }},
    {"InteCountTimes emptied", [](auto& s) { return s.InteCountTimes.Empty(); }},
    {"PeakOnCount kept", [](auto& s) { return s.PeakOnCount(1, 1) == 300.0f; }},
};

// Fixture that gives the tests known count defaults. SampleCountDefaults() returns a reference to
// shared settings, so an assignment through it is seen by InitSample and InitElement, and would
// also be seen by later tests if it were not undone.
class SampleRecordInit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the next line overwrites the settings.
    m_saved = SampleCountDefaults();
    // In order: on-peak time, high and low off-peak time, peaking time, wavescan time, quick time,
    // maximum count. The numbers differ from the built-in defaults and from one another, so a
    // mix-up between two settings changes a checked value.
    SampleCountDefaults() = {13.0f, 6.5f, 7.5f, 4.5f, 0.25f, 99999};
  }
  // GoogleTest calls this after the test body even when an expectation in it failed, so the
  // settings are restored either way.
  void TearDown() override { SampleCountDefaults() = m_saved; }

 private:
  // Held by value: a reference would follow the shared settings and leave nothing to restore.
  ChannelCountDefaults m_saved;
};

TEST_F(SampleRecordInit, InitSampleLeavesNothingOfTheEarlierSampleButWhatItKeeps) {
  auto sample = std::make_unique<SampleRecord>();
  FillEveryMember(*sample);
  // InitSample works in place, so the filled state is copied first and both states go to the table
  // check.
  const auto filled = std::make_unique<SampleRecord>(*sample);
  InitSample(*sample);
  test::ExpectMembers(kAfterInitSample, *filled, *sample);
}

TEST_F(SampleRecordInit, FreshRecordAfterInitSampleHasTheSettingsDefaults) {
  // Replaces the fixture's numbers with those of a default-constructed settings object. This must
  // come before InitSample, which copies the settings into the channels when it is called.
  SampleCountDefaults() = ChannelCountDefaults{};
  auto sample = std::make_unique<SampleRecord>();
  InitSample(*sample);
  // The table expects 1e-8 for the same member, so the constant and that literal have to stay
  // equal.
  EXPECT_EQ(sample->BeamSize, NotAnalyzedValue);
  EXPECT_TRUE(All(sample->LastMaxCount, int32_t{100000000}));
  EXPECT_TRUE(All(sample->LastOnCountTime, 10.0f));
  EXPECT_TRUE(All(sample->LastHiCountTime, 5.0f));
  EXPECT_TRUE(All(sample->LastLoCountTime, 5.0f));
  EXPECT_TRUE(All(sample->LastPeakCountTime, 8.0f));
  EXPECT_TRUE(All(sample->LastWaveCountTime, 6.0f));
  EXPECT_TRUE(All(sample->LastQuickCountTime, 0.5f));
  // InitSample neither clears CorData nor gives it a size: a filled record keeps its array and a
  // fresh one stays without.
  EXPECT_TRUE(sample->CorData.Empty());
}

// Channel 7 is compared with its neighbours 6 and 8, which would catch an index that is off by one
// in either direction.
TEST_F(SampleRecordInit, InitElementEmptiesOnlyItsOwnChannel) {
  auto sample = std::make_unique<SampleRecord>();
  FillEveryMember(*sample);
  // Relies on FillEveryMember having dimensioned the count arrays; on a bare record this call
  // throws.
  InitElement(7, *sample);

  EXPECT_EQ(sample->Symbol[7], "");
  EXPECT_EQ(sample->Symbol[6], "Si");
  EXPECT_EQ(sample->Symbol[8], "Si");
  // In two-dimensional members the channel is the second subscript. Looking at the last row,
  // MAXINTF here and MAXMAN below, shows that the reset runs to the end of the channel's column.
  EXPECT_EQ(sample->IntfElement(MAXINTF, 7), "");
  EXPECT_EQ(sample->IntfElement(MAXINTF, 8), "mg");
  EXPECT_EQ(sample->MANStdAssign(MAXMAN, 7), 0);
  EXPECT_EQ(sample->MANStdAssign(MAXMAN, 6), 21);
  // The channel's reset values are the same as those of InitSample: 1 for the slope coefficients
  // and the on-peak time from the settings, 13, while channel 8 keeps 1.3 and 30.
  EXPECT_EQ(sample->BackgroundSlopeCoefficients(2, 7), 1.0f);
  EXPECT_EQ(sample->BackgroundSlopeCoefficients(2, 8), 1.3f);
  EXPECT_EQ(sample->LastOnCountTime[7], 13.0f);
  EXPECT_EQ(sample->LastOnCountTime[8], 30.0f);

  // Its column of every per-line array, and no other column.
  EXPECT_TRUE(Column(sample->OnBeamCountsArray, 7, 0.0f));
  EXPECT_TRUE(Column(sample->UnknownMaxCount, 7, int32_t{0}));
  EXPECT_TRUE(Column(sample->OnBeamCountsArray, 8, 19.8f));
  // Every line of channel 7 must go from 250 to 0 while channel 6 stays at 250.
  for (int line = 1; line <= MAXROW; ++line) {
    EXPECT_EQ(sample->LoCountTime(line, 7), 0.0f);
    EXPECT_EQ(sample->LoCountTime(line, 6), 250.0f);
  }

  // Members of the whole sample are not the channel's.
  EXPECT_EQ(sample->Number, 12);
  // LastChan is not lowered when a channel is emptied; a caller that removes a channel has to
  // adjust the count itself.
  EXPECT_EQ(sample->LastChan, 4);
  EXPECT_EQ(sample->OxygenChannel, 4);
}

TEST_F(SampleRecordInit, InitElementRefusesAChannelOutsideOneToForty) {
  auto sample = std::make_unique<SampleRecord>();
  FillEveryMember(*sample);
  const auto before = std::make_unique<SampleRecord>(*sample);
  // The values lie just below the range, just above it and on the negative side.
  for (int16_t chan : {int16_t{0}, int16_t{41}, int16_t{-1}}) {
    try {
      InitElement(chan, *sample);
      // Without this a call that returns normally would skip the checks in the handler. The
      // failure is not fatal, so the comparison below and the remaining channels still run.
      ADD_FAILURE() << "channel " << chan << " accepted";
    } catch (const OrvaneError& e) {
      EXPECT_EQ(e.Procedure(), "InitElement");
      EXPECT_EQ(e.Text(), "Invalid channel number");
      EXPECT_EQ(e.Kind(), MsgKind::Warning);
    }
    // The channel has to be checked before anything is written, so that a refused call leaves the
    // record exactly as it was.
    EXPECT_TRUE(*sample == *before) << "channel " << chan << " changed the record";
  }
}

// Channel 1 is in range, so the refusal tested above does not apply. The error arises when the
// count arrays, which have no size in a fresh record, are subscripted, and it is still reported
// under the name InitElement.
TEST_F(SampleRecordInit, InitElementOnARecordWithoutCountArraysIsASubscriptError) {
  auto sample = std::make_unique<SampleRecord>();
  try {
    InitElement(1, *sample);
    ADD_FAILURE() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "InitElement");
    EXPECT_EQ(e.Text(), "Subscript out of range");
  }
}

TEST(SampleRecordCopy, AssignmentIsADeepValueCopy) {
  auto original = std::make_unique<SampleRecord>();
  FillEveryMember(*original);
  auto copy = std::make_unique<SampleRecord>();
  *copy = *original;
  EXPECT_TRUE(*copy == *original);

  // The writes cover different kinds of storage: a dimensioned array, an array nested in a cell, a
  // one-dimensional list, a fixed array of strings and a plain string. If a buffer were shared,
  // the original would show the new value, for example -1 in place of 250.
  copy->OnCount(1, 1) = -1;
  copy->IntePositions(1, 1)[3] = -1;
  copy->MultipleSetupNumbers[1] = -1;
  copy->Symbol[1] = "Fe";
  copy->Name += " 2";
  EXPECT_EQ(original->OnCount(1, 1), 250.0f);
  EXPECT_EQ(original->IntePositions(1, 1)[3], 9.0f);
  EXPECT_EQ(original->MultipleSetupNumbers[1], 7);
  EXPECT_EQ(original->Symbol[1], "Si");
  EXPECT_EQ(original->Name, "Olivine");
}

// A patch keeps the members that differ and no other: applied to the base
// it gives the record again, whichever members differ.
TEST(SampleRecordPatchTest, AppliedToItsBaseGivesTheRecordAgain) {
  auto blank = std::make_unique<SampleRecord>();
  auto filled = std::make_unique<SampleRecord>();
  FillEveryMember(*filled);

  // Every member differs: a member the patch missed would stay blank.
  const SampleRecordPatch every(*blank, *filled);
  // Starts from the same blank base the patch was made against, so whatever ends up equal to the
  // filled record can only have come from the patch.
  auto again = std::make_unique<SampleRecord>(*blank);
  every.ApplyTo(*again);
  EXPECT_TRUE(*again == *filled);

  // Comparing a record with itself must give an empty patch, which shows that members are stored
  // because they differ and not unconditionally.
  EXPECT_EQ(SampleRecordPatch(*filled, *filled).Members(), 0u) << "nothing differs";

  // A record derived from another keeps only what the derivation changed.
  auto derived = std::make_unique<SampleRecord>(*filled);
  derived->Symbol[3] = "o";
  derived->ElmPercent[3] = 43.5f;
  derived->LastChan = 3;
  // Changes one cell from 250 to 1.5. The patch works on whole members, so this counts as one, and
  // together with Symbol, ElmPercent and LastChan the total is four.
  derived->OnCount(2, 1) = 1.5f;
  const SampleRecordPatch few(*filled, *derived);
  EXPECT_EQ(few.Members(), 4u);
  // ApplyTo has to start from a record equal to the patch's base, because the patch has nothing to
  // say about the members that did not differ.
  auto rebuilt = std::make_unique<SampleRecord>(*filled);
  few.ApplyTo(*rebuilt);
  EXPECT_TRUE(*rebuilt == *derived);
  EXPECT_EQ(rebuilt->OnCount(2, 1), 1.5f);
  EXPECT_EQ(rebuilt->Symbol[3], "o");
  // The patch holds its own copies: the record it came from may change.
  derived->Symbol[3] = "fe";
  // The same patch is applied a second time to a new copy of the base, after the source record's
  // symbol became "fe"; it must still deliver "o".
  auto second = std::make_unique<SampleRecord>(*filled);
  few.ApplyTo(*second);
  EXPECT_EQ(second->Symbol[3], "o");
}

}  // namespace
}  // namespace orvane
