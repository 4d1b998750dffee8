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
