// The logic of the empirical MAC and APF dialog: the available list from
// the program folder's file, the run's list being edited, adding, deleting
// and what OK stores.

#include "app/emp_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "all_symbols.h"
#include "common/misc_format.h"
#include "emp_entry.h"
#include "expect_error.h"
#include "physics/empirical.h"
#include "recording_ui.h"
#include "startup/program_files.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using test::SetEntry;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it. Binary mode keeps the line ends as given, and truncation lets a test replace the
// records SetUp wrote.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Emp(), EmpDialog() and Files() are shared by the whole program, so each test starts by resetting
// them and pointing both file names into its own temporary folder.
class EmpiricalDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FillAllSymbols();
    EmpInit(Emp());
    Emp().EmpType = kEmpMAC;
    // Zero stands for no factor chosen yet; the APF test relies on EmpLoad turning it into 1.
    Emp().ReNormalizeFactor = 0;
    EmpDialog() = EmpDialogState{};
    Files().EmpMACFileName = folder.Path("EMPMAC.DAT");
    Files().EmpAPFFileName = folder.Path("EMPAPF.DAT");
    // The second record has other letter case and no blanks after its commas, yet must be listed
    // as "B ka in Si" like the rest.
    Write(Files().EmpMACFileName,
          "\"O\", \"ka\", \"Fe\", 4001, \"Henke1974\"\n"
          "\"b\",\"KA\",\"si\",8790,\"Bastin1997\"\n"
          "\"C\", \"ka\", \"W\", 18660, \"Bastin1990\"\n");
    Write(Files().EmpAPFFileName, "\"B\", \"ka\", \"Fe\", 2.0, \"B in Fe2B\"\n");
  }
  void TearDown() override { EmpInit(Emp()); }
  void Select(int index) { EmpDialog().ListAvailableIndex = index; }

  test::TempFolder folder;
  test::RecordingUI ui;
  Flag useMAC = kFalse, useAPF = kFalse, updateAlpha = kFalse, forceReload = kFalse;
  // Must stay declared after the four flags it is built from. The tests read those flags after
  // EmpSave to see what it set.
  EmpSaveFlags flags{useMAC, useAPF, updateAlpha, forceReload};
};

TEST_F(EmpiricalDialog, LoadListsTheFileAndTheRunsValues) {
  // The arguments after the slot are emitter, x-ray, absorber, value and text: here N ka in Cu.
  SetEntry(Emp().EmpMACs, 4, 7, 1, 29, 9926.0f, "Heinrich1987");
  EmpLoad();
  const EmpDialogState& d = EmpDialog();
  EXPECT_EQ(d.Caption, "Add Empirical MACs (mass absorption coefficients) to Run");
  EXPECT_EQ(d.LabelAvailable, "Available Empirical MACs from " + folder.Path("EMPMAC.DAT"));
  EXPECT_EQ(d.LabelCurrent, "Current Empirical MACs in Run");
  ASSERT_EQ(d.ListAvailableEmp.size(), 3u);
  EXPECT_EQ(d.ListAvailableEmp[0].text, " O ka in Fe\t" + MiscAutoFormat(4001.0f) + " Henke1974");
  EXPECT_EQ(d.ListAvailableEmp[1].text, " B ka in Si\t" + MiscAutoFormat(8790.0f) + " Bastin1997");
  // An available item carries its line number in the file.
  EXPECT_EQ(d.ListAvailableEmp[2].itemData, 3);
  // The run's entry in slot 4 comes into the first working slot.
  ASSERT_EQ(d.ListCurrentEmp.size(), 1u);
  EXPECT_EQ(d.ListCurrentEmp[0].itemData, 1);
  EXPECT_EQ(Emp().EmpWork.EmpEmitter[1], 7);
  EXPECT_FALSE(d.ReNormalizeVisible);
}

TEST_F(EmpiricalDialog, ABadSymbolStopsTheListAtItsRecord) {
  Write(Files().EmpMACFileName,
        "\"O\", \"ka\", \"Fe\", 4001, \"a\"\n\"O\", \"ka\", \"Si\", 8790, \"b\"\n"
        "\"O\", \"kz\", \"Si\", 8790, \"c\"\n\"O\", \"ka\", \"Al\", 6715, \"d\"\n");
  test::ExpectError([] { EmpLoad(); }, "EmpLoadListAvailable",
                    "Bad element or x-ray symbol in " + folder.Path("EMPMAC.DAT") + " on line  3",
                    MsgKind::Warning);
  // The two records before the bad one stay listed, and the good fourth one is not reached.
  EXPECT_EQ(EmpDialog().ListAvailableEmp.size(), 2u);
}

