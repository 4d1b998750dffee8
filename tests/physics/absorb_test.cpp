/*
 * Checks the mass absorption routines against numbers that can be worked out by hand: AbsorbGetMAC
 * on a made-up ABSORB.DAT, AbsorbGetMACJTA and AbsorbGetMAC30 on tables in memory, and the loaders
 * of the LINES tables. AbsorbGetMAC keeps what it read from the file until AbsorbInit is called,
 * so the AbsorbFit fixture calls that on both sides of a test. Warnings are looked for in the
 * recording UI's log after IOLogFlush. Energies are in keV, but AbsorbMac30Formula and Lines2Table
 * work in eV.
 */
#include "physics/absorb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/log.h"
#include "common/numtext.h"
#include "recording_ui.h"
#include "temp_folder.h"
#include "xray_fixture.h"

namespace orvane {
namespace {

// ABSORB.DAT with real edges of Sn (50) and Th (90) and, for every
// element, a constant photoelectric cross-section per region so that each
// region shows by its value: 1000 above K, 500 in L, 200 in M, 100 below
// M5 (barns); coherent 3, incoherent 5; divisor c1 = 2.
void WriteRegionAbsorbFile(const std::string& path, int lastBlockRows = MAXELM) {
  // Edges in keV in the order K, L1 to L3, M1 to M5.
  const char* sn = "29.2 4.465 4.156 3.929 .884 .757 .714 .493 .485";
  const char* th = "109.651 20.472 19.693 16.3 5.182 4.83 4.046 3.491 3.332";
  std::string text;
  for (int z = 1; z <= MAXELM; ++z)
    text += z == 50   ? std::string(sn) + "\n"
            : z == 90 ? std::string(th) + "\n"
                      : "0,0,0,0,0,0,0,0,0\n";
  // Cross-sections are stored as natural logarithms; the zeros beside them take away any
  // dependence on energy. Rounding to six decimals shifts a value by less than one part in a
  // million, well inside the tolerances below.
  auto ln = [](double x) { return NumFixed(std::log(x), 6); };
  // An element's twenty coefficients are spread over four blocks of five, one row per element in
  // each. This block holds c1, the fit below M5 and the M fit; the next holds L and K, the third
  // coherent and the last incoherent.
  for (int z = 1; z <= MAXELM; ++z) text += "2, " + ln(100) + ", 0, " + ln(200) + ", 0\n";
  for (int z = 1; z <= MAXELM; ++z) text += ln(500) + " 0 0 " + ln(1000) + " 0\n";
  for (int z = 1; z <= MAXELM; ++z) text += "0 0 " + ln(3) + " 0 0\n";
  for (int z = 1; z <= lastBlockRows; ++z) text += "0 " + ln(5) + " 0 0 0\n";
  test::WriteFile(path, text);
}

class AbsorbFit : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FillTestTables();
    AbsorbInit();
    settings.ProgramPath = folder.Folder();
    WriteRegionAbsorbFile(folder.Folder() + "ABSORB.DAT");
  }
  // Drops the made-up data, so that a later test in the same process does not compute with it.
  void TearDown() override { AbsorbInit(); }
  test::TempFolder folder;
  test::RecordingUI ui;
  XrayDataSettings settings;
};

struct RegionCase {
  int16_t Za;
  float E_keV;
  // Already divided by c1: 1000 barns above K become 1000 / 2 = 500.
  double photo;  // cm2/g
  const char* region;
};

// Thorium's expected values divide the M value of 100 by a jump that depends on Z. Between M2 and
// M1 it is 1.0393 + 0.00047132 * 90 = 1.0817, which gives about 92.4.
const double kZ90 = 90;
const RegionCase kRegions[] = {
    {50, 30.0f, 500, "above K"},
    {50, 29.2f, 500, "exactly at K counts as above it"},
    {50, 5.0f, 250, "L1 to K"},
    {50, 4.2f, 250 / 1.16, "L2 to L1"},
    {50, 4.0f, 250 / 1.16 / 1.41, "L3 to L2"},
    {50, 1.0f, 100, "M1 to L3, at 1 keV"},
    {90, 5.0f, 100 / (1.0393 + 0.00047132 * kZ90), "M2 to M1"},
    {90, 4.5f, 100 / (1.0711 + 0.0017851 * kZ90), "M3 to M2"},
    {90, 3.6f, 100 / (1.3809 + 0.003106 * kZ90), "M4 to M3"},
    {90, 3.4f, 100 / (2.343 - 0.0009287 * kZ90), "M5 to M4"},
    {90, 2.0f, 50, "below M5"},
    {86, 2.0f, 500, "radon has a fit; zero edges put it above K"},
};

TEST_F(AbsorbFit, EachRegionUsesItsOwnFitAndJumps) {
  for (const RegionCase& c : kRegions) {
    const AbsorbResult r = AbsorbGetMAC(c.Za, c.E_keV, settings);
    EXPECT_NEAR(r.photoelectric, c.photo, 1e-4 * c.photo) << c.region;
    // 3 / 2 and 5 / 2 in every region, so the total is the photoelectric part plus 4.
    EXPECT_NEAR(r.coherent, 1.5, 1e-6) << c.region;
    EXPECT_NEAR(r.incoherent, 2.5, 1e-6) << c.region;
    EXPECT_NEAR(r.total, c.photo + 4.0, 1e-4 * c.photo) << c.region;
  }
}

