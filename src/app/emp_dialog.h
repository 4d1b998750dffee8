// The logic of the empirical MAC and APF dialog: the list of values the
// program folder's EMPMAC.DAT or EMPAPF.DAT offers, the run's current list
// being edited (EmpWork), adding, deleting and saving. The window binds
// its controls to EmpDialogState and calls these operations from its
// buttons; nothing here shows a window.
//
// The available list refers back to the records of the file by their
// numbers (physics/empirical_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/constants.h"
#include "physics/empirical_file.h"
#include "startup/free_format.h"

namespace orvane {

struct EmpListItem {
  std::string text;
  int16_t itemData = 0;  // record number (available list) or EmpWork slot (current list)
  bool operator==(const EmpListItem&) const = default;
};

// The dialog's controls as its logic sees them.
struct EmpDialogState {
  std::string Caption = "Add Empirical";
  std::string LabelAvailable;
  std::string LabelCurrent;
  std::vector<EmpListItem> ListAvailableEmp;
  std::vector<EmpListItem> ListCurrentEmp;
  int ListAvailableIndex = -1;  // selected item, -1 for none
  int ListCurrentIndex = -1;
  bool ReNormalizeVisible = false;  // the three re-normalisation controls
  std::string TextReNormalizeFactor;
  std::string HelpContextKey;  // "FormEMPMAC" or "FormEMPAPF"
  // Shown in place of an empty available list: the file holds no values.
  std::string AvailableNone;
};
EmpDialogState& EmpDialog();

// The path of the file of EmpType: EMPMAC.DAT (1) or EMPAPF.DAT (2) in
// the program folder.
std::string EmpFilePath();

// Prepares the dialog for EmpType: captions, the available list from the
// file, the current list from the run's list, the re-normalisation box.
void EmpLoad();
// Fills the available list from the file being read; a record with an
// unknown symbol stops with "Bad element or x-ray symbol in ".
void EmpLoadListAvailable(FreeFormatReader& file);
// Puts an entry into the first free EmpWork slot and lists it.
void EmpLoadArray(int16_t emitter, int16_t xray, int16_t absorber, float value,
                  const std::string& comment);
// Adds one line to the current list with the slot as item data.
void EmpLoadListCurrent(int16_t slot, int16_t emitter, int16_t xray, int16_t absorber, float value,
                        const std::string& comment);
// Reads record n of the file of EmpType.
EmpRecord EmpGetEmpParameters(int16_t n);
// Refuses a combination already in EmpWork.
void EmpCheckEmp(int16_t emitter, int16_t xray, int16_t absorber);
// "Add To Run >>".
void EmpAddEmp();
// "Delete From Run".
void EmpDeleteEmp();

// The run options and program flags that OK changes; the caller passes the
// run's own.
struct EmpSaveFlags {
  Flag& UseMACFlag;
  Flag& UseAPFFlag;
  Flag& UpdateAlphaFactorsFlag;
  Flag& ForceReloadFlag;
};
// "OK": copies EmpWork, compacted, into the run's list of EmpType.
void EmpSave(const EmpSaveFlags& flags);

// The list line of an entry: "Fe ka in Si", a tab, the value and the
// comment.
std::string EmpListLine(int16_t emitter, int16_t xray, int16_t absorber, float value,
                        const std::string& comment);

}  // namespace orvane
