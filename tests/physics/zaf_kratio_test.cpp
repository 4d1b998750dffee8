// The k-ratio driver's input lines and targets.
#include "physics/zaf_kratio.h"

#include <gtest/gtest.h>

#include <string>

#include "common/numtext.h"
#include "engine_fixture.h"
#include "expect_error.h"
#include "startup/program_files.h"
#include "temp_folder.h"
#include "xray_fixture.h"

namespace orvane {
namespace {

using KRatioLine = test::EngineFixture;

// Blanks around a field or a symbol are dropped and case is ignored, so "KA" gives the same line
// code 1 as "ka". Exact comparison of the floats holds because a parsed value has to be the float
// nearest its text, the same one the literal gives.
TEST_F(KRatioLine, ReadsSymbolsLinesAndFractionsWhateverTheirCaseAndBlanks) {
  const KRatioTarget t = KRatioParseLine(" Fe , KA ,20, 52.5 ,fe:0.759; Al:0.241");
  EXPECT_EQ(t.emitter, 26);
  EXPECT_EQ(t.line, 1);
  EXPECT_EQ(t.kilovolts, 20.0f);
  EXPECT_EQ(t.takeoff_deg, 52.5f);
  ASSERT_EQ(t.composition.size(), 2u);
  EXPECT_EQ(t.composition[0].first, 26);
  EXPECT_EQ(t.composition[0].second, 0.759f);
  EXPECT_EQ(t.composition[1].first, 13);
  EXPECT_EQ(KRatioParseLine("Au,mb,15,40,Au:1").line, 6);
}

// Each case spoils one thing in an otherwise usable line, so the message names that field. Text
// that is no number ("twenty") is refused without a range, while 1e999, too large for a double,
// still counts as a number outside the range. A value is quoted as typed (".9999"), and a repeated
// element in the spelling of its second mention ("fe").
TEST_F(KRatioLine, RefusesEachBadFieldByName) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"Fe,ka,20,40", "Expected 5 fields (emitter,xray,kilovolts,takeoff,composition), found 4"},
      {"Xx,ka,20,40,Fe:1", "Invalid emitter Xx"},
      {"Fe,kc,20,40,Fe:1", "Invalid xray kc"},
      {"Fe,ka,-5,40,Fe:1", "Invalid kilovolts -5 (1 to 100)"},
      {"Fe,ka,1e5,40,Fe:1", "Invalid kilovolts 1e5 (1 to 100)"},
      {"Fe,ka,1e999,40,Fe:1", "Invalid kilovolts 1e999 (1 to 100)"},
      {"Fe,ka,twenty,40,Fe:1", "Invalid kilovolts twenty"},
      // the take-off's range is the settings file's Takeoff, 1 to 90
      {"Fe,ka,20,95,Fe:1", "take-off angle 95 is outside 1 to 90 degrees"},
      {"Fe,ka,20,90.01,Fe:1", "take-off angle 90.01 is outside 1 to 90 degrees"},
      {"Fe,ka,20,1e-30,Fe:1", "take-off angle 1e-30 is outside 1 to 90 degrees"},
      {"Fe,ka,20,0,Fe:1", "take-off angle 0 is outside 1 to 90 degrees"},
      {"Fe,ka,20,-1e300,Fe:1", "take-off angle -1e300 is outside 1 to 90 degrees"},
      {"Fe,ka,20,.9999,Fe:1", "take-off angle .9999 is outside 1 to 90 degrees"},
      {"Fe,ka,20,40,Fe=1", "Invalid composition Fe=1"},
      {"Fe,ka,20,40,Qq:1", "Invalid element Qq in composition"},
      {"Fe,ka,20,40,Fe:1.5", "Invalid mass fraction 1.5 of Fe"},
      {"Fe,ka,20,40,Fe:0", "Invalid composition Fe:0"},
      {"Fe,ka,20,40,Fe:0.9;Fe:0.9", "Invalid composition Fe:0.9;Fe:0.9: Fe is given twice"},
      {"Fe,ka,20,40,Fe:0.5;Ni:0.3;fe:0.2",
       "Invalid composition Fe:0.5;Ni:0.3;fe:0.2: fe is given twice"},
      {"Fe,ka,20,40,Fe:0.9;Ni:0.9",
       "Invalid composition Fe:0.9;Ni:0.9: its total 1.8 is above "
       "1.0001"},
      {"Fe,ka,20,40,Fe:0.5;Ni:0.50011",
       "Invalid composition Fe:0.5;Ni:0.50011: its total 1.00011 is above 1.0001"},
  };
  for (const auto& c : cases)
    test::ExpectError([&] { KRatioParseLine(c.line); }, "KRatioParseLine", c.text,
                      MsgKind::Warning);
}

