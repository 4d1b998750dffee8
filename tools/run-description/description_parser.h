// The plain-text description of a run's samples, which orvane-make-run and
// the demo run build a probe database from (run_builder.h), and its parser.
//
// The description, UTF-8 text of one statement a line, each ending in LF or
// CR LF (a byte-order mark before the first is skipped; other text is
// refused as description_text.h says); "#" starts a comment, fields are
// separated by blanks, a text with blanks is written in double quotes and a
// quote inside it is written twice ("O""Brien" is O"Brien):
//
//   run <Faraday factor> <nominal beam, nA>
//   file "<title>" "<user>" ["<description>"]
//   sample <standard|unknown|wavescan> <number> <set> "<name>" ["<description>"]
//   conditions <take-off, degrees> <kV> <beam, nA> <beam size, um>
//   channel <element> <line> <spectrometer> <crystal> <on-peak> <high> <low>
//           <off|man> <assigned standard> <dead time, us>
//   pha <baseline, V> <window, V> <gain> <bias, V> <inte|diff>
//   man <fit order> <MAN standard> [<MAN standard> ...]
//   specified <element> <weight percent>
//   basis <oxide|elemental>
//   line <number> <good|bad> <yyyy-mm-dd> <hh:mm:ss> <beam, nA>
//        then for each channel in order: <on counts> <on s> <high counts> <high s>
//        <low counts> <low s>
//   point <number> <good|bad> <yyyy-mm-dd> <hh:mm:ss> <beam, nA>
//        then for each channel in order: <position> <counts> <count s>
//
// "run" comes once, before the first sample. "file" is optional and, when
// given, comes once, anywhere before the first sample: the run's title (not
// blank), the user's name and a description, which the program writes to
// the log when the run is opened. Without it they are left empty. A text
// wider than its column of the File table (title and user 64 characters,
// description 255) is cut at a character boundary, as sample names are, and
// the cut is logged. A sample's conditions, channels, pulse-height
// settings, specified elements and basis come before its first data line;
// "pha" sets the pulse-height analyser of the channel described last (integral or differential
// mode), and a channel without one keeps 0 throughout. "man" gives the MAN
// standards of the channel described last, whose background is man: the
// fit order (0 a constant, 1 a line, 2 a quadratic) and 1 to 16 standards,
// more than the order, each a standard sample of the run, once, and not
// the channel's assigned standard. The run stores one list per element,
// line, spectrometer and crystal (table MAN): a later channel of the same
// takes the list given first, or gives the same again, and a man channel
// whose list none gives is refused, since no plot could fit its background. Every channel, analysed or specified, takes
// the cations and oxygens of its element's default oxide (ELEMENTS.DAT); a sample is calculated as
// oxide or elemental as the settings file's OxideOrElemental gives unless "basis" says otherwise.
// A standard or unknown holds data lines; a wavescan holds points instead,
// each a data line whose on-peak rate is the counts over the count time,
// whose high off-peak value is the position and whose low off-peak value
// the wavelength at that position on the channel's crystal.
// Spectrometer positions are in motor units; counts are the counts
// collected in the count time, stored as count rates (counts per second),
// as the program's records hold them. Data line numbers are unique in the
// run. Every element, line, spectrometer and crystal is checked against
// the program folder's tables loaded in force (ELEMENTS.DAT, CRYSTALS.DAT,
// SCALERS.DAT): a crystal must be one of its spectrometer's.
//
// What the program would refuse or mis-read is refused here, by the
// program's own checks: the Faraday factor, nominal beam, beam energy, beam
// current and beam size outside the ranges the settings file accepts for
// them, the take-off angle among them (1 to 90 degrees); a weight percent outside
// 0 to 100; a count below 0 or a spectrometer position not above 0; each
// of these stored values checked against the range its readers hold its
// column to (startup/value_ranges.h), with a message of the same form; a date outside the years 1900 to 9999; a dead time outside
// SCALERS.DAT's 0.1 to 10 microseconds (0 for none); counts whose rate is at or
// beyond the channel's dead-time limit; an analysed channel of hydrogen or
// helium, which emit no line a spectrometer measures; a standard (a standard sample's number or an
// assigned one) that the standard database in force does not hold; a channel that the element
// checks of an analysis refuse (a line the element does not emit, an overvoltage of 1 or less); a
// position beyond its spectrometer's travel; a run the sample list refuses when the run is opened
// (more than 48 standards). An empty description, or one without "run" or without a sample, is
// refused.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/sample_record.h"

namespace orvane {

struct RunDescription {
  float FaradayFactor = 1;
  float NominalBeam = 0;  // nA
  // The File row's texts.
  std::string Title;
  std::string User;
  std::string Description;
  std::vector<SampleRecord> Samples;
  std::vector<int> SampleLines;  // the line of each sample's statement
};

// The longest line a description may hold; the longest statement, a data
// line of 40 channels, needs a few thousand.
inline constexpr std::size_t kMaxDescriptionLineChars = 65536;

// Parses a description; the first fault is "Line n: ..." (n counting from
// 1) titled with the procedure that refused it: "MakeRun" for the
// description's own checks, the element check's name for a refused channel.
// A value is quoted by its first characters (MessageExcerpt); a number
// beyond the range of a 32-bit float is refused naming its field, as
// outside the field's range when it has one.
RunDescription ParseRunDescription(const std::string& text);

// A calendar date and time "yyyy-mm-dd", "hh:mm:ss" as a day number (days
// since 1899-12-30 with the time as the fraction); false when invalid or
// outside the years 1900 to 9999 (a probe database's date-times end in 9999).
bool ParseDayNumber(const std::string& date, const std::string& time, double& dayNumber);

}  // namespace orvane
