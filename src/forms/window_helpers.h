// Small routines every window uses: centring, the program's icon, staying on
// top, selecting a text box's text, the help key, and yielding to the event
// loop.
#pragma once

#include <QFontMetrics>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "common/constants.h"

namespace orvane {

// A text of the library (UTF-8) as the windows show it.
inline QString Q(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The program's icon, from the resources.
QIcon ProgramIcon();

// Centres the window on its screen.
void MiscCenterForm(QWidget* form);
// Gives the window the program's icon.
void MiscLoadIcon(QWidget* form);
// Keeps the window above all others (flag set) or not, without activating
// it and keeping its place and size.
void MiscAlwaysOnTop(Flag onTop, QWidget* form);
// Keeps a window of fixed size (a fixed border: its minimum and maximum
// size are one) at that size: a size the window system gives it (one
// without a window manager resizes any window) is put back at once, so
// the window is never laid out, nor drawn, at another.
void KeepFixedSize(QWidget* window);
// Selects the whole text of a line or text box; other widgets are left.
void MiscSelectText(QWidget* control);
// Lets the event loop run n times.
void MiscDoEvents(int16_t n);

// The busy (hourglass) pointer while it lives, put back however the scope
// ends.
class BusyPointer {
 public:
  BusyPointer();
  ~BusyPointer();
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Set to stop a running delay; nothing in this program sets it, the family's
// acquisition programs do.
Flag& DelayCancelFlag();
// The local date-time now as a day number (days since 1899-12-30, the time
// as the fraction of a day).
double MiscNowDays();
// Waits with the busy pointer, yielding to the event loop, until the
// date-time passes start + seconds (start a day number); nothing for
// seconds of 0 or less. A delay-cancel flag set meanwhile ends the wait as
// a failure without a message.
void MiscDelay(double seconds, double start);
// n yields with the busy pointer, ended early the same way by the flag.
void MiscDelay2(int32_t n);

// A menu or button caption as a message quotes it: without its accelerator
// marks ("&File" reads File, "&&" reads &).
std::string PlainCaption(const std::string& caption);

// A file's path in at most width pixels of metrics' font: the whole path
// when it fits, else with folders in the middle left out ("/home/.../runs/
// RUN.MDB"), dropping them from the middle outwards. The file name is kept
// whole, also when it alone is wider.
QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width);

// Sets the text of the form's label (or any widget with a text) named
// control; a name the form does not hold is left alone. What library
// routines that fill "a form's labels" are given.
void SetCaption(QWidget* form, const std::string& control, const std::string& caption);

// Runs an event handler's work: an error it raises is shown, and false
// tells the handler to stop (a dialog whose OK failed stays open).
bool RunHandler(const std::function<void()>& work);
// The same for a command of window: the boxes and dialogs the command
// raises open over that window, whichever window the desktop has made
// active meanwhile (a progress window that went, the log window).
bool RunHandler(QWidget* window, const std::function<void()>& work);

// The window whose command is running while it lives; commands run inside
// a command (a modal dialog's) take over until they end.
class CommandWindow {
 public:
  explicit CommandWindow(QWidget* window);
  ~CommandWindow();
  CommandWindow(const CommandWindow&) = delete;
  CommandWindow& operator=(const CommandWindow&) = delete;
  // The innermost running command's window; nullptr when none runs or it
  // has gone.
  static QWidget* Current();

 private:
  QPointer<QWidget> m_previous;
};

// F1 in the window opens the help page of its context (0: the contents).
void InstallHelpKey(QWidget* form, int16_t context);
// The same with the context the help-context file gives the window's key;
// a failure to read it is shown and the default context used.
void InstallHelpContext(QWidget* form, const std::string& key);
// The same, the help-context file read when F1 is pressed: for a window
// that loads before the start-up has found the program folder.
void InstallHelpKeyAskedOnF1(QWidget* form, const std::string& key);

}  // namespace orvane
