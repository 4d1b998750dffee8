#include "common/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/element_tables.h"
#include "common/error.h"
#include "common/one_based.h"
#include "expect_error.h"

namespace orvane {
namespace {

using test::ExpectError;

// Relative tolerance for 32-bit results.
constexpr double kRel = 1e-6;

// IUPAC 2021 standard atomic weights, abridged to five significant figures
// (Prohaska et al., Pure Appl. Chem. 94 (2022) 573, abridged table).
constexpr double kO = 15.999, kF = 18.998, kNa = 22.990, kMg = 24.305, kAl = 26.982, kSi = 28.085,
                 kCl = 35.45, kK = 39.098, kCa = 40.078, kCr = 51.996, kMn = 54.938, kFe = 55.845,
                 kBr = 79.904, kI = 126.90;

// The element table the start-up reads from ELEMENTS.DAT, here with the
// symbols of all 100 elements (lower case, as compared) and the weights of
// the elements these tests use; the program's table is put back afterwards.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = Tables();
    ElementTables& t = Tables();
    std::istringstream symbols(
        "h he li be b c n o f ne na mg al si p s cl ar k ca sc ti v cr mn fe co ni cu zn "
        "ga ge as se br kr rb sr y zr nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce "
        "pr nd pm sm eu gd tb dy ho er tm yb lu hf ta w re os ir pt au hg tl pb bi po at rn "
        "fr ra ac th pa u np pu am cm bk cf es fm");
    std::string s;
    for (int z = 1; z <= MAXELM && symbols >> s; ++z) {
      t.ElementSymbols[z] = s;
      t.AtomicNumbers[z] = static_cast<int16_t>(z);
      t.AtomicWeights[z] = 0.0f;
    }
    const std::pair<int, double> weights[] = {{8, kO},   {9, kF},   {11, kNa}, {12, kMg}, {13, kAl},
                                              {14, kSi}, {17, kCl}, {19, kK},  {20, kCa}, {24, kCr},
                                              {25, kMn}, {26, kFe}, {35, kBr}, {53, kI}};
    for (const auto& [z, a] : weights) t.AtomicWeights[z] = static_cast<float>(a);
  }
  void TearDown() override { Tables() = m_saved; }

 private:
  ElementTables m_saved;
};

void ExpectNear(double expected, double actual, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::fabs(expected) + 1e-7) << what;
}

template <class T, int N>
Array1<T, N> Values(std::initializer_list<T> list) {
  Array1<T, N> a;
  int i = 1;
  for (const T& v : list) a[i++] = v;
  return a;
}

// Hematite Fe2O3, M = 2 * 55.845 + 3 * 15.999 = 111.69 + 47.997 = 159.687:
// Fe 100 * 111.69 / 159.687 = 69.943076 %, O 47.997 / 159.687 = 30.056924 %.
constexpr float kHematiteFe = 69.943076f, kHematiteO = 30.056924f;

TEST_F(ConvertTest, OxideAndElementWeightPercentsConvertBothWays) {
  struct Case {
    const char* what;
    bool toOxide;
    float in;
    const char* symbol;
    int16_t cations, oxygens;
    double expected;
  };
  const Case cases[] = {
      // SiO2: 46.7 * (28.085 + 2 * 15.999) / 28.085 = 46.7 * 60.083 / 28.085.
      {"Si to SiO2", true, 46.7f, "Si", 1, 2, 99.906573},
      // 100 * 28.085 / 60.083.
      {"SiO2 to Si", false, 100.0f, "si", 1, 2, 46.743671},
      // Fe2O3: 10 * 159.687 / 111.69.
      {"Fe to Fe2O3", true, 10.0f, "FE", 2, 3, 14.297341},
      // 100 * 111.69 / 159.687.
      {"Fe2O3 to Fe", false, 100.0f, " fe ", 2, 3, 69.943076},
      // No oxygens: the element is its own "oxide".
      {"F with no oxygen", true, 10.0f, "f", 1, 0, 10.0},
      {"not an element", true, 10.0f, "xx", 1, 1, 0.0},
      {"blank symbol", false, 10.0f, "", 1, 1, 0.0},
  };
  for (const auto& k : cases) {
    const float got = k.toOxide ? ConvertElmToOxd(k.in, k.symbol, k.cations, k.oxygens)
                                : ConvertOxdToElm(k.in, k.symbol, k.cations, k.oxygens);
    ExpectNear(k.expected, got, kRel, k.what);
  }
}

