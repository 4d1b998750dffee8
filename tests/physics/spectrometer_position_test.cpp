#include "physics/spectrometer_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "element_fixture.h"
#include "expect_error.h"
#include "physics/element_data.h"
#include "physics/xray_files.h"
#include "readable_name.h"
#include "startup/free_format.h"

namespace orvane {
namespace {

using test::ExpectError;

// Relative tolerance of the 32-bit conversions: a handful of float
// operations on positions near 5e4.
constexpr double kRelative = 2e-6;

void ExpectClose(double actual, double expected) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * kRelative);
}

class SpectrometerPosition : public test::ElementDataFixture {};

// The first-order Bragg angle of the calibration line of each crystal of
// our CRYSTALS.DAT, computed by hand from n lambda = 2d sin(theta) with
// n = 1 and K = 0 (every entry of our file has K 0):
//   lambda = 12398.54 / E(eV);  sin(theta) = lambda / 2d.
// Our MOTORS.DAT reads sin(theta) x 100000 (0.00025757 angstrom per unit on
// TAP, 2d 25.757), so the position is p = sin(theta) x 100000.
struct BraggLine {
  const char* symbol;
  const char* xray;
  double lambda;    // angstrom
  double sinTheta;  // theta in the comment
  double position;  // motor units
};
const std::map<std::string, BraggLine>& HandBragg() {
  static const std::map<std::string, BraggLine> lines = {
      // Fe Ka 6403.84 eV: 12398.54 / 6403.84 = 1.936110; / 4.0267 = 0.480818 (28.739 deg)
      {"LIF", {"Fe", "ka", 1.936110, 0.480818, 48081.81}},
      // Ti Ka 4510.84 eV: 2.748610; / 8.742 = 0.314414 (18.325 deg)
      {"PET", {"Ti", "ka", 2.748610, 0.314414, 31441.43}},
      // Si Ka 1739.98 eV: 7.125680; / 25.757 = 0.276650 (16.060 deg)
      {"TAP", {"Si", "ka", 7.125680, 0.276650, 27665.02}},
      // O Ka 524.9 eV: 23.620766; / 60 = 0.393679 (23.184 deg)
      {"LDE1", {"O", "ka", 23.620766, 0.393679, 39367.94}},
      // C Ka 277.0 eV: 44.760072; / 98 = 0.456735 (27.177 deg)
      {"LDE2", {"C", "ka", 44.760072, 0.456735, 45673.54}},
      // B Ka 183.3 eV: 67.640698; / 145 = 0.466488 (27.807 deg)
      {"LDE3", {"B", "ka", 67.640698, 0.466488, 46648.76}},
  };
  return lines;
}

TEST_F(SpectrometerPosition, ConvertsPositionsAndWavelengthsOnEveryCrystalOfOurCrystalList) {
  Settings().WMotor = 9;
  FreeFormatReader motors = FreeFormatReader::Open(test::ProgramDataFile("MOTORS.DAT"));
  InitMotors(motors);
  const ElementTables& t = Tables();
  ASSERT_EQ(t.CrystalListNames[kReferenceCrystal], "TAP");

  int crystalsSeen = 0;
  for (int c = 1; c <= MAXCRYSTYPE; ++c) {
    const std::string name = t.CrystalListNames[c];
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    ++crystalsSeen;
    ASSERT_TRUE(HandBragg().count(name)) << "a crystal without a hand-computed line";
    const BraggLine& line = HandBragg().at(name);

    sample.LastElm = 1;
    SetChannel(1, line.symbol, line.xray, 1, name, t.CrystalList2ds[c]);
    sample.CrystalK[1] = t.CrystalListKs[c];
    Spectrometers().SpectrometerCrystalNames[1] = name;

    // Wavelength to position: the Bragg angle of the line on this crystal.
    const float p = XrayGetTheoritical(1, sample);
    ExpectClose(p, line.position);
    ExpectClose(p / 100000.0, line.sinTheta);
    ExpectClose(XrayCalculatePositions(0, 1, 1, t.CrystalList2ds[c], t.CrystalListKs[c],
                                       static_cast<float>(line.lambda)),
                line.position);
    ExpectClose(XrayConvertSpecAng(4, 1, static_cast<float>(line.lambda), sample), line.position);

    // Position to wavelength: 2d sin(theta) at the hand-computed angle.
    const float position = static_cast<float>(line.position);
    ExpectClose(XrayConvert(1, position, 0), line.lambda);
    ExpectClose(XrayConvertSpecAng(3, 1, position, sample), line.lambda);
    ExpectClose(t.CrystalList2ds[c] * (position / 100000.0), line.lambda);

    // And back again.
    ExpectClose(XrayConvertSpecAng(4, 1, XrayConvertSpecAng(3, 1, position, sample), sample),
                line.position);
  }
  EXPECT_EQ(crystalsSeen, 6);
}

