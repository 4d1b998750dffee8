// Standard output of the command-line tools, checked: what a tool prints
// there (its results, a list, its help) either reaches it or the tool says
// so and fails. A full disk, a closed output or a file system refusing the
// write would otherwise lose the text while the exit status says success.
//
// Output is buffered, so a write that fails is seen some time after it was
// made: a tool whose output may be long asks StandardOutputGood() after
// each piece and stops at the first failure, flushes with
// FlushStandardOutput(), and every tool ends with StandardOutputStatus(),
// which flushes what is left and checks it.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace orvane {

namespace standard_output_detail {
// The reason (an errno value) of the first failed write seen; 0 before one.
inline int& FirstFailure() {
  static int why = 0;
  return why;
}
}  // namespace standard_output_detail

// Whether everything written to standard output so far reached it, as far
// as the buffer has been written out. Asked right after a write, the
// reason of a failure is that write's; it is kept for the message.
inline bool StandardOutputGood() {
  const int why = errno;
  if (!std::ferror(stdout) && !std::cout.bad()) return true;
  int& first = standard_output_detail::FirstFailure();
  if (first == 0) first = why;
  return false;
}

// Writes out what standard output's buffers hold, as before a message on
// standard error that must stand after it; false when anything written so
// far failed (its reason kept, as StandardOutputGood() keeps it).
inline bool FlushStandardOutput() {
  errno = 0;
  std::cout.flush();  // the C++ stream writes through stdout's buffer
  std::fflush(stdout);
  return StandardOutputGood();
}

// status when everything written to standard output has reached it.
// Otherwise says so in one line on standard error ("tool: cannot write
// standard output (reason)") and returns failed, or status when that is
// the greater.
inline int StandardOutputStatus(const char* tool, int status, int failed) {
  if (FlushStandardOutput()) return status;
  const int why = standard_output_detail::FirstFailure();
  std::string line = std::string(tool) + ": cannot write standard output";
  if (why != 0) line += std::string(" (") + std::strerror(why) + ")";
  line += "\n";
  std::fputs(line.c_str(), stderr);
  return status > failed ? status : failed;
}

}  // namespace orvane