// A bad value is quoted by its first 40 characters, whatever its length, and
// a control character in it is shown rather than passed on.
TEST_F(KRatioLine, QuotesABadValueShortAndWhole) {
  const std::string digits(100000, '7');
  // The lines are std::string because one holds a NUL: its length 19 is passed explicitly, or the
  // text would end after "Fe". The \x01 is joined as a separate character, since "\x010" in one
  // literal would be read as a single hex escape.
  const struct {
    std::string line;
    std::string text;
  } cases[] = {
      {"Fe,ka," + digits + ",40,Fe:1",
       "Invalid kilovolts " + std::string(40, '7') + "... (1 to 100)"},
      {"Fe,ka,20,40,Fe:" + digits, "Invalid mass fraction " + std::string(40, '7') + "... of Fe"},
      {std::string("Fe\0Ni,ka,20,40,Fe:1", 19), "Invalid emitter Fe\\x00Ni"},
      {std::string("Fe,ka,20,4") + '\x01' + "0,Fe:1", "Invalid takeoff 4\\x010"},
  };
  for (const auto& c : cases)
    test::ExpectError([&] { KRatioParseLine(c.line); }, "KRatioParseLine", c.text,
                      MsgKind::Warning);
}

// The limit lies between two neighbouring cases: 0.5 + 0.50009 = 1.00009 passes here, while 0.5 +
// 0.50011 = 1.00011 is refused above.
TEST_F(KRatioLine, TakesATotalUpToOnePointZeroZeroZeroOne) {
  // fractions rounded to four places
  EXPECT_EQ(KRatioParseLine("Fe,ka,20,40,Fe:0.5;Ni:0.50009").composition.size(), 2u);
  EXPECT_EQ(KRatioParseLine("Fe,ka,20,40,Fe:0.3333;Ni:0.3333;Cr:0.3334").composition.size(), 3u);
}

// The ends of the settings file's Takeoff, 1 and 90 degrees, are take-off
// angles a target can have, and the matrix correction takes them: iron in
// an iron-nickel alloy gives a k-ratio between 0 and 1 at both.
TEST_F(KRatioLine, TakesTheEndsOfTheTakeOffRange) {
  for (const float angle : {1.0f, 90.0f}) {
    // The angle goes through the parser as text, so the range check is tested at its ends along
    // with the correction. The path factor 1 / sin runs from about 57.3 at 1 degree to 1 at 90
    // degrees.
    const KRatioTarget t = KRatioParseLine("Fe,ka,20," + NumTextPlain(angle) + ",Fe:0.5;Ni:0.5");
    EXPECT_EQ(t.takeoff_deg, angle);
    const float k = ZAFTargetKRatio(engine, t);
    EXPECT_GT(k, 0.0f) << angle;
    EXPECT_LT(k, 1.0f) << angle;
  }
}

// Points the program-wide file names at small empirical files in a folder of the test's own. A
// test loads them with KRatioLoadEmpirical, then KRatioApplyEmpirical picks the values that suit
// one target.
class KRatioEmpirical : public test::EngineFixture {
 protected:
  void SetUp() override {
    test::EngineFixture::SetUp();
    Files().EmpMACFileName = folder.Folder() + "EMPMAC.DAT";
    Files().EmpAPFFileName = folder.Folder() + "EMPAPF.DAT";
    // A record gives emitter, line, absorber, value and a note. For a target of B and Fe the
    // oxygen record is the one that must be left out.
    test::WriteFile(Files().EmpMACFileName,
                    "\"B\", \"ka\", \"Fe\", 3990, \"Bastin1997\"\n"
                    "\"O\", \"ka\", \"Fe\", 4001, \"Henke1974\"\n"
                    "\"Fe\", \"la\", \"B\", 1500, \"a\"\n"
                    "\"B\", \"ka\", \"B\", 3350, \"Bastin1997\"\n");
    // The last two records each differ from B ka in Fe in one key, the line or the emitter, so a
    // lookup that ignored either would change the mean.
    test::WriteFile(Files().EmpAPFFileName,
                    "\"B\", \"ka\", \"Fe\", 2.0, \"B in Fe2B\"\n"
                    "\"B\", \"ka\", \"Si\", 0.5, \"\"\n"
                    "\"B\", \"kb\", \"Fe\", 4.0, \"another line\"\n"
                    "\"C\", \"ka\", \"Fe\", 3.0, \"another emitter\"\n");
  }
  void TearDown() override {
    // Emp() is reached through a global accessor and not through the engine, so it is reset here
    // to keep this test's values from the next one.
    EmpInit(Emp());
    test::EngineFixture::TearDown();
  }
  test::TempFolder folder;
};

