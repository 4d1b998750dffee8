#include "physics/element_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "element_fixture.h"
#include "expect_error.h"

namespace orvane {
namespace {

using test::ExpectError;

class ElementData : public test::ElementDataFixture {};

// One channel set-up and what ElementGetData makes of it: the box title
// and exact text of the refusal, or "" when the sample passes.
struct SetupCase {
  const char* what;
  std::function<void(SampleRecord&)> setup;
  const char* title;
  std::string text;
};

TEST_F(ElementData, RefusesEachBadChannelSetupWithItsOwnMessage) {
  const std::string label = Label();
  const std::vector<SetupCase> cases = {
      {"a valid sample", [](SampleRecord&) {}, "", ""},
      {"an unknown element", [](SampleRecord& s) { s.Symbol[2] = "Xx"; }, "ElementCheckElement",
       "Element Xx is not a legal element on channel  2 for sample " + label},
      {"an unknown element beyond the last channel", [](SampleRecord& s) { s.Symbol[40] = "Qq"; },
       "ElementCheckElement",
       "Element Qq is not a legal element on channel  40 for sample " + label},
      {"an unknown x-ray line", [](SampleRecord& s) { s.Xray[1] = "kc"; }, "ElementCheckElement",
       "X-ray kc is not a legal xray line on channel  1 for sample " + label},
      {"an analysed channel without a line", [](SampleRecord& s) { s.Xray[2] = ""; },
       "ElementCheckElement", "X-ray  is not a legal xray line on channel  2 for sample " + label},
      {"only specified elements",
       [](SampleRecord& s) {
         s.LastElm = 0;
         s.Xray[1] = s.Xray[2] = "";
       },
       "ElementGetData", "No analyzed elements have been entered for sample " + label},
      {"an analysed channel without a symbol", [](SampleRecord& s) { s.Symbol[2] = ""; },
       "ElementGetSymbols", "Element  is not a legal element symbol"},
      // XLINE.DAT holds no M lines for iron (Z 26 has no M-shell emission).
      {"a line the element does not emit", [](SampleRecord& s) { s.Xray[1] = "ma"; },
       "ElementCheckXray", "No x-ray emission data for Fe ma"},
      // Fe K edge 7.112 keV: U = 7.112 / 7.112 = 1 is not above 1.
      {"a line at overvoltage exactly 1", [](SampleRecord& s) { s.KiloVolts = 7.112f; },
       "ElementCheckXray",
       "Error: Overvoltage of Fe ka, edge energy  7.112 KeV, is  1. Please increase the "
       "operating voltage and try again."},
      // Cu K edge 8.979 keV at 8 kV: U = 8 / 8.979 = 0.8909678.
      {"a line not excited at the kilovolts",
       [](SampleRecord& s) {
         s.Symbol[1] = "Cu";
         s.KiloVoltsArray[1] = 8.0f;
       },
       "ElementCheckXray",
       "Error: Overvoltage of Cu ka, edge energy  8.979 KeV, is  .8909678. Please increase the "
       "operating voltage and try again."},
      // Pb M5 edge 2.484 keV at 2.4 kV: U = 0.9661836 for Ma.
      {"an M line not excited at the kilovolts",
       [](SampleRecord& s) {
         s.Symbol[1] = "Pb";
         s.Xray[1] = "ma";
         s.KiloVoltsArray[1] = 2.4f;
       },
       "ElementCheckXray",
       "Error: Overvoltage of Pb ma, edge energy  2.484 KeV, is  .9661836. Please increase the "
       "operating voltage and try again."},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.what);
    InitSample(sample);
    FillSample();
    ui.boxes.clear();
    c.setup(sample);
    if (std::string(c.title).empty()) {
      EXPECT_NO_THROW(ElementGetData(sample));
    } else {
      ExpectError([&] { ElementGetData(sample); }, c.title, c.text, MsgKind::Warning);
    }
    EXPECT_TRUE(ui.boxes.empty()) << "a single refusal is the thrown error only";
  }
}

TEST_F(ElementData, DerivesAtomicDataFormulasLineIndexesAndEnergies) {
  ElementGetData(sample);
  EXPECT_EQ(sample.AtomicNumbers[1], 26);
  EXPECT_EQ(sample.AtomicNumbers[2], 14);
  EXPECT_EQ(sample.AtomicNumbers[3], 8);
  EXPECT_FLOAT_EQ(sample.AtomicWeights[1], 55.845f);
  EXPECT_EQ(sample.OxideFormulas[1], "FeO");
  EXPECT_EQ(sample.OxideFormulas[2], "SiO2");
  EXPECT_EQ(sample.OxideFormulas[3], "O");
  EXPECT_EQ(sample.DisplaySymbols[2], "Si");
  EXPECT_EQ(sample.XrayIndexes[1], 1);
  EXPECT_EQ(sample.XrayIndexes[2], 1);
  EXPECT_EQ(sample.XrayIndexes[3], kNoXrayIndex);
  EXPECT_FLOAT_EQ(sample.XrayEnergies[1], 6403.84f);  // eV, as stored
  EXPECT_FLOAT_EQ(sample.XrayEnergies[2], 1739.98f);
  // The zero conditions of the row take the run's defaults.
  EXPECT_EQ(sample.TakeOff, 40.0f);
  EXPECT_EQ(sample.KiloVolts, 15.0f);
  EXPECT_EQ(sample.KiloVoltsArray[3], 15.0f);
  EXPECT_EQ(sample.TakeOffArray[2], 40.0f);
}

TEST_F(ElementData, LooksUpTheLineOfEachIndexInTheTableOrder) {
  // Lead carries every line: each index must read its own column of the
  // record, and its own edge for the overvoltage.
  const char* lines[] = {"ka", "kb", "la", "lb", "ma", "mb"};
  const float energies[] = {74969.4f, 84936.0f, 10551.5f, 12613.7f, 2345.5f, 2443.5f};
  sample.LastElm = 1;
  sample.LastChan = 1;
  sample.Symbol[2] = sample.Symbol[3] = "";
  sample.Symbol[1] = "Pb";
  sample.KiloVolts = 100.0f;  // above the K edge, 88.004 keV
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(lines[i]);
    sample.Xray[1] = lines[i];
    ElementGetData(sample);
    EXPECT_EQ(sample.XrayIndexes[1], i + 1);
    EXPECT_FLOAT_EQ(sample.XrayEnergies[1], energies[i]);
  }
}

