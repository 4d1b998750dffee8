// The rules a sample's channels are held to, by the run description's
// checks and by the sample reader alike, so that a channel the writer would
// not write is refused when it is read from a file too: its element, its
// x-ray line, its spectrometer and crystal are ones the program folder's
// tables in force hold (ELEMENTS.DAT, CRYSTALS.DAT, SCALERS.DAT), and every
// analysed channel comes before the specified elements (the readers of a
// record take channels 1 to LastElm as the analysed ones).
//
// Texts are compared as the tables write them: an element's symbol as the
// element table prints it ("Si"), an x-ray line in lower case ("ka"), a
// crystal as the crystal list names it ("TAP"). The writer stores them so;
// the reader holds a stored "si" or "tap" as "Si" and "TAP", since every
// comparison of conditions is letter for letter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/sample_record.h"

namespace orvane {

// An element's symbol as the element table writes it ("Si" for "si" and
// "SI"); nullopt when no element has it (an empty symbol included).
std::optional<std::string> ElementSymbolAsWritten(const std::string& symbol);

// An x-ray line as the element table writes it ("ka" for "KA"), "" for no
// line (a specified element); nullopt for any other text.
std::optional<std::string> XrayAsWritten(const std::string& xray);

// The spectrometers configured: 1 to NumberOfFixedSpecs +
// NumberOfTunableSpecs of the settings file.
int16_t SpectrometerCount();

// A crystal of a channel: the crystal list's entry, by its name as the list
// writes it, when the crystal is one of spectrometer spec's (SCALERS.DAT)
// and in the crystal list (CRYSTALS.DAT).
struct HeldCrystal {
  enum class Fault { None, NotOnSpectrometer, NotInList } fault = Fault::None;
  int16_t listIndex = 0;  // 1 .. MAXCRYSTYPE when held
};
HeldCrystal HoldCrystal(int16_t spec, const std::string& crystal);
// "TAP, LDE1 or LDE3": the crystals of spectrometer spec (1 to
// SpectrometerCount()).
std::string SpectrometerCrystalsText(int16_t spec);

// The first channel 1 .. LastChan with no x-ray line (a specified
// element), 0 when every channel is analysed: an analysed channel may come
// only before it.
int16_t FirstSpecifiedChannel(const SampleRecord& sample);

// Holds channel c of a sample read from a file to the rules: its symbol,
// x-ray line and, for an analysed channel on a spectrometer that moves
// (Motor 1 to SpectrometerCount()), its crystal are made as the tables
// write them; the text of the fault, naming the column and the stored
// value ("Symbol \"Xx\" is not an element of the element table"), when one
// is not held. A Motor of 0 on an analysed channel is a fixed spectrometer
// where the run has fixedSpecs above 0 (its crystal is held to no list),
// and is refused where it has none, as the sample writer refuses it. A
// symbol or crystal that isNull(column) says is Null (read as "") is shown
// as Null; isNull is asked only for a fault.
std::optional<std::string> HoldStoredChannel(SampleRecord& sample, int c, int16_t fixedSpecs,
                                             const std::function<bool(const char*)>& isNull);

// The analysed channel of a sample read from a file that comes after a
// specified element, with the fault's text, or nullopt when the order
// holds.
struct ChannelOrderFault {
  int16_t channel;
  std::string text;
};
std::optional<ChannelOrderFault> StoredChannelOrderFault(const SampleRecord& sample);

}  // namespace orvane
