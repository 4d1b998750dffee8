// Alpha factors: the Bence-Albee correction of the constant, linear and
// polynomial alpha-factor methods (CorrectionFlag 1, 2 and 3).
//
// An element's concentration in a sample is its k-raw value times the
// concentration of its standard, times the ratio of the sample's beta
// factor to the standard's. The beta factor of emitter e is
//   beta(e) = sum over the matrix m of alpha(e, m) x(m),
// x the mass fractions, and each alpha is a function of the matrix
// element's own fraction:
//   alpha(e, m) = Alpha1 + Alpha2 x(m) + Alpha3 x(m)^2.
// An element's alpha in itself is 1, 0, 0, so its own term is x(e).
//
// The alphas are not tabulated: the engine computes the k-ratios of every
// binary (emitter, matrix) at five compositions (ZAFAFactor) and each
// binary point gives
//   alpha = (C / K - C) / (1 - C)
// (Ziebold and Ogilvie's hyperbola C / K = C + alpha (1 - C)), C the
// emitter's mass fraction and K its k-ratio against the pure element. The
// points are fitted against the matrix fraction 1 - C as a constant (the
// linear fit's value at a fraction of 0.5), a line or a second-order
// polynomial, by the run's CorrectionFlag.
//
// The fitted coefficients are cached by line and atomic numbers. Each entry
// remembers the emitter's line, the beam energy and the take-off it was
// computed for, and is computed again only when one of them changes. The
// coefficients of a sample in hand are copied into the channel tables
// ChannelAlpha1..3, optionally replaced by empirical values from EMPFAC.DAT
// (EmpiricalAlphaFlag 2). The cache, the channel tables and the EMPFAC.DAT
// records are this module's state; AFactorInitFactors resets the cache.
//
// Order of use in an analysis: AFactorStd for each run standard (which
// prepares the standard's own channel tables), then AFactorLoadFactors for
// the sample, then AFactorSmp for each of its data lines.
#pragma once

#include <cstdint>
#include <string>

#include "common/analysis_record.h"
#include "common/constants.h"
#include "common/one_based.h"
#include "common/one_based_view.h"
#include "common/sample_record.h"
#include "physics/empirical.h"
#include "physics/zaf_state.h"

namespace orvane {

// EMPFAC.DAT holds at most this many records.
inline constexpr int MAXEMPFAC = 100;

// The alpha-factor methods are CorrectionFlag 1 to 3; 0 and 5 are the ZAF
// and phi(rho-z) path, 4 the calibration curve.
constexpr bool AFactorMethod(int correctionFlag) {
  return correctionFlag >= 1 && correctionFlag <= 3;
}

// The coefficients of one emitter in one matrix element.
struct AlphaCacheEntry {
  std::string Xray;     // emitter line they were computed for; "" none
  float KiloVolts = 0;  // the beam energy and take-off of that computation
  float TakeOff = 0;
  float Alpha1 = 1;  // alpha = Alpha1 + Alpha2 x + Alpha3 x^2
  float Alpha2 = 0;
  float Alpha3 = 0;

  bool operator==(const AlphaCacheEntry&) const = default;
};

// One record of EMPFAC.DAT.
struct EmpiricalAlphaRecord {
  float TakeOff = 0;    // degrees
  float KiloVolts = 0;  // kV
  int16_t FitType = 0;  // 1 constant, 2 linear, 3 polynomial; 0 an empty entry
  std::string Emitter, Xray, Matrix;
  float Alpha1 = 0, Alpha2 = 0, Alpha3 = 0;
  std::string Comment;

  bool operator==(const EmpiricalAlphaRecord&) const = default;
};

// What the cached coefficients depend on besides the binary and its
// conditions: the models, the coefficient table and the fit; and whether
// the empirical alphas were read.
struct AlphaCacheBasis {
  ZAFSelections Models;
  int16_t MACTypeFlag = 0;
  Flag UseMACFlag = kFalse;
  EmpList EmpMACs;
  int16_t CorrectionFlag = 0;
  int16_t EmpiricalAlphaFlag = 0;  // 2: EMPFAC.DAT read at the reset

  bool operator==(const AlphaCacheBasis&) const = default;
};

struct AlphaFactorState {
  // By emitter line (1..MAXRAY), then (emitter atomic number, matrix
  // atomic number): an element measured on two lines has the alphas of
  // each.
  Array1<Matrix1<AlphaCacheEntry, MAXELM, MAXELM>, MAXRAY> AlphaCache;
  // The entry of the emitter's line xray ("ka" .. "mb"); another text is
  // "Subscript out of range".
  AlphaCacheEntry& Entry(const std::string& xray, int emitter, int matrix);
  // The conditions of the last complete calculation of a sample's binaries;
  // 0 after a reset.
  float AlphaCacheKiloVolts = 0;
  float AlphaCacheTakeOff = 0;
  // The engine's selections at the last reset; an engine with others makes
  // the next AFactorLoadFactors reset the cache.
  AlphaCacheBasis Basis;

