#include "physics/zaf_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/error.h"
#include "common/log.h"
#include "physics/absorb.h"
#include "physics/empirical.h"
#include "physics/xray_files.h"
#include "recording_ui.h"
#include "startup/program_files.h"
#include "temp_folder.h"
#include "xray_fixture.h"

namespace orvane {
namespace {

// Every field of every record differs: line l of element Z is Z x 100 + l
// eV, edge k is Z x 100 + 50 + k eV, yield l is Z / 1000 + l / 10000.
// Records 1 and 2 hold 9999 everywhere, so reading record Z + 1 or Z
// instead of Z + 2 shows.
float LineEv(int z, int l) { return static_cast<float>(z * 100 + l); }
float EdgeEv(int z, int k) { return static_cast<float>(z * 100 + 50 + k); }
float Yield(int z, int l) { return z / 1000.0f + l / 10000.0f; }

void WriteXrayFixture(const std::string& folder, int lastRecord = kXrayRecordCount) {
  std::map<int, std::vector<float>> lines, edges, yields;
  for (int n = 1; n <= 2; ++n) {
    lines[n] = std::vector<float>(6, 9999.0f);
    edges[n] = std::vector<float>(9, 9999.0f);
    yields[n] = std::vector<float>(6, 9999.0f);
  }
  for (int z = 1; z <= MAXELM; ++z) {
    for (int l = 1; l <= 6; ++l) {
      lines[z + 2].push_back(LineEv(z, l));
      yields[z + 2].push_back(Yield(z, l));
    }
    for (int k = 1; k <= 9; ++k) edges[z + 2].push_back(EdgeEv(z, k));
  }
  yields[26 + 2] = std::vector<float>(6, 0.0f);   // Fe: every yield from the fitted formula
  yields[29 + 2] = std::vector<float>(6, -0.5f);  // Cu: negative yields
  test::WriteRecords(folder + "XLINE.DAT", kXrayRecordBytes, lastRecord, lines);
  test::WriteRecords(folder + "XEDGE.DAT", kXrayRecordBytes, kXrayRecordCount, edges);
  test::WriteRecords(folder + "XFLUR.DAT", kXrayRecordBytes, kXrayRecordCount, yields);
}

class XrayReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FillTestTables();
    Tables().DefaultXrays[14] = "lb";
    settings.ProgramPath = folder.Folder();
    // Fe Ka, Cu La, Si specified (default line Lb), appended oxygen.
    const int z[] = {26, 29, 14, 8};
    const int16_t code[] = {1, 3, kLineNone, kLineOxygen};
    zaf.ElementCount = 3;
    zaf.MatrixElementCount = 4;
    for (int i = 1; i <= 4; ++i) {
      zaf.AtomicNumbers[i] = static_cast<float>(z[i - 1]);
      zaf.XrayIndexes[i] = code[i - 1];
      zaf.KiloVolts[i] = 15.0f;
    }
  }
  test::TempFolder folder;
  test::RecordingUI ui;
  XrayDataSettings settings;
  ZAFRecord zaf;
};

TEST_F(XrayReaders, ReadLnTakesEachElementsOwnRecordInKeV) {
  WriteXrayFixture(folder.Folder());
  ZAFReadLn(zaf, settings);
  const int z[] = {26, 29, 14, 8};
  for (int i = 1; i <= 4; ++i) {
    for (int l = 1; l <= 6; ++l)
      EXPECT_FLOAT_EQ(zaf.LineEnergies(l, i), LineEv(z[i - 1], l) / 1000) << i << l;
    for (int k = 1; k <= 9; ++k)
      EXPECT_FLOAT_EQ(zaf.EdgeEnergies(k, i), EdgeEv(z[i - 1], k) / 1000) << i << k;
  }
  EXPECT_FLOAT_EQ(zaf.FluorescenceYields(3, 3), Yield(14, 3));
  EXPECT_FLOAT_EQ(zaf.FluorescenceYields(6, 4), Yield(8, 6));
}

