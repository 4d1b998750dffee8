#include "analysis/type_results.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "analysis/analyze_line.h"
#include "analysis/detection_limits.h"
#include "analysis/type_counts.h"
#include "common/checked.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/model_names.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/service_settings.h"
#include "common/type_range.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "startup/program_files.h"

namespace orvane {

namespace report {

std::string Text8(const std::string& text) { return FormatText(text, Formats().FmtText8); }
std::string Text6(const std::string& text) { return FormatText(text, Formats().FmtText6); }
std::string Num8(double x, const std::string& picture) { return Text8(FormatNumber(x, picture)); }

std::string LineLabel(const SampleRecord& sample, int line) {
  return Text6(FormatNumber(sample.LineNumber[line], Formats().FmtInt5));
}

std::string SymbolXray(const SampleRecord& sample, int chan) {
  std::string text = sample.Symbol[chan] + " " + sample.Xray[chan];
  if (sample.DisableAcqFlag[chan] == 1) text += "-D";
  return text;
}

Dynamic2<float> ToDynamic(const LineChanArray& values) {
  Dynamic2<float> copy;
  copy.ReDim(MAXROW, MAXCHAN1);
  for (int l = 1; l <= MAXROW; ++l)
    for (int c = 1; c <= MAXCHAN; ++c) copy(l, c) = values(l, c);
  return copy;
}

void LogRow(const std::string& row) { IOWriteLog(row); }

void BlockRange(int16_t kind, int16_t n, int16_t& first, int16_t& last,
                const SampleRecord& sample) {
  TypeGetRange(kind, n, first, last, sample);
}

void ConditionRows(int first, int last, const SampleRecord& s) {
  const FormatConstants& f = Formats();
  const bool methods =
      !(TypeSampleSetupAllZero(s.LastElm, s.ColumnConditionMethodArray) == kTrue &&
        TypeSampleSetupIsDifferent(s.LastElm, s.ColumnConditionMethodArray) == kFalse);
  Row("TAKE: ", first, last, [&](int c) { return Num8(s.TakeOffArray[c], f.Fmt8d1); });
  Row("KILO: ", first, last, [&](int c) { return Num8(s.KiloVoltsArray[c], f.Fmt8d1); });
  Row("CURR: ", first, last, [&](int c) { return Num8(s.BeamCurrentArray[c], f.Fmt8d1); });
  Row("SIZE: ", first, last, [&](int c) { return Num8(s.BeamSizeArray[c], f.Fmt8d1); });
  if (methods) {
    Row("METH: ", first, last,
        [&](int c) { return Text8(NumTextPlain(s.ColumnConditionMethodArray[c])); });
    Row("STRI: ", first, last,
        [&](int c) { return Text8(s.ColumnConditionStringArray[c].substr(0, 8)); });
  }
}

}  // namespace report

using namespace report;

namespace {

bool AlphaMethod(int16_t flag) { return flag >= 1 && flag <= 3; }

// The run-list position of the sample's standard, 0 when it is not a run
// standard.
int16_t RunStandardIndex(int16_t number) {
  const SampleListState& list = SampleList();
  return IPOS2(list.NumberOfStandards, number, list.StandardNumbers);
}

bool IsChannel(const SampleRecord& s, int c, Flag flag, const std::string& symbol) {
  return IsSet(flag) && SameText(Trim(s.Symbol[c]), Trim(symbol));
}

// The kind of a channel in the "TYPE: " row.
std::string ChannelType(const SampleRecord& s, int c) {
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
  if (IsSet(s.IntegratedIntensitiesUseIntegratedFlag[c])) return "INT";
  if (s.BackgroundType[c] != 0) return "MAN";
  static const char* const kTypes[] = {"LIN", "AVG", "HIGH", "LOW", "EXP", "S-HI", "S-LO", "POLY"};
  const int t = s.ElmOffPeakCorrectionType[c];
  return t >= 0 && t <= 7 ? kTypes[t] : "";
}

// Averages of a line result over the analysed channels.
AverageRecord AverageOf(const LineChanArray& values, const SampleRecord& s) {
  AverageRecord average;
  MathArrayAverage(average, ToDynamic(values), s.Datarows, s.LastElm, s);
  return average;
}
AverageRecord AverageOf(const Dynamic2<float>& values, int16_t cols, const SampleRecord& s) {
  AverageRecord average;
  MathArrayAverage(average, values, s.Datarows, cols, s);
  return average;
}

// Label of a result column: oxide formula in mode 2, display symbol
// otherwise, "-D" when quantification is disabled.
std::string ResultLabel(int16_t mode, const SampleRecord& s, int c) {
  std::string text = mode == 2 ? s.OxideFormulas[c] : s.DisplaySymbols[c];
  if (s.DisableQuantFlag[c] == 1) text += "-D";
  return text;
}

const Dynamic2<float>& ResultMatrix(int16_t mode, const AnalysisRecord& a) {
  return mode == 1 ? a.LineWeights : a.LineConverted;
}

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
    IOWriteLog(CorrectionMethodNames[r.CorrectionFlag]);
    IOWriteLog(MACTableNames[r.MACTypeFlag]);
    if (AlphaMethod(r.CorrectionFlag)) IOWriteLog(EmpiricalAlphaNames[r.EmpiricalAlphaFlag]);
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

void ResultTableBlock(int16_t mode, int first, int last, const AnalysisRecord& a,
                      const SampleRecord& s) {
  const FormatConstants& f = Formats();
  const RunOptions& r = RunState();
  const AnalyzeState& z = Analyze();
  const bool detailed = IsSet(r.UseDetailedFlag);
  const bool sameLine = r.PrintAnalyzedAndSpecifiedOnSameLineFlag == kTrue;
  const int16_t sumSlot = static_cast<int16_t>(s.LastChan + 1);
  const Dynamic2<float>& matrix = ResultMatrix(mode, a);

  if (mode == 1 && (detailed || sameLine)) {
    IOWriteLog(" ");
    Row("ELEM: ", first, last, [&](int c) { return Text8(s.DisplaySymbols[c]); });
  }
  if (sameLine) Row("TYPE: ", first, last, [&](int c) { return Text8(ChannelType(s, c)); });
  if (detailed) Row("BGDS: ", first, last, [&](int c) { return Text8(BackgroundText(s, c)); });
  if (IsSet(r.UseMANAbsFlag) && detailed && (IsSet(s.AnyMANFlag) || IsSet(s.AnyFixedFlag))) {
    const AverageRecord abs = AverageOf(z.LineMANAbsPercents, s);
    AverageRow("ABS%: ", first, last, f.Fmt8d2, [&](int c) { return abs.Averages[c]; });
  }
  if (detailed) {
    const AverageRecord times = AverageOf(s.OnCountTime, s.LastElm, s);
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

  const AverageRecord stats = AverageOf(matrix, sumSlot, s);
  const auto statsRow = [&](const std::string& label, const AverageArray& values) {
    std::string row = label;
    for (int c = first; c <= last; ++c) row += ResultField(0, 0, values[c], a, s);
    IOWriteLog(row + ResultField(0, 0, values[sumSlot], a, s));
  };
  IOWriteLog(std::string(kLineBreak) + [&] {
    std::string row = "AVER: ";
    for (int c = first; c <= last; ++c) row += ResultField(0, 0, stats.Averages[c], a, s);
    return row + ResultField(0, 0, stats.Averages[sumSlot], a, s);
  }());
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
    const auto notAnalyzed = [&](int c) {
      return a.StdPercents(g, c) == NotAnalyzedValue || s.DisableQuantFlag[c] == 1;
    };
    const auto published = [&](int c) { return !notAnalyzed(c) && a.StdPercents(g, c) != 0; };
    std::string row = std::string(kLineBreak) + "PUBL: ";
    for (int c = first; c <= last; ++c)
      row += notAnalyzed(c) ? std::string("   n.a. ") : Num8(a.StdPercents(g, c), f.Fmt8d3);
    float sum = 0;
    for (int c = 1; c <= s.LastChan; ++c)
      if (s.DisableQuantFlag[c] != 1) sum += a.StdPercents(g, c);
    IOWriteLog(row + Num8(sum, f.Fmt8d3));
    Row("%VAR: ", first, last, [&](int c) {
      const float p = a.StdPercents(g, c);
      return Num8(published(c) ? 100 * (stats.Averages[c] - p) / p : 0.0f, f.Fmt8d2);
    });
    if (detailed)
      Row("DIFF: ", first, last, [&](int c) {
        return Num8(published(c) ? stats.Averages[c] - a.StdPercents(g, c) : 0.0f, f.Fmt8d3);
      });
  }
  if (mode != 1) return;

  const int16_t method = r.CorrectionFlag;
  if (method != 4)
    Row("STDS: ", first, last, [&](int c) { return Num8(s.StdAssign[c], f.FmtInt5); });
  if (detailed && method == 0) {
    IOWriteLog("");
    Row("STKF: ", first, last, [&](int c) { return Num8(a.StdKfacs[c], f.Fmt8d4); });
  }
  if (detailed && AlphaMethod(method)) {
    IOWriteLog("");
    Row("STBE: ", first, last, [&](int c) { return Num8(a.StdAssignBetas[c], f.Fmt8d4); });
  }
  const auto averaged = [&](const std::string& label, const LineChanArray& values,
                            const std::string& picture) {
    const AverageRecord av = AverageOf(values, s);
    AverageRow(label, first, last, picture, [&](int c) { return av.Averages[c]; });
  };
  if (method != 4) averaged("STCT: ", z.LineStdCounts, f.Fmt8d1);
  if (detailed && method == 0) {
    IOWriteLog("");
    averaged("UNKF: ", z.LineUnkKfacs, f.Fmt8d4);
  }
  if (detailed && AlphaMethod(method)) {
    IOWriteLog("");
    averaged("UNBE: ", z.LineUnkBetas, f.Fmt8d4);
  }
  if (detailed) {
    if (method == 4) IOWriteLog("");
    const AverageRecord cor = AverageOf(s.CorData, s.LastElm, s);
    AverageRow("UNCT: ", first, last, f.Fmt8d1, [&](int c) { return cor.Averages[c]; });
    const AverageRecord bgd = AverageOf(s.BgdData, s.LastElm, s);
    AverageRow("UNBG: ", first, last, f.Fmt8d1, [&](int c) { return bgd.Averages[c]; });
  }
  if (detailed && method == 0) {
    IOWriteLog("");
    averaged("ZCOR: ", z.LineZAFCors, f.Fmt8d4);
    averaged("KRAW: ", z.LineKraws, f.Fmt8d4);
  }
  if (detailed) averaged("PKBG: ", z.LinePeakToBackgrounds, f.Fmt8d2);
  if (IsSet(r.UseInterfFlag) && method != 4) averaged("INT%: ", z.LineIntfPercents, f.Fmt8d2);
  const bool apf = !IsSet(s.AnyIntegratedFlag) && IsSet(r.UseAPFFlag) && method != 4;
  if (apf && r.UseAPFOption == 0) averaged("APF:  ", z.LineAPFs, f.Fmt8d3);
  if (apf && r.UseAPFOption == 1)
    Row("APF*: ", first, last, [&](int c) { return Num8(s.SpecifiedAreaPeakFactor[c], f.Fmt8d3); });
  if (s.Type == 2 && IsSet(r.UseVolElFlag) && method != 4) {
    averaged("VOL%: ", z.LineVolPercents, f.Fmt8d3);
    averaged("DEV%: ", z.LineVolDeviations, f.Fmt8d1);
    Row("VOL#: ", first, last,
        [&](int c) { return Text8(NumTextPlain(s.VolatileCorrectionUnks[c])); });
  }
  if (method == 4) {
    IOWriteLog("");
    averaged("FIT1: ", z.LineFitCoefficients1, f.Fmt8d4);
    averaged("FIT2: ", z.LineFitCoefficients2, f.Fmt8d4);
    averaged("FIT3: ", z.LineFitCoefficients3, f.Fmt8d6);
    averaged("DEV:  ", z.LineFitDeviations, f.Fmt8d1);
  }
}

std::string DateTimeText(double days);

// The local date and time now as a day number.
double CurrentDayNumber() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // Days since 1970-01-01 of the local date, by timegm of its fields.
  std::tm date = local;
  date.tm_hour = date.tm_min = date.tm_sec = 0;
  const double days = static_cast<double>(timegm(&date) / 86400);
  return 25569.0 + days + seconds / 86400.0;  // 25569: the day number of 1970-01-01
}

}  // namespace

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
    const bool sameLine = r.PrintAnalyzedAndSpecifiedOnSameLineFlag == kTrue;
    if (!sameLine) AnalyzeTypeSpecified(mode, analysis, sample);
    ForEachBlock(sameLine ? kRangeAll : kRangeAnalysed, sample, [&](int first, int last) {
      ResultTableBlock(mode, first, last, analysis, sample);
    });
  });
}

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
      if (IsSet(Log().DebugMode) || IsSet(sample.EDSWeightPercentsFlag)) {
        for (int l = 1; l <= sample.Datarows; ++l) {
          if (sample.LineStatus[l] == 0) continue;
          Row(LineLabel(sample, l), first, last, [&](int c) {
            return ResultField(static_cast<int16_t>(l), static_cast<int16_t>(c), matrix(l, c),
                               analysis, sample);
          });
        }
      }
      const AverageRecord stats = AverageOf(matrix, cols, sample);
      IOWriteLog((detailed ? std::string(kLineBreak) : std::string()) + [&] {
        std::string row = "AVER: ";
        for (int c = first; c <= last; ++c)
          row += ResultField(0, 0, stats.Averages[c], analysis, sample);
        return row;
      }());
      Row("SDEV: ", first, last,
          [&](int c) { return ResultField(0, 0, stats.Sdevs[c], analysis, sample); });
    });
  });
}