TEST_F(SpectrometerPosition, ReadsSiKaOnPetAtTheHandComputedAngle) {
  // Si Ka 1739.98 eV on PET: 7.125680 / 8.742 = 0.815109 (54.598 deg), so
  // p = 81510.86; the same line on TAP (channel 2) is at 27665.02.
  SetChannel(1, "Si", "ka", 3, "PET", 8.742f);
  ExpectClose(XrayGetTheoritical(1, sample), 81510.86);
  ExpectClose(XrayGetTheoritical(2, sample), 27665.02);
}

TEST_F(SpectrometerPosition, GivesTheEnergyAndWavelengthOfALine) {
  std::string xray = "";  // the element's default line
  const KevLambda fe = XrayGetKevLambda("fe", xray);
  EXPECT_EQ(xray, "ka");
  ExpectClose(fe.keV, 6.40384);
  ExpectClose(fe.lambda, 1.936110);  // 12398.54 / 6403.84

  xray = "ma";
  const KevLambda pb = XrayGetKevLambda("Pb", xray);
  ExpectClose(pb.keV, 2.3455);
  ExpectClose(pb.lambda, 5.286097);  // 12398.54 / 2345.5
  ExpectClose(XrayGetEnergy(82, 5), 2.3455);
}

TEST_F(SpectrometerPosition, RefusesAnUnknownElementOrLineOrALineWithoutData) {
  std::string xray = "ka";
  ExpectError([&] { XrayGetKevLambda("Xx", xray); }, "XrayGetKevLambda",
              "Invalid element symbol \"Xx\"", MsgKind::Warning);
  xray = "kc";
  ExpectError([&] { XrayGetKevLambda("Fe", xray); }, "XrayGetKevLambda",
              "Invalid xray symbol \"kc\"", MsgKind::Warning);
  xray = "ma";
  ExpectError([&] { XrayGetKevLambda("Fe", xray); }, "XrayGetKevLambda",
              "No x-ray data found in " + Files().XLineFileName + " for Fe ma", MsgKind::Warning);

  ExpectError([] { XrayGetEnergy(0, 1); }, "XrayGetEnergy", "Invalid element number",
              MsgKind::Warning);
  ExpectError([] { XrayGetEnergy(101, 1); }, "XrayGetEnergy", "Invalid element number",
              MsgKind::Warning);
  ExpectError([] { XrayGetEnergy(26, 7); }, "XrayGetEnergy", "Invalid xray number",
              MsgKind::Warning);
}

