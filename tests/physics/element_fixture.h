// A program folder for the element-data and spectrometer-position tests:
// an XLINE.DAT and an XEDGE.DAT holding the published energies of the
// elements the tests use, our element table and crystal list, a
// five-spectrometer instrument, and a sample with an Fe Ka, an Si Ka and a
// specified O channel. Every global table the tests change is restored
// afterwards.
//
// Line energies (eV): Bearden, Rev. Mod. Phys. 39 (1967) 78 (Ka1, Kb1, La1,
// Lb1, Ma1, Mb). Edge energies (eV): Bearden and Burr, Rev. Mod. Phys. 39
// (1967) 125.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/element_tables.h"
#include "common/log.h"
#include "common/sample_record.h"
#include "common/service_settings.h"
#include "physics/element_data.h"
#include "physics/spectrometer_position.h"
#include "physics/xray_files.h"
#include "recording_ui.h"
#include "startup/element_files.h"
#include "startup/free_format.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"

namespace orvane::test {

namespace fs = std::filesystem;

struct XrayData {
  std::vector<float> lines_eV;  // ka, kb, la, lb, ma, mb; 0 = no such line
  std::vector<float> edges_eV;  // K, L1, L2, L3, M1..M5
};

// A file of our program folder's sources (tools/programdir/data).
inline std::string ProgramDataFile(const std::string& name) {
  const fs::path source = fs::path(ORVANE_TEST_DATA).parent_path().parent_path();
  return (source / "tools" / "programdir" / "data" / name).string();
}

// The elements with x-ray data in the fixture files; hydrogen and helium
// have none.
inline const std::map<int, XrayData>& FixtureXrayData() {
  static const std::map<int, XrayData> data = {
      {1, {{}, {}}},
      {2, {{}, {}}},
      {5, {{183.3f}, {188.0f}}},
      {6, {{277.0f}, {283.8f}}},
      {8, {{524.9f}, {543.1f}}},
      {11, {{1041.0f, 1071.1f}, {1070.8f, 63.5f}}},
      {13, {{1486.70f, 1557.45f}, {1559.6f, 117.8f, 72.9f, 72.5f}}},
      {14, {{1739.98f, 1835.94f}, {1838.9f, 149.7f, 99.8f, 99.2f}}},
      {22, {{4510.84f, 4931.81f, 452.2f, 458.4f}, {4966.4f, 560.9f, 460.2f, 453.8f}}},
      {26, {{6403.84f, 7057.98f, 705.0f, 718.5f}, {7112.0f, 844.6f, 719.9f, 706.8f}}},
      {29, {{8047.78f, 8905.29f, 929.7f, 949.8f}, {8979.0f, 1096.7f, 952.3f, 932.7f}}},
      {82,
       {{74969.4f, 84936.0f, 10551.5f, 12613.7f, 2345.5f, 2443.5f},
        {88004.0f, 15860.0f, 15200.0f, 13035.0f, 3851.0f, 3554.0f, 3066.0f, 2586.0f, 2484.0f}}},
  };
  return data;
}

class ElementDataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tables = Tables();
    m_settings = Settings();
    m_files = Files();
    m_programPath = Services().ProgramPath;
    m_instrument = Instrument();
    m_spectrometers = Spectrometers();
    m_debug = Log().DebugMode;

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("orvane_elm_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);

    FillElementTable();
    WriteXrayFiles();
    FillInstrument();
    Settings().DefaultTakeOff = 40.0f;
    Settings().DefaultKiloVolts = 15.0f;
    Log().DebugMode = kFalse;

    IOLogFlush();
    ui.log.clear();
    InitSample(sample);
    FillSample();
  }