  // The sample last prepared by AFactorLoadFactors (or read from an .AFA
  // file), by (emitter channel, matrix channel).
  Matrix1<float, MAXCHAN, MAXCHAN> ChannelAlpha1;
  Matrix1<float, MAXCHAN, MAXCHAN> ChannelAlpha2;
  Matrix1<float, MAXCHAN, MAXCHAN> ChannelAlpha3;

  // The two-channel binary built for each pair.
  SampleRecord AlphaWorkSample;

  Array1<EmpiricalAlphaRecord, MAXEMPFAC> EmpiricalAlphas;
};

// The program's alpha-factor state.
AlphaFactorState& AlphaFactors();

// Makes the cache current for the sample and copies its coefficients into
// ChannelAlpha1..3 (emitters 1..LastElm, matrix 1..LastChan), then applies
// the empirical alphas when EmpiricalAlphaFlag is 2. The cache is reset
// first when UpdateAlphaFactorsFlag is set or the engine's selections differ
// from the cache's. A sample under other conditions than the last complete
// calculation has its binaries calculated under the progress window, which
// Cancel stops ("Cancelled", titled AFactorCalculateFactor). A channel
// symbol outside the element table is refused.
void AFactorLoadFactors(ZAFEngine& engine, const SampleRecord& sample);

// Resets every cache entry to "", 1, 0, 0, the conditions to 0, records the
// engine's selections (when given) and clears UpdateAlphaFactorsFlag.
void AFactorInitFactors(const ZAFEngine* engine = nullptr);

// Reads EMPFAC.DAT (Files().EmpFACFileName) into EmpiricalAlphas: the
// entries are emptied, then filled with the file's records, at most 100.
// A missing file is the error "Empirical alpha-factor file " path " was not
// found"; an element or line symbol that is not known is "Bad element or
// x-ray symbol in " path " on line " n.
void AFactorReadEmpirical(ZAFLogSink& sink = ProgramLogSink());

// Emitter channel j in matrix channel i: the binary of the two (both
// directions when both are analysed). For (0, 0) every binary of the sample
// whose cache entries are not current, under the progress window (none
// when there is nothing to calculate); only a complete calculation records
// the sample's conditions.
void AFactorCalculateFactor(ZAFEngine& engine, int16_t j, int16_t i, const SampleRecord& sample);

// Builds the binary work sample of channels j and i, computes its k-ratios
// at the five compositions and fits them. Channels of the same element, or
// two without a line, have no binary.
void AFactorCalculateKFactors(ZAFEngine& engine, int16_t j, int16_t i, const SampleRecord& sample);

// The five-point results of a binary and its two elements.
struct AlphaBinary {
  // Element k of point p at 2p + k - 2; concentrations in weight percent.
  Array1<float, 10> conc;
  Array1<float, 10> krat;
  Array1<std::string, 2> symbols;
  Array1<std::string, 2> xrays;  // "" for an element without a line
  Array1<int16_t, 2> atomicNumbers;
  // The conditions of each element's channel, which its entry keeps.
  Array1<float, 2> kilovolts;
  Array1<float, 2> takeoffs;
};

// Fits the binary by the engine's CorrectionFlag and stores each element
// with a line (hydrogen and helium excepted) as emitter in the other. An
// element with fewer than two usable points gets the neutral 1, 0, 0.
void AFactorCalculateFitFactors(ZAFEngine& engine, const AlphaBinary& binary);

// Overrides ChannelAlpha1..3 with the EMPFAC.DAT records that apply to the
// sample: same take-off and kV, emitter an analysed channel with the same
// line, matrix one of its channels, fit type the CorrectionFlag.
void AFactorLoadEmpirical(ZAFEngine& engine, const SampleRecord& sample);

// UnkBetas of every analysed channel from WtPercents and TotalWeight.
void AFactorBeta(AnalysisRecord& analysis, const SampleRecord& sample);

// The beta factors of the standard at position stdindex of the run's list
// from its composition stdsample, stored for every channel of the sample
// it serves (StdAssignBetas, StdAssignPercents) and in the standard's
// columns (StdBetas, StdPercents, StdZbars).
void AFactorStd(ZAFEngine& engine, int16_t stdindex, AnalysisRecord& analysis,
                const SampleRecord& sample, SampleRecord& stdsample);

// Iterates data line `line` of the sample from its intensities to its
// composition in WtPercents, with the summary values of ZAFCalZbar. The
// sample's OxygenChannel must be set (ZAFGetOxygenChannel) and its channel
// alphas loaded by AFactorLoadFactors after its standards'. bad
// becomes True, with a log line and no error, for a bad unknown beta or an
// insufficient total.
void AFactorSmp(ZAFEngine& engine, int16_t line, float excessOxygen, View1<const float> intensities,
                Flag& bad, AnalysisRecord& analysis, const SampleRecord& sample);

// The debug listing of a standard's composition and betas.
void AFactorTypeStandard(const ZAFEngine& engine, const AnalysisRecord& analysis,
                         const SampleRecord& sample);

// Kept for the callers of the alpha-factor interface; does nothing.
void AfactorReturnSample(const SampleRecord& first, const SampleRecord& second);

}  // namespace orvane
