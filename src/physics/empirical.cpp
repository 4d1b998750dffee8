/*
 * Keeps one shared set of empirical lists for the program and finds the value for an emitter, line
 * and absorber by scanning every slot of a list.
 */
#include "physics/empirical.h"

namespace orvane {

void EmpList::ClearSlot(int slot) {
  EmpEmitter[slot] = 0;
  EmpXray[slot] = 0;
  EmpAbsorber[slot] = 0;
  EmpValue[slot] = 0;
  EmpString[slot].clear();
}

void EmpList::Clear() {
  for (int i = 1; i <= MAXEMP; ++i) ClearSlot(i);
}

EmpState& Emp() {
  static EmpState state;
  return state;
}

void EmpInit(EmpState& state) {
  state.EmpMACs.Clear();
  state.EmpAPFs.Clear();
  state.EmpWork.Clear();
}

void EmpLoadMACAPF(int16_t listType, int16_t emitter, int16_t xray, int16_t absorber, float& value,
                   std::string& comment) {
  EmpFind(listType, listType == kEmpMAC ? Emp().EmpMACs : Emp().EmpAPFs, emitter, xray, absorber,
          value, comment);
}

void EmpFind(int16_t listType, const EmpList& list, int16_t emitter, int16_t xray, int16_t absorber,
             float& value, std::string& comment) {
  // The result when nothing matches: no coefficient for a MAC, and a factor that changes nothing
  // for an APF.
  value = listType == kEmpMAC ? 0.0f : 1.0f;
  // There is no early exit, since stopping at the first match would change which duplicate counts.
  for (int i = 1; i <= MAXEMP; ++i) {
    if (list.EmpEmitter[i] == emitter && list.EmpXray[i] == xray &&
        list.EmpAbsorber[i] == absorber) {
      value = list.EmpValue[i];
      comment = list.EmpString[i];
    }
  }
}

}  // namespace orvane
