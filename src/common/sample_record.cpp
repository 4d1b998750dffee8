#include "common/sample_record.h"

#include "common/error.h"

namespace orvane {

ChannelCountDefaults& SampleCountDefaults() {
  static ChannelCountDefaults defaults;
  return defaults;
}

void InitSample(SampleRecord& sample) {
  Trap("InitSample", [&] {
    auto& s = sample;

    // The count arrays start empty for every line and channel.
    s.OnCount.ReDim(MAXROW, MAXCHAN);
    s.HiCount.ReDim(MAXROW, MAXCHAN);
    s.LoCount.ReDim(MAXROW, MAXCHAN);
    s.OnCountTime.ReDim(MAXROW, MAXCHAN);
    s.HiCountTime.ReDim(MAXROW, MAXCHAN);
    s.LoCountTime.ReDim(MAXROW, MAXCHAN);

    s.LastElm = 0;
    s.LastChan = 0;
    s.AllMANFlag = kFalse;
    s.AnyMANFlag = kFalse;
    s.AnyFixedFlag = kFalse;
    s.Datarows = 0;
    s.GoodDatarows = 0;

    // Header and acquisition conditions.
    s.Number = 0;
    s.Set = 0;
    s.Type = 0;
    s.Name.clear();
    s.SetupNumber = 0;
    s.NumberofMultipleSetups = 0;
    s.FileSetupName.clear();
    s.FileSetupNumber = 0;
    s.VolatileAcquisitionType = 0;
    s.WavescanAcquisitionType = 0;
    s.TakeOff = 0;
    s.KiloVolts = 0;
    s.BeamCurrent = 0;
    // An unset beam size is "not there", not a zero-width beam.
    s.BeamSize = NotAnalyzedValue;
    s.ColumnConditionMethod = 0;
    s.ColumnConditionString.clear();
    s.CombinedConditionsFlag = kFalse;

    // Description and calculation options.
    s.Description.clear();
    s.OxideOrElemental = 0;
    s.DisplayAsOxideFlag = kFalse;
    s.AtomicPercentFlag = kFalse;
    s.DifferenceElementFlag = kFalse;
    s.DifferenceElement.clear();
    s.StoichiometryElementFlag = kFalse;
    s.StoichiometryElement.clear();
    s.StoichiometryRatio = 0;
    s.RelativeElementFlag = kFalse;
    s.RelativeElement.clear();
    s.RelativeToElement.clear();
    s.RelativeRatio = 0;
    s.FormulaElementFlag = kFalse;
    s.FormulaElement.clear();
    s.FormulaRatio = 0;
    s.MineralFlag = 0;
    s.DetectionLimitsFlag = kFalse;
    s.EDSWeightPercentsFlag = kFalse;
    s.EDSWeightPercentsUseFlag = kFalse;
    s.AnyIntegratedFlag = kFalse;
    s.IntegratedIntensitiesUseFlag = kFalse;
    s.FiducialSetNumber = 0;

    // The reader dimensions the EDS percents and the scans only for files
    // that hold them; emptying them here keeps a previous sample's values
    // from being taken for this one's.
    s.WeightPercent.Erase();
    s.InteNumberofPoints.Erase();
    s.IntePositions.Erase();
    s.InteIntensities.Erase();
    s.InteCountTimes.Erase();

    // Likewise the beam deflection, read only from newer files.
    s.BeamDeflectionFlag = kFalse;
    s.Magnification = 0;
    s.BeamCenter.Fill(0);
    s.BeamXSize = 0;
    s.BeamYSize = 0;

    for (int line = 1; line <= MAXROW; ++line) {
      s.LineNumber[line] = 0;
      s.LineStatus[line] = 0;
      s.OnBeamCount[line] = 0;
      s.HiBeamCount[line] = 0;
      s.DateTime[line] = 0;
      for (int axis = 1; axis <= 4; ++axis) s.StagePositions(line, axis) = 0;
    }

    for (int16_t chan = 1; chan <= MAXCHAN; ++chan) InitElement(chan, s);

    s.OxygenChannel = 0;
  });
}

void InitElement(int16_t chan, SampleRecord& sample) {
  if (chan < 1 || chan > MAXCHAN) Warn("InitElement", "Invalid channel number");

  Trap("InitElement", [&] {
    auto& s = sample;
    const int c = chan;

    // Conditions of the channel.
    s.TakeOffArray[c] = 0;
    s.KiloVoltsArray[c] = 0;
    s.BeamCurrentArray[c] = 0;
    s.BeamSizeArray[c] = 0;
    s.ColumnConditionMethodArray[c] = 0;
    s.ColumnConditionStringArray[c].clear();

    // Element set-up.
    s.Symbol[c].clear();
    s.Xray[c].clear();
    s.NumCat[c] = 0;
    s.NumOxd[c] = 0;
    s.ElmPercent[c] = 0;
    s.ElmOffPeakCorrectionType[c] = 0;
    s.Motor[c] = 0;
    s.Order[c] = 0;
    s.Crystal[c].clear();
    s.Crystal2d[c] = 0;
    s.CrystalK[c] = 0;
    s.OnPeak[c] = 0;
    s.HiPeak[c] = 0;
    s.LoPeak[c] = 0;
    s.StdAssign[c] = 0;
    s.StdAssignsFlag[c] = kFalse;
    s.BackgroundType[c] = 0;
    s.DisableQuantFlag[c] = kFalse;
    s.DisableAcqFlag[c] = kFalse;
    s.BaseLine[c] = 0;
    s.Window[c] = 0;
    s.Gain[c] = 0;
    s.Bias[c] = 0;
    s.InteDiffMode[c] = 0;
    s.DeadTime[c] = 0;
    s.DetectorSlitSize[c].clear();
    s.DetectorSlitPosition[c].clear();
    s.DetectorMode[c].clear();
    for (int k = 1; k <= MAXINTF; ++k) {
      s.IntfElement(k, c).clear();
      s.IntfStd(k, c) = 0;
    }
    s.VolatileCorrectionUnks[c] = 0;
    s.AtomicCharge[c] = 0;
    s.IntegratedIntensitiesUseIntegratedFlag[c] = kFalse;
    s.IntegratedIntensitiesInitialStepSize[c] = 0;
    s.IntegratedIntensitiesMinimumStepSize[c] = 0;
    s.EDSWeightPercentsElementFlag[c] = kFalse;
    s.MANAbsCorFlag[c] = kFalse;
    s.MANLinearFitOrder[c] = 0;
    for (int k = 1; k <= MAXMAN; ++k) s.MANStdAssign(k, c) = 0;

    // Neutral background and peak factors: an area-peak factor, exponential
    // base and slope factors of 1 leave the intensity unchanged.
    s.SpecifiedAreaPeakFactor[c] = 1;
    s.BackgroundExponentialBase[c] = 1;
    s.BackgroundSlopeCoefficients(1, c) = 1;
    s.BackgroundSlopeCoefficients(2, c) = 1;
    for (int k = 1; k <= 3; ++k) s.BackgroundPolynomialCoefficients(k, c) = 0;

    for (int line = 1; line <= MAXROW; ++line) {
      s.OnCount(line, c) = 0;
      s.HiCount(line, c) = 0;
      s.LoCount(line, c) = 0;
      s.OnCountTime(line, c) = 0;
      s.HiCountTime(line, c) = 0;
      s.LoCountTime(line, c) = 0;
      s.UnknownCountFactor(line, c) = 0;
      s.UnknownMaxCount(line, c) = 0;
      s.OnBeamCountsArray(line, c) = 0;
    }

    const ChannelCountDefaults& d = SampleCountDefaults();
    s.LastOnCountTime[c] = d.OnPeakCountTime;
    s.LastHiCountTime[c] = d.OffPeakCountTime;
    s.LastLoCountTime[c] = d.OffPeakCountTime;
    s.LastWaveCountTime[c] = d.WavescanCountTime;
    s.LastPeakCountTime[c] = d.PeakingCountTime;
    s.LastQuickCountTime[c] = d.QuickscanCountTime;
    s.LastCountFactor[c] = 1;
    s.LastMaxCount[c] = d.DefaultMaxCount;

    // Element data derived when the record is prepared.
    s.OnPeakOffsets[c] = 0;
    s.XrayEnergies[c] = 0;
    s.AtomicWeights[c] = 0;
    s.AtomicNumbers[c] = 0;
    s.XrayIndexes[c] = 0;
    s.DisplaySymbols[c].clear();
    s.OxideFormulas[c].clear();
  });
}

}  // namespace orvane
