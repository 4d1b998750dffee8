#include "common/log.h"

#include <algorithm>
#include <exception>

#include "common/disk_log_file.h"
#include "common/service_settings.h"
#include "common/ui.h"

namespace orvane {

namespace {

LogState g_log;
bool g_dumping = false;  // IODumpLog is running (or showing its failure)

// The window's line end is "\n"; the buffer keeps the disk log's "\r\n".
std::string WindowText(const std::string& block) {
  std::string out;
  out.reserve(block.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') continue;
    out += block[i];
  }
  return out;
}

// Text from callers may carry bare "\n" line breaks of its own; the buffer
// holds every line end as "\r\n".
void AppendNormalised(std::string& buffer, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) buffer += '\r';
    buffer += c;
  }
}

std::size_t BufferLimit() {
  const int32_t size = Services().LogWindowBufferSize;
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

// Text flushed while the window is closed waits here, shedding its oldest
// text the way the window would.
void Hold(const std::string& text) {
  g_log.WindowHeld += text;
  while (g_log.WindowHeld.size() > BufferLimit()) {
    g_log.WindowHeld.erase(0, std::min(kLogTrimSize, g_log.WindowHeld.size()));
  }
}

void ShowInWindow(std::string text) {
  UserInterface& ui = UI();
  if (!ui.LogWindowOpen()) {
    Hold(text);
    return;
  }
  if (!g_log.WindowHeld.empty()) {
    text = g_log.WindowHeld + text;
    g_log.WindowHeld.clear();
  }
  if (ui.LogLength() > BufferLimit()) ui.LogDeleteFront(kLogTrimSize);
  ui.LogAppend(text);
}

class DumpingGuard {
 public:
  DumpingGuard() { g_dumping = true; }
  ~DumpingGuard() { g_dumping = false; }
  DumpingGuard(const DumpingGuard&) = delete;
  DumpingGuard& operator=(const DumpingGuard&) = delete;
};

}  // namespace

LogState& Log() { return g_log; }

void IODumpLog() {
  if (g_dumping || g_log.LogBuffer.empty()) return;
  DumpingGuard guard;
  // The buffer is emptied before anything can fail, so no block reaches the
  // window or the disk log twice.
  std::string block;
  block.swap(g_log.LogBuffer);
  try {
    ShowInWindow(WindowText(block));
  } catch (const OrvaneError& e) {
    UI().MsgBox("IODumpLog", e.Text(), MsgKind::Error);
  } catch (const std::exception& e) {
    UI().MsgBox("IODumpLog", e.what(), MsgKind::Error);
  }
  if (IsSet(g_log.SaveToDiskLog)) DiskLogWrite(block, "IODumpLog");
}

void IOLogFlush() { IODumpLog(); }

void IOLogWindowCreated() {
  if (g_log.WindowHeld.empty() || !UI().LogWindowOpen()) return;
  std::string held;
  held.swap(g_log.WindowHeld);
  UI().LogAppend(held);
}

void IOWriteLogRichText(const std::string& text) {
  AppendNormalised(g_log.LogBuffer, text);
  if (g_log.LogBuffer.size() > kLogFlushSize) IODumpLog();
}

void IOWriteLog(const std::string& text) { IOWriteLogRichText(text + "\r\n"); }

std::string Utf8Of(char32_t code) {
  const auto byte = [](char32_t b) { return static_cast<char>(static_cast<unsigned char>(b)); };
  std::string out;
  if (code < 0x80) {
    out += byte(code);
  } else if (code < 0x800) {
    out += byte(0xC0 | (code >> 6));
    out += byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    if (code >= 0xD800 && code <= 0xDFFF) return out;  // half of a UTF-16 pair
    out += byte(0xE0 | (code >> 12));
    out += byte(0x80 | ((code >> 6) & 0x3F));
    out += byte(0x80 | (code & 0x3F));
  } else if (code <= 0x10FFFF) {
    out += byte(0xF0 | (code >> 18));
    out += byte(0x80 | ((code >> 12) & 0x3F));
    out += byte(0x80 | ((code >> 6) & 0x3F));
    out += byte(0x80 | (code & 0x3F));
  }
  return out;
}

void IOSendLog(char32_t code) {
  if (!IsSet(g_log.SaveToDiskLog)) return;
  std::string text = Utf8Of(code);
  if (text.empty()) return;
  if (code == 13) text += '\n';
  DiskLogWrite(text, "IOSendLog");
}

}  // namespace orvane
