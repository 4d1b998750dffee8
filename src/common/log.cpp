#include "common/log.h"

#include "common/ui.h"

namespace orvane {

namespace {
std::string g_buffer;
constexpr std::size_t kFlushSize = 500;
}  // namespace

void IOLogFlush() {
  if (g_buffer.empty()) return;
  std::string block;
  block.swap(g_buffer);
  UI().LogAppend(block);
}

void IOWriteLogRichText(const std::string& text) {
  g_buffer += text;
  if (g_buffer.size() > kFlushSize) IOLogFlush();
}

void IOWriteLog(const std::string& text) { IOWriteLogRichText(text + "\n"); }

}  // namespace orvane