TEST_F(ConvertTest, ZeroCationsOrAtomicWeightIsDivisionByZero) {
  ExpectError([] { ConvertElmToOxd(10, "si", 0, 2); }, "ConvertElmToOxd", "Division by zero",
              MsgKind::Error);
  ExpectError([] { ConvertOxdToElm(10, "si", 0, 2); }, "ConvertOxdToElm", "Division by zero",
              MsgKind::Error);
  // Scandium has no weight in this table.
  ExpectError([] { ConvertElmToOxd(10, "sc", 2, 3); }, "ConvertElmToOxd", "Division by zero",
              MsgKind::Error);
}

TEST_F(ConvertTest, HematiteIsFortyPercentIronAtomsAndChargeNeutral) {
  const auto A = Values<float, 2>({static_cast<float>(kFe), static_cast<float>(kO)});
  const auto wt = Values<float, 2>({kHematiteFe, kHematiteO});
  // Fe 69.943076 / 55.845 = 1.252450, O 30.056924 / 15.999 = 1.878675:
  // 2 : 3 atoms, fractions .4 and .6.
  Array1<float, 2> out;
  ConvertWeightToAtomic(2, A, wt, out);
  ExpectNear(0.4, out[1], kRel, "Fe");
  ExpectNear(0.6, out[2], kRel, "O");

  // .4 * (+3) + .6 * (-2) = 0.
  const auto charge = Values<float, 2>({3.0f, -2.0f});
  EXPECT_NEAR(ConvertChargeBalance(2, A, wt, charge), 0.0f, 1e-6);

  // FeO (Fe 55.845 / 71.844 = 77.730917 %) counted with ferric iron:
  // .5 * 3 + .5 * (-2) = +.5 per atom.
  const auto wustite = Values<float, 2>({77.730917f, 22.269083f});
  ExpectNear(0.5, ConvertChargeBalance(2, A, wustite, charge), kRel, "FeO");
}

TEST_F(ConvertTest, AtomicFractionsOfNothingAreZeroAndAZeroWeightLeavesTheOutputs) {
  const auto A = Values<float, 2>({static_cast<float>(kFe), static_cast<float>(kO)});
  const auto none = Values<float, 2>({0.0f, 0.0f});
  auto out = Values<float, 2>({7.0f, 7.0f});
  ConvertWeightToAtomic(2, A, none, out);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);

  const auto noWeight = Values<float, 2>({static_cast<float>(kFe), 0.0f});
  const auto wt = Values<float, 2>({kHematiteFe, kHematiteO});
  out = Values<float, 2>({7.0f, 7.0f});
  ExpectError([&] { ConvertWeightToAtomic(2, noWeight, wt, out); }, "ConvertWeightToAtomic",
              "Division by zero", MsgKind::Error);
  EXPECT_EQ(out[1], 7.0f);
  EXPECT_EQ(out[2], 7.0f);

  Array1<float, MAXCHAN + 1> many;
  ExpectError([&] { ConvertChargeBalance(MAXCHAN + 1, many, many, many); }, "ConvertChargeBalance",
              "Subscript out of range", MsgKind::Error);
}

TEST_F(ConvertTest, ElectronFractionsWeighAtomsByTheirAtomicNumber) {
  const auto Z = Values<float, 2>({26.0f, 8.0f});
  const auto A = Values<float, 2>({static_cast<float>(kFe), static_cast<float>(kO)});
  const auto c = Values<float, 2>({kHematiteFe / 100, kHematiteO / 100});

  // Fe2O3 holds 2 * 26 = 52 and 3 * 8 = 24 electrons per formula:
  // 52 / 76 = .68421053, 24 / 76 = .31578947.
  Array1<float, 2> out;
  ConvertWeightToElectron(2, Z, A, c, out);
  ExpectNear(52.0 / 76, out[1], kRel, "Fe");
  ExpectNear(24.0 / 76, out[2], kRel, "O");

  // With Z^.85: 26^.85 = 15.948776, 8^.85 = 5.8563428;
  // 2 * 15.948776 / (31.897551 + 17.569028) = .64483034.
  ConvertWeightToElectron2(2, 0.85f, Z, A, c, out);
  ExpectNear(0.64483034, out[1], 1e-6, "Fe, Z^.85");
  ExpectNear(0.35516966, out[2], 1e-6, "O, Z^.85");

  // Back from the electron fractions to the weight fractions of hematite.
  const auto electrons = Values<float, 2>({52.0f / 76, 24.0f / 76});
  ConvertElectronToWeight(2, Z, electrons, A, out);
  ExpectNear(kHematiteFe / 100, out[1], 1e-6, "Fe weight");
  ExpectNear(kHematiteO / 100, out[2], 1e-6, "O weight");
}

