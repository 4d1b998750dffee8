/*
 * Looks up a window's help context in a settings file, opens the matching HTML page in the
 * browser, and passes log printing and printer set-up to UI(). The number returned by
 * IOGetHelpContextID is what IOShowHelp turns into a page name. Nothing is cached: each key lookup
 * reads the settings file again from its start. File names are appended directly to
 * Services().ProgramPath, so that path must end in a separator.
 */
#include "common/help_print.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/service_settings.h"
#include "common/ui.h"

namespace orvane {

namespace {

std::string Trimmed(const std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The value of key in section of a settings-file text: sections and keys
// match in any letter case, the first occurrence wins, values are trimmed.
std::optional<std::string> ReadValue(const std::string& path, const std::string& section,
                                     const std::string& key) {
  std::ifstream in(path);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[') {
      const std::size_t close = t.find(']');
      // For "[ Main ]" close is 7, so substr(1, 6) gives " Main ", trimmed to "Main". A header
      // without "]" matches no section.
      inSection = close != std::string::npos && SameText(Trimmed(t.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const std::size_t eq = t.find('=');
    // Only the first "=" splits the line, so a value may itself contain "=".
    if (eq != std::string::npos && SameText(Trimmed(t.substr(0, eq)), key)) {
      return Trimmed(t.substr(eq + 1));
    }
  }
  return std::nullopt;
}

// An integer key: the leading digits of its value (a value that is not a
// number reads as 0), the default when the key is missing.
int16_t ReadInt(const std::string& path, const std::string& section, const std::string& key,
                int16_t fallback) {
  const std::optional<std::string> value = ReadValue(path, section, key);
  if (!value) return fallback;
  std::size_t i = 0;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+'))
    negative = (*value)[i++] == '-';
  // A double takes a long run of digits without the undefined behaviour of signed integer
  // overflow; "12abc" stops at "a" with 12.
  double n = 0;
  while (i < value->size() && std::isdigit(static_cast<unsigned char>((*value)[i]))) {
    n = n * 10 + ((*value)[i++] - '0');
  }
  return ToInt16(negative ? -n : n);
}

bool FileExists(const std::string& path) {
  // The error_code overload makes a failed query count as "no file" instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string HelpFileName() { return Services().ProgramPath + "help/index.html"; }

int16_t IOGetHelpContextID(const std::string& key) {
  return Trap("IOGetHelpContextID", [&]() -> int16_t {
    const std::string file = Services().ProgramPath + HelpContextFileName;
    if (!FileExists(file)) return 1;
    const std::string& section = Services().ProgramName;
    int16_t context = ReadInt(file, section, "FormMAIN", 1);
    // With FormMAIN=5, a window without its own key gets 5.
    if (!key.empty()) context = ReadInt(file, section, key, context);
    return context;
  });
}

void IOShowHelp(int16_t context) {
  Trap("IOShowHelp", [&] {
    const std::string contents = HelpFileName();
    // Warn throws, so a missing contents page stops the call even when the context has its own
    // page.
    if (!FileExists(contents)) Warn("IOShowHelp", "Unable to find the help file " + contents);
    std::string page = contents;
    if (context > 0) {
      const std::string own =
          Services().ProgramPath + "help/context-" + std::to_string(context) + ".html";
      if (FileExists(own)) page = own;
    }
    std::string reason;
    if (!UI().OpenInBrowser(page, reason)) {
      Fail("IOShowHelp", "Unable to show the help page " + page + ": " + reason);
    }
  });
}

void IOPrintLog() {
  Trap("IOPrintLog", [&] {
    if (UI().LogLength() == 0) Warn("IOPrintLog", "No text in log window to print");
    // A false result from PrintLog is treated as the user cancelling.
    if (!UI().PrintLog()) Cancelled("IOPrintLog");
  });
}

void IOPrintSetup() {
  Trap("IOPrintSetup", [&] {
    if (!UI().PrintSetup()) Cancelled("IOPrintSetup");
  });
}

}  // namespace orvane
