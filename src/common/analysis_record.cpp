/*
 * Holds the program's one live analysis record and resets its two groups of data at different
 * times. InitStandards must run first, because it dimensions the dynamic arrays; InitLine then
 * clears the current line's values and touches no dynamic member, so it can be repeated for each
 * line.
 */
#include "common/analysis_record.h"

#include "common/error.h"

namespace orvane {

AnalysisRecord& CurrentAnalysis() {
  static AnalysisRecord analysis;
  return analysis;
}

void InitStandards(AnalysisRecord& analysis) {
  Trap("InitStandards", [&] {
    auto& a = analysis;
    // Dimensioning comes first because the loops below write into three of these arrays.
    a.LineWeights.ReDim(MAXROW, MAXCHAN1);
    a.LineConverted.ReDim(MAXROW, MAXCHAN1);
    a.StdZAFFactors.ReDim(kZAFFactorCount, MAXSTD, MAXCHAN);
    a.StdBetas.ReDim(MAXSTD, MAXCHAN);
    a.StdContinuumAbsorptions.ReDim(MAXSTD, MAXCHAN);

    for (int chan = 1; chan <= MAXCHAN; ++chan) {
      a.StdKfacs[chan] = 0;
      a.StdAssignBetas[chan] = 0;
      a.StdCounts[chan] = 0;
      for (int std = 1; std <= MAXSTD; ++std) {
        a.StdPercents(std, chan) = 0;
        a.StdContinuumAbsorptions(std, chan) = 0;
        // Factors of 1 divide and multiply as neutral until the standard
        // has been calculated.
        for (int k = 1; k <= kZAFFactorCount; ++k) a.StdZAFFactors(k, std, chan) = 1;
        a.StdBetas(std, chan) = 1;
      }
      for (int k = 1; k <= MAXINTF; ++k) a.IntfStdCounts(k, chan) = 0;
    }
    a.StdZbars.Fill(0);
  });
}

void InitLine(AnalysisRecord& analysis) {
  Trap("InitLine", [&] {
    auto& a = analysis;
    a.TotalWeight = 0;
    a.TotalOxygen = 0;
    a.CalculatedOxygen = 0;
    a.ExcessOxygen = 0;
    a.Zbar = 0;
    a.AtomicWeight = 0;
    a.OxygenFromHalogens = 0;
    a.HalogenCorrectedOxygen = 0;
    a.ChargeBalance = 0;
    a.FeCharge = 0;

    for (int chan = 1; chan <= MAXCHAN; ++chan) {
      a.UnkKfacs[chan] = 0;
      // Multiplicative factors restart at 1, as a 0 would wipe out any product, while the sums and
      // k-ratios restart at 0.
      for (int k = 1; k <= kZAFFactorCount; ++k) a.UnkZAFFactors(k, chan) = 1;
      a.UnkBetas[chan] = 1;
    }
  });
}

}  // namespace orvane