TEST_F(ConvertTest, ElectronFractionsRefuseAZeroSumAndAZeroAtomicNumber) {
  const auto Z = Values<float, 2>({26.0f, 8.0f});
  const auto A = Values<float, 2>({static_cast<float>(kFe), static_cast<float>(kO)});
  const auto zero = Values<float, 2>({0.0f, 0.0f});
  auto out = Values<float, 2>({7.0f, 7.0f});
  ExpectError([&] { ConvertWeightToElectron(2, Z, A, zero, out); }, "ConvertWeightToElectron",
              "Sum of concentrations is zero", MsgKind::Warning);
  ExpectError([&] { ConvertWeightToElectron2(2, 0.85f, Z, A, zero, out); },
              "ConvertWeightToElectron2", "Sum of concentrations is zero", MsgKind::Warning);
  EXPECT_EQ(out[1], 7.0f);

  const auto noZ = Values<float, 2>({26.0f, 0.0f});
  const auto e = Values<float, 2>({0.5f, 0.5f});
  ExpectError([&] { ConvertElectronToWeight(2, noZ, e, A, out); }, "ConvertElectronToWeight",
              "Division by zero", MsgKind::Error);
  EXPECT_EQ(out[2], 7.0f);

  ConvertElectronToWeight(2, Z, zero, A, out);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
}

TEST_F(ConvertTest, HalogensAreWorthHalfAnOxygenPerAtom) {
  const auto symbols = Values<std::string, 5>({"si", "F", "o", " cl", "br"});
  struct Case {
    const char* what;
    Array1<float, 5> wt;
    double expected;
  };
  const Case cases[] = {
      // 10 * 15.999 / (2 * 18.998) = 4.2107064.
      {"fluorine", Values<float, 5>({20, 10, 40, 0, 0}), 4.2107064},
      // 10 F as above + 5 Cl * 15.999 / 70.9 = 1.1282793, + 2 Br * 15.999 /
      // 159.808 = .20022777: 5.5392135.
      {"three halogens", Values<float, 5>({20, 10, 40, 5, 2}), 5.5392135},
      {"no halogen weight", Values<float, 5>({20, 0, 40, 0, 0}), 0.0},
  };
  for (const auto& k : cases)
    ExpectNear(k.expected, ConvertHalogensToOxygen(5, symbols, k.wt), kRel, k.what);

  // Without any halogen among the symbols.
  const auto oxides = Values<std::string, 2>({"si", "o"});
  const auto wt = Values<float, 2>({46.7f, 53.3f});
  EXPECT_EQ(ConvertHalogensToOxygen(2, oxides, wt), 0.0f);
  // Only the first n symbols count: F at position 2 lies beyond n = 1.
  EXPECT_EQ(ConvertHalogensToOxygen(1, symbols, cases[0].wt), 0.0f);
}

TEST_F(ConvertTest, FormulaAtomsAndWeightPercentsConvertEachWay) {
  const auto symbols = Values<std::string, 3>({"fe", "o", "zz"});
  const auto atoms = Values<float, 3>({2, 3, 5});
  // Fe2O3: 100 * 2 * 55.845 / 159.687 = 69.943076; "zz" is skipped.
  ExpectNear(69.943076, ConvertAtomToWeight(3, 1, atoms, symbols), kRel, "Fe");
  ExpectNear(30.056924, ConvertAtomToWeight(3, 2, atoms, symbols), kRel, "O");
  EXPECT_EQ(ConvertAtomToWeight(3, 3, atoms, symbols), 0.0f);

  const auto wt = Values<float, 3>({kHematiteFe, kHematiteO, 9});
  // 2 of 5 atoms are iron, 3 oxygen.
  ExpectNear(40.0, ConvertWeightToAtom(3, 1, wt, symbols), kRel, "Fe atoms");
  ExpectNear(60.0, ConvertWeightToAtom(3, 2, wt, symbols), kRel, "O atoms");

  const auto none = Values<float, 3>({0, 0, 0});
  ExpectError([&] { ConvertAtomToWeight(3, 1, none, symbols); }, "ConvertAtomToWeight",
              "Bad atomic or formula sum =  0", MsgKind::Warning);
  const auto negative = Values<float, 3>({-1, 0, 0});
  ExpectError([&] { ConvertAtomToWeight(3, 1, negative, symbols); }, "ConvertAtomToWeight",
              "Bad atomic or formula sum = -55.845", MsgKind::Warning);
  ExpectError([&] { ConvertWeightToAtom(3, 2, none, symbols); }, "ConvertWeightToAtom",
              "Bad atomic sum =  0", MsgKind::Warning);
}

