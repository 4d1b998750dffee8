/*
 * Keeps the measured counts of the primary, interference and MAN standards, set by set and channel
 * by channel, in one shared set of drift arrays, and corrects them for background and spectral
 * overlap. UpdateAnalyze drives the work: it recalculates the standards' factors on each call, but
 * reloads the arrays only on a changed sample, a pending reload or a forced one. The two loaders
 * fill the arrays with loaded means; then the MAN background and after it the interference overlap
 * are subtracted in place. Since nothing undoes a subtraction, each correction may run just once
 * per load, in that order.
 */
#include "analysis/update_arrays.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analyze_line.h"
#include "analysis/type_layout.h"
#include "analysis/update_drift.h"
#include "analysis/update_kfacs.h"
#include "analysis/update_tables.h"
#include "common/checked.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "physics/alpha_factors.h"
#include "physics/element_data.h"
#include "physics/zaf_engine.h"
#include "probedb/data_man.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "startup/startup.h"

namespace orvane {

namespace {

using report::kLineBreak;
using update_tables::Counts1;
using update_tables::Counts2;
using update_tables::SlotLabel;
using update_tables::Whole;

// The value in the sample list's SampleTypes that marks a standard row; UpdateChangedSample uses
// it so that new rows of other types do not cause a reload.
constexpr int16_t kStandardType = 1;

bool Debug() { return IsSet(Log().DebugMode); }

// Shows the text in the analysis progress window and lets the event loop
// run; a Cancel there ends the procedure.
void YieldWith(const char* procedure, const std::string& text) {
  // The order matters: the text is set first so that the event loop can show it, and the cancel
  // flag is read after Yield so that a click handled during that Yield takes effect at once. Long
  // loops call this before each row, which makes a row the longest wait for a Cancel.
  UI().ProgressText(ProgressWindow::StatusAnal, text);
  UI().Yield();
  if (IsSet(Status().StatusAnalCancelFlag)) Cancelled(procedure);
}

std::string SampleText(const SampleRecord& sample) {
  return NumText(sample.Number) + " " + sample.Name;
}

// Whether a loaded standard row was measured under the sample's conditions.
bool RowMatches(const StdRowSetup& row, const SampleRecord& sample) {
  // A row needs at least one good line, since its means are what the drift arrays store. Both
  // counts are tested because a row can hold lines that are all marked bad.
  if (row.Datarows <= 0 || row.GoodDatarows <= 0) return false;
  if (IsSet(row.IntegratedIntensitiesUseFlag) != IsSet(sample.IntegratedIntensitiesUseFlag))
    return false;
  // One take-off and voltage for the whole row can be compared only when neither side uses
  // combined conditions. If either does, the row passes here and MatchingChannel compares the
  // conditions of the single channel instead.
  if (!IsSet(row.CombinedConditionsFlag) && !IsSet(sample.CombinedConditionsFlag))
    if (row.TakeOff != sample.TakeOff || row.KiloVolts != sample.KiloVolts) return false;
  return true;
}

// The standard row's channel matching analysed channel i of the sample
// under the same conditions, 0 when none. man also asks for a MAN channel.
int16_t MatchingChannel(const SampleRecord& sample, int i, const StdRowSetup& row, bool man) {
  // The row's first analysed channel of the sample channel's element, line,
  // spectrometer and crystal (IPOS5).
  int16_t c = 0;
  // The search ends at the first channel that agrees in element, line, spectrometer and crystal.
  // The tests below then accept or refuse that one channel; a later duplicate in the row is not
  // tried in its place.
  for (int16_t j = 1; j <= row.LastElm && c == 0; ++j)
    if (SameText(row.Symbol[j], sample.Symbol[i]) && SameText(row.Xray[j], sample.Xray[i]) &&
        row.Motor[j] == sample.Motor[i] && SameText(row.Crystal[j], sample.Crystal[i]))
      c = j;
  if (c == 0) return 0;
  if (man && !IsMANBackground(row.BackgroundType[c])) return 0;
  // This completes the test that RowMatches leaves out for combined conditions: the take-off and
  // voltage of sample channel i must equal those of row channel c. The two indices can differ,
  // because the row may list its channels in another order.
  if (IsSet(sample.CombinedConditionsFlag) || IsSet(row.CombinedConditionsFlag))
    if (sample.TakeOffArray[i] != row.TakeOffArray[c] ||
        sample.KiloVoltsArray[i] != row.KiloVoltsArray[c])
      return 0;
  if (IsSet(sample.IntegratedIntensitiesUseIntegratedFlag[i]) !=
      IsSet(row.IntegratedIntensitiesUseIntegratedFlag[c]))
    return 0;
  // A channel whose acquisition was disabled in the standard row counts as no match, so it adds no
  // set to the drift arrays.
  if (IsSet(row.DisableAcqFlag[c])) return 0;
  return c;
}

std::string ConditionText(const SampleRecord& sample, int i) {
  return sample.Symbol[i] + " " + sample.Xray[i] + " " + "on spectrometer " +
         NumText(sample.Motor[i]) + " crystal " + sample.Crystal[i] + " at " +
         NumText(sample.KiloVoltsArray[i]) + " KeV";
}

// The MAN background of standard index s for channel i from the channel's
// current fit, divided by the standard's absorption factor when asked.
float StdMANBackground(const AnalysisRecord& analysis, int s, int i, const SampleRecord& sample) {
  // The background is a second-order polynomial in the standard's mean atomic number z. With
  // coefficients 1, 0.5 and 0.01 and z = 20 it is 1 + 10 + 4 = 15 counts. The sum is formed in
  // double and rounded to single once at the end. The coefficients are whatever the last fit of
  // channel i left in the record, so the caller must fit for the right time just before.
  const float z = analysis.StdZbars[s];
  float b = ToSingle(static_cast<double>(analysis.MANFitCoefficients(1, i)) +
                     static_cast<double>(analysis.MANFitCoefficients(2, i)) * z +
                     static_cast<double>(analysis.MANFitCoefficients(3, i)) * z * z);
  // With the absorption option on, the fitted value is divided by the standard's own factor: the
  // first ZAF factor on the ZAF path, the beta on the others. A fitted 15 with a factor of 1.25
  // gives 12. A factor of zero or less, or a channel with its absorption flag off, leaves the
  // fitted value as it is.
  if (IsSet(RunState().UseMANAbsFlag)) {
    const float g = CorrectionPathOf(RunState().CorrectionFlag, "UpdateStdMANBackgrounds") ==
                            CorrectionPath::ZAF
                        ? analysis.StdZAFFactors(1, s, i)
                        : analysis.StdBetas(s, i);
    if (g > 0 && IsSet(sample.MANAbsCorFlag[i])) b = DivF(b, g);
  }
  return b;
}

}  // namespace

// The three-dimensional arrays are sized here to their full limits, indexed by set, then slot,
// then channel. The loaders write into them without resizing, so their set counters must stay
// within MAXSET.
UpdateArraysState::UpdateArraysState() {
  IntfDriftCounts.ReDim(MAXSET, MAXINTF, MAXCHAN);
  IntfDriftDateTimes.ReDim(MAXSET, MAXINTF, MAXCHAN);
  IntfDriftBgdTypes.ReDim(MAXSET, MAXINTF, MAXCHAN);
  MANDriftCounts.ReDim(MAXSET, MAXMAN, MAXCHAN);
  MANDriftDateTimes.ReDim(MAXSET, MAXMAN, MAXCHAN);
}

// The one instance, built on first use and kept until the program ends. The loaders, corrections
// and listings share it through this reference, so a change made by one is seen by the next.
UpdateArraysState& UpdateArrays() {
  static UpdateArraysState state;
  return state;
}

// Clearing the set counters along with the counts and times keeps the three in step: a counter
// left above zero would claim sets that no longer hold data.
void UpdateResetMANDrift() {
  UpdateArraysState& u = UpdateArrays();
  u.MANDriftCounts.ReDim(MAXSET, MAXMAN, MAXCHAN);
  u.MANDriftDateTimes.ReDim(MAXSET, MAXMAN, MAXCHAN);
  u.MANDriftSets = {};
}

// The present hooks are read, one member is changed and the whole is written back, so hooks
// installed by others survive. Data initialisation can then clear the MAN drift arrays through the
// hook.
void AnalysisConnectStartUp() {
  InitDataHooks hooks = GetInitDataHooks();
  hooks.resetMANDrift = &UpdateResetMANDrift;
  SetInitDataHooks(hooks);
}

// Compares the sample and the sample list with the copy kept from the previous call, then replaces
// that copy. The answer is therefore given once: a second call with the same sample and list
// reports no change. A caller that does not finish its rebuild must remember by other means that
// one is still due.
Flag UpdateChangedSample(const SampleRecord& sample) {
  StdSetupRecord& cache = UpdateArrays().StdSetupCache;
  const SampleListState& list = SampleList();
  bool changed = false;

  // Once the last line number has moved, the rows from the previously last one onward are looked
  // at. With 5 rows before and 7 now, rows 5, 6 and 7 are tested; row 5 is included because lines
  // may have been added to it since. Only a standard among them counts as a change, so measuring
  // more unknowns does not cause a reload.
  if (cache.NumberOfSamples > 0 && cache.LastLineNumber != list.LastLineNumber)
    for (int r = cache.NumberOfSamples; r <= list.NumberOfSamples; ++r)
      if (r >= 1 && list.SampleTypes[r] == kStandardType) changed = true;

  if (cache.IntegratedIntensitiesUseFlag != sample.IntegratedIntensitiesUseFlag) changed = true;
  if (!IsSet(sample.CombinedConditionsFlag) &&
      (cache.TakeOff != sample.TakeOff || cache.KiloVolts != sample.KiloVolts))
    changed = true;
  if (cache.LastElm != sample.LastElm) changed = true;
  // The setup is compared up to LastChan, which takes in channels beyond the analysed ones.
  // Standard, background and interference assignments are compared in the next loop only up to
  // LastElm, the channels the drift arrays are loaded for.
  for (int c = 1; c <= sample.LastChan; ++c) {
    if (IsSet(sample.CombinedConditionsFlag) &&
        (cache.TakeOffArray[c] != sample.TakeOffArray[c] ||
         cache.KiloVoltsArray[c] != sample.KiloVoltsArray[c]))
      changed = true;
    if (cache.Symbol[c] != sample.Symbol[c] || cache.Xray[c] != sample.Xray[c] ||
        cache.Motor[c] != sample.Motor[c] || cache.Crystal[c] != sample.Crystal[c] ||
        cache.IntegratedIntensitiesUseIntegratedFlag[c] !=
            sample.IntegratedIntensitiesUseIntegratedFlag[c])
      changed = true;
  }
  for (int c = 1; c <= sample.LastElm; ++c) {
    if (cache.StdAssign[c] != sample.StdAssign[c] ||
        cache.BackgroundType[c] != sample.BackgroundType[c])
      changed = true;
    for (int k = 1; k <= MAXINTF; ++k)
      if (cache.IntfElement(k, c) != sample.IntfElement(k, c) ||
          cache.IntfStd(k, c) != sample.IntfStd(k, c))
        changed = true;
  }

  // The copy is refreshed whether or not a difference was found. Each field compared above must
  // also be stored here; one left out would go on being compared with an old value and could force
  // a reload on every call.
  cache.NumberOfSamples = list.NumberOfSamples;
  cache.LastLineNumber = list.LastLineNumber;
  cache.IntegratedIntensitiesUseFlag = sample.IntegratedIntensitiesUseFlag;
  cache.TakeOff = sample.TakeOff;
  cache.KiloVolts = sample.KiloVolts;
  cache.LastElm = sample.LastElm;
  cache.TakeOffArray = sample.TakeOffArray;
  cache.KiloVoltsArray = sample.KiloVoltsArray;
  cache.Symbol = sample.Symbol;
  cache.Xray = sample.Xray;
  cache.Motor = sample.Motor;
  cache.Crystal = sample.Crystal;
  cache.IntegratedIntensitiesUseIntegratedFlag = sample.IntegratedIntensitiesUseIntegratedFlag;
  cache.StdAssign = sample.StdAssign;
  cache.IntfElement = sample.IntfElement;
  cache.IntfStd = sample.IntfStd;
  cache.BackgroundType = sample.BackgroundType;
  return ToFlag(changed);
}

// Prepares the standards for analysing the sample. The factors come first because the corrections
// at the end read the standards' percentages, factors and betas from the record. The drift arrays
// are costly to load, as they need the count data of many standard rows, so they are kept between
// calls and the second half is skipped when they still fit the sample.
void UpdateAnalyze(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                   SampleRecord& stdsample) {
  Trap("UpdateAnalyze", [&] {
    CheckSampleConditions("UpdateAnalyze", sample);
    AnalyzeInitAnalysis(analysis);
    DataMAN(1, sample);

    const bool alpha = UsesAlphaFactors("UpdateAnalyze");
    YieldWith("UpdateAnalyze",
              alpha ? "Calculating Standard Beta-Factors..." : "Calculating Standard K-Factors...");
    UpdateStdElements(analysis, sample, stdsample);
    UpdateStdKfacs(engine, analysis, sample, stdsample);
    if (alpha) AFactorLoadFactors(engine, sample);
    ElementGetData(sample);

    YieldWith("UpdateAnalyze", "Re-Calculating Primary Intensities...");
    // On the alpha-factor path the factors were loaded above and only the oxygen channel has to be
    // found; otherwise the engine is set up for the sample itself, after it has served for the
    // standards.
    if (alpha)
      ZAFGetOxygenChannel(sample);
    else
      ZAFSetZAF(engine, sample);

    Flag& force = Startup().ForceReloadFlag;
    // UpdateChangedSample stands first so that it runs whatever the two flags say, and its stored
    // copy follows the sample on every call. Put behind a flag it could be skipped, and a later
    // call would compare with an older sample.
    if (!IsSet(UpdateChangedSample(sample)) && !IsSet(analysis.ReloadPendingFlag) && !IsSet(force))
      return;

    // A forced rebuild follows a change of options, standards or file:
    // rows loaded before it are not reused, but for those the caller
    // vouched for in this command.
    if (IsSet(force)) UpdateForgetLoadedRows();
    // Set before loading and cleared only after the last correction. If a Cancel or an error ends
    // the work in between, the arrays are half built while UpdateChangedSample already holds the
    // new sample as known; this flag is what makes the next call start again.
    analysis.ReloadPendingFlag = kTrue;
    YieldWith("UpdateAnalyze",
              "Loading Standard, Interference Standard and MAN Drift Correction Arrays...");
    UpdateGetStandards(sample);
    UpdateGetMANStandards(0, sample);
    YieldWith("UpdateAnalyze", "Calculating Standard MAN Corrections...");
    // The background must go before the overlap: UpdateStdInterferences scales the counts on the
    // interference standard, and these stand for the overlap alone only once their background has
    // been taken off.
    UpdateStdMANBackgrounds(analysis, sample);
    YieldWith("UpdateAnalyze", "Calculating Standard Interference Corrections...");
    UpdateStdInterferences(analysis, sample);
    analysis.ReloadPendingFlag = kFalse;
    force = kFalse;
  });
}

void UpdateGetStandards(const SampleRecord& sample) {
  const char* const proc = "UpdateGetStandards";
  Trap(proc, [&] {
    UpdateArraysState& u = UpdateArrays();
    const SampleListState& list = SampleList();
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Entering UpdateGetStandards...");
    }
    // A sample without analysed channels passes if it has EDS elements. The loops over channels
    // below then do nothing.
    if (sample.LastElm <= 0 && ElementGetEDSElements(sample) <= 0)
      Warn(proc, "No analyzed elements in sample " + SampleText(sample) + "." +
                     WindowAdvice(" Either click the Acquire! | New Sample, or the Acquire! | "
                                  "Elements/Cations buttons to add some analyzed elements to the "
                                  "run first."));

    // Each channel is emptied before any row is read. This is what makes a reload correct: the
    // arrays still hold counts already reduced by the earlier corrections, and sets beyond the new
    // number would otherwise remain. A zero time or background type afterwards marks a set as
    // unfilled, which the corrections test for.
    for (int i = 1; i <= sample.LastElm; ++i) {
      if (sample.StdAssign[i] == 0)
        Warn(proc, "Element " + sample.Symbol[i] + " has not been assigned a standard." +
                       WindowAdvice(" Click the Analyze! | Standard Assignments buttons to "
                                    "assign standards to the analyzed elements first and try "
                                    "again."));
      for (int n = 1; n <= MAXSET; ++n) {
        u.StdDriftCounts(n, i) = 0;
        u.StdDriftCountTimes(n, i) = 0;
        u.StdDriftBeams(n, i) = 0;
        u.StdDriftDateTimes(n, i) = 0;
        u.StdDriftBgdTypes(n, i) = 0;
        u.StdDriftRows(n, i) = 0;
        u.StdDriftBgdCounts(n, i) = 0;
        for (int k = 1; k <= MAXINTF; ++k) {
          u.IntfDriftCounts(n, k, i) = 0;
          u.IntfDriftDateTimes(n, k, i) = 0;
          u.IntfDriftBgdTypes(n, k, i) = 0;
        }
      }
      u.StdDriftSets[i] = 0;
      for (int k = 1; k <= MAXINTF; ++k) u.IntfDriftSets(k, i) = 0;
    }

    // The standard rows of every primary and interference standard.
    std::vector<int16_t> numbers;
    // The list takes in empty interference slots as well as repeated standards, since several
    // channels often share one; nothing is filtered at this point.
    for (int i = 1; i <= sample.LastElm; ++i) {
      numbers.push_back(sample.StdAssign[i]);
      for (int k = 1; k <= MAXINTF; ++k) numbers.push_back(sample.IntfStd(k, i));
    }
    for (const int16_t r : UpdateStandardRows(std::move(numbers))) {
      const int16_t number = list.SampleNumbers[r];
      YieldWith(proc, "Loading Count Data for " + SampleGetString(r));
      const StdLoadedRow& loaded = UpdateLoadStandardRow(r, 0);
      const StdRowSetup& row = loaded.Row;
      if (!RowMatches(row, sample)) continue;
      const StdLoadedRow& means = loaded.Means(true);

      // One row can serve many channels: each channel assigned to this standard takes its own set
      // from it. The counter is checked against MAXSET before it is raised, so the set index stays
      // within the arrays, and sets are numbered from 1 in the order the rows come.
      for (int i = 1; i <= sample.LastElm; ++i) {
        if (sample.StdAssign[i] != number) continue;
        const int16_t c = MatchingChannel(sample, i, row, false);
        if (c == 0) continue;
        if (u.StdDriftSets[i] >= MAXSET)
          Warn(proc, "Too many assigned standard data sets for standard number " + NumText(number) +
                         ". " +
                         "Delete some standard sets for this standard number and try again.");
        const int16_t n = ++u.StdDriftSets[i];
        u.StdDriftCounts(n, i) = means.Counts[c];
        u.StdDriftCountTimes(n, i) = row.LastOnCountTime[c];
        u.StdDriftBeams(n, i) = means.AverageBeam;
        u.StdDriftDateTimes(n, i) = means.AverageDateTime;
        u.StdDriftBgdTypes(n, i) = row.BackgroundType[c];
        u.StdDriftRows(n, i) = r;
        u.StdDriftBgdCounts(n, i) = means.Backgrounds[c];
      }
      // The same row may also be an interference standard, so it is tried against each slot of
      // each channel. The match is made for channel i itself, not for the interfering element's
      // channel: what is wanted is the intensity the interfering element produces at the position
      // of the analysed line.
      for (int i = 1; i <= sample.LastElm; ++i) {
        for (int k = 1; k <= MAXINTF; ++k) {
          if (sample.IntfStd(k, i) != number) continue;
          const int16_t c = MatchingChannel(sample, i, row, false);
          if (c == 0) continue;
          if (u.IntfDriftSets(k, i) >= MAXSET)
            Warn(proc, "Too many assigned standard interference data sets for standard number " +
                           NumText(number) + ". " +
                           "Delete some standard interference sets for this standard number "
                           "and try again.");
          const int16_t n = ++u.IntfDriftSets(k, i);
          u.IntfDriftCounts(n, k, i) = means.Counts[c];
          u.IntfDriftDateTimes(n, k, i) = means.AverageDateTime;
          u.IntfDriftBgdTypes(n, k, i) = row.BackgroundType[c];
        }
      }
    }

    for (int i = 1; i <= sample.LastElm; ++i) {
      // A channel marked as using a virtual standard needs no measured sets. For the others, with
      // aggregate intensities an empty channel is refused only when IPOS8 returns 0; without them
      // it is refused unless its quantification is disabled. Interference slots have no such
      // exceptions: an assigned one without data is refused.
      if (!IsSet(sample.StdAssignsFlag[i]) && u.StdDriftSets[i] == 0) {
        const bool fails = IsSet(RunState().UseAggregateIntensitiesFlag)
                               ? IPOS8(i, sample.Symbol[i], sample.Xray[i], sample) == 0
                               : !IsSet(sample.DisableQuantFlag[i]);
        if (fails)
          Warn(proc, "No standard data found for standard number " + NumText(sample.StdAssign[i]) +
                         " for " + ConditionText(sample, i) + " for standard assignments." +
                         WindowAdvice(
                             " Either acquire count data for the indicated element on the "
                             "indicated standard at the indicated conditions or change the "
                             "standard assignment by clicking on the Analyze! | Standard "
                             "Assignments buttons.\n\nAlso, make sure that the Use Automatic "
                             "Analysis flag in the Acquisition Options window is not checked, "
                             "at least until all standards have been acquired."));
      }
      for (int k = 1; k <= MAXINTF; ++k)
        if (sample.IntfStd(k, i) > 0 && u.IntfDriftSets(k, i) == 0)
          Warn(proc, "No interference standard data found for standard number " +
                         NumText(sample.IntfStd(k, i)) + " for " + ConditionText(sample, i) +
                         " for standard interference assignments." +
                         WindowAdvice(" Either acquire count data for the indicated element on "
                                      "the indicated standard at the indicated conditions or "
                                      "change the standard assignment by clicking on the "
                                      "Analyze! | Standard Assignments buttons."));
    }
    if (Debug()) update_tables::GetStandards(sample);
  });
}

