/*
 * Logs the result tables of a sample in elemental, oxide, atomic or formula terms, and the heading
 * that goes with them. AnalyzeTypeResults is the entry: it picks the title, lists specified
 * elements apart or in the same table, and hands each channel block to ResultTableBlock. Results
 * come from the analysis record, while per-line counts and factors come from the shared Analyze
 * state, so both must belong to the same sample. Modes 2 to 4 read the one converted matrix, which
 * has to be filled for the wanted mode before each call.
 */
#include "analysis/type_results.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/analyze_line.h"
#include "analysis/detection_limits.h"
#include "analysis/math_average.h"
#include "analysis/type_counts.h"
#include "analysis/update_kfacs.h"
#include "common/checked.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/model_names.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/type_range.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"

namespace orvane {

using namespace report;

namespace {

// A rule applies to the channel only when its flag is set and the trimmed symbols match, so a
// symbol left over from a rule now switched off has no effect.
bool IsChannel(const SampleRecord& s, int c, Flag flag, const std::string& symbol) {
  return IsSet(flag) && SameText(Trim(s.Symbol[c]), Trim(symbol));
}

// The kind of a channel in the "TYPE: " row.
std::string ChannelType(const SampleRecord& s, int c) {
  // The first match wins. An oxygen channel in an oxide sample that is also the difference element
  // prints DIFF, and CALC only if none of the three element rules names it.
  if (c <= s.LastElm) return "ANAL";
  if (IsChannel(s, c, s.DifferenceElementFlag, s.DifferenceElement)) return "DIFF";
  if (IsChannel(s, c, s.StoichiometryElementFlag, s.StoichiometryElement)) return "STOI";
  if (IsChannel(s, c, s.RelativeElementFlag, s.RelativeElement)) return "RELA";
  if (s.OxideOrElemental == 1 && c == s.OxygenChannel) return "CALC";
  if (IsSet(s.EDSWeightPercentsFlag) && IsSet(s.EDSWeightPercentsElementFlag[c])) return "EDS";
  return "SPEC";
}

std::string BackgroundText(const SampleRecord& s, int c) {
  if (c > s.LastElm) return "";
  // Integrated intensity comes before the background type, and the off-peak type counts only when
  // neither applies. Specified channels and types outside 0 to 7 give blank.
  if (IsSet(s.IntegratedIntensitiesUseIntegratedFlag[c])) return "INT";
  if (IsMANBackground(s.BackgroundType[c])) return "MAN";
  static const char* const kTypes[] = {"LIN", "AVG", "HIGH", "LOW", "EXP", "S-HI", "S-LO", "POLY"};
  const int t = s.ElmOffPeakCorrectionType[c];
  return t >= 0 && t <= 7 ? kTypes[t] : "";
}

// Label of a result column: oxide formula in mode 2, display symbol
// otherwise, "-D" when quantification is disabled.
std::string ResultLabel(int16_t mode, const SampleRecord& s, int c) {
  std::string text = mode == 2 ? s.OxideFormulas[c] : s.DisplaySymbols[c];
  if (IsSet(s.DisableQuantFlag[c])) text += "-D";
  return text;
}

const Dynamic2<float>& ResultMatrix(int16_t mode, const AnalysisRecord& a) {
  return mode == 1 ? a.LineWeights : a.LineConverted;
}

// A line and channel of 0 mark a value with no single measurement behind it, such as a sum or an
// average, for which AnalyzeFormatAnalysisResult looks up no detection limit.
std::string ResultField(int16_t line, int16_t chan, float value, const AnalysisRecord& a,
                        const SampleRecord& s) {
  if (IsSet(RunState().UseAutomaticFormatForResultsFlag))
    return AnalyzeFormatAnalysisResult(line, chan, value, a, s);
  return Num8(value, Formats().Fmt8d3);
}

}  // namespace

void TypeZAFSelections() {
  Trap("TypeZAFSelections", [&] {
    const RunOptions& r = RunState();
    IOWriteLog(std::string(kLineBreak) + "Correction Method:");
    IOWriteLog(CorrectionMethodCaption(r.CorrectionFlag));
    // The flags index the name tables directly, so each must lie within its table.
    IOWriteLog(MACTableNames[r.MACTypeFlag]);
    if (IsAlphaFactorMethod(r.CorrectionFlag))
      IOWriteLog(EmpiricalAlphaNames[r.EmpiricalAlphaFlag]);
    // The calibration curve and the rigorous method end here, without the list of individual
    // selections.
    if (r.CorrectionFlag == 4 || r.CorrectionFlag == 5) return;
    IOWriteLog(std::string(kLineBreak) + "Current ZAF or Phi-Rho-Z Selection:");
    IOWriteLog(ZAFPresetNames[r.IZAF]);
    IOWriteLog(std::string(kLineBreak) + "Correction Selections:");
    IOWriteLog(AbsorptionNames[r.IABS]);
    IOWriteLog(StoppingPowerNames[r.IZED]);
    IOWriteLog(BackscatterCoefficientNames[r.IBSC]);
    IOWriteLog(IonizationPotentialNames[r.IMIP]);
    if (r.IABS > 6) IOWriteLog(PhiEquationNames[r.IPHI]);
    IOWriteLog(FluorescenceNames[r.IFLU]);
    IOWriteLog("");
  });
}

}  // namespace orvane