// A composition record: channels with symbol, weight percent, cations and
// oxygens.
struct Channel {
  const char* symbol;
  float wt;
  int16_t cations, oxygens;
};
SampleRecord Composition(std::initializer_list<Channel> channels, int16_t oxideOrElemental) {
  SampleRecord s;
  int i = 0;
  for (const auto& c : channels) {
    ++i;
    s.Symbol[i] = c.symbol;
    s.ElmPercent[i] = c.wt;
    s.NumCat[i] = c.cations;
    s.NumOxd[i] = c.oxygens;
  }
  s.LastChan = static_cast<int16_t>(i);
  s.OxideOrElemental = oxideOrElemental;
  return s;
}

// Magnetite Fe3O4, M = 3 * 55.845 + 4 * 15.999 = 167.535 + 63.996 = 231.531:
// Fe 72.359641 %, O 27.640359 %.
constexpr float kMagnetiteFe = 72.359641f, kMagnetiteO = 27.640359f;

TEST_F(ConvertTest, ExcessOxygenOfMagnetiteIsTheOxygenOfItsFerricIron) {
  // With iron counted as FeO, Fe3O4 = 3 FeO + 1 O: the excess is
  // 100 * 15.999 / 231.531 = 6.9100898 %.
  const SampleRecord basis = Composition({{"fe", 0, 1, 1}, {"o", 0, 0, 0}}, 1);
  const SampleRecord analysed =
      Composition({{"o", kMagnetiteO, 0, 0}, {"fe", kMagnetiteFe, 2, 3}}, 2);
  ExpectNear(6.9100898, ConvertTotalToExcess(basis, analysed), 1e-5, "FeO basis");

  // Iron counted as Fe2O3 by the analysed sample's own channel (the basis
  // has no iron): 27.640359 - 72.359641 * 47.997 / 111.69 = -3.4550449 %,
  // magnetite lacks oxygen for all-ferric iron.
  const SampleRecord noIron = Composition({{"si", 0, 1, 2}}, 1);
  ExpectNear(-3.4550449, ConvertTotalToExcess(noIron, analysed), 1e-5, "Fe2O3 basis");

  // An elemental basis: all oxygen is excess.
  const SampleRecord elemental = Composition({{"fe", 0, 1, 1}}, 2);
  ExpectNear(kMagnetiteO, ConvertTotalToExcess(elemental, analysed), kRel, "elemental");

  // No oxygen analysed: no excess.
  const SampleRecord metal = Composition({{"fe", 100, 1, 1}}, 1);
  EXPECT_EQ(ConvertTotalToExcess(basis, metal), 0.0f);

  // A cation without cations in its formula cannot carry oxygen.
  const SampleRecord broken = Composition({{"fe", 0, 0, 1}}, 1);
  ExpectError([&] { ConvertTotalToExcess(broken, analysed); }, "ConvertElmToOxd",
              "Division by zero", MsgKind::Error);
}

TEST_F(ConvertTest, OxygenFromCationsSkipsTheOxygenChannel) {
  // SiO2 with 46.7 % Si: 46.7 * 2 * 15.999 / 28.085 = 53.206573 % O.
  SampleRecord quartz = Composition({{"si", 46.7f, 1, 2}, {"o", 53.3f, 1, 0}}, 1);
  quartz.OxygenChannel = 2;
  ExpectNear(53.206573, ConvertOxygenFromCations(quartz), kRel, "sample");

  AnalysisRecord analysis;
  analysis.LineWeights.ReDim(MAXROW, MAXCHAN1);
  analysis.LineWeights(3, 1) = 46.7f;
  analysis.LineWeights(3, 2) = 53.3f;
  ExpectNear(53.206573, ConvertOxygenFromCations2(3, analysis, quartz), kRel, "line 3");
  EXPECT_EQ(ConvertOxygenFromCations2(4, analysis, quartz), 0.0f);
}

// A sample with channels in the given order and converted values per line.
struct MineralFixture {
  SampleRecord sample;
  AnalysisRecord analysis;
  MineralFixture(int16_t flag, std::initializer_list<const char*> symbols) {
    int i = 0;
    for (const char* s : symbols) sample.Symbol[++i] = s;
    sample.LastChan = static_cast<int16_t>(i);
    sample.MineralFlag = flag;
    analysis.LineConverted.ReDim(MAXROW, MAXCHAN1);
  }
  void Line(int j, int16_t number, Flag status, std::initializer_list<float> values) {
    sample.Datarows = static_cast<int16_t>(std::max<int>(sample.Datarows, j));
    sample.LineNumber[j] = number;
    sample.LineStatus[j] = status;
    int i = 0;
    for (float v : values) analysis.LineConverted(j, ++i) = v;
  }
  float At(int j, int slot) const { return analysis.LineConverted(j, slot); }
};

