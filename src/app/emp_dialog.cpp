/*
 * Edits a working copy of the run's empirical MACs or APFs and writes it back on saving. EmpLoad
 * must come first: it empties EmpWork, lists the records of the file and copies the run's entries
 * into EmpWork. Adding and deleting then change EmpWork and the shown current list together, so
 * the run's own list stays untouched until EmpSave replaces it. EmpType chooses the file, the
 * captions and the run list at each call, so it has to stay the same from EmpLoad to EmpSave.
 */
#include "app/emp_dialog.h"

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "physics/empirical.h"
#include "startup/ini_file.h"
#include "startup/program_files.h"

namespace orvane {

// One state for the whole program, built on the first call; the operations here all work on this
// same object.
EmpDialogState& EmpDialog() {
  static EmpDialogState state;
  return state;
}

std::string EmpFilePath() {
  return Emp().EmpType == kEmpMAC ? Files().EmpMACFileName : Files().EmpAPFFileName;
}

namespace {

// EmpLoad reads from and EmpSave writes to the list chosen here, so both follow the current
// EmpType.
EmpList& RunList() { return Emp().EmpType == kEmpMAC ? Emp().EmpMACs : Emp().EmpAPFs; }

}  // namespace

std::string EmpListLine(int16_t emitter, int16_t xray, int16_t absorber, float value,
                        const std::string& comment) {
  const ElementTables& t = Tables();
  const std::string& two = Formats().FmtText2;
  return FormatText(t.ElementSymbolsDisplay[emitter], two) + " " +
         FormatText(t.XraySymbols[xray], two) + " in " +
         FormatText(t.ElementSymbolsDisplay[absorber], two) + "\t" + MiscAutoFormat(value) + " " +
         comment;
}

void EmpLoad() {
  Trap("EmpLoad", [&] {
    EmpState& emp = Emp();
    EmpDialogState& dialog = EmpDialog();
    emp.EmpWork.Clear();
    if (emp.EmpType == kEmpMAC) {
      dialog.Caption = "Add Empirical MACs (mass absorption coefficients) to Run";
      dialog.LabelAvailable = "Available Empirical MACs from " + Files().EmpMACFileName;
      dialog.LabelCurrent = "Current Empirical MACs in Run";
      dialog.HelpContextKey = "FormEMPMAC";
    } else {
      dialog.Caption = "Add Empirical APFs (area peak factors) to Run";
      dialog.LabelAvailable = "Available Empirical APFs from " + Files().EmpAPFFileName;
      dialog.LabelCurrent = "Current Empirical APFs in Run";
      dialog.HelpContextKey = "FormEMPAPF";
    }
    {
      FreeFormatReader file = FreeFormatReader::Open(EmpFilePath());
      EmpLoadListAvailable(file);
    }
    const char* kind = emp.EmpType == kEmpMAC ? "MAC" : "APF";
    dialog.AvailableNone =
        dialog.ListAvailableEmp.empty()
            ? "The file " + EmpFilePath() + " holds no empirical " + kind +
                  " values, so there is nothing to add. Each value is a line of that file: "
                  "emitter, x-ray line, absorber, value and a comment in quotes."
            : "";
    // Emptied before the loop because EmpLoadArray appends a line for each entry it stores; old
    // lines would otherwise stay and name slots of the cleared EmpWork.
    dialog.ListCurrentEmp.clear();
    dialog.ListCurrentIndex = -1;
    const EmpList& run = RunList();
    // Slots count from 1, and an emitter of 0 marks a free one. Gaps in the run's list close up
    // here, as each entry takes the first free slot of EmpWork.
    for (int i = 1; i <= MAXEMP; ++i)
      if (run.EmpEmitter[i] > 0)
        EmpLoadArray(run.EmpEmitter[i], run.EmpXray[i], run.EmpAbsorber[i], run.EmpValue[i],
                     run.EmpString[i]);
    dialog.ReNormalizeVisible = emp.EmpType != kEmpMAC;
    if (emp.EmpType != kEmpMAC) {
      // A factor of 0 means none is set yet; 1 leaves values unchanged when EmpAddEmp divides by
      // it.
      if (emp.ReNormalizeFactor == 0) emp.ReNormalizeFactor = 1;
      dialog.TextReNormalizeFactor = MiscAutoFormat(emp.ReNormalizeFactor);
    }
  });
}

void EmpLoadListAvailable(FreeFormatReader& file) {
  Trap("EmpLoadListAvailable", [&] {
    EmpDialogState& dialog = EmpDialog();
    dialog.ListAvailableEmp.clear();
    dialog.ListAvailableIndex = -1;
    // The record number n is kept with each line, since EmpAddEmp later reads the file again by
    // that number rather than parsing the shown text.
    EmpForEachRecord(file, "EmpLoadListAvailable", [&](int16_t n, const EmpRecord& r) {
      dialog.ListAvailableEmp.push_back(
          {EmpListLine(r.emitter, r.xray, r.absorber, r.value, r.comment), n});
    });
  });
}

void EmpLoadListCurrent(int16_t slot, int16_t emitter, int16_t xray, int16_t absorber, float value,
                        const std::string& comment) {
  Trap("EmpLoadListCurrent", [&] {
    EmpDialog().ListCurrentEmp.push_back(
        {EmpListLine(emitter, xray, absorber, value, comment), slot});
  });
}

void EmpLoadArray(int16_t emitter, int16_t xray, int16_t absorber, float value,
                  const std::string& comment) {
  Trap("EmpLoadArray", [&] {
    EmpList& work = Emp().EmpWork;
    // Searches for emitter 0, the mark of a free slot. A result of 0 means that none is left, and
    // the warning then ends the call before anything is stored.
    const int16_t slot = IPOS2(MAXEMP, 0, work.EmpEmitter);
    if (slot == 0)
      Warn("EmpLoadArray", Emp().EmpType == kEmpMAC
                               ? "No more room in arrays to add another empirical MAC value"
                               : "No more room in arrays to add another empirical APF value");
    work.EmpEmitter[slot] = emitter;
    work.EmpXray[slot] = xray;
    work.EmpAbsorber[slot] = absorber;
    work.EmpValue[slot] = value;
    work.EmpString[slot] = comment;
    EmpLoadListCurrent(slot, emitter, xray, absorber, value, comment);
  });
}

EmpRecord EmpGetEmpParameters(int16_t n) {
  return Trap("EmpGetEmpParameters", [&] {
    const std::string path = EmpFilePath();
    FreeFormatReader file = FreeFormatReader::Open(path);
    EmpRecord r;
    // Records can only be reached in order, so the ones before n are read and overwritten: for n =
    // 3, records 1 and 2 are dropped and 3 is returned. If the file has become shorter since it
    // was listed, the warning names the line asked for.
    for (int16_t i = 1; i <= n; ++i) {
      if (file.AtEnd())
        Warn("EmpGetEmpParameters",
             "Could not find data for line " + NumText(n) + " in file " + path);
      r = EmpReadRecord(file, i, "EmpGetEmpParameters");
    }
    return r;
  });
}

void EmpCheckEmp(int16_t emitter, int16_t xray, int16_t absorber) {
  const EmpList& work = Emp().EmpWork;
  // Value and comment are not compared, so the same line with a different value is refused too;
  // the old entry must be deleted first.
  for (int i = 1; i <= MAXEMP; ++i)
    if (work.EmpEmitter[i] == emitter && work.EmpXray[i] == xray && work.EmpAbsorber[i] == absorber)
      Warn("EmpCheckEmp", "Element, xray and absorber combination is already loaded");
}

void EmpAddEmp() {
  Trap("EmpAddEmp", [&] {
    EmpState& emp = Emp();
    EmpDialogState& dialog = EmpDialog();
    if (emp.EmpType != kEmpMAC) {
      // The factor is checked and stored before the selection is looked at, so it takes effect
      // even when no line is selected. Writing the test as !(factor > 0) also refuses a NaN.
      const double factor = LeadingNumber(dialog.TextReNormalizeFactor);
      if (!(factor > 0))
        Warn("EmpAddEmp", "Re-Normalization factor must be greater than zero (default= 1.000)");
      emp.ReNormalizeFactor = ToSingle(factor);
    }
    if (dialog.ListAvailableEmp.empty() || dialog.ListAvailableIndex < 0 ||
        dialog.ListAvailableIndex >= static_cast<int>(dialog.ListAvailableEmp.size()))
      return;
    EmpRecord r = EmpGetEmpParameters(
        dialog.ListAvailableEmp[static_cast<std::size_t>(dialog.ListAvailableIndex)].itemData);
    EmpCheckEmp(r.emitter, r.xray, r.absorber);
    // The stored and listed value is the file's value divided by the factor: 1.2 with a factor of
    // 1.5 becomes 0.8. Entries added earlier keep the value they were given.
    if (emp.EmpType != kEmpMAC) r.value = DivF(r.value, emp.ReNormalizeFactor);
    EmpLoadArray(r.emitter, r.xray, r.absorber, r.value, r.comment);
  });
}

void EmpDeleteEmp() {
  Trap("EmpDeleteEmp", [&] {
    EmpDialogState& dialog = EmpDialog();
    if (dialog.ListCurrentEmp.empty() || dialog.ListCurrentIndex < 0 ||
        dialog.ListCurrentIndex >= static_cast<int>(dialog.ListCurrentEmp.size()))
      return;
    const auto at = dialog.ListCurrentEmp.begin() + dialog.ListCurrentIndex;
    // The slot comes from the line, not from its position: a new entry may fill a gap left by a
    // deletion, yet its line goes to the end of the list. It must be read before the erase, which
    // invalidates the iterator.
    const int16_t slot = at->itemData;
    if (slot < 1 || slot > MAXEMP) Warn("EmpDeleteEmp", "Bad array row");
    Emp().EmpWork.ClearSlot(slot);
    dialog.ListCurrentEmp.erase(at);
    dialog.ListCurrentIndex = -1;
  });
}

void EmpSave(const EmpSaveFlags& flags) {
  Trap("EmpSave", [&] {
    // The members are references, so these assignments reach the caller's flags although the
    // struct is const. Both are set on every save, even when the entries are unchanged.
    flags.UpdateAlphaFactorsFlag = kTrue;
    flags.ForceReloadFlag = kTrue;
    EmpList& run = RunList();
    const EmpList& work = Emp().EmpWork;
    run.Clear();
    int copied = 0;
    // Closes the gaps that deletions left: entries in slots 1 and 3 go to 1 and 2 of the run's
    // list, in the same order.
    for (int i = 1; i <= MAXEMP; ++i) {
      if (work.EmpEmitter[i] == 0) continue;
      ++copied;
      run.EmpEmitter[copied] = work.EmpEmitter[i];
      run.EmpXray[copied] = work.EmpXray[i];
      run.EmpAbsorber[copied] = work.EmpAbsorber[i];
      run.EmpValue[copied] = work.EmpValue[i];
      run.EmpString[copied] = work.EmpString[i];
    }
    // Saving at least one entry turns on the option for this type; saving an empty list leaves the
    // option as it was.
    if (copied > 0) (Emp().EmpType == kEmpMAC ? flags.UseMACFlag : flags.UseAPFFlag) = kTrue;
  });
}

}  // namespace orvane
