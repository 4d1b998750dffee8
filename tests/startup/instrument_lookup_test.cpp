// Lookups in the spectrometer and motor tables of the shipped instrument:
// five tunable spectrometers (Spec1 TAP, LDE1, LDE3; Spec2 LIF, PET; ...),
// motors 1-5 from 17000 to 90000, stage X and Y +-25000, Z +-500.

#include <gtest/gtest.h>

#include "config_fixture.h"

namespace orvane {
namespace {

using test::RaisedBy;

class InstrumentLookup : public test::ShippedProgramFolder {
 protected:
  void SetUp() override {
    ShippedProgramFolder::SetUp();
    ReadCrystals();
    ReadElements();
    ReadMotors();
    ReadScalers();
  }
};

TEST_F(InstrumentLookup, FindsACrystalByNameOnItsSpectrometer) {
  EXPECT_EQ(MiscGetCrystalIndex(1, " lde3 "), 3);
  EXPECT_EQ(MiscGetCrystalIndex(2, "PET"), 2);
  EXPECT_EQ(MiscGetCrystalIndex(2, "TAP"), 0);
  // A name listed twice gives the later position.
  Instrument().ScalCrystalNames(2, 4) = "LIF";
  EXPECT_EQ(MiscGetCrystalIndex(4, "LIF"), 2);
}

TEST_F(InstrumentLookup, RefusesASpectrometerNumberOutsideTheInstrument) {
  for (int16_t spec : {0, 6, -1}) {
    const auto raised = RaisedBy([&] { MiscGetCrystalIndex(spec, "LIF"); });
    EXPECT_EQ(raised.title, "MiscGetCrystalIndex");
    EXPECT_EQ(raised.text, "Invalid scaler number");
  }
}

// The detector tables as DETECTORS.DAT fills them: spectrometer 2 with
// three slit positions (one name twice), two slit sizes and two modes;
// names beyond a table's count are not looked at.
class DetectorLookup : public InstrumentLookup {
 protected:
  void SetUp() override {
    InstrumentLookup::SetUp();
    InstrumentState& t = Instrument();
    t.DetSlitPositionCounts[2] = 3;
    t.DetSlitPositions(1, 2) = "Front";
    t.DetSlitPositions(2, 2) = "Rear";
    t.DetSlitPositions(3, 2) = "FRONT";
    t.DetSlitPositions(4, 2) = "Side";  // past the count
    t.DetSlitSizeCounts[2] = 2;
    t.DetSlitSizes(1, 2) = "100um";
    t.DetSlitSizes(2, 2) = "300um";
    t.DetDetectorModeCounts[2] = 2;
    t.DetDetectorModes(1, 2) = "Integral";
    t.DetDetectorModes(2, 2) = "Differential";
  }
};

using DetectorIndexFn = int16_t (*)(int16_t, const std::string&);
struct DetectorCase {
  const char* routine;
  DetectorIndexFn lookup;
  int16_t spec;
  const char* name;
  int16_t expected;
};

TEST_F(DetectorLookup, FindsTheLastMatchingNameOfEachDetectorTable) {
  const DetectorCase cases[] = {
      {"MiscGetSlitPositionIndex", MiscGetSlitPositionIndex, 2, " front ", 3},  // the later one
      {"MiscGetSlitPositionIndex", MiscGetSlitPositionIndex, 2, "rear", 2},
      {"MiscGetSlitPositionIndex", MiscGetSlitPositionIndex, 2, "Side", 0},   // past the count
      {"MiscGetSlitPositionIndex", MiscGetSlitPositionIndex, 1, "Front", 0},  // other spectrometer
      {"MiscGetSlitSizeIndex", MiscGetSlitSizeIndex, 2, "300UM", 2},
      {"MiscGetSlitSizeIndex", MiscGetSlitSizeIndex, 2, "200um", 0},
      {"MiscGetDetectorModeIndex", MiscGetDetectorModeIndex, 2, "integral", 1},
      {"MiscGetDetectorModeIndex", MiscGetDetectorModeIndex, 2, "Differential", 2},
      {"MiscGetDetectorModeIndex", MiscGetDetectorModeIndex, 5, "Integral", 0},
  };
  for (const DetectorCase& c : cases)
    EXPECT_EQ(c.lookup(c.spec, c.name), c.expected) << c.routine << " " << c.spec << " " << c.name;
}

TEST_F(DetectorLookup, RefuseASpectrometerTheInstrumentDoesNotHaveUnderTheirOwnNames) {
  const std::pair<const char*, DetectorIndexFn> routines[] = {
      {"MiscGetSlitPositionIndex", MiscGetSlitPositionIndex},
      {"MiscGetSlitSizeIndex", MiscGetSlitSizeIndex},
      {"MiscGetDetectorModeIndex", MiscGetDetectorModeIndex}};
  for (const auto& [name, routine] : routines) {
    const DetectorIndexFn lookup = routine;
    for (int16_t spec : {0, 6, 10, -1}) {
      const auto raised = RaisedBy([&] { lookup(spec, "Front"); });
      EXPECT_EQ(raised.title, name) << spec;
      EXPECT_EQ(raised.text, "Invalid scaler number") << name << " " << spec;
      EXPECT_EQ(raised.kind, MsgKind::Warning);
    }
  }
}

TEST_F(InstrumentLookup, TestsAPositionAgainstTheMotorsTravelLimitsInclusive) {
  EXPECT_EQ(MiscMotorInBounds(1, 17000), kTrue);
  EXPECT_EQ(MiscMotorInBounds(1, 90000), kTrue);
  EXPECT_EQ(MiscMotorInBounds(1, 16999.5f), kFalse);
  EXPECT_EQ(MiscMotorInBounds(8, 500.5f), kFalse);  // the Z axis
  EXPECT_EQ(MiscMotorInBounds(0, -1e9f), kTrue);    // a fixed spectrometer
  const auto raised = RaisedBy([] { MiscMotorInBounds(9, 0); });
  EXPECT_EQ(raised.title, "MiscMotorInBounds");
  EXPECT_EQ(raised.text, "Invalid motor number");
}

TEST_F(InstrumentLookup, IPOS12FindsTheChannelOfALineOnASpectrometerCrystal) {
  SampleRecord sample;
  sample.LastElm = 3;
  const struct {
    const char* symbol;
    const char* xray;
    int16_t motor;
    const char* crystal;
  } channels[] = {{"Si", "ka", 1, "TAP"}, {"Fe", "ka", 2, "LIF"}, {"Fe", "ka", 0, ""}};
  for (int i = 1; i <= 3; ++i) {
    sample.Symbol[i] = channels[i - 1].symbol;
    sample.Xray[i] = channels[i - 1].xray;
    sample.Motor[i] = channels[i - 1].motor;
    sample.Crystal[i] = channels[i - 1].crystal;
  }
  EXPECT_EQ(IPOS12("si", 1, 1, 1, sample), 1);  // line 1 is ka, crystal 1 of Spec1 TAP
  EXPECT_EQ(IPOS12("Fe", 1, 2, 1, sample), 2);
  EXPECT_EQ(IPOS12("Fe", 1, 2, 2, sample), 0);  // Fe on PET: no such channel, no message
  EXPECT_EQ(IPOS12("Fe", 1, 0, 0, sample), 3);  // the fixed spectrometer's channel
  const auto raised = RaisedBy([&] { IPOS12("Si", 1, 0, 0, sample); });
  EXPECT_EQ(raised.title, "IPOS12");
  EXPECT_EQ(raised.text, "Could not match fixed symbol and xray (Si ka) to channel number");
}

}  // namespace
}  // namespace orvane