TEST_F(AbsorbFit, GivesZerosBelowOneKeVAndForAbsorbersWithoutFit) {
  settings.DebugMode = kTrue;
  const AbsorbResult low = AbsorbGetMAC(50, 0.999f, settings);
  EXPECT_EQ(low.total, 0.0f);
  EXPECT_EQ(low.photoelectric, 0.0f);
  // The file holds nonzero fits for these elements too, so the zeros come from the routine turning
  // the absorber down, not from the data. 86, 90, 92 and 94 are left out of the list; radon and
  // thorium have cases in kRegions.
  for (int16_t z : {84, 85, 87, 88, 89, 91, 93, 95, 96, 97, 98, 99, 100})
    EXPECT_EQ(AbsorbGetMAC(z, 5.0f, settings).total, 0.0f) << z;
  IOLogFlush();
  EXPECT_NE(ui.log.find("WARNING in AbsorbGetMAC- energy     .999 is too low."), std::string::npos)
      << ui.log;
  EXPECT_NE(ui.log.find("WARNING in AbsorbGetMAC- unable to fit Po as absorber."),
            std::string::npos);
}

TEST_F(AbsorbFit, ReadsTheFileOnceUntilInitialised) {
  EXPECT_NEAR(AbsorbGetMAC(50, 30.0f, settings).photoelectric, 500, 0.01);
  // Emptying the file shows where the next value comes from: still 500 means memory, and only
  // after AbsorbInit does the empty file raise the error.
  test::WriteFile(folder.Folder() + "ABSORB.DAT", "");
  EXPECT_NEAR(AbsorbGetMAC(50, 30.0f, settings).photoelectric, 500, 0.01);
  AbsorbInit();
  test::ExpectError("AbsorbGetMAC", "Input past end of file in " + folder.Folder() + "ABSORB.DAT",
                    [&] { AbsorbGetMAC(50, 30.0f, settings); });
}

TEST_F(AbsorbFit, AShortFileIsInputPastEnd) {
  // Tin's own rows are all there, but the call for it still fails, because the whole file is read
  // before any value is given.
  WriteRegionAbsorbFile(folder.Folder() + "ABSORB.DAT", 99);
  test::ExpectError("AbsorbGetMAC", "Input past end of file in " + folder.Folder() + "ABSORB.DAT",
                    [&] { AbsorbGetMAC(50, 30.0f, settings); });
}

// Edges (keV) of Al, Sn and Au; Cu Ka at 8.048 keV and no Cu Ma.
LinesTable JtaTables() {
  LinesTable t;
  t.emission_keV(1, 29) = 8.048f;
  const float al[] = {1.5596f, .1177f, .0731f, .0727f, 0, 0, 0, 0, 0};
  const float sn[] = {29.2f, 4.465f, 4.156f, 3.929f, .884f, .757f, .714f, .493f, .485f};
  const float au[] = {80.725f, 14.353f, 13.734f, 11.919f, 3.425f, 3.148f, 2.743f, 2.291f, 2.206f};
  for (int k = 1; k <= MAXEDG; ++k) {
    t.edges_keV(k, 13) = al[k - 1];
    t.edges_keV(k, 50) = sn[k - 1];
    t.edges_keV(k, 79) = au[k - 1];
  }
  t.edges_keV(1, 1) = .0136f;  // H: K only
  return t;
}

// An energy of 0 has the routine look up the line L of emitter Ze in the table; with Ze and L both
// 0 the given energy is used alone.
struct JtaCase {
  float E_keV;
  int16_t Za, Ze, L;
  double expected;
  const char* what;
};

// Expected values evaluated by hand from the fit's constants.
const JtaCase kJta[] = {
    {0, 13, 29, 1, 49.02313, "Cu Ka (from the table) in Al, above K"},
    {4.0f, 50, 0, 0, 1052.409, "4 keV in Sn, L3 to L2: n for Z above 41, J 1.63"},
    {3.0f, 79, 0, 0, 1977.595, "3 keV in Au, M3 to M2, J 1.4"},
    {2.0f, 79, 0, 0, 1293.106, "2 keV in Au, below M5"},
    {8.048f, 13, 29, 2, 0, "a beta line"},
    {8.048f, 96, 29, 1, 0, "absorber 96"},
    {8.048f, 13, 96, 1, 0, "emitter 96"},
    {0, 13, 29, 5, 0, "no Cu Ma energy"},
    {.01f, 1, 0, 0, 0, "below the K edge of H: an edge the table does not have"},
    {8.048f, 0, 29, 1, 0, "absorber 0"},
};

