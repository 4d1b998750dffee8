// The sample-level listings of the result print-out: summary values, flags,
// warnings, conditions, the last analysis, the composition text, file
// information and mineral end-members; and the access to the line results.
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analyze_line.h"
#include "analysis/math_average.h"
#include "analysis/type_counts.h"
#include "analysis/type_results.h"
#include "analysis/update_kfacs.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "common/type_range.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "startup/program_files.h"

namespace orvane {

using namespace report;

// Logs the averages that AnalyzeCalculateAverages puts into the analysis record, so that function
// has to run first. Mode 1 adds the halogen-corrected oxygen and the iteration counts;
// AnalyzeTypeResults calls with mode 0 and gets neither.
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
      // A charge of exactly zero is shown as dashes instead of 0.000.
      row += a.FeCharge == 0 ? std::string("Fe+ Atomic Charge:         ----")
                             : "Fe+ Atomic Charge:     " + v(a.FeCharge);
      IOWriteLog(row);
    }
    if (mode == 1 && r.CorrectionFlag != 4) {
      const std::string caption = IsAlphaFactorMethod(r.CorrectionFlag)
                                      ? "Average BET Iteration:    "
                                      : "Average ZAF Iteration:    ";
      IOWriteLog(caption + Num8(a.ZAFIter, f.Fmt8d2) + gap +
                 "Average MAN Iteration: " + Num8(a.MANIter, f.Fmt8d2));
    }
  });
}