  void TearDown() override {
    IOLogFlush();
    Tables() = m_tables;
    Settings() = m_settings;
    Files() = m_files;
    Services().ProgramPath = m_programPath;
    Instrument() = m_instrument;
    Spectrometers() = m_spectrometers;
    Log().DebugMode = m_debug;
    SetElementRunValuesSource(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The element table and crystal list of our program folder, read by the
  // start-up readers: IUPAC atomic weights, the default lines, and the
  // crystals LIF, PET, TAP (the motor scales' reference), LDE1 to LDE3.
  static void FillElementTable() {
    InitSymbolTables(Tables());
    FreeFormatReader crystals = FreeFormatReader::Open(ProgramDataFile("CRYSTALS.DAT"));
    InitCrystals(crystals);
    FreeFormatReader elements = FreeFormatReader::Open(ProgramDataFile("ELEMENTS.DAT"));
    InitElements(elements);
  }

  // XLINE.DAT and XEDGE.DAT in the fixture folder, through Files().
  void WriteXrayFiles(const std::map<int, XrayData>& data = FixtureXrayData()) {
    std::vector<std::vector<float>> lines(MAXELM), edges(MAXELM);
    for (const auto& [z, d] : data) {
      lines[static_cast<std::size_t>(z - 1)] = d.lines_eV;
      edges[static_cast<std::size_t>(z - 1)] = d.edges_eV;
    }
    Files().XLineFileName = PathOf("XLINE.DAT");
    Files().XEdgeFileName = PathOf("XEDGE.DAT");
    WriteXrayDataFile(Files().XLineFileName, lines);
    WriteXrayDataFile(Files().XEdgeFileName, edges);
  }

  // Five tunable spectrometers reading sin(theta) x 100000 on TAP: a
  // position p is the wavelength p x 25.757 / 100000 angstrom on TAP.
  static void FillInstrument() {
    SettingsState& s = Settings();
    s.NumberOfFixedSpecs = 0;
    s.NumberOfTunableSpecs = 5;
    s.NumberOfStageMotors = 3;
    s.UseMultiplePeakCalibrationOffset = kFalse;
    InstrumentState& in = Instrument();
    for (int m = 1; m <= 5; ++m) {
      in.MotLoLimit[m] = 17000.0f;
      in.MotHiLimit[m] = 90000.0f;
      in.MotUnitsToAngstromMicron[m] = 0.00025757f;
      in.ScalNumberOfCrystals[m] = 2;
      in.ScalCrystalNames(1, m) = m == 1 ? "TAP" : "LIF";
      in.ScalCrystalNames(2, m) = "PET";
      in.ScalOnPeakOffsetFactors[m] = 400.0f;
      in.ScalOffPeakFactors[m] = 100.0f;
      in.ScalWavescanFactors[m] = 40.0f;
      in.ScalPeakscanFactors[m] = 200.0f;
      in.ScalPeakingStartSizes[m] = 50.0f;
      in.ScalPeakingStopSizes[m] = 5.0f;
    }
  }

  // Fe Ka on LIF (spectrometer 2), Si Ka on TAP (spectrometer 1), O
  // specified; a standard at 15 kV and 40 degrees.
  void FillSample() {
    sample.Number = 12;
    sample.Set = 1;
    sample.Type = 1;
    sample.Name = "Fayalite";
    sample.LastElm = 2;
    sample.LastChan = 3;
    SetChannel(1, "Fe", "ka", 2, "LIF", 4.0267f);
    SetChannel(2, "Si", "ka", 1, "TAP", 25.757f);
    sample.Symbol[3] = "O";
    sample.NumCat[1] = 1, sample.NumOxd[1] = 1;
    sample.NumCat[2] = 1, sample.NumOxd[2] = 2;
  }

  void SetChannel(int chan, const std::string& symbol, const std::string& xray, int16_t motor,
                  const std::string& crystal, float twoD) {
    sample.Symbol[chan] = symbol;
    sample.Xray[chan] = xray;
    sample.Motor[chan] = motor;
    sample.Crystal[chan] = crystal;
    sample.Crystal2d[chan] = twoD;
    sample.CrystalK[chan] = 0;
  }

  // "St   12 Set   1 Fayalite"
  std::string Label() const { return "St   12 Set   1 Fayalite"; }

  std::string PathOf(const std::string& name) const { return dir.string() + "/" + name; }

  // The log as the window would show it now.
  std::string LogText() {
    IOLogFlush();
    return ui.log;
  }

  RecordingUI ui;
  fs::path dir;
  SampleRecord sample;

 private:
  ElementTables m_tables;
  SettingsState m_settings;
  FilesState m_files;
  std::string m_programPath;
  InstrumentState m_instrument;
  SpectrometerState m_spectrometers;
  Flag m_debug = kFalse;
};

}  // namespace orvane::test
