// A probe database built from a plain-text description of its samples,
// through the program's own schema and sample writer: the builder behind
// orvane-make-run and the demo run.
//
// The description, one statement a line; "#" starts a comment, fields are
// separated by blanks, a text with blanks is written in double quotes:
//
//   run <Faraday factor> <nominal beam, nA>
//   sample <standard|unknown|wavescan> <number> <set> "<name>" ["<description>"]
//   conditions <take-off, degrees> <kV> <beam, nA> <beam size, um>
//   channel <element> <line> <spectrometer> <crystal> <on-peak> <high> <low>
//           <off|man> <assigned standard> <dead time, us>
//   specified <element> <weight percent>
//   line <number> <good|bad> <yyyy-mm-dd> <hh:mm:ss> <beam, nA>
//        then for each channel in order: <on counts> <on s> <high counts> <high s>
//        <low counts> <low s>
//
// "run" comes once, before the first sample. A sample's conditions,
// channels and specified elements come before its first data line.
// Spectrometer positions are in motor units; counts are the counts
// collected in the count time, stored as count rates (counts per second),
// as the program's records hold them. Data line numbers are unique in the
// run. Every element, line, spectrometer and crystal is checked against
// the program folder's tables loaded in force (ELEMENTS.DAT, CRYSTALS.DAT,
// SCALERS.DAT): a crystal must be one of its spectrometer's.
#pragma once

#include <string>
#include <vector>

#include "common/sample_record.h"

namespace orvane {

struct RunDescription {
  float FaradayFactor = 1;
  float NominalBeam = 0;  // nA
  std::vector<SampleRecord> Samples;
};

// Parses a description; the first fault is the warning "Line n: ..."
// titled "MakeRun", n counting from 1.
RunDescription ParseRunDescription(const std::string& text);

// Writes the described run as a new probe database at path (an existing
// file is replaced). Its Run row holds the run options in force with the
// description's Faraday factor and nominal beam, which stay in force. The file is built beside path under a temporary name
// and moved into place only when complete, so a failure leaves no
// half-written run behind and an earlier file at path untouched.
void MakeRun(const RunDescription& run, const std::string& path);

// Loads what a description is checked against from the program folder
// (ending in "/"): the element, crystal and x-ray data the matrix-correction
// engine reads, the spectrometer and motor counts of ZELVORA.INI, and
// MOTORS.DAT and SCALERS.DAT.
void MakeRunLoadProgramFolder(const std::string& program);

// A calendar date and time "yyyy-mm-dd", "hh:mm:ss" as a day number (days
// since 1899-12-30 with the time as the fraction); false when invalid.
bool ParseDayNumber(const std::string& date, const std::string& time, double& dayNumber);

}  // namespace orvane
