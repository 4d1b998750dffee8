// Element data of a sample's channels: the checks every analysis passes
// through before a matrix correction, and the per-channel values the
// correction, the alpha factors and the reports read (atomic number and
// weight, display symbol, oxide formula, take-off and beam-energy defaults,
// x-ray line index and line energy).
//
// Each operation throws, titled with its own name, when it refuses the
// sample: a warning naming the channel and the sample's label, or the
// run-time error of a missing or short XLINE.DAT or XEDGE.DAT. The files
// are opened, read and closed within the call.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/sample_record.h"

namespace orvane {

class XrayFileCache;

// XrayIndexes of a channel without an x-ray line (a specified element, or
// an analysed one that was refused or is hydrogen or helium).
inline constexpr int16_t kNoXrayIndex = MAXRAY + 1;

// The absorption edge whose ionisation emits each line, by line index:
// Ka and Kb fill the K shell, La the L3, Lb (L2-M4) the L2, Ma the M5 and
// Mb (M4-N6) the M4. Edge indexes follow EdgeSymbols (1 K .. 9 M5); 0 for
// a line index outside 1..6.
constexpr int16_t ElementEdgeOfLine(int line) {
  switch (line) {
    case 1:  // ka
    case 2:  // kb
      return 1;
    case 3:  // la
      return 4;
    case 4:  // lb
      return 3;
    case 5:  // ma
      return 9;
    case 6:  // mb
      return 8;
    default:
      return 0;
  }
}

// Overvoltage U = E0 / Ec of a line at or below which it is refused as not
// excited, and below which (up to this limit) it draws a log warning.
inline constexpr float kOvervoltageWarningLimit = 1.1f;

// The run's values this module and the spectrometer conversions read: the
// defaults of a zero take-off angle or beam energy in a sample row, and the
// spectrometer counts. They are the settings' values until a probe
// database's run options replace them; the layer that reads the run
// options installs a source that returns those.
struct ElementRunValues {
  float DefaultTakeOff = 0;    // degrees
  float DefaultKiloVolts = 0;  // kV
  int16_t NumberOfFixedSpecs = 0;
  int16_t NumberOfTunableSpecs = 0;
};
using ElementRunValuesSource = ElementRunValues (*)();
// Installs the source of the run's values; nullptr restores the settings.
void SetElementRunValuesSource(ElementRunValuesSource source);
// The run's values now.
ElementRunValues CurrentElementRunValues();

// Validates the sample's channels and derives their element data:
// ElementCheckElement, ElementLoadArrays and ElementCheckXray (reporting in
// boxes), in that order. A sample with neither an analysed channel nor an
// EDS-flagged specified one is refused with "No analyzed elements have been
// entered for sample " and its label.
// Given a cache, XLINE.DAT and XEDGE.DAT are read from it.
void ElementGetData(SampleRecord& sample, XrayFileCache* cache = nullptr);

// Every non-empty symbol of the 40 channels must be an element symbol, the
// sample must have an analysed or EDS-flagged channel, and every analysed
// channel must name one of the six x-ray lines.
void ElementCheckElement(const SampleRecord& sample);

// Replaces a zero take-off or beam energy by its default (sample-level from
// the run's defaults, per channel from the sample), and fills the atomic
// numbers and weights, display symbols and oxide formulas of channels
// 1..LastChan; the channels above LastChan are cleared.
void ElementLoadArrays(SampleRecord& sample);

// One element symbol looked up in the element table.
struct ElementSymbolData {
  int16_t index = 0;    // atomic number (position in ElementSymbols)
  std::string formula;  // oxide formula: "SiO2", "Al2O3", "FeO", "Na2O"
  std::string display;  // the symbol as printed
};
// Refuses a symbol that is not in the element table with "Element " symbol
// " is not a legal element symbol".
ElementSymbolData ElementGetSymbols(const std::string& symbol, int16_t cations, int16_t oxygens);

// How ElementCheckXray reports a refused channel.
inline constexpr int16_t kElementReportInBoxes = 1;  // any other mode: in the log

// Sets the line index and the line energy (eV) of every analysed channel
// and refuses a line that XLINE.DAT or XEDGE.DAT does not know or that the
// channel's beam energy cannot excite (overvoltage 1 or less); up to
// overvoltage 1.1 it writes a warning to the log. Channels above LastElm,
// hydrogen and helium, and refused channels end without a line (index 7,
// Xray ""). Every channel is tested: in mode 1 each refused channel shows
// its own warning box and the last one ends the operation; in the other
// modes the refusals go to the log and the operation ends silently.
void ElementCheckXray(int16_t mode, SampleRecord& sample, XrayFileCache* cache = nullptr);

// Specified channels (LastElm + 1..LastChan) whose concentration comes from
// EDS weight percents.
int16_t ElementGetEDSElements(const SampleRecord& sample);

}  // namespace orvane
