/*
 * Brings standards onto the channels of a sample and has their correction factors calculated.
 * UpdateStdKfacs walks the assigned, interference and MAN standards of a sample and passes each
 * distinct one to UpdateCalculate, which picks the correction path. There
 * UpdateCalculateUpdateStandard rebuilds stdsample from the standard's composition before
 * AFactorStd or ZAFStd works on it, the latter directly or through the factor cache. All standards
 * share one engine, one analysis record and one stdsample: results gather in the analysis record
 * by standard index, while stdsample is overwritten by each standard. UpdateStdElements goes the
 * other way and adds a standard's unanalysed elements to the sample.
 */
#include "analysis/update_kfacs.h"

#include <string>

#include "analysis/update_caches.h"
#include "analysis/update_kfac_cache.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_search.h"
#include "common/model_names.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "physics/alpha_factors.h"
#include "physics/element_data.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_models.h"
#include "probedb/element_compact.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "startup/condition_ranges.h"

namespace orvane {

namespace {

// Compared with SampleRecord::Type to tell a standard sample from the others.
constexpr int16_t kStandardType = 1;
constexpr int16_t kOxygen = 8;  // atomic number

const char* const kStdKfacs = "UpdateStdKfacs";

bool Debug() { return IsSet(Log().DebugMode); }

// Appends channel d of the sample to the standard as an element it does
// not hold; the refusal when the standard has no channel left.
int16_t AppendChannelOf(const SampleRecord& sample, int d, SampleRecord& stdsample) {
  // Tested before the increment, as LastChan may reach MAXCHAN but not pass it.
  if (stdsample.LastChan >= MAXCHAN)
    Warn("UpdateCalculateUpdateStandard",
         "Too many elements in standard number " + NumText(stdsample.Number));
  // The new channel's percent is left to the caller, since it differs between a missing element
  // and a second line.
  const int16_t c = ++stdsample.LastChan;
  stdsample.TakeOffArray[c] = sample.TakeOffArray[d];
  stdsample.KiloVoltsArray[c] = sample.KiloVoltsArray[d];
  stdsample.Symbol[c] = sample.Symbol[d];
  stdsample.Xray[c] = sample.Xray[d];
  stdsample.NumCat[c] = sample.NumCat[d];
  stdsample.NumOxd[c] = sample.NumOxd[d];
  // Counts the new channel as analysed, and with it every channel before it, including those whose
  // X-ray line was blanked as matrix only.
  stdsample.LastElm = stdsample.LastChan;
  return c;
}

// "Si ka of St  308 Set   1 Diopside (IntfStd2 of table Element in FILE)":
// the channel whose column holds an assignment, and where it was read.
std::string AssignedOn(const SampleRecord& sample, int chan, const std::string& column,
                       const char* table) {
  return sample.Symbol[chan] + " " + sample.Xray[chan] + " of " + TypeLoadString(sample) + " (" +
         column + " of table " + table + " in " + Services().ProbeDataFile + ")";
}

// Serves the StdAssign and IntfStd columns, both of the Element table; the MAN standards have
// their own wording because their table and menus differ.
std::string NotInRunText(int16_t number, const SampleRecord& sample, int chan,
                         const std::string& column) {
  return "Standard number " + NumText(number) + ", the assigned standard for " +
         AssignedOn(sample, chan, column, "Element") + ", does not exist in this run." +
         WindowAdvice(" Change the standard assignment or use the Add Standards to Run menu "
                      "under the Standard menu to add the standard to the run and acquire data "
                      "for it.");
}

// The standards already calculated within one UpdateStdKfacs, by index.
using DoneFlags = Array1<Flag, MAXSTD>;

void CalculateOnce(ZAFEngine& engine, int16_t s, int16_t number, DoneFlags& done,
                   AnalysisRecord& analysis, const SampleRecord& sample, SampleRecord& stdsample) {
  // A standard often serves several channels or slots at once, for example as primary standard for
  // Si and interference standard for Al. The flag goes by run index, so its factors are worked out
  // at the first use and the later ones cost nothing.
  if (IsSet(done[s])) return;
  UpdateCalculate(engine, s, number, analysis, sample, stdsample);
  done[s] = kTrue;
}

}  // namespace

CorrectionPath CorrectionPathOf(int16_t correctionFlag, const char* procedure) {
  // Asked first, so the switch sees just the flags that are not alpha-factor methods: 0 and 5 lead
  // to ZAF, 4 to the calibration curve, and anything else is refused.
  if (IsAlphaFactorMethod(correctionFlag)) return CorrectionPath::AlphaFactors;
  switch (correctionFlag) {
    case 0:
    case 5:
      return CorrectionPath::ZAF;
    case 4:
      return CorrectionPath::CalibrationCurve;
    default:
      Warn(procedure, InvalidSelectionText(CorrectionMethodNames, correctionFlag));
  }
}

bool UsesAlphaFactors(const char* procedure) {
  // A flag of no known method is refused by CorrectionPathOf, not answered with false.
  return CorrectionPathOf(RunState().CorrectionFlag, procedure) == CorrectionPath::AlphaFactors;
}

void CheckSampleConditions(const char* procedure, const SampleRecord& sample) {
  // The sample's place is written only for a value outside its range:
  // every standard of every command passes through here.
  const auto check = [&](float takeOff, float kiloVolts, int c) {
    const auto where = [&] {
      std::string text = "Sample " + NumText(sample.Number) + " " + sample.Name;
      if (c > 0) {
        text += ", channel " + NumText(static_cast<int16_t>(c)) + " (" + sample.Symbol[c] + " " +
                sample.Xray[c] + ")";
      }
      return text;
    };
    // Zero counts as not set and is passed over; a nonzero value has to lie in the range.
    if (takeOff != 0.0f && !TakeOffInRange(takeOff))
      Warn(procedure, where() + ": " + TakeOffOutsideText(NumTextPlain(takeOff)));
    if (kiloVolts != 0.0f && !KiloVoltsInRange(kiloVolts))
      Warn(procedure, where() + ": " + KiloVoltsOutsideText(NumTextPlain(kiloVolts)));
  };
  // Channel 0 stands for the sample's own conditions, so the message then names no channel. Each
  // channel's own values follow, as they may differ from the sample's.
  check(sample.TakeOff, sample.KiloVolts, 0);
  for (int16_t c = 1; c <= sample.LastChan; ++c)
    check(sample.TakeOffArray[c], sample.KiloVoltsArray[c], c);
}

void UpdateCalculate(ZAFEngine& engine, int16_t stdindex, int16_t stdnumber,
                     AnalysisRecord& analysis, const SampleRecord& sample,
                     SampleRecord& stdsample) {
  Trap("UpdateCalculate", [&] {
    CheckSampleConditions("UpdateCalculate", sample);
    const CorrectionPath path = CorrectionPathOf(RunState().CorrectionFlag, "UpdateCalculate");
    // Only alpha factors branch off here; a calibration curve takes the matrix correction below
    // together with ZAF. This branch does not go through the factor cache and aligns the standard
    // on every call.
    if (path == CorrectionPath::AlphaFactors) {
      UpdateCalculateUpdateStandard(stdnumber, sample, stdsample);
      ZAFLoadRunSelections(engine);
      AFactorStd(engine, stdindex, analysis, sample, stdsample);
      return;
    }
    // The matrix correction of a standard is the same for every sample of
    // the same channel set: computed once per command. Under the log's
    // debug switches it is computed each time, its listings written.
    ZAFLoadRunSelections(engine);
    // The alignment belongs to the calculation, so a replay from the cache skips both steps and
    // restores stdsample itself. The run's selections are loaded before this because the cache
    // builds its key from the engine's models and options.
    const auto calculate = [&] {
      UpdateCalculateUpdateStandard(stdnumber, sample, stdsample);
      ZAFStd(engine, stdindex, analysis, sample, stdsample);
    };
    if (IsSet(Log().DebugMode) || IsSet(Log().VerboseDebugMode))
      calculate();
    else
      UpdateKeptStdKfacs(engine, stdindex, stdnumber, analysis, sample, stdsample, calculate);
  });
}

void UpdateCalculateUpdateStandard(int16_t stdnumber, const SampleRecord& sample,
                                   SampleRecord& stdsample) {
  Trap("UpdateCalculateUpdateStandard", [&] {
    // Starts from the composition again each time, so nothing of the previous standard's channels
    // carries over.
    UpdateGetStandardComposition(stdnumber, stdsample);

    // The standard's elements under the sample's conditions; one the sample
    // does not hold is only part of the matrix.
    for (int a = 1; a <= stdsample.LastChan; ++a) {
      // Looked up by element alone, whatever the line: take-off and kilovolts come from the
      // matching sample channel, and the line is settled in the next loop.
      const int16_t b = IPOS1(sample.LastChan, stdsample.Symbol[a], sample.Symbol);
      if (b == 0) {
        // The blank line leaves the element in the composition without a line of its own to be
        // measured on.
        stdsample.Xray[a] = "";
        continue;
      }
      stdsample.TakeOffArray[a] = sample.TakeOffArray[b];
      stdsample.KiloVoltsArray[a] = sample.KiloVoltsArray[b];
    }
    // Each on the line the sample quantifies it by.
    for (int a = 1; a <= stdsample.LastChan; ++a) {
      const int16_t b = IPOS9(stdsample.Symbol[a], sample);
      // Without a match the standard keeps the line it came with.
      if (b > 0) stdsample.Xray[a] = sample.Xray[b];
    }

    // An element the sample measures and the standard lacks is present at
    // the smallest amount, so that the standard has a factor for it.
    for (int d = 1; d <= sample.LastElm; ++d) {
      // Compared by symbol only. If the sample measures Ti and the standard has none, a Ti channel
      // is added; a second Ti line finds that channel here and is left to the next loop.
      if (IPOS1(stdsample.LastChan, sample.Symbol[d], stdsample.Symbol) != 0) continue;
      const int16_t c = AppendChannelOf(sample, d, stdsample);
      stdsample.AtomicCharge[c] = sample.AtomicCharge[d];
      stdsample.ElmPercent[c] = NotAnalyzedValue;
    }
    // An element measured on a second line stands on a second channel with
    // the same percent.
    for (int d = 1; d <= sample.LastElm; ++d) {
      // Compared by symbol and line together. If the sample has Fe ka and Fe la and the standard
      // holds 10 percent Fe on ka, Fe la is appended with 10 percent too. The loop above must have
      // run first, so that every measured element already has a channel to copy from.
      if (IPOS10(sample.Symbol[d], sample.Xray[d], stdsample) != 0) continue;
      const int16_t c = AppendChannelOf(sample, d, stdsample);
      // The search stops at c - 1, as the channel just appended would otherwise match itself.
      const int16_t earlier =
          IPOS1(static_cast<int16_t>(c - 1), sample.Symbol[d], stdsample.Symbol);
      // A channel excluded from quantification gets the smallest amount instead, so the element's
      // percent is not entered again for it.
      stdsample.ElmPercent[c] = IsSet(sample.DisableQuantFlag[d]) || earlier == 0
                                    ? NotAnalyzedValue
                                    : stdsample.ElmPercent[earlier];
    }
    // Comes last because it needs the complete channel list.
    GetElmSaveSampleOnly(stdsample);
  });
}

void UpdateAllStdKfacs(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                       SampleRecord& stdsample) {
  Trap("UpdateAllStdKfacs", [&] {
    IOWriteLog("Calculating All Standard K-factors...");
    const SampleListState& list = SampleList();
    // Covers every standard of the run, assigned or not. The loop index is also the standard's
    // index in the analysis arrays, and stdsample ends up holding the last one.
    for (int16_t i = 1; i <= list.NumberOfStandards; ++i) {
      IOWriteLog("Standard " + NumText(list.StandardNumbers[i]) + " " + list.StandardNames[i]);
      UpdateCalculate(engine, i, list.StandardNumbers[i], analysis, sample, stdsample);
    }
    if (CorrectionPathOf(RunState().CorrectionFlag, "UpdateAllStdKfacs") ==
        CorrectionPath::AlphaFactors)
      IOWriteLog("Standard Beta-factors Calculated at " + NumText(sample.TakeOff) +
                 " takeoff and " + NumText(sample.KiloVolts) + " keV");
    else
      IOWriteLog("Standard K-factors Calculated");
  });
}

void UpdateStdKfacs(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                    SampleRecord& stdsample) {
  Trap(kStdKfacs, [&] {
    // With no samples or no channels, the analysis record and stdsample stay untouched.
    if (SampleList().NumberOfSamples == 0 || sample.LastChan == 0) return;
    DoneFlags done;
    // Only the last standard's record is left for the caller.
    const StdKfacRecordScope record(stdsample);

    if (Debug()) IOWriteLog("Calculating assigned standard K-factors...");
    for (int i = 1; i <= sample.LastElm; ++i) {
      const int16_t number = sample.StdAssign[i];
      // The primary standard is required on every analysed channel, including those excluded from
      // quantification, whereas empty interference and MAN slots are simply skipped.
      if (number == 0)
        Warn(kStdKfacs,
             "No standard assigned for " + sample.Symbol[i] + " in sample " +
                 TypeLoadString(sample) + "." +
                 WindowAdvice(" Make sure that all elements are assigned a standard by first "
                              "clicking the Standard Assignments button in the Analyze! window "
                              "and confirming the default standard assignments.\r\n\r\n"
                              "Note also, that because new samples are created based on the "
                              "last unknown sample, the samples selected for standard "
                              "assignments should generally include the last unknown sample."));
      // The index is 0 for a standard outside the run, so it has to be refused before it is used
      // as a subscript.
      const int16_t s = RunStandardIndex(number);
      if (s == 0) Warn(kStdKfacs, NotInRunText(number, sample, i, "StdAssign"));
      CalculateOnce(engine, s, number, done, analysis, sample, stdsample);
    }

    // The standards of each channel's slots, the event loop let run after
    // each channel.
    const auto slots = [&](int count, auto numberOf, auto notInRun) {
      for (int i = 1; i <= sample.LastElm; ++i) {
        for (int k = 1; k <= count; ++k) {
          const int16_t number = numberOf(k, i);
          // Goes on to the next slot instead of stopping, so a gap does not hide a later
          // assignment: slots 1 and 3 are both calculated when 2 is empty.
          if (number <= 0) continue;
          const int16_t s = RunStandardIndex(number);
          if (s == 0) Warn(kStdKfacs, notInRun(number, k, i));
          CalculateOnce(engine, s, number, done, analysis, sample, stdsample);
        }
        UI().Yield();
      }
    };

    if (Debug()) IOWriteLog("Calculating assigned interference standard K-factors...");
    slots(
        MAXINTF, [&](int k, int i) { return sample.IntfStd(k, i); },
        [&](int16_t number, int k, int i) {
          return NotInRunText(number, sample, i, "IntfStd" + NumTextPlain(k));
        });

    if (Debug()) IOWriteLog("Calculating assigned MAN standard K-factors...");
    slots(
        MAXMAN, [&](int k, int i) { return sample.MANStdAssign(k, i); },
        [&](int16_t number, int, int i) {
          return "MAN Standard number " + NumText(number) + ", an assigned MAN standard for " +
                 AssignedOn(sample, i, "MANStdAssign", "MAN") + ", does not exist in this run." +
                 WindowAdvice(" Change the MAN standard assignments under the Analytical | MAN "
                              "Fits menu, or use the Add Standards to Run menu under the "
                              "Standard menu to add the MAN standard to the run and acquire "
                              "data for it.");
        });

    // Every quantified channel's standard must hold the channel's element.
    const SampleListState& list = SampleList();
    // Has to follow the calculations, which fill StdPercents. A standard lacking the element was
    // still given a channel with NotAnalyzedValue, so the calculation itself does not reveal a
    // poor assignment; the percent does.
    for (int i = 1; i <= sample.LastElm; ++i) {
      if (IsSet(sample.DisableQuantFlag[i])) continue;
      const int16_t s = RunStandardIndex(sample.StdAssign[i]);
      if (s == 0) Warn(kStdKfacs, NotInRunText(sample.StdAssign[i], sample, i, "StdAssign"));
      if (analysis.StdPercents(s, i) < MinStdPercent)
        Warn(kStdKfacs,
             "Insufficient assigned standard percent on " + sample.Symbol[i] + " channel " +
                 " in standard " + NumText(list.StandardNumbers[s]) + " " + list.StandardNames[s] +
                 ". " + "Try assigning a different standard to sample " + NumText(sample.Number) +
                 " " + sample.Name + " for the analysis " + "of " + sample.Symbol[i] +
                 WindowAdvice(" using the Standard Assigments button in the ANALYZE! window") +
                 ".");
    }
  });
}

void UpdateStdElements(AnalysisRecord& analysis, SampleRecord& sample, SampleRecord& stdsample) {
  Trap("UpdateStdElements", [&] {
    // Returns before anything is added, so such a sample does not receive calculated oxygen
    // either.
    if (SampleList().NumberOfSamples == 0 || sample.LastChan == 0) return;
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Checking for unanalyzed elements in standard sample...");
    }
    Flag added = kFalse;
    if (sample.Type == kStandardType) {
      UpdateGetStandardComposition(sample.Number, stdsample);
      const ElementTables& t = Tables();
      for (int i = 1; i <= stdsample.LastChan; ++i) {
        // An element the sample already holds on some line is not added again.
        if (IPOS1(sample.LastChan, stdsample.Symbol[i], sample.Symbol) != 0) continue;
        // Trace amounts at or below the limit are left out, and so is a percent that is not a
        // number, since the comparison is negated.
        if (!(stdsample.ElmPercent[i] > MinSpecifiedStdPercent)) continue;
        if (sample.LastChan >= MAXCHAN)
          Warn("UpdateStdElements",
               "Too many elements in standard number " + NumText(stdsample.Number));
        // Only LastChan grows. LastElm stays, so the new channel lies beyond the analysed ones,
        // and its blank line says the same.
        const int16_t c = ++sample.LastChan;
        sample.TakeOffArray[c] = sample.TakeOff;
        sample.KiloVoltsArray[c] = sample.KiloVolts;
        sample.Symbol[c] = stdsample.Symbol[i];
        sample.Xray[c] = "";
        const int16_t z = ElementSymbolIndex(stdsample.Symbol[i]);
        // The element tables are read only for a known symbol; for another, the channel's cation,
        // oxygen and charge fields are not written.
        if (z > 0) {
          sample.NumCat[c] = t.NumberOfCations[z];
          sample.NumOxd[c] = t.NumberOfOxygens[z];
          sample.AtomicCharge[c] = t.AtomicCharges[z];
        }
        added = kTrue;
      }
    }

    // Runs for every sample type and after the elements are added, so oxygen from the composition
    // is not appended twice and the arrays are reloaded once for all additions.
    UpdateAddCalculatedOxygen(added, sample);
    if (sample.Type != kStandardType) return;

    const int16_t s = RunStandardIndex(sample.Number);
    // A standard that is not in the run has no column in StdPercents to fill.
    if (s == 0) return;
    for (int i = 1; i <= sample.LastChan; ++i) {
      // Matched by symbol anew, after any reload of the sample. Two channels of one element both
      // receive its full percent, and an element the composition lacks gets NotAnalyzedValue.
      const int16_t k = IPOS1(stdsample.LastChan, sample.Symbol[i], stdsample.Symbol);
      analysis.StdPercents(s, i) = k > 0 ? stdsample.ElmPercent[k] : NotAnalyzedValue;
    }
  });
}

