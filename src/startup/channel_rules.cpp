/*
 * Holds a stored channel to the element, x-ray line, spectrometer and crystal tables, and an
 * analysed channel to its place before the specified elements. HoldStoredChannel runs the checks
 * in that order, rewriting the sample's texts in the tables' spelling as they pass and stopping at
 * the first fault. An empty x-ray line marks a specified element, which ends the checks early.
 * StoredChannelOrderFault relies on the same mark, so it needs lines that have already been
 * rewritten.
 */
#include "startup/channel_rules.h"

#include <algorithm>

#include "common/element_tables.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "startup/instrument.h"
#include "startup/settings.h"

namespace orvane {

namespace {

// A stored text as a message shows it: quoted, or Null.
std::string Shown(const std::string& text, bool null) { return null ? "Null" : "\"" + text + "\""; }

// Empty or blanks only, as a trimmed text compares.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The first of entries 1 to n written exactly as text, 0 when none: most
// stored texts are, and this look finds them without folding case.
template <class Texts>
int16_t ExactlyAt(int n, const std::string& text, const Texts& entries) {
  // Entries are numbered from 1, which leaves 0 free to mean that none matches.
  for (int i = 1; i <= n; ++i) {
    const std::string& entry = entries[i];
    // The sizes are compared first because std::equal takes its length from entry alone and would
    // read past the end of a shorter text.
    if (entry.size() == text.size() && std::equal(entry.begin(), entry.end(), text.begin()))
      return static_cast<int16_t>(i);
  }
  return 0;
}

}  // namespace

std::optional<std::string> ElementSymbolAsWritten(const std::string& symbol) {
  const ElementTables& t = Tables();
  // The exact look searches the display symbols while the fallback searches ElementSymbols. Both
  // arrays must keep the same element at the same index, since z found in one picks the text from
  // the other.
  if (!symbol.empty() && ExactlyAt(MAXELM, symbol, t.ElementSymbolsDisplay) != 0) return symbol;
  const int16_t z = IPOS1(MAXELM, symbol, t.ElementSymbols);
  if (z == 0) return std::nullopt;
  return t.ElementSymbolsDisplay[z];
}

std::optional<std::string> XrayAsWritten(const std::string& xray) {
  const ElementTables& t = Tables();
  if (!xray.empty() && ExactlyAt(MAXRAY, xray, t.XraySymbols) != 0) return xray;
  // Blanks alone are turned into "" before the table search, so a padded empty line is a specified
  // element and not an unknown line.
  if (Blank(xray)) return std::string();
  const int16_t line = IPOS1(MAXRAY, xray, t.XraySymbols);
  if (line == 0) return std::nullopt;
  return t.XraySymbols[line];
}

int16_t SpectrometerCount() {
  const SettingsState& s = Settings();
  return static_cast<int16_t>(s.NumberOfFixedSpecs + s.NumberOfTunableSpecs);
}

HeldCrystal HoldCrystal(int16_t spec, const std::string& crystal) {
  const InstrumentState& ins = Instrument();
  // The bounds test comes first because spec indexes the scaler arrays below.
  if (spec < 1 || spec > MAXSPEC || Blank(crystal)) {
    return {HeldCrystal::Fault::NotOnSpectrometer, 0};
  }
  bool mounted = false;
  // The count is capped at MAXCRYS so that k stays within the crystal names, and the loop ends at
  // the first match.
  for (int k = 1; k <= ins.ScalNumberOfCrystals[spec] && k <= MAXCRYS && !mounted; ++k) {
    const std::string& name = ins.ScalCrystalNames(k, spec);
    mounted = name == crystal || SameText(name, crystal);
  }
  if (!mounted) return {HeldCrystal::Fault::NotOnSpectrometer, 0};
  const ElementTables& t = Tables();
  // The exact spelling is preferred, and the second search runs only when it finds nothing. The
  // index returned belongs to the crystal list and not to the spectrometer's own slots.
  int16_t index = ExactlyAt(MAXCRYSTYPE, crystal, t.CrystalListNames);
  if (index == 0) index = IPOS1(MAXCRYSTYPE, crystal, t.CrystalListNames);
  if (index == 0) return {HeldCrystal::Fault::NotInList, 0};
  return {HeldCrystal::Fault::None, index};
}

std::string SpectrometerCrystalsText(int16_t spec) {
  const InstrumentState& ins = Instrument();
  const int n =
      spec >= 1 && spec <= MAXSPEC ? std::min<int>(ins.ScalNumberOfCrystals[spec], MAXCRYS) : 0;
  if (n < 1) return "none";
  std::string text;
  for (int k = 1; k <= n; ++k) {
    // With n = 3, k = 1 is followed by ", ", k = 2 by " or " and k = 3 by nothing. With n = 1 the
    // name stands alone.
    text += ins.ScalCrystalNames(k, spec) + (k < n - 1 ? ", " : k < n ? " or " : "");
  }
  return text;
}

int16_t FirstSpecifiedChannel(const SampleRecord& sample) {
  for (int16_t c = 1; c <= sample.LastChan; ++c) {
    // Only an empty text counts, so a line of blanks would pass for an analysed channel until
    // HoldStoredChannel has made it "".
    if (sample.Xray[c].empty()) return c;
  }
  return 0;
}

// The sample is changed step by step: a channel refused for its Motor or Crystal already has its
// Symbol and Xray rewritten. The caller must not take a fault to mean that the record is
// untouched.
std::optional<std::string> HoldStoredChannel(SampleRecord& sample, int c, int16_t fixedSpecs,
                                             const std::function<bool(const char*)>& isNull) {
  const std::optional<std::string> symbol = ElementSymbolAsWritten(sample.Symbol[c]);
  if (!symbol) {
    return "Symbol " + Shown(sample.Symbol[c], isNull("Symbol")) +
           " is not an element of the element table";
  }
  sample.Symbol[c] = *symbol;
  const std::optional<std::string> xray = XrayAsWritten(sample.Xray[c]);
  if (!xray) return "Xray \"" + sample.Xray[c] + "\" is not an x-ray line of the element table";
  sample.Xray[c] = *xray;
  if (xray->empty()) return std::nullopt;  // a specified element is on no spectrometer
  // Hydrogen and helium emit no line a spectrometer measures.
  if (const int16_t z = IPOS1(MAXELM, *symbol, Tables().ElementSymbols); z == 1 || z == 2)
    return "Symbol \"" + *symbol + "\" emits no x-ray line: it can only be a specified element";
  const int16_t specs = SpectrometerCount();
  const int16_t spec = sample.Motor[c];
  // A Motor of 0 on an analysed channel is a fixed spectrometer, as the
  // record holds it: no crystal of the list is mounted on it. Without a
  // fixed spectrometer in the run it is none.
  if (spec == 0 && fixedSpecs > 0) return std::nullopt;
  if (spec == 0) {
    return "Motor 0 is not a spectrometer of 1 to " + NumTextPlain(specs) +
           " (0 is a fixed spectrometer, and the run has none)";
  }
  // Negative numbers are refused here too. This limit is the configured count, whereas HoldCrystal
  // itself tests only against MAXSPEC.
  if (spec < 1 || spec > specs) {
    return "Motor " + NumTextPlain(spec) + " is not a spectrometer of 1 to " + NumTextPlain(specs);
  }
  const HeldCrystal held = HoldCrystal(spec, sample.Crystal[c]);
  switch (held.fault) {
    case HeldCrystal::Fault::NotOnSpectrometer:
      return "Crystal " + Shown(sample.Crystal[c], isNull("Crystal")) +
             " is not a crystal of spectrometer " + NumTextPlain(spec) + " (" +
             SpectrometerCrystalsText(spec) + ")";
    // A Null crystal is read as "" and has already been refused as not on the spectrometer, so the
    // text here is shown as not Null.
    case HeldCrystal::Fault::NotInList:
      return "Crystal " + Shown(sample.Crystal[c], false) + " is not in the crystal list";
    case HeldCrystal::Fault::None:
      break;
  }
  sample.Crystal[c] = Tables().CrystalListNames[held.listIndex];
  return std::nullopt;
}

std::optional<ChannelOrderFault> StoredChannelOrderFault(const SampleRecord& sample) {
  const int16_t first = FirstSpecifiedChannel(sample);
  if (first == 0) return std::nullopt;
  // Channels up to first need no look, as first is the earliest one without a line. With lines
  // "ka", "", "ka", first is 2 and channel 3 is reported.
  for (int16_t c = static_cast<int16_t>(first + 1); c <= sample.LastChan; ++c) {
    if (sample.Xray[c].empty()) continue;
    return ChannelOrderFault{c, "an analysed channel after a specified element (" +
                                    sample.Symbol[first] + " at ElementOrder " +
                                    NumTextPlain(first) + ", this channel at ElementOrder " +
                                    NumTextPlain(c) + ")"};
  }
  return std::nullopt;
}

}  // namespace orvane
