// Whether the program's windows can be shown at all. Qt's windows need a
// display server (X11 or Wayland) unless a platform that needs none is
// named (offscreen, vnc, linuxfb ...). Without one Qt ends the program
// inside the application object's constructor with a long message that
// suggests reinstalling; the program says instead, in one line, that it
// needs a graphical display, and exits with status 1.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace orvane {

// The environment and arguments that choose Qt's platform: the platform
// named by QT_QPA_PLATFORM or by a "-platform" argument (either may be a
// list separated by ";", each entry with ":options"), DISPLAY and
// WAYLAND_DISPLAY.
struct DisplayEnvironment {
  std::string platform;
  std::string display;
  std::string waylandDisplay;
};
DisplayEnvironment DisplayEnvironmentOf(int argc, char** argv);

// Why no window can be shown in this environment; nullopt when a platform
// can be tried: one that needs no display server, X11 with DISPLAY set,
// Wayland with WAYLAND_DISPLAY set, or no platform named with either set.
std::optional<std::string> MissingDisplay(const DisplayEnvironment& environment);

// Made before the application object: not Available, after the one line
// "<program>: needs a graphical display ..." on standard error, when
// MissingDisplay finds none. While it lives, a display that is named but cannot be
// reached ends the program the same way, with status 1; Qt's own
// messages of the attempt are held back and passed on once the
// application object stands (Release).
class DisplayGuard {
 public:
  DisplayGuard(std::string program, int argc, char** argv);
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;

  bool Available() const { return m_available; }
  // The application object stands: the messages held back go on to Qt's
  // usual output.
  void Release();

 private:
  bool m_available = false;
  bool m_installed = false;
};

}  // namespace orvane
