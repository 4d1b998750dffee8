/*
 * Writes a sample's setup, counts and counting errors to the log as tables split into blocks of
 * channels. ForEachBlock hands a channel range to a lambda, which writes one labelled row per
 * quantity, so a new row is one more Row call inside it. TypeNewCounts prints the setup first,
 * then the lines, then statistics from MathArrayAverage, with the one-sigma row taken from a copy
 * that TypeAdjustSquareRoots has rescaled. TypeWaveCounts prints scans, with two columns for a
 * channel. The two sigma functions write only to SqrtAverages of the record they are given.
 */
#include "analysis/type_counts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/data_correct.h"
#include "analysis/math_average.h"
#include "analysis/type_results.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/type_range.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "startup/settings.h"

namespace orvane {

using namespace report;

namespace {

// Compares exactly against entry 1, so 5, 5, 7 is different at the third entry. A count below 1
// skips the loop and gives kFalse, while a single entry gives kTrue, which makes the optional
// setup rows appear for a one-channel sample.
template <class A>
Flag Different(int16_t count, const A& values) {
  if (count == 1) return kTrue;
  for (int i = 2; i <= count; ++i)
    if (values[i] != values[1]) return kTrue;
  return kFalse;
}

float Version() { return FileInfo().ProbeDataFileVersionNumber; }

// The number and flags of a data line: "G" when it is not deleted, "B"
// when it is not plainly good.
std::string LineFlags(const SampleRecord& s, int l) {
  std::string text =
      FormatText(FormatNumber(s.LineNumber[l], Formats().FmtInt5), Formats().FmtText5);
  // The two tests are independent, so a non-zero status that IsSet does not accept would carry
  // both letters.
  if (s.LineStatus[l] != 0) text += "G";
  if (!IsSet(s.LineStatus[l])) text += "B";
  return text;
}

// Mean count time of every analysed channel over the good lines.
AverageArray MeanCountTimes(int16_t mode, const SampleRecord& s) {
  const auto mean = [&](const Dynamic2<float>& times) {
    // Only channels up to LastElm are averaged; the entries above it stay 0, and so do all entries
    // when there is no good line.
    return MathArrayAverage(times, s.LastElm, s).Averages;
  };
  switch (mode) {
    case 1:
      return mean(s.OnCountTime);
    case 2:
      return mean(s.HiCountTime);
    case 3:
      return mean(s.LoCountTime);
    // A mode other than 1, 2 or 3 ends here, not just 0. High and low times of 20 and 10 give 15.
    default: {
      const AverageArray hi = mean(s.HiCountTime);
      const AverageArray lo = mean(s.LoCountTime);
      AverageArray both;
      for (int c = 1; c <= MAXCHAN1; ++c) both[c] = (hi[c] + lo[c]) / 2;
      return both;
    }
  }
}

}  // namespace

// A count below 1 leaves nothing to contradict the test, so the answer is kTrue.
Flag TypeSampleSetupAllZero(int16_t count, const Array1<int16_t, MAXCHAN>& values) {
  for (int i = 1; i <= count; ++i)
    if (values[i] != 0) return kFalse;
  return kTrue;
}

// The comparison with 1 is exact; a factor that rounding has moved slightly off 1 makes the answer
// kFalse.
Flag TypeSampleSetupAllOne(int16_t count, const Array1<float, MAXCHAN>& values) {
  for (int i = 1; i <= count; ++i)
    if (values[i] != 1) return kFalse;
  return kTrue;
}

Flag TypeSampleSetupIsDifferent(int16_t count, const Array1<int16_t, MAXCHAN>& values) {
  return Different(count, values);
}
Flag TypeSampleSetupIsDifferent2(int16_t count, const Array1<int32_t, MAXCHAN>& values) {
  return Different(count, values);
}
Flag TypeSampleSetupIsDifferent3(int16_t count, const Array1<float, MAXCHAN>& values) {
  return Different(count, values);
}

void TypeSampleSetup(const SampleRecord& s) {
  Trap("TypeSampleSetup", [&] {
    if (s.LastElm < 1 || !IsSet(RunState().UseDetailedFlag)) return;
    const FormatConstants& f = Formats();
    const RunOptions& r = RunState();
    // Debug mode brings out the factor, maximum count and volatile rows even when their values are
    // uniform, though the sample type and file version conditions still apply.
    const bool debug = IsSet(Log().DebugMode);
    const bool wavescan = s.Type == 3;
    const bool allMan = IsSet(s.AllMANFlag);
    const bool unknown = s.Type == 2;
    const auto elem = [&](int first, int last) {
      Row("ELEM: ", first, last, [&](int c) { return Text8(SymbolXray(s, c)); });
    };

    IOWriteLog(std::string(kLineBreak) + "On and Off Peak Positions:");
    // Puts a blank line between blocks but none between the title and the first block; it is set
    // again before the second table for the same reason.
    bool firstBlock = true;
    ForEachBlock(kRangeAnalysed, s, [&](int first, int last) {
      if (!firstBlock) IOWriteLog("");
      firstBlock = false;
      elem(first, last);
      Row("ONPEAK", first, last, [&](int c) { return MiscAutoFormat(s.OnPeak[c]); });
      Row("OFFSET", first, last, [&](int c) { return MiscAutoFormat(s.OnPeakOffsets[c]); });
      Row("HIPEAK", first, last, [&](int c) { return MiscAutoFormat(s.HiPeak[c]); });
      Row("LOPEAK", first, last, [&](int c) { return MiscAutoFormat(s.LoPeak[c]); });
      // Offsets are signed and taken from the on-peak position: on-peak 100 with high 105 and low
      // 96 prints 5 and -4.
      Row("HI-OFF", first, last, [&](int c) { return MiscAutoFormat(s.HiPeak[c] - s.OnPeak[c]); });
      Row("LO-OFF", first, last, [&](int c) { return MiscAutoFormat(s.LoPeak[c] - s.OnPeak[c]); });
    });

    std::string title = std::string(kLineBreak) + "Last (Current) On and Off Peak Count Times: ";
    if (unknown && Version() > 2.44f &&
        (IsSet(TypeSampleSetupIsDifferent2(s.LastElm, s.LastMaxCount)) || debug))
      title += "(\"----\" indicates default max count)";
    IOWriteLog(title);
    // Needs both tests, because uniform factors can still matter: 2, 2, 2 is not different but is
    // not all 1, so it is shown, while 1, 1, 1 over several channels is hidden.
    const bool factors = unknown && Version() > 2.44f &&
                         (IsSet(TypeSampleSetupIsDifferent3(s.LastElm, s.LastCountFactor)) ||
                          !IsSet(TypeSampleSetupAllOne(s.LastElm, s.LastCountFactor)) || debug);
    const bool maxCounts = unknown && Version() > 4.0f &&
                           (IsSet(TypeSampleSetupIsDifferent2(s.LastElm, s.LastMaxCount)) || debug);
    const bool volatiles =
        unknown &&
        (IsSet(TypeSampleSetupIsDifferent(s.LastElm, s.VolatileCorrectionUnks)) || debug);
    firstBlock = true;
    ForEachBlock(kRangeAnalysed, s, [&](int first, int last) {
      if (!firstBlock) IOWriteLog("");
      firstBlock = false;
      elem(first, last);
      if (!wavescan)
        Row("BGD:  ", first, last,
            [&](int c) { return Text8(IsMANBackground(s.BackgroundType[c]) ? "MAN" : "OFF"); });
      Row("SPEC: ", first, last, [&](int c) { return Num8(s.Motor[c], f.FmtInt8); });
      Row("CRYST:", first, last, [&](int c) { return Text8(s.Crystal[c]); });
      Row("ORDER:", first, last, [&](int c) { return Num8(s.Order[c], f.FmtInt8); });
      // A wavescan skips the peak count times and the factors that scale them; its own count time
      // is printed by TypeWaveCounts.
      if (!wavescan) {
        Row("ONTIM:", first, last, [&](int c) { return Num8(s.LastOnCountTime[c], f.Fmt8d2); });
        if (!allMan) {
          Row("HITIM:", first, last, [&](int c) { return Num8(s.LastHiCountTime[c], f.Fmt8d2); });
          Row("LOTIM:", first, last, [&](int c) { return Num8(s.LastLoCountTime[c], f.Fmt8d2); });
        }
        if (factors) {
          Row("UNFAC:", first, last,
              [&](int c) { return Text8(NumTextPlain(s.LastCountFactor[c])); });
          // These rows repeat the times above multiplied by the channel's count factor: a last
          // time of 20 with a factor of 3 prints 60. Only the longer label tells the two apart.
          const auto scaled = [&](const char* label, const ChanArray& times) {
            Row(label, first, last,
                [&](int c) { return Num8(times[c] * s.LastCountFactor[c], f.Fmt8d2); });
          };
          scaled("ONTIME", s.LastOnCountTime);
          if (!allMan) {
            scaled("HITIME", s.LastHiCountTime);
            scaled("LOTIME", s.LastLoCountTime);
          }
        }
      }
      if (maxCounts)
        Row("MAXCNT", first, last, [&](int c) {
          // This value marks the default maximum, which the title explains as "----".
          return s.LastMaxCount[c] == 100000000 ? Text8("----")
                                                : Num8(s.LastMaxCount[c], f.FmtInt8);
        });
      if (volatiles)
        Row("VOL#: ", first, last,
            [&](int c) { return Text8(NumTextPlain(s.VolatileCorrectionUnks[c])); });
      if (IsSet(r.UseAPFFlag) && r.UseAPFOption == 1)
        Row("APF*: ", first, last,
            [&](int c) { return Num8(s.SpecifiedAreaPeakFactor[c], f.Fmt8d3); });
    });
  });
}

void TypeNewCounts(const SampleRecord& s) {
  Trap("TypeNewCounts", [&] {
    const FormatConstants& f = Formats();
    const std::string& beamPicture = RunState().FaradayCurrentFormat;
    IOWriteLog(kLineBreak + TypeLoadDescription(s));
    TypeSampleSetup(s);
    if (IsSet(s.CombinedConditionsFlag)) TypeCombined(0, s);
    // The description, setup and conditions are logged even for a sample without data; the count
    // table needs at least one line.
    if (s.Datarows < 1) return;
    IOWriteLog(std::string(kLineBreak) + "Off-Peak Corrected or MAN On-Peak X-ray Counts:");
    // CorData keeps the beam in the column after the last channel, so averaging one column more
    // gives the beam statistics along with the channels.
    const int16_t beam = static_cast<int16_t>(s.LastElm + 1);
    const AverageRecord stats = MathArrayAverage(s.CorData, beam, s);
    // A copy is rescaled so that stats keeps its plain square roots; only the 1SIG row reads from
    // the copy.
    AverageRecord sigma = stats;
    TypeAdjustSquareRoots(1, sigma, s);
    ForEachBlock(kRangeAnalysed, s, [&](int first, int last) {
      Row("ELEM: ", first, last, [&](int c) { return Text8(SymbolXray(s, c)); });
      // Deleted lines are printed too, marked by their flags, though the statistics below leave
      // them out.
      for (int l = 1; l <= s.Datarows; ++l) {
        std::string row = LineFlags(s, l);
        for (int c = first; c <= last; ++c) row += Num8(s.CorData(l, c), f.Fmt8d1);
        IOWriteLog(row + Num8(s.CorData(l, beam), beamPicture));
      }
      const auto withBeam = [&](const std::string& label, const AverageArray& values) {
        std::string row = label;
        for (int c = first; c <= last; ++c) row += Num8(values[c], f.Fmt8d1);
        return row + Num8(values[beam], beamPicture);
      };
      IOWriteLog(kLineBreak + withBeam("AVER: ", stats.Averages));
      IOWriteLog(withBeam("SDEV: ", stats.Sdevs));
      Row("1SIG: ", first, last, [&](int c) { return Num8(sigma.SqrtAverages[c], f.Fmt8d1); });
      Row("SERR: ", first, last, [&](int c) { return Num8(stats.Serrs[c], f.Fmt8d1); });
      // Rsds is a fraction, so 0.05 prints as 5.
      Row("%RSD: ", first, last, [&](int c) { return Num8(100 * stats.Rsds[c], f.Fmt8d1); });
      if (!IsSet(Log().ExtendedFormat)) IOWriteLog("");
    });
  });
}

// Works in place by dividing, so it must run once on freshly averaged values; a second call would
// divide again. A rate of 100 counted for 25 starts as 10 and becomes 10 / 5 = 2, the same as the
// root of 2500 counts, 50, over 25. A beam at twice the nominal lowers that to about 1.41.
void TypeAdjustSquareRoots(int16_t mode, AverageRecord& average, const SampleRecord& s) {
  Trap("TypeAdjustSquareRoots", [&] {
    const AverageArray times = MeanCountTimes(mode, s);
    const AverageRecord beams = MathArrayAverage(s.CorData, static_cast<int16_t>(s.LastElm + 1), s);
    const float nominal = RunState().NominalBeam;
    const float beam = beams.Averages[s.LastElm + 1];
    for (int c = 1; c <= s.LastElm; ++c) {
      // A zero nominal beam, or a zero mean beam as when there are no good lines, skips this
      // scaling and avoids a division by zero.
      if (nominal != 0 && beam != 0) average.SqrtAverages[c] /= std::sqrt(beam / nominal);
      if (times[c] != 0) average.SqrtAverages[c] /= std::sqrt(times[c]);
    }
  });
}

// Unlike TypeAdjustSquareRoots this does not use the SqrtAverages passed in: it starts from
// Averages, which must be filled beforehand, and overwrites the entries first to last, leaving the
// others alone.
void TypeCalculateOneSigma(int16_t mode, int16_t first, int16_t last, AverageRecord& average,
                           const SampleRecord& s) {
  Trap("TypeCalculateOneSigma", [&] {
    const AverageArray times = MeanCountTimes(mode, s);
    for (int c = first; c <= last; ++c) {
      // Mean beam of the channel over the good lines.
      double sum = 0;
      int n = 0;
      for (int l = 1; l <= s.Datarows; ++l)
        if (s.LineStatus[l] != 0) {
          // Uses the beam stored for this channel on each line, so channels may have different
          // means.
          sum += s.OnBeamCountsArray(l, c);
          ++n;
        }
      const float bd = BeamAndDeadTime(n > 0 ? static_cast<float>(sum / n) : 0.0f, c, s);
      const float t = times[c];
      // Goes back to raw counts, takes the root there, then applies the same factors forward. A
      // rate of 100 with t = 10 and bd = 0.5 gives 1000 / 0.5 = 2000 counts, a root of 44.7, then
      // 44.7 * 0.5 / 10 = 2.24.
      float raw = average.Averages[c] * t;
      if (bd > 0) raw /= bd;
      // A net rate at or below zero has no usable root, so its error is set to 0.
      float sigma = raw > 0 ? std::sqrt(raw) : 0.0f;
      sigma *= bd;
      if (t != 0) sigma /= t;
      average.SqrtAverages[c] = sigma;
    }
  });
}

void TypeWaveCounts(int16_t mode, const LineChanArray& positions, const SampleRecord& s) {
  Trap("TypeWaveCounts", [&] {
    const FormatConstants& f = Formats();
    IOWriteLog(kLineBreak + TypeLoadDescription(s));
    if (s.Datarows > 0) {
      IOWriteLog(std::string(kLineBreak) + "Stage position of first data point:");
      std::string row = FormatText(FormatNumber(s.LineNumber[1], f.FmtInt5), f.FmtText5);
      if (s.LineStatus[1] != 0) row += "G ";
      if (!IsSet(s.LineStatus[1])) row += "B ";
      // At most four stage positions are printed, however many motors are configured.
      for (int m = 1; m <= std::min<int>(Settings().NumberOfStageMotors, 4); ++m)
        row += MiscAutoFormat(s.StagePositions(1, m)) + " ";
      IOWriteLog(row);
    }
    if (IsSet(s.CombinedConditionsFlag)) TypeCombinedWave(s);
    const std::string blank8(8, ' ');
    ForEachBlock(kRangeAnalysed, s, [&](int first, int last) {
      IOWriteLog("");
      IOWriteLog([&] {
        std::string row = "ELEM: ";
        // Each channel takes two 8-character columns, position and counts. Rows with one value per
        // channel therefore start each entry with blank8 to stay under the symbol.
        for (int c = first; c <= last; ++c)
          row += Text8(mode == 1 ? "Spectro" : "Angstro") + Text8(SymbolXray(s, c));
        return row + "  BEAM  ";
      }());
      Row("SPEC: ", first, last, [&](int c) { return blank8 + Num8(s.Motor[c], f.FmtInt8); });
      Row("CRYST:", first, last, [&](int c) { return blank8 + Text8(s.Crystal[c]); });
      Row("ORDER:", first, last, [&](int c) { return blank8 + Num8(s.Order[c], f.FmtInt8); });
      Row("WVTIM:", first, last, [&](int c) {
        float time =
            s.WavescanAcquisitionType == 2 ? s.LastQuickCountTime[c] : s.LastWaveCountTime[c];
        if (s.Datarows > 0) time = s.OnCountTime(1, c);
        return blank8 + Num8(time, f.Fmt8d2);
      });
      // Leaves only this block's lambda, so the headings of later blocks are still written.
      if (s.Datarows < 1) return;
      IOWriteLog(kLineBreak + std::string(mode == 1 ? "Corrected Wavescan Positions and Counts:"
                                                    : "Corrected Wavescan Angstroms and Counts:"));
      for (int l = 1; l <= s.Datarows; ++l) {
        std::string row = LineFlags(s, l);
        for (int c = first; c <= last; ++c)
          row += Num8(positions(l, c), f.Fmt8d1) + MiscAutoFormat(s.CorData(l, c));
        // The beam comes from OnBeamCount here, not from the extra CorData column that
        // TypeNewCounts prints.
        IOWriteLog(row + Num8(s.OnBeamCount[l], f.Fmt8d1));
      }
    });
  });
}

// Writes its own element and spectrometer rows so that the conditions can be read apart from the
// scan table, which TypeWaveCounts prints afterwards.
void TypeCombinedWave(const SampleRecord& s) {
  Trap("TypeCombinedWave", [&] {
    const FormatConstants& f = Formats();
    ForEachBlock(kRangeAnalysed, s, [&](int first, int last) {
      IOWriteLog("");
      Row("ELEM: ", first, last, [&](int c) { return Text8(s.Symbol[c] + " " + s.Xray[c]); });
      Row("SPEC: ", first, last, [&](int c) { return Num8(s.Motor[c], f.FmtInt8); });
      ConditionRows(first, last, s);
    });
  });
}

}  // namespace orvane
