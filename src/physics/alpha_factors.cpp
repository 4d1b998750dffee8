// The alpha-factor cache: the binaries of a sample, their fits, and the
// empirical alphas of EMPFAC.DAT.
#include "physics/alpha_factors.h"

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/least.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/ui.h"
#include "physics/element_data.h"
#include "physics/zaf_engine.h"
#include "startup/free_format.h"
#include "startup/program_files.h"
#include "startup/startup.h"

namespace orvane {

// Keeps one process-wide cache of alpha coefficients, indexed by x-ray line, emitter and matrix
// element, and fills a sample's channel-by-channel alpha matrices from it. AFactorLoadFactors
// drives the work: it empties the cache when the settings behind it have changed, has the stale
// binaries calculated, copies the coefficients out and lays the empirical ones over them. For each
// binary AFactorCalculateKFactors builds a two-channel sample and runs the ZAF engine on it, then
// AFactorCalculateFitFactors turns the k-ratios into alphas, fits them and stores the result. All
// steps share the one static state, including its work sample, which each binary overwrites.
AlphaFactorState& AlphaFactors() {
  static AlphaFactorState state;
  return state;
}

// The returned reference points into the cache itself, so assigning to it stores an entry. An
// empty or unknown x-ray raises an error, which is why callers test EmitsLine first.
AlphaCacheEntry& AlphaFactorState::Entry(const std::string& xray, int emitter, int matrix) {
  const int16_t line = IPOS1(MAXRAY, xray, Tables().XraySymbols);
  if (line == 0) RunTimeError(kSubscriptOutOfRange);
  return AlphaCache[line](emitter, matrix);
}

namespace {

// The atomic number of a channel's element; a symbol outside the element
// table cannot index the cache.
int16_t ChannelZ(const SampleRecord& sample, int chan, const char* procedure) {
  const int16_t z = ElementSymbolIndex(sample.Symbol[chan]);
  if (z == 0) Fail(procedure, "Element " + sample.Symbol[chan] + " is not a legal element symbol");
  return z;
}

// The beam energy and take-off under which a channel's line is measured:
// its own when the conditions differ by channel, else the sample's.
struct Conditions {
  float kilovolts = 0;
  float takeoff = 0;
};
Conditions ChannelConditions(const SampleRecord& sample, int chan) {
  Conditions c;
  // A channel value of 0 means "not set", and each condition falls back on its own: in a sample at
  // 15 kV, a channel holding 20 is taken at 20 and a channel holding 0 at 15.
  c.kilovolts = sample.KiloVoltsArray[chan] != 0 ? sample.KiloVoltsArray[chan] : sample.KiloVolts;
  c.takeoff = sample.TakeOffArray[chan] != 0 ? sample.TakeOffArray[chan] : sample.TakeOff;
  return c;
}

// Whether the entry holds the coefficients of this line under these
// conditions.
bool Current(const AlphaCacheEntry& entry, const std::string& xray, const Conditions& c) {
  // The conditions are compared exactly, with no tolerance, so even a small change of voltage or
  // take-off makes the entry stale.
  return entry.Xray == xray && entry.KiloVolts == c.kilovolts && entry.TakeOff == c.takeoff;
}

// Gathers the settings that the cached coefficients depend on. AFactorLoadFactors compares the
// result with the stored basis, and a difference in one of these settings empties the whole cache.
AlphaCacheBasis BasisOf(const ZAFEngine& engine) {
  AlphaCacheBasis b;
  b.Models = engine.Models;
  b.MACTypeFlag = engine.Run.MACTypeFlag;
  b.UseMACFlag = engine.Run.UseMACFlag;
  // The empirical MACs count only while they are in use, so editing that table with the flag off
  // does not discard the cache.
  if (IsSet(b.UseMACFlag)) b.EmpMACs = engine.Run.EmpMACs;
  b.CorrectionFlag = engine.Run.CorrectionFlag;
  // Values other than 2 are folded into 0, so a change between, say, 0 and 1 does not look like a
  // new basis.
  b.EmpiricalAlphaFlag = engine.Run.EmpiricalAlphaFlag == 2 ? 2 : 0;
  return b;
}

// Whether channel c is analysed and emits a line here. Hydrogen and helium
// emit none: their analysed channels come out of the element data with an
// empty x-ray and take part in the binaries only as matrix elements.
bool EmitsLine(const SampleRecord& sample, int c) {
  return c <= sample.LastElm && IPOS1(MAXRAY, sample.Xray[c], Tables().XraySymbols) != 0;
}

// Whether the binary of channels j and i would replace an entry of the
// cache that is not current.
bool PairNeeded(AlphaFactorState& st, const SampleRecord& sample, const Array1<int16_t, MAXCHAN>& z,
                int j, int i) {
  if (z[j] == z[i]) return false;
  const auto stale = [&](int e, int m) {
    // EmitsLine has to come first: Entry raises an error for a channel with an empty x-ray.
    return EmitsLine(sample, e) && !Current(st.Entry(sample.Xray[e], z[e], z[m]), sample.Xray[e],
                                            ChannelConditions(sample, e));
  };
  // One calculation of the binary serves both directions, so a single stale direction is enough to
  // ask for it.
  return stale(j, i) || stale(i, j);
}

const char* FitTitle(int16_t correctionFlag) {
  switch (correctionFlag) {
    case 1:
      return "                  CONSTANT";
    case 2:
      return "                   LINEAR";
    default:
      return "                 NON-LINEAR";
  }
}

}  // namespace

// Empties the cache and records the settings it will be filled under. Without an engine the notes
// go to the program's log and the basis is the default one, so the next load empties the cache
// again if its engine's basis differs.
void AFactorInitFactors(const ZAFEngine* engine) {
  Trap("AFactorInitFactors", [&] {
    ZAFLogSink& log = engine ? engine->Log() : ProgramLogSink();
    ZAFNote(log, [] { return std::string("Initializing alpha-factors..."); });
    AlphaFactorState& st = AlphaFactors();
    // Zero conditions differ from those of a sample with a real voltage and take-off, which makes
    // the next load run the full calculation.
    st.AlphaCacheKiloVolts = 0;
    st.AlphaCacheTakeOff = 0;
    for (auto& line : st.AlphaCache) line.Fill(AlphaCacheEntry{});
    st.Basis = engine ? BasisOf(*engine) : AlphaCacheBasis{};
    // Cleared here because AFactorLoadFactors would otherwise empty the cache on each call.
    Startup().UpdateAlphaFactorsFlag = kFalse;
  });
}

void AFactorReadEmpirical(ZAFLogSink& sink) {
  Trap("AFactorReadEmpirical", [&] {
    AlphaFactorState& st = AlphaFactors();
    // The old records go before the file is looked for, so after a missing file or a bad record
    // the table is empty rather than left over from an earlier read.
    for (int n = 1; n <= MAXEMPFAC; ++n) st.EmpiricalAlphas[n] = EmpiricalAlphaRecord{};
    const std::string path = Files().EmpFACFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      Fail("AFactorReadEmpirical", "Empirical alpha-factor file " + path + " was not found");
    ZAFNote(sink, [&] { return "Reading file " + path + "..."; });

    // Read whole before any entry is filled, so a bad record leaves none.
    Array1<EmpiricalAlphaRecord, MAXEMPFAC> records;
    FreeFormatReader file = FreeFormatReader::Open(path);
    const ElementTables& t = Tables();
    // Records beyond MAXEMPFAC are not read, and a shorter file leaves the remaining records at
    // their defaults.
    for (int n = 1; n <= MAXEMPFAC && !file.AtEnd(); ++n) {
      file.SetLine(n);
      EmpiricalAlphaRecord& r = records[n];
      // The reads follow the order of the fields in the file, so they cannot be rearranged.
      r.TakeOff = file.ReadSingle();
      r.KiloVolts = file.ReadSingle();
      r.FitType = file.ReadInt16();
      r.Emitter = file.ReadString();
      r.Xray = file.ReadString();
      r.Matrix = file.ReadString();
      r.Alpha1 = file.ReadSingle();
      r.Alpha2 = file.ReadSingle();
      r.Alpha3 = file.ReadSingle();
      r.Comment = file.ReadString();
      if (ElementSymbolIndex(r.Emitter) == 0 ||
          IPOS1(MAXRAY, r.Xray, t.XraySymbols) == 0 ||
          ElementSymbolIndex(r.Matrix) == 0)
        Fail("AFactorReadEmpirical",
             "Bad element or x-ray symbol in " + path + OnLineText(static_cast<int>(n)));
    }
    st.EmpiricalAlphas = std::move(records);
  });
}

void AFactorLoadFactors(ZAFEngine& engine, const SampleRecord& sample) {
  Trap("AFactorLoadFactors", [&] {
    AlphaFactorState& st = AlphaFactors();
    // The basis must be compared before anything is calculated, since a cache entry records only
    // its line, voltage and take-off, not the models or MACs it came from.
    if (IsSet(Startup().UpdateAlphaFactorsFlag) || !(st.Basis == BasisOf(engine))) {
      AFactorInitFactors(&engine);
      // The file is read again only when the cache has been emptied. Switching the empirical
      // alphas on changes the basis, so it leads here too.
      if (engine.Run.EmpiricalAlphaFlag == 2) AFactorReadEmpirical(engine.Log());
    }

    Array1<int16_t, MAXCHAN> z;
    for (int c = 1; c <= sample.LastChan; ++c) z[c] = ChannelZ(sample, c, "AFactorLoadFactors");

    // Only the sample's own conditions are compared here; channels with conditions of their own
    // are caught entry by entry in the loop below.
    if (st.AlphaCacheKiloVolts != sample.KiloVolts || st.AlphaCacheTakeOff != sample.TakeOff)
      AFactorCalculateFactor(engine, 0, 0, sample);

    // Entries the full calculation could not fill (a binary it was not
    // asked for) are computed one by one.
    for (int16_t j = 1; j <= sample.LastElm; ++j)
      for (int16_t i = 1; i <= sample.LastChan; ++i)
        if (EmitsLine(sample, j) && z[j] != z[i] &&
            !Current(st.Entry(sample.Xray[j], z[j], z[i]), sample.Xray[j],
                     ChannelConditions(sample, j)))
          AFactorCalculateFactor(engine, j, i, sample);

    // Pairs of the same element read an entry that no calculation in these functions writes, so it
    // keeps the values set when the cache was emptied.
    for (int j = 1; j <= sample.LastElm; ++j)
      for (int i = 1; i <= sample.LastChan; ++i) {
        if (!EmitsLine(sample, j)) {
          st.ChannelAlpha1(j, i) = st.ChannelAlpha2(j, i) = st.ChannelAlpha3(j, i) = 0;
          continue;
        }
        const AlphaCacheEntry& e = st.Entry(sample.Xray[j], z[j], z[i]);
        st.ChannelAlpha1(j, i) = e.Alpha1;
        st.ChannelAlpha2(j, i) = e.Alpha2;
        st.ChannelAlpha3(j, i) = e.Alpha3;
      }

    // This must follow the copy above, which would otherwise overwrite the empirical values.
    if (engine.Run.EmpiricalAlphaFlag == 2) AFactorLoadEmpirical(engine, sample);
  });
}

void AFactorCalculateFactor(ZAFEngine& engine, int16_t j, int16_t i, const SampleRecord& sample) {
  Trap("AFactorCalculateFactor", [&] {
    // Channels 0, 0 ask for all binaries of the sample; other values ask for that one pair, whose
    // range AFactorCalculateKFactors checks.
    if (j != 0 || i != 0) {
      AFactorCalculateKFactors(engine, j, i, sample);
      return;
    }

    AlphaFactorState& st = AlphaFactors();
    Array1<int16_t, MAXCHAN> z;
    for (int c = 1; c <= sample.LastChan; ++c) z[c] = ChannelZ(sample, c, "AFactorCalculateFactor");
    // Each unordered pair once, the matrix after the emitter; a pair whose
    // entries are all current is not calculated again.
    std::vector<std::pair<int16_t, int16_t>> pairs;
    // With LastElm 2 and LastChan 3 the candidates are (1,2), (1,3) and (2,3). Two channels that
    // are both beyond LastElm are never paired, as neither is analysed.
    for (int16_t e = 1; e <= sample.LastElm; ++e)
      for (int16_t m = static_cast<int16_t>(e + 1); m <= sample.LastChan; ++m)
        if (PairNeeded(st, sample, z, e, m)) pairs.emplace_back(e, m);
    const auto count = static_cast<int32_t>(pairs.size());
    ZAFNote(engine.Log(),
            [&] { return "Number of alpha-factor binaries to be calculated = " + NumText(count); });

    if (!pairs.empty()) {
      const ProgressScope window(ProgressWindow::Status, "");
      UI().Yield();
      const std::string& five = Formats().FmtText5;
      const std::string of = " of " + FormatText(NumTextPlain(count), five) + "...";
      int32_t n = 0;
      for (const auto& [e, m] : pairs) {
        ++n;
        UI().ProgressText(ProgressWindow::Status, "Calculating alpha-factor binary " +
                                                      FormatText(NumTextPlain(n), five) + of);
        // Yielding lets the event loop run, so that a cancel request can be seen by the next line.
        // Binaries finished before a cancel stay in the cache and are not calculated again while
        // they remain current.
        UI().Yield();
        if (IsSet(Status().StatusCancelFlag)) Cancelled("AFactorCalculateFactor");
        AFactorCalculateKFactors(engine, e, m, sample);
      }
    }
    // Only a complete calculation records the conditions.
    st.AlphaCacheKiloVolts = sample.KiloVolts;
    st.AlphaCacheTakeOff = sample.TakeOff;
  });
}

void AFactorCalculateKFactors(ZAFEngine& engine, int16_t j, int16_t i, const SampleRecord& sample) {
  Trap("AFactorCalculateKFactors", [&] {
    if (j < 1 || j > sample.LastChan || i < 1 || i > sample.LastChan)
      RunTimeError(kSubscriptOutOfRange);
    // An element has no binary with itself, nor two elements without a line.
    if (ChannelZ(sample, j, "AFactorCalculateKFactors") ==
        ChannelZ(sample, i, "AFactorCalculateKFactors"))
      return;
    const bool jLine = EmitsLine(sample, j);
    const bool iLine = EmitsLine(sample, i);
    if (!jLine && !iLine) return;

    const std::string& two = Formats().FmtText2;
    ZAFNote(engine.Log(), [&] {
      return "Calculating alpha-factor binary " + FormatText(sample.Symbol[j], two) + " " +
             sample.Xray[j] + " in " + FormatText(sample.Symbol[i], two);
    });

    // The binary keeps everything of the sample (conditions, options) and
    // each of its two channels everything of the channel it stands for.
    AlphaFactorState& st = AlphaFactors();
    SampleRecord& w = st.AlphaWorkSample;
    w = sample;
    // The analysed channel must come first, because LastElm is 1 when only one of the two has a
    // line. For hydrogen as j and oxygen as i, oxygen becomes channel 1.
    const int16_t first = jLine ? j : i;
    const int16_t second = jLine ? i : j;
    // Both copies are taken from sample, not from w, whose channel 1 no longer holds its original
    // content after the first copy.
    SampleCopyChannel(sample, first, w, 1);
    SampleCopyChannel(sample, second, w, 2);
    w.LastChan = 2;
    w.LastElm = jLine && iLine ? 2 : 1;
    w.OxideOrElemental = 2;

    ElementGetData(w, engine.DataFiles.get());
    ZAFSetZAF(engine, w);
    AlphaBinary b;
    Array1<std::string, 10> elsyms, xrsyms;
    Array1<int16_t, 10> atomic;
    ZAFAFactor(engine, b.conc, b.krat, elsyms, xrsyms, atomic, w);

    // Each element is stored under the conditions of its own channel.
    const int16_t channels[] = {first, second};
    for (int k = 1; k <= 2; ++k) {
      const Conditions c = ChannelConditions(sample, channels[k - 1]);
      b.symbols[k] = elsyms[k];
      // A blank x-ray marks the element as matrix only, and the fit then skips it.
      b.xrays[k] = k <= w.LastElm ? xrsyms[k] : "";
      b.atomicNumbers[k] = atomic[k];
      b.kilovolts[k] = c.kilovolts;
      b.takeoffs[k] = c.takeoff;
    }
    AFactorCalculateFitFactors(engine, b);
  });
}

void AFactorCalculateFitFactors(ZAFEngine& engine, const AlphaBinary& binary) {
  Trap("AFactorCalculateFitFactors", [&] {
    const int16_t method = engine.Run.CorrectionFlag;
    if (!AFactorMethod(method))
      Warn("AFactorCalculateFitFactors",
           "Correction method " + NumText(method) + " does not use alpha factors");
    ZAFLogSink& log = engine.Log();
    const bool debug = log.DebugMode();
    if (debug) {
      log.Write("");
      log.Write(FitTitle(method));
      log.Write("Xray Matrix  Alpha1  Alpha2  Alpha3 %MaxDev");
    }

    AlphaFactorState& st = AlphaFactors();
    const FormatConstants& f = Formats();
    for (int k = 1; k <= 2; ++k) {
      const std::string& symbol = binary.symbols[k];
      if (SameText(symbol, "h") || SameText(symbol, "he") || Trim(binary.xrays[k]).empty())
        continue;
      // The partner of 1 is 2 and the partner of 2 is 1.
      const int other = 3 - k;

      // The hyperbola's alpha at each point, against the matrix fraction.
      Array1<float, 5> matrix, alpha;
      int16_t kept = 0;
      for (int p = 1; p <= 5; ++p) {
        // The two elements' points are interleaved: k = 1 takes 1, 3, 5, 7, 9 and k = 2 takes 2,
        // 4, 6, 8, 10.
        const int at = 2 * p + k - 2;
        const float c = ToSingle(Div(binary.conc[at], 100.0));
        const float kr = binary.krat[at];
        // Written as a negation so that a k-ratio that is not a number is skipped along with zero
        // and negative ones.
        if (!(kr > 0)) continue;
        // Solves C/K = alpha + (1 - alpha) C for alpha. With C = 0.5 and K = 0.4 this gives (1.25
        // - 0.5) / 0.5 = 1.5.
        const float a = ToSingle(Div(Div(c, kr) - c, 1.0 - c));
        // Only positive alphas are kept, packed without gaps; the deviation below divides by them.
        if (a > 0) {
          ++kept;
          matrix[kept] = ToSingle(1.0 - c);
          alpha[kept] = a;
        }
        if (debug)
          log.Write("P=" + NumTextPlain(static_cast<int32_t>(p)) + ", Pt#" +
                    NumTextPlain(static_cast<int32_t>(kept)) + ", C=" + NumTextPlain(c) +
                    ", K=" + NumTextPlain(kr) + ", Alpha=" + NumTextPlain(a));
      }

      AlphaCacheEntry entry;
      entry.Xray = binary.xrays[k];
      entry.KiloVolts = binary.kilovolts[k];
      entry.TakeOff = binary.takeoffs[k];
      // Only the finished entry is assigned to this reference, so an error during the fit leaves
      // the cached one as it was.
      AlphaCacheEntry& slot =
          st.Entry(binary.xrays[k], binary.atomicNumbers[k], binary.atomicNumbers[other]);
      if (kept < 2) {
        // Nothing to fit: the neutral coefficients, known for these
        // conditions so that they are not calculated again.
        slot = entry;
        continue;
      }

      // The constant method also fits a straight line, from which its single value is then taken.
      int16_t order = method == 3 ? 2 : 1;
      Array1<float, 3> fit;
      LeastSquares(order, kept, View1<const float>(&matrix[1], kept),
                   View1<const float>(&alpha[1], kept), fit);
      if (method == 1) {
        // The constant is the line's value at a fraction of one half.
        entry.Alpha1 = ToSingle(fit[1] + 0.5 * fit[2]);
        entry.Alpha2 = entry.Alpha3 = 0;
      } else {
        entry.Alpha1 = fit[1];
        entry.Alpha2 = fit[2];
        entry.Alpha3 = method == 3 ? fit[3] : 0.0f;
      }

      double deviation = 0;
      for (int p = 1; p <= kept; ++p) {
        const double x = matrix[p];
        const double value = entry.Alpha1 + entry.Alpha2 * x + entry.Alpha3 * x * x;
        // The deviation is a percentage of the point's own alpha: 1.25 against a fitted 1.2 gives
        // 4. It is only reported, and a poor fit is stored all the same.
        const double d = 100.0 * std::fabs(alpha[p] - value) / alpha[p];
        if (d > deviation) deviation = d;
      }
      if (debug) {
        const std::string& e8 = f.Fmt8d4;
        log.Write(symbol + " " + binary.xrays[k] + "  " + binary.symbols[other] + "  " +
                  Text8(FormatNumber(entry.Alpha1, e8)) + Text8(FormatNumber(entry.Alpha2, e8)) +
                  Text8(FormatNumber(entry.Alpha3, e8)) +
                  Text8(FormatNumber(ToSingle(deviation), f.Fmt8d2)));
      }
      slot = entry;
    }
  });
}

void AFactorLoadEmpirical(ZAFEngine& engine, const SampleRecord& sample) {
  Trap("AFactorLoadEmpirical", [&] {
    ZAFLogSink& log = engine.Log();
    ZAFNote(log, [] { return std::string("Loading Empirical Alpha-Factors..."); });
    AlphaFactorState& st = AlphaFactors();
    for (const EmpiricalAlphaRecord& r : st.EmpiricalAlphas) {
      // The second test keeps records of type 0 out even when the correction flag is 0 as well.
      if (r.FitType != engine.Run.CorrectionFlag || r.FitType == 0) continue;
      // The sample's conditions are compared here, not those a channel may have of its own.
      if (r.TakeOff != sample.TakeOff || r.KiloVolts != sample.KiloVolts) continue;
      const int16_t e = IPOS7(1, r.Emitter, r.Xray, sample);
      const int16_t m = IPOS1(sample.LastChan, r.Matrix, sample.Symbol);
      // A record whose emitter line or matrix element is not in the sample is passed over without
      // an error.
      if (e == 0 || m == 0) continue;
      // Records are applied in file order, so the last of several matching records for a pair
      // stands.
      st.ChannelAlpha1(e, m) = r.Alpha1;
      // Coefficients beyond the record's fit type are zeroed, which also clears the calculated
      // values already in the matrix.
      st.ChannelAlpha2(e, m) = r.FitType >= 2 ? r.Alpha2 : 0.0f;
      st.ChannelAlpha3(e, m) = r.FitType == 3 ? r.Alpha3 : 0.0f;
      if (log.DebugMode())
        log.Write("Loading empirical alpha for " + sample.Symbol[e] + " " + sample.Xray[e] +
                  " in " + sample.Symbol[m] + NumText(st.ChannelAlpha1(e, m)) +
                  NumText(st.ChannelAlpha2(e, m)) + NumText(st.ChannelAlpha3(e, m)));
    }
  });
}

void AfactorReturnSample(const SampleRecord& first, const SampleRecord& second) {
  (void)first;
  (void)second;
}

}  // namespace orvane
