// The wait for a file that another connection has locked: the busy handler
// every connection gets, which waits in short slices and shows the user
// what is waited for (the wait can be cancelled there), the end of a wait
// told to the user interface, and how long connections opened from now on
// wait.
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "common/ui.h"
#include "probedb/db_internal.h"

namespace orvane::db {

namespace detail {

namespace {

int& BusyTimeout() {
  static int milliseconds = kBusyTimeoutMs;
  return milliseconds;
}

// A file another program has locked is waited for in short slices; after
// each the user interface shows what is waited for, lets its events run and
// says whether the user cancelled the wait.
constexpr int kWaitSliceMs = 50;

// What the wait for the file at path, of at most milliseconds, shows: the
// file, who holds it and when the wait gives up, in whole seconds.
std::string WaitText(const std::string& path, int milliseconds) {
  const int seconds = std::max(1, (milliseconds + 999) / 1000);
  return "Waiting for " + path + ", which another user or program has locked; giving up after " +
         std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") + "...";
}

int WaitForLock(void* data, int count) {
  auto& conn = *static_cast<Connection*>(data);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) {
    conn.waitBegan = now;
    conn.waitCancelled = false;
  }
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - conn.waitBegan).count();
  if (waited >= conn.busyTimeoutMs) return 0;
  // Nothing may unwind through the engine's own frames: a failure of the
  // user interface ends the wait as a Cancel does.
  bool goOn = false;
  try {
    conn.waitShown = true;
    goOn = UI().StillWaiting(WaitText(conn.path, conn.busyTimeoutMs));
  } catch (...) {
    goOn = false;
  }
  if (!goOn) {
    conn.waitCancelled = true;
    return 0;
  }
  sqlite3_sleep(static_cast<int>(std::min<long long>(kWaitSliceMs, conn.busyTimeoutMs - waited)));
  return 1;
}

}  // namespace

void WaitForLocks(Connection& conn) {
  conn.busyTimeoutMs = BusyTimeout();
  sqlite3_busy_handler(conn.handle, WaitForLock, &conn);
}

void LockWaitOver(Connection& conn) {
  if (std::exchange(conn.waitShown, false)) UI().WaitOver();
}

}  // namespace detail

using namespace detail;

int SetBusyTimeout(int milliseconds) { return std::exchange(BusyTimeout(), milliseconds); }

}  // namespace orvane::db