std::string AnalyzeFormatAnalysisResult(int16_t line, int16_t chan, float value,
                                        const AnalysisRecord& analysis,
                                        const SampleRecord& sample) {
  return Trap("AnalyzeFormatAnalysisResult", [&]() -> std::string {
    const int16_t type = RunState().UseAutomaticFormatForResultsType;
    if (type == 0) return MiscAutoFormatA(value);
    if (line == 0 || chan == 0) return Num8(value, Formats().Fmt8d3);
    const AnalyzeState& z = Analyze();
    const float sensitivity = ConvertAnalyticalSensitivity2(line, chan, sample);
    float limit =
        ConvertDetectionLimits2(line, chan, z.LineZAFCors, z.LineStdCounts, analysis, sample);
    const float converted = analysis.LineConverted(line, chan);
    if (converted != 0) limit = DivF(limit, analysis.LineWeights(line, chan) / converted);
    return MiscAutoFormatQ(sensitivity, limit, value);
  });
}

void TypeZbar(int16_t mode, const AnalysisRecord& a) {
  Trap("TypeZbar", [&] {
    const FormatConstants& f = Formats();
    const RunOptions& r = RunState();
    const auto v = [&](float x) { return Num8(x, f.Fmt8d3); };
    const std::string gap(5, ' ');
    IOWriteLog("");
    IOWriteLog("Average Total Oxygen:     " + v(a.TotalOxygen) + gap +
               "Average Total Weight%: " + v(a.TotalWeight));
    IOWriteLog("Average Calculated Oxygen:" + v(a.CalculatedOxygen) + gap +
               "Average Atomic Number: " + v(a.Zbar));
    IOWriteLog("Average Excess Oxygen:    " + v(a.ExcessOxygen) + gap +
               "Average Atomic Weight: " + v(a.AtomicWeight));
    if (a.OxygenFromHalogens > 0) {
      std::string row = "Oxygen Equiv. from Halogen:" +
                        FormatText(FormatNumber(a.OxygenFromHalogens, f.Fmt8d3), f.FmtText7);
      if (mode == 1) row += "  Halogen Corrected Oxygen: " + v(a.HalogenCorrectedOxygen);
      IOWriteLog(row);
    }
    if (IsSet(r.UseChargeBalanceCalculation)) {
      std::string row = "Average Charge Balance:   " + v(a.ChargeBalance) + gap;
      row += a.FeCharge == 0 ? std::string("Fe+ Atomic Charge:         ----")
                             : "Fe+ Atomic Charge:     " + v(a.FeCharge);
      IOWriteLog(row);
    }
    if (mode == 1 && r.CorrectionFlag != 4) {
      const std::string caption = AlphaMethod(r.CorrectionFlag) ? "Average BET Iteration:    "
                                                                : "Average ZAF Iteration:    ";
      IOWriteLog(caption + Num8(a.ZAFIter, f.Fmt8d2) + gap +
                 "Average MAN Iteration: " + Num8(a.MANIter, f.Fmt8d2));
    }
  });
}

