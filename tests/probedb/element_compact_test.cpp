/*
 * Exercises GetElmSaveSampleOnly, which rewrites a sample in place so that its analysed channels
 * stand first and its specified ones follow. Each test fills a fresh sample through Put, calls the
 * function once and reads the same sample back under its new channel numbers. LastElm then numbers
 * the last analysed channel and LastChan the last channel of either sort. The recorded message
 * boxes tell a silent removal from a reported one.
 */
#include "probedb/element_compact.h"

#include <gtest/gtest.h>

#include "fixture_run.h"

namespace orvane::test {
namespace {

class Compaction : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    InitSample(s);
    s.TakeOff = 40;
    s.KiloVolts = 15;
    s.BeamCurrent = 20;
    s.BeamSize = 1;
  }
  // Slot c holds the channel; an empty line makes it specified.
  void Put(int c, const char* symbol, const char* xray, int16_t motor = 1,
           const char* crystal = "TAP") {
    s.Symbol[c] = symbol;
    s.Xray[c] = xray;
    if (*xray) {
      s.Motor[c] = motor;
      s.Crystal[c] = crystal;
    }
    // LastChan only grows here, so slots can be filled in any order, and a gap such as slot 2 in
    // the first test stays within the range.
    s.LastChan = static_cast<int16_t>(std::max<int>(s.LastChan, c));
  }
  SampleRecord s;
};

TEST_F(Compaction, AnalysedChannelsComeFirstThenSpecifiedOnesWithoutGaps) {
  Put(1, "Si", "ka");
  Put(3, "Fe", "ka", 2, "LIF");
  Put(4, "O", "");
  s.OnCount(2, 3) = 812.5f;  // Fe's counts move with it
  s.ElmPercent[4] = 43.5f;
  GetElmSaveSampleOnly(s);
  EXPECT_EQ(s.LastElm, 2);
  EXPECT_EQ(s.LastChan, 3);
  EXPECT_EQ(s.Symbol[1], "Si");
  EXPECT_EQ(s.Symbol[2], "Fe");
  EXPECT_EQ(s.Symbol[3], "O");
  EXPECT_EQ(s.Xray[3], "");
  // The second index is the channel: Fe went from 3 to 2 when the empty slot closed, while the
  // first index is unchanged.
  EXPECT_EQ(s.OnCount(2, 2), 812.5f);
  EXPECT_EQ(s.ElmPercent[3], 43.5f);
  // The per-channel conditions default to the sample's.
  EXPECT_EQ(s.KiloVoltsArray[2], 15.0f);
  EXPECT_EQ(s.TakeOffArray[1], 40.0f);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Compaction, ADuplicateOnTheSameSpectrometerIsSkippedWithAWarning) {
  Put(1, "Si", "ka");
  // Symbol, line and crystal differ from channel 1 only in letter case, so the match has to ignore
  // case. The warning still quotes them as entered.
  Put(2, "si", "KA", 1, "tap");
  Put(3, "Si", "ka", 3, "TAP");  // another spectrometer: kept
  GetElmSaveSampleOnly(s);
  EXPECT_EQ(s.LastElm, 2);
  EXPECT_EQ(s.Motor[2], 3);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "GetElmSave");
  EXPECT_EQ(ui.boxes[0].text,
            "Error: si KA, Spectrometer  1 tap is already present as an analyzed element, it "
            "will be skipped");
}

TEST_F(Compaction, ChannelsOfNoElementOrNoLineDisappearSilently) {
  Put(1, "Xx", "ka");
  Put(2, "Fe", "kz");
  Put(3, "Mg", "ka");
  GetElmSaveSampleOnly(s);
  EXPECT_EQ(s.LastElm, 1);
  EXPECT_EQ(s.LastChan, 1);
  EXPECT_EQ(s.Symbol[1], "Mg");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Compaction, MissingCationsAndOxygensComeFromTheElementTable) {
  Put(1, "Al", "ka");
  s.NumCat[1] = 1;  // given cations, no oxygens: kept as given
  s.NumOxd[1] = 0;
  Put(2, "Si", "ka");  // neither given: SiO2
  Put(3, "O", "");
  GetElmSaveSampleOnly(s);
  // The cation count of 1 marks the pair as given, so the 0 oxygens stay and are not filled in.
  EXPECT_EQ(s.NumCat[1], 1);
  EXPECT_EQ(s.NumOxd[1], 0);
  EXPECT_EQ(s.NumCat[2], 1);
  EXPECT_EQ(s.NumOxd[2], 2);
  // Oxygen as an oxide of itself: one cation, no oxygen in ELEMENTS.DAT.
  EXPECT_EQ(s.NumCat[3], 1);
  EXPECT_EQ(s.NumOxd[3], 0);
}

TEST_F(Compaction, OptionsNamingAbsentOrAnalysedElementsAreCleared) {
  Put(1, "Fe", "ka", 2, "LIF");
  Put(2, "Si", "ka");
  Put(3, "O", "");
  s.IntfElement(1, 1) = "Mn";  // not analysed
  s.IntfStd(1, 1) = 25;
  s.IntfElement(2, 1) = "Si";
  s.IntfStd(2, 1) = 14;
  s.DifferenceElementFlag = kTrue;
  s.DifferenceElement = "Si";  // analysed: cleared
  s.StoichiometryElementFlag = kTrue;
  s.StoichiometryElement = "O";  // specified: kept
  s.StoichiometryRatio = 2;
  s.RelativeElementFlag = kTrue;
  s.RelativeElement = "O";
  s.RelativeToElement = "Mg";  // absent partner: cleared
  s.RelativeRatio = 1;
  s.FormulaElementFlag = kTrue;
  s.FormulaElement = "Fe";  // present: kept
  s.FormulaRatio = 1;
  GetElmSaveSampleOnly(s);
  EXPECT_EQ(s.IntfElement(1, 1), "");
  EXPECT_EQ(s.IntfStd(1, 1), 0);
  EXPECT_EQ(s.IntfElement(2, 1), "Si");
  EXPECT_EQ(s.DifferenceElementFlag, kFalse);
  EXPECT_EQ(s.DifferenceElement, "");
  EXPECT_EQ(s.StoichiometryElement, "O");
  EXPECT_EQ(s.StoichiometryRatio, 2.0f);
  // One absent partner clears the whole option, flag and ratio included, although O itself is in
  // the sample.
  EXPECT_EQ(s.RelativeElementFlag, kFalse);
  EXPECT_EQ(s.RelativeToElement, "");
  EXPECT_EQ(s.RelativeRatio, 0.0f);
  EXPECT_EQ(s.FormulaElement, "Fe");
}

}  // namespace
}  // namespace orvane::test
