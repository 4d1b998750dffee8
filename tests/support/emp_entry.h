// Fills one slot of an empirical MAC or APF list.
#pragma once

#include <cstdint>

#include "physics/empirical.h"

namespace orvane::test {

inline void SetEntry(EmpList& list, int slot, int ze, int l, int za, float value,
                     const char* comment) {
  list.EmpEmitter[slot] = static_cast<int16_t>(ze);
  list.EmpXray[slot] = static_cast<int16_t>(l);
  list.EmpAbsorber[slot] = static_cast<int16_t>(za);
  list.EmpValue[slot] = value;
  list.EmpString[slot] = comment;
}

}  // namespace orvane::test
