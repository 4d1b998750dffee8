/*
 * Finds out before the application object exists whether Qt has a display to try, and takes over
 * Qt's messages while it tries. DisplayGuard's constructor passes the environment and arguments to
 * MissingDisplay; a reason is printed and leaves the guard unavailable, otherwise Hold is
 * installed. Hold collects messages in the record behind Holding() and ends the process on a fatal
 * one. Release gives the handler back and replays what was collected.
 */
#include "forms/display_check.h"

#include <QMessageLogger>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

// An unset variable and an empty one both come back as an empty string, which MissingDisplay
// treats as not set.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// What the guard keeps while the application object is being made. Qt's
// message handler is a plain function, so this is one process-wide record.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  std::string text;
};
struct Held {
  std::string program;
  std::string reason;  // the platform's first complaint
  std::vector<HeldMessage> messages;
};
Held& Holding() {
  static Held held;
  return held;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Held& held = Holding();
  const std::string category = context.category ? context.category : "";
  std::string text = message.toStdString();
  if (type == QtFatalMsg) {
    // No platform could be started: the message that follows would end in
    // an abort; say what is missing and end the program.
    std::cerr << held.program << ": needs a graphical display"
              << (held.reason.empty() ? std::string(", and none could be opened")
                                      : ", and " + held.reason)
              << "\n";
    std::cerr.flush();
    // _Exit runs no destructors or exit handlers, so the half-made application object is not torn
    // down.
    std::_Exit(1);
  }
  // A prefix test: "qt.qpa.plugin" matches too. Only the first such message gives the reason, cut
  // at its first line break.
  if (held.reason.empty() && category.rfind("qt.qpa", 0) == 0) {
    held.reason = text.substr(0, text.find('\n'));
  }
  held.messages.push_back({type, category, std::move(text)});
}

}  // namespace

DisplayEnvironment DisplayEnvironmentOf(int argc, char** argv) {
  DisplayEnvironment environment;
  environment.platform = Variable("QT_QPA_PLATFORM");
  environment.display = Variable("DISPLAY");
  environment.waylandDisplay = Variable("WAYLAND_DISPLAY");
  // The bound i + 1 < argc makes sure a value follows, so a trailing "-platform" is ignored. An
  // argument replaces the environment's platform, and the last one wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      environment.platform = argv[i + 1];
  }
  return environment;
}

std::optional<std::string> MissingDisplay(const DisplayEnvironment& environment) {
  const bool x11 = !environment.display.empty();
  const bool wayland = !environment.waylandDisplay.empty();
  if (environment.platform.empty()) {
    if (x11 || wayland) return std::nullopt;
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  // Qt tries the platforms of the list in turn: one that can start is enough.
  std::string_view list = environment.platform;
  std::vector<std::string> needed;
  while (!list.empty()) {
    // Both limits cover the last entry, which has no ";". For "xcb;wayland", end is 3 and four
    // characters go; then end is 7 and min(8, 7) empties the list.
    const std::size_t end = std::min(list.find(';'), list.size());
    const std::string_view entry = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name.empty()) continue;
    if (name == "xcb") {
      if (x11) return std::nullopt;
      needed.push_back("the platform xcb needs DISPLAY");
    } else if (name.substr(0, 7) == "wayland") {
      if (wayland) return std::nullopt;
      needed.push_back("the platform " + std::string(name) + " needs WAYLAND_DISPLAY");
    } else {
      // offscreen, minimal, vnc, linuxfb, eglfs ...: no display server.
      return std::nullopt;
    }
  }
  // Reached with nothing needed when the list held only empty names, such as ";".
  if (needed.empty()) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  std::string reason;
  for (const std::string& n : needed) reason += (reason.empty() ? "" : "; ") + n;
  return reason + ", which is not set";
}

DisplayGuard::DisplayGuard(std::string program, int argc, char** argv) {
  Holding() = Held{};
  Holding().program = std::move(program);
  if (const auto missing = MissingDisplay(DisplayEnvironmentOf(argc, argv))) {
    std::cerr << Holding().program << ": needs a graphical display, and " << *missing
              << " (start it on the desktop, or under xvfb-run)\n";
    return;
  }
  m_available = true;
  qInstallMessageHandler(Hold);
  m_installed = true;
}

DisplayGuard::~DisplayGuard() { Release(); }

// m_installed lets the work happen once, whether Release is called directly, by the destructor or
// both.
void DisplayGuard::Release() {
  if (!m_installed) return;
  m_installed = false;
  // The handler goes first, or the replayed messages would land in Hold again.
  qInstallMessageHandler(nullptr);
  const std::vector<HeldMessage> messages = std::move(Holding().messages);
  Holding() = Held{};
  for (const HeldMessage& m : messages) {
    // The category's text belongs to m, which outlives the logger. Messages go through "%s" so
    // that a percent sign in them is not read as a format.
    const QMessageLogger logger(nullptr, 0, nullptr, m.category.c_str());
    switch (m.type) {
      case QtDebugMsg:
        logger.debug("%s", m.text.c_str());
        break;
      case QtInfoMsg:
        logger.info("%s", m.text.c_str());
        break;
      case QtWarningMsg:
        logger.warning("%s", m.text.c_str());
        break;
      case QtCriticalMsg:
      // Hold does not return from a fatal message, so none is recorded; replaying one as fatal
      // would end the program.
      case QtFatalMsg:
        logger.critical("%s", m.text.c_str());
        break;
    }
  }
}

}  // namespace orvane