void UpdateAddCalculatedOxygen(Flag& added, SampleRecord& sample) {
  Trap("UpdateAddCalculatedOxygen", [&] {
    const ElementTables& t = Tables();
    // Oxygen is appended only when the sample's OxideOrElemental is 1 and no channel holds oxygen
    // yet, measured or not.
    if (sample.OxideOrElemental == 1 &&
        IPOS1(sample.LastChan, t.ElementSymbols[kOxygen], sample.Symbol) == 0) {
      if (sample.LastChan >= MAXCHAN)
        Warn("UpdateAddCalculatedOxygen",
             "Too many elements in sample number " + NumText(sample.Number));
      added = kTrue;
      const int16_t c = ++sample.LastChan;
      sample.Symbol[c] = t.ElementSymbols[kOxygen];
      sample.Xray[c] = "";
      sample.NumCat[c] = t.NumberOfCations[kOxygen];
      sample.NumOxd[c] = t.NumberOfOxygens[kOxygen];
    }
    // The flag carries the caller's additions in as well as oxygen's out, so the reload also
    // happens when oxygen itself was already there.
    if (!IsSet(added)) return;
    if (Debug()) IOWriteLog("Elements added To element list, reloading sample arrays...");
    ElementGetData(sample);
  });
}

namespace {

// The highest slot 1..count of the matrix in use on any analysed channel.
template <class Slots>
int16_t HighestSlot(const SampleRecord& sample, int16_t count, const Slots& slots) {
  // The result is a slot number, not a count of slots: with slots 1 and 3 in use on one channel
  // and slot 2 on another it is 3. Zero means no slot is in use. A caller that loops up to it
  // still meets empty slots.
  int16_t most = 0;
  for (int i = 1; i <= sample.LastElm; ++i)
    for (int16_t k = 1; k <= count; ++k)
      if (slots(k, i) > 0 && k > most) most = k;
  return most;
}

}  // namespace

int16_t UpdateGetMaxInterfStds(const SampleRecord& sample) {
  return HighestSlot(sample, MAXINTF, sample.IntfStd);
}

int16_t UpdateGetMaxMANStds(const SampleRecord& sample) {
  return HighestSlot(sample, MAXMAN, sample.MANStdAssign);
}

}  // namespace orvane
