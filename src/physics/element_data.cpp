#include "physics/element_data.h"

#include <algorithm>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/ui.h"
#include "physics/xray_files.h"
#include "startup/program_files.h"
#include "startup/settings.h"

namespace orvane {

namespace {

ElementRunValues SettingsRunValues() {
  const SettingsState& s = Settings();
  return {s.DefaultTakeOff, s.DefaultKiloVolts, s.NumberOfFixedSpecs, s.NumberOfTunableSpecs};
}

ElementRunValuesSource& RunValuesSource() {
  static ElementRunValuesSource source = nullptr;
  return source;
}

int16_t ElementIndex(const std::string& symbol) { return ElementSymbolIndex(symbol); }

int16_t XrayIndex(const std::string& xray) { return IPOS1(MAXRAY, xray, Tables().XraySymbols); }

}  // namespace

void SetElementRunValuesSource(ElementRunValuesSource source) { RunValuesSource() = source; }

ElementRunValues CurrentElementRunValues() {
  return RunValuesSource() ? RunValuesSource()() : SettingsRunValues();
}

namespace {

bool IsBlank(const std::string& symbol) {
  // a channel of blanks only is empty, as its trimmed symbol would be
  return symbol.empty() || symbol.find_first_not_of(' ') == std::string::npos;
}

// ElementCheckElement; the element index of every non-blank symbol (0 for
// a blank one) into index.
void CheckElements(const SampleRecord& sample, Array1<int16_t, MAXCHAN>& index) {
  // Every channel, also those beyond LastChan: a stale symbol there would
  // surface later in a lookup that cannot name the channel.
  std::fill(index.begin(), index.end(), int16_t{0});
  int16_t chan = 0;
  auto found = index.begin();
  for (const std::string& symbol : sample.Symbol) {
    ++chan;
    int16_t& z = *found++;
    if (symbol.empty() || IsBlank(symbol)) continue;
    z = ElementIndex(symbol);
    if (z == 0)
      Warn("ElementCheckElement", "Element " + symbol + " is not a legal element on channel " +
                                      NumText(chan) + " for sample " + TypeLoadString(sample));
  }

  if (ElementGetEDSElements(sample) == 0 && sample.LastElm == 0)
    Warn("ElementCheckElement",
         "No analyzed elements have been entered for sample " + TypeLoadString(sample));

  for (chan = 1; chan <= sample.LastElm; ++chan) {
    const std::string& xray = sample.Xray[chan];
    if (XrayIndex(xray) == 0)
      Warn("ElementCheckElement", "X-ray " + xray + " is not a legal xray line on channel " +
                                      NumText(chan) + " for sample " + TypeLoadString(sample));
  }
}

// The oxide formula of an element into formula: cations then oxygens, each
// count written only when it is above one: SiO2, Al2O3, FeO; with no oxygen
// the bare element (Na2 for two).
// A count of a formula after its symbol; a single digit needs no text of
// its own.
void AppendCount(std::string& formula, int16_t count) {
  if (count >= 0 && count <= 9)
    formula += static_cast<char>('0' + count);
  else
    formula += NumTextPlain(count);
}

void PutFormula(std::string& formula, std::string_view display, int16_t cations,
                int16_t oxygens) {
  formula = display;
  if (cations > 1) AppendCount(formula, cations);
  if (oxygens > 0) {
    formula += 'O';
    if (oxygens >= 2) AppendCount(formula, oxygens);
  }
}


// ElementLoadArrays; known holds the element index of each channel's
// symbol when it is not blank (a blank one is looked up, and refused, as
// ElementGetSymbols refuses it).
void LoadArrays(SampleRecord& sample, const Array1<int16_t, MAXCHAN>* known) {
  if (IsSet(Log().DebugMode)) {
    IOWriteLog("");
    IOWriteLog("Loading element arrays...");
  }

  const ElementRunValues run = CurrentElementRunValues();
  const ElementTables& t = Tables();
  const int last = std::clamp<int>(sample.LastChan, 0, MAXCHAN);
  Array1<int16_t, MAXCHAN> index;
  for (int chan = 1; chan <= last; ++chan) {
    if (sample.TakeOff == 0) sample.TakeOff = run.DefaultTakeOff;
    if (sample.KiloVolts == 0) sample.KiloVolts = run.DefaultKiloVolts;
    if (sample.TakeOffArray[chan] == 0) sample.TakeOffArray[chan] = sample.TakeOff;
    if (sample.KiloVoltsArray[chan] == 0) sample.KiloVoltsArray[chan] = sample.KiloVolts;

    const std::string& symbol = sample.Symbol[chan];
    if (known != nullptr && !IsBlank(symbol)) {
      index[chan] = (*known)[chan];
      std::string& display = sample.DisplaySymbols[chan];
      display = TrimView(t.ElementSymbolsDisplay[index[chan]]);
      PutFormula(sample.OxideFormulas[chan], display, sample.NumCat[chan], sample.NumOxd[chan]);
      continue;
    }
    sample.OxideFormulas[chan].clear();
    sample.DisplaySymbols[chan].clear();
    const ElementSymbolData data =
        ElementGetSymbols(symbol, sample.NumCat[chan], sample.NumOxd[chan]);
    if (data.index > 0) {
      index[chan] = data.index;
      sample.OxideFormulas[chan] = data.formula;
      sample.DisplaySymbols[chan] = data.display;
    }
  }
  // The channels above LastChan are cleared; most are empty already.
  const auto clear = [](std::string& text) {
    if (!text.empty()) text.clear();
  };
  std::for_each(sample.OxideFormulas.begin() + last, sample.OxideFormulas.end(), clear);
  std::for_each(sample.DisplaySymbols.begin() + last, sample.DisplaySymbols.end(), clear);

  for (int chan = 1; chan <= last; ++chan) {
    sample.AtomicNumbers[chan] = t.AtomicNumbers[index[chan]];
    sample.AtomicWeights[chan] = t.AtomicWeights[index[chan]];
  }
  std::fill(sample.AtomicNumbers.begin() + last, sample.AtomicNumbers.end(), int16_t{0});
  std::fill(sample.AtomicWeights.begin() + last, sample.AtomicWeights.end(), 0.0f);
}

}  // namespace

void ElementGetData(SampleRecord& sample, XrayFileCache* cache) {
  Trap("ElementGetData", [&] {
    if (ElementGetEDSElements(sample) > 0 || sample.LastElm > 0) {
      // The element indexes of the check serve the arrays.
      Array1<int16_t, MAXCHAN> index;
      Trap("ElementCheckElement", [&] { CheckElements(sample, index); });
      Trap("ElementLoadArrays", [&] { LoadArrays(sample, &index); });
      ElementCheckXray(kElementReportInBoxes, sample, cache);
      return;
    }
    Warn("ElementGetData",
         "No analyzed elements have been entered for sample " + TypeLoadString(sample));
  });
}

void ElementCheckElement(const SampleRecord& sample) {
  Trap("ElementCheckElement", [&] {
    Array1<int16_t, MAXCHAN> index;
    CheckElements(sample, index);
  });
}

void ElementLoadArrays(SampleRecord& sample) {
  Trap("ElementLoadArrays", [&] { LoadArrays(sample, nullptr); });
}

ElementSymbolData ElementGetSymbols(const std::string& symbol, int16_t cations, int16_t oxygens) {
  return Trap("ElementGetSymbols", [&] {
    ElementSymbolData data;
    data.index = ElementIndex(symbol);
    if (data.index == 0)
      Warn("ElementGetSymbols", "Element " + symbol + " is not a legal element symbol");

    data.display = Trim(Tables().ElementSymbolsDisplay[data.index]);
    PutFormula(data.formula, data.display, cations, oxygens);
    return data;
  });
}

void ElementCheckXray(int16_t mode, SampleRecord& sample, XrayFileCache* cache) {
  Trap("ElementCheckXray", [&] {
    if (IsSet(Log().DebugMode)) IOWriteLog("Checking x-ray lines...");
    RecordFile edges(Files().XEdgeFileName, kXrayRecordBytes, cache);
    RecordFile lines(Files().XLineFileName, kXrayRecordBytes, cache);

    // A refused channel is reported at once; the last refusal is kept to
    // end the operation once every channel has been tested.
    std::string refusal;
    const auto refuse = [&](const std::string& text) {
      if (!refusal.empty() && mode == kElementReportInBoxes)
        UI().MsgBox("ElementCheckXray", refusal, MsgKind::Warning);
      if (mode != kElementReportInBoxes) IOWriteLog(text);
      refusal = text;
    };

    for (int16_t chan = 1; chan <= sample.LastChan; ++chan) {
      const auto noLine = [&] {
        sample.XrayIndexes[chan] = kNoXrayIndex;
        sample.Xray[chan] = "";
      };
      if (chan > sample.LastElm) {
        noLine();
        continue;
      }
      const int16_t line = XrayIndex(sample.Xray[chan]);
      if (line == 0) {
        noLine();
        continue;
      }
      sample.XrayIndexes[chan] = line;

      // Hydrogen and helium emit no characteristic x-rays a spectrometer
      // can measure; they stay in the sample as specified elements.
      const int16_t z = sample.AtomicNumbers[chan];
      if (z == 1 || z == 2) {
        noLine();
        continue;
      }

      const auto name = [&] { return sample.Symbol[chan] + " " + sample.Xray[chan]; };
      const float line_eV = lines.ReadFloat(z + 2, MAXRAY, line - 1);
      if (!(line_eV > 0)) {
        refuse("No x-ray emission data for " + name());
        noLine();
        continue;
      }
      sample.XrayEnergies[chan] = line_eV;

      const int16_t edge = ElementEdgeOfLine(line);
      const float edge_eV = edges.ReadFloat(z + 2, MAXEDG, edge - 1);
      if (!(edge_eV > 0)) {
        refuse("No x-ray absorption edge data for " + name());
        noLine();
        continue;
      }

      // Overvoltage U = E0 / Ec: the line is excited only when the beam
      // energy exceeds the critical (edge) energy of its shell.
      const float edge_keV = edge_eV / 1000.0f;
      const float overvoltage = DivF(sample.KiloVoltsArray[chan], edge_keV);
      const auto stated = [&] {
        return "Overvoltage of " + name() + ", edge energy " + NumText(edge_keV) + " KeV, is " +
               NumText(overvoltage);
      };
      if (overvoltage <= 1.0f) {
        refuse("Error: " + stated() + ". Please increase the operating voltage and try again.");
        noLine();
        continue;
      }
      if (overvoltage <= kOvervoltageWarningLimit) IOWriteLog("Warning: " + stated());
    }

    if (refusal.empty()) return;
    if (mode == kElementReportInBoxes) Warn("ElementCheckXray", refusal);
    // Already written to the log: the operation ends without a box.
    throw OrvaneError("ElementCheckXray", refusal, MsgKind::Silent);
  });
}

int16_t ElementGetEDSElements(const SampleRecord& sample) {
  return Trap("ElementGetEDSElements", [&] {
    int16_t count = 0;
    for (int chan = sample.LastElm + 1; chan <= sample.LastChan; ++chan)
      if (IsSet(sample.EDSWeightPercentsElementFlag[chan])) ++count;
    return count;
  });
}

}  // namespace orvane