void TypeSampleFlags(const AnalysisRecord& a, const SampleRecord& s) {
  Trap("TypeSampleFlags", [&] {
    const bool oxide = s.OxideOrElemental == 1;
    const bool specifiedOxygen = s.Type == 2 && s.OxygenChannel > s.LastElm;
    if (!IsSet(s.DifferenceElementFlag) && !IsSet(s.StoichiometryElementFlag) &&
        !IsSet(s.RelativeElementFlag) && !oxide && !specifiedOxygen)
      return;
    IOWriteLog("");
    if (oxide) {
      IOWriteLog("Oxygen Calculated by Cation Stoichiometry and Included in the Matrix Correction");
      if (a.OxygenFromHalogens > 0)
        IOWriteLog(RunState().UseOxygenFromHalogensCorrection == kTrue
                       ? "Oxygen Equivalent from Halogens (F/Cl/Br/I), Subtracted in the Matrix "
                         "Correction"
                       : "Oxygen Equivalent from Halogens (F/Cl/Br/I), Not Subtracted in the "
                         "Matrix Correction");
      if (specifiedOxygen && s.ElmPercent[s.OxygenChannel] > 0)
        IOWriteLog("Oxygen Calculated by Cation Stoichiometry Also Includes " +
                   FormatNumber(s.ElmPercent[s.OxygenChannel], Formats().Fmt8d3) +
                   " Oxygen as a Specified Concentration");
    }
    if (IsSet(s.DifferenceElementFlag))
      IOWriteLog("Element " + MiscAutoUcase(s.DifferenceElement) +
                 " is Calculated by Difference from 100%");
    if (IsSet(s.StoichiometryElementFlag))
      IOWriteLog("Element " + MiscAutoUcase(s.StoichiometryElement) + " is Calculated " +
                 NumText(s.StoichiometryRatio) + " Atoms Relative To 1.0 Atom of Oxygen");
    if (IsSet(s.RelativeElementFlag))
      IOWriteLog("Element " + MiscAutoUcase(s.RelativeElement) + " is Calculated " +
                 NumText(s.RelativeRatio) + " Atoms Relative To 1.0 Atom of " +
                 MiscAutoUcase(s.RelativeToElement));
  });
}

