// Connects the probe database module to the layers below it. Start-up and
// the element data cannot see the run options or the run's lists, which live
// here; they call through hooks that this installs.
#pragma once

namespace orvane {

// Installs the hooks once, before the start-up sequence runs:
// - InitData's resets of the run's lists (sample list, run standards, the
//   standard database index, the open database and standard database
//   names) and of the run options;
// - the element data's source of the run's default take-off, kilovolts and
//   spectrometer counts, which are the run options once a run is read;
// - the program folder of the file-information module, taken from the
//   start-up's program path whenever the run's lists are reset;
// - the creation of a missing user database when one is opened.
void ProbeDbConnectStartUp();

}  // namespace orvane