// Works like UpdateGetStandards for the MAN standards, but answers gaps with message boxes instead
// of Warn. Mode 0 shows progress, and so can be cancelled, for each row; mode 1 leaves out the
// debug table.
void UpdateGetMANStandards(int16_t mode, const SampleRecord& sample) {
  const char* const proc = "UpdateGetMANStandards";
  Trap(proc, [&] {
    UpdateArraysState& u = UpdateArrays();
    const SampleListState& list = SampleList();
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Entering UpdateGetMANStandards...");
    }
    if (sample.LastElm <= 0 && ElementGetEDSElements(sample) <= 0) {
      UI().MsgBox(proc,
                  "WARNING- No elements in this sample at " + NumText(sample.TakeOff) +
                      " degrees  and " + NumText(sample.KiloVolts) + " KeV " +
                      "for the MAN assignments." +
                      WindowAdvice(" Click the Acquire | New Sample, buttons to add some "
                                   "analyzed elements to the run first or change the KeV field "
                                   "in the MAN Fits window and click Re-Load."),
                  MsgKind::Warning);
      return;
    }
    for (int i = 1; i <= sample.LastElm; ++i)
      for (int k = 1; k <= MAXMAN; ++k) {
        for (int n = 1; n <= MAXSET; ++n) {
          u.MANDriftCounts(n, k, i) = 0;
          u.MANDriftDateTimes(n, k, i) = 0;
        }
        u.MANDriftSets(k, i) = 0;
      }

    // The standard rows of every MAN standard of a MAN channel.
    std::vector<int16_t> numbers;
    for (int i = 1; i <= sample.LastElm; ++i)
      if (IsMANBackground(sample.BackgroundType[i]))
        for (int k = 1; k <= MAXMAN; ++k) numbers.push_back(sample.MANStdAssign(k, i));
    const int16_t correction = IsSet(RunState().UseOffPeakElementsForMANFlag) ? 1 : 0;

    for (const int16_t r : UpdateStandardRows(std::move(numbers))) {
      const int16_t number = list.SampleNumbers[r];
      if (mode == 0) YieldWith(proc, "Loading Count Data for MAN  " + SampleGetString(r));
      const StdLoadedRow& loaded = UpdateLoadStandardRow(r, correction);
      const StdRowSetup& row = loaded.Row;
      if (!RowMatches(row, sample)) continue;
      const StdLoadedRow& means = loaded.Means(false);
      for (int i = 1; i <= sample.LastElm; ++i)
        for (int k = 1; k <= MAXMAN; ++k) {
          if (sample.MANStdAssign(k, i) != number) continue;
          const int16_t c = MatchingChannel(sample, i, row, true);
          if (c == 0) continue;
          // A full slot is reported and the further set left out, while the loading goes on with
          // the sets already stored. Without the skip the next index would pass MAXSET.
          if (u.MANDriftSets(k, i) >= MAXSET) {
            UI().MsgBox(proc,
                        "WARNING- Too many MAN standardizations on standard " + NumText(number) +
                            " for " + sample.Symbol[i] + " " + sample.Xray[i],
                        MsgKind::Warning);
            continue;
          }
          const int16_t n = ++u.MANDriftSets(k, i);
          u.MANDriftCounts(n, k, i) = means.Counts[c];
          u.MANDriftDateTimes(n, k, i) = means.AverageDateTime;
        }
    }

    // A fit order the MAN standards of a channel key cannot give is fitted
    // at the highest they can (LeastSquares lowers it), and said so once
    // for the run's key.
    static std::set<std::string> said;
    for (int i = 1; i <= sample.LastElm; ++i) {
      if (!IsMANBackground(sample.BackgroundType[i])) continue;
      int standards = 0;
      for (int k = 1; k <= MAXMAN; ++k) standards += sample.MANStdAssign(k, i) > 0;
      // A polynomial of order n needs n + 1 points. With order 2 and 2 standards assigned, 2 > 2
      // fails and the message says that it needs 3, has 2 and is fitted as order 1; with 3
      // standards the channel is passed over. Assigned standards are counted here, not those with
      // data, which the next loop checks.
      const int order = std::min<int>(sample.MANLinearFitOrder[i], kMaxMANFitOrder);
      if (standards == 0 || standards > order) continue;
      const std::string text =
          "WARNING- MAN fit order" + NumText(static_cast<int16_t>(order)) + " for " +
          sample.Symbol[i] + " " + sample.Xray[i] + NumText(sample.Motor[i]) + " " +
          sample.Crystal[i] + " (MANLinearFitOrder of table MAN in " + Services().ProbeDataFile +
          ") needs" + NumText(static_cast<int16_t>(order + 1)) + " MAN standards and has" +
          NumText(static_cast<int16_t>(standards)) + ": fitted as order" +
          NumText(static_cast<int16_t>(standards - 1));
      if (said.insert(text).second) UI().MsgBox(proc, text, MsgKind::Warning);
    }

    for (int i = 1; i <= sample.LastElm; ++i) {
      if (!IsMANBackground(sample.BackgroundType[i])) continue;
      for (int k = 1; k <= MAXMAN; ++k)
        if (sample.MANStdAssign(k, i) > 0 && u.MANDriftSets(k, i) == 0) {
          UI().MsgBox(
              proc,
              "WARNING- No MAN standard data found for standard number " +
                  NumText(sample.MANStdAssign(k, i)) + " for " + ConditionText(sample, i) +
                  " for MAN assignments." +
                  WindowAdvice(
                      " Either acquire count data for the indicated element on the indicated "
                      "standard at the indicated conditions or remove the MAN assignment by "
                      "clicking on the Analytical | MAN Assignments menu items and remove the "
                      "standard from the MAN assignments by first selecting the element from "
                      "the Element grid, then use a <ctrl> click on the Current Standards list "
                      "box and click the Update Fit button."),
              MsgKind::Warning);
          return;
        }
    }
    if (Debug() && mode != 1) update_tables::GetMANStandards(sample);
  });
}