void TypeWarnings(const SampleRecord& s) {
  Trap("TypeWarnings", [&] {
    const RunOptions& r = RunState();
    const int16_t method = r.CorrectionFlag;
    const auto channel = [&](int c) { return s.Symbol[c] + " " + s.Xray[c]; };
    if (r.UseDeadtimeCorrectionFlag != kTrue)
      IOWriteLog("WARNING- Deadtime Correction is disabled");
    if (r.UseBeamDriftCorrectionFlag != kTrue)
      IOWriteLog("WARNING- Beam Drift Correction is disabled");
    if (r.NominalBeam == 0)
      IOWriteLog("WARNING- Beam Drift Correction is disabled (nominal beam is zero)");
    static const char* const kOffPeak[] = {"Average",     "High Counts Only", "Low Counts Only",
                                           "Exponential", "Slope-Hi",         "Slope-Lo",
                                           "Polynomial"};
    for (int c = 1; c <= s.LastElm; ++c) {
      const int t = s.ElmOffPeakCorrectionType[c];
      if (t >= 1 && t <= 7)
        IOWriteLog(std::string("WARNING- Using ") + kOffPeak[t - 1] + " Off-Peak correction for " +
                   channel(c));
    }
    if (method != 4) {
      for (int c = 1; c <= s.LastElm; ++c) {
        if (s.BackgroundType[c] == 0) continue;
        bool assigned = false;
        for (int m = 1; m <= MAXMAN; ++m) assigned = assigned || s.MANStdAssign(m, c) != 0;
        if (!assigned) IOWriteLog("WARNING- No MAN Background Assignments for " + channel(c));
      }
      for (int c = 1; c <= s.LastElm; ++c) {
        if (s.BackgroundType[c] == 0) continue;
        bool any = false;
        for (int l = 1; l <= s.Datarows; ++l) any = any || s.BgdData(l, c) != 0;
        if (!any) IOWriteLog("WARNING- No MAN Background Count Data Calculated for " + channel(c));
      }
    }
    if (IsSet(r.UseMANOnOffPeakElementsFlag) && !IsSet(s.AllMANFlag))
      IOWriteLog("WARNING- Using MAN Background Instead of Off-Peak Background Correction");
    if (IsSet(s.AnyMANFlag) && !IsSet(r.UseMANAbsFlag))
      IOWriteLog("WARNING- MAN Continuum Absorption Correction is Disabled");
    if (r.UseDriftFlag != kTrue)
      IOWriteLog("WARNING- Standard and MAN Count Drift Correction is Disabled");
    if (method != 4 && s.Type == 2 && IsSet(r.UseVolElFlag) &&
        !(TypeSampleSetupAllZero(s.LastElm, s.VolatileCorrectionUnks) == kTrue &&
          TypeSampleSetupIsDifferent(s.LastElm, s.VolatileCorrectionUnks) == kFalse))
      IOWriteLog("WARNING- Using Volatile Element Correction");
    if (method != 4 && IsSet(r.UseMACFlag))
      IOWriteLog("WARNING- Using Empirical Mass Absorption Coefficients");
    if (method != 4 && IsSet(r.UseAPFFlag)) {
      if (IsSet(s.AnyIntegratedFlag))
        IOWriteLog(
            "WARNING- Not Using Empirical Area Peak Factor Corrections On Integrated Intensity "
            "Sample");
      else if (r.UseAPFOption != 0)
        IOWriteLog("WARNING- Using Specified Area Peak Factor Corrections");
      else
        IOWriteLog("WARNING- Using Empirical Area Peak Factor Corrections");
    }
    if (method == 1) IOWriteLog("WARNING- Using Constant Alpha-Factor Matrix Corrections");
    if (method == 2) IOWriteLog("WARNING- Using Linear Alpha-Factor Matrix Corrections");
    if (method == 3) IOWriteLog("WARNING- Using Polynomial Alpha-Factor Matrix Corrections");
    if (AlphaMethod(method) && r.EmpiricalAlphaFlag == 2)
      IOWriteLog("WARNING- Using Empirical Alpha-Factors From " + Services().ProgramPath +
                 Files().EmpFACFileName);
    if (method == 4) IOWriteLog("WARNING- Using Calibration Curve Matrix Corrections");
    if (method == 5) IOWriteLog("WARNING- Using Rigorous Corrections");
    for (int c = 1; c <= s.LastElm; ++c)
      if (s.StdAssignsFlag[c] == 1)
        IOWriteLog("WARNING- Using Virtual Standard Intensity For " + channel(c));
    for (int c = 1; c <= s.LastElm; ++c)
      if (s.DisableAcqFlag[c] == 1)
        IOWriteLog("WARNING- Acquisition is Disabled For " + channel(c));
    for (int c = 1; c <= s.LastElm; ++c)
      if (s.DisableQuantFlag[c] == 1)
        IOWriteLog("WARNING- Quantitation is Disabled For " + channel(c));
  });
}

