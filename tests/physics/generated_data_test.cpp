// The physical data files the build generates into the program folder,
// read by the program's own readers and held against published values.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/absorb.h"
#include "physics/xray_files.h"
#include "physics/zaf_read.h"
#include "recording_ui.h"
#include "xray_fixture.h"

namespace orvane {
namespace {

const std::string kProgram = std::string(ORVANE_PROGRAM_DIR) + "/";

TEST(GeneratedXrayData, HoldsPublishedLineAndEdgeEnergies) {
  test::FillTestTables();
  ZAFRecord zaf;
  zaf.ElementCount = zaf.MatrixElementCount = 2;
  zaf.AtomicNumbers[1] = 26;  // Fe Ka
  zaf.AtomicNumbers[2] = 29;  // Cu Ka
  zaf.XrayIndexes[1] = zaf.XrayIndexes[2] = 1;
  zaf.KiloVolts[1] = zaf.KiloVolts[2] = 20;
  XrayDataSettings settings;
  settings.ProgramPath = kProgram;
  ZAFReadLn(zaf, settings);
  // Bearden (1967): Fe Ka1 6.404 keV; Bearden and Burr (1967): Cu K edge
  // 8.979 keV. Within 2 eV.
  EXPECT_NEAR(zaf.LineEnergies(1, 1), 6.404, 0.002);
  EXPECT_NEAR(zaf.EdgeEnergies(1, 2), 8.979, 0.002);
  EXPECT_NEAR(zaf.CriticalEnergies[1], 7.112, 0.002);  // Fe K edge
  // Cu La1: Bearden 929.7 eV, the Elam compilation 927.7 eV.
  EXPECT_NEAR(zaf.LineEnergies(3, 2), 0.9297, 0.003);
  // K-shell yield of Cu, Bambynek et al. (1972): 0.445.
  EXPECT_NEAR(zaf.FluorescenceYields(1, 2), 0.445, 0.01);
}

// Heinrich (1987), published coefficients (cm2/g) of the photon energy in
// the absorber, with the emitter line each energy belongs to.
struct HeinrichValue {
  float E_keV;
  int16_t Za, Ze;  // absorber, emitting element (its Ka)
  double mac;
};
const HeinrichValue kHeinrich[] = {
    {8.048f, 29, 29, 52.4}, {2.014f, 29, 15, 2238},  {0.392f, 29, 7, 9926},
    {3.692f, 47, 20, 1409}, {5.899f, 60, 25, 204.2}, {2.014f, 79, 15, 1192},
    {0.849f, 79, 10, 6763}, {0.392f, 6, 7, 23586},   {0.277f, 5, 6, 39838},
};

TEST(GeneratedXrayData, Mac30FormulaOverTheGeneratedEdgesReproducesHeinrich) {
  test::RecordingUI ui;
  test::FillTestTables();
  Lines2Table lines;
  AbsorbLoadLINES2DataFile(kProgram + "LINES2.DAT", lines);
  for (const HeinrichValue& h : kHeinrich) {
    const double mac = AbsorbGetMAC30(h.E_keV, h.Za, 0, 0, lines);
    // Our atomic weights and edges are not Heinrich's to the last digit:
    // 0.1 % covers them.
    EXPECT_NEAR(mac / h.mac, 1.0, 0.001) << h.E_keV << " keV in Z " << h.Za;
  }
}

// The MAC30.DAT value of coefficient L of emitter ze in absorber za.
float TableValue(const std::string& file, int ze, int L, int za) {
  RecordFile f(kProgram + file, kMacRecordBytes);
  return f.ReadFloats(ze, kMacRecordFloats)[static_cast<std::size_t>((za - 1) * 6 + L - 1)];
}

TEST(GeneratedXrayData, Mac30TableHoldsHeinrichsValuesWithinOnePercent) {
  // The table is evaluated at our line energies, not at Heinrich's: P Ka
  // is 2.0105 keV in the Elam compilation against 2.014 keV, which raises
  // the coefficient by 0.4 % (the MAC goes as E^-2.7); the other lines lie
  // within 2 eV.
  for (const HeinrichValue& h : kHeinrich)
    EXPECT_NEAR(TableValue("MAC30.DAT", h.Ze, 1, h.Za) / h.mac, 1.0, 0.01)
        << h.E_keV << " keV in Z " << h.Za;
}

TEST(GeneratedXrayData, EveryTableGivesCuKaInCuNearThePublishedValue) {
  // Heinrich (1987) 52.4 cm2/g; the compilations differ by a few percent.
  for (const char* file : {"LINEMU.DAT", "CITZMU.DAT", "MCMASTER.DAT", "MAC30.DAT", "MACJTA.DAT"})
    EXPECT_NEAR(TableValue(file, 29, 1, 29), 52.4, 0.05 * 52.4) << file;
}

TEST(GeneratedXrayData, EveryLineThatExistsHasACoefficientInEveryAbsorber) {
  RecordFile lines(kProgram + kXLineFileName, kXrayRecordBytes);
  for (int flag = 1; flag <= 5; ++flag) {
    RecordFile table(kProgram + MACTableFileName(flag), kMacRecordBytes);
    int missing = 0, values = 0;
    for (int ze = 1; ze <= MAXELM; ++ze) {
      const auto energies = lines.ReadFloats(ze + 2, MAXRAY);
      const auto record = table.ReadFloats(ze, kMacRecordFloats);
      for (int L = 1; L <= MAXRAY; ++L) {
        for (int za = 1; za <= MAXELM; ++za) {
          const float mac = record[static_cast<std::size_t>((za - 1) * 6 + L - 1)];
          if (energies[static_cast<std::size_t>(L - 1)] > 0) {
            ++values;
            if (!(mac > 0 && std::isfinite(mac))) ++missing;
          } else {
            EXPECT_EQ(mac, 0.0f) << MACTableFileName(flag) << " " << ze << " " << L;
          }
        }
      }
    }
    EXPECT_EQ(missing, 0) << MACTableFileName(flag);
    EXPECT_GT(values, 40000) << MACTableFileName(flag);
  }
}

TEST(GeneratedXrayData, LinemuHoldsHenkesPublishedSoftLineCoefficients) {
  // Henke, Gullikson and Davis (1993) as tabulated for microanalysis:
  // B Ka and O Ka (cm2/g); the table converts f2 at the line energy, so
  // agreement within 1 % checks the conversion and the interpolation.
  struct Case {
    int ze, za;
    double mac;
  };
  const Case cases[] = {{5, 6, 6400},   {5, 7, 10900},  {5, 13, 77300},
                        {5, 26, 31000}, {5, 28, 39600}, {5, 74, 19400},
                        {5, 92, 9600},  {8, 90, 8660},  {8, 92, 5260}};
  for (const Case& c : cases)
    EXPECT_NEAR(TableValue("LINEMU.DAT", c.ze, 1, c.za) / c.mac, 1.0, 0.01)
        << c.ze << " in " << c.za;
}

TEST(GeneratedXrayData, LinesFilesHoldTheSameEnergies) {
  LinesTable lines;
  Lines2Table lines2;
  AbsorbLoadLINESDataFile(kProgram + "LINES.DAT", lines);
  AbsorbLoadLINES2DataFile(kProgram + "LINES2.DAT", lines2);
  EXPECT_NEAR(lines.emission_keV(1, 26), 6.404, 0.002);  // Fe Ka
  EXPECT_NEAR(lines.edges_keV(1, 29), 8.979, 0.002);     // Cu K
  // Au Ma: Bearden 2.1229 keV (Ma1); the Elam compilation's M5-N6,7 lies
  // 4.5 eV lower.
  EXPECT_NEAR(lines.emission_keV(3, 79), 2.1229, 0.005);
  EXPECT_NEAR(lines2.emission_eV(1, 26), 6404, 2);
  EXPECT_NEAR(lines2.edges_eV(1, 29), 8979, 2);
  EXPECT_NEAR(lines2.edges_eV(10, 79), 762.1, 3);  // Au N1, Bearden and Burr 762.1
}

TEST(GeneratedXrayData, AbsorbFileGivesTheMcMasterCoefficients) {
  test::FillTestTables();
  AbsorbInit();
  XrayDataSettings settings;
  settings.ProgramPath = kProgram;
  // Cu Ka in Cu: Heinrich (1987) 52.4; Fe Ka in Fe (below its K edge):
  // 71.4 (Heinrich 1987). McMaster's fits lie within 3 %.
  EXPECT_NEAR(AbsorbGetMAC(29, 8.048f, settings).total, 52.4, 0.03 * 52.4);
  EXPECT_NEAR(AbsorbGetMAC(26, 6.404f, settings).total, 71.4, 0.03 * 71.4);
  AbsorbInit();
}

}  // namespace
}  // namespace orvane