TEST_F(XrayReaders, ReadLnTakesTheCriticalEdgeOfEachElementsLine) {
  WriteXrayFixture(folder.Folder());
  ZAFReadLn(zaf, settings);
  // Fe Ka: K; Cu La: L3; Si by its default Lb: L2; oxygen as Ka: K.
  const float ec[] = {EdgeEv(26, 1), EdgeEv(29, 4), EdgeEv(14, 3), EdgeEv(8, 1)};
  const float line[] = {LineEv(26, 1), LineEv(29, 3), LineEv(14, 4), LineEv(8, 1)};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FLOAT_EQ(zaf.CriticalEnergies[i], ec[i - 1] / 1000) << i;
    EXPECT_FLOAT_EQ(zaf.SampleAbsorptionFactors[i], line[i - 1] / 1000) << i;
    EXPECT_FLOAT_EQ(zaf.Overvoltages[i], 15.0f / (ec[i - 1] / 1000)) << i;
  }
}

TEST_F(XrayReaders, ReadLnReplacesZeroYieldsByTheFitAndNegativeOnesByZero) {
  WriteXrayFixture(folder.Folder());
  ZAFReadLn(zaf, settings);
  // Published K-shell yield of iron: 0.351 (Bambynek et al. 1972); the fit
  // reproduces it within 0.01.
  EXPECT_NEAR(zaf.FluorescenceYields(1, 1), 0.351, 0.01);
  // The M fit 0.00237 Z - 0.163 is negative for iron: 0.
  EXPECT_EQ(zaf.FluorescenceYields(5, 1), 0.0f);
  for (int l = 1; l <= 6; ++l) EXPECT_EQ(zaf.FluorescenceYields(l, 2), 0.0f) << l;
}

TEST_F(XrayReaders, ReadLnWarnsOfALowOvervoltageOfAMeasuredLineOnly) {
  WriteXrayFixture(folder.Folder());
  zaf.KiloVolts[1] = 2.8f;  // Fe K edge 2.651 keV here: U = 1.056
  zaf.KiloVolts[3] = 1.5f;  // Si, specified: no warning
  ZAFReadLn(zaf, settings);
  IOLogFlush();
  EXPECT_NE(ui.log.find("Warning: Overvoltage of Fe ka is only  1.056"), std::string::npos)
      << ui.log;
  EXPECT_EQ(ui.log.find("Overvoltage of Si"), std::string::npos);
}

TEST_F(XrayReaders, ReadLnThroughACacheKeepsEachElementsDataForItsFolder) {
  WriteXrayFixture(folder.Folder());
  ZAFRecord direct = zaf;
  ZAFReadLn(direct, settings);
  XrayFileCache cache;
  settings.Cache = &cache;
  ZAFRecord first = zaf, again = zaf;
  ZAFReadLn(first, settings);
  // Kept: the files are no longer read for these elements.
  for (const char* name : {"XLINE.DAT", "XEDGE.DAT", "XFLUR.DAT"})
    std::filesystem::remove(folder.Folder() + name);
  ZAFReadLn(again, settings);
  for (const ZAFRecord* r : {&first, &again})
    for (int i = 1; i <= 4; ++i) {
      for (int l = 1; l <= 6; ++l) {
        EXPECT_EQ(r->LineEnergies(l, i), direct.LineEnergies(l, i)) << i << l;
        EXPECT_EQ(r->FluorescenceYields(l, i), direct.FluorescenceYields(l, i)) << i << l;
      }
      for (int k = 1; k <= 9; ++k) EXPECT_EQ(r->EdgeEnergies(k, i), direct.EdgeEnergies(k, i));
      EXPECT_EQ(r->CriticalEnergies[i], direct.CriticalEnergies[i]) << i;
    }
  // Another program folder's files are read, not the kept data.
  test::TempFolder other;
  settings.ProgramPath = other.Folder();
  ZAFRecord elsewhere = zaf;
  test::ExpectError("ZAFReadLn", "File not found: " + other.Folder() + "XEDGE.DAT",
                    [&] { ZAFReadLn(elsewhere, settings); });
}

