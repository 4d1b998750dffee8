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
  const EmpList& list = listType == kEmpMAC ? Emp().EmpMACs : Emp().EmpAPFs;
  value = listType == kEmpMAC ? 0.0f : 1.0f;
  for (int i = 1; i <= MAXEMP; ++i) {
    if (list.EmpEmitter[i] == emitter && list.EmpXray[i] == xray &&
        list.EmpAbsorber[i] == absorber) {
      value = list.EmpValue[i];
      comment = list.EmpString[i];
    }
  }
}

}  // namespace orvane