void UpdateStdMANBackgrounds(AnalysisRecord& analysis, const SampleRecord& sample) {
  const char* const proc = "UpdateStdMANBackgrounds";
  Trap(proc, [&] {
    UpdateArraysState& u = UpdateArrays();
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Entering UpdateStdMANBackgrounds...");
      update_tables::StdCounts("Standard drift arrays counts (uncorrected for MAN/Interference):", sample,
                     Counts1);
    }
    // Taken before the loops below, which overwrite the interference counts in place. The debug
    // tables at the end need the earlier values, both to list them and to get the background as
    // the difference.
    const Dynamic3<float> uncorrected = u.IntfDriftCounts;
    const int16_t sets = UpdateGetMaxStdSets(1, sample);
    for (int16_t i = 1; i <= sample.LastElm; ++i) {
      const int16_t s = RunStandardIndex(sample.StdAssign[i]);
      if (s == 0)
        Warn(proc, "Standard number " + NumText(sample.StdAssign[i]) + " is not in the run");
      for (int n = 1; n <= sets; ++n) {
        // Type 0 gets no MAN background. It is also the value unfilled sets are cleared to, so
        // channels with fewer sets than the largest number are passed over here too.
        if (u.StdDriftBgdTypes(n, i) == 0) continue;
        // The MAN counts are first brought to the time this standard set was measured, then
        // fitted, and only then is the background evaluated. The record holds one fit per channel,
        // so both calls are repeated for each set; leaving them out would apply the fit of another
        // time.
        UpdateCalculateMANDrift(i, u.StdDriftDateTimes(n, i), analysis);
        UpdateFitMAN(i, analysis, sample);
        const float b = StdMANBackground(analysis, s, i, sample);
        if (u.StdDriftDateTimes(n, i) > 0) {
          u.StdDriftBgdCounts(n, i) = b;
          u.StdDriftCounts(n, i) = ToSingle(static_cast<double>(u.StdDriftCounts(n, i)) - b);
          if (u.StdDriftCounts(n, i) <= 0)
            Warn(proc, "Standard number " + NumText(sample.StdAssign[i]) + " " + sample.Symbol[i] +
                           " MAN background corrected counts are zero or negative");
        }
      }
    }

    const int16_t slots = UpdateGetMaxInterfStds(sample);
    const int16_t intfSets = UpdateGetMaxStdSets(2, sample);
    for (int16_t i = 1; i <= sample.LastElm; ++i)
      for (int k = 1; k <= slots; ++k) {
        const int16_t number = sample.IntfStd(k, i);
        if (number <= 0) continue;
        const int16_t s = RunStandardIndex(number);
        if (s == 0)
          Warn(proc, "Standard number " + NumText(number) +
                         " is an invalid interference standard on " + sample.Symbol[i] +
                         " channel");
        for (int n = 1; n <= intfSets; ++n) {
          if (u.IntfDriftBgdTypes(n, k, i) == 0) continue;
          UpdateCalculateMANDrift(i, u.IntfDriftDateTimes(n, k, i), analysis);
          UpdateFitMAN(i, analysis, sample);
          const float b = StdMANBackground(analysis, s, i, sample);
          if (u.IntfDriftDateTimes(n, k, i) <= 0) continue;
          float& counts = u.IntfDriftCounts(n, k, i);
          counts = ToSingle(static_cast<double>(counts) - b);
          // Interference counts may come out slightly below zero where there is hardly any
          // overlap, so values down to -2 are let through with a line in the log. Primary standard
          // counts have no such margin: there zero is already refused.
          if (counts < -2.0f)
            Warn(proc, "Interference standard number " + NumText(number) + " " + sample.Symbol[i] +
                           " MAN background corrected counts are very negative " + "(" +
                           NumText(counts) + "). " +
                           "There may be an interference assigned that does not actually exist.");
          if (counts <= 0)
            IOWriteLog("Warning- Zero or less interference counts for " + sample.Symbol[i] +
                       " on standard " + NumText(number));
        }
      }

    if (!Debug()) return;
    IOWriteLog("Standard MAN calculated background counts:");
    for (int n = 1; n <= sets; ++n)
      update_tables::Row(sample, [&](int c) { return Counts1(u.StdDriftBgdCounts(n, c)); });
    update_tables::StdCounts("Standard drift arrays counts (MAN corrected):", sample, Counts1);
    for (int k = 1; k <= slots; ++k) {
      const auto table = [&](const std::string& heading, auto value) {
        IOWriteLog(SlotLabel(k) + heading);
        for (int n = 1; n <= intfSets; ++n)
          update_tables::Row(sample, [&](int c) { return Counts1(value(n, c)); });
      };
      table(" Interference standard drift arrays counts (uncorrected for MAN):",
            [&](int n, int c) { return uncorrected(n, k, c); });
      // The background taken off is not stored for interference sets, so it is recovered here: 120
      // counts before and 95 after give 25.
      table(" Interference standard MAN calculated background counts:", [&](int n, int c) {
        return static_cast<double>(uncorrected(n, k, c)) - u.IntfDriftCounts(n, k, c);
      });
      table(" Interference standard drift arrays counts (MAN corrected):",
            [&](int n, int c) { return u.IntfDriftCounts(n, k, c); });
    }
  });
}