TEST_F(ElementData, WarnsInTheLogJustAboveOvervoltageOne) {
  // Fe K edge 7.112 keV at 7.4676 kV: U = 1.05, valid with a warning.
  sample.KiloVoltsArray[1] = 7.4676f;
  ElementGetData(sample);
  EXPECT_EQ(sample.XrayIndexes[1], 1);
  EXPECT_EQ(sample.Xray[1], "ka");
  EXPECT_NE(LogText().find("Warning: Overvoltage of Fe ka, edge energy  7.112 KeV, is  1.05\n"),
            std::string::npos)
      << LogText();
}

TEST_F(ElementData, TestsEveryChannelAndShowsEachRefusalInTurn) {
  // Three analysed channels: Fe Ka not excited, Si Ka valid, Cu Ka not
  // excited. Both refusals reach the user, the first as a box and the last
  // as the error that ends the operation; the valid channel in between is
  // still derived.
  sample.LastElm = 3;
  sample.LastChan = 3;
  SetChannel(3, "Cu", "ka", 3, "LIF", 4.0267f);
  sample.KiloVoltsArray[1] = 7.0f;
  sample.KiloVoltsArray[3] = 8.0f;
  ExpectError([&] { ElementGetData(sample); }, "ElementCheckXray",
              "Error: Overvoltage of Cu ka, edge energy  8.979 KeV, is  .8909678. Please increase "
              "the operating voltage and try again.",
              MsgKind::Warning);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].title, "ElementCheckXray");
  EXPECT_EQ(ui.boxes[0].text,
            "Error: Overvoltage of Fe ka, edge energy  7.112 KeV, is  .984252. Please increase "
            "the operating voltage and try again.");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::Warning);
  EXPECT_FLOAT_EQ(sample.XrayEnergies[2], 1739.98f);
  // The refused channels are left without a line.
  EXPECT_EQ(sample.XrayIndexes[1], kNoXrayIndex);
  EXPECT_EQ(sample.Xray[1], "");
  EXPECT_EQ(sample.XrayIndexes[3], kNoXrayIndex);
  EXPECT_EQ(sample.Xray[2], "ka");
}

