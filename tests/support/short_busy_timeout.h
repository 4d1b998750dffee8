// The database engine's wait for a locked file, shortened for a test that
// locks a file on purpose and restored when the test ends.
#pragma once

#include "probedb/db_engine.h"

namespace orvane::test {

class ShortBusyTimeout {
 public:
  explicit ShortBusyTimeout(int milliseconds) : m_old(db::SetBusyTimeout(milliseconds)) {}
  ~ShortBusyTimeout() { db::SetBusyTimeout(m_old); }
  ShortBusyTimeout(const ShortBusyTimeout&) = delete;
  ShortBusyTimeout& operator=(const ShortBusyTimeout&) = delete;

 private:
  int m_old;
};

}  // namespace orvane::test
