// Beta factors of standards and unknowns, and the Bence-Albee iteration of
// an unknown's data line.
#include <algorithm>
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
#include "common/sample_search.h"
#include "physics/alpha_factors.h"
#include "physics/element_data.h"
#include "physics/zaf_report.h"

namespace orvane {

namespace {

// Turns alpha-factor coefficients into beta factors and uses them to convert measured intensities
// into weight percents. AFactorStd records the betas and percents of one standard in the analysis
// record, and AFactorSmp then iterates an unknown line against them, calling AFactorBeta after
// each pass that has not settled. Both use WtPercents, TotalWeight and UnkBetas of that record as
// working storage, so a call to AFactorStd overwrites an unknown's composition. AFactorSmp reads
// WtPercents and UnkBetas in its first pass, so a starting composition and its betas must be there
// on entry.
constexpr int kMaxPasses = 30;
// A line has converged when no concentration changes by more than this
// (weight percent) between passes.
constexpr float kConvergence = 0.005f;
// A total at or below this (weight percent) leaves nothing to iterate.
constexpr float kMinimumTotal = 0.001f;
constexpr int16_t kOxygen = 8;

// The analysed channel of the standard with the element and line of the
// sample's channel c, or 0: only an analysed channel has a beta factor.
int16_t StandardLineChannel(const SampleRecord& sample, int c, const SampleRecord& stdsample) {
  const int16_t p = IPOS10(sample.Symbol[c], sample.Xray[c], stdsample);
  return p <= stdsample.LastElm ? p : 0;
}

// The channel of a calculated element named by symbol among 1..LastChan,
// or 0.
int16_t Named(const std::string& symbol, const SampleRecord& sample) {
  // A blank name means that no element was chosen, so it is not searched for among the channels.
  if (Trim(symbol).empty()) return 0;
  return IPOS1(sample.LastChan, symbol, sample.Symbol);
}

void LogRow(ZAFLogSink& log, const std::string& label, const std::vector<std::string>& fields) {
  std::string line = label;
  for (const std::string& f : fields) line += f;
  log.Write(line);
}

// The weights run over every channel, but the betas stop at LastElm because AFactorBeta fills only
// analysed channels.
void LogUnknownRows(ZAFLogSink& log, const AnalysisRecord& analysis, const SampleRecord& sample) {
  ChannelRows rows;
  auto& wt = rows.Add("UNK WT% ");
  for (int c = 1; c <= sample.LastChan; ++c)
    wt.push_back(Num8(analysis.WtPercents[c], Formats().Fmt8d3));
  auto& beta = rows.Add("UNK BETA");
  for (int c = 1; c <= sample.LastElm; ++c)
    beta.push_back(Num8(analysis.UnkBetas[c], Formats().Fmt8d4));
  rows.Log(log);
}

}  // namespace

// Averages the alpha factors of each analysed line over the composition, weighted by mass
// fraction. With fractions 0.6 and 0.4, a1 of 1.0 and 1.5 and no higher terms, beta is 0.6 + 0.6 =
// 1.2. WtPercents and TotalWeight must describe the same composition.
void AFactorBeta(AnalysisRecord& analysis, const SampleRecord& sample) {
  Trap("AFactorBeta", [&] {
    if (analysis.TotalWeight == 0)
      Warn("AFactorBeta", "Total percent equals zero, cannot calculate beta factors");
    Array1<double, MAXCHAN> x;
    for (int m = 1; m <= sample.LastChan; ++m)
      x[m] = Div(analysis.WtPercents[m], analysis.TotalWeight);
    // The coefficients are addressed by channel number, so they must have been loaded for a sample
    // with this same channel layout.
    const AlphaFactorState& st = AlphaFactors();
    for (int e = 1; e <= sample.LastElm; ++e) {
      // beta(e) = sum over m of (a1 + a2 x(m) + a3 x(m)^2) x(m)
      double beta = 0;
      for (int m = 1; m <= sample.LastChan; ++m) {
        // The alpha of line e in element m is itself a quadratic in the fraction of m, so the
        // betas change with composition and an unknown has to be iterated.
        const double alpha = st.ChannelAlpha1(e, m) + x[m] * st.ChannelAlpha2(e, m) +
                             x[m] * x[m] * st.ChannelAlpha3(e, m);
        beta += alpha * x[m];
      }
      analysis.UnkBetas[e] = ToSingle(beta);
    }
  });
}

void AFactorStd(ZAFEngine& engine, int16_t stdindex, AnalysisRecord& analysis,
                const SampleRecord& sample, SampleRecord& stdsample) {
  Trap("AFactorStd", [&] {
    AFactorLoadFactors(engine, stdsample);
    ElementGetData(stdsample, engine.DataFiles.get());

    // Clears all MAXCHAN channels, not just those of the standard, so that percents of an earlier,
    // longer sample do not linger above LastChan.
    for (int m = 1; m <= MAXCHAN; ++m) analysis.WtPercents[m] = 0;
    double sum = 0;
    for (int m = 1; m <= stdsample.LastChan; ++m) sum += stdsample.ElmPercent[m];
    const float total = ToSingle(sum);
    if (total <= 0)
      Warn("AFactorStd", "Standard " + NumText(stdsample.Number) + " has a zero or less total sum");
    // A low total is only noted in the log; the calculation goes on with normalised percents.
    if (total < 98.0f)
      ZAFNote(engine.Log(), [&] {
        return "WARNING- standard " + NumText(stdsample.Number) + " total is " + NumText(total);
      });

    // Scales the percents to a sum of 100, in step with the TotalWeight set below. At a total of
    // 98.5, an element of 49.25 becomes 50 and enters AFactorBeta as a fraction of 0.5.
    for (int m = 1; m <= stdsample.LastChan; ++m)
      analysis.WtPercents[m] = ToSingle(100.0 * stdsample.ElmPercent[m] / total);
    analysis.TotalWeight = 100;
    AFactorBeta(analysis, stdsample);
    // Has to come before the percents are scaled back below, or the NRWT row would no longer show
    // normalised values.
    if (engine.Log().DebugMode()) AFactorTypeStandard(engine, analysis, stdsample);

    // The betas match the sample's channels by element and line, the
    // percents (normalised) with them.
    for (int c = 1; c <= sample.LastElm; ++c) {
      // Only channels assigned to this standard are written. The others keep the values stored by
      // the calls for their own standards.
      if (sample.StdAssign[c] != stdsample.Number) continue;
      const int16_t p = StandardLineChannel(sample, c, stdsample);
      if (p == 0) continue;
      analysis.StdAssignBetas[c] = analysis.UnkBetas[p];
      analysis.StdAssignPercents[c] = analysis.WtPercents[p];
    }

    // Undoes the normalisation, 50 becoming 49.25 again at a total of 98.5, so that the Z-bar is
    // calculated from the standard's own percents.
    for (int m = 1; m <= stdsample.LastChan; ++m)
      analysis.WtPercents[m] =
          ToSingle(static_cast<double>(total) * analysis.WtPercents[m] / 100.0);
    ZAFCalZbar(engine, 0, analysis, stdsample);

    // Fills this standard's row of the tables for every element it shares with the sample, whether
    // or not it is assigned there. The percents match by element alone and are not normalised,
    // unlike StdAssignPercents; a beta also needs the same x-ray line.
    for (int c = 1; c <= sample.LastChan; ++c) {
      const int16_t p = IPOS1(stdsample.LastChan, sample.Symbol[c], stdsample.Symbol);
      if (p == 0) continue;
      analysis.Symbols[c] = stdsample.Symbol[p];
      analysis.StdPercents(stdindex, c) = stdsample.ElmPercent[p];
      analysis.StdZbars[stdindex] = analysis.Zbar;
      if (c <= sample.LastElm) {
        const int16_t q = StandardLineChannel(sample, c, stdsample);
        if (q != 0) analysis.StdBetas(stdindex, c) = analysis.UnkBetas[q];
      }
    }
  });
}

void AFactorTypeStandard(const ZAFEngine& engine, const AnalysisRecord& analysis,
                         const SampleRecord& sample) {
  Trap("AFactorTypeStandard", [&] {
    ZAFLogSink& log = engine.Log();
    const FormatConstants& f = Formats();
    log.Write("");
    log.Write(TypeLoadDescription(sample));
    log.Write("Standard Z-bar: " + NumText(analysis.Zbar));
    log.Write("");
    std::vector<std::string> elem, elwt, nrwt, beta;
    for (int c = 1; c <= sample.LastChan; ++c) {
      elem.push_back(Text8(sample.DisplaySymbols[c]));
      elwt.push_back(Num8(sample.ElmPercent[c], f.Fmt8d3));
      nrwt.push_back(Num8(analysis.WtPercents[c], f.Fmt8d3));
      beta.push_back(Num8(analysis.UnkBetas[c], f.Fmt8d4));
    }
    LogRow(log, "ELEM: ", elem);
    LogRow(log, "ELWT: ", elwt);
    LogRow(log, "NRWT: ", nrwt);
    LogRow(log, "BETA: ", beta);
    log.Write("");
  });
}

// Solves one data line by repeated passes, starting from the composition and betas already in the
// analysis record. A bad unknown beta or a negligible total sets the bad flag and returns; the
// flag is never reset here, so the caller has to clear it.
void AFactorSmp(ZAFEngine& engine, int16_t line, float excessOxygen, View1<const float> intensities,
                Flag& bad, AnalysisRecord& analysis, const SampleRecord& sample) {
  Trap("AFactorSmp", [&] {
    ZAFLogSink& log = engine.Log();
    const bool debug = log.DebugMode();
    const FormatConstants& f = Formats();
    const int n = sample.LastChan;
    if (debug) {
      log.Write("");
      log.Write("Entering AFactorSmp...");
      ChannelRows rows;
      auto& element = rows.Add("ELEMENT ");
      auto& wt = rows.Add("UNK WT% ");
      for (int c = 1; c <= n; ++c) {
        element.push_back(Text8(sample.Symbol[c] + " " + sample.Xray[c]));
        wt.push_back(Num8(analysis.WtPercents[c], f.Fmt8d3));
      }
      auto& cnt = rows.Add("UNK CNT ");
      auto& stdwt = rows.Add("STD WT% ");
      auto& stdbeta = rows.Add("STD BETA");
      for (int c = 1; c <= sample.LastElm; ++c) {
        cnt.push_back(MiscAutoFormat(intensities[c]));
        stdwt.push_back(Num8(analysis.StdAssignPercents[c], f.Fmt8d3));
        stdbeta.push_back(Num8(analysis.StdAssignBetas[c], f.Fmt8d4));
      }
      rows.Add("EXCESS O").push_back(Num8(excessOxygen, f.Fmt8d2));
      rows.Log(log);
      log.Write("");
    }

    // The calculated elements; every other specified channel is fixed.
    const int16_t stoich =
        IsSet(sample.StoichiometryElementFlag) ? Named(sample.StoichiometryElement, sample) : 0;
    int16_t relative = 0, relativeTo = 0;
    if (IsSet(sample.RelativeElementFlag)) {
      relative = Named(sample.RelativeElement, sample);
      relativeTo = Named(sample.RelativeToElement, sample);
      // The relation needs both of its elements, so if either is not in the sample it is dropped
      // altogether.
      if (relative == 0 || relativeTo == 0) relative = relativeTo = 0;
    }
    const int16_t difference =
        IsSet(sample.DifferenceElementFlag) ? Named(sample.DifferenceElement, sample) : 0;
    auto fixed = [&](int c) { return c != stoich && c != relative && c != difference; };

    const bool oxide = sample.OxideOrElemental == 1;
    const int16_t oxygen = sample.OxygenChannel;
    const double aOxygen = Tables().AtomicWeights[kOxygen];
    // The oxygen that goes with a cation is its oxide weight less its own weight. For SiO2, 28.09
    // of Si converts to about 60.08, leaving about 32.00 of oxygen.
    auto oxideExcess = [&](float wt, int c) {
      return static_cast<double>(
                 ConvertElmToOxd(wt, sample.Symbol[c], sample.NumCat[c], sample.NumOxd[c])) -
             wt;
    };

    double o = 0;  // the oxygen the cations carry, weight percent
    analysis.ZAFIter = 1;
    for (int pass = 1;; ++pass) {
      Array1<float, MAXCHAN> conc;
      // The intensity ratio stays the same from pass to pass and only the unknown betas move. With
      // 500 counts against 1000 on a standard of 40 percent and beta 1.0, an unknown beta of 1.2
      // gives 500 x 40 x 1.2 / (1000 x 1.0) = 24 percent.
      for (int c = 1; c <= sample.LastElm; ++c) {
        const std::string& symbol = sample.Symbol[c];
        if (analysis.UnkBetas[c] <= 0) {
          ZAFNote(log, [&] {
            return "WARNING in AFactorSmp- Bad unknown beta factor on " + symbol + " channel";
          });
          bad = kTrue;
          return;
        }
        if (analysis.StdAssignPercents[c] <= 0)
          Warn("AFactorSmp", "Insufficient standard percents on " + symbol + " channel");
        if (analysis.StdCounts[c] <= 0)
          Warn("AFactorSmp", "Insufficient standard counts on " + symbol + " channel");
        if (analysis.StdAssignBetas[c] <= 0)
          Warn("AFactorSmp", "Bad standard beta factor on " + symbol + " channel");
        // C = I x C(std) x beta / (I(std) x beta(std))
        conc[c] =
            ToSingle(Div(static_cast<double>(intensities[c]) * analysis.StdAssignPercents[c] *
                             analysis.UnkBetas[c],
                         static_cast<double>(analysis.StdCounts[c]) * analysis.StdAssignBetas[c]));
      }
      if (debug) {
        std::vector<std::string> anal;
        for (int c = 1; c <= sample.LastElm; ++c) anal.push_back(Num8(conc[c], f.Fmt8d3));
        LogRow(log, "ANAL WT%", anal);
      }
      // Calculated elements start each pass at zero, so they add nothing to the total until their
      // own step below has run.
      for (int c = sample.LastElm + 1; c <= n; ++c)
        conc[c] = fixed(c) ? analysis.WtPercents[c] : 0.0f;

      // The cations' oxygen, from the last composition; the relative and
      // difference elements add theirs when they are calculated below.
      o = 0;
      if (oxide) {
        // The channel holds just the excess for now. The cations' oxygen is kept in o and added
        // after the total is formed, so that it is counted once.
        if (oxygen > 0) conc[oxygen] = excessOxygen;
        for (int c = 1; c <= n; ++c)
          if (c != relative && c != difference) o += oxideExcess(analysis.WtPercents[c], c);
        // Halogens take the place of some oxygen, so the equivalent amount is taken off.
        if (IsSet(engine.Run.UseOxygenFromHalogensCorrection))
          o -= ConvertHalogensToOxygen(static_cast<int16_t>(n), sample.Symbol,
                                       View1<const float>(&conc[1], n));
      }
      // Converts the oxygen to moles, applies the atoms per oxygen and converts back to weight.
      // For carbon at a ratio of 1/3, 48.0 of oxygen is 3 moles, which gives 1 mole or about 12.0
      // percent. The oxygen of this element's own oxide comes from the previous pass, so the value
      // settles over several passes.
      if (stoich > 0 && oxide) {
        conc[stoich] =
            ToSingle(Div(o, aOxygen) * sample.StoichiometryRatio * sample.AtomicWeights[stoich]);
        if (debug) log.Write("STOI WT%" + Num8(conc[stoich], f.Fmt8d3));
      }
      // Works from this pass's value of the reference element, which may be the stoichiometric one
      // just calculated. At a ratio of 2, 40.08 percent of Ca is 1 mole and gives about 38.0
      // percent of F.
      if (relative > 0) {
        conc[relative] = ToSingle(Div(conc[relativeTo], sample.AtomicWeights[relativeTo]) *
                                  sample.AtomicWeights[relative] * sample.RelativeRatio);
        if (oxide) o += oxideExcess(conc[relative], relative);
        if (debug) log.Write("RELA WT%" + Num8(conc[relative], f.Fmt8d3));
      }

      // Starts from o because that oxygen is not yet in any channel.
      double sum = o;
      for (int c = 1; c <= n; ++c) sum += conc[c];
      analysis.TotalWeight = ToSingle(sum);
      if (analysis.TotalWeight <= kMinimumTotal) {
        ZAFNote(log, [&] {
          return "WARNING in AFactorSmp- Insufficient total on line " +
                 NumText(sample.LineNumber[line]);
        });
        bad = kTrue;
        return;
      }
      if (debug) log.Write("SUM WT% " + Num8(analysis.TotalWeight, f.Fmt8d3));

      // Closes the total to 100 only when it falls short; otherwise the element stays at zero. A
      // sum of 92 leaves 8 percent, which in an oxide sample is split, for SiO2 into about 3.74 Si
      // and 4.26 oxygen, so the total remains 100.
      if (difference > 0 && analysis.TotalWeight < 100.0f) {
        conc[difference] = ToSingle(100.0 - analysis.TotalWeight);
        analysis.TotalWeight = 100;
        if (oxide) {
          // The difference is an oxide.
          const int d = difference;
          conc[d] = ConvertOxdToElm(conc[d], sample.Symbol[d], sample.NumCat[d], sample.NumOxd[d]);
          o += oxideExcess(conc[d], d);
        }
        if (debug) log.Write("DIFF WT%" + Num8(conc[difference], f.Fmt8d3));
      }
      if (oxygen > 0) conc[oxygen] = ToSingle(conc[oxygen] + o);

      // Takes the largest absolute change of any channel, measured before the old value is
      // overwritten.
      double change = 0;
      for (int c = 1; c <= n; ++c) {
        change = std::max(change, std::fabs(static_cast<double>(conc[c]) - analysis.WtPercents[c]));
        analysis.WtPercents[c] = conc[c];
        analysis.Symbols[c] = sample.Symbol[c];
      }
      // Leaves before the betas are renewed, so UnkBetas keeps the values that produced this
      // composition and ZAFIter equals the number of passes made.
      if (change <= kConvergence) break;
      // Running out of passes is noted but does not mark the line bad; the last composition
      // stands.
      if (pass == kMaxPasses) {
        ZAFNote(log, [&] {
          return "WARNING in AFactorSmp- Convergence failed on line " +
                 NumText(sample.LineNumber[line]);
        });
        break;
      }

      if (debug) LogUnknownRows(log, analysis, sample);
      AFactorBeta(analysis, sample);
      analysis.ZAFIter += 1;
    }

    // Splits the oxygen again once the passes are over: the channel keeps the excess and o takes
    // the rest. With 45 percent in the channel and an excess of 2, o becomes 43.
    if (oxide && oxygen > 0) {
      o = static_cast<double>(analysis.WtPercents[oxygen]) - excessOxygen;
      analysis.WtPercents[oxygen] = excessOxygen;
    }
    ZAFCalZbar(engine, ToSingle(o), analysis, sample);

    if (debug) {
      log.Write("");
      LogUnknownRows(log, analysis, sample);
      log.Write("ALPITER " + Num8(analysis.ZAFIter, f.Fmt8d4));
      log.Write("");
    }
  });
}

}  // namespace orvane