void TypeCombined(int16_t mode, const SampleRecord& s) {
  Trap("TypeCombined", [&] {
    const RunOptions& r = RunState();
    const bool sameLine = r.PrintAnalyzedAndSpecifiedOnSameLineFlag == kTrue;
    ForEachBlock(sameLine ? kRangeAll : kRangeAnalysed, s, [&](int first, int last) {
      if (IsSet(r.UseDetailedFlag) || sameLine) IOWriteLog(" ");
      Row("ELEM: ", first, last, [&](int c) {
        return Text8(mode == 0 ? s.Symbol[c] + " " + s.Xray[c] : s.DisplaySymbols[c]);
      });
      ConditionRows(first, last, s);
    });
  });
}

void TypeAnalysis(const AnalysisRecord& a, const SampleRecord& s) {
  Trap("TypeAnalysis", [&] {
    const FormatConstants& f = Formats();
    const int16_t method = RunState().CorrectionFlag;
    IOWriteLog("");
    IOWriteLog("Last Analysis Parameters...");
    Row("ELEM: ", 1, s.LastChan, [&](int c) { return Text8(s.Symbol[c]); });
    Row("XRAY: ", 1, s.LastChan, [&](int c) { return Text8(s.Xray[c]); });
    Row("ELWT: ", 1, s.LastChan, [&](int c) { return Num8(a.WtPercents[c], f.Fmt8d3); });
    Row("STDS: ", 1, s.LastElm, [&](int c) { return Num8(s.StdAssign[c], f.FmtInt8); });
    IOWriteLog("");
    Row("STCT: ", 1, s.LastElm, [&](int c) { return MiscAutoFormat(a.StdCounts[c]); });
    if (AlphaMethod(method)) {
      // The unknown's own beta factors beside the standard's.
      Row("UNBE: ", 1, s.LastElm, [&](int c) { return Num8(a.UnkBetas[c], f.Fmt8d4); });
      Row("STBE: ", 1, s.LastElm, [&](int c) { return Num8(a.StdAssignBetas[c], f.Fmt8d4); });
    }
    if (method == 0) {
      Row("UNKR: ", 1, s.LastElm, [&](int c) { return Num8(a.UnkKfacs[c], f.Fmt8d4); });
      Row("STKR: ", 1, s.LastElm, [&](int c) { return Num8(a.StdKfacs[c], f.Fmt8d4); });
    }
  });
}