// A channel's symbol that names no element or line (a run another program
// wrote) is refused with the symbol, the sample and the channel, so that
// the row can be found; a control character in it is shown, not passed on.
TEST_F(SpectrometerPosition, RefusesABadSymbolOfAChannelNamingTheSampleAndChannel) {
  const struct {
    const char* symbol;
    const char* xray;
    const char* text;
  } cases[] = {
      {"Qq", "ka", "Invalid element symbol \"Qq\" (Sample  12 Fayalite, channel  2)"},
      {"", "ka", "Invalid element symbol \"\" (Sample  12 Fayalite, channel  2)"},
      {"S\ni", "ka", "Invalid element symbol \"S\\x0Ai\" (Sample  12 Fayalite, channel  2)"},
      {"Si", "kc", "Invalid xray symbol \"kc\" (Sample  12 Fayalite, channel  2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    InitSample(sample);
    FillSample();
    sample.Symbol[2] = c.symbol;
    sample.Xray[2] = c.xray;
    ExpectError([&] { XrayGetOffsets(kOffsetsOnly, sample); }, "XrayGetKevLambda", c.text,
                MsgKind::Warning);
  }
}

TEST_F(SpectrometerPosition, OffsetIsTheTheoreticalMinusTheStoredPeakPosition) {
  sample.OnPeak[1] = 48000.0f;  // Fe Ka on LIF, theoretical 48081.81
  sample.OnPeak[2] = 27700.0f;  // Si Ka on TAP, theoretical 27665.02
  XrayGetOffsets(kOffsetsOnly, sample);
  EXPECT_NEAR(sample.OnPeakOffsets[1], 81.81, 0.02);
  EXPECT_NEAR(sample.OnPeakOffsets[2], -34.98, 0.02);
  EXPECT_EQ(LogText(), "");

  // The stored position plus its offset reads the line's wavelength.
  ExpectClose(XrayConvertSpecAng(1, 1, 48000.0f, sample), 1.936110);
  ExpectClose(XrayConvertSpecAng(2, 1, 1.936110f, sample), 48000.0);
}

// A channel whose theoretical position cannot be computed keeps its stored
// position, so its offset is 0; some say why in the log.
struct NoOffsetCase {
  const char* what;
  void (*setup)(SampleRecord&);
  const char* log;
};

TEST_F(SpectrometerPosition, GivesOffsetZeroWhereThePositionCannotBeComputed) {
  const NoOffsetCase cases[] = {
      {"a crystal without a spacing", [](SampleRecord& s) { s.Crystal2d[1] = 0; }, ""},
      {"a refraction constant of 1", [](SampleRecord& s) { s.CrystalK[1] = 1; },
       "Warning: Crystal refraction constant of 1 (crystal LIF) for Fe ka on channel  1, "
       "on-peak offset set to zero\n"},
      {"a motor beyond the motor tables", [](SampleRecord& s) { s.Motor[1] = MAXMOT + 1; },
       "Warning: Invalid spectrometer number  14 for Fe ka on channel  1, on-peak offset set to "
       "zero\n"},
  };
  for (const NoOffsetCase& c : cases) {
    SCOPED_TRACE(c.what);
    InitSample(sample);
    FillSample();
    LogText();
    ui.log.clear();
    sample.OnPeak[1] = 48000.0f;
    sample.OnPeakOffsets[1] = 99.0f;
    c.setup(sample);
    XrayGetOffsets(kOffsetsOnly, sample);
    EXPECT_EQ(sample.OnPeakOffsets[1], 0.0f);
    EXPECT_EQ(LogText(), c.log);
  }

  InitSample(sample);
  FillSample();
  Instrument().MotUnitsToAngstromMicron[2] = 0;  // a motor without a scale
  sample.OnPeak[1] = 48000.0f;
  XrayGetOffsets(kOffsetsOnly, sample);
  EXPECT_EQ(sample.OnPeakOffsets[1], 0.0f);

  // A crystal list without a reference spacing gives no motor scale at all.
  Instrument().MotUnitsToAngstromMicron[2] = 0.00025757f;
  Tables().CrystalList2ds[kReferenceCrystal] = 0;
  ui.log.clear();
  XrayGetOffsets(kOffsetsOnly, sample);
  EXPECT_EQ(sample.OnPeakOffsets[1], 0.0f);
  EXPECT_EQ(sample.OnPeakOffsets[2], 0.0f);
  EXPECT_NE(LogText().find("Warning: The reference crystal  3 of the crystal list has no 2d "
                           "spacing for Fe ka on channel  1, on-peak offset set to zero\n"),
            std::string::npos)
      << LogText();
}

TEST_F(SpectrometerPosition, SkipsThePlacementWarningsOfAMotorBeyondTheTables) {
  sample.LastElm = 1;
  sample.Motor[1] = MAXMOT + 1;
  sample.OnPeak[1] = 48000.0f;
  sample.HiPeak[1] = 48010.0f;
  EXPECT_NO_THROW(XrayGetOffsets(2, sample));
  EXPECT_EQ(LogText().find("close to on-peak"), std::string::npos) << LogText();
}

TEST_F(SpectrometerPosition, LeavesTheOffsetOfAFixedSpectrometerAlone) {
  sample.Motor[1] = 0;
  sample.OnPeakOffsets[1] = 12.5f;
  XrayGetOffsets(kOffsetsOnly, sample);
  EXPECT_EQ(sample.OnPeakOffsets[1], 12.5f);
}

TEST_F(SpectrometerPosition, CannotPlaceALineWithoutAnEnergy) {
  sample.Xray[1] = "ma";
  ExpectError([&] { XrayGetOffsets(kOffsetsOnly, sample); }, "XrayGetKevLambda",
              "No x-ray data found in " + Files().XLineFileName + " for Fe ma", MsgKind::Warning);
}

// The offsets of a row read every channel's line from one XLINE.DAT: a
// file that is missing, or too short for a channel's element, fails at
// that channel's line as a read of its own would.
struct LineFileFault {
  const char* what;
  int records;           // records of XLINE.DAT kept; 0: no file
  const char* symbol2;   // the element of channel 2
  const char* expected;  // the text after the path's prefix
};

void PrintTo(const LineFileFault& c, std::ostream* os) { *os << c.what; }

class SpectrometerLineFile : public SpectrometerPosition,
                             public ::testing::WithParamInterface<LineFileFault> {};

TEST_P(SpectrometerLineFile, FailsAtTheChannelWhoseLineCannotBeRead) {
  const LineFileFault& c = GetParam();
  sample.Symbol[2] = c.symbol2;
  sample.Xray[2] = "la";
  const std::string path = Files().XLineFileName;
  if (c.records == 0) {
    std::filesystem::remove(path);
  } else {
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(c.records) * kXrayRecordBytes);
  }
  ExpectError([&] { XrayGetOffsets(kOffsetsOnly, sample); }, "XrayGetKevLambda",
              std::string(c.expected) + path, MsgKind::Error);
}

