/*
 * Packs the channels of a sample so that the analysed ones fill slots 1 to LastElm and the
 * specified ones follow up to LastChan, dropping invalid and repeated channels. GetElmSave builds
 * the packed record in the shared temporary sample, clears assignments that no longer fit the
 * channels, and copies the result over the shared input sample. GetElmSaveSampleOnly does the same
 * for a caller's record by passing it through that shared state, so one run must end before
 * another begins. The check of assignments relies on the packed order, because it tells the kind
 * of a channel by comparing its position with LastElm.
 */
#include "probedb/element_compact.h"

#include <memory>
#include <string>

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/ui.h"

namespace orvane {

namespace {

enum class ChannelKind { Invalid, Analysed, Specified };

// An analysed channel has one of the six x-ray lines, a specified one the
// seventh (blank) entry; a symbol that is no element makes it invalid.
ChannelKind KindOf(const SampleRecord& s, int c) {
  const ElementTables& t = Tables();
  if (IPOS1(MAXELM, s.Symbol[c], t.ElementSymbols) == 0) return ChannelKind::Invalid;
  // The search takes in one entry past MAXRAY, the blank one, so a blank line is found there and
  // not reported as missing. With six lines, position 3 is analysed, 7 is specified and 0 is
  // invalid.
  const int16_t x = IPOS1(MAXRAY + 1, s.Xray[c], t.XraySymbols);
  if (x == 0) return ChannelKind::Invalid;
  return x <= MAXRAY ? ChannelKind::Analysed : ChannelKind::Specified;
}

// The element, line, spectrometer and crystal of channel c of src are
// those of a channel 1..n of dst (texts trimmed, case ignored).
bool AlreadyTaken(const SampleRecord& dst, int n, const SampleRecord& src, int c) {
  // With n at 0 nothing is compared and the channel counts as new. The line is part of the
  // comparison, so a specified channel is not taken for an analysed one of the same element.
  for (int i = 1; i <= n; ++i) {
    if (SameText(dst.Symbol[i], src.Symbol[c]) && SameText(dst.Xray[i], src.Xray[c]) &&
        dst.Motor[i] == src.Motor[c] && SameText(dst.Crystal[i], src.Crystal[c])) {
      return true;
    }
  }
  return false;
}

// Every per-channel datum of an analysed channel, its counts on every line
// included, from slot i of s to slot n of d.
void CopyAnalysed(const SampleRecord& s, int i, SampleRecord& d, int n) {
  // A per-channel field missing from this list would not follow its channel when the channel moves
  // to another slot.
  d.Symbol[n] = s.Symbol[i];
  d.Xray[n] = s.Xray[i];
  d.NumCat[n] = s.NumCat[i];
  d.NumOxd[n] = s.NumOxd[i];
  d.ElmPercent[n] = s.ElmPercent[i];
  d.AtomicCharge[n] = s.AtomicCharge[i];
  d.ElmOffPeakCorrectionType[n] = s.ElmOffPeakCorrectionType[i];
  d.BackgroundExponentialBase[n] = s.BackgroundExponentialBase[i];
  for (int k = 1; k <= 2; ++k) d.BackgroundSlopeCoefficients(k, n) = s.BackgroundSlopeCoefficients(k, i);
  for (int k = 1; k <= 3; ++k) {
    d.BackgroundPolynomialCoefficients(k, n) = s.BackgroundPolynomialCoefficients(k, i);
  }
  d.Motor[n] = s.Motor[i];
  d.Order[n] = s.Order[i];
  d.Crystal[n] = s.Crystal[i];
  d.Crystal2d[n] = s.Crystal2d[i];
  d.CrystalK[n] = s.CrystalK[i];
  d.OnPeak[n] = s.OnPeak[i];
  d.HiPeak[n] = s.HiPeak[i];
  d.LoPeak[n] = s.LoPeak[i];
  d.StdAssign[n] = s.StdAssign[i];
  d.BackgroundType[n] = s.BackgroundType[i];
  d.DeadTime[n] = s.DeadTime[i];
  d.BaseLine[n] = s.BaseLine[i];
  d.Window[n] = s.Window[i];
  d.Gain[n] = s.Gain[i];
  d.Bias[n] = s.Bias[i];
  d.InteDiffMode[n] = s.InteDiffMode[i];
  d.DetectorSlitSize[n] = s.DetectorSlitSize[i];
  d.DetectorSlitPosition[n] = s.DetectorSlitPosition[i];
  d.DetectorMode[n] = s.DetectorMode[i];
  d.IntegratedIntensitiesUseIntegratedFlag[n] = s.IntegratedIntensitiesUseIntegratedFlag[i];
  d.IntegratedIntensitiesInitialStepSize[n] = s.IntegratedIntensitiesInitialStepSize[i];
  d.IntegratedIntensitiesMinimumStepSize[n] = s.IntegratedIntensitiesMinimumStepSize[i];
  for (int k = 1; k <= MAXINTF; ++k) {
    d.IntfElement(k, n) = s.IntfElement(k, i);
    d.IntfStd(k, n) = s.IntfStd(k, i);
  }
  d.VolatileCorrectionUnks[n] = s.VolatileCorrectionUnks[i];
  d.SpecifiedAreaPeakFactor[n] = s.SpecifiedAreaPeakFactor[i];
  d.MANAbsCorFlag[n] = s.MANAbsCorFlag[i];
  d.MANLinearFitOrder[n] = s.MANLinearFitOrder[i];
  for (int k = 1; k <= MAXMAN; ++k) d.MANStdAssign(k, n) = s.MANStdAssign(k, i);
  for (int l = 1; l <= MAXROW; ++l) {
    d.OnCount(l, n) = s.OnCount(l, i);
    d.HiCount(l, n) = s.HiCount(l, i);
    d.LoCount(l, n) = s.LoCount(l, i);
    d.OnCountTime(l, n) = s.OnCountTime(l, i);
    d.HiCountTime(l, n) = s.HiCountTime(l, i);
    d.LoCountTime(l, n) = s.LoCountTime(l, i);
    d.UnknownCountFactor(l, n) = s.UnknownCountFactor(l, i);
    d.UnknownMaxCount(l, n) = s.UnknownMaxCount(l, i);
  }
  d.LastOnCountTime[n] = s.LastOnCountTime[i];
  d.LastHiCountTime[n] = s.LastHiCountTime[i];
  d.LastLoCountTime[n] = s.LastLoCountTime[i];
  d.LastWaveCountTime[n] = s.LastWaveCountTime[i];
  d.LastPeakCountTime[n] = s.LastPeakCountTime[i];
  d.LastQuickCountTime[n] = s.LastQuickCountTime[i];
  d.LastCountFactor[n] = s.LastCountFactor[i];
  d.LastMaxCount[n] = s.LastMaxCount[i];
  d.TakeOffArray[n] = s.TakeOffArray[i];
  d.KiloVoltsArray[n] = s.KiloVoltsArray[i];
  d.BeamCurrentArray[n] = s.BeamCurrentArray[i];
  d.BeamSizeArray[n] = s.BeamSizeArray[i];
  d.ColumnConditionMethodArray[n] = s.ColumnConditionMethodArray[i];
  d.ColumnConditionStringArray[n] = s.ColumnConditionStringArray[i];
  d.StdAssignsFlag[n] = s.StdAssignsFlag[i];
  d.DisableQuantFlag[n] = s.DisableQuantFlag[i];
  d.DisableAcqFlag[n] = s.DisableAcqFlag[i];

  // A channel without its own conditions was measured at the sample's.
  if (d.TakeOffArray[n] == 0) d.TakeOffArray[n] = d.TakeOff;
  // The sample conditions are read from d, so they must already be in place there; GetElmSave
  // copies the whole sample before it packs.
  if (d.KiloVoltsArray[n] == 0) d.KiloVoltsArray[n] = d.KiloVolts;
  if (d.BeamCurrentArray[n] == 0) d.BeamCurrentArray[n] = d.BeamCurrent;
  if (d.BeamSizeArray[n] == 0) d.BeamSizeArray[n] = d.BeamSize;
  if (d.ColumnConditionMethodArray[n] == 0) d.ColumnConditionMethodArray[n] = d.ColumnConditionMethod;
  if (d.ColumnConditionStringArray[n].empty()) {
    d.ColumnConditionStringArray[n] = d.ColumnConditionString;
  }
}

// The position of symbol among the first n channels, or 0 if it is not there. A blank symbol gives
// 0 without a search, so it cannot match an empty slot.
int16_t Position(const SampleRecord& s, const std::string& symbol, int16_t n) {
  if (Trim(symbol).empty()) return 0;
  return IPOS1(n, symbol, s.Symbol);
}

}  // namespace

// Made at the first call and kept until the program ends; every caller gets the same object.
ElementCompactState& ElementCompact() {
  static const std::unique_ptr<ElementCompactState> state = std::make_unique<ElementCompactState>();
  return *state;
}

void GetElmSaveSampleOnly(SampleRecord& sample) {
  ElementCompactState& st = ElementCompact();
  st.GetElmSample = sample;
  try {
    GetElmSave();
  } catch (...) {
    // The caller's record takes over the shared sample on failure too, including any cation and
    // oxygen numbers filled in before the error.
    sample = st.GetElmSample;
    throw;
  }
  sample = st.GetElmSample;
}

void GetElmSave() {
  Trap("GetElmSave", [&] {
    ElementCompactState& st = ElementCompact();
    SampleRecord& src = st.GetElmSample;
    SampleRecord& tmp = st.GetElmTmpSample;
    const ElementTables& t = Tables();
    // The whole copy brings over what belongs to the sample rather than to a channel; the channel
    // slots are then reset and refilled one by one.
    tmp = src;
    tmp.LastElm = 0;
    tmp.LastChan = 0;

    for (int16_t i = 1; i <= MAXCHAN; ++i) {
      // Reset before any skip, so that no slot keeps an old channel. It cannot wipe a packed one:
      // before pass i at most i - 1 channels have been taken, so slot i is still unused.
      InitElement(i, tmp);
      if (KindOf(src, i) != ChannelKind::Analysed) continue;
      // The first of several equal channels is kept, and the user is told of each later one.
      if (AlreadyTaken(tmp, tmp.LastElm, src, i)) {
        UI().MsgBox("GetElmSave",
                    "Error: " + src.Symbol[i] + " " + src.Xray[i] + ", Spectrometer " +
                        NumText(src.Motor[i]) + " " + src.Crystal[i] +
                        " is already present as an analyzed element, it will be skipped",
                    MsgKind::Warning);
        continue;
      }
      const int16_t z = IPOS1(MAXELM, src.Symbol[i], t.ElementSymbols);
      // Zero cations means the pair was not set, so both numbers come from the table. With cations
      // given, an oxygen number of zero is kept.
      if (src.NumCat[i] == 0) {
        src.NumCat[i] = t.NumberOfCations[z];
        src.NumOxd[i] = t.NumberOfOxygens[z];
      }
      // LastElm is raised first and is then the target slot, so the packed channels have no gaps.
      CopyAnalysed(src, i, tmp, ++tmp.LastElm);
    }
    // Specified channels are numbered on from here: three analysed and two specified give LastElm
    // 3 and LastChan 5.
    tmp.LastChan = tmp.LastElm;

    // A second pass, because a specified channel may stand before an analysed one in the source.
    for (int i = 1; i <= MAXCHAN; ++i) {
      if (KindOf(src, i) != ChannelKind::Specified) continue;
      // A repeated specified channel is dropped without a message.
      if (AlreadyTaken(tmp, tmp.LastChan, src, i)) continue;
      const int n = ++tmp.LastChan;
      const int16_t z = IPOS1(MAXELM, src.Symbol[i], t.ElementSymbols);
      if (src.NumCat[i] == 0) src.NumCat[i] = t.NumberOfCations[z];
      if (src.NumOxd[i] == 0) src.NumOxd[i] = t.NumberOfOxygens[z];
      // Only the composition data is carried over; the slot's other fields stay as InitElement
      // left them.
      tmp.Symbol[n] = src.Symbol[i];
      tmp.Xray[n] = "";
      tmp.NumCat[n] = src.NumCat[i];
      tmp.NumOxd[n] = src.NumOxd[i];
      tmp.ElmPercent[n] = src.ElmPercent[i];
      tmp.AtomicCharge[n] = src.AtomicCharge[i];
      tmp.EDSWeightPercentsElementFlag[n] = src.EDSWeightPercentsElementFlag[i];
    }

    // Run on the packed record before it is copied back, since the positions tested are the new
    // ones.
    GetElmCheckAssignments(tmp);
    src = tmp;
  });
}

void GetElmCheckAssignments(SampleRecord& s) {
  Trap("GetElmCheckAssignments", [&] {
    for (int c = 1; c <= s.LastElm; ++c) {
      for (int k = 1; k <= MAXINTF; ++k) {
        // An interfering element must be analysed, so only the first LastElm channels are
        // searched. A blank entry gives 0 as well, and its standard is cleared with it.
        if (Position(s, s.IntfElement(k, c), s.LastElm) == 0) {
          s.IntfElement(k, c) = "";
          s.IntfStd(k, c) = 0;
        }
      }
    }
    // The formula may rest on any channel, analysed or specified.
    if (Position(s, s.FormulaElement, s.LastChan) == 0) {
      s.FormulaElementFlag = kFalse;
      s.FormulaElement = "";
      s.FormulaRatio = 0;
      s.MineralFlag = 0;
    }
    // The element by difference must be a specified one. With LastElm 3, position 4 is kept, while
    // 2 (analysed) and 0 (absent) are both cleared.
    if (Position(s, s.DifferenceElement, s.LastChan) <= s.LastElm) {
      s.DifferenceElementFlag = kFalse;
      s.DifferenceElement = "";
    }
    // The same rule holds for the element by stoichiometry, whose ratio goes with it.
    if (Position(s, s.StoichiometryElement, s.LastChan) <= s.LastElm) {
      s.StoichiometryElementFlag = kFalse;
      s.StoichiometryElement = "";
      s.StoichiometryRatio = 0;
    }
    // The relative element must be specified, but the one it refers to may be of either kind. If
    // one of them fails, the whole pair and its ratio are cleared.
    if (!(Position(s, s.RelativeElement, s.LastChan) > s.LastElm &&
          Position(s, s.RelativeToElement, s.LastChan) > 0)) {
      s.RelativeElementFlag = kFalse;
      s.RelativeElement = "";
      s.RelativeToElement = "";
      s.RelativeRatio = 0;
    }
  });
}

}  // namespace orvane