TEST_F(XrayReaders, ReadLnOfAShortFileIsInputPastEndNamingThePath) {
  WriteXrayFixture(folder.Folder(), 20);  // Fe is record 28
  test::ExpectError("ZAFReadLn", "Input past end of file in " + folder.Folder() + "XLINE.DAT",
                    [&] { ZAFReadLn(zaf, settings); });
}

TEST_F(XrayReaders, ReadLnOfAMissingFileIsFileNotFoundNamingThePath) {
  WriteXrayFixture(folder.Folder());
  std::filesystem::remove(folder.Folder() + "XFLUR.DAT");
  test::ExpectError("ZAFReadLn", "File not found: " + folder.Folder() + "XFLUR.DAT",
                    [&] { ZAFReadLn(zaf, settings); });
}

TEST_F(XrayReaders, ReadLnStopsAtAMissingCriticalEdge) {
  WriteXrayFixture(folder.Folder());
  std::map<int, std::vector<float>> edges;
  for (int z = 1; z <= MAXELM; ++z)
    for (int k = 1; k <= 9; ++k) edges[z + 2].push_back(z == 29 ? 0.0f : EdgeEv(z, k));
  test::WriteRecords(folder.Folder() + "XEDGE.DAT", kXrayRecordBytes, kXrayRecordCount, edges);
  test::ExpectError("ZAFReadLn", "No l3 edge energy for Cu la in " + folder.Folder() + "XEDGE.DAT",
                    [&] { ZAFReadLn(zaf, settings); });
}

TEST(ZAFCalculateFlurYield, FollowsTheFittedCurvesOfEachShell) {
  // Published yields (Bambynek et al. 1972; Krause 1979): K of Cu 0.44,
  // L3 of Au 0.32, M of U about 0.06.
  EXPECT_NEAR(ZAFCalculateFlurYield(29, 1), 0.44, 0.02);
  EXPECT_EQ(ZAFCalculateFlurYield(29, 1), ZAFCalculateFlurYield(29, 2));
  EXPECT_NEAR(ZAFCalculateFlurYield(79, 3), 0.32, 0.03);
  EXPECT_NEAR(ZAFCalculateFlurYield(92, 5), 0.00237 * 92 - 0.163, 1e-6);
  EXPECT_EQ(ZAFCalculateFlurYield(29, 7), 0.0f);
  EXPECT_LT(ZAFCalculateFlurYield(40, 5), 0.0f);  // negative: the caller makes it 0
}

// Coefficient tables: float (Za - 1) x 6 + L of record Ze is
// Ze x 1000 + Za + L / 10, except the pairs named in each test.
float TableMac(int ze, int za, int l) { return static_cast<float>(ze * 1000 + za + l / 10.0); }

void WriteMacFixture(const std::string& path,
                     const std::map<std::pair<int, int>, float>& overrides = {}) {
  std::map<int, std::vector<float>> records;
  for (int ze = 1; ze <= MAXELM; ++ze)
    for (int za = 1; za <= MAXELM; ++za)
      for (int l = 1; l <= 6; ++l) {
        auto it = overrides.find({ze, za});
        records[ze].push_back(it != overrides.end() ? it->second : TableMac(ze, za, l));
      }
  test::WriteRecords(path, kMacRecordBytes, MAXELM, records);
}

// ABSORB.DAT whose every edge is 0 (so every energy lies above K), with
// c1 = 1, photoelectric exp(ln 200 - ln E) = 200 / E, coherent and
// incoherent exp(0) = 1: total 200 / E + 2.
void WriteFlatAbsorbFile(const std::string& path) {
  std::string text;
  for (int z = 1; z <= MAXELM; ++z) text += "0 0 0 0 0 0 0 0 0\n";
  for (int z = 1; z <= MAXELM; ++z) text += "1 0 0 0 0\n";
  for (int z = 1; z <= MAXELM; ++z) text += "0 0 0 5.298317366548036 -1\n";
  for (int z = 1; z <= MAXELM; ++z) text += "0 0 0 0 0\n";
  for (int z = 1; z <= MAXELM; ++z) text += "0 0 0 0 0\n";
  test::WriteFile(path, text);
}

