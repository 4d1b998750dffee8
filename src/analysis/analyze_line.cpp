/*
 * Turns one line of measured counts into weight percents by repeated passes.
 * AnalyzeWeightCalculate seeds the composition, then alternates AnalyzeWeightCorrect, which
 * corrects the intensities for the last composition, with the matrix step (ZAFSmp or AFactorSmp),
 * until the intensities settle or the pass limit is reached. AnalysisRecord carries the
 * composition, the mean atomic number and the matrix factors from one pass to the next, while the
 * state behind Analyze() keeps the results per line and the flags that stop repeated messages.
 * AnalyzeInitAnalysis clears both and sizes the line arrays, so it comes before the first line.
 * Lines and channels count from 1.
 */
#include "analysis/analyze_line.h"

#include <cmath>
#include <string>

#include "analysis/analyze_listing.h"
#include "analysis/update_kfacs.h"
#include "common/checked.h"
#include "common/convert.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/one_based_view.h"
#include "common/ui.h"
#include "physics/alpha_factors.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"

namespace orvane {

namespace {

constexpr const char* kCorrect = "AnalyzeWeightCorrect";
constexpr const char* kCalculate = "AnalyzeWeightCalculate";

constexpr int16_t kStandardType = 1;
constexpr int16_t kUnknownType = 2;
constexpr int kMaxPasses = 100;
// A bad mean atomic number leaves the MAN background undefined; the first
// pass starts from a typical silicate's.
constexpr float kStartingZbar = 10.8f;
// An interfering element must be present in its interference standard above
// this weight percent.
constexpr float kMinInterferencePercent = 0.01f;
// Interference counts below this on the interference standard point at a
// missing interference or an off-peak overlap on the standard.
constexpr float kVeryNegativeCounts = -2.0f;
// A pass converges when no intensity changes by more than this and a
// thousandth of itself.
constexpr float kConvergenceCounts = 0.001f;

bool Debug() { return IsSet(Log().DebugMode); }

std::string SampleLabel(const SampleRecord& s) { return NumText(s.Number) + " " + s.Name; }

// A shown warning that does not stop the line.
void ShowWarning(const std::string& text) { UI().MsgBox(kCorrect, text, MsgKind::Warning); }

// The interference amounts of one channel subtracted from its intensity.
void CorrectInterferences(int16_t line, int c, int16_t maxIntf, Flag first, Flag& bad,
                          float& intensity, ListingPass& pass, AnalysisRecord& analysis,
                          SampleRecord& sample) {
  // Works in two loops: the first fills pass.interference from the last composition, the second
  // subtracts the amounts. No amount depends on the intensity being corrected, so the order of the
  // interferences does not matter.
  AnalyzeState& st = Analyze();
  const bool alpha = UsesAlphaFactors(kCorrect);
  const std::string& symbol = sample.Symbol[c];
  // This check stands before the loop, so it also applies to a channel with no interference
  // assigned.
  if (RunStandardIndex(sample.StdAssign[c]) == 0)
    Warn(kCorrect, "Invalid assigned standard on " + symbol + " channel");
  // An unused slot is skipped and does not end the search, so assigned interferences may have gaps
  // between them.
  for (int j = 1; j <= maxIntf; ++j) {
    const int16_t number = sample.IntfStd(j, c);
    if (number <= 0) continue;
    const std::string& interferer = sample.IntfElement(j, c);
    // Only the first LastElm symbols are searched: the interferer must be an analysed channel of
    // this sample, not merely a specified element. The position o and the standard's index u are
    // subscripts below, so 0 has to be caught first.
    const int16_t o = IPOS1(sample.LastElm, interferer, sample.Symbol);
    if (o == 0) Warn(kCorrect, "Invalid interfering element on " + symbol + " channel");
    const int16_t u = RunStandardIndex(number);
    if (u == 0)
      Warn(kCorrect, "Standard number " + NumText(number) +
                         " is an invalid interference standard on " + symbol + " channel");
    // The percentage divides the amount below, so the minimum also keeps a trace or zero
    // concentration from blowing the correction up.
    const float percent = analysis.StdPercents(u, o);
    if (percent <= kMinInterferencePercent)
      Warn(kCorrect,
           "Insufficient weight percent of " + interferer + " in " + "interference standard " +
               NumText(number) + " for " + symbol + " for sample " + SampleLabel(sample) + "." +
               "\r\n\r\n" + "Although an interference of " + interferer + " on " + symbol +
               " was assigned, there is an insufficient concentration of the interfering "
               "element present." +
               WindowAdvice(" Please change the interference standard used for the "
                            "interference correction, or disable the interference correction, "
                            "using the Standard Assignments button in the ANALYZE! window."));
    const float counts = analysis.IntfStdCounts(j, c);
    if (counts == 0)
      Warn(kCorrect, "No interference counts on interference standard " + NumText(number) +
                         " for " + symbol + " for sample " + SampleLabel(sample) + ".");
    // Messages about negative counts come on the first pass only, otherwise each pass would repeat
    // them. Counts of -5 open a box, counts of -1 go to the log, and in both cases the calculation
    // goes on.
    if (IsSet(first)) {
      if (counts < kVeryNegativeCounts)
        ShowWarning(
            "Standard " + NumText(number) + " " + symbol + " interference counts for sample " +
            SampleLabel(sample) + " are very negative (" + NumTextPlain(counts) + ")." +
            "\r\n\r\n" + "Although an interference of " + interferer + " on " + symbol +
            " was assigned, there does not appear to be an actual interference " +
            "present or there is an interference on the off-peak positions for the standard." +
            WindowAdvice(" Please check for off-peak interferences, or change the interference "
                         "standard used for the interference correction, or disable the "
                         "interference correction, using the Standard Assignments button in the "
                         "ANALYZE! window."));
      else if (counts < 0)
        IOWriteLog("Warning- Zero or less interference counts for " + symbol + " on standard " +
                   NumText(number));
    }

    // The interfering element's contribution in the unknown: scaled from
    // the standard by the interferer's concentration.
    double amount = static_cast<double>(counts) * analysis.WtPercents[o] / percent;

    const float own = alpha ? analysis.UnkBetas[c] : analysis.UnkZAFFactors(4, c);
    // Ignore sets a flag in the shared state, so later channels, passes and lines are no longer
    // asked. An answer other than Abort or Ignore goes on with the negative factor and lets the
    // question come up again.
    if (!IsSet(st.IgnoreInvalidFactorsFlag) && own < 0) {
      const std::string question = "Invalid unknown correction factors on line " +
                                   NumText(sample.LineNumber[line]) + " " + symbol + " channel";
      switch (UI().Ask(kCorrect, question, Buttons::AbortRetryIgnore, MsgKind::Warning)) {
        case Answer::Abort:
          // The question was the message; the line ends without another.
          throw OrvaneError(kCorrect, question, MsgKind::Silent);
        case Answer::Ignore:
          st.IgnoreInvalidFactorsFlag = kTrue;
          bad = kTrue;
          break;
        default:
          break;
      }
    }
    // The matrix of the interference standard against the unknown's, for
    // the channel's line. Where the unknown's own factor is 0 no ratio can
    // be formed and the amount is taken as it stands.
    if (own != 0) {
      const float standard = alpha ? analysis.StdBetas(u, c) : analysis.StdZAFFactors(4, u, c);
      // For example, 50 counts on a standard with 20 percent of the interferer give 12.5 counts at
      // 5 percent in the unknown; with factors of 1.2 for the standard and 1.5 for the unknown, 10
      // counts remain to be subtracted.
      amount = amount * standard / own;
    }
    pass.interference(j, c) = ToSingle(amount);
  }

  const float before = intensity;
  // Amounts of zero or less are left out, since subtracting a negative one would add counts to the
  // peak. With an intensity of 200 and amounts of 10 and -3 the result is 190.
  for (int j = 1; j <= maxIntf; ++j)
    if (pass.interference(j, c) > 0) intensity = ToSingle(intensity - pass.interference(j, c));
  // The percentage is relative to the intensity before this correction and is negative for a
  // reduction: 200 down to 190 gives -5. An intensity of 0 leaves the entry as it was.
  if (before != 0) st.LineIntfPercents(line, c) = ToSingle(100.0 * (intensity - before) / before);
}

// The area-peak factor of a channel: the mean of the run's empirical
// factors of its line in each other element, weighted by the composition,
// or the channel's specified factor.
void CorrectAreaPeak(int16_t line, int c, float& intensity, const AnalysisRecord& analysis,
                     const SampleRecord& sample) {
  const RunOptions& run = RunState();
  if (!IsSet(run.UseAPFFlag)) return;
  AnalyzeState& st = Analyze();
  if (run.UseAPFOption == 0) {
    // Cleared first, so that the entry reads 0 when the return below leaves the intensity without
    // a factor.
    st.LineAPFs(line, c) = 0;
    double total = 0;
    for (int k = 1; k <= sample.LastChan; ++k)
      if (k != c) total += analysis.WtPercents[k];
    // Written as a negated comparison so that a NaN total returns as well. The total is 0 on a
    // first pass in which the other elements are all analysed ones, whose weights start at 0.
    if (!(ToSingle(total) > 0)) return;
    double sum = 0;
    for (int k = 1; k <= sample.LastChan; ++k) {
      if (k == c) continue;
      float apf = 1;
      std::string comment;
      EmpLoadMACAPF(kEmpAPF, sample.AtomicNumbers[c], sample.XrayIndexes[c],
                    sample.AtomicNumbers[k], apf, comment);
      // The channel's own element is missing from both the total and the sum, so the weights add
      // up to 1. Factors of 1.10 at 30 percent and 1.00 at 10 percent give 0.825 + 0.25 = 1.075.
      sum += static_cast<double>(apf) * analysis.WtPercents[k] / total;
    }
    st.LineAPFs(line, c) = ToSingle(sum);
    intensity = ToSingle(static_cast<double>(intensity) * st.LineAPFs(line, c));
  } else if (run.UseAPFOption == 1) {
    // A standard that is its own assigned standard is left out: both sides of its intensity ratio
    // come from the same material, so there is no difference in peak shape to correct.
    const bool applies = sample.Type == kUnknownType ||
                         (sample.Type == kStandardType && sample.Number != sample.StdAssign[c]);
    if (applies)
      intensity = ToSingle(static_cast<double>(intensity) * sample.SpecifiedAreaPeakFactor[c]);
  }
}

}  // namespace

// True only when the line and channel lie inside the WeightPercent array, so a caller may read
// that element straight after a true answer. The emptiness test comes before the bounds.
bool UsesEDSPercent(const SampleRecord& s, int line, int chan) {
  return IsSet(s.EDSWeightPercentsUseFlag) && IsSet(s.EDSWeightPercentsElementFlag[chan]) &&
         !s.WeightPercent.Empty() && line <= s.WeightPercent.Rows() &&
         chan <= s.WeightPercent.Cols();
}

// One instance, made at the first call and shared by all callers; what a line stores stays there
// until it is overwritten or cleared.
AnalyzeState& Analyze() {
  static AnalyzeState state;
  return state;
}

void AnalyzeInitAnalysis(AnalysisRecord& analysis) {
  Trap("AnalyzeInitAnalysis", [&] {
    Status().StatusAnalCancelFlag = kFalse;
    analysis.ZAFIter = 0;
    analysis.MANIter = 0;
    analysis.TotalWeight = 0;
    analysis.TotalOxygen = 0;
    analysis.CalculatedOxygen = 0;
    analysis.ExcessOxygen = 0;
    analysis.Zbar = 0;
    analysis.AtomicWeight = 0;
    // An array that already has a size is kept and only zeroed, so repeated calls do not allocate
    // again.
    if (analysis.LineWeights.Empty()) analysis.LineWeights.ReDim(MAXROW, MAXCHAN1);
    if (analysis.LineConverted.Empty()) analysis.LineConverted.ReDim(MAXROW, MAXCHAN1);
    for (int l = 1; l <= MAXROW; ++l) {
      for (int c = 1; c <= MAXCHAN1; ++c) {
        analysis.LineWeights(l, c) = 0;
        analysis.LineConverted(l, c) = 0;
      }
    }

    AnalyzeState& st = Analyze();
    for (LineArray* a :
         {&st.LineZAFIters, &st.LineMANIters, &st.LineTotalWeights, &st.LineTotalOxygens,
          &st.LineCalculatedOxygens, &st.LineExcessOxygens, &st.LineZbars, &st.LineAtomicWeights,
          &st.LineOxygenFromHalogens, &st.LineHalogenCorrectedOxygens, &st.LineChargeBalances})
      a->Fill(0);
    // Several of these are written only when their correction applies, for example LineVolPercents
    // and LineMANAbsPercents. The zero set here is what a line shows when the correction was
    // skipped.
    for (LineChanArray* a :
         {&st.LineKraws, &st.LineUnkKfacs, &st.LineZAFCors, &st.LineUnkBetas,
          &st.LinePeakToBackgrounds, &st.LineIntfPercents, &st.LineMANAbsPercents, &st.LineAPFs,
          &st.LineVolPercents, &st.LineVolDeviations})
      a->Fill(0);
  });
}

// One pass over the channels of a line: volatile loss, MAN background, interferences, then the
// area-peak factor, each working on the result of the one before. Every pass starts again from the
// counts in CorData, so corrections are replaced and do not pile up; CorData must therefore stay
// uncorrected until the passes end. The composition, Zbar and matrix factors are those the last
// matrix step left in analysis.
void AnalyzeWeightCorrect(int16_t line, Array1<float, MAXCHAN>& corrected,
                          Array1<float, MAXCHAN>& previous, Flag& converged, Flag first, Flag& bad,
                          AnalysisRecord& analysis, SampleRecord& sample) {
  Trap(kCorrect, [&] {
    bad = kFalse;
    converged = kFalse;
    const bool debug = Debug();
    if (debug) {
      IOWriteLog("");
      IOWriteLog("Entering AnalyzeWeightCorrect...");
    }
    const RunOptions& run = RunState();
    AnalyzeState& st = Analyze();
    const bool alpha = UsesAlphaFactors(kCorrect);
    ListingPass pass;

    // Disabled channels are zeroed in the sample itself, before the copy below, so their intensity
    // is 0 in each pass and cannot hold up convergence.
    for (int c = 1; c <= sample.LastElm; ++c) {
      if (!IsSet(sample.DisableQuantFlag[c])) continue;
      sample.CorData(line, c) = 0;
      sample.BgdData(line, c) = 0;
    }
    for (int c = 1; c <= sample.LastElm; ++c) {
      corrected[c] = sample.CorData(line, c);
      // Factor 1 is the absorption factor, as AnalyzeWeightCalculate stores it; with alpha factors
      // the beta takes its place. It serves to scale the MAN background below.
      pass.divisor[c] = alpha ? analysis.UnkBetas[c] : analysis.UnkZAFFactors(1, c);
    }
    pass.maxIntf = UpdateGetMaxInterfStds(sample);

    for (int c = 1; c <= sample.LastElm; ++c) {
      if (IsSet(sample.DisableQuantFlag[c])) continue;
      float& intensity = corrected[c];

      // Volatile-element loss: ln of the count rate changes linearly with
      // time at the fitted slope s (negative for a loss), so over the count
      // time t the rate at the start of the count is exp(ln I - s t).
      if (IsSet(run.UseVolElFlag) && sample.VolatileCorrectionUnks[c] > 0 && intensity > 0) {
        // The logarithm needs the positive intensity tested above. For 100 counts, a slope of
        // -0.001 and 60 seconds the result is exp(ln 100 + 0.06), about 106.2, a gain of 6.2
        // percent.
        const float before = intensity;
        intensity = ToSingle(Exp(Log(before) - static_cast<double>(sample.VolatileSlopes[c]) *
                                                   sample.OnCountTime(line, c)));
        st.LineVolPercents(line, c) = ToSingle(100.0 * (intensity - before) / before);
        st.LineVolDeviations(line, c) = sample.VolatileDeviations[c];
      }

      // MAN background from the mean atomic number of the last composition.
      if (IsMANBackground(sample.BackgroundType[c])) {
        // Leaving here keeps converged false, so the caller runs the matrix step and tries another
        // pass. The box appears once per line, because AnalyzeWeightCalculate clears BadZbarShown
        // at its start; further passes write to the log.
        if (analysis.Zbar <= 0) {
          const std::string text = "MAN Z-bar is bad on line " + NumText(sample.LineNumber[line]);
          if (IsSet(st.BadZbarShown)) {
            IOWriteLog(text);
          } else {
            ShowWarning(text);
            st.BadZbarShown = kTrue;
          }
          bad = kTrue;
          return;
        }
        const double z = analysis.Zbar;
        // B = c1 + c2 Zbar + c3 Zbar^2
        float background =
            ToSingle(analysis.MANFitCoefficients(1, c) + analysis.MANFitCoefficients(2, c) * z +
                     analysis.MANFitCoefficients(3, c) * z * z);
        // The fitted curve gives the background before absorption, and dividing brings it to the
        // level this sample would emit: 8 counts with a divisor of 1.6 become 5, stored as -37.5
        // percent. A divisor of 0 or less skips the step.
        if (IsSet(run.UseMANAbsFlag) && IsSet(sample.MANAbsCorFlag[c]) && pass.divisor[c] > 0) {
          const float absorbed = DivF(background, pass.divisor[c]);
          if (background > 0)
            st.LineMANAbsPercents(line, c) = ToSingle(100.0 * (absorbed - background) / background);
          background = absorbed;
        }
        intensity = ToSingle(static_cast<double>(intensity) - background);
        // Kept in the sample because the peak-to-background ratio is worked out from it after the
        // last pass. Channels without a MAN background keep the value they came with.
        sample.BgdData(line, c) = background;
        pass.manBackground[c] = background;
      }

      if (IsSet(run.UseInterfFlag))
        CorrectInterferences(line, c, pass.maxIntf, first, bad, intensity, pass, analysis, sample);

      // An integrated intensity is already a peak area, so a factor from peak height to area does
      // not apply.
      if (!IsSet(sample.IntegratedIntensitiesUseFlag))
        CorrectAreaPeak(line, c, intensity, analysis, sample);
    }

    // Assumed true until one channel fails both limits. At 5000 counts a change of 3 passes, as
    // the limit is 5; at 0.5 counts the fixed limit of 0.001 is the wider one and decides.
    converged = kTrue;
    for (int c = 1; c <= sample.LastElm; ++c) {
      const float d = std::fabs(corrected[c] - previous[c]);
      st.ConvergenceDifferences[c] = d;
      if (d > kConvergenceCounts && d > std::fabs(corrected[c]) / 1000.0f) converged = kFalse;
      previous[c] = corrected[c];
    }
    if (debug) AnalyzeListPass(line, corrected, pass, analysis, sample);
  });
}

// Convergence is tested after the matrix step, so the final composition always belongs to the
// final intensities. The flag first is cleared for the caller too: passed on unchanged to the next
// line, it keeps the interference warnings from showing again.
void AnalyzeWeightCalculate(ZAFEngine& engine, int16_t& line, Flag& first, Flag& bad,
                            AnalysisRecord& analysis, SampleRecord& sample,
                            const SampleRecord& known) {
  Trap(kCalculate, [&] {
    bad = kFalse;
    AnalyzeState& st = Analyze();
    st.BadZbarShown = kFalse;
    const bool debug = Debug();
    const bool alpha = UsesAlphaFactors(kCalculate);
    if (debug) AnalyzeListLine(line, analysis, sample);

    Array1<float, MAXCHAN> corrected, previous;
    float excessOxygen = 0;  // the line's nominal excess oxygen
    for (int c = 1; c <= sample.LastChan; ++c) {
      analysis.WtPercents[c] = 0;
      // Analysed elements start at 0 and get their weights from the matrix step. Only the channels
      // after them take a fixed value, from known or from the EDS percentages; a symbol not found
      // in known stays at 0.
      if (c <= sample.LastElm) continue;
      const int16_t k = IPOS1(known.LastChan, sample.Symbol[c], known.Symbol);
      if (k > 0) {
        if (c == sample.OxygenChannel) {
          excessOxygen = sample.Type == kStandardType ? ConvertTotalToExcess(sample, known)
                                                      : known.ElmPercent[k];
          analysis.WtPercents[c] = excessOxygen;
        } else {
          analysis.WtPercents[c] = known.ElmPercent[k];
        }
      }
      // Comes last so that an EDS percentage replaces the value from known.
      if (UsesEDSPercent(sample, line, c)) analysis.WtPercents[c] = sample.WeightPercent(line, c);
    }

    analysis.MANIter = 1;
    // The MAN background needs a positive Zbar before any composition has been calculated.
    analysis.Zbar = kStartingZbar;
    Flag converged = kFalse;
    for (;;) {
      AnalyzeWeightCorrect(line, corrected, previous, converged, first, bad, analysis, sample);
      first = kFalse;

      const int16_t oxygen = sample.OxygenChannel;
      if (oxygen > 0) {
        if (debug) {
          IOWriteLog("Nominal excess oxygen weight percent: " + NumText(excessOxygen));
          IOWriteLog("Current oxygen weight percent: " + NumText(analysis.WtPercents[oxygen]));
        }
        // Oxygen is put back to its nominal value in each pass, so what the last matrix step left
        // in the channel is not carried on. This has to follow AnalyzeWeightCorrect, which still
        // needs the last pass's oxygen for interferences and area-peak weights.
        if (UsesEDSPercent(sample, line, oxygen)) {
          if (sample.OxideOrElemental == 1) analysis.WtPercents[oxygen] = 0;
        } else {
          analysis.WtPercents[oxygen] = excessOxygen;
        }
      }

      // The view begins at element 1 because channel 0 is not used, and it is const so that the
      // matrix step cannot alter the intensities compared in the next pass.
      const View1<const float> intensities(&corrected[1], MAXCHAN);
      if (alpha)
        AFactorSmp(engine, line, excessOxygen, intensities, bad, analysis, sample);
      else
        ZAFSmp(engine, line, intensities, bad, analysis, sample);

      if (IsSet(converged)) break;
      analysis.MANIter += 1;
      // MANIter is raised before the test, so 100 passes run and the log then gives 101. The line
      // is not rejected: the results of the last pass are stored as they stand.
      if (analysis.MANIter > kMaxPasses) {
        IOWriteLog("");
        IOWriteLog(
            "Warning in AnalyzeWeightCalculate- Too many MAN/Interf/APF/Vol iterations on line " +
            NumText(sample.LineNumber[line]) + ": " + NumText(analysis.MANIter));
        AnalyzeListConvergence(sample);
        break;
      }
    }

    // The fully corrected intensities replace the line's counts; the beam
    // readings after the analysed channels stay.
    for (int c = 1; c <= sample.LastChan; ++c)
      analysis.LineWeights(line, c) = analysis.WtPercents[c];
    // From here on the line holds corrected intensities. Calculating it again needs the original
    // counts put back first, or the corrections would be applied twice.
    for (int c = 1; c <= sample.LastElm; ++c) sample.CorData(line, c) = corrected[c];

    for (int c = 1; c <= sample.LastChan; ++c) {
      const bool analysed = c <= sample.LastElm;
      const float intensity = analysed ? corrected[c] : 0.0f;
      const float background = analysed ? sample.BgdData(line, c) : 0.0f;
      // Without standard counts no ratio can be formed, and the entry keeps its earlier value, 0
      // after AnalyzeInitAnalysis.
      if (analysis.StdCounts[c] != 0)
        st.LineKraws(line, c) = DivF(intensity, analysis.StdCounts[c]);
      st.LineUnkKfacs(line, c) = analysis.UnkKfacs[c];
      st.LineZAFCors(line, c) = analysis.UnkZAFFactors(4, c);
      st.LineUnkBetas(line, c) = analysis.UnkBetas[c];
      st.LineAtomicNumberFactors(line, c) = analysis.UnkZAFFactors(3, c);
      st.LineAbsorptionFactors(line, c) = analysis.UnkZAFFactors(1, c);
      st.LineFluorescenceFactors(line, c) = analysis.UnkZAFFactors(2, c);
      // The intensity is net of background, so the background is added back to get the peak: 90
      // net counts over 10 give a ratio of 10. A background of 0 is stored as a ratio of 0.
      st.LinePeakToBackgrounds(line, c) =
          background != 0 ? ToSingle((static_cast<double>(intensity) + background) / background)
                          : 0.0f;
      st.LineStdCounts(line, c) = analysis.StdCounts[c];
    }

    AnalyzeStoreLineSummary(line, analysis.ZAFIter, analysis.MANIter, analysis, sample);
  });
}

void AnalyzeStoreLineSummary(int16_t line, float zafIter, float manIter, AnalysisRecord& analysis,
                             const SampleRecord& sample) {
  AnalyzeState& st = Analyze();
  // The total goes into the column right after the last channel, column 6 for a sample of five
  // channels, which is why the array is sized with MAXCHAN1 columns.
  analysis.LineWeights(line, sample.LastChan + 1) = analysis.TotalWeight;
  st.LineZAFIters[line] = zafIter;
  st.LineMANIters[line] = manIter;
  st.LineTotalWeights[line] = analysis.TotalWeight;
  st.LineTotalOxygens[line] = analysis.TotalOxygen;
  st.LineCalculatedOxygens[line] = analysis.CalculatedOxygen;
  st.LineExcessOxygens[line] = analysis.ExcessOxygen;
  st.LineZbars[line] = analysis.Zbar;
  st.LineAtomicWeights[line] = analysis.AtomicWeight;
  st.LineOxygenFromHalogens[line] = analysis.OxygenFromHalogens;
  st.LineHalogenCorrectedOxygens[line] = analysis.HalogenCorrectedOxygen;
  st.LineChargeBalances[line] = analysis.ChargeBalance;
}

}  // namespace orvane