std::string TypeWeight(int16_t mode, const SampleRecord& s) {
  return Trap("TypeWeight", [&]() -> std::string {
    const FormatConstants& f = Formats();
    std::string text = s.Name + kLineBreak;
    float sum = 0;
    for (int c = 1; c <= s.LastChan; ++c) {
      text += FormatText(s.Symbol[c], f.FmtText2);
      if (mode != 1) text += " " + FormatText(s.Xray[c], f.FmtText2);
      text += " = " + Text8(FormatNumber(s.ElmPercent[c], f.Fmt8d2)) + kLineBreak;
      sum += s.ElmPercent[c];
    }
    text += mode == 1 ? "sum: " : "sum:    ";
    return text + Text8(FormatNumber(sum, f.Fmt8d2)) + kLineBreak + kLineBreak;
  });
}

void TypeInfo() {
  Trap("TypeInfo", [&] {
    const FileInfoState& file = FileInfo();
    const RunOptions& r = RunState();
    IOWriteLog(std::string(kLineBreak) + "Zelvora Microanalysis");
    IOWriteLog("Database File: " + Services().ProbeDataFile);
    IOWriteLog("Database File Type: " + file.FileType);
    IOWriteLog("DataFile Version Number: " + NumText(file.ProbeDataFileVersionNumber));
    IOWriteLog("Program Version Number: " + NumText(ProgramVersionNumber));
    IOWriteLog("Database File User Name: " + file.UserName);
    IOWriteLog("Database File Description: " + file.Description);
    IOWriteLog("Current Date and Time: " + DateTimeText(CurrentDayNumber()));
    IOWriteLog("Nominal Beam: " + NumText(r.NominalBeam) + " (" + r.FaradayCurrentUnits + ")");
  });
}

