// The elements an iteration calculates rather than measures, in oxide mode:
// by difference, by stoichiometry to oxygen, relative to another element,
// and the oxygen less the halogens' share. Each final composition is
// checked against the relations that define it, with the oxide factors
// worked out from the cation and oxygen numbers and the atomic weights.
// Also the line that never converges and the caveat of a low f(chi).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_log.h"

namespace orvane {
namespace {

using test::Channel;

// Standard atomic weights.
const std::map<std::string, double> kAtomicWeight = {
    {"O", 15.999},  {"F", 18.998},  {"Mg", 24.305}, {"Si", 28.086}, {"Cl", 35.453},
    {"Ca", 40.078}, {"Fe", 55.845}, {"C", 12.011},  {"Au", 196.967}};

class ZAFSmpCalculated : public test::EngineFixture {
 protected:
  // Sets the sample up and iterates line 1 at the given k-ratios of its
  // measured channels (pure-element standards); its specified channels at
  // their percents.
  void Iterate(SampleRecord& s, const std::vector<float>& k) {
    ZAFSetZAF(engine, s);
    InitStandards(analysis);
    Array1<float, MAXCHAN1> counts;
    for (int i = 1; i <= s.LastElm; ++i) {
      analysis.StdCounts[i] = analysis.StdKfacs[i] = 1.0f;
      counts[i] = k[i - 1];
    }
    for (int i = s.LastElm + 1; i <= s.LastChan; ++i) analysis.WtPercents[i] = s.ElmPercent[i];
    Flag zerror = kFalse;
    ZAFSmp(engine, 1, counts, zerror, analysis, s);
    ASSERT_EQ(zerror, kFalse);
  }

  // Oxygen mass per unit mass of the channel's element from its oxide's
  // formula, checked against the factor the engine set up.
  double OxideFactor(const SampleRecord& s, int chan) {
    const double f = static_cast<double>(s.NumOxd[chan]) / s.NumCat[chan] * kAtomicWeight.at("O") /
                     kAtomicWeight.at(s.Symbol[chan]);
    EXPECT_NEAR(engine.ZAFState.OxideFactors[chan], f, 1e-4 * f + 1e-7) << s.Symbol[chan];
    return f;
  }

  // The oxygen, weight percent, that the cations of the result carry.
  double CationOxygen(const SampleRecord& s) {
    double oxygen = 0;
    for (int i = 1; i <= s.LastChan; ++i) oxygen += analysis.WtPercents[i] * OxideFactor(s, i);
    return oxygen;
  }

  double Atoms(const SampleRecord& s, int chan) const {
    return analysis.WtPercents[chan] / kAtomicWeight.at(s.Symbol[chan]);
  }
};

TEST_F(ZAFSmpCalculated, ADifferenceElementAndItsOxygenMakeUpTheRestTo100) {
  SampleRecord s = Sample({{"Mg", "ka", 25.0f}, {"Si", "ka", 20.0f}, {"Fe", "", 10.0f}}, 15, true);
  s.DifferenceElementFlag = kTrue;
  s.DifferenceElement = "Fe";
  Iterate(s, {0.20f, 0.15f});
  ASSERT_GT(analysis.WtPercents[3], 5.0f);

  EXPECT_NEAR(analysis.CalculatedOxygen, CationOxygen(s), 0.01);
  EXPECT_NEAR(analysis.TotalWeight, 100.0f, 1e-3f);
  const double rest =
      100.0 - analysis.WtPercents[1] - analysis.WtPercents[2] -
      (analysis.WtPercents[1] * OxideFactor(s, 1) + analysis.WtPercents[2] * OxideFactor(s, 2));
  // FeO makes up the rest: Fe x (1 + its oxide factor).
  EXPECT_NEAR(analysis.WtPercents[3] * (1.0 + OxideFactor(s, 3)), rest, 0.01);
}

TEST_F(ZAFSmpCalculated, ARelativeElementHasItsRatioOfAtomsToTheOtherAndCarriesItsOxygen) {
  SampleRecord s = Sample({{"Mg", "ka", 25.0f}, {"Si", "ka", 20.0f}, {"Fe", "", 5.0f}}, 15, true);
  s.RelativeElementFlag = kTrue;
  s.RelativeElement = "Fe";
  s.RelativeToElement = "Mg";
  s.RelativeRatio = 0.1f;
  Iterate(s, {0.20f, 0.15f});
  ASSERT_GT(analysis.WtPercents[1], 10.0f);

  // Fe = Mg / A(Mg) x 0.1 x A(Fe)
  EXPECT_NEAR(Atoms(s, 3), 0.1 * Atoms(s, 1), 1e-5 * Atoms(s, 1));
  EXPECT_NEAR(analysis.CalculatedOxygen, CationOxygen(s), 0.01);
}

// Collects the debug listing and, at the start of each pass of the
// iteration (the fluorescence model heads its listing there), the
// composition the pass works on (normalised to 1) and the k-ratios, which
// hold the calculated elements of the pass before as it gave them.
class PassRecorder : public ZAFLogSink {
 public:
  explicit PassRecorder(const ZAFEngine& engine) : m_engine(engine) {}
  bool Wanted() const override { return true; }
  bool DebugMode() const override { return true; }
  bool VerboseDebugMode() const override { return false; }
  void Write(const std::string& line) override {
    lines.push_back(line);
    if (line.rfind(std::string(11, ' ') + "FluTyp", 0) == 0) {
      passes.push_back(m_engine.ZAFState.Concentrations);
      kratios.push_back(m_engine.ZAFState.KRatios);
      totals.push_back(m_engine.ZAFState.Total);
    }
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : lines) n += line.find(text) != std::string::npos;
    return n;
  }