class MacLookup : public XrayReaders {
 protected:
  void SetUp() override {
    XrayReaders::SetUp();
    AbsorbInit();
    macs.Clear();
    settings.EmpMACs = &macs;
    WriteMacFixture(folder.Folder() + "LINEMU.DAT",
                    {{{26, 14}, 0.0f}, {{26, 84}, -1.0f}, {{8, 14}, 0.0f}});
    WriteFlatAbsorbFile(folder.Folder() + "ABSORB.DAT");
    // Engine elements: 1 Fe (Ka), 2 Cu, 3 Si, 4 Po, 5 Rn, 6 O (Ka).
    const int z[] = {26, 29, 14, 84, 86, 8};
    zaf.ElementCount = 6;
    zaf.MatrixElementCount = 6;
    for (int i = 1; i <= 6; ++i) zaf.AtomicNumbers[i] = static_cast<float>(z[i - 1]);
    zaf.LineEnergies(1, 1) = 6.404f;
    zaf.LineEnergies(2, 1) = 7.058f;
    zaf.LineEnergies(1, 6) = 0.525f;
  }
  void AddEmpirical(int slot, int ze, int l, int za, float value) {
    macs.EmpEmitter[slot] = static_cast<int16_t>(ze);
    macs.EmpXray[slot] = static_cast<int16_t>(l);
    macs.EmpAbsorber[slot] = static_cast<int16_t>(za);
    macs.EmpValue[slot] = value;
  }
  EmpList macs;  // the run's empirical MACs the settings point at
};

struct PrecedenceCase {
  const char* what;
  int16_t emitter, line, absorber;  // engine indexes
  bool useEmpirical;
  float expected;
};

// Empirical list: Fe Ka in Cu 500; Fe Ka in Si 0 (no value); Fe Kb in Rn 600.
const PrecedenceCase kPrecedence[] = {
    {"flag off: the table, not the list", 1, 1, 2, false, TableMac(26, 29, 1)},
    {"flag on: the list first", 1, 1, 2, true, 500.0f},
    {"flag on, no entry for this line: the table", 1, 2, 2, true, TableMac(26, 29, 2)},
    {"flag on, entry 0, table 0: the fit", 1, 1, 3, true, 200.0f / 6.404f + 2.0f},
    {"table 0: the fit", 1, 1, 3, false, 200.0f / 6.404f + 2.0f},
    {"table negative, absorber without fit: nothing", 1, 1, 4, false, 0.0f},
    {"table value of an absorber without fit", 1, 1, 5, false, TableMac(26, 86, 1)},
    {"flag on, list beats the table for Kb", 1, 2, 5, true, 600.0f},
    {"table 0, energy below 1 keV: nothing", 6, 1, 3, false, 0.0f},
};

TEST_F(MacLookup, LoadMacTakesTheListThenTheTableThenTheFit) {
  AddEmpirical(1, 26, 1, 29, 500.0f);
  AddEmpirical(2, 26, 1, 14, 0.0f);
  AddEmpirical(3, 26, 2, 86, 600.0f);
  for (const PrecedenceCase& c : kPrecedence) {
    settings.UseMACFlag = c.useEmpirical ? kTrue : kFalse;
    EXPECT_NEAR(ZAFLoadMac(c.emitter, c.line, c.absorber, zaf, settings), c.expected,
                1e-5 * std::fabs(c.expected))
        << c.what;
  }
}

TEST_F(MacLookup, LoadMacReadsTheTableOfMACTypeFlag) {
  WriteMacFixture(folder.Folder() + "MAC30.DAT", {{{26, 29}, 77.0f}});
  settings.MACTypeFlag = 4;
  EXPECT_EQ(ZAFLoadMac(1, 1, 2, zaf, settings), 77.0f);
  settings.MACTypeFlag = 1;
  EXPECT_EQ(ZAFLoadMac(1, 1, 2, zaf, settings), TableMac(26, 29, 1));
}