TEST_F(EmpiricalDialog, AMissingFileIsAnErrorOfEmpLoad) {
  std::filesystem::remove(Files().EmpMACFileName);
  test::ExpectError([] { EmpLoad(); }, "EmpLoad", "File not found: " + folder.Path("EMPMAC.DAT"),
                    MsgKind::Error);
}

TEST_F(EmpiricalDialog, AddingACombinationTwiceIsRefusedAlsoAgainstTheRunsList) {
  SetEntry(Emp().EmpMACs, 1, 6, 1, 74, 18000.0f, "run");  // C ka in W
  EmpLoad();
  Select(0);
  EmpAddEmp();
  // The run's own entry holds working slot 1, so oxygen goes into slot 2.
  EXPECT_EQ(Emp().EmpWork.EmpEmitter[2], 8);
  test::ExpectError([] { EmpAddEmp(); }, "EmpCheckEmp",
                    "Element, xray and absorber combination is already loaded", MsgKind::Warning);
  // The file's value is 18660 and the run's 18000: a differing value does not make the combination
  // new.
  Select(2);  // C ka in W, already in the run
  test::ExpectError([] { EmpAddEmp(); }, "EmpCheckEmp",
                    "Element, xray and absorber combination is already loaded", MsgKind::Warning);
}

TEST_F(EmpiricalDialog, TheTwentyFirstEntryIsRefusedAndADeletedSlotIsRefilledFirst) {
  // The absorbers run from 61 to 80, so none is Fe (26) and the refusal below comes from the full
  // list, not from a duplicate.
  for (int i = 1; i <= MAXEMP; ++i) SetEntry(Emp().EmpMACs, i, 8, 1, 60 + i, 100.0f + i, "run");
  EmpLoad();
  Select(0);
  test::ExpectError([] { EmpAddEmp(); }, "EmpLoadArray",
                    "No more room in arrays to add another empirical MAC value", MsgKind::Warning);
  EmpDialog().ListCurrentIndex = 4;  // slot 5
  EmpDeleteEmp();
  EXPECT_EQ(EmpDialog().ListCurrentEmp.size(), 19u);
  EXPECT_EQ(Emp().EmpWork.EmpEmitter[5], 0);
  EmpAddEmp();
  EXPECT_EQ(Emp().EmpWork.EmpAbsorber[5], 26);  // O ka in Fe took slot 5
  // The refilled slot's item stands last in the list, so a row's position does not give its slot;
  // itemData does.
  EXPECT_EQ(EmpDialog().ListCurrentEmp.back().itemData, 5);
}

TEST_F(EmpiricalDialog, DeletingWithoutSelectionDoesNothingAndABadSlotIsRefused) {
  EmpLoad();
  Select(0);
  EmpAddEmp();
  EmpDeleteEmp();
  EXPECT_EQ(EmpDialog().ListCurrentEmp.size(), 1u);
  // One past the last slot, MAXEMP being 20.
  EmpDialog().ListCurrentEmp[0].itemData = 21;
  EmpDialog().ListCurrentIndex = 0;
  test::ExpectError([] { EmpDeleteEmp(); }, "EmpDeleteEmp", "Bad array row", MsgKind::Warning);
}