// Fe is record 28, Cu 31, Pb 84.
const LineFileFault kLineFileFaults[] = {
    {"no file", 0, "Cu", "File not found: "},
    {"too short for the first channel", 20, "Cu", "Input past end of file in "},
    {"too short for the second channel", 30, "Pb", "Input past end of file in "},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpectrometerLineFile, ::testing::ValuesIn(kLineFileFaults),
                         test::NameBy([](const LineFileFault& c) { return c.what; }));

TEST_F(SpectrometerPosition, WarnsOfBadlyPlacedPeakAndOffPeakPositions) {
  // Travel 17000..90000 and offset factor 400: offsets and off-peak
  // distances up to 73000 / 400 = 182.5 units pass.
  sample.OnPeak[1] = 47800.0f;  // offset 281.81: too large
  sample.HiPeak[1] = 47900.0f;  // 100 above: close
  sample.LoPeak[1] = 47000.0f;
  sample.OnPeak[2] = 27700.0f;  // offset -34.98: fine
  sample.HiPeak[2] = 28300.0f;  // both above the peak, 150 apart, midpoint
  sample.LoPeak[2] = 28150.0f;  // 525 away: 150 / 525 < 0.5
  XrayGetOffsets(2, sample);
  EXPECT_EQ(LogText(),
            "Warning: On-peak position offset for Fe ka on spectrometer  2 is  -281.81\n"
            "Warning: Hi off-peak is close to on-peak position for Fe ka on spectrometer  2\n"
            "Warning: Large same side off-peak extrapolation for Si ka on spectrometer  1\n");

  // Only the offsets in mode 1.
  ui.log.clear();
  XrayGetOffsets(kOffsetsOnly, sample);
  EXPECT_EQ(LogText(), "");
}

TEST_F(SpectrometerPosition, JudgesSameSideExtrapolationByTheOffPeakSpreadOverTheirDistance) {
  struct Case {
    float lo, hi;
    bool warned;
  };
  const Case cases[] = {
      {48300.0f, 48500.0f, false},  // spread 200, midpoint 400 away: ratio 0.5
      {48300.0f, 48450.0f, true},   // 150 over 375: 0.4
      {47500.0f, 47650.0f, true},   // below the peak: 150 over 425
      {47200.0f, 47700.0f, false},  // 500 over 550
      {47500.0f, 48500.0f, false},  // one on each side: interpolated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    sample.OnPeak[1] = 48000.0f;
    sample.LoPeak[1] = c.lo;
    sample.HiPeak[1] = c.hi;
    sample.OnPeak[2] = sample.HiPeak[2] = sample.LoPeak[2] = 0;
    sample.LastElm = 1;
    LogText();
    ui.log.clear();
    XrayGetOffsets(2, sample);
    EXPECT_EQ(LogText().find("Large same side") != std::string::npos, c.warned) << LogText();
  }
}