void UpdateStdInterferences(AnalysisRecord& analysis, const SampleRecord& sample) {
  const char* const proc = "UpdateStdInterferences";
  Trap(proc, [&] {
    if (!IsSet(RunState().UseInterfFlag)) return;
    UpdateArraysState& u = UpdateArrays();
    const int16_t slots = UpdateGetMaxInterfStds(sample);
    const int16_t sets = UpdateGetMaxStdSets(1, sample);
    const CorrectionPath path = CorrectionPathOf(RunState().CorrectionFlag, proc);
    Dynamic3<float> removed;
    removed.ReDim(MAXSET, MAXINTF, MAXCHAN);
    for (int16_t i = 1; i <= sample.LastElm; ++i) {
      const int16_t g = RunStandardIndex(sample.StdAssign[i]);
      if (g == 0) Warn(proc, "Invalid assigned standard on " + sample.Symbol[i] + " channel");
      for (int k = 1; k <= slots; ++k) {
        const int16_t number = sample.IntfStd(k, i);
        if (number <= 0) continue;
        // The interfering element must be one of the sample's analysed channels, because its index
        // o is used to look up its percentage in both the assigned standard and the interference
        // standard.
        const int16_t o = IPOS1(sample.LastElm, sample.IntfElement(k, i), sample.Symbol);
        if (o == 0) Warn(proc, "Invalid interfering element on " + sample.Symbol[i] + " channel");
        const int16_t s = RunStandardIndex(number);
        if (s == 0)
          Warn(proc, "Standard number " + NumText(number) +
                         " is an invalid interference standard on " + sample.Symbol[i] +
                         " channel");
        // This percentage is the divisor of the overlap below. The limit rules out a division by
        // zero and also traces so small that the scaled counts would be mostly noise.
        if (analysis.StdPercents(s, o) <= 0.01f)
          Warn(proc,
               "Insufficient weight percent of " + sample.IntfElement(k, i) + " in " +
                   "interference standard " + NumText(number) + " for " + sample.Symbol[i] +
                   " for sample " + SampleText(sample) + "." + "\n\n" +
                   "Although an interference of " + sample.IntfElement(k, i) + " on " +
                   sample.Symbol[i] +
                   " was assigned, there is an insufficient concentration of the interfering "
                   "element present." +
                   WindowAdvice(" Please change the interference standard used for the "
                                "interference correction, or disable the interference "
                                "correction, using the Standard Assignments button in the "
                                "ANALYZE! window."));
        for (int n = 1; n <= sets; ++n) {
          // Set n of the assigned standard is corrected with set n of the interference standard. A
          // zero time marks an unfilled set, and a pair with one on either side is left unchanged.
          if (u.StdDriftDateTimes(n, i) == 0 || u.IntfDriftDateTimes(n, k, i) == 0) continue;
          if (u.IntfDriftCounts(n, k, i) == 0)
            Warn(proc, "No standard counts on interference standard " + NumText(number) + " for " +
                           sample.Symbol[i] + " for sample " + SampleText(sample) + ".");
          // The overlap is scaled from the interference standard to the assigned one by
          // concentration, then by the ratio of their correction factors. With 50 counts at 40
          // percent of the interfering element, and 20 percent in the assigned standard, it is 50
          // x 20 / 40 = 25; factors of 1.2 and 1.0 raise it to 30.
          const float intf = ToSingle(
              Div(static_cast<double>(u.IntfDriftCounts(n, k, i)) * analysis.StdPercents(g, o),
                  analysis.StdPercents(s, o)));
          // Zero stands for a path that is neither ZAF nor alpha factors: the overlap is then zero
          // and the counts stay as they are. Only the assigned standard's factor is checked below,
          // because it is the divisor.
          float d = 0;
          const std::string refusal =
              "Invalid standard correction factors on " + sample.Symbol[i] + " channel";
          if (path == CorrectionPath::ZAF) {
            if (analysis.StdZAFFactors(4, g, i) <= 0) Warn(proc, refusal);
            d = DivF(analysis.StdZAFFactors(4, s, i), analysis.StdZAFFactors(4, g, i));
          } else if (path == CorrectionPath::AlphaFactors) {
            if (analysis.StdBetas(g, i) <= 0) Warn(proc, refusal);
            d = DivF(analysis.StdBetas(s, i), analysis.StdBetas(g, i));
          }
          const float overlap = ToSingle(static_cast<double>(intf) * d);
          removed(n, k, i) = overlap;
          // Each slot subtracts from what the slots before it left. With overlaps of 30 and 20,
          // 1000 counts become 970 and then 950. The test follows each step, so the message names
          // the channel as soon as the counts are used up.
          float& counts = u.StdDriftCounts(n, i);
          counts = ToSingle(static_cast<double>(counts) - overlap);
          if (counts <= 0)
            Warn(proc, "Standard number " + NumText(sample.StdAssign[i]) + " " + sample.Symbol[i] +
                           " counts are zero or less " + "(" + NumText(counts) + "). " +
                           "There may be an interference assigned that does not actually exist.");
        }
      }
    }

    if (!Debug()) return;
    for (int k = 1; k <= slots; ++k) {
      IOWriteLog(SlotLabel(k) + " Calculated interference counts from interference drift arrays:");
      for (int n = 1; n <= sets; ++n)
        update_tables::Row(sample, [&](int c) { return Counts1(removed(n, k, c)); });
    }
    update_tables::StdCounts("Standards Drift Array Counts (corrected for MAN/Interference):", sample,
                   Counts1);
  });
}

