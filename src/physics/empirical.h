// Empirical mass absorption coefficients and area-peak factors: two short
// lists of measured values that a run carries and that replace computed
// ones. EmpMACs holds MACs (cm2/g of an emitter's line in an absorber),
// EmpAPFs area-peak factors (an intensity factor of an emitter's line in a
// matrix element). The lists are read from and written to the run's probe
// database; EMPMAC.DAT and EMPAPF.DAT in the program folder offer values
// to add to them.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"

namespace orvane {

inline constexpr int16_t kEmpMAC = 1;
inline constexpr int16_t kEmpAPF = 2;

inline constexpr const char* kEmpMACFileName = "EMPMAC.DAT";
inline constexpr const char* kEmpAPFFileName = "EMPAPF.DAT";

// One list: MAXEMP slots; an emitter of 0 marks an empty slot.
struct EmpList {
  Array1<int16_t, MAXEMP> EmpEmitter;     // emitter atomic number
  Array1<int16_t, MAXEMP> EmpXray;        // x-ray line index 1..6
  Array1<int16_t, MAXEMP> EmpAbsorber;    // absorber atomic number
  Array1<float, MAXEMP> EmpValue;         // the MAC or APF
  Array1<std::string, MAXEMP> EmpString;  // comment (its source)

  void Clear();
  void ClearSlot(int slot);

  bool operator==(const EmpList&) const = default;
};

struct EmpState {
  EmpList EmpMACs;              // the run's empirical MACs
  EmpList EmpAPFs;              // the run's empirical APFs
  EmpList EmpWork;              // the dialog's working list
  int16_t EmpType = kEmpMAC;    // list the dialog handles: 1 MACs, 2 APFs
  float ReNormalizeFactor = 0;  // APF re-normalisation typed in the dialog
};

// The program's empirical lists.
EmpState& Emp();
// Empties both run lists and the working list.
void EmpInit(EmpState& state);

struct EmpLookup {
  float value = 0;
  std::string comment;
};

// Looks emitter, line and absorber up in the run's list of that type
// (1 MACs, 2 APFs): value 0 (MACs) or 1 (APFs) when absent; the last
// matching slot wins. The comment is the caller's own when nothing
// matches.
void EmpLoadMACAPF(int16_t listType, int16_t emitter, int16_t xray, int16_t absorber, float& value,
                   std::string& comment);
// The same lookup in a given list of that type.
void EmpFind(int16_t listType, const EmpList& list, int16_t emitter, int16_t xray, int16_t absorber,
             float& value, std::string& comment);

}  // namespace orvane