void TypeMinerals(const AnalysisRecord& a, const SampleRecord& s) {
  Trap("TypeMinerals", [&] {
    struct Mineral {
      const char* title;
      std::vector<const char*> members;
    };
    static const Mineral kMinerals[] = {
        {"Olivine Mineral End-Member Calculations", {"Fo", "Fa"}},
        {"Feldspar Mineral End-Member Calculations", {"Ab", "An", "Or"}},
        {"Pyroxene Mineral End-Member Calculations", {"Wo", "En", "Fs"}},
        {"Garnet Mineral End-Member Calculations (Ca, Mg, Fe, Mn)", {"Gro", "Pyr", "Alm", "Sp"}},
        {"Garnet Mineral End-Member Calculations (Al, Fe, Cr)", {"Gro", "And", "Uva"}},
    };
    if (s.MineralFlag < 1 || s.MineralFlag > 5) return;
    const FormatConstants& f = Formats();
    const Mineral& m = kMinerals[s.MineralFlag - 1];
    const int count = static_cast<int>(m.members.size());
    IOWriteLog(kLineBreak + std::string(m.title));
    IOWriteLog(kLineBreak + std::string(6, ' ') + [&] {
      std::string row;
      for (const char* member : m.members) row += Text8(member);
      return row;
    }());
    for (int l = 1; l <= s.Datarows; ++l)
      if (s.LineStatus[l] != 0)
        Row(LineLabel(s, l), 1, count,
            [&](int c) { return Num8(a.LineConverted(l, c), f.Fmt8d1); });
    const AverageRecord stats = AverageOf(a.LineConverted, static_cast<int16_t>(count), s);
    IOWriteLog(kLineBreak + [&] {
      std::string row = "AVER: ";
      for (int c = 1; c <= count; ++c) row += Num8(stats.Averages[c], f.Fmt8d1);
      return row;
    }());
    Row("SDEV: ", 1, count, [&](int c) { return Num8(stats.Sdevs[c], f.Fmt8d1); });
  });
}

