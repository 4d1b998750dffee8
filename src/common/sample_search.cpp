/*
 * Linear searches over a sample's 1-based channel arrays, and the text labels built from its
 * number, set and type. The searches scan upward and stop at the first match, so duplicates
 * resolve to the lowest channel in the range scanned. Two helpers hold the comparisons most
 * searches share: one for element and line, and a stricter one that adds spectrometer and crystal.
 * The search bodies run inside Trap under their own names, while the label functions do not.
 */
#include "common/sample_search.h"

#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_string.h"
#include "common/numtext.h"

namespace orvane {

namespace {

// Leaves the check of i to the arrays, so call it inside a search's Trap, where a bad subscript
// gets its title.
bool SameLine(const SampleRecord& s, int i, std::string_view symbol, std::string_view xray) {
  return SameText(s.Symbol[i], symbol) && SameText(s.Xray[i], xray);
}

// Element, x-ray line, spectrometer and crystal of channel i of s.
bool SameSetup(const SampleRecord& s, int i, std::string_view symbol, std::string_view xray,
               int16_t motor, std::string_view crystal) {
  return SameLine(s, i, symbol, xray) && s.Motor[i] == motor && SameText(s.Crystal[i], crystal);
}

}  // namespace

int16_t IPOS5(int mode, int chan, const SampleRecord& a, const SampleRecord& b) {
  return Trap("IPOS5", [&]() -> int16_t {
    if (chan <= 0) return 0;
    // With LastElm 5 and LastChan 8, a match at channel 7 is found only when mode is non-zero.
    const int last = mode != 0 ? b.LastChan : b.LastElm;
    for (int i = 1; i <= last; ++i) {
      if (SameSetup(b, i, a.Symbol[chan], a.Xray[chan], a.Motor[chan], a.Crystal[chan]))
        return static_cast<int16_t>(i);
    }
    return 0;
  });
}

int16_t IPOS7(int start, std::string_view symbol, std::string_view xray,
              const SampleRecord& sample) {
  return Trap("IPOS7", [&]() -> int16_t {
    // A start past LastElm skips the loop and gives 0, so asking from the last channel + 1 is
    // allowed.
    for (int i = start; i <= sample.LastElm; ++i) {
      if (SameLine(sample, i, symbol, xray)) return static_cast<int16_t>(i);
    }
    return 0;
  });
}

int16_t IPOS8(int j, std::string_view symbol, std::string_view xray, const SampleRecord& sample) {
  return Trap("IPOS8", [&]() -> int16_t {
    // Only j bounds the scan, not LastElm or LastChan: j = 4 compares channels 1 to 3 whether or
    // not they are in use.
    for (int i = 1; i <= j - 1; ++i) {
      if (SameLine(sample, i, symbol, xray)) return static_cast<int16_t>(i);
    }
    return 0;
  });
}

int16_t IPOS9(std::string_view symbol, const SampleRecord& sample) {
  return Trap("IPOS9", [&]() -> int16_t {
    for (int i = 1; i <= sample.LastChan; ++i) {
      // A disabled channel is passed over, not treated as the end: if channels 2 and 6 hold the
      // element and 2 is disabled, the result is 6.
      if (sample.DisableQuantFlag[i] == 0 && SameText(sample.Symbol[i], symbol))
        return static_cast<int16_t>(i);
    }
    return 0;
  });
}

int16_t IPOS10(std::string_view symbol, std::string_view xray, const SampleRecord& sample) {
  return Trap("IPOS10", [&]() -> int16_t {
    for (int i = 1; i <= sample.LastChan; ++i) {
      if (SameLine(sample, i, symbol, xray)) return static_cast<int16_t>(i);
    }
    return 0;
  });
}

int16_t IPOS6(int chan, const SampleRecord& sample, const ChannelTable& table) {
  return Trap("IPOS6", [&]() -> int16_t {
    if (chan <= 0) return 0;
    // The table carries no count of used positions, so the whole of it is scanned.
    for (int i = 1; i <= MAXCHAN; ++i) {
      if (SameText(table.Symbols[i], sample.Symbol[chan]) &&
          SameText(table.Xrays[i], sample.Xray[chan]) && table.Motors[i] == sample.Motor[chan] &&
          SameText(table.Crystals[i], sample.Crystal[chan])) {
        return static_cast<int16_t>(i);
      }
    }
    return 0;
  });
}

std::string TypeLoadString(const SampleRecord& sample) {
  const std::string number = FormatText(NumTextPlain(sample.Number), Formats().FmtText4);
  // Tested before Type, so a composition record is labelled "St" even when its Type is 2 or 3.
  if (sample.Set <= 0) return "St " + number + " " + sample.Name;
  switch (sample.Type) {
    case 1:
      return "St " + number + " Set " + FormatText(NumTextPlain(sample.Set), Formats().FmtText3) +
             " " + sample.Name;
    case 2:
      return "Un " + number + " " + sample.Name;
    case 3:
      return "Wa " + number + " " + sample.Name;
    default:
      return "";
  }
}

// Each part puts its line break before itself, so leaving one out leaves no blank line and the
// text gains no trailing break.
std::string TypeLoadDescription(const SampleRecord& sample) {
  static constexpr const char* kLineBreak = "\r\n";
  std::string text = TypeLoadString(sample);

  // Under combined conditions every channel has its own; they are listed
  // with the channels instead.
  if (!IsSet(sample.CombinedConditionsFlag)) {
    text += kLineBreak;
    text += "TakeOff = " + NumText(sample.TakeOff) + "   KiloVolts = " + NumText(sample.KiloVolts);
    // A composition record (Set 0 or less) gets only its take-off and kilovolts.
    if (sample.Set > 0) {
      text += "    Beam Current = " + NumText(sample.BeamCurrent) +
              "   Beam Size = " + NumText(sample.BeamSize);
    }
    if (sample.ColumnConditionMethod > 0) {
      text += kLineBreak;
      text += "Column Condition Method Specified (" + NumTextPlain(sample.ColumnConditionMethod) +
              "), Column Condition String = " + sample.ColumnConditionString;
    }
  }

  if (!sample.Description.empty()) {
    text += kLineBreak;
    text += sample.Description;
  }
  return text;
}

}  // namespace orvane