TEST(AbsorbGetMACJTA, FollowsTheShellGroupFit) {
  test::FillTestTables();
  test::RecordingUI ui;
  const LinesTable t = JtaTables();
  XrayDataSettings settings;
  settings.DebugMode = kTrue;
  // The tolerance is relative, with 1e-9 added so that the cases expecting 0 do not demand a
  // tolerance of nothing.
  for (const JtaCase& c : kJta)
    EXPECT_NEAR(AbsorbGetMACJTA(c.E_keV, c.Za, c.Ze, c.L, t, settings), c.expected,
                2e-6 * c.expected + 1e-9)
        << c.what;
  IOLogFlush();
  EXPECT_NE(ui.log.find("WARNING in AbsorbGetMACJTA- missing emission energy for Cu ma"),
            std::string::npos);
}

TEST(AbsorbGetMAC30, NeedsAnEnergyOrALine) {
  test::FillTestTables();
  test::RecordingUI ui;
  // Left unfilled, so a named line has no energy to find. Neither energy nor line is an error,
  // whereas a line without energy gives 0 and a warning.
  Lines2Table t;
  test::ExpectError("AbsorbGetMAC30", "No emitting energy or line specified",
                    [&] { AbsorbGetMAC30(0, 29, 0, 0, t); });
  EXPECT_EQ(AbsorbGetMAC30(0, 29, 26, 5, t), 0.0f);  // Fe Ma has no energy
  EXPECT_EQ(AbsorbGetMAC30(8.0f, 100, 0, 0, t), 0.0f);
  IOLogFlush();
  EXPECT_NE(ui.log.find("Warning in AbsorbGetMAC30- zero energy for emitting line specified (Fe ma "
                        "in Cu)"),
            std::string::npos);
}

TEST(AbsorbGetMAC30, BelowN1FallsOffLinearlyAndBetweenN1AndM5IsThePlainNRegion) {
  test::FillTestTables();
  // Au: M4 2291, M5 2206, N1 762.1 eV. Expected values by hand from the
  // N-region constants.
  double edges[11] = {0, 80725, 14353, 13734, 11919, 3425, 3148, 2743, 2291, 2206, 762.1};
  // 849 eV lies between N1 and M5, 700 eV below N1, so the two calls take different branches.
  EXPECT_NEAR(AbsorbMac30Formula(849, 79, edges, 196.97), 6763.344, 0.01);
  EXPECT_NEAR(AbsorbMac30Formula(700, 79, edges, 196.97), 8964.585, 0.01);
  // At N1 = v the linear fall-off divides by zero: no value.
  const double v = (0.252 * 79 - 31.1812) * 79 + 1042;
  edges[10] = v;
  EXPECT_EQ(AbsorbMac30Formula(100, 79, edges, 196.97), 0.0f);
}

TEST(AbsorbLoadLINESDataFile, ReportsAMissingFileByItsPath) {
  LinesTable t;
  Lines2Table t2;
  test::ExpectError("AbsorbLoadLINESDataFile", "File /nonexistent/LINES.DAT was not found",
                    [&] { AbsorbLoadLINESDataFile("/nonexistent/LINES.DAT", t); });
  test::ExpectError("AbsorbLoadLINES2DataFile", "File /nonexistent/LINES2.DAT was not found",
                    [&] { AbsorbLoadLINES2DataFile("/nonexistent/LINES2.DAT", t2); });
}

TEST(AbsorbLoadLINES2DataFile, TakesEachElementsRowAfterTheHeaders) {
  test::TempFolder folder;
  std::string text = "header one\nheader two\n";
  for (int z = 1; z <= 99; ++z) {
    text += "X" + std::to_string(z);
    // Each number tells its own place: element 79, column 10 is 7910 here and would be 79010 among
    // the edges, so a shifted row or column or a swapped block shows.
    for (int k = 1; k <= 12; ++k) text += " " + std::to_string(z * 100 + k);
    text += "\n";
  }
  text += "edges\nheader\n";
  for (int z = 1; z <= 99; ++z) {
    text += "X" + std::to_string(z);
    for (int k = 1; k <= 12; ++k) text += " " + std::to_string(z * 1000 + k);
    text += "\n";
  }
  test::WriteFile(folder.Folder() + "LINES2.DAT", text);
  Lines2Table t;
  AbsorbLoadLINES2DataFile(folder.Folder() + "LINES2.DAT", t);
  EXPECT_EQ(t.emission_eV(1, 1), 101);
  EXPECT_EQ(t.emission_eV(12, 99), 9912);
  EXPECT_EQ(t.emission_eV(10, 79), 7910);
  EXPECT_EQ(t.edges_eV(1, 1), 1001);
  EXPECT_EQ(t.edges_eV(12, 99), 99012);
  // One row short: past the end.
  test::WriteFile(folder.Folder() + "LINES2.DAT", text.substr(0, text.rfind("X99")));
  test::ExpectError("AbsorbLoadLINES2DataFile",
                    "Input past end of file in " + folder.Folder() + "LINES2.DAT",
                    [&] { AbsorbLoadLINES2DataFile(folder.Folder() + "LINES2.DAT", t); });
}

}  // namespace
}  // namespace orvane
