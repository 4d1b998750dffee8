/*
 * Two log sinks without state of their own, each a function-local static handed out by reference,
 * so callers share one instance and must not delete it. XrayDataNote writes to the sink named in
 * the settings, or to the program's log when that pointer is null.
 */
#include "physics/zaf_log.h"

#include "common/constants.h"
#include "common/log.h"
#include "physics/xray_settings.h"

namespace orvane {

namespace {

class ProgramLog final : public ZAFLogSink {
 public:
  bool Wanted() const override { return true; }
  bool DebugMode() const override { return IsSet(Log().DebugMode); }
  bool VerboseDebugMode() const override { return IsSet(Log().VerboseDebugMode); }
  void Write(const std::string& line) override { IOWriteLog(line); }
};

class Silent final : public ZAFLogSink {
 public:
  bool Wanted() const override { return false; }
  bool DebugMode() const override { return false; }
  bool VerboseDebugMode() const override { return false; }
  void Write(const std::string&) override {}
};

}  // namespace

ZAFLogSink& ProgramLogSink() {
  static ProgramLog sink;
  return sink;
}

ZAFLogSink& SilentLogSink() {
  static Silent sink;
  return sink;
}

void XrayDataNote(const XrayDataSettings& settings, const std::string& text) {
  ZAFLogSink& sink = settings.Sink != nullptr ? *settings.Sink : ProgramLogSink();
  // The text is already built here, unlike in ZAFNote, so Wanted() spares only the write.
  if (sink.Wanted()) sink.Write(text);
}

}  // namespace orvane