TEST_F(SpectrometerPosition, ConvertsAPositionWithTheCrystalInPlace) {
  Spectrometers().SpectrometerCrystalNames[2] = "lif";
  // 48081.81 units on LIF: 2d sin(theta) = 4.0267 x 0.4808181 = 1.936110
  ExpectClose(XrayConvert(2, 48000.0f, 81.81f), 1.936110);
  Spectrometers().SpectrometerCrystalNames[2] = "ADP";  // not in the crystal list
  EXPECT_EQ(XrayConvert(2, 48000.0f, 0), 0.0f);
  ExpectError([] { XrayConvert(0, 48000.0f, 0); }, "XrayConvert", "Bad spectrometer number",
              MsgKind::Warning);
  ExpectError([] { XrayConvert(6, 48000.0f, 0); }, "XrayConvert", "Bad spectrometer number",
              MsgKind::Warning);
  ExpectError([] { XrayConvert(2, 0, 0); }, "XrayConvert", "Bad spectrometer position",
              MsgKind::Warning);
}

TEST_F(SpectrometerPosition, CorrectsATheoreticalPositionByThePeakCalibration) {
  // Spectrometer 2 carries LIF at position 1; c1 20, c2 -0.0005, c3 2e-9:
  // 40000 - (20 - 20 + 3.2) = 39996.8.
  InstrumentState& in = Instrument();
  in.CoeCoefficient1[0](1, 2) = 20.0f;
  in.CoeCoefficient2[0](1, 2) = -0.0005f;
  in.CoeCoefficient3[0](1, 2) = 2e-9f;
  EXPECT_EQ(XrayCalculateActualPosition(0, 2, "LIF", 40000.0f), 40000.0f);  // setting off
  Settings().UseMultiplePeakCalibrationOffset = kTrue;
  ExpectClose(XrayCalculateActualPosition(0, 2, "LIF", 40000.0f), 39996.8);
  // No coefficients for Kb, a crystal not on the spectrometer, a fixed one.
  EXPECT_EQ(XrayCalculateActualPosition(1, 2, "LIF", 40000.0f), 40000.0f);
  EXPECT_EQ(XrayCalculateActualPosition(0, 2, "TAP", 40000.0f), 40000.0f);
  EXPECT_EQ(XrayCalculateActualPosition(0, 0, "LIF", 40000.0f), 40000.0f);
}

TEST_F(SpectrometerPosition, AppliesTheCalibrationAsAVariableOffset) {
  // Fe Ka on LIF, spectrometer 2, peak stored at 48000, theoretical
  // t = 48081.809; the calibration predicts t - (20 - 0.0005 t + 2e-9 t^2)
  // = 48081.226, so v = 48000 - 48081.226 = -81.226 and the intercept
  // 20 + 81.226 = 101.226. At p = 48000 the offset is
  // 101.226 - 24 + 4.608 = 81.834, and (48000 + 81.834) x 4.0267e-5
  // angstrom per unit = 1.936111.
  InstrumentState& in = Instrument();
  in.CoeCoefficient1[0](1, 2) = 20.0f;
  in.CoeCoefficient2[0](1, 2) = -0.0005f;
  in.CoeCoefficient3[0](1, 2) = 2e-9f;
  Settings().UseMultiplePeakCalibrationOffset = kTrue;
  sample.OnPeak[1] = 48000.0f;
  ExpectClose(XrayConvertSpecAng(1, 1, 48000.0f, sample), 1.9361112);

  // Only the calibration's constant term: it cancels, and the offset is
  // t - OnPeak = 81.81 again, (48081.81) x 4.0267e-5 = 1.936110.
  in.CoeCoefficient2[0](1, 2) = 0;
  in.CoeCoefficient3[0](1, 2) = 0;
  ExpectClose(XrayConvertSpecAng(1, 1, 48000.0f, sample), 1.936110);

  // Angstrom to position evaluates the offset at x = lambda / f. With
  // c3 = 1e-7 alone the intercept is -149.377 (see the table below);
  // 1.9360786 / 4.0267e-5 = 48081.024, offset -149.377 + 1e-7 x 48081.024^2
  // = 81.802, position 48081.024 - 81.802 = 47999.223.
  in.CoeCoefficient1[0](1, 2) = 0;
  in.CoeCoefficient3[0](1, 2) = 1e-7f;
  ExpectClose(XrayConvertSpecAng(2, 1, 1.9360786f, sample), 47999.223);
}

