/*
 * Holds one shared real-time state and sets its starting values, covering all MAXSPEC spectrometer
 * slots rather than only those in use.
 */
#include "common/error.h"
#include "startup/startup.h"

namespace orvane {

RealTimeState& RealTime() {
  static RealTimeState state;
  return state;
}

void InitRealTime() {
  Trap("InitRealTime", [&] {
    RealTimeState& r = RealTime();
    for (int spec = 1; spec <= MAXSPEC; ++spec) {
      r.RealTimeSpecReadings1[spec] = 0;
      r.RealTimeSpecReadings2[spec] = 0;
      r.RealTimeSpecFlags[spec] = kTrue;
    }
    r.RealTimeValues.Fill(0);
    const Flag flags[] = {kTrue, kFalse, kTrue, kFalse};
    // The table counts from 1, the array from 0.
    for (int i = 1; i <= 4; ++i) r.RealTimeFlags[i] = flags[i - 1];
  });
}

}  // namespace orvane