TEST_F(ElementData, ReportsRefusalsInTheLogOutsideBoxMode) {
  ElementLoadArrays(sample);
  sample.KiloVoltsArray[1] = 7.0f;
  sample.Xray[2] = "kb";
  sample.KiloVoltsArray[2] = 1.8f;  // Si K edge 1.8389 keV: U = .978846
  try {
    ElementCheckXray(0, sample);
    ADD_FAILURE() << "no error";
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), "ElementCheckXray");
    EXPECT_EQ(e.Kind(), MsgKind::Silent);
  }
  EXPECT_TRUE(ui.boxes.empty());
  const std::string log = LogText();
  EXPECT_NE(log.find("Error: Overvoltage of Fe ka, edge energy  7.112 KeV, is  .984252."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Error: Overvoltage of Si kb, edge energy  1.8389 KeV, is  .978846."),
            std::string::npos)
      << log;
}

TEST_F(ElementData, LeavesHydrogenAndHeliumWithoutALineAndWithoutAMessage) {
  sample.Symbol[1] = "H";
  sample.Symbol[2] = "he";
  ElementGetData(sample);
  for (int chan : {1, 2}) {
    EXPECT_EQ(sample.XrayIndexes[chan], kNoXrayIndex);
    EXPECT_EQ(sample.Xray[chan], "");
  }
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(LogText(), "");
}

TEST_F(ElementData, AcceptsASampleWhoseOnlyDataAreEDSWeightPercents) {
  sample.LastElm = 0;
  sample.Xray[1] = sample.Xray[2] = "";
  sample.EDSWeightPercentsElementFlag[2] = 1;  // any non-zero value is set
  EXPECT_EQ(ElementGetEDSElements(sample), 1);
  ElementGetData(sample);
  EXPECT_EQ(sample.AtomicNumbers[2], 14);
  EXPECT_EQ(sample.XrayIndexes[2], kNoXrayIndex);
}

TEST_F(ElementData, CountsOnlySpecifiedChannelsAsEDSElements) {
  sample.EDSWeightPercentsElementFlag[1] = kTrue;  // analysed: not counted
  sample.EDSWeightPercentsElementFlag[3] = kTrue;
  sample.EDSWeightPercentsElementFlag[4] = kTrue;  // beyond LastChan
  EXPECT_EQ(ElementGetEDSElements(sample), 1);
}

TEST_F(ElementData, BuildsOxideFormulasFromTheCationAndOxygenCounts) {
  struct Formula {
    const char* symbol;
    int16_t cations, oxygens;
    const char* formula;
  };
  const Formula formulas[] = {
      {"si", 1, 2, "SiO2"}, {"Al", 2, 3, "Al2O3"}, {"Fe", 1, 1, "FeO"}, {"Na", 2, 1, "Na2O"},
      {"Fe", 1, 0, "Fe"},   {"Na", 2, 0, "Na2"},   {" O ", 1, 0, "O"},
  };
  for (const Formula& f : formulas) {
    const ElementSymbolData d = ElementGetSymbols(f.symbol, f.cations, f.oxygens);
    EXPECT_EQ(d.formula, f.formula) << f.symbol;
  }
  const ElementSymbolData iron = ElementGetSymbols("FE", 1, 1);
  EXPECT_EQ(iron.index, 26);
  EXPECT_EQ(iron.display, "Fe");
  ExpectError([] { ElementGetSymbols("Zz", 1, 1); }, "ElementGetSymbols",
              "Element Zz is not a legal element symbol", MsgKind::Warning);
}