TEST_F(EmpiricalDialog, OkCompactsTheListAndSetsTheFlagOnlyWhenItHoldsValues) {
  EmpLoad();
  // Even with nothing to store, OK asks for the alpha factors and the data to be renewed; only the
  // use flag depends on the list's content.
  EmpSave(flags);  // an empty list
  EXPECT_EQ(useMAC, kFalse);
  EXPECT_EQ(updateAlpha, kTrue);
  EXPECT_EQ(forceReload, kTrue);
  Select(0);
  EmpAddEmp();
  Select(1);
  EmpAddEmp();
  EmpDialog().ListCurrentIndex = 0;
  EmpDeleteEmp();  // slot 1 empty, slot 2 holds B ka in Si
  EmpSave(flags);
  EXPECT_EQ(useMAC, kTrue);
  // The entry from working slot 2 moves down to slot 1, and slot 2 ends empty.
  EXPECT_EQ(Emp().EmpMACs.EmpEmitter[1], 5);
  EXPECT_EQ(Emp().EmpMACs.EmpValue[1], 8790.0f);
  EXPECT_EQ(Emp().EmpMACs.EmpString[1], "Bastin1997");
  EXPECT_EQ(Emp().EmpMACs.EmpEmitter[2], 0);
  // Emptying the list again leaves the flag set.
  EmpLoad();
  EmpDialog().ListCurrentIndex = 0;
  EmpDeleteEmp();
  EmpSave(flags);
  EXPECT_EQ(useMAC, kTrue);
  EXPECT_EQ(Emp().EmpMACs.EmpEmitter[1], 0);
}

TEST_F(EmpiricalDialog, AnApfIsDividedByTheReNormalizationFactor) {
  // The type is set before EmpLoad because it decides which file is read and whether the factor is
  // shown.
  Emp().EmpType = kEmpAPF;
  EmpLoad();
  EXPECT_TRUE(EmpDialog().ReNormalizeVisible);
  EXPECT_EQ(EmpDialog().TextReNormalizeFactor, MiscAutoFormat(1.0f));
  EXPECT_EQ(EmpDialog().Caption, "Add Empirical APFs (area peak factors) to Run");
  Select(0);
  // The factor is checked when an entry is added, and text that is no number gets the same refusal
  // as zero or a negative.
  for (const char* bad : {"0", "abc", "-2"}) {
    EmpDialog().TextReNormalizeFactor = bad;
    test::ExpectError([] { EmpAddEmp(); }, "EmpAddEmp",
                      "Re-Normalization factor must be greater than zero (default= 1.000)",
                      MsgKind::Warning);
  }
  EmpDialog().TextReNormalizeFactor = "4";
  EmpAddEmp();
  // The file's 2.0 divided by 4.
  EXPECT_EQ(Emp().EmpWork.EmpValue[1], 0.5f);
  EXPECT_EQ(Emp().ReNormalizeFactor, 4.0f);
  EmpSave(flags);
  EXPECT_EQ(useAPF, kTrue);
  EXPECT_EQ(useMAC, kFalse);
}

TEST_F(EmpiricalDialog, ARecordPastTheEndOfTheFileIsNotFound) {
  Emp().EmpType = kEmpMAC;
  // The record is read straight from the file, without EmpLoad before it; the file has three
  // lines.
  test::ExpectError([] { EmpGetEmpParameters(9); }, "EmpGetEmpParameters",
                    "Could not find data for line  9 in file " + folder.Path("EMPMAC.DAT"),
                    MsgKind::Warning);
  const EmpRecord r = EmpGetEmpParameters(3);
  EXPECT_EQ(r.emitter, 6);
  EXPECT_EQ(r.absorber, 74);
  EXPECT_EQ(r.value, 18660.0f);
}

TEST_F(EmpiricalDialog, TheGeneratedFilesLoad) {
  Files().EmpMACFileName = std::string(ORVANE_PROGRAM_DIR) + "/EMPMAC.DAT";
  Files().EmpAPFFileName = std::string(ORVANE_PROGRAM_DIR) + "/EMPAPF.DAT";
  EmpLoad();
  EXPECT_GT(EmpDialog().ListAvailableEmp.size(), 50u);
  // O Ka in Fe: Bastin and Heijligers (1989) 4000 cm2/g, measured for
  // microanalysis, is preferred over Henke and Ebisu's (1974) 4001.
  bool found = false;
  // There is no break after a match, so a second O ka in Fe entry with another value or source
  // would fail too.
  for (const auto& item : EmpDialog().ListAvailableEmp)
    if (item.text.rfind(" O ka in Fe\t", 0) == 0) {
      found = true;
      EXPECT_EQ(item.text, " O ka in Fe\t" + MiscAutoFormat(4000.0f) + " Bastin1989");
    }
  EXPECT_TRUE(found);
  Emp().EmpType = kEmpAPF;
  EmpLoad();
  // An APF file without records gives an empty list and no error, unlike a missing file.
  EXPECT_TRUE(EmpDialog().ListAvailableEmp.empty());
}

}  // namespace
}  // namespace orvane