  std::vector<std::string> lines;
  std::vector<Array1<float, MAXCHAN1>> passes;
  std::vector<Array1<float, MAXCHAN1>> kratios;
  std::vector<float> totals;  // the total the composition was normalised by

 private:
  const ZAFEngine& m_engine;
};

TEST_F(ZAFSmpCalculated, AStoichiometricElementFollowsThePreviousPasssOxygen) {
  // Calcite, CaCO3: one carbon for three oxygens. The k-ratio of calcium
  // is near what the mineral gives, so the line's total is near 100 %.
  SampleRecord s = Sample({{"Ca", "ka", 40.0f}, {"C", "", 12.0f}}, 15, true);
  s.StoichiometryElementFlag = kTrue;
  s.StoichiometryElement = "C";
  s.StoichiometryRatio = 1.0f / 3.0f;
  PassRecorder recorder(engine);
  engine.Sink = &recorder;
  Iterate(s, {0.3793f});
  engine.Sink = &ProgramLogSink();
  ASSERT_NEAR(analysis.TotalWeight, 100.0f, 0.1f);

  // C = O / A(O) x 1/3 x A(C) at the end.
  const double carbonAtoms = Atoms(s, 2);
  EXPECT_NEAR(carbonAtoms, analysis.CalculatedOxygen / kAtomicWeight.at("O") / 3.0,
              2e-3 * carbonAtoms);
  EXPECT_NEAR(analysis.CalculatedOxygen, CationOxygen(s), 0.01);

  // The first pass has no previous oxygen: it gives no carbon, and its
  // oxygen is the calcium's alone. Each later pass's carbon is 1/3 of the
  // atoms of the oxygen of the pass before, on that pass's own scale.
  const int m = engine.ZAFState.MatrixElementCount;
  ASSERT_GE(recorder.passes.size(), 3u);
  ASSERT_EQ(static_cast<int>(recorder.passes.size()), static_cast<int>(analysis.ZAFIter));
  EXPECT_GT(recorder.passes[0][2], 0.05f);  // the start: carbon from the calcium's oxygen
  EXPECT_EQ(recorder.passes[1][2], 0.0f);
  EXPECT_NEAR(recorder.passes[1][m], recorder.passes[1][1] * OxideFactor(s, 1), 1e-6);
  EXPECT_EQ(recorder.kratios[1][2], 0.0f);
  for (size_t p = 2; p < recorder.passes.size(); ++p) {
    const double oxygenBefore =
        static_cast<double>(recorder.passes[p - 1][m]) * recorder.totals[p - 1];
    const double expected = oxygenBefore / kAtomicWeight.at("O") / 3.0 * kAtomicWeight.at("C");
    EXPECT_NEAR(recorder.kratios[p][2], expected, 1e-4 * expected) << "pass " << p;
  }
}

TEST_F(ZAFSmpCalculated, AStoichiometricElementKeepsItsRatioToOxygenWhateverTheLinesTotal) {
  // Calcite's carbon is one atom for three oxygens also on a line whose
  // calcium k-ratio is low or high (a total of about 91 % or 102 %).
  for (const float k : {0.345f, 0.3793f, 0.39f}) {
    SCOPED_TRACE(k);
    SampleRecord s = Sample({{"Ca", "ka", 40.0f}, {"C", "", 12.0f}}, 15, true);
    s.StoichiometryElementFlag = kTrue;
    s.StoichiometryElement = "C";
    s.StoichiometryRatio = 1.0f / 3.0f;
    Iterate(s, {k});
    const double carbonAtoms = Atoms(s, 2);
    EXPECT_NEAR(carbonAtoms, analysis.CalculatedOxygen / kAtomicWeight.at("O") / 3.0,
                2e-3 * carbonAtoms);
    // and calcium keeps its own oxide: CaO with CO2 gives CaCO3
    EXPECT_NEAR(analysis.CalculatedOxygen, CationOxygen(s), 0.01);
  }
}

TEST_F(ZAFSmpCalculated, TheHalogenCorrectionLowersTheOxygenByTheHalogensOxygenEquivalent) {
  SampleRecord s = Sample(
      {{"Ca", "ka", 30.0f}, {"Si", "ka", 15.0f}, {"F", "", 6.0f}, {"Cl", "", 3.0f}}, 15, true);
  Iterate(s, {0.28f, 0.11f});
  const double without = analysis.CalculatedOxygen;
  EXPECT_NEAR(without, CationOxygen(s), 0.01);

  engine.Run.UseOxygenFromHalogensCorrection = kTrue;
  Iterate(s, {0.28f, 0.11f});
  // One oxygen stands for two fluorines or two chlorines.
  const double equivalent = 6.0 * kAtomicWeight.at("O") / (2 * kAtomicWeight.at("F")) +
                            3.0 * kAtomicWeight.at("O") / (2 * kAtomicWeight.at("Cl"));
  EXPECT_NEAR(analysis.CalculatedOxygen, CationOxygen(s) - equivalent, 0.01);
  EXPECT_LT(analysis.CalculatedOxygen, without - 2.0);
}

TEST_F(ZAFSmpCalculated, ALineThatNeverConvergesStopsAfter101PassesWithAWarning) {
  // Silicon by stoichiometry at 0.51 atoms per oxygen while each silicon
  // brings two oxygens of its own (SiO2): every pass needs 1.02 times the
  // silicon of the one before, so the composition drifts towards silica
  // by about 2 % a pass and never settles.
  SampleRecord s = Sample({{"Mg", "ka", 30.0f}, {"Si", "", 10.0f}}, 15, true);
  s.StoichiometryElementFlag = kTrue;
  s.StoichiometryElement = "Si";
  s.StoichiometryRatio = 0.51f;
  PassRecorder recorder(engine);
  engine.Sink = &recorder;
  Iterate(s, {0.3f});
  EXPECT_EQ(analysis.ZAFIter, 101.0f);
  EXPECT_EQ(recorder.passes.size(), 101u);
  EXPECT_EQ(recorder.Count("WARNING- ZAF not converged on line  1"), 1);
  // Pass 100 still moved some mass fraction by more than a thousandth of
  // itself.
  const Array1<float, MAXCHAN1>& after99 = recorder.passes[99];
  const Array1<float, MAXCHAN1>& after100 = recorder.passes[100];
  bool moved = false;
  for (int j = 1; j <= engine.ZAFState.MatrixElementCount; ++j)
    moved = moved || std::abs(after100[j] - after99[j]) > after99[j] / 1000.0f;
  EXPECT_TRUE(moved);

  // A quarter of a silicon per oxygen has a solution: it converges.
  PassRecorder converging(engine);
  engine.Sink = &converging;
  s.StoichiometryRatio = 0.25f;
  Iterate(s, {0.3f});
  engine.Sink = &ProgramLogSink();
  EXPECT_LT(analysis.ZAFIter, 101.0f);
  EXPECT_EQ(static_cast<int>(converging.passes.size()), static_cast<int>(analysis.ZAFIter));
  EXPECT_EQ(converging.Count("not converged"), 0);
}

TEST_F(ZAFSmpCalculated, ASetUpWarnsOfEachPureElementFChiBelow04) {
  // At 30 kV and 15 degrees Au ma loses most of its intensity in pure
  // gold; Al ka keeps more than 40 % in pure aluminium.
  SampleRecord s = Sample({{"Al", "ka", 10.0f}, {"Au", "ma", 90.0f}}, 30);
  s.TakeOff = s.TakeOffArray[1] = s.TakeOffArray[2] = 15;
  ZAFSetZAF(engine, s);
  const float fchiAl = 1.0f / engine.ZAFState.PureAbsorptionFactors[1];
  const float fchiAu = 1.0f / engine.ZAFState.PureAbsorptionFactors[2];
  EXPECT_GT(fchiAl, 0.4f);
  EXPECT_LT(fchiAu, 0.4f);
  const std::string log = LogText();
  EXPECT_NE(log.find("WARNING in ZAFSetZAF- the f(x) of Au is "), std::string::npos) << log;
  EXPECT_EQ(log.find("the f(x) of Al"), std::string::npos) << log;

  // At 40 degrees and 15 kV neither is below 0.4.
  SampleRecord milder = Sample({{"Al", "ka", 10.0f}, {"Au", "ma", 90.0f}}, 15);
  ZAFSetZAF(engine, milder);
  EXPECT_GE(1.0f / engine.ZAFState.PureAbsorptionFactors[2], 0.4f);
  EXPECT_EQ(LogText(), log);
}

}  // namespace
}  // namespace orvane