// A channel whose crystal or spectrometer the instrument does not have, as
// the conversions see it under a peak calibration of LIF on spectrometer 2
// of c3 = 1e-7 alone. Fe Ka stored at 48000 (theoretical t = 48081.809);
// position 48000 either reads a wavelength or is refused.
struct CrystalSetupCase {
  const char* what;
  void (*setup)(SampleRecord&);
  double lambda;  // angstrom, when read
  const char* title;
  const char* text;
};

TEST_F(SpectrometerPosition, ConvertsOrRefusesChannelsOnCrystalsAndSpectrometersTheyLack) {
  Settings().UseMultiplePeakCalibrationOffset = kTrue;
  Instrument().CoeCoefficient3[0](1, 2) = 1e-7f;
  const CrystalSetupCase cases[] = {
      // Calibrated: predicted = t - 1e-7 t^2 = 47850.623, v = 48000 - 47850.623
      // = 149.377, offset = -149.377 + 1e-7 x 48000^2 = 81.023, and
      // (48000 + 81.023) x 4.0267e-5 = 1.9360786.
      {"a crystal the spectrometer carries", [](SampleRecord&) {}, 1.9360786, "", ""},
      // TAP is not on spectrometer 2: no calibration, so the offset is
      // t - 48000 = 81.809, the constant one; 48081.809 x 4.0267e-5 = 1.9361102.
      {"a crystal not on the spectrometer", [](SampleRecord& s) { s.Crystal[1] = "TAP"; },
       1.9361102, "", ""},
      // A crystal missing from the crystal list has no spacing.
      {"a crystal not in the crystal list",
       [](SampleRecord& s) {
         s.Crystal[1] = "ADP";
         s.Crystal2d[1] = 0;
       },
       0, "XrayConvertSpecAng", "Crystal 2d is zero"},
      {"a spectrometer the instrument does not have", [](SampleRecord& s) { s.Motor[1] = 6; }, 0,
       "MiscGetCrystalIndex", "Invalid scaler number"},
      {"a fixed spectrometer", [](SampleRecord& s) { s.Motor[1] = 0; }, 0, "XrayConvertSpecAng",
       "No spectrometer number"},
  };
  for (const CrystalSetupCase& c : cases) {
    SCOPED_TRACE(c.what);
    InitSample(sample);
    FillSample();
    sample.OnPeak[1] = 48000.0f;
    c.setup(sample);
    ui.boxes.clear();
    if (std::string(c.title).empty()) {
      ExpectClose(XrayConvertSpecAng(1, 1, 48000.0f, sample), c.lambda);
    } else {
      ExpectError([&] { XrayConvertSpecAng(1, 1, 48000.0f, sample); }, c.title, c.text,
                  MsgKind::Warning);
    }
    EXPECT_TRUE(ui.boxes.empty());
  }
}

TEST_F(SpectrometerPosition, RefusesAConversionWithoutPositionSpectrometerOrSpacing) {
  ExpectError([&] { XrayConvertSpecAng(1, 1, 0, sample); }, "XrayConvertSpecAng",
              "OnPos position is zero", MsgKind::Warning);
  sample.Motor[1] = 0;
  ExpectError([&] { XrayConvertSpecAng(3, 1, 48000.0f, sample); }, "XrayConvertSpecAng",
              "No spectrometer number", MsgKind::Warning);
  sample.Motor[1] = 2;
  sample.Crystal2d[1] = 0;
  ExpectError([&] { XrayConvertSpecAng(3, 1, 48000.0f, sample); }, "XrayConvertSpecAng",
              "Crystal 2d is zero", MsgKind::Warning);
}