// Explains how elements that were not measured got their values. Nothing is logged, not even the
// blank line, when no such rule applies to the sample.
void TypeSampleFlags(const AnalysisRecord& a, const SampleRecord& s) {
  Trap("TypeSampleFlags", [&] {
    const bool oxide = s.OxideOrElemental == 1;
    // Analysed channels occupy 1 to LastElm, so an oxygen channel above LastElm was specified, not
    // measured. With LastElm 6, oxygen in channel 7 counts as specified.
    const bool specifiedOxygen = s.Type == 2 && s.OxygenChannel > s.LastElm;
    if (!IsSet(s.DifferenceElementFlag) && !IsSet(s.StoichiometryElementFlag) &&
        !IsSet(s.RelativeElementFlag) && !oxide && !specifiedOxygen)
      return;
    IOWriteLog("");
    if (oxide) {
      IOWriteLog("Oxygen Calculated by Cation Stoichiometry and Included in the Matrix Correction");
      if (a.OxygenFromHalogens > 0)
        IOWriteLog(IsSet(RunState().UseOxygenFromHalogensCorrection)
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

// Turns the run options and the sample's channel settings into warning lines, in a fixed order.
// Most tests are independent, so several lines can appear for one channel. AnalyzeTypeResults
// calls this for its mode 0 heading, detailed or not.
void TypeWarnings(const SampleRecord& s) {
  Trap("TypeWarnings", [&] {
    const RunOptions& r = RunState();
    const int16_t method = r.CorrectionFlag;
    const auto channel = [&](int c) { return s.Symbol[c] + " " + s.Xray[c]; };
    if (!IsSet(r.UseDeadtimeCorrectionFlag)) IOWriteLog("WARNING- Deadtime Correction is disabled");
    if (!IsSet(r.UseBeamDriftCorrectionFlag))
      IOWriteLog("WARNING- Beam Drift Correction is disabled");
    // Tested apart from the option above, so a zero nominal beam is reported even with drift
    // correction switched on, and both lines can appear together.
    if (r.NominalBeam == 0)
      IOWriteLog("WARNING- Beam Drift Correction is disabled (nominal beam is zero)");
    static const char* const kOffPeak[] = {"Average",     "High Counts Only", "Low Counts Only",
                                           "Exponential", "Slope-Hi",         "Slope-Lo",
                                           "Polynomial"};
    for (int c = 1; c <= s.LastElm; ++c) {
      // Type 0, the LIN of BackgroundText, gives no warning. The table starts at type 1, hence t -
      // 1: type 4 reads kOffPeak[3], Exponential. Its order has to match the kTypes list in
      // BackgroundText.
      const int t = s.ElmOffPeakCorrectionType[c];
      if (t >= 1 && t <= 7)
        IOWriteLog(std::string("WARNING- Using ") + kOffPeak[t - 1] + " Off-Peak correction for " +
                   channel(c));
    }
    if (method != 4) {
      for (int c = 1; c <= s.LastElm; ++c) {
        if (!IsMANBackground(s.BackgroundType[c])) continue;
        bool assigned = false;
        for (int m = 1; m <= MAXMAN; ++m) assigned = assigned || s.MANStdAssign(m, c) != 0;
        if (!assigned) IOWriteLog("WARNING- No MAN Background Assignments for " + channel(c));
      }
      for (int c = 1; c <= s.LastElm; ++c) {
        if (!IsMANBackground(s.BackgroundType[c])) continue;
        bool any = false;
        // The search covers all data rows, including those whose LineStatus is zero, and a single
        // nonzero count suppresses the warning. A sample with no data rows therefore warns for
        // each MAN channel.
        for (int l = 1; l <= s.Datarows; ++l) any = any || s.BgdData(l, c) != 0;
        if (!any) IOWriteLog("WARNING- No MAN Background Count Data Calculated for " + channel(c));
      }
    }
    if (IsSet(r.UseMANOnOffPeakElementsFlag) && !IsSet(s.AllMANFlag))
      IOWriteLog("WARNING- Using MAN Background Instead of Off-Peak Background Correction");
    if (IsSet(s.AnyMANFlag) && !IsSet(r.UseMANAbsFlag))
      IOWriteLog("WARNING- MAN Continuum Absorption Correction is Disabled");
    if (!IsSet(r.UseDriftFlag))
      IOWriteLog("WARNING- Standard and MAN Count Drift Correction is Disabled");
    // The all-zero and is-different tests together ask whether any channel has a volatile
    // assignment, the same pair ConditionRows uses for its method rows. Only type 2 samples are
    // considered, as with the VOL rows of ResultTableBlock.
    if (method != 4 && s.Type == 2 && IsSet(r.UseVolElFlag) &&
        !(TypeSampleSetupAllZero(s.LastElm, s.VolatileCorrectionUnks) == kTrue &&
          TypeSampleSetupIsDifferent(s.LastElm, s.VolatileCorrectionUnks) == kFalse))
      IOWriteLog("WARNING- Using Volatile Element Correction");
    if (method != 4 && IsSet(r.UseMACFlag))
      IOWriteLog("WARNING- Using Empirical Mass Absorption Coefficients");
    if (method != 4 && IsSet(r.UseAPFFlag)) {
      // Integrated intensities take precedence: with any integrated channel the factors are
      // reported as not used, whichever option is chosen. ResultTableBlock leaves out its APF rows
      // by the same test.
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
    if (IsAlphaFactorMethod(method) && r.EmpiricalAlphaFlag == 2)
      IOWriteLog("WARNING- Using Empirical Alpha-Factors From " + Services().ProgramPath +
                 Files().EmpFACFileName);
    if (method == 4) IOWriteLog("WARNING- Using Calibration Curve Matrix Corrections");
    if (method == 5) IOWriteLog("WARNING- Using Rigorous Corrections");
    for (int c = 1; c <= s.LastElm; ++c)
      if (IsSet(s.StdAssignsFlag[c]))
        IOWriteLog("WARNING- Using Virtual Standard Intensity For " + channel(c));
    for (int c = 1; c <= s.LastElm; ++c)
      if (IsSet(s.DisableAcqFlag[c]))
        IOWriteLog("WARNING- Acquisition is Disabled For " + channel(c));
    for (int c = 1; c <= s.LastElm; ++c)
      if (IsSet(s.DisableQuantFlag[c]))
        IOWriteLog("WARNING- Quantitation is Disabled For " + channel(c));
  });
}

// Mode 0 heads the columns with symbol and x-ray, other modes with the display symbols.
// AnalyzeTypeResults passes 1 and calls this only when the sample has combined conditions.
void TypeCombined(int16_t mode, const SampleRecord& s) {
  Trap("TypeCombined", [&] {
    const RunOptions& r = RunState();
    const bool sameLine = IsSet(r.PrintAnalyzedAndSpecifiedOnSameLineFlag);
    ForEachBlock(sameLine ? kRangeAll : kRangeAnalysed, s, [&](int first, int last) {
      if (IsSet(r.UseDetailedFlag) || sameLine) IOWriteLog(" ");
      Row("ELEM: ", first, last, [&](int c) {
        return Text8(mode == 0 ? s.Symbol[c] + " " + s.Xray[c] : s.DisplaySymbols[c]);
      });
      ConditionRows(first, last, s);
    });
  });
}

// Lists the values held from the last analysis. The rows are not cut into blocks: each one runs
// over all its channels, however long the line gets.
void TypeAnalysis(const AnalysisRecord& a, const SampleRecord& s) {
  Trap("TypeAnalysis", [&] {
    const FormatConstants& f = Formats();
    const CorrectionPath path = CorrectionPathOf(RunState().CorrectionFlag, "TypeAnalysis");
    IOWriteLog("");
    IOWriteLog("Last Analysis Parameters...");
    Row("ELEM: ", 1, s.LastChan, [&](int c) { return Text8(s.Symbol[c]); });
    Row("XRAY: ", 1, s.LastChan, [&](int c) { return Text8(s.Xray[c]); });
    // Weights run to LastChan because specified elements have them too; the standard, count and
    // factor rows stop at LastElm, the last analysed channel.
    Row("ELWT: ", 1, s.LastChan, [&](int c) { return Num8(a.WtPercents[c], f.Fmt8d3); });
    Row("STDS: ", 1, s.LastElm, [&](int c) { return Num8(s.StdAssign[c], f.FmtInt8); });
    IOWriteLog("");
    Row("STCT: ", 1, s.LastElm, [&](int c) { return MiscAutoFormat(a.StdCounts[c]); });
    // A calibration curve takes neither of the two branches, so its listing ends with the counts.
    if (path == CorrectionPath::AlphaFactors) {
      // The unknown's own beta factors beside the standard's.
      Row("UNBE: ", 1, s.LastElm, [&](int c) { return Num8(a.UnkBetas[c], f.Fmt8d4); });
      Row("STBE: ", 1, s.LastElm, [&](int c) { return Num8(a.StdAssignBetas[c], f.Fmt8d4); });
    }
    // Stored 5 is run, and listed, as the ZAF or phi-rho-z method.
    if (path == CorrectionPath::ZAF) {
      Row("UNKR: ", 1, s.LastElm, [&](int c) { return Num8(a.UnkKfacs[c], f.Fmt8d4); });
      Row("STKR: ", 1, s.LastElm, [&](int c) { return Num8(a.StdKfacs[c], f.Fmt8d4); });
    }
  });
}

// Returns the composition as text and logs nothing: the sample name, one line per channel, then
// the sum and a blank line. Mode 1 leaves out the x-ray column.
std::string TypeWeight(int16_t mode, const SampleRecord& s) {
  return Trap("TypeWeight", [&]() -> std::string {
    const FormatConstants& f = Formats();
    std::string text = s.Name + kLineBreak;
    float sum = 0;
    for (int c = 1; c <= s.LastChan; ++c) {
      text += FormatText(s.Symbol[c], f.FmtText2);
      if (mode != 1) text += " " + FormatText(s.Xray[c], f.FmtText2);
      text += " = " + Text8(FormatNumber(s.ElmPercent[c], f.Fmt8d2)) + kLineBreak;
      // Adds the unrounded percents, so the printed sum can differ in the last digit from the sum
      // of the printed values: 33.334 three times lists 33.33 each but sums to 100.00.
      sum += s.ElmPercent[c];
    }
    // Padded to the length of the prefixes above with two-character fields: 2 + 3 = 5 characters
    // in mode 1, 2 + 1 + 2 + 3 = 8 otherwise.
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

// Lists the end-member values per line, then their mean and deviation. LineConverted has to hold
// the end-members already, in columns 1 to count and in the order of the table's member names;
// nothing is calculated here beyond the statistics.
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
    // The flag, 1 to 5, is the place in the table above: 2 picks kMinerals[1], feldspar, with the
    // three columns Ab, An and Or. Other values log nothing, and reordering the table would change
    // what a flag means.
    if (s.MineralFlag < 1 || s.MineralFlag > 5) return;
    const FormatConstants& f = Formats();
    const Mineral& m = kMinerals[s.MineralFlag - 1];
    const int count = static_cast<int>(m.members.size());
    IOWriteLog(kLineBreak + std::string(m.title));
    // Six spaces stand in for the row label, keeping the member names over the 8-character fields.
    IOWriteLog(kLineBreak + std::string(6, ' ') + [&] {
      std::string row;
      for (const char* member : m.members) row += Text8(member);
      return row;
    }());
    for (int l = 1; l <= s.Datarows; ++l)
      if (s.LineStatus[l] != 0)
        Row(LineLabel(s, l), 1, count,
            [&](int c) { return Num8(a.LineConverted(l, c), f.Fmt8d1); });
    const AverageRecord stats = MathArrayAverage(a.LineConverted, static_cast<int16_t>(count), s);
    Row(std::string(kLineBreak) + "AVER: ", 1, count,
        [&](int c) { return Num8(stats.Averages[c], f.Fmt8d1); });
    Row("SDEV: ", 1, count, [&](int c) { return Num8(stats.Sdevs[c], f.Fmt8d1); });
  });
}

// Reduces the per-line results kept in the Analyze state to one mean per quantity in the analysis
// record. The lines must have been analyzed before, and TypeZbar prints the outcome. FeCharge,
// which TypeZbar also prints, is not set here.
void AnalyzeCalculateAverages(AnalysisRecord& a, const SampleRecord& s) {
  Trap("AnalyzeCalculateAverages", [&] {
    const AnalyzeState& z = Analyze();
    const auto mean = [&](const LineArray& values) {
      AverageRecord average;
      // The line array is viewed as one column starting at its element 1, so the mean comes back
      // in Averages[1]. The view spans MAXROW elements, and Datarows tells how many lines the
      // sample has.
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

// Maps a kind number to the live array in the Analyze state. The result is a reference, not a
// copy, so it shows whatever that state holds at the moment of reading. Kinds outside 1 to 6 go to
// Fail.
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

// Copies only the rows up to Datarows and the analysed channels; other elements of values keep
// what the caller had in them.
void AnalyzeReturnAnalysisFactors(int16_t kind, LineChanArray& values, const SampleRecord& s) {
  Trap("AnalyzeReturnAnalysisFactors", [&] {
    const LineChanArray& from = FactorsOf(kind);
    for (int l = 1; l <= s.Datarows; ++l)
      for (int c = 1; c <= s.LastElm; ++c) values(l, c) = from(l, c);
  });
}

// Unlike AnalyzeReturnAnalysisFactors, this copies the three arrays whole, unused rows and
// channels included, so the caller needs no sample.
void AnalyzeGetCorrectionFactorsError(LineChanArray& zafcors, LineChanArray& betas,
                                      LineChanArray& stdcounts) {
  Trap("AnalyzeGetCorrectionFactorsError", [&] {
    zafcors = Analyze().LineZAFCors;
    betas = Analyze().LineUnkBetas;
    stdcounts = Analyze().LineStdCounts;
  });
}

// Takes one line's standard counts. Without a sample to give LastElm, it fills all MAXCHAN
// channels; line must be a valid row, counted from 1.
void AnalyzeGetStdCts(int16_t line, Array1<float, MAXCHAN>& stdcounts) {
  Trap("AnalyzeGetStdCts", [&] {
    for (int c = 1; c <= MAXCHAN; ++c) stdcounts[c] = Analyze().LineStdCounts(line, c);
  });
}

}  // namespace orvane