// Lists the drift arrays as an analysis would use them. The pending flag is set first so that
// UpdateAnalyze rebuilds the arrays even for an unchanged sample; the figures printed are
// therefore freshly loaded and already corrected.
void UpdateTypeIntensities(ZAFEngine& engine, AnalysisRecord& analysis, SampleRecord& sample,
                           SampleRecord& stdsample) {
  const char* const proc = "UpdateTypeIntensities";
  Trap(proc, [&] {
    analysis.ReloadPendingFlag = kTrue;
    UpdateAnalyze(engine, analysis, sample, stdsample);
    const UpdateArraysState& u = UpdateArrays();
    const std::string listText = SampleGetString2(sample);
    const int16_t sets = UpdateGetMaxStdSets(1, sample);
    if (sets <= 0)
      Warn(proc, "No assigned standard data for sample " + listText +
                     ". Assign standards first and try again.");
    const FormatConstants& f = Formats();
    // Builds one line from a label and one field per analysed channel. Labels and the blank indent
    // are 8 characters and the fields are formatted to 8, spectrometer and crystal sharing theirs
    // as 2 + 6, so the columns line up. A new row must keep to these widths.
    const auto row = [&](const std::string& label, auto field) {
      std::string text = label;
      for (int c = 1; c <= sample.LastElm; ++c) text += field(c);
      IOWriteLog(text);
    };
    const auto text8 = [&](const std::string& t) { return FormatText(t, f.FmtText8); };
    const auto elmxry = [&](int c) { return text8(sample.Symbol[c] + " " + sample.Xray[c]); };
    const auto header = [&] {
      row("ELMXRY: ", elmxry);
      row("MOTCRS: ", [&](int c) {
        return FormatText(NumTextPlain(sample.Motor[c]), f.FmtText2) +
               FormatText(sample.Crystal[c], f.FmtText6);
      });
      row("INTEGR: ",
          [&](int c) { return text8(Whole(sample.IntegratedIntensitiesUseIntegratedFlag[c])); });
      row("STDASS: ", [&](int c) { return text8(Whole(sample.StdAssign[c])); });
      row("STDVIR: ", [&](int c) { return text8(Whole(sample.StdAssignsFlag[c])); });
    };
    const std::string indent(8, ' ');

    IOWriteLog(std::string(kLineBreak) + "Assigned average standard intensities for sample " +
               listText);
    IOWriteLog(std::string(kLineBreak) + "Drift array background intensities for standards:");
    header();
    for (int n = 1; n <= sets; ++n)
      row(indent, [&](int c) { return text8(Counts2(u.StdDriftBgdCounts(n, c))); });
    IOWriteLog(std::string(kLineBreak) +
               "Drift array standard intensities (background corrected):");
    header();
    for (int n = 1; n <= sets; ++n)
      row(indent, [&](int c) { return text8(Counts2(u.StdDriftCounts(n, c))); });
    for (int c = 1; c <= sample.LastElm; ++c)
      if (IsSet(sample.StdAssignsFlag[c])) {
        IOWriteLog("");
        IOWriteLog("WARNING- Using Virtual Standard Intensity For " + sample.Symbol[c] + " " +
                   sample.Xray[c]);
      }
    IOWriteLog(std::string(kLineBreak) + "Drift array interference standard intensities:");
    const int16_t intfSets = UpdateGetMaxStdSets(2, sample);
    for (int k = 1; k <= MAXINTF; ++k) {
      IOWriteLog(std::string(kLineBreak) + SlotLabel(k) + " assigned interference elements");
      row("ELMXRY: ", elmxry);
      row("INTFELM:", [&](int c) { return text8(sample.IntfElement(k, c)); });
      row("INTFSTD:", [&](int c) { return text8(Whole(sample.IntfStd(k, c))); });
      for (int n = 1; n <= intfSets; ++n)
        row(indent, [&](int c) { return text8(Counts2(u.IntfDriftCounts(n, k, c))); });
    }
  });
}

// The largest number of sets any analysed channel has: mode 1 for primary, 2 for interference and
// 3 for MAN standards; another mode gives 0. With 2 sets on one channel and 3 on another the
// answer is 3, so loops up to it also reach an empty third set on the first channel and must test
// for that.
int16_t UpdateGetMaxStdSets(int16_t mode, const SampleRecord& sample) {
  const UpdateArraysState& u = UpdateArrays();
  int16_t most = 0;
  for (int i = 1; i <= sample.LastElm; ++i) {
    if (mode == 1) most = std::max(most, u.StdDriftSets[i]);
    if (mode == 2)
      for (int k = 1; k <= MAXINTF; ++k) most = std::max(most, u.IntfDriftSets(k, i));
    if (mode == 3)
      for (int k = 1; k <= MAXMAN; ++k) most = std::max(most, u.MANDriftSets(k, i));
  }
  return most;
}

}  // namespace orvane
