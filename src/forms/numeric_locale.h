// The C library's numbers stay in the "C" locale under the windows.
//
// Creating the application object adopts the environment's locale for
// every category of the C library, LC_NUMERIC among them: under a
// comma-decimal locale (de_DE.UTF-8) printf would write "0,5" and strtod
// would stop reading "0.5" at the point. The program's own number routines
// never ask the locale; this keeps any library the windows call (the
// toolkit's, the plot's) from following it either. Texts, dates and
// sorting keep the user's locale.
#pragma once

namespace orvane {

// Sets LC_NUMERIC back to "C"; called right after the application object
// is made.
void KeepNumbersInTheCLocale();

}  // namespace orvane
