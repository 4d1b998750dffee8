// The iteration of one data line of an unknown: from k-ratios to mass
// fractions by successive approximation. Each pass evaluates the models at
// the current composition and divides every measured k-ratio by its
// correction; specified, by-difference, stoichiometric and relative
// elements and the appended oxygen follow from the new values.
#include <cmath>
#include <string>
#include <vector>

#include "common/checked.h"
#include "common/convert.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_models.h"
#include "physics/zaf_report.h"

namespace orvane {

namespace {

// A line converges when no concentration above this changes by more than
// a thousandth of itself between passes.
constexpr float kConvergenceFloor = 0.0001f;
constexpr int kMaxIterations = 100;  // passes after the first
// A line whose k-ratios sum below this has nothing to correct.
constexpr float kMinimumTotal = 0.001f;

std::string Display(int z) {
  if (z < 1 || z > MAXELM) return "";
  return Tables().ElementSymbolsDisplay[z];
}

// The channel the symbol names when it is one of the specified channels
// LastElm + 1..LastChan, else 0.
int16_t SpecifiedChannel(const std::string& symbol, const SampleRecord& sample) {
  if (Trim(symbol).empty()) return 0;
  const int16_t chan = IPOS1(sample.LastChan, symbol, sample.Symbol);
  return chan > sample.LastElm ? chan : 0;
}

// The calculated elements of the line: channels 0 when not in use.
struct CalculatedChannels {
  int16_t difference = 0;
  int16_t stoichiometric = 0;
  int16_t relative = 0;
  int16_t relativeTo = 0;
};

CalculatedChannels FindCalculated(const SampleRecord& sample) {
  CalculatedChannels c;
  if (IsSet(sample.DifferenceElementFlag))
    c.difference = SpecifiedChannel(sample.DifferenceElement, sample);
  if (IsSet(sample.StoichiometryElementFlag))
    c.stoichiometric = SpecifiedChannel(sample.StoichiometryElement, sample);
  if (IsSet(sample.RelativeElementFlag) && !Trim(sample.RelativeToElement).empty())
    c.relative = SpecifiedChannel(sample.RelativeElement, sample);
  return c;
}

// Where the calculated elements are filled in: the starting composition
// from the k-ratios, or a pass of the iteration.
enum class CalculatedStep { Start, Pass };

// Fills the calculated elements of composition c (entries 1..ElementCount,
// and the appended oxygen in oxide mode) from its measured and specified
// entries, whose sum is total, and returns the new total. Their values are
// also the k-ratios the next pass keeps. In order:
//  - oxide mode: the oxygen that the cations carry and a stoichiometric
//    element, oxygen / A(O) x ratio x A(el). At the start the element
//    follows the oxygen of the measured elements and adds its own; in a
//    pass it follows the previous pass's oxygen, on the line's own scale
//    and not normalised (the caller leaves it in c; 0 before the first), the
//    oxygen is then summed over all cations and, with the halogen option,
//    lowered by the oxygen equivalent of the halogens;
//  - a relative element, other / A(other) x ratio x A(el) (with its oxygen);
//  - a difference element: what lacks to 1 (with its oxygen), only when the
//    total is below 1.
// r is the channel the relative element follows.
double FillCalculated(ZAFEngine& engine, const SampleRecord& sample, int16_t r, CalculatedStep step,
                      Array1<float, MAXCHAN1>& c, double total) {
  ZAFRecord& zaf = engine.ZAFState;
  const int ec = zaf.ElementCount;
  const int m = zaf.MatrixElementCount;
  const bool oxide = zaf.XrayIndexes[m] == kLineOxygen;
  const auto hasCode = [&](int j, int16_t code) { return zaf.XrayIndexes[j] == code; };
  const auto cationOxygen = [&] {
    double oxygen = 0;
    for (int j = 1; j <= ec; ++j) oxygen += static_cast<double>(c[j]) * zaf.OxideFactors[j];
    return oxygen;
  };
  // The element's value and its oxygen (in oxide mode) join the total.
  const auto addWithOxygen = [&](int j) {
    if (!oxide) {
      total += c[j];
      return;
    }
    c[m] = ToSingle(c[m] + static_cast<double>(c[j]) * zaf.OxideFactors[j]);
    total += static_cast<double>(c[j]) * (1.0 + zaf.OxideFactors[j]);
  };

  if (oxide) {
    const double aO = zaf.AtomicWeights[m];
    const double ratio = sample.StoichiometryRatio;
    const auto stoichiometric = [&](int j) {
      c[j] = ToSingle(Div(c[m], aO) * ratio * zaf.AtomicWeights[j]);
      zaf.KRatios[j] = c[j];
    };
    if (step == CalculatedStep::Start) {
      c[m] = ToSingle(cationOxygen());
      total += c[m];
      for (int j = 1; j <= ec; ++j) {
        if (!hasCode(j, kLineStoichiometric)) continue;
        stoichiometric(j);
        addWithOxygen(j);
      }
    } else {
      for (int j = 1; j <= ec; ++j) {
        if (!hasCode(j, kLineStoichiometric)) continue;
        stoichiometric(j);
        total += c[j];
      }
      double oxygen = cationOxygen();
      if (IsSet(engine.Run.UseOxygenFromHalogensCorrection))
        oxygen -=
            ConvertHalogensToOxygen(zaf.ElementCount, sample.Symbol, View1<const float>(&c[1], ec));
      c[m] = ToSingle(oxygen);
      total += c[m];
    }
  }
  for (int j = 1; j <= ec; ++j) {
    if (!hasCode(j, kLineRelative)) continue;
    c[j] = ToSingle(Div(c[r], zaf.AtomicWeights[r]) * sample.RelativeRatio * zaf.AtomicWeights[j]);
    addWithOxygen(j);
    zaf.KRatios[j] = c[j];
  }
  for (int j = 1; j <= ec; ++j) {
    if (!hasCode(j, kLineNone) || !(total < 1.0)) continue;
    double rest = 1.0 - total;
    if (oxide) {
      rest = Div(rest, 1.0 + zaf.OxideFactors[j]);
      c[m] = ToSingle(c[m] + rest * zaf.OxideFactors[j]);
    }
    c[j] = ToSingle(rest);
    zaf.KRatios[j] = c[j];
    total = 1.0;
  }
  return total;
}

void LogEntryRows(ZAFLogSink& log, const AnalysisRecord& analysis, const SampleRecord& sample,
                  View1<const float> unkcnts) {
  ChannelRows rows;
  auto& element = rows.Add("ELEMENT ");
  auto& wt = rows.Add("UNK WT% ");
  for (int i = 1; i <= sample.LastChan; ++i) {
    element.push_back(Text8(Display(sample.AtomicNumbers[i]) + " " + sample.Xray[i]));
    wt.push_back(Num8(analysis.WtPercents[i], Formats().Fmt8d4));
  }
  auto& cnt = rows.Add("UNK CNT ");
  for (int i = 1; i <= sample.LastElm; ++i) cnt.push_back(MiscAutoFormat(unkcnts[i]));
  rows.Log(log);

  for (int i = 1; i <= sample.LastElm; ++i) {
    const std::string& line = sample.Xray[i];
    if (analysis.StdCounts[i] <= 0)
      Warn("ZAFSmp",
           "Insufficient standard counts on " + sample.Symbol[i] + " " + line + " channel");
    if (analysis.StdKfacs[i] <= 0)
      Warn("ZAFSmp", "Bad standard k factor on " + Display(sample.AtomicNumbers[i]) + " " + line +
                         " channel");
  }
  ChannelRows stdRows;
  auto& stdCnt = stdRows.Add("STD CNT ");
  auto& raw = stdRows.Add("RAWKRAT ");
  auto& kfac = stdRows.Add("STDKFAC ");
  for (int i = 1; i <= sample.LastElm; ++i) {
    stdCnt.push_back(MiscAutoFormat(analysis.StdCounts[i]));
    raw.push_back(MiscAutoFormat(DivF(unkcnts[i], analysis.StdCounts[i])));
    kfac.push_back(MiscAutoFormat(analysis.StdKfacs[i]));
  }
  stdRows.Log(log);
}

void LogResultRows(ZAFLogSink& log, const ZAFRecord& zaf, const AnalysisRecord& analysis,
                   const SampleRecord& sample, const Array1<float, MAXCHAN1>& change) {
  const FormatConstants& f = Formats();
  log.Write("");
  log.Write("ZAF correction factors for unknown line " + NumText(zaf.Number));
  ChannelRows rows;
  auto& element = rows.Add("ELEMENT ");
  Array1<std::vector<std::string>*, kZAFFactorCount> factor;
  const char* labels[] = {"ZAFAbs: ", "ZAFFlu: ", "ZAFStp: ", "ZAFCOR: "};
  for (int k = 1; k <= 4; ++k) factor[k] = &rows.Add(labels[k - 1]);
  rows.Gap();
  factor[5] = &rows.Add("ZAFSTP: ");
  factor[6] = &rows.Add("ZAFBKS: ");
  rows.Gap();
  auto& stdk = rows.Add("STDKFAC ");
  auto& unkk = rows.Add("UNKKFAC ");
  for (int i = 1; i <= sample.LastElm; ++i) {
    element.push_back(ZAFElementLabel(zaf, i));
    for (int k = 1; k <= kZAFFactorCount; ++k)
      factor[k]->push_back(Num8(analysis.UnkZAFFactors(k, i), f.Fmt8d4));
    stdk.push_back(Num8(analysis.StdKfacs[i], f.Fmt8d4));
    unkk.push_back(Num8(analysis.UnkKfacs[i], f.Fmt8d4));
  }
  rows.Log(log);

  log.Write("");
  log.Write("UNKZBAR " + Num8(analysis.Zbar, f.Fmt8d4));
  log.Write("ZAFITER " + Num8(analysis.ZAFIter, f.Fmt8d2));
  log.Write("MANITER " + Num8(analysis.MANIter, f.Fmt8d2));
  log.Write("HAL->O2 " + Num8(analysis.OxygenFromHalogens, f.Fmt8d3));
  log.Write("");

  ChannelRows all;
  auto& el = all.Add("ELEMENT ");
  auto& wt = all.Add("UNK WT% ");
  auto& err = all.Add("ZAF%ERR ");
  for (int i = 1; i <= sample.LastChan; ++i) {
    el.push_back(ZAFElementLabel(zaf, i));
    wt.push_back(Num8(analysis.WtPercents[i], f.Fmt8d4));
    if (i <= sample.LastElm) err.push_back(Num8(ToSingle(100.0 * change[i]), f.Fmt8d4));
  }
  all.Log(log);
}

}  // namespace

void ZAFSmp(ZAFEngine& engine, int16_t row, View1<const float> unkcnts, Flag& zerror,
            AnalysisRecord& analysis, SampleRecord& sample) {
  Trap("ZAFSmp", [&] {
    ZAFRequireSetUpFor(engine, sample, "ZAFSmp");
    ZAFRecord& zaf = engine.ZAFState;
    ZAFLogSink& log = engine.Log();
    const int ec = zaf.ElementCount;
    const int m = zaf.MatrixElementCount;
    zaf.KRatios.Fill(0);
    zaf.Concentrations.Fill(0);

    const bool debug = log.DebugMode();
    if (debug) {
      log.Write("");
      log.Write("Entering ZAFSmp...");
      LogEntryRows(log, analysis, sample, unkcnts);
    }

    // Measured elements: the k-ratio against the pure element is the
    // intensity ratio to the standard times the standard's own k-ratio.
    for (int i = 1; i <= sample.LastElm; ++i) {
      if (analysis.StdCounts[i] == 0) continue;
      zaf.KRatios[i] = ToSingle(Div(unkcnts[i], analysis.StdCounts[i]) * analysis.StdKfacs[i]);
      if (zaf.KRatios[i] < 0) zaf.KRatios[i] = NotAnalyzedValue / 100.0f;
    }
    for (int i = sample.LastElm + 1; i <= sample.LastChan; ++i) {
      zaf.XrayIndexes[i] = kLineSpecified;
      zaf.KRatios[i] = analysis.WtPercents[i] / 100.0f;
    }
    const CalculatedChannels calc = FindCalculated(sample);
    for (const auto& [chan, code] : {std::pair{calc.difference, kLineNone},
                                     std::pair{calc.stoichiometric, kLineStoichiometric},
                                     std::pair{calc.relative, kLineRelative}}) {
      if (chan == 0) continue;
      zaf.XrayIndexes[chan] = code;
      zaf.KRatios[chan] = 0;
    }

    bool anyRelative = false;
    for (int j = 1; j <= ec; ++j) anyRelative = anyRelative || zaf.XrayIndexes[j] == kLineRelative;
    const int16_t r = IPOS1(sample.LastChan, sample.RelativeToElement, sample.Symbol);
    // The relative element is computed from the element it follows; without
    // that element there is nothing to follow.
    if (anyRelative && r == 0)
      Warn("ZAFSmp",
           "Relative to element " + sample.RelativeToElement + " is not an element of the sample");

    // The starting composition from the k-ratios.
    double total = 0;
    for (int j = 1; j <= ec; ++j) {
      if (zaf.KRatios[j] < 0) zaf.KRatios[j] = 0;
      total += zaf.KRatios[j];
    }
    total = FillCalculated(engine, sample, r, CalculatedStep::Start, zaf.KRatios, total);
    zaf.Total = ToSingle(total);
    const auto insufficient = [&] {
      ZAFNote(log, [&] {
        return "WARNING in ZAFSmp- Insufficient total on line " + NumText(sample.LineNumber[row]);
      });
      zerror = kTrue;
    };
    if (zaf.Total < kMinimumTotal) return insufficient();

    for (int j = 1; j <= m; ++j) zaf.Concentrations[j] = DivF(zaf.KRatios[j], zaf.Total);
    Array1<float, MAXCHAN1> next;  // the new composition of a pass
    Array1<float, MAXCHAN1> change;
    const bool oxide = zaf.XrayIndexes[m] == kLineOxygen;
    float previousOxygen = 0;  // before the first pass there is none
    zaf.Iterations = 1;
    zaf.Number = sample.LineNumber[row];

    for (;;) {
      ZAFModelPass(engine, kSampleMode);

      total = 0;
      for (int j = 1; j <= ec; ++j) {
        const int16_t code = zaf.XrayIndexes[j];
        if (code <= kLineMb && zaf.KRatios[j] > 0) ZAFCompleteAtomicNumber(zaf, j);
        if (zaf.KRatios[j] <= 0 || code > kLineMb) {
          next[j] = code == kLineSpecified ? zaf.KRatios[j] : 0.0f;
        } else if (zaf.PureAbsorptionFactors[j] != 0 && 1.0 + zaf.FluorescenceRatios[j] != 0) {
          // C = k x ZAC x (A sample / A pure) / (1 + F)
          next[j] = ToSingle(static_cast<double>(zaf.KRatios[j]) * zaf.AtomicNumberCorrections[j] *
                             Div(zaf.SampleAbsorptionFactors[j], zaf.PureAbsorptionFactors[j]) /
                             (1.0 + zaf.FluorescenceRatios[j]));
        }
        total += next[j];
      }
      // The stoichiometric element follows the previous pass's oxygen on
      // the line's own scale, as the measured elements of this pass are.
      if (oxide) next[m] = previousOxygen;
      total = FillCalculated(engine, sample, r, CalculatedStep::Pass, next, total);
      if (oxide) previousOxygen = next[m];
      zaf.Total = ToSingle(total);
      if (zaf.Total < kMinimumTotal) return insufficient();

      bool converged = true;
      for (int j = 1; j <= m; ++j) {
        next[j] = DivF(next[j], zaf.Total);
        change[j] = std::fabs(zaf.Concentrations[j] - next[j]);
        if (zaf.Concentrations[j] > kConvergenceFloor &&
            change[j] > zaf.Concentrations[j] / 1000.0f)
          converged = false;
        zaf.Concentrations[j] = next[j];
      }
      if (converged) break;
      if (zaf.Iterations > kMaxIterations) {
        ZAFNote(log, [&] {
          return "WARNING- ZAF not converged on line " + NumText(sample.LineNumber[row]);
        });
        break;
      }
      ++zaf.Iterations;
    }

    // The models saw the composition normalised to 1; the result keeps the
    // line's own total.
    for (int j = 1; j <= m; ++j)
      zaf.Concentrations[j] = ToSingle(static_cast<double>(zaf.Concentrations[j]) * zaf.Total);
    analysis.ZAFIter = zaf.Iterations;
    for (int j = 1; j <= sample.LastElm; ++j) {
      analysis.Symbols[j] = sample.Symbol[j];
      analysis.Xrays[j] = sample.Xray[j];
      analysis.Motors[j] = sample.Motor[j];
      analysis.Crystals[j] = sample.Crystal[j];
      analysis.WtPercents[j] = ToSingle(static_cast<double>(zaf.Concentrations[j]) * 100.0);
      if (analysis.WtPercents[j] <= 0) continue;
      analysis.UnkKfacs[j] = zaf.KRatios[j];
      if (zaf.PureAbsorptionFactors[j] != 0 && 1.0 + zaf.FluorescenceRatios[j] != 0) {
        const ZAFFactorSet f = ZAFFactors(zaf, j);
        for (int k = 1; k <= kZAFFactorCount; ++k) analysis.UnkZAFFactors(k, j) = f[k];
      }
    }
    for (const int16_t chan :
         {calc.difference, calc.stoichiometric, calc.relative, sample.OxygenChannel}) {
      if (chan > 0 && chan <= sample.LastChan)
        analysis.WtPercents[chan] = ToSingle(static_cast<double>(zaf.Concentrations[chan]) * 100.0);
    }

    ZAFCalZbar(engine, ToSingle(static_cast<double>(zaf.Concentrations[m]) * 100.0), analysis,
               sample);

    if (debug) {
      if (analysis.TotalWeight >= 0.1f) LogResultRows(log, zaf, analysis, sample, change);
      ZAFPrintSmp(engine);
    }
  });
}

}  // namespace orvane
