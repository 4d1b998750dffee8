// The configuration readers on the shipped files, each broken in one place.

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "config_fixture.h"
#include "readable_name.h"
#include "startup/startup.h"

namespace orvane {
namespace {

using test::ItemChange;
using test::RaisedBy;

// The data files the start-up requires besides the configuration files;
// empty stand-ins do for these tests.
void WriteRequiredStandIns(const test::ProgramFolder& folder, const std::string& path) {
  // Each ofstream is a temporary: opening it creates the file, or empties one that exists, and it
  // closes at the end of the statement. The name is appended directly, so the path must already
  // end in a separator.
  for (const char* name :
       {"STANDARD.MDB", "XLINE.DAT", "XEDGE.DAT", "XFLUR.DAT", "ABSORB.DAT", "EMPMAC.DAT",
        "EMPAPF.DAT", "LINEMU.DAT", "CITZMU.DAT", "EMPFAC.DAT", "EMPPHA.DAT"})
    std::ofstream(path + name).flush();
  (void)folder;
}

// One start-up run with its expected outcome. The file is normally a name in the program folder,
// but "MISSING" and "ELEMENTS.DAT, truncated" are markers that the test body turns into a deleted
// or shortened file, with no item changes.
struct BrokenCase {
  const char* file;
  std::vector<ItemChange> changes;
  const char* title;    // "" when the file is accepted
  const char* message;  // {C} {E} {M} {S} {H} {D}: the paths of the six files
};
// Serves both the failure output and the test's name, so a row needs a combination of file and
// changes that no other row has.
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.file;
  for (const auto& ch : c.changes)
    *os << " line " << ch.line << " item " << ch.item << "=" << ch.text;
}

class BrokenFiles : public test::ShippedProgramFolder,
                    public ::testing::WithParamInterface<BrokenCase> {
 protected:
  // Fills in the paths when the test runs, because the table of cases is built before a program
  // folder exists. A message may hold several placeholders: the unknown crystal name on a scaler
  // mentions both {S} and {C}.
  std::string Expand(std::string text) const {
    const std::pair<const char*, std::string> paths[] = {
        {"{C}", Files().CrystalsFileName}, {"{E}", Files().ElementsFileName},
        {"{M}", Files().MotorsFileName},   {"{S}", Files().ScalersFileName},
        {"{H}", Files().ChargesFileName},  {"{D}", Files().DetectorsFileName}};
    // The search starts again from the beginning after each replacement, which relies on no path
    // containing its own placeholder.
    for (const auto& [key, path] : paths)
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
        text.replace(at, std::string(key).size(), path);
    return text;
  }
};

// Every reader reports the first bad value with the file's path and the
// line (entry) number, titled with its own name; the start-up sequence
// passes the failure on and stops.
TEST_P(BrokenFiles, GiveExactlyThisMessage) {
  const BrokenCase& c = GetParam();
  WriteRequiredStandIns(*this, ProgramPath());
  const std::string file = c.file;
  // The fixture copies neither of these two files, so a first complete start-up has to create them
  // before Change can edit one. The InitData further down then reads the edited copy.
  if (file == "CHARGES.DAT" || file == "DETECTORS.DAT") InitData();  // writes the defaults
  if (file == "ELEMENTS.DAT, truncated") {
    std::string text = ReadFile("ELEMENTS.DAT");
    WriteFile("ELEMENTS.DAT", text.substr(0, text.rfind("100 ")));
  } else if (file == "MISSING") {
    // The missing file is reported under the title InitData, not under that of the motor reader.
    test::fs::remove(PathOf("MOTORS.DAT"));
  } else {
    Change(file, c.changes);
  }
  // The failure is captured rather than left to escape, so accepted and refused cases share this
  // one call.
  const auto raised = RaisedBy([] { InitData(); });
  if (std::string(c.title).empty()) {
    EXPECT_FALSE(raised.thrown) << raised.title << ": " << raised.text;
    // An accepted case ends here, since it has no title or message to compare.
    return;
  }
  // Stops the test if nothing was raised, as the comparisons below would then only add noise.
  ASSERT_TRUE(raised.thrown);
  EXPECT_EQ(raised.title, c.title);
  EXPECT_EQ(raised.text, Expand(c.message));
}

const BrokenCase kBrokenCases[] = {
    {"MISSING", {}, "InitData", "File not found: {M}"},
    // CRYSTALS.DAT: 2d above 1 and at most 300, K not negative, a known line.
    {"CRYSTALS.DAT", {{2, 2, "1"}}, "InitCrystals", "Invalid crystal data in {C} on line  2"},
    {"CRYSTALS.DAT", {{2, 2, "1.0001"}}, "", ""},
    {"CRYSTALS.DAT", {{2, 2, "300"}}, "", ""},
    {"CRYSTALS.DAT", {{2, 2, "300.01"}}, "InitCrystals", "Invalid crystal data in {C} on line  2"},
    {"CRYSTALS.DAT", {{3, 3, "-0.001"}}, "InitCrystals", "Invalid crystal data in {C} on line  3"},
    {"CRYSTALS.DAT", {{3, 3, "0"}}, "", ""},
    {"CRYSTALS.DAT", {{1, 5, "\"kc\""}}, "InitCrystals", "Invalid crystal data in {C} on line  1"},
    // A comma separates items: "4,0267" is two numbers and shifts the entry.
    {"CRYSTALS.DAT", {{1, 2, "4,0267"}}, "InitCrystals", "Invalid crystal data in {C} on line  1"},
    {"CRYSTALS.DAT", {{1, 2, "4.02.67"}}, "InitCrystals", "Type mismatch in {C} on line  1"},
    // ELEMENTS.DAT, entry 14 (silicon).
    {"ELEMENTS.DAT", {{14, 1, "0"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 1, "100"}}, "", ""},
    {"ELEMENTS.DAT", {{14, 1, "101"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 2, "\" SI \""}}, "", ""},
    {"ELEMENTS.DAT",
     {{14, 2, "\"sx\""}},
     "InitElements",
     "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT",
     {{14, 4, "\"kc\""}},
     "InitElements",
     "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT",
     {{14, 5, "\"XYZ\""}},
     "InitElements",
     "Invalid element data in {E} on line  14"},
    // An empty crystal matches a vacant entry of the crystal list.
    {"ELEMENTS.DAT", {{14, 5, "\"\""}}, "", ""},
    {"ELEMENTS.DAT", {{14, 6, "0.999"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 6, "1"}}, "", ""},
    {"ELEMENTS.DAT", {{14, 6, "300"}}, "", ""},
    {"ELEMENTS.DAT", {{14, 6, "300.1"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 7, "0"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 7, "9"}}, "", ""},
    {"ELEMENTS.DAT", {{14, 7, "10"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 8, "-1"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 8, "0"}}, "", ""},
    {"ELEMENTS.DAT", {{14, 8, "10"}}, "InitElements", "Invalid element data in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 7, "40000"}}, "InitElements", "Overflow in {E} on line  14"},
    {"ELEMENTS.DAT", {{14, 7, "1.5"}}, "InitElements", "Type mismatch in {E} on line  14"},
    {"ELEMENTS.DAT, truncated", {}, "InitElements", "Input past end of file in {E} on line  100"},
    // MOTORS.DAT: motors 1-5 are spectrometers, 6-8 the X, Y, Z stage.
    {"MOTORS.DAT",
     {{3, 1, "17000"}},
     "InitMotors",
     "Low is greater than or equal to high in {M} on line  3"},
    {"MOTORS.DAT", {{4, 2, "0"}}, "InitMotors", "Invalid motor data in {M} on line  4"},
    {"MOTORS.DAT", {{5, 6, "0"}}, "InitMotors", "Invalid motor data in {M} on line  5"},
    {"MOTORS.DAT", {{6, 1, "0"}}, "InitMotors", "Invalid motor data in {M} on line  6"},
    {"MOTORS.DAT", {{7, 8, "9.99"}}, "InitMotors", "Invalid motor data in {M} on line  7"},
    {"MOTORS.DAT", {{7, 8, "-10"}}, "", ""},
    {"MOTORS.DAT", {{8, 3, "0"}}, "InitMotors", "Invalid DCX motion data in {M} on line  8"},
    {"MOTORS.DAT", {{15, 1, "11"}}, "", ""},
    {"MOTORS.DAT", {{15, 1, "8"}}, "InitMotors", "Invalid DCX motion data in {M} on line  15"},
    {"MOTORS.DAT", {{17, 4, "0"}}, "InitMotors", "Invalid joystick data in {M} on line  17"},
    {"MOTORS.DAT", {{18, 1, "0.1"}}, "", ""},
    {"MOTORS.DAT", {{18, 1, "0.00001"}}, "", ""},
    {"MOTORS.DAT", {{18, 1, "0.101"}}, "InitMotors", "Invalid motor data in {M} on line  18"},
    {"MOTORS.DAT", {{18, 1, "0.0000099"}}, "InitMotors", "Invalid motor data in {M} on line  18"},
    {"MOTORS.DAT", {{19, 1, "90000"}}, "", ""},
    {"MOTORS.DAT", {{19, 1, "90001"}}, "InitMotors", "Invalid motor data in {M} on line  19"},
    {"MOTORS.DAT", {{19, 6, "-25001"}}, "InitMotors", "Invalid motor data in {M} on line  19"},
    {"MOTORS.DAT", {{6, 1, "1.5"}}, "InitMotors", "Type mismatch in {M} on line  6"},
    // SCALERS.DAT: all five spectrometers are tunable (motors 1-5, travel
    // 17000 to 90000, so the smallest peaking start size is 73000 / 6000).
    {"SCALERS.DAT", {{4, 1, "5"}}, "InitScalers", "Invalid crystal flip flag on line  4 in {S}"},
    {"SCALERS.DAT", {{4, 1, "2"}}, "InitScalers", "Invalid scaler data values in {S} on line  5"},
    {"SCALERS.DAT",
     {{6, 2, "7"}},
     "InitScalers",
     "Invalid number of crystals on scaler  2 on line  6 in {S}"},
    {"SCALERS.DAT",
     {{8, 3, "\"XYZ\""}},
     "InitScalers",
     "Crystal name XYZ, on line  8 in {S} does not match any crystal from {C}"},
    // A name beyond the spectrometer's number of crystals is not checked.
    {"SCALERS.DAT", {{9, 2, "\"XYZ\""}}, "", ""},
    // A dead time of 0.1 microsecond leaves line 35 no default (it rounds to 0).
    {"SCALERS.DAT", {{13, 1, "0.1"}, {35, 1, "1"}}, "", ""},
    {"SCALERS.DAT",
     {{13, 1, "0.1"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  35"},
    {"SCALERS.DAT",
     {{13, 1, "0.09"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  13"},
    {"SCALERS.DAT", {{13, 1, "10"}}, "", ""},
    {"SCALERS.DAT",
     {{13, 1, "10.5"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  13"},
    {"SCALERS.DAT",
     {{14, 5, "19.9"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  14"},
    {"SCALERS.DAT", {{16, 5, "500"}}, "", ""},
    {"SCALERS.DAT",
     {{16, 5, "501"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  16"},
    {"SCALERS.DAT",
     {{17, 1, "201"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  17"},
    {"SCALERS.DAT", {{18, 1, "4"}}, "InitScalers", "Invalid scaler data values in {S} on line  18"},
    {"SCALERS.DAT",
     {{19, 1, "12.1"}},
     "InitScalers",
     "Peaking start size is too small in {S} on line  19"},
    {"SCALERS.DAT", {{19, 1, "1216"}}, "", ""},
    {"SCALERS.DAT",
     {{19, 1, "1217"}},
     "InitScalers",
     "Peaking start size is too large in {S} on line  19"},
    {"SCALERS.DAT",
     {{20, 1, "50"}},
     "InitScalers",
     "Peaking stop size is greater than or equal to peaking start size in {S} on line  20"},
    {"SCALERS.DAT", {{20, 1, "0"}}, "InitScalers", "Invalid scaler data values in {S} on line  20"},
    {"SCALERS.DAT",
     {{22, 1, "1.99"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  22"},
    {"SCALERS.DAT",
     {{23, 1, "9.9"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  23"},
    {"SCALERS.DAT", {{28, 1, "0"}}, "InitScalers", "Invalid scaler data values in {S} on line  28"},
    {"SCALERS.DAT", {{33, 1, "-1"}}, "", ""},
    {"SCALERS.DAT",
     {{33, 1, "-0.5"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  33"},
    {"SCALERS.DAT", {{35, 1, "10"}}, "", ""},
    {"SCALERS.DAT",
     {{35, 1, "11"}},
     "InitScalers",
     "Invalid scaler data values in {S} on line  35"},
    // CHARGES.DAT, after the default was written.
    {"CHARGES.DAT", {{26, 3, "10"}}, "", ""},
    {"CHARGES.DAT", {{26, 3, "10.5"}}, "InitCharges", "Invalid charge data in {H} on line  26"},
    {"CHARGES.DAT", {{26, 3, "-10.5"}}, "InitCharges", "Invalid charge data in {H} on line  26"},
    // DETECTORS.DAT, after the default was written.
    {"DETECTORS.DAT",
     {{1, 3, "\"Other\""}},
     "InitDetectors",
     "Invalid scaler labels in {D} (must be the same as those in {S})"},
    {"DETECTORS.DAT", {{2, 1, "12"}}, "", ""},
    {"DETECTORS.DAT",
     {{2, 1, "13"}},
     "InitDetectors",
     "Too many slit sizes defined in {D} on line  2"},
    {"DETECTORS.DAT",
     {{28, 2, "13"}},
     "InitDetectors",
     "Too many detector modes defined in {D} on line  28"},
    {"DETECTORS.DAT",
     {{54, 1, "3"}},
     "InitDetectors",
     "Invalid detector data values in {D} on line  54"},
    {"DETECTORS.DAT", {{54, 1, "2"}, {58, 1, "90000"}}, "", ""},
    {"DETECTORS.DAT",
     {{54, 1, "2"}, {58, 1, "90001"}},
     "InitDetectors",
     "Position out of range in {D} on line  58"},
    {"DETECTORS.DAT",
     {{66, 1, "-1"}},
     "InitDetectors",
     "Invalid detector data values in {D} on line  66"},
    {"DETECTORS.DAT", {{2, 1, "2"}, {66, 1, "2"}}, "", ""},
    {"DETECTORS.DAT",
     {{2, 1, "2"}, {66, 1, "3"}},
     "InitDetectors",
     "Detector default index out of range in {D} on line  66"},
};

// CRYSTALS_DAT_line_2_item_2_1_0001: the file and its changes.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenFiles, ::testing::ValuesIn(kBrokenCases),
                         test::NameBy([](const BrokenCase& c) {
                           // Uses the same text as the failure output, so a test's name leads
                           // straight back to its row.
                           std::ostringstream text;
                           PrintTo(c, &text);
                           return text.str();
                         }));

// Runs single readers instead of the whole start-up, so each test must first load what its reader
// looks back to. Elements are checked against the crystal list, and scalers against the crystal
// list and the motors' travel. The results land in the shared Tables() and Instrument(), which the
// tests inspect afterwards.
class ConfigTables : public test::ShippedProgramFolder {};

TEST_F(ConfigTables, ACrystalFileOfFortyOneEntriesLoadsTheFirstForty) {
  std::string text;
  // Builds one complete entry per line, with names numbered so that the position of each entry can
  // be recognised.
  for (int i = 1; i <= 41; ++i) text += "\"X" + std::to_string(i) + "\" 4.0267 0 \"Fe\" \"ka\"\r\n";
  WriteFile("CRYSTALS.DAT", text);
  ReadCrystals();
  // Entry 40 holds X40, so the surplus line neither raises an error nor replaces the last entry.
  EXPECT_EQ(Tables().CrystalListNames[40], "X40");
}

TEST_F(ConfigTables, TheCrystalListIsEmptiedBeforeItIsRead) {
  ReadCrystals();
  // Proves that entry 6 was filled first; otherwise the emptiness checked below would show
  // nothing.
  EXPECT_EQ(Tables().CrystalListNames[6], "LDE3");
  // A single entry overwrites position 1 alone, so position 6 can become empty only through
  // clearing.
  WriteFile("CRYSTALS.DAT", "\"LIF\" 4.0267 0 \"Fe\" \"ka\"\r\n");
  ReadCrystals();
  EXPECT_EQ(Tables().CrystalListNames[6], "");
  EXPECT_FLOAT_EQ(Tables().CrystalList2ds[6], 0);
}

TEST_F(ConfigTables, AnEmptyDefaultCrystalIsRefusedWhenAllFortyEntriesAreInUse) {
  std::string text;
  // Leaves no vacant entry in the list. With the shipped crystals an empty default crystal passes
  // because it matches a vacancy.
  for (int i = 1; i <= 40; ++i) text += "\"X" + std::to_string(i) + "\" 4.0267 0 \"Fe\" \"ka\"\r\n";
  WriteFile("CRYSTALS.DAT", text);
  ReadCrystals();
  // Item 5 is the default crystal. The crystal list was read before this change, so the failure
  // comes from the lookup alone.
  Change("ELEMENTS.DAT", {{1, 5, "\"\""}});
  EXPECT_EQ(RaisedBy([&] { ReadElements(); }).text,
            "Invalid element data in " + Files().ElementsFileName + " on line  1");
}

TEST_F(ConfigTables, TheShippedElementTableHoldsIupacWeightsAndOxides) {
  ReadCrystals();
  ReadElements();
  const ElementTables& e = Tables();
  // IUPAC 2021 abridged standard atomic weights.
  EXPECT_FLOAT_EQ(e.AtomicWeights[8], 15.999f);
  EXPECT_FLOAT_EQ(e.AtomicWeights[14], 28.085f);
  EXPECT_FLOAT_EQ(e.AtomicWeights[26], 55.845f);
  EXPECT_FLOAT_EQ(e.AtomicWeights[92], 238.03f);
  EXPECT_EQ(e.ElementSymbolsDisplay[14], "Si");
  // The tables are indexed by atomic number, so 13 is aluminium.
  EXPECT_EQ(e.NumberOfCations[13], 2);  // Al2O3
  EXPECT_EQ(e.NumberOfOxygens[13], 3);
}

TEST_F(ConfigTables, TheMotorTablesTakeTheirDefaultsForZero) {
  ReadMotors();
  // A reference to the shared state, so the checks after the second ReadMotors see the new values
  // without fetching it again.
  const InstrumentState& t = Instrument();
  EXPECT_FLOAT_EQ(t.MotLoLimit[1], 17000);
  EXPECT_FLOAT_EQ(t.MotUnitsToAngstromMicron[1], 0.00025757f);
  EXPECT_FLOAT_EQ(t.MotLine19[1], 90000);  // top of a spectrometer's travel
  EXPECT_FLOAT_EQ(t.MotLine19[8], 0);      // middle of the Z axis, -500 to 500
  Change("MOTORS.DAT", {{18, 2, "0"}, {2, 6, "100"}, {19, 6, "0"}});
  ReadMotors();
  EXPECT_FLOAT_EQ(t.MotLine18[2], 0.002f);
  EXPECT_FLOAT_EQ(t.MotLine19[6], 12550);  // 100 + (25000 - 100) / 2
}

TEST_F(ConfigTables, InDebugModeEachAcceptedLineIsEchoedToTheLog) {
  Log().DebugMode = kTrue;
  ReadMotors();
  // Switched off before the checks, so that a failing one cannot leave debug mode on.
  Log().DebugMode = kFalse;
  const std::string log = LogText();
  // The heading with its three line feeds is 36 characters long, so this also requires that
  // nothing was logged before it.
  EXPECT_EQ(log.substr(0, 36), "\n\nMotors Configuration Information:\n");
  // Columns are eight characters wide and right-aligned. The conversion factor 0.00025757 checked
  // below fits that width as " .000258", without its leading zero.
  EXPECT_NE(
      log.find("   Spec1   Spec2   Spec3   Spec4   Spec5       X       Y       Z  Motor Labels\n"),
      std::string::npos)
      << log;
  // Lines 4 and 5 go through the automatic number format.
  EXPECT_NE(log.find(" .000258 .000258"), std::string::npos) << log;
}

TEST_F(ConfigTables, TheWStageAxisIsExemptFromTheMotorChecks) {
  Settings().NumberOfStageMotors = 4;
  Settings().WMotor = 9;
  std::string text;
  const std::vector<std::string> lines = {"\"S\" \"X\" \"Y\" \"Z\" \"W\"",
                                          "1 1 1 1 1",
                                          "2 2 2 2 2",
                                          "1 1 1 1 1",
                                          "1 1 1 1 1",
                                          "1 1 1 1 1",
                                          "10 10 10 10 0"};
  for (const auto& l : lines) text += l + " \"c\"\r\n";
  for (int l = 8; l <= 14; ++l) text += "1 1 1 1 1 \"c\"\r\n";
  text += "7 7 7 7 7 \"c\"\r\n1 1 1 1 1 \"c\"\r\n1 1 1 1 1 \"c\"\r\n";
  text += "0.002 0.002 0.002 0.002 5 \"c\"\r\n0 0 0 0 99 \"c\"\r\n";
  // One spectrometer and four stage motors give the five columns of the text, which makes W motor
  // 5.
  Settings().NumberOfTunableSpecs = 1;
  Settings().NumberOfStageMotors = 4;
  Settings().WMotor = 5;
  WriteFile("MOTORS.DAT", text);
  EXPECT_FALSE(RaisedBy([&] { ReadMotors(); }).thrown);
  // The value is kept as written, neither refused nor replaced by a default.
  EXPECT_FLOAT_EQ(Instrument().MotLine19[5], 99);
}

TEST_F(ConfigTables, DeadTimesAreStoredInSecondsAndLine35DefaultsToTheMicroseconds) {
  ReadCrystals();
  ReadElements();
  ReadMotors();
  Change("SCALERS.DAT", {{13, 2, "0.1"}, {35, 2, "1"}, {13, 3, "2.5"}, {35, 3, "0"}});
  ReadScalers();
  const InstrumentState& t = Instrument();
  EXPECT_FLOAT_EQ(t.ScalDeadTimes[1], 3e-6f);
  EXPECT_FLOAT_EQ(t.ScalDeadTimes[2], 1e-7f);
  EXPECT_EQ(t.ScalLine35[1], 3);
  EXPECT_EQ(t.ScalLine35[3], 2);  // 2.5 rounds to the even 2
  EXPECT_EQ(t.ScalCrystalNames(3, 1), "LDE3");
  EXPECT_EQ(t.ScalCrystalNames(3, 2), " ");  // empty becomes a blank
}

TEST_F(ConfigTables, AFixedSpectrometerNeedsAnElementAndALine) {
  ReadCrystals();
  ReadElements();
  ReadMotors();
  // Fixed spectrometers take the lowest numbers. One fixed and four tunable still make five, so
  // the columns of the shipped files keep their meaning.
  Settings().NumberOfFixedSpecs = 1;
  Settings().NumberOfTunableSpecs = 4;
  // Spectrometer 1 becomes fixed; its empty element is " ", no symbol.
  const auto raised = RaisedBy([&] { ReadScalers(); });
  EXPECT_EQ(raised.title, "InitScalers");
  EXPECT_EQ(raised.text,
            "Bad fixed spectrometer element symbol on line  2 in " + Files().ScalersFileName);
  Change("SCALERS.DAT", {{2, 1, "\"Fe\""}});
  EXPECT_EQ(RaisedBy([&] { ReadScalers(); }).text,
            "Bad fixed element xray symbol on line  3 in " + Files().ScalersFileName);
  // On a tunable spectrometer these sizes would be refused, since 1 is below the smallest start
  // size of 12.17 and the stop size 5 is above the start size 1. Acceptance here shows that the
  // checks are skipped.
  Change("SCALERS.DAT", {{3, 1, "\"ka\""}, {19, 1, "1"}, {20, 1, "5"}});
  // Lines 14 to 23 are not checked on a fixed spectrometer.
  EXPECT_FALSE(RaisedBy([&] { ReadScalers(); }).thrown);
}

// An element MxOy gives its cation the charge 2y/x, rounded half to even.
TEST_F(ConfigTables, DefaultChargesComeFromTheOxideFormulas) {
  ReadCrystals();
  ReadElements();
  // Not const: two oxide formulas are replaced in memory after reading, so the charges must come
  // from the tables and not from the file.
  ElementTables& e = Tables();
  // The charge is 2 x 3 / 4 = 1.5 here and 2 x 5 / 4 = 2.5 for element 27. Both become 2; rounding
  // halves upward would give 3 for the second, so that one settles the rule.
  e.NumberOfCations[26] = 4;  // "Fe4O3": 1.5 rounds to 2
  e.NumberOfOxygens[26] = 3;
  e.NumberOfCations[27] = 4;  // "Co4O5": 2.5 rounds to 2
  e.NumberOfOxygens[27] = 5;
  std::ostringstream out;
  InitChargesCreate(out);
  // The text is read from memory; the path given here serves to name the file in messages.
  FreeFormatReader in(out.str(), "/p/CHARGES.DAT");
  InitCharges(in);
  const struct {
    int z;
    float charge;
  } expected[] = {{1, 1},  {2, 0},  {8, -2}, {9, -1}, {11, 1}, {13, 3}, {14, 4},
                  {15, 5}, {18, 0}, {26, 2}, {27, 2}, {42, 6}, {86, 0}, {92, 4}};
  for (const auto& x : expected) EXPECT_FLOAT_EQ(e.AtomicCharges[x.z], x.charge) << "Z " << x.z;
  // Pins the layout of an entry: number, quoted symbol, charge, then a carriage return and line
  // feed.
  EXPECT_EQ(out.str().substr(0, out.str().find('\n') + 1), "1 \"H\" 1\r\n");
}

TEST_F(ConfigTables, ACHARGESFileOf99EntriesIsReadPastItsEnd) {
  ReadCrystals();
  ReadElements();
  std::ostringstream out;
  InitChargesCreate(out);
  std::string text = out.str();
  // Drops the last entry and leaves 99, so the reader's request for the hundredth meets the end of
  // the text.
  text = text.substr(0, text.rfind("100 "));
  FreeFormatReader in(text, "/p/CHARGES.DAT");
  const auto raised = RaisedBy([&] { InitCharges(in); });
  EXPECT_EQ(raised.title, "InitCharges");
  EXPECT_EQ(raised.text, "Input past end of file in /p/CHARGES.DAT on line  100");
}

// The default DETECTORS.DAT reads back for any number of spectrometers.
TEST_F(ConfigTables, TheDefaultDetectorFileReadsBackForOneToNineSpectrometers) {
  for (int n = 1; n <= MAXSPEC; ++n) {
    Settings().NumberOfFixedSpecs = 0;
    Settings().NumberOfTunableSpecs = static_cast<int16_t>(n);
    // The detector reader demands the labels known from the scalers. No scaler file is read in
    // this test, so they are set directly before the default is written.
    for (int sp = 1; sp <= n; ++sp)
      Instrument().ScalLabels[sp] = "Spectrometer " + std::to_string(sp);
    std::ostringstream out;
    InitDetectorsCreate(out);
    FreeFormatReader in(out.str(), "/p/DETECTORS.DAT");
    EXPECT_FALSE(RaisedBy([&] { InitDetectors(in); }).thrown) << n << " spectrometers";
    // A reader that took too few items would raise nothing, so the end of the text must be reached
    // to prove that writer and reader agree on the number of items.
    EXPECT_TRUE(in.AtEnd());
    // Column n is the last one, where a shift between columns would show. The default writes empty
    // strings, which are stored as a blank.
    EXPECT_EQ(Instrument().DetSlitSizes(1, n), " ");
    // The default index is 1 even though the default number of slit sizes is 0.
    EXPECT_EQ(Instrument().DetDefaultIndexes(1, n), 1);
  }
}

TEST_F(ConfigTables, TheDefaultDetectorFileAlignsValuesInEightCharacters) {
  Settings().NumberOfTunableSpecs = 2;
  // With its quotes Sp1 takes five characters and is padded to eight, while Spectro2 takes ten and
  // widens its column instead of being cut.
  Instrument().ScalLabels[1] = "Sp1";
  Instrument().ScalLabels[2] = "Spectro2";
  std::ostringstream out;
  InitDetectorsCreate(out);
  // getline removes the line feed but keeps the carriage return, which is why the expected lines
  // end in one.
  std::istringstream lines(out.str());
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_EQ(all.size(), 69u);
  EXPECT_EQ(all[0], "   \"Sp1\" \"Spectro2\"        \"Scaler Labels\"\r");
  EXPECT_EQ(all[1], "       0        0        \"Number of Slit Sizes\"\r");
  EXPECT_EQ(all[2], "      \"\"       \"\"        \"Slit Size Strings [1]\"\r");
  EXPECT_EQ(all[53],
            "       0        0        \"Slit Size Exchange Flags [0=none, 1=any position, "
            "2=at position]\"\r");
  // Positions are written with one decimal, unlike the counts and flags, but share the same
  // eight-character alignment.
  EXPECT_EQ(all[60], "     0.0      0.0        \"Unused Exchange Positions\"\r");
  EXPECT_EQ(all[68],
            "       1        1        \"Default Unused Indexes [1 to Number of Unused]\"\r");
}

}  // namespace
}  // namespace orvane
