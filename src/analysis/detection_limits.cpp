/*
 * Turns the counts, weights and standard intensities of an analysed sample into error figures and
 * into other weight bases, and prints the error figures to the log. The functions ending in 2 work
 * out one line and channel. The wider ones loop over lines, channels or confidence levels, mostly
 * filling the record's LineConverted matrix. That matrix is shared and carries no mark of what it
 * holds, so each result must be printed or used before the next conversion overwrites it, and the
 * printing routines must follow the matching conversion. Square roots of counts are taken on
 * counts as collected, so stored rates are first scaled back and the deviation is rescaled
 * afterwards where a rate is wanted.
 */
#include "analysis/detection_limits.h"

#include <cmath>
#include <string>

#include "analysis/analyze_line.h"
#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "analysis/student.h"
#include "analysis/type_results.h"
#include "analysis/update_kfacs.h"
#include "common/convert.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/type_range.h"
#include "common/ui.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"

namespace orvane {

using namespace report;

namespace {

// Parallel to kLevelCaptions and addressed with k - 1. The last entry must stay the 99 % level,
// because the projected detection limits read the last row under a 99 % heading.
constexpr float kLevels[kConfidenceLevels] = {0.60f, 0.80f, 0.90f, 0.95f, 0.99f};
constexpr const char* kLevelCaptions[kConfidenceLevels] = {"60ci", "80ci", "90ci", "95ci", "99ci"};

// The MAN test comes first, so the off-peak type of such a channel is not looked at. A type other
// than 2 or 3 takes the sum: 10 s high and 10 s low make 20 s.
float BackgroundCountTime(int line, int chan, const SampleRecord& s) {
  if (IsMANBackground(s.BackgroundType[chan])) return s.OnCountTime(line, chan);
  switch (s.ElmOffPeakCorrectionType[chan]) {
    case 2:
      return s.HiCountTime(line, chan);
    case 3:
      return s.LoCountTime(line, chan);
    default:
      return s.HiCountTime(line, chan) + s.LoCountTime(line, chan);
  }
}

float ChannelBeam(int line, int chan, const SampleRecord& s) {
  return IsSet(s.CombinedConditionsFlag) ? s.OnBeamCountsArray(line, chan) : s.OnBeamCount[line];
}

// Allocates the matrix on first use, then zeroes its full extent rather than the sample's own rows
// and channels, so a larger sample handled earlier leaves nothing behind.
void ClearConverted(AnalysisRecord& a) {
  if (a.LineConverted.Empty()) a.LineConverted.ReDim(MAXROW, MAXCHAN1);
  for (int l = 1; l <= MAXROW; ++l)
    for (int c = 1; c <= MAXCHAN1; ++c) a.LineConverted(l, c) = 0;
}

// Student's t for n values, hence n - 1 degrees of freedom. It needs n of at least 2, which
// ConvertDetectionLimits checks before calling. k counts from 1.
float StudentT(int n, int k) {
  float t = 0;
  StudentGetT(static_cast<float>(n - 1), kLevels[k - 1], t);
  return t;
}

}  // namespace

// One shared instance that each call of ConvertDetectionLimits2 resets and refills. Copy it before
// computing the next channel if its values are still needed.
ConvertState& Convert() {
  static ConvertState state;
  return state;
}

float ConfidenceLevel(int k) { return kLevels[k - 1]; }

// The background rate becomes raw counts, their square root is the deviation, and three deviations
// as a rate are compared with the standard's rate at 100 percent. With no beam change and a factor
// of 1, 4 cps over 25 s gives 100 counts, a deviation of 10 counts or 0.4 cps; against 1200 cps at
// 100 percent the limit is 3 * 0.4 / 1200 * 100 = 0.1 weight percent.
float ConvertDetectionLimits2(int16_t line, int16_t chan, const LineChanArray& zafcors,
                              const LineChanArray& stdcounts, const AnalysisRecord& a,
                              const SampleRecord& s) {
  return Trap("ConvertDetectionLimits2", [&]() -> float {
    ConvertState& keep = Convert();
    // Reset before the first early return, so a channel that cannot be computed shows zeros in the
    // debug table and not the previous channel's numbers. Fields filled before a later return keep
    // their values.
    keep = ConvertState{};
    float std100 = 0;
    if (IsAlphaFactorMethod(RunState().CorrectionFlag)) {
      if (a.StdAssignBetas[chan] == 0) return 0.0f;
      // The standard's weight fraction over its beta takes the place of the k-factor here. A
      // standard of 50 percent with beta 1.25 gives 0.4, so 400 cps measured on it means 1000 cps
      // at 100 percent.
      const float factor = a.StdAssignPercents[chan] / 100 / a.StdAssignBetas[chan];
      if (factor == 0) return 0.0f;
      std100 = stdcounts(line, chan) / factor;
    } else {
      if (a.StdKfacs[chan] == 0) return 0.0f;
      std100 = stdcounts(line, chan) / a.StdKfacs[chan];
    }
    keep.StdCps100 = std100;
    const float tb = BackgroundCountTime(line, chan, s);
    const float beam = ChannelBeam(line, chan, s);
    keep.BgdCountTime = tb;
    keep.BgdBeam = beam;
    float raw = s.BgdData(line, chan) * tb;
    // The square root holds for counts really collected, so the scaling to the nominal beam is
    // taken out here and put back by DataCorrectDataBeamDrift once the deviation is a rate again.
    DataCorrectDataBeamDrift2(raw, beam);
    keep.BgdRawCounts = raw;
    // A negative background has no real square root. The raw count is stored just before, so the
    // debug table still shows the negative value.
    if (raw < 0) return 0.0f;
    const float sigma = std::sqrt(raw);
    keep.BgdDevRaw = sigma;
    if (!(tb > 0)) return 0.0f;
    float cps = sigma / tb;
    DataCorrectDataBeamDrift(cps, beam);
    keep.BgdDevCps = cps;
    if (std100 == 0) return 0.0f;
    return 3 * cps / std100 * 100 * zafcors(line, chan);
  });
}

// Adds the variances of the peak and background rates and divides the root by the net rate. With
// no beam change, 10000 counts in 10 s over a background of 200 counts in 20 s gives a variance of
// 100 + 0.5 and a net rate of 990 cps, so about 1.01 percent. A background rate above the peak
// rate makes the result negative.
float ConvertAnalyticalSensitivity2(int16_t line, int16_t chan, const SampleRecord& s) {
  return Trap("ConvertAnalyticalSensitivity2", [&]() -> float {
    const float tp = s.OnCountTime(line, chan);
    if (s.BgdData(line, chan) < 0 || !(tp > 0)) return 0.0f;
    const float tb = BackgroundCountTime(line, chan, s);
    if (tb == 0) return 0.0f;
    float np = s.OnCount(line, chan) * tp;
    float nb = s.BgdData(line, chan) * tb;
    DataCorrectDataBeamDrift2(np, s.OnBeamCount[line]);
    DataCorrectDataBeamDrift2(nb, s.OnBeamCount[line]);
    if (np == 0 || nb == 0) return 0.0f;
    const float v = np / (tp * tp) + nb / (tb * tb);
    const float d = np / tp - nb / tb;
    // Equal peak and background rates leave no net intensity to divide by.
    if (v < 0 || d == 0) return 0.0f;
    return 100 * std::sqrt(v) / d;
  });
}

namespace {

// Convert() holds one channel at a time while the table prints one quantity across the channels,
// so each channel is computed again here and its state copied. The returned limits are dropped, as
// the caller has already stored them.
void DebugSingleLine(int16_t line, const AnalysisRecord& a, const SampleRecord& s,
                     const LineChanArray& zafcors, const LineChanArray& stdcounts) {
  const FormatConstants& f = Formats();
  Array1<ConvertState, MAXCHAN> keep;
  for (int c = 1; c <= s.LastElm; ++c) {
    ConvertDetectionLimits2(line, static_cast<int16_t>(c), zafcors, stdcounts, a, s);
    keep[c] = Convert();
  }
  IOWriteLog(kLineBreak + ("Line: " + NumText(s.LineNumber[line]) +
                           " Intermediate Detection Limits Calculations (nominal beam = " +
                           NumText(RunState().NominalBeam) + "):"));
  const auto row = [&](const char* caption, auto field) { Row(caption, 1, s.LastElm, field); };
  row("Element/Xray  ", [&](int c) { return Text8(s.Symbol[c] + " " + s.Xray[c]); });
  row("Bgd Count/Sec ", [&](int c) { return Num8(s.BgdData(line, c), f.Fmt8d1); });
  row("Bgd CountTime ", [&](int c) { return Num8(keep[c].BgdCountTime, f.Fmt8d2); });
  row("Bgd Beam Curr ", [&](int c) { return Num8(keep[c].BgdBeam, f.Fmt8d2); });
  row("Bgd Raw Count ", [&](int c) { return Num8(keep[c].BgdRawCounts, f.Fmt8d0); });
  row("Bgd Dev Raw   ", [&](int c) { return Num8(keep[c].BgdDevRaw, f.Fmt8d1); });
  row("Bgd Dev Cps   ", [&](int c) { return Num8(keep[c].BgdDevCps, f.Fmt8d2); });
  row("Std Count/Sec ", [&](int c) { return Num8(stdcounts(line, c), f.Fmt8d1); });
  row("Std K-ratio   ", [&](int c) { return Num8(a.StdKfacs[c], f.Fmt8d4); });
  row("Std Cps @100% ", [&](int c) { return Num8(keep[c].StdCps100, f.Fmt8d1); });
  row("Unk ZAF Corr  ", [&](int c) { return Num8(zafcors(line, c), f.Fmt8d4); });
}

}  // namespace

void ConvertDetectionLimits(int16_t mode, const LineChanArray& zafcors,
                            const LineChanArray& stdcounts, AnalysisRecord& a,
                            const SampleRecord& s) {
  Trap("ConvertDetectionLimits", [&] {
    // Mode 2 takes the ranges left by mode 1 as its input, so clearing here would erase them. It
    // also overwrites them with its verdicts, so it must run once, directly after mode 1.
    if (mode != 2) ClearConverted(a);
    const bool debug = IsSet(Log().DebugMode);
    if (mode == 0) {
      for (int l = 1; l <= s.Datarows; ++l) {
        // Flagged lines keep the zeros from the clearing above.
        if (s.LineStatus[l] == 0) continue;
        const auto line = static_cast<int16_t>(l);
        for (int c = 1; c <= s.LastElm; ++c)
          a.LineConverted(l, c) =
              ConvertDetectionLimits2(line, static_cast<int16_t>(c), zafcors, stdcounts, a, s);
        if (debug) DebugSingleLine(line, a, s, zafcors, stdcounts);
      }
      return;
    }
    const int n = s.GoodDatarows;
    // A standard deviation and Student's t both need two good lines. With fewer, the matrix stays
    // cleared, or under mode 2 just as it was.
    if (n < 2) return;
    const AverageRecord weights = MathArrayAverage(a.LineWeights, s.LastElm, s);
    const AverageRecord counts = MathArrayAverage(s.OnCount, s.LastElm, s);
    if (debug && mode == 1) {
      const FormatConstants& f = Formats();
      IOWriteLog("");
      IOWriteLog("Elements:");
      Row("", 1, s.LastElm, [&](int c) { return Text8(s.Symbol[c]); });
      IOWriteLog("Elemental Weight Percent Averages:");
      Row("", 1, s.LastElm, [&](int c) { return Num8(weights.Averages[c], f.Fmt8d3); });
      IOWriteLog("Count Averages:");
      Row("", 1, s.LastElm, [&](int c) { return Num8(counts.Averages[c], f.Fmt8d1); });
      IOWriteLog("Count Standard Deviations:");
      Row("", 1, s.LastElm, [&](int c) { return Num8(counts.Sdevs[c], f.Fmt8d1); });
    }
    AverageRecord standards;
    // Standard intensities are given line by line, so mode 4 needs their mean over the good lines.
    if (mode == 4) MathArrayAverage(standards, ToDynamic(stdcounts), s.Datarows, s.LastElm, s);
    const float rootN = std::sqrt(static_cast<float>(n));
    // Modes 4 and 5 compare two means that each carry the error sdev / rootN; the error of their
    // difference is larger by the square root of 2.
    const float root2 = std::sqrt(2.0f);
    for (int k = 1; k <= kConfidenceLevels; ++k) {
      const float t = StudentT(n, k);
      for (int c = 1; c <= s.LastElm; ++c) {
        const float mean = counts.Averages[c];
        const float sdev = counts.Sdevs[c];
        const float conc = weights.Averages[c];
        float& out = a.LineConverted(k, c);
        switch (mode) {
          // The relative error of the mean count, carried over to the concentration. With mean
          // 1000, sdev 20, 50 weight percent, n = 4 and t = 2 the range is 20 / 1000 * 50 * 2 / 2
          // = 1.0 weight percent.
          case 1:
            if (mean != 0) out = sdev / std::fabs(mean) * std::fabs(conc) * t / rootN;
            break;
          // On entry out is the mode 1 range for the same level and channel. A range of 1.0 at 50
          // weight percent exceeds 1 % of the concentration, 0.5, and gives 0; a range of 0.5 or
          // less gives 1.
          case 2:
            if (conc == 0)
              out = 2;
            else
              out = out > 0.01f * std::fabs(conc) ? 0.0f : 1.0f;
            break;
          case 3:
            out = mean != 0 && a.StdCounts[c] != 0 ? t * sdev * 100 / (rootN * std::fabs(mean))
                                                   : 0.0f;
            break;
          // Converts the error of the sample's mean count to weight percent through the standard's
          // percent per unit of intensity. A standard of 40 percent at 2000, with sdev 20, t = 2
          // and n = 4, gives 0.02 * 1.414 * 2 * 20 / 2, about 0.57. The test of g comes before it
          // is used as an index.
          case 4: {
            const int16_t g = RunStandardIndex(s.StdAssign[c]);
            const float S = standards.Averages[c];
            if (g > 0 && S != 0)
              out = a.StdPercents(g, c) / std::fabs(S) * root2 * t * sdev / rootN;
            break;
          }
          // The mode 1 range times the square root of 2, except that the sign of the concentration
          // is kept, so a negative average gives a negative figure.
          case 5:
            if (mean != 0) out = root2 * conc * t * sdev / (rootN * std::fabs(mean));
            break;
          default:
            break;
        }
      }
    }
  });
}

// Replaces whatever ConvertDetectionLimits left in the matrix, so those results must be printed
// first. Flagged lines stay at 0.
void ConvertAnalyticalSensitivity(AnalysisRecord& a, const SampleRecord& s) {
  Trap("ConvertAnalyticalSensitivity", [&] {
    ClearConverted(a);
    for (int c = 1; c <= s.LastElm; ++c)
      for (int l = 1; l <= s.Datarows; ++l)
        if (s.LineStatus[l] != 0)
          a.LineConverted(l, c) =
              ConvertAnalyticalSensitivity2(static_cast<int16_t>(l), static_cast<int16_t>(c), s);
  });
}

void ConvertSigmaIntensityKratio2(float& sigmaIntensity, float& sigmaKratio, float& sigmaConc,
                                  int16_t chan, int16_t line, const AnalysisRecord& a,
                                  const SampleRecord& s) {
  Trap("ConvertSigmaIntensityKratio2", [&] {
    // Zeroed up front, so an error whose guard below fails is returned as 0.
    sigmaIntensity = sigmaKratio = sigmaConc = 0;
    const float z = Analyze().LineZAFCors(line, chan);
    // The factor between collected and stored intensity: raw divides by it before a square root,
    // and the intensity error is multiplied by it again. With f = 2, 400 cps over 50 s are 10000
    // collected counts; their deviation of 100 becomes 100 / 50 * 2 = 4 cps.
    const float f = BeamAndDeadTime(ChannelBeam(line, chan, s), chan, s);
    const float tp = s.OnCountTime(line, chan);
    const auto raw = [&](float counts) { return f > 0 ? counts / f : counts; };
    const float onCounts = raw(s.OnCount(line, chan) * tp);
    if (onCounts >= 0 && tp > 0) sigmaIntensity = std::sqrt(onCounts) / tp * f;
    const float net = raw(s.CorData(line, chan) * tp);
    const float stdTotal = a.StdAssignZAFFactors(4, chan);
    const float standard = raw(a.StdCounts[chan] * a.StdCountTimes[chan] * stdTotal);
    const float r = a.StdKfacs[chan] != 0 ? standard / a.StdKfacs[chan] : 0.0f;
    if (net >= 0 && r > 0) sigmaKratio = std::sqrt(net) / r;
    if (stdTotal != 0) sigmaConc = sigmaKratio * z / stdTotal;
  });
}

void ConvertSigmaIntensityKratio(LineChanArray& sigmaIntensity, LineChanArray& sigmaKratio,
                                 LineChanArray& sigmaConc, const AnalysisRecord& a,
                                 const SampleRecord& s) {
  Trap("ConvertSigmaIntensityKratio", [&] {
    // Tested before the loops, so under another correction method the output arrays are left
    // untouched.
    if (CorrectionPathOf(RunState().CorrectionFlag, "ConvertSigmaIntensityKratio") !=
        CorrectionPath::ZAF)
      throw OrvaneError("ConvertSigmaIntensityKratio",
                        "K-ratio error calculations require ZAF or Phi-Rho-z methods",
                        MsgKind::Silent);
    // The line status is not consulted, so flagged lines are computed as well.
    for (int l = 1; l <= s.Datarows; ++l) {
      for (int c = 1; c <= s.LastElm; ++c) {
        // The channel's own beam under combined conditions, else the line's.
        const float beam =
            s.CombinedConditionsFlag != 0 ? s.OnBeamCountsArray(l, c) : s.OnBeamCount[l];
        const float f = BeamAndDeadTime(beam, c, s);
        const auto raw = [&](float counts) { return f > 0 ? counts / f : counts; };
        const float tp = s.OnCountTime(l, c);
        const float onCounts = raw(s.OnCount(l, c) * tp);
        sigmaIntensity(l, c) = onCounts >= 0 && tp > 0 ? std::sqrt(onCounts) / tp * f : 0.0f;
        const float net = raw(s.CorData(l, c) * tp);
        const float standard =
            raw(a.StdCounts[c] * a.StdCountTimes[c] * a.StdAssignZAFFactors(4, c));
        sigmaKratio(l, c) = net >= 0 && standard > 0 ? std::sqrt(net) / standard : 0.0f;
        sigmaConc(l, c) = sigmaKratio(l, c) * Analyze().LineZAFCors(l, c);
      }
    }
  });
}

namespace {

// A line with too few atoms for the ratios: reported in a message that
// closes itself, so an unattended analysis goes on, and then flagged.
void FlagLine(int line, const std::string& text, SampleRecord& s) {
  constexpr double kSeconds = 30;
  UI().TimedMsgBox("ConvertWeight",
                   text + kLineBreak + kLineBreak +
                       "This message will be displayed for 30 seconds, following that the point "
                       "will be flagged and ignored and the remaining data will be analyzed as "
                       "usual.",
                   kSeconds);
  s.LineStatus[line] = 0;
  // GoodDatarows has to match the number of lines with a nonzero status, because the averaging
  // routines use it as the divisor of their means. The line must still be good when this is
  // called, or it would be subtracted twice.
  if (s.GoodDatarows > 0) --s.GoodDatarows;
}

}  // namespace

// The sample is not const because a line with too few atoms is flagged in it, which also changes
// later averages. Each line is worked out in a local array and copied to the matrix at the end, so
// a line given up midway stores no partial result.
void ConvertWeight(int16_t mode, int16_t line, AnalysisRecord& a, SampleRecord& s) {
  Trap("ConvertWeight", [&] {
    if (mode == 0) return;
    if (a.LineConverted.Empty()) a.LineConverted.ReDim(MAXROW, MAXCHAN1);
    const int from = line == 0 ? 1 : line;
    const int to = line == 0 ? s.Datarows : line;
    for (int l = from; l <= to; ++l) {
      // Cleared before the status test, so the channels of a skipped or flagged line do not keep
      // values of another basis.
      for (int c = 1; c <= s.LastChan; ++c) a.LineConverted(l, c) = 0;
      if (!IsSet(s.LineStatus[l])) continue;
      Array1<float, MAXCHAN> values;
      for (int c = 1; c <= s.LastChan; ++c) values[c] = a.LineWeights(l, c);
      if (mode == 2) {
        float bound = 0;
        for (int c = 1; c <= s.LastChan; ++c) {
          const float oxide = ConvertElmToOxd(values[c], s.Symbol[c], s.NumCat[c], s.NumOxd[c]);
          // Collects the oxygen that the oxides add to their elements. Taking it off the oxygen
          // channel leaves the excess oxygen: 20 percent of an element forming 43 percent oxide
          // binds 23, so 25 percent oxygen leaves 2. The line's sum thus stays the elemental
          // total; without an oxygen channel it grows by the bound amount.
          bound += oxide - values[c];
          values[c] = oxide;
        }
        if (s.OxygenChannel > 0) values[s.OxygenChannel] -= bound;
      } else if (mode == 3 || mode == 4) {
        float total = 0;
        for (int c = 1; c <= s.LastChan; ++c) {
          // Weight percent over atomic weight gives relative atom numbers. A channel with no
          // atomic weight counts as 0 instead of dividing by zero.
          values[c] = s.AtomicWeights[c] > 0 ? values[c] / s.AtomicWeights[c] : 0.0f;
          total += values[c];
        }
        const std::string label = TypeLoadString(s);
        // The total is the divisor for atomic percent, so nearly empty lines are refused. A line
        // holding just 0.5 percent of an element of atomic weight 56 has 0.5 / 56 = 0.0089 and is
        // flagged.
        if (total < 0.01f) {
          FlagLine(l,
                   "There is an insufficient total number of atoms (usually caused by low "
                   "totals) to calculate atomic ratios for sample " +
                       label + ". Please delete the data point (line " +
                       NumTextPlain(s.LineNumber[l]) +
                       ") or remove the atomic percent or formula calculation.",
                   s);
          continue;
        }
        if (mode == 3) {
          for (int c = 1; c <= s.LastChan; ++c) values[c] = values[c] * 100 / total;
        } else {
          const int16_t basis = IPOS1(s.LastChan, s.FormulaElement, s.Symbol);
          if (basis == 0)
            Warn("ConvertWeight", "Element " + s.FormulaElement +
                                      " is an invalid formula element for sample " + label);
          // The basis element is the divisor of the formula, so it needs its own minimum even when
          // the total passed.
          if (values[basis] < 0.01f) {
            FlagLine(l,
                     "There is an insufficient concentration of the formula basis element " +
                         s.DisplaySymbols[basis] +
                         " (usually caused by a very low concentration of the element), to "
                         "calculate a formula for sample " +
                         label + ". Please delete the data point (line " +
                         NumTextPlain(s.LineNumber[l]) + ") or change the formula basis element.",
                     s);
            continue;
          }
          // Copied because the loop also rescales the basis channel; dividing by values[basis]
          // directly would give the channels after it a changed divisor. With 0.5 basis atoms and
          // a ratio of 2, a channel of 1.0 becomes 4.
          const float atoms = values[basis];
          for (int c = 1; c <= s.LastChan; ++c) values[c] = values[c] / atoms * s.FormulaRatio;
        }
      } else if (mode == 5) {
        Array1<float, MAXCHAN> stdcounts;
        AnalyzeGetStdCts(static_cast<int16_t>(l), stdcounts);
        // Channels beyond LastElm get 0, as does a channel whose standard intensity is 0.
        for (int c = 1; c <= s.LastChan; ++c)
          values[c] = c <= s.LastElm && stdcounts[c] != 0 ? s.CorData(l, c) / stdcounts[c] : 0.0f;
      }
      float sum = 0;
      for (int c = 1; c <= s.LastChan; ++c) {
        a.LineConverted(l, c) = values[c];
        sum += values[c];
      }
      // The sum sits one slot past the last channel, which is why the matrix is MAXCHAN1 wide.
      // Mode 1 reaches this point with the weights unchanged.
      a.LineConverted(l, s.LastChan + 1) = sum;
    }
  });
}

// The mode must be the one last given to ConvertDetectionLimits: it decides whether the rows are
// read as lines or as confidence levels, and the wrong one prints plausible but mislabelled
// numbers.
void TypeDetectionLimits(int16_t mode, const AnalysisRecord& a, const SampleRecord& s) {
  Trap("TypeDetectionLimits", [&] {
    static const char* const kTitles[] = {
        "Detection limit at 99 % Confidence in Elemental Weight Percent (Single Line):",
        "Range of Homogeneity in +/- Elemental Weight Percent (Average of Sample):",
        "Test of Homogeneity at 1.0 % Precision (Average of Sample):",
        "Level of Homogeneity in +/- Percent (Average of Sample):",
        "Detection Limit in Elemental Weight Percent (Average of Sample):",
        "Analytical Sensitivity in Elemental Weight Percent (Average of Sample):"};
    if (mode < 0 || mode > 5) return;
    const FormatConstants& f = Formats();
    IOWriteLog("");
    IOWriteLog(kTitles[mode]);
    const AverageRecord weights = MathArrayAverage(a.LineWeights, s.LastElm, s);
    const AverageRecord times = MathArrayAverage(s.OnCountTime, s.LastElm, s);
    // The table is printed in blocks of channels. A return inside this lambda ends the current
    // block, not the whole routine.
    ForEachBlock(kRangeAnalysed, s, [&](int first, int last) {
      IOWriteLog("");
      Row("ELEM: ", first, last, [&](int c) { return Text8(s.DisplaySymbols[c]); });
      if (mode == 0) {
        for (int l = 1; l <= s.Datarows; ++l)
          if (s.LineStatus[l] != 0)
            Row(LineLabel(s, l), first, last,
                [&](int c) { return Num8(a.LineConverted(l, c), f.Fmt8d3); });
        // Statistics over the rows make sense in mode 0, where a row is a line; in the other modes
        // a row is a confidence level.
        const AverageRecord stats = MathArrayAverage(a.LineConverted, s.LastElm, s);
        Row(std::string(kLineBreak) + "AVER: ", first, last,
            [&](int c) { return Num8(stats.Averages[c], f.Fmt8d3); });
        Row("SDEV: ", first, last, [&](int c) { return Num8(stats.Sdevs[c], f.Fmt8d3); });
        Row("SERR: ", first, last, [&](int c) { return Num8(stats.Serrs[c], f.Fmt8d3); });
        return;
      }
      for (int k = 1; k <= kConfidenceLevels; ++k) {
        Row(Text6(kLevelCaptions[k - 1]), first, last, [&](int c) -> std::string {
          const float v = a.LineConverted(k, c);
          // Exact comparison works because mode 2 stores exactly 0, 1 or 2.
          if (mode == 2) return Text8(v == 0 ? "no" : v == 1 ? "yes" : "---");
          if (mode == 3) return Num8(v, f.Fmt8d1);
          const float conc = weights.Averages[c];
          if ((mode == 1 || mode == 5) && conc == 0) return Text8("---");
          // Averages above 1 weight percent show dashes here and in the projections below.
          if (mode == 4 && conc > 1) return Text8("---");
          return Num8(v, f.Fmt8d3);
        });
      }
      if (mode != 4) return;
      IOWriteLog(kLineBreak +
                 std::string("Projected Detection Limits (99% CI) in Elemental Weight Percent "
                             "(Average of Sample):") +
                 kLineBreak);
      Row("ELEM: ", first, last, [&](int c) { return Text8(s.DisplaySymbols[c]); });
      // Projects count times from 1/64 to 64 times the average one. The limit falls with the
      // square root of the time: at 20 s and 0.04 weight percent, k = 2 gives 80 s and 0.02, and k
      // = -2 gives 5 s and 0.08.
      for (int k = -6; k <= 6; ++k) {
        const float factor = std::pow(2.0f, static_cast<float>(k));
        Row("TIME: ", first, last,
            [&](int c) { return Num8(times.Averages[c] * factor, f.Fmt8d2); });
        Row("PROJ: ", first, last, [&](int c) {
          if (weights.Averages[c] > 1) return Text8("---");
          return Num8(a.LineConverted(kConfidenceLevels, c) / std::sqrt(factor), f.Fmt8d3);
        });
      }
    });
  });
}

void TypeAnalyticalSensitivity(const AnalysisRecord& a, const SampleRecord& s) {
  Trap("TypeAnalyticalSensitivity", [&] {
    const FormatConstants& f = Formats();
    IOWriteLog("");
    IOWriteLog("Percent Analytical Error (Single Line):");
    // Computed once for all analysed channels, ahead of the blocks. An entry that could not be
    // computed on a good line is stored as 0 and takes part in the averages as 0.
    const AverageRecord stats = MathArrayAverage(a.LineConverted, s.LastElm, s);
    ForEachBlock(kRangeAnalysed, s, [&](int first, int last) {
      IOWriteLog("");
      Row("ELEM: ", first, last, [&](int c) { return Text8(s.DisplaySymbols[c]); });
      for (int l = 1; l <= s.Datarows; ++l)
        if (s.LineStatus[l] != 0)
          Row(LineLabel(s, l), first, last,
              [&](int c) { return Num8(a.LineConverted(l, c), f.Fmt8d1); });
      Row(std::string(kLineBreak) + "AVER: ", first, last,
          [&](int c) { return Num8(stats.Averages[c], f.Fmt8d1); });
      Row("SDEV: ", first, last, [&](int c) { return Num8(stats.Sdevs[c], f.Fmt8d1); });
      Row("SERR: ", first, last, [&](int c) { return Num8(stats.Serrs[c], f.Fmt8d1); });
    });
  });
}

}  // namespace orvane
