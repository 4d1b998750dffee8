// Builds a probe database from a parsed run description (description_parser.h)
// through the program's own schema and sample writer, and loads the program
// folder the description is checked against.
#pragma once

#include <string>

#include "run-description/description_parser.h"

namespace orvane {

// Writes the described run as a new probe database at path; an existing
// file is replaced only with replace, else the build is refused with
// "<path> already exists" (titled "MakeRun"). The written file is opened through the program's
// sample list before it is moved into place; its refusal is "Line n: " and the
// list's message, n the line of the first sample the list cannot take. Its Run row holds the run
// options in force with the description's Faraday factor and nominal beam, which stay in force.
// Its File row holds the description's title, user and description and no custom texts, whatever
// file was loaded before; the file information in force is left as it was.
// Its tables are dated by the run's first and last data lines, so that one description always
// gives the same bytes. The file is built beside path under a scratch claim
// (common/replacing_file.h: a hidden name with a marker, held locked while the build runs, and
// ".build"; what a killed build left there is removed by the next build of path, and nothing
// else is), finished there (its File
// row last, dated as unfinished, beyond the range of a date-time, which the program refuses to
// open, until its true dates are written) and only then renamed to path: path holds either the
// earlier file or the complete new run, whenever the build is killed, and a failure leaves no
// half-written run behind. With replace an earlier run at path is held exclusively for the rename,
// so a write another program has open on it ends first; when it does not end within the wait of any
// open, the build fails with "locked by another user or program" and the earlier run stays.
void MakeRun(const RunDescription& run, const std::string& path, bool replace = true);

// Loads what a description is checked against from the program folder
// (ending in "/"): the element, crystal and x-ray data the matrix-correction
// engine reads, the spectrometer and motor counts of ZELVORA.INI,
// MOTORS.DAT and SCALERS.DAT, the default calculation basis of ZELVORA.INI
// (OxideOrElemental, 1 oxide or 2 elemental), its default conditions
// (KiloVolts, Takeoff, BeamCurrent, BeamSize), which become the run options'
// defaults in force and so the built run's, and the index of the standard
// database STANDARD.MDB, which becomes the standard database in force. A
// value outside the range the settings reader accepts is refused; an error
// names the file that holds the fault.
void MakeRunLoadProgramFolder(const std::string& program);

}  // namespace orvane