TEST_F(ElementData, ClearsTheDerivedDataOfChannelsBeyondTheLastOne) {
  ElementGetData(sample);
  // The next sample has one channel fewer: the oxygen's data must not stay.
  sample.LastChan = 2;
  sample.Symbol[3] = "";
  ElementLoadArrays(sample);
  EXPECT_EQ(sample.AtomicNumbers[3], 0);
  EXPECT_EQ(sample.AtomicWeights[3], 0.0f);
  EXPECT_EQ(sample.OxideFormulas[3], "");
  EXPECT_EQ(sample.DisplaySymbols[3], "");
}

TEST_F(ElementData, KeepsConditionsThatAreSetAndFillsPerChannelOnesFromTheSample) {
  sample.TakeOff = 52.5f;
  sample.KiloVolts = 20.0f;
  sample.KiloVoltsArray[2] = 10.0f;
  ElementLoadArrays(sample);
  EXPECT_EQ(sample.TakeOff, 52.5f);
  EXPECT_EQ(sample.KiloVolts, 20.0f);
  EXPECT_EQ(sample.KiloVoltsArray[1], 20.0f);
  EXPECT_EQ(sample.KiloVoltsArray[2], 10.0f);
  EXPECT_EQ(sample.TakeOffArray[3], 52.5f);
  EXPECT_EQ(sample.KiloVoltsArray[4], 0.0f);  // beyond LastChan: untouched
}

TEST_F(ElementData, TakesTheDefaultsOfTheOpenRunOnceItsSourceIsInstalled) {
  // A run measured at 20 kV and 52.5 degrees, unlike the settings.
  SetElementRunValuesSource([] { return ElementRunValues{52.5f, 20.0f, 0, 5}; });
  ElementLoadArrays(sample);
  EXPECT_EQ(sample.TakeOff, 52.5f);
  EXPECT_EQ(sample.KiloVoltsArray[1], 20.0f);
  SetElementRunValuesSource(nullptr);
  EXPECT_EQ(CurrentElementRunValues().DefaultKiloVolts, 15.0f);
}

TEST_F(ElementData, RefusesALineWhoseEdgeIsMissing) {
  // An XEDGE.DAT without the silicon K edge.
  auto data = test::FixtureXrayData();
  data.at(14).edges_eV[0] = 0;
  WriteXrayFiles(data);
  ExpectError([&] { ElementGetData(sample); }, "ElementCheckXray",
              "No x-ray absorption edge data for Si ka", MsgKind::Warning);
  EXPECT_FLOAT_EQ(sample.XrayEnergies[1], 6403.84f);
}

TEST_F(ElementData, FailsWithThePathOfAMissingOrShortDataFile) {
  Files().XEdgeFileName = PathOf("NOEDGE.DAT");
  ExpectError([&] { ElementGetData(sample); }, "ElementCheckXray",
              "File not found: " + PathOf("NOEDGE.DAT"), MsgKind::Error);

  // An XLINE.DAT cut off inside the record of silicon (record 16).
  WriteXrayFiles();
  std::filesystem::resize_file(Files().XLineFileName, 15 * 188 + 10);
  ExpectError([&] { ElementGetData(sample); }, "ElementCheckXray",
              "Input past end of file in " + Files().XLineFileName, MsgKind::Error);
}

TEST_F(ElementData, WritesItsStepsToTheLogInDebugMode) {
  Log().DebugMode = kTrue;
  ElementGetData(sample);
  EXPECT_EQ(LogText(), "\nLoading element arrays...\nChecking x-ray lines...\n");
}

}  // namespace
}  // namespace orvane