TEST_F(MacLookup, LoadMacOfAMissingTableIsFileNotFound) {
  settings.MACTypeFlag = 3;
  test::ExpectError("ZAFLoadMac", "File not found: " + folder.Folder() + "MCMASTER.DAT",
                    [&] { ZAFLoadMac(1, 1, 2, zaf, settings); });
}

TEST_F(MacLookup, LoadMacOfAShortTableIsInputPastEnd) {
  test::WriteRecords(folder.Folder() + "LINEMU.DAT", kMacRecordBytes, 25, {});  // Fe is record 26
  test::ExpectError("ZAFLoadMac", "Input past end of file in " + folder.Folder() + "LINEMU.DAT",
                    [&] { ZAFLoadMac(1, 1, 2, zaf, settings); });
}

TEST_F(MacLookup, DebugModeNotesWhereEachCoefficientCameFrom) {
  settings.DebugMode = kTrue;
  settings.UseMACFlag = kTrue;
  AddEmpirical(1, 26, 1, 29, 500.0f);
  ZAFLoadMac(1, 1, 2, zaf, settings);
  ZAFLoadMac(1, 1, 3, zaf, settings);
  IOLogFlush();
  EXPECT_NE(ui.log.find("WARNING in ZAFLoadMac- Loading empirical MAC for Fe ka in Cu"),
            std::string::npos)
      << ui.log;
  EXPECT_NE(ui.log.find("WARNING in ZAFLoadMac- MAC calculated for Fe ka in Si using McMaster "
                        "expressions."),
            std::string::npos);
}

TEST_F(MacLookup, ReadMuWarnsInVerboseModeOfAnAbsorberEdgeJustAboveTheLine) {
  settings.VerboseDebugMode = kTrue;
  zaf.XrayIndexes[1] = 1;  // Fe Ka, 6.404 keV
  for (int i = 2; i <= 6; ++i) zaf.XrayIndexes[i] = kLineNone;
  zaf.EdgeEnergies(1, 2) = 6.43f;  // within 0.03 keV above: noted
  zaf.EdgeEnergies(4, 3) = 6.30f;  // more than 0.1 keV below: not
  ZAFReadMu(zaf, settings);
  IOLogFlush();
  EXPECT_NE(ui.log.find("WARNING in ZAFReadMu- Fe ka is close to the  k edge of Cu"),
            std::string::npos)
      << ui.log;
  EXPECT_EQ(ui.log.find("edge of Si"), std::string::npos);
  EXPECT_NE(ui.log.find("Now loading MACs for primary lines..."), std::string::npos);
}

TEST_F(MacLookup, ReadMuGivesTheAppendedOxygenAColumnButNoRow) {
  zaf.ElementCount = 5;  // entry 6, oxygen, appended
  zaf.XrayIndexes[1] = 1;
  for (int i = 2; i <= 5; ++i) zaf.XrayIndexes[i] = kLineNone;
  zaf.XrayIndexes[6] = kLineOxygen;
  ZAFReadMu(zaf, settings);
  EXPECT_EQ(zaf.MACs(1, 6), TableMac(26, 8, 1));
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(zaf.MACs(6, j), 0.0f) << j;
}

TEST_F(MacLookup, ReadMuStoresOneWhereNoSourceHasAValue) {
  zaf.XrayIndexes[1] = 1;  // Fe Ka
  for (int i = 2; i <= 6; ++i) zaf.XrayIndexes[i] = kLineNone;
  ZAFReadMu(zaf, settings);
  IOLogFlush();
  EXPECT_EQ(zaf.MACs(1, 2), TableMac(26, 29, 1));
  EXPECT_NEAR(zaf.MACs(1, 3), 200.0f / 6.404f + 2.0f, 1e-4);
  EXPECT_EQ(zaf.MACs(1, 4), 1.0f);
  EXPECT_NE(ui.log.find("WARNING in ZAFReadMu- MAC not loaded for Fe ka in Po, will assume a MAC "
                        "value of 1.0 for this line."),
            std::string::npos)
      << ui.log;
  EXPECT_EQ(zaf.MACs(2, 1), 0.0f);  // no measured line, no row
}

}  // namespace
}  // namespace orvane
