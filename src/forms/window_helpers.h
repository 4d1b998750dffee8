// Small routines every window uses: centring, the program's icon, staying on
// top, selecting a text box's text, the help key, and yielding to the event
// loop.
#pragma once

#include <QIcon>
#include <cstdint>

#include "common/constants.h"

class QWidget;

namespace orvane {

// The program's icon, from the resources.
QIcon ProgramIcon();

// Centres the window on its screen.
void MiscCenterForm(QWidget* form);
// Gives the window the program's icon.
void MiscLoadIcon(QWidget* form);
// Keeps the window above all others (flag set) or not, without activating
// it and keeping its place and size.
void MiscAlwaysOnTop(Flag onTop, QWidget* form);
// Selects the whole text of a line or text box; other widgets are left.
void MiscSelectText(QWidget* control);
// Lets the event loop run n times.
void MiscDoEvents(int16_t n);

// F1 in the window opens the help page of its context (0: the contents).
void InstallHelpKey(QWidget* form, int16_t context);

}  // namespace orvane
