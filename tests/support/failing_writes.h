// Writes to regular files that fail as on a full disk, while an object of
// this class lives: the process's file-size limit is held at 0, so every
// write to a regular file fails (EFBIG, "File too large") instead of the
// signal of the limit ending the process. Output to a terminal or a pipe
// is not limited.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace orvane::test {

class FailingWrites {
 public:
  FailingWrites() {
    ::getrlimit(RLIMIT_FSIZE, &m_limit);
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = m_limit;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FailingWrites() {
    ::setrlimit(RLIMIT_FSIZE, &m_limit);
    std::signal(SIGXFSZ, m_signal);
  }
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;

 private:
  rlimit m_limit = {};
  void (*m_signal)(int) = SIG_DFL;
};

}  // namespace orvane::test