namespace orvane {

namespace {

// One averaged row of a block: label, then the averages of the channels.
template <class Value>
void AverageRow(const std::string& label, int first, int last, const std::string& picture,
                Value value) {
  Row(label, first, last, [&](int c) { return Num8(value(c), picture); });
}

// Logs one block of channels: a heading, the data lines, the statistics and, in mode 1 only, the
// comparison with the standard and the correction figures. Averages are worked out over the whole
// sample for each block, and the SUM column repeats the sample total, not the total of the block's
// channels.
void ResultTableBlock(int16_t mode, int first, int last, const AnalysisRecord& a,
                      const SampleRecord& s) {
  const FormatConstants& f = Formats();
  const RunOptions& r = RunState();
  const AnalyzeState& z = Analyze();
  const bool detailed = IsSet(r.UseDetailedFlag);
  const bool sameLine = IsSet(r.PrintAnalyzedAndSpecifiedOnSameLineFlag);
  // The total sits in the column after the last channel: with LastChan 8 it is column 9. It is
  // read here, not added up.
  const int16_t sumSlot = static_cast<int16_t>(s.LastChan + 1);
  const Dynamic2<float>& matrix = ResultMatrix(mode, a);

  if (mode == 1 && (detailed || sameLine)) {
    IOWriteLog(" ");
    Row("ELEM: ", first, last, [&](int c) { return Text8(s.DisplaySymbols[c]); });
  }
  if (sameLine) Row("TYPE: ", first, last, [&](int c) { return Text8(ChannelType(s, c)); });
  if (detailed) Row("BGDS: ", first, last, [&](int c) { return Text8(BackgroundText(s, c)); });
  if (IsSet(r.UseMANAbsFlag) && detailed && (IsSet(s.AnyMANFlag) || IsSet(s.AnyFixedFlag))) {
    const AverageRecord abs = MathArrayAverage(ToDynamic(z.LineMANAbsPercents), s.LastElm, s);
    AverageRow("ABS%: ", first, last, f.Fmt8d2, [&](int c) { return abs.Averages[c]; });
  }
  if (detailed) {
    const AverageRecord times = MathArrayAverage(s.OnCountTime, s.LastElm, s);
    AverageRow("TIME: ", first, last, f.Fmt8d2, [&](int c) { return times.Averages[c]; });
  }

  IOWriteLog("");
  IOWriteLog("ELEM: " + [&] {
    std::string row;
    for (int c = first; c <= last; ++c) row += Text8(ResultLabel(mode, s, c));
    return row;
  }() + "   SUM  ");
  for (int l = 1; l <= s.Datarows; ++l) {
    if (s.LineStatus[l] == 0) continue;
    const auto line = static_cast<int16_t>(l);
    std::string row = LineLabel(s, l);
    for (int c = first; c <= last; ++c)
      row += ResultField(line, static_cast<int16_t>(c), matrix(l, c), a, s);
    row += ResultField(0, 0, matrix(l, sumSlot), a, s);
    IOWriteLog(row);
  }

  const AverageRecord stats = MathArrayAverage(matrix, sumSlot, s);
  const auto statsRow = [&](const std::string& label, const AverageArray& values) {
    std::string row = label;
    for (int c = first; c <= last; ++c) row += ResultField(0, 0, values[c], a, s);
    IOWriteLog(row + ResultField(0, 0, values[sumSlot], a, s));
  };
  statsRow(std::string(kLineBreak) + "AVER: ", stats.Averages);
  statsRow("SDEV: ", stats.Sdevs);
  if (detailed) statsRow("SERR: ", stats.Serrs);
  {
    std::string row = "%RSD: ";
    for (int c = first; c <= last; ++c) row += Num8(100 * stats.Rsds[c], f.Fmt8d1);
    IOWriteLog(row + Num8(100 * stats.Rsds[sumSlot], f.Fmt8d1));
  }

  if (mode == 1 && s.Type == 1) {
    const int16_t g = RunStandardIndex(s.Number);
    if (g == 0) Warn("AnalyzeTypeResults", "Standard weight percent data was not found");
    // A disabled channel is treated like one the standard has no value for, and prints n.a. in the
    // PUBL row.
    const auto notAnalyzed = [&](int c) {
      return a.StdPercents(g, c) == NotAnalyzedValue || IsSet(s.DisableQuantFlag[c]);
    };
    // Zero is excluded because the %VAR row divides by the published value.
    const auto published = [&](int c) { return !notAnalyzed(c) && a.StdPercents(g, c) != 0; };
    std::string row = std::string(kLineBreak) + "PUBL: ";
    for (int c = first; c <= last; ++c)
      row += notAnalyzed(c) ? std::string("   n.a. ") : Num8(a.StdPercents(g, c), f.Fmt8d3);
    float sum = 0;
    // Runs over the channels of the whole sample, not just this block, to match the SUM column of
    // the data lines.
    for (int c = 1; c <= s.LastChan; ++c)
      if (!IsSet(s.DisableQuantFlag[c])) sum += a.StdPercents(g, c);
    IOWriteLog(row + Num8(sum, f.Fmt8d3));
    // A measured 20.4 against a published 20.0 gives 100 * 0.4 / 20 = 2.00, and 0.400 in the DIFF
    // row. A 0.00 here can also mean that there was nothing to compare.
    Row("%VAR: ", first, last, [&](int c) {
      const float p = a.StdPercents(g, c);
      return Num8(published(c) ? 100 * (stats.Averages[c] - p) / p : 0.0f, f.Fmt8d2);
    });
    if (detailed)
      Row("DIFF: ", first, last, [&](int c) {
        return Num8(published(c) ? stats.Averages[c] - a.StdPercents(g, c) : 0.0f, f.Fmt8d3);
      });
  }
  // The rows below describe the measurement, not the unit, so they go with the elemental table
  // alone.
  if (mode != 1) return;

  // Stored 5 prints as the ZAF or phi-rho-z method it is run by.
  const CorrectionPath path = CorrectionPathOf(r.CorrectionFlag, "AnalyzeTypeResults");
  const bool zaf = path == CorrectionPath::ZAF;
  const bool alpha = path == CorrectionPath::AlphaFactors;
  const bool curve = path == CorrectionPath::CalibrationCurve;
  if (!curve) Row("STDS: ", first, last, [&](int c) { return Num8(s.StdAssign[c], f.FmtInt5); });
  if (detailed && zaf) {
    IOWriteLog("");
    Row("STKF: ", first, last, [&](int c) { return Num8(a.StdKfacs[c], f.Fmt8d4); });
  }
  if (detailed && alpha) {
    IOWriteLog("");
    Row("STBE: ", first, last, [&](int c) { return Num8(a.StdAssignBetas[c], f.Fmt8d4); });
  }
  // Averages a per-line array from the Analyze state over the analysed channels, after ToDynamic
  // has put it into the form the statistics read. The figures are means of the per-line values,
  // not factors recomputed from averaged counts.
  const auto averaged = [&](const std::string& label, const LineChanArray& values,
                            const std::string& picture) {
    const AverageRecord av = MathArrayAverage(ToDynamic(values), s.LastElm, s);
    AverageRow(label, first, last, picture, [&](int c) { return av.Averages[c]; });
  };
  if (!curve) averaged("STCT: ", z.LineStdCounts, f.Fmt8d1);
  if (detailed && zaf) {
    IOWriteLog("");
    averaged("UNKF: ", z.LineUnkKfacs, f.Fmt8d4);
  }
  if (detailed && alpha) {
    IOWriteLog("");
    averaged("UNBE: ", z.LineUnkBetas, f.Fmt8d4);
  }
  if (detailed) {
    if (curve) IOWriteLog("");
    const AverageRecord cor = MathArrayAverage(s.CorData, s.LastElm, s);
    AverageRow("UNCT: ", first, last, f.Fmt8d1, [&](int c) { return cor.Averages[c]; });
    const AverageRecord bgd = MathArrayAverage(s.BgdData, s.LastElm, s);
    AverageRow("UNBG: ", first, last, f.Fmt8d1, [&](int c) { return bgd.Averages[c]; });
  }
  if (detailed && zaf) {
    IOWriteLog("");
    averaged("ZCOR: ", z.LineZAFCors, f.Fmt8d4);
    averaged("KRAW: ", z.LineKraws, f.Fmt8d4);
  }
  if (detailed) averaged("PKBG: ", z.LinePeakToBackgrounds, f.Fmt8d2);
  if (IsSet(r.UseInterfFlag) && !curve) averaged("INT%: ", z.LineIntfPercents, f.Fmt8d2);
  // Area peak factors are shown only for samples without integrated intensities: option 0 averages
  // the factors kept per line, option 1 prints each channel's specified factor under APF*.
  const bool apf = !IsSet(s.AnyIntegratedFlag) && IsSet(r.UseAPFFlag) && !curve;
  if (apf && r.UseAPFOption == 0) averaged("APF:  ", z.LineAPFs, f.Fmt8d3);
  if (apf && r.UseAPFOption == 1)
    Row("APF*: ", first, last, [&](int c) { return Num8(s.SpecifiedAreaPeakFactor[c], f.Fmt8d3); });
  if (s.Type == 2 && IsSet(r.UseVolElFlag) && !curve) {
    averaged("VOL%: ", z.LineVolPercents, f.Fmt8d3);
    averaged("DEV%: ", z.LineVolDeviations, f.Fmt8d1);
    Row("VOL#: ", first, last,
        [&](int c) { return Text8(NumTextPlain(s.VolatileCorrectionUnks[c])); });
  }
  if (curve) {
    IOWriteLog("");
    averaged("FIT1: ", z.LineFitCoefficients1, f.Fmt8d4);
    averaged("FIT2: ", z.LineFitCoefficients2, f.Fmt8d4);
    averaged("FIT3: ", z.LineFitCoefficients3, f.Fmt8d6);
    averaged("DEV:  ", z.LineFitDeviations, f.Fmt8d1);
  }
}

}  // namespace

// Mode 0 logs the heading: description, warnings and, when detailed, averages and calculation
// notes. Modes 1 to 4 log the table in one unit; any other mode logs nothing.
void AnalyzeTypeResults(int16_t mode, const AnalysisRecord& analysis, const SampleRecord& sample) {
  Trap("AnalyzeTypeResults", [&] {
    const RunOptions& r = RunState();
    const bool detailed = IsSet(r.UseDetailedFlag);
    if (mode == 0) {
      IOWriteLog(kLineBreak + TypeLoadDescription(sample));
      if (detailed) {
        IOWriteLog("Number of Data Lines: " + FormatText(NumTextPlain(sample.Datarows), "@@") +
                   std::string(14, ' ') + " Number of 'Good' Data Lines: " +
                   FormatText(NumTextPlain(sample.GoodDatarows), "@@"));
        if (sample.Datarows > 0)
          IOWriteLog("First/Last Date-Time: " + DateTimeText(sample.DateTime[1]) + " to " +
                     DateTimeText(sample.DateTime[sample.Datarows]));
      }
      TypeWarnings(sample);
      if (detailed) {
        TypeZbar(0, analysis);
        TypeSampleFlags(analysis, sample);
      }
      return;
    }
    if (mode < 1 || mode > 4) return;
    if (mode == 1 && IsSet(sample.CombinedConditionsFlag)) TypeCombined(1, sample);
    // In the short listing a type 2 sample shown as oxide gets no elemental table, and with it
    // none of the mode 1 correction rows. Its combined conditions are still logged, because
    // TypeCombined comes first.
    if (mode == 1 && !detailed && sample.Type == 2 && IsSet(sample.DisplayAsOxideFlag)) return;
    std::string title;
    switch (mode) {
      case 1:
        title = "Results in Elemental Weight Percents";
        break;
      case 2:
        title = "Results in Oxide Weight Percents";
        break;
      case 3:
        title = "Results in Atomic Percents";
        break;
      default:
        title = "Results Based on " + NumTextPlain(sample.FormulaRatio) + " Atoms of " +
                sample.FormulaElement;
    }
    IOWriteLog(kLineBreak + title);
    const bool sameLine = IsSet(r.PrintAnalyzedAndSpecifiedOnSameLineFlag);
    // With separate listings the specified elements come first and the blocks below hold analysed
    // channels only; on the same line, one set of blocks covers both, told apart by the TYPE row.
    if (!sameLine) AnalyzeTypeSpecified(mode, analysis, sample);
    ForEachBlock(sameLine ? kRangeAll : kRangeAnalysed, sample, [&](int first, int last) {
      ResultTableBlock(mode, first, last, analysis, sample);
    });
  });
}

// Lists the specified channels block by block, normally as average and deviation alone and without
// a SUM column.
void AnalyzeTypeSpecified(int16_t mode, const AnalysisRecord& analysis,
                          const SampleRecord& sample) {
  Trap("AnalyzeTypeSpecified", [&] {
    const bool detailed = IsSet(RunState().UseDetailedFlag);
    const Dynamic2<float>& matrix = ResultMatrix(mode, analysis);
    const int16_t cols = static_cast<int16_t>(sample.LastChan + 1);
    ForEachBlock(kRangeSpecified, sample, [&](int first, int last) {
      IOWriteLog(kLineBreak + [&] {
        std::string row = "SPEC: ";
        for (int c = first; c <= last; ++c)
          row += Text8(mode == 2 ? sample.OxideFormulas[c] : sample.DisplaySymbols[c]);
        return row;
      }());
      if (detailed)
        Row("TYPE: ", first, last, [&](int c) { return Text8(ChannelType(sample, c)); });
      // Specified values are listed line by line only in debug mode or when the sample uses EDS
      // weight percents.
      if (IsSet(Log().DebugMode) || IsSet(sample.EDSWeightPercentsFlag)) {
        for (int l = 1; l <= sample.Datarows; ++l) {
          if (sample.LineStatus[l] == 0) continue;
          Row(LineLabel(sample, l), first, last, [&](int c) {
            return ResultField(static_cast<int16_t>(l), static_cast<int16_t>(c), matrix(l, c),
                               analysis, sample);
          });
        }
      }
      const AverageRecord stats = MathArrayAverage(matrix, cols, sample);
      Row((detailed ? std::string(kLineBreak) : std::string()) + "AVER: ", first, last,
          [&](int c) { return ResultField(0, 0, stats.Averages[c], analysis, sample); });
      Row("SDEV: ", first, last,
          [&](int c) { return ResultField(0, 0, stats.Sdevs[c], analysis, sample); });
    });
  });
}

// Formats a result by how well it is known: the sensitivity and detection limit of the line and
// channel go to MiscAutoFormatQ with the value. Type 0 skips this and formats from the value
// alone.
std::string AnalyzeFormatAnalysisResult(int16_t line, int16_t chan, float value,
                                        const AnalysisRecord& analysis,
                                        const SampleRecord& sample) {
  return Trap("AnalyzeFormatAnalysisResult", [&]() -> std::string {
    const int16_t type = RunState().UseAutomaticFormatForResultsType;
    if (type == 0) return MiscAutoFormatA(value);
    // Sums and averages arrive with 0 here, which names no line or channel in the arrays counted
    // from 1, so they fall back to the fixed picture.
    if (line == 0 || chan == 0) return Num8(value, Formats().Fmt8d3);
    const AnalyzeState& z = Analyze();
    const float sensitivity = ConvertAnalyticalSensitivity2(line, chan, sample);
    float limit =
        ConvertDetectionLimits2(line, chan, z.LineZAFCors, z.LineStdCounts, analysis, sample);
    const float converted = analysis.LineConverted(line, chan);
    // Brings the limit into the unit of the table by the ratio of weight to converted value. With
    // a weight of 10, a converted value of 20 and a limit of 0.02, the limit becomes 0.02 / (10 /
    // 20) = 0.04. A converted value of zero gives no usable ratio, and the limit stays as it was.
    if (converted != 0) limit = DivF(limit, analysis.LineWeights(line, chan) / converted);
    return MiscAutoFormatQ(sensitivity, limit, value);
  });
}

}  // namespace orvane
