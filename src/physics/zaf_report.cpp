/*
 * Derives the totals and means of a composition and writes the engine's state to the log as text
 * tables. ZAFCalZbar changes only the AnalysisRecord it is given, while the print functions only
 * read the engine and so show what the last calculation left there. The pair tables share one loop
 * over measured emitters and matrix elements, and ZAFPrintStd reaches the coefficient table only
 * in verbose debugging. ChannelRows stands apart: it gathers complete rows first, so that wide
 * tables can be cut into blocks of columns.
 */
#include "physics/zaf_report.h"

#include <algorithm>
#include <cmath>

#include "common/checked.h"
#include "common/convert.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/model_names.h"
#include "common/numtext.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"

namespace orvane {

namespace {

constexpr int kOxygen = 8;
constexpr int kIron = 26;
constexpr int kColumnsPerBlock = 8;

// A number outside the element table gives an empty name, so a report row prints with a blank
// symbol instead of failing.
std::string Display(float z) {
  const int n = static_cast<int>(z);
  if (n < 1 || n > MAXELM) return "";
  return Tables().ElementSymbolsDisplay[n];
}

}  // namespace

// Hands back the new row's field list for the caller to fill; rows may differ in length, since Log
// measures them only when it prints.
std::vector<std::string>& ChannelRows::Add(const std::string& label) {
  m_rows.push_back({label, {}, false});
  return m_rows.back().fields;
}

void ChannelRows::Gap() { m_rows.push_back({"", {}, true}); }

// Prints every row for the first block of columns, then every row for the next. With 20 fields and
// blocks of 8, the passes start at columns 0, 8 and 16, the last holding 4. A row that has run out
// of fields still prints its label, and a gap prints a blank line in each block.
void ChannelRows::Log(ZAFLogSink& sink) const {
  std::size_t widest = 0;
  for (const Row& r : m_rows) widest = std::max(widest, r.fields.size());
  // The extended format puts all columns in one block. Its size must be at least 1: with no fields
  // at all a step of 0 would leave first at 0 and the loop would not end. The global Log is
  // qualified because this method hides it.
  const std::size_t block =
      IsSet(orvane::Log().ExtendedFormat) ? std::max<std::size_t>(widest, 1) : kColumnsPerBlock;
  // The test for 0 lets rows without fields print their labels once.
  for (std::size_t first = 0; first == 0 || first < widest; first += block) {
    if (first > 0) sink.Write("");
    for (const Row& r : m_rows) {
      if (r.gap) {
        sink.Write("");
        continue;
      }
      std::string text = r.label;
      for (std::size_t c = first; c < r.fields.size() && c < first + block; ++c)
        text += r.fields[c];
      sink.Write(text);
    }
  }
}

std::string ZAFElementLabel(const ZAFRecord& zaf, int i) {
  const int16_t code = zaf.XrayIndexes[i];
  const std::string symbol = Display(zaf.AtomicNumbers[i]);
  if (IsMeasuredLine(code)) return Text8(symbol + " " + Tables().XraySymbols[code]);
  // The three blanks stand in for the separator and the line symbol, which keeps the element in
  // the same column as in rows with a line.
  return Text8(symbol + "   ");
}

// Sums weights and atom amounts over the channels, adds the calculated oxygen in oxide mode, then
// forms the means. With an oxygen channel it adds calcoxygen to that channel's WtPercents in
// place, so a second call on the same record would add it again.
void ZAFCalZbar(const ZAFEngine& engine, float calcoxygen, AnalysisRecord& analysis,
                const SampleRecord& sample) {
  Trap("ZAFCalZbar", [&] {
    AnalysisRecord& a = analysis;
    a.TotalWeight = a.TotalOxygen = a.CalculatedOxygen = a.ExcessOxygen = 0;
    a.Zbar = a.AtomicWeight = a.OxygenFromHalogens = a.HalogenCorrectedOxygen = 0;

    const int n = sample.LastChan;
    Array1<double, MAXCHAN> atoms;  // atom amounts, weight percent / A
    double totalWeight = 0;
    double atomSum = 0;
    for (int i = 1; i <= n; ++i) {
      totalWeight += a.WtPercents[i];
      atoms[i] = Div(a.WtPercents[i], sample.AtomicWeights[i]);
      atomSum += atoms[i];
      a.AtomicNumbers[i] = sample.AtomicNumbers[i];
      a.AtomicWeights[i] = sample.AtomicWeights[i];
    }

    const bool oxideMode = sample.OxideOrElemental == 1;
    const double aOxygen = Tables().AtomicWeights[kOxygen];
    const bool oxygenChannel = sample.OxygenChannel > 0;
    double oxygenAtoms = 0;
    if (oxideMode) {
      a.CalculatedOxygen = a.TotalOxygen = calcoxygen;
      oxygenAtoms = Div(calcoxygen, aOxygen);
      if (oxygenChannel) {
        const int o = sample.OxygenChannel;
        // The channel's own oxygen is kept and the calculated part added: 2.0 in the channel and
        // 40.0 calculated give a TotalOxygen of 42.0 and, below, an ExcessOxygen of 2.0. The loop
        // has already counted the 2.0 in totalWeight, so only calcoxygen is added there.
        a.WtPercents[o] = ToSingle(static_cast<double>(a.WtPercents[o]) + calcoxygen);
        atoms[o] += oxygenAtoms;
        a.TotalOxygen = a.WtPercents[o];
      }
      totalWeight += calcoxygen;
      atomSum += oxygenAtoms;
    }
    a.TotalWeight = ToSingle(totalWeight);

    // Mean atomic number by mass fraction, mean atomic weight by atom
    // fraction.
    if (totalWeight != 0 && atomSum != 0) {
      // For MgO with 60.3 % Mg and 39.7 % O, zbar is 0.603 * 12 + 0.397 * 8 = 10.41. Both elements
      // have 2.48 atom amounts, so abar is the plain mean of 24.305 and 15.999, or 20.15. An empty
      // composition skips this and keeps the zeros set at the start.
      double zbar = 0;
      double abar = 0;
      for (int i = 1; i <= n; ++i) {
        zbar += static_cast<double>(a.AtomicNumbers[i]) * a.WtPercents[i] / totalWeight;
        abar += static_cast<double>(a.AtomicWeights[i]) * atoms[i] / atomSum;
      }
      // Without an oxygen channel the loop has not seen the calculated oxygen, so it joins the
      // means here; with one it is already in WtPercents and atoms, and adding it would count it
      // twice.
      if (oxideMode && !oxygenChannel) {
        zbar += kOxygen * static_cast<double>(calcoxygen) / totalWeight;
        abar += aOxygen * oxygenAtoms / atomSum;
      }
      a.Zbar = ToSingle(zbar);
      a.AtomicWeight = ToSingle(abar);
    }
    a.ExcessOxygen = a.TotalOxygen - a.CalculatedOxygen;

    a.OxygenFromHalogens =
        ConvertHalogensToOxygen(static_cast<int16_t>(n), sample.Symbol, a.WtPercents);
    // Under the halogen correction the oxygen of the cations has already
    // been reduced by the halogens' equivalent.
    a.HalogenCorrectedOxygen = IsSet(engine.Run.UseOxygenFromHalogensCorrection)
                                   ? a.TotalOxygen
                                   : a.TotalOxygen - a.OxygenFromHalogens;
    a.ChargeBalance = ConvertChargeBalance(static_cast<int16_t>(n), sample.AtomicWeights,
                                           a.WtPercents, sample.AtomicCharge);
    const int16_t iron =
        IPOS1(static_cast<int16_t>(n), Tables().ElementSymbols[kIron], sample.Symbol);
    // Without an iron channel FeCharge keeps the value it had, as it is not among the fields
    // cleared at the start.
    if (iron > 0) a.FeCharge = sample.AtomicCharge[iron];
  });
}

void ZAFPrintSmp(const ZAFEngine& engine) {
  Trap("ZAFPrintSmp", [&] {
    const ZAFRecord& zaf = engine.ZAFState;
    ZAFLogSink& log = engine.Log();
    const FormatConstants& f = Formats();
    log.Write("");
    log.Write("SAMPLE: " + NumText(zaf.Number) + ", ITERATIONS: " + NumText(zaf.Iterations));
    log.Write(" ELEMENT K-VALUE ELEMWT% OXIDWT% ATOMIC% KILOVOL");

    const int m = zaf.MatrixElementCount;
    double atomSum = 0;
    // The sum runs over the whole matrix, including elements without a measured line, so that the
    // atomic percents of all rows add up to 100.
    for (int i = 1; i <= m; ++i) atomSum += Div(zaf.Concentrations[i], zaf.AtomicWeights[i]);
    for (int i = 1; i <= m; ++i) {
      const double c = zaf.Concentrations[i];
      const double atomic = atomSum > 0 ? Div(c, zaf.AtomicWeights[i]) * 100.0 / atomSum : 0.0;
      // Concentrations are mass fractions and OxideFactors the oxygen mass added per mass of
      // element: for Mg as MgO, 60.3 * (1 + 0.658) is about 100.
      const double oxide = 100.0 * c * (1.0 + zaf.OxideFactors[i]);
      const int16_t code = zaf.XrayIndexes[i];
      std::string row = ZAFElementLabel(zaf, i);
      // The order of these tests matters: measured oxygen is caught here and gets a full row.
      // Below, the oxygen appended as last matrix element leaves the oxide column blank, other
      // unmeasured oxygen shows dashes, and the remaining elements lack only the k-value and
      // voltage.
      if (IsMeasuredLine(code)) {
        row += Num8(zaf.KRatios[i], f.Fmt8d5) + Num8(100.0 * c, f.Fmt8d3) + Num8(oxide, f.Fmt8d3) +
               Num8(atomic, f.Fmt8d3) + Num8(zaf.KiloVolts[i], f.Fmt8d1);
      } else if (code == kLineOxygen && i == m) {
        row += f.Blank8 + Num8(100.0 * c, f.Fmt8d3) + f.Blank8 + Num8(atomic, f.Fmt8d3);
      } else if (static_cast<int>(zaf.AtomicNumbers[i]) == kOxygen) {
        row += f.Blank8 + Num8(100.0 * c, f.Fmt8d3) + Text8("-----") + Num8(atomic, f.Fmt8d3);
      } else {
        row +=
            f.Blank8 + Num8(100.0 * c, f.Fmt8d3) + Num8(oxide, f.Fmt8d3) + Num8(atomic, f.Fmt8d3);
      }
      log.Write(row);
    }
    const double total = 100.0 * zaf.Total;
    // One total serves both weight columns; the atomic total is printed as a constant because
    // those percents are scaled to 100.
    log.Write("   TOTAL: " + f.Blank6 + Num8(total, f.Fmt8d3) + Num8(total, f.Fmt8d3) +
              Num8(100.0, f.Fmt8d3));

    log.Write("");
    log.Write(" ELEMENT  ABSCOR  FLUCOR  ZEDCOR  ZAFCOR STP-POW BKS-COR ");
    for (int i = 1; i <= zaf.ElementCount; ++i) {
      if (!IsMeasuredLine(zaf.XrayIndexes[i])) continue;
      // ABSCOR is the sample's 1 / f(chi) over that of the pure element. With 1.2 here, a
      // fluorescence ratio of 0.05 and a ZEDCOR of 0.98, FLUCOR prints 0.9524 and ZAFCOR 1.2 *
      // 0.98 / 1.05 = 1.12.
      const double abs = Div(zaf.SampleAbsorptionFactors[i], zaf.PureAbsorptionFactors[i]);
      const double onePlusF = 1.0 + zaf.FluorescenceRatios[i];
      const double zed = zaf.AtomicNumberCorrections[i];
      log.Write(ZAFElementLabel(zaf, i) + Num8(abs, f.Fmt8d4) + Num8(Div(1.0, onePlusF), f.Fmt8d4) +
                Num8(zed, f.Fmt8d4) + Num8(Div(abs * zed, onePlusF), f.Fmt8d4) +
                Num8(zaf.StoppingPowerCorrections[i], f.Fmt8d4) +
                Num8(zaf.BackscatterCorrections[i], f.Fmt8d4));
    }
  });
}

// Writes nothing unless the sink is in debug mode. The factors are those of each emitter in its
// pure element, hence the diagonal entries (i, i) of the backscatter and stopping power matrices.
void ZAFPrintStd(const ZAFEngine& engine) {
  Trap("ZAFPrintStd", [&] {
    ZAFLogSink& log = engine.Log();
    if (!log.DebugMode()) return;
    if (log.VerboseDebugMode()) ZAFPrintMAC2(engine);
    const ZAFRecord& zaf = engine.ZAFState;
    const FormatConstants& f = Formats();
    log.Write("");
    log.Write(" ELEMENT  ABSFAC  ZEDFAC  FINFAC STP-POW BKS-COR ");
    for (int i = 1; i <= zaf.ElementCount; ++i) {
      if (!IsMeasuredLine(zaf.XrayIndexes[i])) continue;
      const double abs = zaf.PureAbsorptionFactors[i];
      const double zed = Div(zaf.BackscatterFactors(i, i), zaf.StoppingPowers(i, i));
      log.Write(ZAFElementLabel(zaf, i) + Num8(abs, f.Fmt8d4) + Num8(zed, f.Fmt8d4) +
                Num8(abs * zed, f.Fmt8d4) + Num8(zaf.StoppingPowers(i, i), f.Fmt8d4) +
                Num8(zaf.BackscatterFactors(i, i), f.Fmt8d4));
    }
  });
}

namespace {

void LogPairHeader(ZAFLogSink& log, const char* value) {
  log.Write("");
  log.Write(Text8("Z-LINE") + Text8("X-RAY") + Text8("Z-ABSOR") + Text8(value));
}

// Indexes the symbol table with the emitter's line code unchecked, so i must have a measured line;
// ForEachPair passes no others.
std::string PairLabels(const ZAFRecord& zaf, int i, int j) {
  return Text8(Display(zaf.AtomicNumbers[i])) + Text8(Tables().XraySymbols[zaf.XrayIndexes[i]]) +
         Text8(Display(zaf.AtomicNumbers[j]));
}

// Every (measured emitter, matrix element) pair of the state.
template <class Body>
void ForEachPair(const ZAFRecord& zaf, Body&& body) {
  for (int i = 1; i <= zaf.ElementCount; ++i) {
    if (!IsMeasuredLine(zaf.XrayIndexes[i])) continue;
    for (int j = 1; j <= zaf.MatrixElementCount; ++j) body(i, j);
  }
}

int16_t AtomicNumberOf(const ZAFRecord& zaf, int i) {
  return ToInt16(std::trunc(static_cast<double>(zaf.AtomicNumbers[i])));
}

}  // namespace

// Writes two tables. The first shows the coefficients in use, which already contain empirical
// values where ZAFLoadMac preferred them; the second lists the run's empirical entries for the
// same pairs whether or not UseMACFlag is set.
void ZAFPrintMAC2(const ZAFEngine& engine) {
  Trap("ZAFPrintMAC2", [&] {
    const ZAFRecord& zaf = engine.ZAFState;
    ZAFLogSink& log = engine.Log();
    const FormatConstants& f = Formats();
    log.Write("");
    log.Write("Current Mass Absorption Coefficients From:");
    log.Write(MACTableNames[engine.Run.MACTypeFlag]);
    LogPairHeader(log, "MAC");
    ForEachPair(zaf, [&](int i, int j) {
      log.Write(PairLabels(zaf, i, j) + "  " + FormatNumber(zaf.MACs(i, j), f.FmtExp4));
    });

    log.Write("");
    log.Write("Empirical Mass Absorption Coefficients From:");
    log.Write(engine.Run.ProgramPath + kEmpMACFileName);
    LogPairHeader(log, "MAC");
    ForEachPair(zaf, [&](int i, int j) {
      float value = 0;
      std::string comment;
      EmpFind(kEmpMAC, engine.Run.EmpMACs, AtomicNumberOf(zaf, i), zaf.XrayIndexes[i],
              AtomicNumberOf(zaf, j), value, comment);
      // value stays 0 when the list has no entry for the pair, so such pairs are left out.
      if (value > 0)
        log.Write(PairLabels(zaf, i, j) + "  " + FormatNumber(value, f.FmtExp4) + "    " + comment);
    });
  });
}

void ZAFPrintMAC(const ZAFEngine& engine) { ZAFPrintMAC2(engine); }

void ZAFPrintAPF2(const ZAFEngine& engine) {
  Trap("ZAFPrintAPF2", [&] {
    const ZAFRecord& zaf = engine.ZAFState;
    ZAFLogSink& log = engine.Log();
    const FormatConstants& f = Formats();
    log.Write("");
    log.Write("Empirical Area peak Factors From:");
    log.Write(engine.Run.ProgramPath + kEmpAPFFileName);
    LogPairHeader(log, "APF");
    ForEachPair(zaf, [&](int i, int j) {
      // The search starts from 1, the factor that changes nothing, and only pairs with another
      // value are printed; an entry of exactly 1 is therefore not listed.
      float value = 1;
      std::string comment;
      EmpFind(kEmpAPF, engine.Run.EmpAPFs, AtomicNumberOf(zaf, i), zaf.XrayIndexes[i],
              AtomicNumberOf(zaf, j), value, comment);
      if (value != 1)
        log.Write(PairLabels(zaf, i, j) + "  " + Num8(value, f.Fmt8d4) + "    " + comment);
    });
  });
}

void ZAFPrintAPF(const ZAFEngine& engine) { ZAFPrintAPF2(engine); }

}  // namespace orvane
