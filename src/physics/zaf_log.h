// Where the matrix correction writes its caveats and debug listings. The
// engine's caller gives the sink; the default is the program's log with the
// debug switches of its Output menu. A sink that does not want the lines
// (a command-line run without --log) is never handed text, so no message is
// built for it.
#pragma once

#include <string>

namespace orvane {

class ZAFLogSink {
 public:
  virtual ~ZAFLogSink() = default;
  // False when nobody reads the lines: callers skip building them.
  virtual bool Wanted() const = 0;
  // The debug listings, and the longer verbose ones.
  virtual bool DebugMode() const = 0;
  virtual bool VerboseDebugMode() const = 0;
  virtual void Write(const std::string& line) = 0;
};

// The program's log (IOWriteLog) under the log's own debug switches.
ZAFLogSink& ProgramLogSink();

// A sink that takes nothing: no caveat, no listing.
ZAFLogSink& SilentLogSink();

// Writes the line that text() builds, when the sink wants lines at all.
template <class Text>
void ZAFNote(ZAFLogSink& sink, Text&& text) {
  if (sink.Wanted()) sink.Write(text());
}

}  // namespace orvane