TEST_F(ConvertTest, MineralEndMembersAreComputedBeforeAnySlotIsOverwritten) {
  // Pyroxene with Fe in channel 1, Mg in 2, Ca in 3: the Wo slot (1) is Fe's
  // channel. Ca .5, Mg 1, Fe .5 of sum 2: Wo 25, En 50, Fs 25, slot 4 0.
  MineralFixture px(3, {"fe", "mg", "ca", "si", "o"});
  px.Line(1, 11, kTrue, {0.5f, 1.0f, 0.5f, 2.0f, 6.0f});
  px.Line(2, 12, kFalse, {9, 9, 9, 9, 9});  // a deleted line is left alone
  ConvertMinerals(px.analysis, px.sample);
  ExpectNear(25.0, px.At(1, 1), kRel, "Wo");
  ExpectNear(50.0, px.At(1, 2), kRel, "En");
  ExpectNear(25.0, px.At(1, 3), kRel, "Fs");
  EXPECT_EQ(px.At(1, 4), 0.0f);
  EXPECT_EQ(px.At(1, 5), 6.0f);
  EXPECT_EQ(px.At(2, 1), 9.0f);
}

TEST_F(ConvertTest, MineralEndMembersFollowTheMineralTable) {
  struct Case {
    const char* what;
    int16_t flag;
    std::vector<const char*> symbols;
    std::vector<float> values;
    float slot[4];
  };
  const Case cases[] = {
      // Olivine Fo90: Mg 1.8, Fe .2 of 2; slots 3 and 4 cleared.
      {"olivine", 1, {"si", "mg", "fe", "o"}, {1, 1.8f, 0.2f, 4}, {90, 10, 0, 0}},
      // Feldspar Na .25, Ca .5, K .25 of 1: Ab 25, An 50, Or 25.
      {"feldspar", 2, {"k", "ca", "na", "al"}, {0.25f, 0.5f, 0.25f, 7}, {25, 50, 25, 0}},
      // Garnet Ca .3, Mg .6, Fe 1.8, Mn .3 of 3: 10, 20, 60, 10.
      {"garnet", 4, {"mn", "fe", "mg", "ca"}, {0.3f, 1.8f, 0.6f, 0.3f}, {10, 20, 60, 10}},
      // Al 1.6, Fe .2, Cr .2 of 2: 80, 10, 10; slot 4 keeps its value.
      {"Al-Fe-Cr garnet", 5, {"cr", "fe", "al", "si"}, {0.2f, 0.2f, 1.6f, 3}, {80, 10, 10, 3}},
      // Olivine without iron: Fo 100, Fa 0 (not the stale channel value).
      {"olivine without Fe", 1, {"si", "mg", "o"}, {1, 2, 4}, {100, 0, 0, 0}},
      // A flag outside the table changes nothing.
      {"no mineral", 0, {"mg", "fe"}, {1.8f, 0.2f}, {1.8f, 0.2f, 0, 0}},
  };
  for (const auto& k : cases) {
    MineralFixture m(k.flag, {});
    for (std::size_t i = 0; i < k.symbols.size(); ++i) m.sample.Symbol[int(i) + 1] = k.symbols[i];
    m.sample.LastChan = static_cast<int16_t>(k.symbols.size());
    m.Line(1, 5, kTrue, {});
    for (std::size_t i = 0; i < k.values.size(); ++i)
      m.analysis.LineConverted(1, int(i) + 1) = k.values[i];
    ConvertMinerals(m.analysis, m.sample);
    for (int s = 1; s <= 4; ++s)
      ExpectNear(k.slot[s - 1], m.At(1, s), kRel,
                 std::string(k.what) + " slot " + std::to_string(s));
  }
}

TEST_F(ConvertTest, AMineralLineWithoutTheElementsStopsBeforeAnyLineIsWritten) {
  MineralFixture ol(1, {"mg", "fe", "si"});
  ol.Line(1, 21, kTrue, {1.8f, 0.2f, 1.0f});
  ol.Line(2, 22, kTrue, {0.0f, 0.0f, 1.0f});
  ExpectError([&] { ConvertMinerals(ol.analysis, ol.sample); }, "ConvertMinerals",
              "Zero sum on line  22", MsgKind::Warning);
  EXPECT_EQ(ol.At(1, 1), 1.8f);
  EXPECT_EQ(ol.At(1, 2), 0.2f);
}

}  // namespace
}  // namespace orvane