void AnalyzeCalculateAverages(AnalysisRecord& a, const SampleRecord& s) {
  Trap("AnalyzeCalculateAverages", [&] {
    const AnalyzeState& z = Analyze();
    const auto mean = [&](const LineArray& values) {
      AverageRecord average;
      MathAverage(average, View1<const float>(&values[1], MAXROW), s.Datarows, s);
      return average.Averages[1];
    };
    a.TotalWeight = mean(z.LineTotalWeights);
    a.TotalOxygen = mean(z.LineTotalOxygens);
    a.CalculatedOxygen = mean(z.LineCalculatedOxygens);
    a.ExcessOxygen = mean(z.LineExcessOxygens);
    a.ZAFIter = mean(z.LineZAFIters);
    a.MANIter = mean(z.LineMANIters);
    a.Zbar = mean(z.LineZbars);
    a.AtomicWeight = mean(z.LineAtomicWeights);
    a.OxygenFromHalogens = mean(z.LineOxygenFromHalogens);
    a.HalogenCorrectedOxygen = mean(z.LineHalogenCorrectedOxygens);
    a.ChargeBalance = mean(z.LineChargeBalances);
  });
}

namespace {

const LineChanArray& FactorsOf(int16_t kind) {
  const AnalyzeState& z = Analyze();
  switch (kind) {
    case 1:
      return z.LineKraws;
    case 2:
      return z.LineUnkKfacs;
    case 3:
      return z.LineAtomicNumberFactors;
    case 4:
      return z.LineAbsorptionFactors;
    case 5:
      return z.LineFluorescenceFactors;
    case 6:
      return z.LineZAFCors;
    default:
      Fail("", "Subscript out of range");
  }
}

}  // namespace

void AnalyzeReturnAnalysisFactors2(int16_t kind, float& value, int16_t chan, int16_t line) {
  Trap("AnalyzeReturnAnalysisFactors2", [&] { value = FactorsOf(kind)(line, chan); });
}

void AnalyzeReturnAnalysisFactors(int16_t kind, LineChanArray& values, const SampleRecord& s) {
  Trap("AnalyzeReturnAnalysisFactors", [&] {
    const LineChanArray& from = FactorsOf(kind);
    for (int l = 1; l <= s.Datarows; ++l)
      for (int c = 1; c <= s.LastElm; ++c) values(l, c) = from(l, c);
  });
}

void AnalyzeGetCorrectionFactorsError(LineChanArray& zafcors, LineChanArray& betas,
                                      LineChanArray& stdcounts) {
  Trap("AnalyzeGetCorrectionFactorsError", [&] {
    zafcors = Analyze().LineZAFCors;
    betas = Analyze().LineUnkBetas;
    stdcounts = Analyze().LineStdCounts;
  });
}

void AnalyzeGetStdCts(int16_t line, Array1<float, MAXCHAN>& stdcounts) {
  Trap("AnalyzeGetStdCts", [&] {
    for (int c = 1; c <= MAXCHAN; ++c) stdcounts[c] = Analyze().LineStdCounts(line, c);
  });
}

namespace {

// A day number as "mm/dd/yyyy hh:mm:ss AM/PM".
std::string DateTimeText(double days) {
  const std::string iso = db::DayNumberText(days);  // "YYYY-MM-DD hh:mm:ss"
  const int hour = std::stoi(iso.substr(11, 2));
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  const std::string hh = (twelve < 10 ? "0" : "") + std::to_string(twelve);
  return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4) + " " + hh +
         iso.substr(13) + (hour < 12 ? " AM" : " PM");
}

}  // namespace

}  // namespace orvane