TEST_F(KRatioEmpirical, PutsTheValuesOfTheTargetsElementsIntoTheRunsLists) {
  // Loading keeps all four records of each file; the choice by target comes only when they are
  // applied.
  const KRatioEmpiricalValues values = KRatioLoadEmpirical();
  ASSERT_EQ(values.macs.size(), 4u);
  ASSERT_EQ(values.apfs.size(), 4u);
  KRatioApplyEmpirical(engine, values, KRatioParseLine("B,ka,10,40,B:0.2;Fe:0.8"));
  // A reference to the run's own list, so the checks after the second call see what that call
  // wrote. Slots are filled from 1.
  const EmpList& macs = engine.Run.EmpMACs;
  // B ka in Fe, Fe la in B, B ka in B; not O ka in Fe
  EXPECT_EQ(macs.EmpEmitter[1], 5);
  EXPECT_EQ(macs.EmpAbsorber[1], 26);
  EXPECT_EQ(macs.EmpValue[1], 3990.0f);
  // The target measures B ka, yet Fe la in B is taken too: a record counts when its emitter and
  // its absorber are both in the target, whatever line is analysed.
  EXPECT_EQ(macs.EmpEmitter[2], 26);
  EXPECT_EQ(macs.EmpXray[2], 3);
  EXPECT_EQ(macs.EmpValue[3], 3350.0f);
  // An emitter of 0 marks the first slot after the last value.
  EXPECT_EQ(macs.EmpEmitter[4], 0);
  // a line on a target without oxygen leaves the other's values behind
  KRatioApplyEmpirical(engine, values, KRatioParseLine("O,ka,10,40,O:0.3;Fe:0.7"));
  // Only O ka in Fe fits this target, so it takes slot 1 from B ka in Fe, and slot 2 must be back
  // at 0.
  EXPECT_EQ(macs.EmpValue[1], 4001.0f);
  EXPECT_EQ(macs.EmpEmitter[2], 0);
}

TEST_F(KRatioEmpirical, TheAreaPeakFactorIsTheMassWeightedMeanOverTheOtherElements) {
  const KRatioEmpiricalValues values = KRatioLoadEmpirical();
  // (2.0 x 0.4 + 0.5 x 0.4) / 0.8; the B kb and C ka factors do not apply
  EXPECT_FLOAT_EQ(
      KRatioApplyEmpirical(engine, values, KRatioParseLine("B,ka,10,40,B:0.2;Fe:0.4;Si:0.4")),
      1.25f);
  // Al has no factor, so it counts as 1: (2.0 x 0.3 + 1 x 0.5) / 0.8
  EXPECT_FLOAT_EQ(
      KRatioApplyEmpirical(engine, values, KRatioParseLine("B,ka,10,40,B:0.2;Fe:0.3;Al:0.5")),
      1.375f);
  // Pure boron has no other element, so the weights sum to 0 and the factor is 1 instead of a
  // quotient.
  EXPECT_EQ(KRatioApplyEmpirical(engine, values, KRatioParseLine("B,ka,10,40,B:1")), 1.0f);
}

TEST_F(KRatioEmpirical, RefusesABadRecordAndMoreValuesThanARunHolds) {
  // The first record is good, so the message has to count lines to name the second.
  test::WriteFile(Files().EmpAPFFileName,
                  "\"B\", \"ka\", \"Fe\", 2.0, \"\"\n"
                  "\"B\", \"kz\", \"Fe\", 2.0, \"\"\n");
  test::ExpectError([] { KRatioLoadEmpirical(); }, "KRatioLoadEmpirical",
                    "Bad element or x-ray symbol in " + Files().EmpAPFFileName + " on line  2",
                    MsgKind::Warning);
  std::string many;
  // Six lines times four absorbers give 24 records, all with Fe as emitter.
  for (const char* line : {"ka", "kb", "la", "lb", "ma", "mb"})
    for (const char* absorber : {"Fe", "Ni", "Cr", "Co"})
      many += std::string("\"Fe\", \"") + line + "\", \"" + absorber + "\", 100, \"\"\n";
  test::WriteFile(Files().EmpMACFileName, many);  // 24 values
  // Replaces the bad record above, which would otherwise stop the next load before the limit is
  // reached.
  test::WriteFile(Files().EmpAPFFileName, "");
  const KRatioEmpiricalValues values = KRatioLoadEmpirical();
  // The load accepts all 24 values; the limit of 20 applies to those that fit the target. All four
  // absorbers are therefore in the composition: with Fe and Ni alone only 12 would fit.
  test::ExpectError(
      [&] {
        KRatioApplyEmpirical(engine, values,
                             KRatioParseLine("Fe,ka,20,40,Fe:0.4;Ni:0.2;Cr:0.2;Co:0.2"));
      },
      "KRatioApplyEmpirical", "Too many empirical MAC values for the target (at most 20)",
      MsgKind::Warning);
}

TEST_F(KRatioLine, AnEmitterMissingFromTheTargetHasNoIntensity) {
  // Nickel is absent from the composition, so the result is exactly 0 and not an error. Pure iron
  // against its own standard gives 1 within rounding.
  EXPECT_EQ(ZAFTargetKRatio(engine, KRatioParseLine("Ni,ka,20,40,Fe:1")), 0.0f);
  EXPECT_NEAR(ZAFTargetKRatio(engine, KRatioParseLine("Fe,ka,20,40,Fe:1")), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace orvane
