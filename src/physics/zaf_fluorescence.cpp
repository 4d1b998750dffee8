// Characteristic fluorescence after Reed (1965).
#include "physics/zaf_fluorescence.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/numtext.h"

namespace orvane {

namespace {

// The exciting lines: Ka, La and Ma. Beta lines never excite.
constexpr std::array<int16_t, 3> kExcitingLines = {kLineKa, kLineLa, kLineMa};

// Reed (1965): the fluorescent intensity grows as u^1.67, u = (Uk - 1) / (U0 - 1)
double reedPower(double u, double, double) { return Pow(u, 1.67); }

// Armstrong's piecewise fit of the same dependence
double jtaPower(double u, double, double) {
  return u < 2.0 / 3.0 ? Pow(u, 1.59) : 1.87 * Pow(u, 3.19);
}

// Reed's integrated form: the ratio of U ln U - U + 1 for the exciting edge
// and the analysed line
double reedIntegrated(double, double uk, double u0) {
  return Div(uk * Log(uk) - uk + 1.0, u0 * Log(u0) - u0 + 1.0);
}

constexpr std::array<FluModel, 4> kFluModels{{
    {1, "Reed (1965) with M lines; Armstrong's intensity fit", true, jtaPower},
    {2, "Reed (1965), K and L lines only", false, reedPower},
    {3, "Reed (1965) with M lines", true, reedPower},
    {4, "Reed (1965) with M lines and Reed's integrated intensity", true, reedIntegrated},
}};
static_assert(CodesInOrder<FluModel>(kFluModels));

// Relative weight of an excitation (analysed line by exciting line): the
// ratio of the shells' ionisation by the exciting radiation.
double lineWeight(int analysed, int exciting) {
  static constexpr double kWeights[3][3] = {{1.0, 4.2, 3.0}, {0.24, 1.0, 18.0}, {0.02, 0.02, 1.0}};
  return kWeights[(analysed - 1) / 2][(exciting - 1) / 2];
}

// The edge that emits each exciting line: K, L3, M5.
int excitingEdge(int line) { return EdgeOfLine(line); }

// Energy window above the analysed edge within which a line excites it, keV
double window(int line) { return line == kLineKa ? 5.0 : 3.5; }

// (r - 1) / r of the analysed edge
double jumpFactor(int line, double z) {
  if (line == kLineKa) return 1.11728 - 0.07368 * Log(z);
  if (line == kLineLa) return 0.95478 - 0.00259 * z;
  return 0.5;
}

// The set-up's part of the Lenard sigma of an analysed line at E0 and Ec.
double sigmaFactor(double e0, double ec) { return Div(333000.0, Pow(e0, 1.65) - Pow(ec, 1.65)); }

// The model's intensity factor of an excitation, from the overvoltages of
// the exciting edge (uk) and of the analysed line (u0).
double intensityFactor(const FluModel& model, double uk, double u0) {
  const double u = Div(uk - 1.0, u0 - 1.0);
  return model.intensityFactor(u, uk, u0);
}

double weightRatio(const ZAFRecord& s, int j, int k) {
  return Div(s.AtomicWeights[j], s.AtomicWeights[k]);
}

// The value kept for the set-up in force, else value() now, kept for the
// passes after this one; a value() that fails keeps nothing.
template <class Fn>
double KeptOr(ZAFSetUpValue& kept, uint64_t setUp, Fn value) {
  if (kept.setUp != setUp) {
    kept.value = value();
    kept.setUp = setUp;
  }
  return kept.value;
}

std::string symbolOf(const ZAFRecord& s, int i) {
  return FormatText(Tables().ElementSymbolsDisplay[static_cast<int>(s.AtomicNumbers[i])], "@@");
}
std::string lineOf(int line) { return FormatText(Tables().XraySymbols[line], "@@"); }

// Fills MACFlu for line l of exciter k in every matrix element; a missing
// coefficient (stored as 1) drops the excitation.
void loadExcitingMacs(ZAFEngine& e, int j, int k, int l) {
  ZAFRecord& s = e.ZAFState;
  for (int i = 1; i <= s.MatrixElementCount; ++i) {
    float mac = 0.0f;
    if (s.XrayIndexes[k] == l) {
      mac = s.MACs(k, i);
    } else {
      if (!e.LoadMac) Fail("ZAFFlu", "No source of mass absorption coefficients");
      mac = e.LoadMac(static_cast<int16_t>(k), static_cast<int16_t>(l), static_cast<int16_t>(i));
    }
    if (mac > 0.0f) {
      e.Work.MACFlu[l](i, k) = mac;
      continue;
    }
    e.Work.MACFlu[l](i, k) = 1.0f;
    e.Work.FluTyp(j, k) = 0;
    if (e.Log().VerboseDebugMode()) {
      e.Log().Write("WARNING in ZAFFlu- MAC not loaded for " + symbolOf(s, k) + " " + lineOf(l) +
                    " in " + symbolOf(s, i) +
                    ", fluorescence contribution will not be calculated for this line.");
    }
  }
}

// Mode 0 for analysed element j: which line of each matrix element excites it.
void buildTables(ZAFEngine& e, const FluModel& model, int j) {
  ZAFRecord& s = e.ZAFState;
  ZAFModelWork& w = e.Work;
  const int lineJ = s.XrayIndexes[j];
  const float ecJ = s.CriticalEnergies[j];
  // the window's top in 32-bit, as the energies are: a line exactly at it excites
  const float top = ecJ + static_cast<float>(window(lineJ));
  for (int k = 1; k <= s.MatrixElementCount; ++k) {
    w.FluTyp(j, k) = 0;
    if (IsBetaLine(s.XrayIndexes[k])) continue;
    for (int l : kExcitingLines) {
      if (l == kLineMa && !model.mLinesExcite) continue;
      const float energy = s.LineEnergies(l, k);
      // strictly above the analysed edge, and not more than the window above
      if (!(energy > ecJ && energy <= top)) continue;
      const int edge = excitingEdge(l);
      const double edgeEnergy = s.EdgeEnergies(edge, k);
      if (edgeEnergy == 0.0) {
        e.Log().Write("WARNING in ZAFFlu- " + symbolOf(s, k) + " " +
                      FormatText(Tables().EdgeSymbols[edge], "@@") + " absorption edge is zero");
        continue;
      }
      if (!(edgeEnergy < s.KiloVolts[j])) continue;  // the beam must ionise the exciter
      if (s.AtomicNumbers[k] == s.AtomicNumbers[j]) continue;
      // a later qualifying line replaces an earlier one
      w.FluTyp(j, k) = static_cast<int16_t>(l + 6 * (lineJ - 1));
      if (e.Log().VerboseDebugMode()) {
        e.Log().Write("WARNING in ZAFFLU- the " + lineOf(lineJ) + " line of " + symbolOf(s, j) +
                      " is excited by the " + lineOf(l) + " line of " + symbolOf(s, k));
      }
      w.FluOvervoltages(j, k) = ToSingle(Div(s.KiloVolts[j], edgeEnergy));
      loadExcitingMacs(e, j, k, l);
    }
  }
  w.JmpFac[j] = ToSingle(jumpFactor(lineJ, s.AtomicNumbers[j]));
  for (int k = 1; k <= s.MatrixElementCount; ++k) {
    if (w.FluTyp(j, k) <= 0) continue;
    const int l = w.FluTyp(j, k) - 6 * (lineJ - 1);
    w.FluYld(j, k) = s.FluorescenceYields(l, k);
    w.LinWt(j, k) = ToSingle(lineWeight(lineJ, l));
  }
}

// Mode 1: F of analysed element j at the current composition.
void fluorescenceRatio(ZAFEngine& e, const FluModel& model, int j) {
  ZAFRecord& s = e.ZAFState;
  ZAFModelWork& w = e.Work;
  ZAFFluSetUpValues& kept = e.FluSetUp;
  const uint64_t setUp = e.SetUp;
  const int lineJ = s.XrayIndexes[j];
  const double mu = ZAFSampleMac(s, j);
  if (mu < 0.0) {
    Warn("ZAFFlu", "Average MAC for " + symbolOf(s, j) + " in this matrix is negative for line " +
                       NumText(s.Number) +
                       ", and is probably a bad data point (epoxy, etc.). Delete the analysis "
                       "line and try again.");
  }
  const double e0 = s.KiloVolts[j];
  const double ec = s.CriticalEnergies[j];
  double ratio = 0.0;
  for (int k = 1; k <= s.MatrixElementCount; ++k) {
    if (IsBetaLine(s.XrayIndexes[k]) || w.FluTyp(j, k) == 0) continue;
    const int l = w.FluTyp(j, k) - 6 * (lineJ - 1);
    double macSmp = 0.0;
    for (int i = 1; i <= s.MatrixElementCount; ++i) {
      macSmp += static_cast<double>(s.Concentrations[i]) * w.MACFlu[l](i, k);
    }
    w.MACSmp = ToSingle(macSmp);
    // Depth distribution of the primary ionisation (Lenard sigma) and the
    // path of the fluorescent radiation out of the target (H)
    const double sigma =
        Div(KeptOr(kept.SigmaFactors[j], setUp, [&] { return sigmaFactor(e0, ec); }), macSmp);
    const double h = Div(mu * s.TakeOffCosecants[j], macSmp);
    const double q = Div(Log(1.0 + h), h) + Div(Log(1.0 + sigma), sigma);
    double t = s.Concentrations[k] * w.LinWt(j, k) * w.FluYld(j, k) * w.JmpFac[j] / 2.0;
    t *= KeptOr(kept.IntensityFactors(j, k), setUp, [&] {
      return intensityFactor(model, w.FluOvervoltages(j, k), s.Overvoltages[j]);
    });
    // Reed (1965): F = C_k w_k (r - 1)/(2r) (A_j / A_k) (mu_j / mu) Q
    ratio += t *
             KeptOr(kept.WeightRatios(j, k), setUp, [&] { return weightRatio(s, j, k); }) * q *
             Div(w.MACFlu[l](j, k), macSmp);
    if (e.Log().DebugMode()) {
      e.Log().Write(symbolOf(s, j) + " " + lineOf(lineJ) + " by " + symbolOf(s, k) + ", " +
                    FormatText(std::to_string(w.FluTyp(j, k)), "@@@@") +
                    MiscAutoFormatB(w.LinWt(j, k)) + MiscAutoFormat(w.FluYld(j, k)) +
                    MiscAutoFormat(w.JmpFac[j]) + "  " + FormatNumber(mu, "#.00e+00") +
                    MiscAutoFormatI(static_cast<int16_t>(l)) + "  " +
                    FormatNumber(macSmp, "#.00e+00"));
    }
  }
  s.FluorescenceRatios[j] = ToSingle(ratio);
}

}  // namespace

std::span<const FluModel> FluModels() { return kFluModels; }

void ZAFFlu(ZAFEngine& engine, int16_t mode) {
  Trap("ZAFFlu", [&] {
    const FluModel& model =
        ModelByCode<FluModel>(kFluModels, engine.Models.IFLU, "ZAFFlu", FluorescenceNames);
    ZAFRecord& s = engine.ZAFState;
    if (mode == kPureMode) {
      // The tables of another set-up: nothing kept by earlier passes holds.
      ++engine.SetUp;
      for (int j = 1; j <= s.ElementCount; ++j) {
        const int line = s.XrayIndexes[j];
        if (IsMeasuredLine(line) && !IsBetaLine(line)) buildTables(engine, model, j);
      }
      return;
    }
    if (engine.Log().DebugMode()) {
      engine.Log().Write("");
      engine.Log().Write(std::string(11, ' ') + "FluTyp" + FormatText("LinWt", "@@@@@@@@") +
                         FormatText("FluYld", "@@@@@@@@") + FormatText("JmpFac", "@@@@@@@@") +
                         FormatText("MACSmp", "@@@@@@@@@@") + FormatText("FluRay", "@@@@@@@@") +
                         FormatText("MACFlu", "@@@@@@@@@@"));
    }
    // Every measured line gets its ratio in every pass, also at a
    // concentration of 0 (the infinitely dilute value); beta lines have none.
    for (int j = 1; j <= s.ElementCount; ++j) {
      const int line = s.XrayIndexes[j];
      if (!IsMeasuredLine(line)) continue;
      s.FluorescenceRatios[j] = 0.0f;
      if (IsBetaLine(line)) continue;
      fluorescenceRatio(engine, model, j);
    }
  });
}

}  // namespace orvane
