/*
 * Checks the tables that turn the numeric codes of the calculation options into the captions shown
 * for them. A ModelNameTable has a selection name and an inclusive range of codes starting at 0 or
 * 1. Subscripting it with a code outside that range gives an "Unknown selection" text instead of
 * an error, so a bad stored code can still be reported. CorrectionMethodCaption builds on one of
 * these tables and treats code 5 apart. Captions are compared in full, so rewording one means
 * changing it here as well.
 */
#include "common/model_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvane {
namespace {

// The expected selection name and code range of one table, written out by hand. Both ends belong
// to the range, and the table is only pointed to, not owned.
struct TableCase {
  const ModelNameTable* table;
  const char* selection;
  int first;
  int last;
};

// The code range of every table: one option button per code.
TEST(ModelNames, EveryTableCoversItsCodesWithNonEmptyCaptions) {
  const TableCase cases[] = {
      {&CorrectionMethodNames, "CorrectionFlag", 0, 4},
      {&EmpiricalAlphaNames, "EmpiricalAlphaFlag", 1, 2},
      {&ZAFPresetNames, "IZAF", 0, 10},
      {&IonizationPotentialNames, "IMIP", 1, 9},
      {&BackscatterCoefficientNames, "IBSC", 1, 4},
      {&PhiEquationNames, "IPHI", 1, 7},
      {&StoppingPowerNames, "IZED", 1, 6},
      {&BackscatterNames, "IBKS", 0, 9},
      {&AbsorptionNames, "IABS", 1, 15},
      {&MACTableNames, "MACTypeFlag", 1, 5},
      {&FluorescenceNames, "IFLU", 1, 4},
  };
  for (const auto& c : cases) {
    const ModelNameTable& t = *c.table;
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(t.Selection(), c.selection);
    EXPECT_EQ(t.First(), c.first) << c.selection;
    EXPECT_EQ(t.Last(), c.last) << c.selection;
    // Both ends count: codes 0 to 10 make 11 captions.
    EXPECT_EQ(t.Count(), c.last - c.first + 1) << c.selection;
    for (int code = c.first; code <= c.last; ++code) {
      EXPECT_FALSE(t[code].empty()) << c.selection << " " << code;
      // Searching backwards from position 0 can only match at the start, so this is a prefix test:
      // it gives 0 when the caption begins with the text and npos otherwise.
      EXPECT_NE(t[code].rfind("Unknown selection", 0), 0u) << c.selection << " " << code;
    }
    // The codes just outside each end, where an off-by-one in the range would show. Contains and
    // the subscript must draw the line at the same place.
    EXPECT_FALSE(t.Contains(c.first - 1));
    EXPECT_FALSE(t.Contains(c.last + 1));
    EXPECT_EQ(t[c.first - 1].rfind("Unknown selection", 0), 0u) << c.selection;
    EXPECT_EQ(t[c.last + 1].rfind("Unknown selection", 0), 0u) << c.selection;
  }
}

// The log names every stored method: 5, run as ZAF, for what it is; codes
// of no method as unknown selections.
TEST(ModelNames, TheLogCaptionsCorrectionMethodFiveAsAnUnknownMethod) {
  // The table ends at 4, so subscripting it with 5 gives "Unknown selection  5". Only the caption
  // function has a text of its own for this code.
  EXPECT_EQ(CorrectionMethodCaption(5), "Unknown correction method 5");
  EXPECT_EQ(CorrectionMethodCaption(0), "ZAF or Phi-Rho-Z calculations");
  EXPECT_EQ(CorrectionMethodCaption(4), CorrectionMethodNames[4]);
  // Codes other than 5 get whatever the table answers, so 6 and -1 read as they would by
  // subscript.
  EXPECT_EQ(CorrectionMethodCaption(6), "Unknown selection  6");
  EXPECT_EQ(CorrectionMethodCaption(-1), "Unknown selection -1");
}

// The number follows the text as every number joined into a message does:
// a blank before a code that is not negative, the minus sign otherwise.
TEST(ModelNames, CodeOutsideTheTableIsAnUnknownSelection) {
  EXPECT_EQ(CorrectionMethodNames[5], "Unknown selection  5");
  EXPECT_EQ(CorrectionMethodNames[-1], "Unknown selection -1");
  EXPECT_EQ(AbsorptionNames[0], "Unknown selection  0");
  EXPECT_EQ(AbsorptionNames[16], "Unknown selection  16");
  // The ends of the 16-bit range: a code however far out must be caught by the range check and not
  // reach the captions.
  EXPECT_EQ(MACTableNames[32767], "Unknown selection  32767");
  EXPECT_EQ(BackscatterNames[-32768], "Unknown selection -32768");
}

TEST(ModelNames, BackscatterOffersTenChoicesWithTwoIdenticalCaptions) {
  EXPECT_EQ(BackscatterNames.Count(), 10);
  EXPECT_EQ(BackscatterNames.First(), 0);
  EXPECT_EQ(BackscatterNames[2], "Backscatter of Duncumb-Reed (COR-II) and Heinrich");
  // Codes 2 and 3 read alike, so a caption cannot be turned back into its code; the code is what
  // has to be kept.
  EXPECT_EQ(BackscatterNames[3], BackscatterNames[2]);
  std::set<std::string> distinct;
  for (int code = 0; code <= 9; ++code) distinct.insert(BackscatterNames[code]);
  // Ten codes with nine different captions: 2 and 3 are the only pair that reads alike.
  EXPECT_EQ(distinct.size(), 9u);
}

TEST(ModelNames, PresetsOfferElevenChoicesCodeZeroFirst) {
  EXPECT_EQ(ZAFPresetNames.Count(), 11);
  EXPECT_EQ(ZAFPresetNames[0], "Select Individual Corrections");
  // Subscripting by enumerator ties the enum value to its caption, so a renumbered enum or a
  // reordered table fails here.
  EXPECT_EQ(ZAFPresetNames[ZAFPreset::PouchouPichoirSimplified],
            "Pouchou and Pichoir - Simplified");
}

// The captions of the start-up default selections.
TEST(ModelNames, DefaultSelectionsReadAsTheirCaptions) {
  EXPECT_EQ(CorrectionMethodNames[CorrectionMethod::ZAFOrPhiRhoZ], "ZAF or Phi-Rho-Z calculations");
  EXPECT_EQ(EmpiricalAlphaNames[EmpiricalAlpha::NotUsed], "Empirical Alpha Factors Not Used");
  EXPECT_EQ(ZAFPresetNames[ZAFPreset::ArmstrongLoveScott], "Armstrong/Love Scott (default)");
  EXPECT_EQ(IonizationPotentialNames[IonizationPotential::BergerSeltzer],
            "Mean Ionization of Berger-Seltzer");
  EXPECT_EQ(BackscatterCoefficientNames[BackscatterCoefficient::LoveScott],
            "Backscatter Coefficient of Love-Scott");
  EXPECT_EQ(PhiEquationNames[PhiEquation::LoveScott], "Phi(pz) Equation of Love-Scott");
  EXPECT_EQ(StoppingPowerNames[StoppingPower::LoveScott], "Stopping Power of Love-Scott");
  EXPECT_EQ(BackscatterNames[Backscatter::LoveScott], "Backscatter of Love-Scott");
  EXPECT_EQ(AbsorptionNames[Absorption::ArmstrongPackwoodBrown1981],
            "Phi(pz) Absorption of Armstrong/Packwood-Brown 1981 MAS");
  EXPECT_EQ(MACTableNames[MACTable::LINEMU], "LINEMU   Henke (1985) < 10KeV / CITZMU > 10KeV");
  EXPECT_EQ(FluorescenceNames[Fluorescence::ReedJTAMLineJTAIntensity],
            "Reed/JTA w/ M-Line Correction and JTA Intensity Mod.");
}

// Samples enumerators other than the defaults, so that a shift in only part of an enum or a table
// is noticed too.
TEST(ModelNames, EnumCodesMatchTheirCaptions) {
  EXPECT_EQ(CorrectionMethodNames[CorrectionMethod::CalibrationCurve],
            "Calibration Curve (multi-standard)");
  EXPECT_EQ(StoppingPowerNames[StoppingPower::NumericalIntegration],
            "Stopping Power (Numerical Integration)");
  EXPECT_EQ(StoppingPowerNames[StoppingPower::PhiRhoZIntegration],
            "Stopping Power of Phi(pz) Integration");
  EXPECT_EQ(AbsorptionNames[Absorption::PouchouPichoirFull],
            "Phi(pz) Absorption of Pouchou and Pichoir (Full)");
  EXPECT_EQ(AbsorptionNames[Absorption::BastinProza],
            "Phi(pz) Absorption of Bastin Proza (EPQ-91)");
  // None is a choice with a code and a caption of its own, not the absence of a selection.
  EXPECT_EQ(BackscatterNames[Backscatter::None],
            "No Backscatter (used for Packwood and Bastin original)");
  // A choice can be offered while its caption says it is not implemented, so having a caption does
  // not prove that a method can be run.
  EXPECT_EQ(BackscatterNames[Backscatter::MyklebustFiori],
            "Backscatter of Myklebust and Fiori (not implemented)");
  EXPECT_EQ(PhiEquationNames[PhiEquation::Packwood], "Phi(pz) Equation of Packwood");
  EXPECT_EQ(IonizationPotentialNames[IonizationPotential::JoyWilsonBerger],
            "Mean Ionization of Joy (Wilson-Berger)");
  EXPECT_EQ(BackscatterCoefficientNames[BackscatterCoefficient::HunglerKuchler],
            "Backscatter Coefficient of Hungler-Kuchler (A-W Mod.)");
  EXPECT_EQ(FluorescenceNames[Fluorescence::ReedJTAOriginal],
            "Reed/JTA (CITZAF.BAS- original with no M-Line Correction)");
}

// The first nine characters name the table file.
TEST(ModelNames, MACTableCaptionsStartWithTheFileBaseName) {
  // The names are padded with blanks to nine characters: "LINEMU" takes three, "MCMASTER" one. A
  // caption that lost a blank would shift its description into the name.
  const char* bases[] = {"LINEMU   ", "CITZMU   ", "MCMASTER ", "MAC30    ", "MACJTA   "};
  // Codes start at 1 and the array of names at 0, hence the code - 1.
  for (int code = 1; code <= 5; ++code)
    EXPECT_EQ(MACTableNames[code].substr(0, 9), bases[code - 1]) << code;
}

}  // namespace
}  // namespace orvane
