/*
 * Writes the debug tables of the line analysis to the log, as captioned rows with a field per
 * analysed channel. The tables share two helpers: one joins a row's fields, the other puts the
 * caption in front and logs both in one call. The start listing takes its values from the analysis
 * record and the sample; the pass and convergence listings also read the shared per-line state
 * from Analyze(), so the pass must have stored its results there first. Nothing here changes the
 * record, the sample or that state.
 */
#include "analysis/analyze_listing.h"

#include <string>

#include "analysis/analyze_line.h"
#include "analysis/type_layout.h"
#include "analysis/update_kfacs.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"

namespace orvane {

namespace {

using report::kLineBreak;
using report::Num8;
using report::Text8;

// The fields of every analysed channel.
template <class Field>
std::string Fields(const SampleRecord& sample, Field field) {
  // Stops at LastElm, so specified elements, which follow the analysed channels, get no field.
  std::string row;
  for (int c = 1; c <= sample.LastElm; ++c) row += field(c);
  return row;
}

// A caption and its row, one log entry.
template <class Field>
void Entry(const std::string& caption, const SampleRecord& sample, Field field) {
  // Caption and row go out in a single call, so no other log entry can come between them.
  IOWriteLog(caption + kLineBreak + Fields(sample, field));
}

// The interference standard of slot n of channel c and the channel of its
// interfering element, 0 when either is not found.
struct InterferenceSlot {
  // 0 is free to mean "not found" because standards and channels are both numbered from 1.
  int16_t standard = 0;
  int16_t element = 0;
};

// The element is sought among the analysed channels only, so an interfering element that is merely
// specified gives 0. A caller must test an index for being above 0 before using it as a subscript.
InterferenceSlot SlotOf(const SampleRecord& sample, int n, int c) {
  InterferenceSlot slot;
  slot.standard = RunStandardIndex(sample.IntfStd(n, c));
  slot.element = IPOS1(sample.LastElm, sample.IntfElement(n, c), sample.Symbol);
  return slot;
}

}  // namespace

void AnalyzeListLine(int16_t line, const AnalysisRecord& a, const SampleRecord& s) {
  const FormatConstants& f = Formats();
  // Chosen once for the whole listing, so the standards' factors and the interference standards'
  // factors are shown under the same method.
  const bool alpha = UsesAlphaFactors("AnalyzeWeightCalculate");
  IOWriteLog("");
  IOWriteLog("Sample Line Number: " + NumText(s.LineNumber[line]));
  Entry("Elements:", s, [&](int c) { return Text8(s.Symbol[c]); });
  Entry("Element Standards:", s, [&](int c) { return Num8(s.StdAssign[c], f.FmtInt8); });
  if (alpha)
    Entry("Element Standard Beta-Factors:", s,
          [&](int c) { return Num8(a.StdAssignBetas[c], f.Fmt8d4); });
  else
    Entry("Element Standard K-Factors:", s, [&](int c) { return Num8(a.StdKfacs[c], f.Fmt8d4); });
  Entry("Element Standard Counts (MAN/Interference corrected):", s,
        [&](int c) { return Num8(a.StdCounts[c], f.Fmt8d1); });
  // StdPercents is indexed by the standard's place in the run's list, not by its number, so the
  // assigned number has to be looked up first.
  Entry("Element Standard Percents:", s, [&](int c) {
    const int16_t g = RunStandardIndex(s.StdAssign[c]);
    return g > 0 ? Num8(a.StdPercents(g, c), f.Fmt8d3) : std::string();
  });
  IOWriteLog("");

  // The highest slot in use on the sample. With 0 none of the interference tables below is
  // written.
  const int16_t slots = UpdateGetMaxInterfStds(s);
  for (int n = 1; n <= slots; ++n)
    Entry("Interfering " + NumText(n) + " Elements:", s, [&](int c) {
      // An unused slot still takes eight blanks, so the channels after it stay under their own
      // symbols.
      return s.IntfElement(n, c).empty() ? std::string(8, ' ') : Text8(s.IntfElement(n, c));
    });
  for (int n = 1; n <= slots; ++n)
    Entry("Interfering Element " + NumText(n) + " Standards:", s,
          [&](int c) { return Num8(s.IntfStd(n, c), f.FmtInt8); });
  for (int n = 1; n <= slots; ++n)
    Entry("Interference Standard " + NumText(n) + " Counts:", s,
          [&](int c) { return Num8(a.IntfStdCounts(n, c), f.Fmt8d1); });
  for (int n = 1; n <= slots; ++n)
    Entry("Interference Standard " + NumText(n) + " Percents:", s, [&](int c) {
      const InterferenceSlot slot = SlotOf(s, n, c);
      // The percent of the interfering element in its interference standard, not of the channel's
      // own element. Both indices must be found; otherwise the field shows 0.
      const float percent =
          slot.standard > 0 && slot.element > 0 ? a.StdPercents(slot.standard, slot.element) : 0;
      return Num8(percent, f.Fmt8d3);
    });
  IOWriteLog("");

  // The interference standards' matrix factors for each channel's line.
  const auto factor = [&](int n, int c, auto value) {
    // Only the standard is needed here, since the factor belongs to the line of channel c itself.
    // value is called only with u above 0, so the factor arrays are not read at index 0.
    const int16_t u = SlotOf(s, n, c).standard;
    return u > 0 ? Num8(value(u), f.Fmt8d4) : Num8(0, f.Fmt8d3);
  };
  for (int n = 1; n <= slots; ++n) {
    // Alpha factors give one combined beta per slot. Otherwise two rows are written, from first
    // index 1 (absorption) and 3 (atomic number), the same numbering as the factor names in
    // AnalyzeListPass.
    if (alpha) {
      Entry("Interference Standard " + NumText(n) + " Beta Corrections:", s,
            [&](int c) { return factor(n, c, [&](int u) { return a.StdBetas(u, c); }); });
    } else {
      Entry("Interference Standard " + NumText(n) + " Absorption Corrections:", s,
            [&](int c) { return factor(n, c, [&](int u) { return a.StdZAFFactors(1, u, c); }); });
      Entry("Interference Standard " + NumText(n) + " Atomic Number Corrections:", s,
            [&](int c) { return factor(n, c, [&](int u) { return a.StdZAFFactors(3, u, c); }); });
    }
  }

  Entry("Elements:", s, [&](int c) { return Text8(s.Symbol[c]); });
  const int16_t manSlots = UpdateGetMaxMANStds(s);
  IOWriteLog("MAN Assignments:");
  for (int k = 1; k <= manSlots; ++k)
    IOWriteLog(Fields(s, [&](int c) { return Num8(s.MANStdAssign(k, c), f.FmtInt8); }));
  Entry("BackgroundTypes:", s, [&](int c) { return Num8(s.BackgroundType[c], f.FmtInt8); });
  Entry("MAN Fit Orders:", s, [&](int c) { return Num8(s.MANLinearFitOrder[c], f.FmtInt8); });
  Entry("MAN Absorption Correction Flags:", s,
        [&](int c) { return Num8(s.MANAbsCorFlag[c], f.FmtInt8); });
  IOWriteLog("MAN Counts:");
  for (int k = 1; k <= manSlots; ++k)
    IOWriteLog(Fields(s, [&](int c) { return Num8(a.MANStdCounts(k, c), f.Fmt8d1); }));
  IOWriteLog("MAN Fit Coefficients:");
  // All three coefficients are listed whatever the channel's fit order is.
  for (int k = 1; k <= 3; ++k)
    IOWriteLog(Fields(s, [&](int c) { return Num8(a.MANFitCoefficients(k, c), f.Fmt8d3); }));
}

// Call it while CorData still holds the line's counts from before the pass. Once the corrected
// intensities have replaced them, the uncorrected and corrected rows would show the same numbers.
void AnalyzeListPass(int16_t line, const Array1<float, MAXCHAN>& corrected, const ListingPass& pass,
                     const AnalysisRecord& a, const SampleRecord& s) {
  const FormatConstants& f = Formats();
  const AnalyzeState& st = Analyze();
  Entry("Elements:", s, [&](int c) { return Text8(s.Symbol[c]); });
  IOWriteLog("");
  Entry("Uncorrected Unknown Counts:", s,
        [&](int c) { return Num8(s.CorData(line, c), f.Fmt8d1); });
  Entry("MAN Background Counts on Unknown (based on unknown Z-bar: " + NumText(a.Zbar) + ")", s,
        [&](int c) { return Num8(pass.manBackground[c], f.Fmt8d1); });
  IOWriteLog("");
  for (int n = 1; n <= pass.maxIntf; ++n)
    Entry("Interfering " + NumText(n) + " Counts on Unknown:", s,
          [&](int c) { return Num8(pass.interference(n, c), f.Fmt8d1); });
  IOWriteLog("");
  Entry("Continuum Absorption Correction Factors on Unknown:", s,
        [&](int c) { return Num8(pass.divisor[c], f.Fmt8d4); });
  IOWriteLog("");
  // The order must follow the first index of UnkZAFFactors, which counts from 1 while this array
  // counts from 0: k = 3 takes factors[2], "Atomic Number".
  const char* const factors[] = {"Absorption", "Fluorescence", "Atomic Number", "ZAF"};
  for (int k = 1; k <= 4; ++k)
    Entry(std::string(factors[k - 1]) + " Correction Factors on Unknown:", s,
          [&](int c) { return Num8(a.UnkZAFFactors(k, c), f.Fmt8d4); });
  IOWriteLog("");
  Entry("Disabled Quant Flag (zeroed intensity if set):", s,
        [&](int c) { return MiscAutoFormatI(s.DisableQuantFlag[c]); });
  Entry("Corrected Unknown Counts:", s, [&](int c) { return Num8(corrected[c], f.Fmt8d1); });
  IOWriteLog("");
  // From here most rows come from the shared state instead of the arguments; those indexed by line
  // hold what the latest pass stored for this line.
  Entry("Convergence Difference Counts:", s,
        [&](int c) { return Num8(st.ConvergenceDifferences[c], f.Fmt8d1); });
  IOWriteLog("");
  Entry("Sum Area-Peak-Factors:", s, [&](int c) { return Num8(st.LineAPFs(line, c), f.Fmt8d4); });
  Entry("Volatile Element Correction Percents:", s,
        [&](int c) { return Num8(st.LineVolPercents(line, c), f.Fmt8d2); });
  Entry("Volatile Element Correction Percent Relative Deviations:", s,
        [&](int c) { return Num8(st.LineVolDeviations(line, c), f.Fmt8d1); });
  Entry("MAN Absorption Correction Percents:", s,
        [&](int c) { return Num8(st.LineMANAbsPercents(line, c), f.Fmt8d2); });
}

// Uses the automatic format instead of the one-decimal picture of the pass listing. On an
// intensity of 2 a change of 0.004 is above both convergence limits (0.001 and 0.002), yet one
// decimal would show it as 0.0.
void AnalyzeListConvergence(const SampleRecord& s) {
  const AnalyzeState& st = Analyze();
  Entry("Convergence Difference Counts:", s, [&](int c) { return Text8(s.Symbol[c]); });
  IOWriteLog(Fields(s, [&](int c) { return MiscAutoFormat(st.ConvergenceDifferences[c]); }));
}

}  // namespace orvane
