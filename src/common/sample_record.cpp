/*
 * Empties sample records and copies single element channels between them. InitSample resets the
 * record's general members and its data lines, then leaves each channel to InitElement, which can
 * also be called alone once the count arrays are dimensioned. InitElement takes its count times
 * and count limit from the one shared set of defaults that SampleCountDefaults hands out, so
 * values stored there reach only channels emptied afterwards. SampleCopyChannel works member by
 * member and uses the two column helpers for the arrays whose dimensions can differ from record to
 * record.
 */
#include "common/sample_record.h"

#include "common/checked.h"
#include "common/error.h"

namespace orvane {

// Returns a reference to a single function-local object, built on the first call. A caller that
// assigns through the reference changes what later InitElement calls read, while a caller that
// copies the result changes nothing shared.
ChannelCountDefaults& SampleCountDefaults() {
  static ChannelCountDefaults defaults;
  return defaults;
}

// The order matters in one place: the count arrays are dimensioned first because the InitElement
// calls near the end write to them by line and channel.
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

    // With both counters at 0, no channel is analysed or specified, whatever the channel arrays
    // hold.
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
    // 0 is none of the types 1 standard, 2 unknown and 3 wavescan, so an emptied record does not
    // pass for any of them.
    s.Type = 0;
    s.Name.clear();
    s.SetupNumber = 0;
    // MultipleSetupNumbers keeps its elements, but its valid entries are
    // 1..NumberofMultipleSetups, so a count of 0 leaves none of them in use.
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
    // 0 is neither 1 oxide nor 2 elemental: no choice has been made yet.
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
    // The point counts go together with the three scan tables below, because
    // InteNumberofPoints(line, chan) gives the length of the lists in them. A count kept without
    // its lists would invite reads of points that are gone.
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

    // Status 0 marks a line as deleted, so IsGoodLineFor rejects every line until a status is
    // stored. The beam readings kept per channel are zeroed in InitElement instead.
    for (int line = 1; line <= MAXROW; ++line) {
      s.LineNumber[line] = 0;
      s.LineStatus[line] = 0;
      s.OnBeamCount[line] = 0;
      s.HiBeamCount[line] = 0;
      s.DateTime[line] = 0;
      for (int axis = 1; axis <= 4; ++axis) s.StagePositions(line, axis) = 0;
    }
    // A flag left over from a previous sample would make IsGoodLineFor reject that line for that
    // channel even after the line's status becomes good.
    s.DeadTimeLimitFlag.Fill(kFalse);

    // Runs over all MAXCHAN channels, not just up to LastChan, which is already 0 here and would
    // empty nothing.
    for (int16_t chan = 1; chan <= MAXCHAN; ++chan) InitElement(chan, s);

    s.OxygenChannel = 0;
  });
}