TEST_F(SpectrometerPosition, DerivesScanPositionsFromThePeakOnTheCrystalsScale) {
  // Travel 17000..90000 (R = 73000) on LIF at p = 48081.81:
  // s = (4.0267 / 25.757)^0.3333 x sqrt(90000 / 48081.81) = 0.5387 x 1.3681
  //   = 0.7370705; off-peak factor 100, wavescan 40, peak-scan 200.
  struct Case {
    int16_t mode;
    float twoD, position;
    double expected;
  };
  const Case cases[] = {
      {1, 4.0267f, 48081.81f, 48619.871},   // p + 730 s
      {2, 4.0267f, 48081.81f, 47543.749},   // p - 730 s
      {3, 4.0267f, 48081.81f, 49426.964},   // p + 1825 s
      {4, 4.0267f, 48081.81f, 46736.656},   // p - 1825 s
      {5, 4.0267f, 48081.81f, 48350.841},   // p + 365 s
      {6, 4.0267f, 48081.81f, 47812.779},   // p - 365 s
      {7, 4.0267f, 48081.81f, 89854.0},     // 90000 - 73000 / 500
      {8, 4.0267f, 48081.81f, 17146.0},     // 17000 + 73000 / 500
      {9, 4.0267f, 48081.81f, 36.853527},   // peaking start 50 x s
      {10, 4.0267f, 48081.81f, 3.6853527},  // peaking stop 5 x s
      // Near the low end s = 1.2359514: 17100 - 902.2 falls below the travel.
      {2, 4.0267f, 17100.0f, 17000.0},
      // Beyond 2d 30 the step doubles: s = 2 (60 / 25.757)^0.3333 x
      // sqrt(90000 / 39367.94) = 4.0085409.
      {1, 60.0f, 39367.94f, 42294.175},
      {11, 4.0267f, 48081.81f, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ExpectClose(XrayCalculatePositions(c.mode, 2, 1, c.twoD, 0, c.position), c.expected);
  }
}

TEST_F(SpectrometerPosition, ChecksTheArgumentsOfAPositionInOrder) {
  struct Case {
    int16_t mode, motor, order;
    float twoD, position;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, "No spectrometer number specified"},
      {0, 2, 0, 0, 0, "Lambda position is zero"},
      {1, 2, 0, 0, 0, "OnPos position is zero"},
      {1, 2, 0, 0, 48000.0f, "Crystal order is zero"},
      {1, 2, 1, 0, 48000.0f, "Crystal 2d is zero"},
      {1, 2, 1, 4.0267f, -100.0f, "Negative result prior to square root"},
  };
  for (const Case& c : cases) {
    ExpectError([&] { XrayCalculatePositions(c.mode, c.motor, c.order, c.twoD, 0, c.position); },
                "XrayCalculatePositions", c.text, MsgKind::Warning);
  }
}

TEST_F(SpectrometerPosition, DividesByNoZeroScaleOrRefraction) {
  Instrument().MotUnitsToAngstromMicron[2] = 0;
  ExpectError([] { XrayCalculatePositions(0, 2, 1, 4.0267f, 0, 1.93611f); },
              "XrayCalculatePositions", "Division by zero", MsgKind::Error);
  Instrument().MotUnitsToAngstromMicron[2] = 0.00025757f;
  ExpectError([] { XrayCalculatePositions(0, 2, 1, 4.0267f, 1.0f, 1.93611f); },
              "XrayCalculatePositions", "Division by zero", MsgKind::Error);
  Tables().CrystalList2ds[kReferenceCrystal] = 0;
  ExpectError([&] { XrayConvertSpecAng(3, 1, 48000.0f, sample); }, "XrayConvertSpecAng",
              "Division by zero", MsgKind::Error);
}

TEST_F(SpectrometerPosition, LogsTheVariableOffsetInDebugMode) {
  Settings().UseMultiplePeakCalibrationOffset = kTrue;
  Instrument().CoeCoefficient1[0](1, 2) = 20.0f;
  sample.OnPeak[1] = 48000.0f;
  Log().DebugMode = kTrue;
  XrayConvertSpecAng(1, 1, 48000.0f, sample);
  const std::string log = LogText();
  EXPECT_EQ(log.find("\nXrayConvert (variable) Calculations for: Fe ka, on spec  2 LIF\n"
                     "Position (on-peak):  48000, position (theoritical): "),
            0u)
      << log;
  EXPECT_NE(log.find("\nPassed position (spectrometer):  48000, returned position (angstroms):  "),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace orvane
