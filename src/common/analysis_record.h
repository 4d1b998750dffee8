// AnalysisRecord: the working record of the analysis of one sample.
//
// Three kinds of data side by side:
// - the data line now being calculated: summary values (totals, oxygen, mean
//   atomic number, iteration counts), its composition and its correction
//   factors; they hold the line last calculated until the next is begun;
// - the weight matrices of every line of the sample;
// - for every run standard what the analysis of an unknown needs from it:
//   composition, correction factors, intensity at the line's time and the
//   MAN background fit.
//
// Standard subscripts are positions 1..NumberOfStandards in the run's
// standard list, not standard numbers. Weight percents are percent (0 to
// 100), never mass fractions. The six correction factors are always in the
// order 1 absorption, 2 fluorescence, 3 atomic number, 4 total (turns a
// k-ratio into a concentration), 5 stopping power, 6 backscatter.
//
// Dynamic members exist only after InitStandards; nothing may touch them
// before a probe database has been loaded.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"

namespace orvane {

inline constexpr int kZAFFactorCount = 6;

struct AnalysisRecord {
  // Summary values of the current line.
  float TotalWeight = 0;  // all channels, oxygen included in oxide mode
  float TotalOxygen = 0;
  float CalculatedOxygen = 0;        // from the cations' stoichiometry
  float ExcessOxygen = 0;            // TotalOxygen - CalculatedOxygen
  float Zbar = 0;                    // mean atomic number
  float AtomicWeight = 0;            // mean atomic weight
  float OxygenFromHalogens = 0;      // oxygen equivalent of F, Cl, Br, I
  float HalogenCorrectedOxygen = 0;  // total oxygen less that equivalent
  float ChargeBalance = 0;           // sum of atomic fraction x charge
  float FeCharge = 0;
  float ZAFIter = 0;  // matrix-correction iterations of the line
  float MANIter = 0;  // passes of the line's intensity-correction loop

  // (1..MAXROW, 1..MAXCHAN1): elemental weight percent of every channel of
  // every line; slot LastChan + 1 holds the line's TotalWeight.
  Dynamic2<float> LineWeights;
  // The same lines in the sample's display basis (oxide, atomic, formula or
  // k-ratio), their sum in slot LastChan + 1.
  Dynamic2<float> LineConverted;

  // The current line, per channel.
  Matrix1<float, kZAFFactorCount, MAXCHAN> UnkZAFFactors;
  Array1<std::string, MAXCHAN> Symbols;
  Array1<std::string, MAXCHAN> Xrays;
  Array1<int16_t, MAXCHAN> Motors;
  Array1<std::string, MAXCHAN> Crystals;
  Array1<float, MAXCHAN> AtomicNumbers;
  Array1<float, MAXCHAN> AtomicWeights;
  Array1<float, MAXCHAN> WtPercents;  // the current composition
  Array1<float, MAXCHAN> OxidePercents;
  Array1<float, MAXCHAN> UnkKfacs;  // k-ratios (matrix-correction methods)
  Array1<float, MAXCHAN> UnkBetas;  // beta factors (alpha-factor methods)

  // Run standards.
  Dynamic3<float> StdZAFFactors;  // (factor 1..6, std, chan)
  Dynamic2<float> StdBetas;       // (std, chan)
  // (std, chan): NotAnalyzedValue where the standard lacks the element.
  Matrix1<float, MAXSTD, MAXCHAN> StdPercents;
  Array1<float, MAXSTD> StdZbars;
  Dynamic2<float> StdContinuumAbsorptions;  // (std, chan)

  // The channel's assigned standard at the current line's date-time.
  Array1<float, MAXCHAN> StdCounts;      // drift-interpolated intensity
  Array1<float, MAXCHAN> StdCountTimes;  // on-peak count time, seconds
  Array1<float, MAXCHAN> StdBeams;
  Array1<float, MAXCHAN> StdKfacs;  // k-ratio against the pure element
  Matrix1<float, kZAFFactorCount, MAXCHAN> StdAssignZAFFactors;
  Array1<float, MAXCHAN> StdAssignBetas;
  Array1<float, MAXCHAN> StdAssignPercents;
  Array1<int16_t, MAXCHAN> StdRows;                // earlier bracketing set's sample row
  Matrix1<float, MAXINTF, MAXCHAN> IntfStdCounts;  // interference standards
  // MAN background = c1 + c2 Zbar + c3 Zbar^2.
  Matrix1<float, 3, MAXCHAN> MANFitCoefficients;
  Matrix1<float, MAXMAN, MAXCHAN> MANStdCounts;  // the fit's y values

  // True from the start of a standard-array load until it has succeeded,
  // so that a cancelled or failed load is repeated by the next analysis.
  Flag ReloadPendingFlag = kFalse;

  bool operator==(const AnalysisRecord&) const = default;
};

// The live analysis of the program.
AnalysisRecord& CurrentAnalysis();

// Prepares the record for a newly loaded probe database: dimensions the
// dynamic members (all 0), gives every standard correction factors and betas
// of 1 (so an uncalculated standard is neutral), percents, k-factors,
// counts, assigned betas, interference counts and mean atomic numbers 0.
// Leaves the summary values, the line's factors and composition, the count
// times, beams, rows, assigned factors and percents, the MAN fits and
// ReloadPendingFlag as they were.
void InitStandards(AnalysisRecord& analysis);

// Prepares the record for the next data line: the first ten summary values
// (TotalWeight to FeCharge) 0, every channel's k-ratio 0, its six
// correction factors and its beta 1. Leaves the iteration counts, the
// composition, the line matrices and all standard data.
void InitLine(AnalysisRecord& analysis);

}  // namespace orvane