// Leaves LastElm and LastChan alone, so a caller that empties a channel in use has to bring the
// counters into line itself.
void InitElement(int16_t chan, SampleRecord& sample) {
  // Nothing below tests the number again, so the function relies on Warn not returning: channel 0
  // or MAXCHAN + 1 would index outside the one-based arrays.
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
    // An empty Xray is also how a specified element looks. An unused channel is told apart by its
    // place above LastChan, not by this text.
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
    // 0 means off-peak and any other value MAN, so an emptied channel counts as off-peak.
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
    // The polynomial coefficients start at 0, unlike the slope factors above, whose neutral value
    // is 1.
    for (int k = 1; k <= 3; ++k) s.BackgroundPolynomialCoefficients(k, c) = 0;

    for (int line = 1; line <= MAXROW; ++line) {
      // The six count arrays are dynamic and must already be (MAXROW, MAXCHAN) here. The factor,
      // maximum and beam matrices further down have fixed dimensions and need no preparation.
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
    // One off-peak time serves both sides: with the built-in defaults a channel gets 10 s on peak
    // and 5 s each for high and low.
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

namespace {

// Column src of a per-line array into column dst, over the lines both
// records hold; a column either record lacks is left alone.
template <class T>
void CopyColumn(const Dynamic2<T>& from, int src, Dynamic2<T>& to, int dst) {
  // Only the upper bounds are tested; SampleCopyChannel has already made sure that src and dst are
  // at least 1.
  if (src > from.Cols() || dst > to.Cols()) return;
  const int rows = from.Rows() < to.Rows() ? from.Rows() : to.Rows();
  for (int line = 1; line <= rows; ++line) to(line, dst) = from(line, src);
}

// The same for a table of scan lists, which a record without scans does
// not have: the column copied from it is a column of empty lists.
void CopyListColumn(const Dynamic2<Dynamic<float>>& from, int src, Dynamic2<Dynamic<float>>& to,
                    int dst) {
  // A dst beyond the columns of to also goes through CopyColumn, whose own test then returns
  // without writing. The loop below can therefore rely on dst being a valid column.
  if (!from.Empty() || dst > to.Cols()) {
    CopyColumn(from, src, to, dst);
    return;
  }
  // Clears every line of the column, so the scans of the channel that was in dst do not stay
  // behind under the copied one.
  for (int line = 1; line <= to.Rows(); ++line) to(line, dst) = Dynamic<float>{};
}

}  // namespace

void SampleCopyChannel(const SampleRecord& from, int src, SampleRecord& to, int dst) {
  // Tested before the first assignment, so a bad channel number does not leave dst half
  // overwritten.
  if (src < 1 || src > MAXCHAN || dst < 1 || dst > MAXCHAN) RunTimeError(kSubscriptOutOfRange);
  // Both references may name the same record, since each statement reads channel src and writes
  // channel dst. To close a gap at channel 2, copy 3 to 2, then 4 to 3, and so on upwards; the
  // other direction would overwrite channels not yet moved. LastElm and LastChan are not adjusted.
  const SampleRecord& f = from;
  SampleRecord& t = to;
  t.TakeOffArray[dst] = f.TakeOffArray[src];
  t.KiloVoltsArray[dst] = f.KiloVoltsArray[src];
  t.BeamCurrentArray[dst] = f.BeamCurrentArray[src];
  t.BeamSizeArray[dst] = f.BeamSizeArray[src];
  t.ColumnConditionMethodArray[dst] = f.ColumnConditionMethodArray[src];
  t.ColumnConditionStringArray[dst] = f.ColumnConditionStringArray[src];
  t.EDSWeightPercentsElementFlag[dst] = f.EDSWeightPercentsElementFlag[src];
  t.Symbol[dst] = f.Symbol[src];
  t.Xray[dst] = f.Xray[src];
  t.NumCat[dst] = f.NumCat[src];
  t.NumOxd[dst] = f.NumOxd[src];
  t.ElmPercent[dst] = f.ElmPercent[src];
  t.ElmOffPeakCorrectionType[dst] = f.ElmOffPeakCorrectionType[src];
  t.Motor[dst] = f.Motor[src];
  t.Order[dst] = f.Order[src];
  t.Crystal[dst] = f.Crystal[src];
  t.Crystal2d[dst] = f.Crystal2d[src];
  t.CrystalK[dst] = f.CrystalK[src];
  t.OnPeak[dst] = f.OnPeak[src];
  t.HiPeak[dst] = f.HiPeak[src];
  t.LoPeak[dst] = f.LoPeak[src];
  t.StdAssign[dst] = f.StdAssign[src];
  t.StdAssignsFlag[dst] = f.StdAssignsFlag[src];
  t.BackgroundType[dst] = f.BackgroundType[src];
  t.DisableQuantFlag[dst] = f.DisableQuantFlag[src];
  t.DisableAcqFlag[dst] = f.DisableAcqFlag[src];
  t.BaseLine[dst] = f.BaseLine[src];
  t.Window[dst] = f.Window[src];
  t.Gain[dst] = f.Gain[src];
  t.Bias[dst] = f.Bias[src];
  t.InteDiffMode[dst] = f.InteDiffMode[src];
  t.DeadTime[dst] = f.DeadTime[src];
  t.DetectorSlitSize[dst] = f.DetectorSlitSize[src];
  t.DetectorSlitPosition[dst] = f.DetectorSlitPosition[src];
  t.DetectorMode[dst] = f.DetectorMode[src];
  t.VolatileCorrectionUnks[dst] = f.VolatileCorrectionUnks[src];
  t.SpecifiedAreaPeakFactor[dst] = f.SpecifiedAreaPeakFactor[src];
  t.LastCountFactor[dst] = f.LastCountFactor[src];
  t.LastMaxCount[dst] = f.LastMaxCount[src];
  t.LastOnCountTime[dst] = f.LastOnCountTime[src];
  t.LastHiCountTime[dst] = f.LastHiCountTime[src];
  t.LastLoCountTime[dst] = f.LastLoCountTime[src];
  t.LastWaveCountTime[dst] = f.LastWaveCountTime[src];
  t.LastPeakCountTime[dst] = f.LastPeakCountTime[src];
  t.LastQuickCountTime[dst] = f.LastQuickCountTime[src];
  t.OnPeakOffsets[dst] = f.OnPeakOffsets[src];
  t.XrayEnergies[dst] = f.XrayEnergies[src];
  t.AtomicWeights[dst] = f.AtomicWeights[src];
  t.AtomicNumbers[dst] = f.AtomicNumbers[src];
  t.XrayIndexes[dst] = f.XrayIndexes[src];
  t.OxideFormulas[dst] = f.OxideFormulas[src];
  t.DisplaySymbols[dst] = f.DisplaySymbols[src];
  t.AtomicCharge[dst] = f.AtomicCharge[src];
  t.MANLinearFitOrder[dst] = f.MANLinearFitOrder[src];
  t.MANAbsCorFlag[dst] = f.MANAbsCorFlag[src];
  t.VolatileSlopes[dst] = f.VolatileSlopes[src];
  t.VolatileDeviations[dst] = f.VolatileDeviations[src];
  t.BackgroundExponentialBase[dst] = f.BackgroundExponentialBase[src];
  t.IntegratedIntensitiesUseIntegratedFlag[dst] = f.IntegratedIntensitiesUseIntegratedFlag[src];
  t.IntegratedIntensitiesInitialStepSize[dst] = f.IntegratedIntensitiesInitialStepSize[src];
  t.IntegratedIntensitiesMinimumStepSize[dst] = f.IntegratedIntensitiesMinimumStepSize[src];
  // Interferences are held by element symbol and standard number, not by channel number, so they
  // stay meaningful in another column.
  for (int k = 1; k <= MAXINTF; ++k) t.IntfElement(k, dst) = f.IntfElement(k, src);
  for (int k = 1; k <= MAXINTF; ++k) t.IntfStd(k, dst) = f.IntfStd(k, src);
  for (int k = 1; k <= MAXMAN; ++k) t.MANStdAssign(k, dst) = f.MANStdAssign(k, src);
  for (int k = 1; k <= 2; ++k)
    t.BackgroundSlopeCoefficients(k, dst) = f.BackgroundSlopeCoefficients(k, src);
  for (int k = 1; k <= 3; ++k)
    t.BackgroundPolynomialCoefficients(k, dst) = f.BackgroundPolynomialCoefficients(k, src);
  // These matrices have MAXROW lines in every record, so they need no comparison of dimensions,
  // unlike the dynamic arrays that follow.
  for (int k = 1; k <= MAXROW; ++k) t.OnBeamCountsArray(k, dst) = f.OnBeamCountsArray(k, src);
  for (int k = 1; k <= MAXROW; ++k) t.UnknownCountFactor(k, dst) = f.UnknownCountFactor(k, src);
  for (int k = 1; k <= MAXROW; ++k) t.UnknownMaxCount(k, dst) = f.UnknownMaxCount(k, src);
  CopyColumn(f.WeightPercent, src, t.WeightPercent, dst);
  CopyColumn(f.OnCount, src, t.OnCount, dst);
  CopyColumn(f.HiCount, src, t.HiCount, dst);
  CopyColumn(f.LoCount, src, t.LoCount, dst);
  CopyColumn(f.OnCountTime, src, t.OnCountTime, dst);
  CopyColumn(f.HiCountTime, src, t.HiCountTime, dst);
  CopyColumn(f.LoCountTime, src, t.LoCountTime, dst);
  // In CorData and BgdData, slot LastElm + 1 holds a beam reading rather than channel data, and
  // the column is copied as it stands. With LastElm 5, copying channel 6 takes the beam readings
  // along.
  CopyColumn(f.CorData, src, t.CorData, dst);
  CopyColumn(f.BgdData, src, t.BgdData, dst);
  CopyColumn(f.InteNumberofPoints, src, t.InteNumberofPoints, dst);
  CopyListColumn(f.IntePositions, src, t.IntePositions, dst);
  CopyListColumn(f.InteIntensities, src, t.InteIntensities, dst);
  CopyListColumn(f.InteCountTimes, src, t.InteCountTimes, dst);
  CopyColumn(f.PeakOnCount, src, t.PeakOnCount, dst);
}

}  // namespace orvane
