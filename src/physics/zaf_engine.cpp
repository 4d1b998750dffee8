// The set-ups of the engine (an unknown, a standard, the binary of the alpha
// factors) and the one-pass k-ratios of a standard and of a binary.
#include "physics/zaf_engine.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/checked.h"
#include "common/convert.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "physics/element_data.h"
#include "physics/zaf_absorption.h"
#include "physics/zaf_models.h"
#include "physics/zaf_read.h"
#include "physics/zaf_report.h"

namespace orvane {

namespace {

constexpr int16_t kOxygen = 8;  // atomic number of the appended oxygen

// The choices of each preset, in the order IBSC, IMIP, IPHI, IABS, IZED,
// IBKS; preset n is row n - 1.
struct PresetRow {
  int16_t IBSC, IMIP, IPHI, IABS, IZED, IBKS;
};
constexpr PresetRow kPresets[] = {
    {2, 1, 2, 9, 4, 4},   // 1 Armstrong/Packwood-Brown phi(rho-z), Love-Scott atomic number
    {1, 2, 5, 1, 1, 1},   // 2 Philibert absorption, Duncumb-Reed atomic number
    {1, 1, 5, 1, 1, 2},   // 3 Heinrich/Duncumb-Reed
    {2, 1, 2, 4, 4, 4},   // 4 Love-Scott I
    {2, 1, 2, 6, 4, 4},   // 5 Love-Scott II
    {1, 5, 7, 14, 6, 0},  // 6 Packwood phi(rho-z)
    {2, 3, 2, 10, 6, 0},  // 7 Bastin original phi(rho-z)
    {3, 3, 4, 15, 5, 7},  // 8 Bastin PROZA
    {3, 3, 4, 12, 5, 7},  // 9 Pouchou-Pichoir full (PAP)
    {3, 3, 4, 13, 5, 7},  // 10 Pouchou-Pichoir simplified (XPP)
};

// 1 / sin(take-off); the angle in degrees is converted with pi as 3.14159.
float Cosecant(float takeoff_deg) {
  // Set-ups follow one another at the same take-off: the last value is
  // kept (a failed one is not).
  thread_local uint32_t lastAngle = 0;
  thread_local float lastValue = 0;
  const auto angle = std::bit_cast<uint32_t>(takeoff_deg);
  if (lastValue != 0 && angle == lastAngle) return lastValue;
  const float value =
      ToSingle(Div(1.0, std::sin(static_cast<double>(takeoff_deg) * 3.14159 / 180.0)));
  lastAngle = angle;
  lastValue = value;
  return value;
}

std::string Display(float z) {
  const int n = static_cast<int>(z);
  if (n < 1 || n > MAXELM) return "";
  return Tables().ElementSymbolsDisplay[n];
}

// Refuses a stored selection outside its table before anything is loaded.
void CheckSelections(const ZAFEngine& engine, const char* procedure) {
  ZAFCheckSelections(engine.Models, procedure);
  const int16_t table = engine.Run.MACTypeFlag;
  if (!MACTableNames.Contains(table)) Warn(procedure, InvalidSelectionText(MACTableNames, table));
}

// Element counts, the appended oxygen and the oxide factors, from the
// channels already loaded into the state; ratio(i) is the channel's oxygens
// per cation. Oxygen is appended in oxide mode and takes the beam energy e0.
void AppendOxygen(ZAFRecord& zaf, int16_t lastChan, bool oxideMode, float e0,
                  const Array1<float, MAXCHAN1>& ratio) {
  zaf.ElementCount = lastChan;
  zaf.MatrixElementCount = lastChan;
  if (oxideMode) {
    const int m = lastChan + 1;
    zaf.MatrixElementCount = static_cast<int16_t>(m);
    zaf.KiloVolts[m] = e0;
    zaf.AtomicNumbers[m] = Tables().AtomicNumbers[kOxygen];
    zaf.AtomicWeights[m] = Tables().AtomicWeights[kOxygen];
    zaf.XrayIndexes[m] = kLineOxygen;
  }
  // The oxygen carried per unit mass of element i: (oxygens / cations) x
  // A(O) / A(i); only read when oxygen is appended as the last element.
  const int m = zaf.MatrixElementCount;
  for (int i = 1; i <= zaf.ElementCount; ++i) {
    zaf.OxideFactors[i] =
        ToSingle(Div(static_cast<double>(ratio[i]) * zaf.AtomicWeights[m], zaf.AtomicWeights[i]));
  }
}

// The matrix elements a set-up of the sample writes: its channels, and in
// oxide mode the appended oxygen.
int SetUpElements(const SampleRecord& sample) {
  return sample.LastChan + (sample.OxideOrElemental == 1 ? 1 : 0);
}

// Everything the data loads and the pure-element pass read besides the
// program folder, as bytes: the counts, the elements' values the set-up
// wrote (after the reset every other entry is zero), the model
// selections, the coefficient table and, when the run's empirical MACs are
// in use, that list. The folder's files and the element tables are the
// same for the cache's life.
template <class Put>
void ForEachKeyValue(const ZAFEngine& engine, Put&& put) {
  const ZAFRecord& zaf = engine.ZAFState;
  put(zaf.ElementCount);
  put(zaf.MatrixElementCount);
  for (int i = 1; i <= zaf.MatrixElementCount; ++i) {
    put(zaf.AtomicNumbers[i]);
    put(zaf.AtomicWeights[i]);
    put(zaf.KiloVolts[i]);
    put(zaf.TakeOffCosecants[i]);
    put(zaf.XrayIndexes[i]);
    put(zaf.OxideFactors[i]);
    put(zaf.Concentrations[i]);
  }
  const ZAFSelections& m = engine.Models;
  for (const int16_t code : {m.IMIP, m.IBSC, m.IPHI, m.IZED, m.IBKS, m.IABS, m.IFLU, m.IELC})
    put(code);
  put(engine.Run.MACTypeFlag);
  put(engine.Run.UseMACFlag);
  if (IsSet(engine.Run.UseMACFlag)) {
    const EmpList& e = engine.Run.EmpMACs;
    for (int n = 1; n <= MAXEMP; ++n) {
      put(e.EmpEmitter[n]);
      put(e.EmpXray[n]);
      put(e.EmpAbsorber[n]);
      put(e.EmpValue[n]);
    }
  }
}

void PurePassKey(const ZAFEngine& engine, std::string& key) {
  // Its size first, then its bytes in place: one growth of the text, not
  // one a value.
  std::size_t size = 0;
  ForEachKeyValue(engine, [&size](const auto& value) { size += sizeof(value); });
  key.resize(size);
  char* at = key.data();
  ForEachKeyValue(engine, [&at](const auto& value) {
    std::memcpy(at, &value, sizeof(value));
    at += sizeof(value);
  });
}

void PutDataSettings(ZAFEngine& engine, XrayDataSettings& s);

// The engine's sink, counting the notes offered to it: a pass that offers
// one is not kept, so that every set-up writes its notes.
class NoteCounter final : public ZAFLogSink {
 public:
  explicit NoteCounter(ZAFLogSink& sink) : m_sink(sink) {}
  bool Wanted() const override {
    ++m_offered;
    return m_sink.Wanted();
  }
  bool DebugMode() const override { return m_sink.DebugMode(); }
  bool VerboseDebugMode() const override { return m_sink.VerboseDebugMode(); }
  void Write(const std::string& line) override {
    ++m_offered;
    m_sink.Write(line);
  }
  int Offered() const { return m_offered; }

 private:
  ZAFLogSink& m_sink;
  mutable int m_offered = 0;
};

// The engine's loader of coefficients outside the MACs matrix: ZAFLoadMac
// on its state under the set-up's settings.
struct MacLoader {
  const ZAFRecord* zaf;
  XrayDataSettings settings;
  float operator()(int16_t i, int16_t line, int16_t j) const {
    return ZAFLoadMac(i, line, j, *zaf, settings);
  }
};

void SetLoadMac(ZAFEngine& engine, const XrayDataSettings& settings) {
  // A loader already the same is kept as it is.
  const auto* loader = engine.LoadMac.target<MacLoader>();
  if (loader != nullptr && loader->zaf == &engine.ZAFState && loader->settings == settings) return;
  engine.LoadMac = MacLoader{&engine.ZAFState, settings};
}

void ReadAndPurePass(ZAFEngine& engine, const XrayDataSettings& settings) {
  SetLoadMac(engine, settings);
  ZAFReadLn(engine.ZAFState, settings);
  ZAFReadMu(engine.ZAFState, settings);
  ZAFModelPass(engine, kPureMode);
}

// The data and the pure-element pass of a set-up, just after its reset and
// the elements' values: from the engine's cache when the same inputs were
// seen (the debug listings always compute).
void LoadAndPurePass(ZAFEngine& engine, int elements) {
  thread_local XrayDataSettings settings;
  PutDataSettings(engine, settings);
  ZAFPureCache* cache = engine.PureCache.get();
  if (cache == nullptr || IsSet(settings.DebugMode) || IsSet(settings.VerboseDebugMode)) {
    ZAFClearStale(engine, 0, elements);
    return ReadAndPurePass(engine, settings);
  }

  // The key's bytes are made anew for every set-up; their room is kept.
  thread_local std::string key;
  key.clear();
  PurePassKey(engine, key);
  const int n = engine.ZAFState.MatrixElementCount;
  if (const std::vector<std::byte>* blocks = cache->Find(engine.Run.ProgramPath, key)) {
    // The stored blocks replace the whole of the first n elements' entries.
    ZAFClearStale(engine, n, elements);
    SetLoadMac(engine, settings);
    ZAFRestoreBlocks(engine.ZAFState, engine.Work, n, *blocks);
    return;
  }
  ZAFClearStale(engine, 0, elements);
  NoteCounter counter(engine.Log());
  ZAFLogSink* const sink = engine.Sink;
  XrayDataSettings counted = settings;
  counted.Sink = &counter;
  engine.Sink = &counter;
  try {
    ReadAndPurePass(engine, counted);
  } catch (...) {
    engine.Sink = sink;
    SetLoadMac(engine, settings);
    throw;
  }
  engine.Sink = sink;
  SetLoadMac(engine, settings);
  if (counter.Offered() > 0) return;
  std::vector<std::byte> blocks;
  ZAFSaveBlocks(engine.ZAFState, engine.Work, n, blocks);
  cache->Keep(key, std::move(blocks));
}

// The absorption, fluorescence and atomic-number factors of element i turn
// its mass fraction into its k-ratio against the pure element:
// k = C / ZAC x (1 + F) x f(chi)sample / f(chi)pure.
float KRatioOf(const ZAFRecord& zaf, int j) {
  const double c = zaf.Concentrations[j];
  const double k = Div(c, zaf.AtomicNumberCorrections[j]) * (1.0 + zaf.FluorescenceRatios[j]) *
                   Div(zaf.PureAbsorptionFactors[j], zaf.SampleAbsorptionFactors[j]);
  return ToSingle(k);
}

}  // namespace

namespace {

// ZAFDataSettings into s, whose text keeps its room.
void PutDataSettings(ZAFEngine& engine, XrayDataSettings& s) {
  s.ProgramPath = engine.Run.ProgramPath;
  s.MACTypeFlag = engine.Run.MACTypeFlag;
  s.UseMACFlag = engine.Run.UseMACFlag;
  s.EmpMACs = &engine.Run.EmpMACs;
  s.DebugMode = ToFlag(engine.Log().DebugMode());
  s.VerboseDebugMode = ToFlag(engine.Log().VerboseDebugMode());
  s.Sink = engine.Sink;
  s.Cache = engine.DataFiles.get();
}

}  // namespace

XrayDataSettings ZAFDataSettings(ZAFEngine& engine) {
  XrayDataSettings s;
  PutDataSettings(engine, s);
  return s;
}

namespace {

ZAFSetUp SetUpOf(ZAFSetUp::Kind kind, const SampleRecord& sample) {
  ZAFSetUp s;
  s.kind = kind;
  s.Number = sample.Number;
  s.Type = sample.Type;
  s.Name = sample.Name;
  s.LastChan = sample.LastChan;
  return s;
}

std::string SetUpLabel(const ZAFSetUp& s) {
  const char* what = s.kind == ZAFSetUp::Kind::Standard ? "standard " : "sample ";
  return what + NumTextPlain(s.Number) + " " + s.Name;
}

}  // namespace

void ZAFRequireSetUpFor(const ZAFEngine& engine, const SampleRecord& sample,
                        const char* procedure) {
  const ZAFSetUp wanted = SetUpOf(ZAFSetUp::Kind::Sample, sample);
  const ZAFSetUp& have = engine.SetUpFor;
  if (have == wanted) return;
  if (have.kind == ZAFSetUp::Kind::None)
    Fail(procedure, "The matrix correction is not set up for " + SetUpLabel(wanted) +
                        "; set the sample up before its lines are calculated");
  Fail(procedure, "The matrix correction is set up for " + SetUpLabel(have) + ", not for " +
                      SetUpLabel(wanted) +
                      "; set the sample up again before its lines are calculated");
}

void ZAFApplyPreset(int16_t izaf, ZAFSelections& models) {
  Trap("ZAFApplyPreset", [&] {
    if (!ZAFPresetNames.Contains(izaf))
      Warn("ZAFApplyPreset", InvalidSelectionText(ZAFPresetNames, izaf));
    if (izaf == 0) return;
    const PresetRow& p = kPresets[izaf - 1];
    models.IBSC = p.IBSC;
    models.IMIP = p.IMIP;
    models.IPHI = p.IPHI;
    models.IABS = p.IABS;
    models.IZED = p.IZED;
    models.IBKS = p.IBKS;
  });
}

void ZAFGetOxygenChannel(SampleRecord& sample) {
  Trap("ZAFGetOxygenChannel", [&] {
    sample.OxygenChannel = IPOS1(sample.LastChan, Tables().ElementSymbols[kOxygen], sample.Symbol);
  });
}

void ZAFSetZAF(ZAFEngine& engine, SampleRecord& sample) {
  Trap("ZAFSetZAF", [&] {
    engine.SetUpFor = ZAFSetUp{};
    CheckSelections(engine, "ZAFSetZAF");
    ZAFLogSink& log = engine.Log();
    if (log.DebugMode()) {
      log.Write("");
      log.Write("Loading element correction parameters...");
      log.Write("TakeOff = " + NumText(sample.TakeOff) +
                ", kilovolts = " + NumText(sample.KiloVolts));
      log.Write("OxideOrElemental = " + NumText(sample.OxideOrElemental));
    }
    if (sample.TakeOff == 0) sample.TakeOff = engine.Run.DefaultTakeOff;

    // A new sample replaces the whole state and the models' work values:
    // what the pure-element pass does not fill is cleared before it.
    ZAFResetInputsFor(engine, SetUpElements(sample));
    ZAFRecord& zaf = engine.ZAFState;
    ZAFGetOxygenChannel(sample);

    const bool oxideMode = sample.OxideOrElemental == 1;
    Array1<float, MAXCHAN1> ratio;
    for (int i = 1; i <= sample.LastChan; ++i) {
      if (i <= sample.LastElm && sample.KiloVoltsArray[i] == 0)
        Warn("ZAFSetZAF", "Kilovolt array is not loaded properly");
      if (sample.TakeOffArray[i] == 0) sample.TakeOffArray[i] = sample.TakeOff;
      zaf.TakeOffCosecants[i] = Cosecant(sample.TakeOffArray[i]);
      if (sample.KiloVoltsArray[i] == 0) sample.KiloVoltsArray[i] = sample.KiloVolts;
      zaf.KiloVolts[i] = sample.KiloVoltsArray[i];
      zaf.AtomicNumbers[i] = sample.AtomicNumbers[i];
      zaf.AtomicWeights[i] = sample.AtomicWeights[i];
      zaf.XrayIndexes[i] = sample.XrayIndexes[i];
      if (sample.NumOxd[i] != 0 || oxideMode) {
        if (sample.NumCat[i] < 1)
          Fail("ZAFSetZAF", "Element " + sample.Symbol[i] + " has no cations specified");
        ratio[i] = DivF(sample.NumOxd[i], sample.NumCat[i]);
      }
    }
    for (int i = 1; i <= sample.LastChan; ++i) {
      if (zaf.AtomicWeights[i] == 0)
        Warn("ZAFSetZAF", "Element " + sample.Symbol[i] + " has no atomic weight");
    }
    AppendOxygen(zaf, sample.LastChan, oxideMode, sample.KiloVolts, ratio);
    LoadAndPurePass(engine, SetUpElements(sample));

    // An f(chi) below 0.4 means more than 60 % of the generated intensity
    // is absorbed: the result leans heavily on the absorption model.
    for (int i = 1; i <= zaf.ElementCount; ++i) {
      if (!IsMeasuredLine(zaf.XrayIndexes[i])) continue;
      const float fchi = DivF(1.0f, zaf.PureAbsorptionFactors[i]);
      if (fchi < 0.4f)
        ZAFNote(log, [&] {
          return "WARNING in ZAFSetZAF- the f(x) of " +
                 FormatText(Display(zaf.AtomicNumbers[i]), Formats().FmtText2) + " is " +
                 FormatText(FormatNumber(fchi, Formats().Fmt8d4), Formats().FmtText8);
        });
    }
    ZAFPrintStd(engine);
    engine.SetUpFor = SetUpOf(ZAFSetUp::Kind::Sample, sample);
  });
}

namespace {

// What ZAFStd leaves in the analysis record: everything, or only the
// k-ratios of the channels the standard serves.
enum class StdResults { All, KRatios };

void StdPass(ZAFEngine& engine, int16_t stdindex, AnalysisRecord& analysis,
             const SampleRecord& sample, SampleRecord& stdsample, StdResults results) {
  engine.SetUpFor = ZAFSetUp{};
  CheckSelections(engine, "ZAFStd");
  ZAFResetInputsFor(engine, SetUpElements(stdsample));
  ZAFRecord& zaf = engine.ZAFState;
  ZAFLogSink& log = engine.Log();
  ElementGetData(stdsample, engine.DataFiles.get());

  if (log.DebugMode()) {
    log.Write("");
    log.Write("Entering ZAFStd...");
    log.Write("Standard " + NumText(stdsample.Number));
    log.Write("DisplayAsOxideFlag = " + NumText(stdsample.DisplayAsOxideFlag));
  }

  const bool oxideMode = stdsample.OxideOrElemental == 1;
  Array1<float, MAXCHAN1> ratio;
  for (int i = 1; i <= stdsample.LastChan; ++i) {
    // A specified channel of the standard is seen under the analysed
    // sample's conditions.
    if (i > stdsample.LastElm) {
      stdsample.TakeOffArray[i] = sample.TakeOff;
      stdsample.KiloVoltsArray[i] = sample.KiloVolts;
    }
    if (stdsample.TakeOffArray[i] == 0) Warn("ZAFStd", "Takeoff array is not loaded properly");
    if (stdsample.KiloVoltsArray[i] == 0) Warn("ZAFStd", "Kilovolt array is not loaded properly");
    zaf.TakeOffCosecants[i] = Cosecant(stdsample.TakeOffArray[i]);
    zaf.KiloVolts[i] = stdsample.KiloVoltsArray[i];
    zaf.AtomicNumbers[i] = stdsample.AtomicNumbers[i];
    zaf.AtomicWeights[i] = stdsample.AtomicWeights[i];
    zaf.XrayIndexes[i] = stdsample.XrayIndexes[i];
    if (oxideMode) {
      // Without cations the oxygen per cation has no meaning.
      if (stdsample.NumCat[i] < 1)
        Fail("ZAFStd", "Element " + stdsample.Symbol[i] + " has no cations specified");
      ratio[i] = DivF(stdsample.NumOxd[i], stdsample.NumCat[i]);
    }
  }
  AppendOxygen(zaf, stdsample.LastChan, oxideMode, sample.KiloVolts, ratio);
  LoadAndPurePass(engine, SetUpElements(stdsample));
  ZAFPrintStd(engine);

  zaf.Iterations = 0;
  zaf.Number = stdsample.Number;
  for (int i = 1; i <= stdsample.LastChan; ++i) {
    analysis.WtPercents[i] = stdsample.ElmPercent[i];
    zaf.KRatios[i] = stdsample.ElmPercent[i] / 100.0f;
  }
  double total = 0;
  for (int i = 1; i <= zaf.ElementCount; ++i) {
    if (zaf.KRatios[i] < 0) zaf.KRatios[i] = 0;
    total += zaf.KRatios[i];
  }
  const int m = zaf.MatrixElementCount;
  if (oxideMode) {
    double oxygen = 0;
    for (int j = 1; j <= zaf.ElementCount; ++j)
      oxygen += static_cast<double>(zaf.KRatios[j]) * zaf.OxideFactors[j];
    const float halogens = ConvertHalogensToOxygen(
        zaf.ElementCount, stdsample.Symbol, View1<const float>(&zaf.KRatios[1], zaf.ElementCount));
    if (IsSet(engine.Run.UseOxygenFromHalogensCorrection)) oxygen -= halogens;
    analysis.OxygenFromHalogens = ToSingle(static_cast<double>(halogens) * 100.0);
    zaf.KRatios[m] = ToSingle(oxygen);
    total += zaf.KRatios[m];
  }
  zaf.Total = ToSingle(total);

  const float percent = ToSingle(static_cast<double>(zaf.Total) * 100.0);
  if (zaf.Total <= 0)
    Warn("ZAFStd", "Sum of standard " + NumText(stdsample.Number) + " is " + NumText(percent));
  if (percent < 98.0f)
    ZAFNote(log, [&] {
      return "WARNING in ZAFSTD- Std # " + NumText(stdsample.Number) + " total is " +
             NumText(percent);
    });

  // The models see the composition normalised to 1.
  for (int i = 1; i <= m; ++i) zaf.Concentrations[i] = DivF(zaf.KRatios[i], zaf.Total);
  ZAFModelPass(engine, kSampleMode);
  for (int j = 1; j <= zaf.ElementCount; ++j) {
    if (zaf.XrayIndexes[j] > kLineMb) continue;
    ZAFCompleteAtomicNumber(zaf, j);
    zaf.KRatios[j] = KRatioOf(zaf, j);
  }
  for (int i = 1; i <= m; ++i) {
    zaf.Concentrations[i] = ToSingle(static_cast<double>(zaf.Concentrations[i]) * zaf.Total);
    zaf.KRatios[i] = ToSingle(static_cast<double>(zaf.KRatios[i]) * zaf.Total);
  }
  if (log.DebugMode()) ZAFPrintSmp(engine);

  if (results == StdResults::KRatios) {
    for (int i = 1; i <= sample.LastElm; ++i) {
      if (sample.StdAssign[i] != stdsample.Number) continue;
      const int16_t s = IPOS10(sample.Symbol[i], sample.Xray[i], stdsample);
      if (s != 0) analysis.StdKfacs[i] = zaf.KRatios[s];
    }
    engine.SetUpFor = SetUpOf(ZAFSetUp::Kind::Standard, stdsample);
    return;
  }

  ZAFCalZbar(engine, 0.0f, analysis, stdsample);
  analysis.ZAFIter = zaf.Iterations;

  // The standard's values for the channels of the analysed sample that it
  // serves: found by element and line.
  for (int i = 1; i <= sample.LastElm; ++i) {
    if (sample.StdAssign[i] != stdsample.Number) continue;
    const int16_t s = IPOS10(sample.Symbol[i], sample.Xray[i], stdsample);
    if (s == 0) continue;
    analysis.StdAssignPercents[i] = ToSingle(static_cast<double>(zaf.Concentrations[s]) * 100.0);
    analysis.StdKfacs[i] = zaf.KRatios[s];
    if (zaf.PureAbsorptionFactors[s] != 0) {
      const ZAFFactorSet f = ZAFFactors(zaf, s);
      for (int k = 1; k <= kZAFFactorCount; ++k) analysis.StdAssignZAFFactors(k, i) = f[k];
    }
  }
  for (int i = 1; i <= sample.LastChan; ++i) {
    const int16_t s = IPOS10(sample.Symbol[i], sample.Xray[i], stdsample);
    if (s == 0) continue;
    analysis.StdPercents(stdindex, i) = stdsample.ElmPercent[s];
    analysis.StdZbars[stdindex] = analysis.Zbar;
    if (zaf.PureAbsorptionFactors[s] != 0 && i <= sample.LastElm) {
      analysis.Symbols[i] = stdsample.Symbol[s];
      const ZAFFactorSet f = ZAFFactors(zaf, s);
      for (int k = 1; k <= kZAFFactorCount; ++k) analysis.StdZAFFactors(k, stdindex, i) = f[k];
    }
  }

  Array1<float, MAXCHAN1> continuum;
  ZAFGetContinuumAbsorption(continuum, zaf);
  for (int i = 1; i <= sample.LastElm; ++i) {
    const int16_t s = IPOS10(sample.Symbol[i], sample.Xray[i], stdsample);
    if (s > 0) analysis.StdContinuumAbsorptions(stdindex, i) = continuum[s];
  }
  engine.SetUpFor = SetUpOf(ZAFSetUp::Kind::Standard, stdsample);
}

}  // namespace

void ZAFStd(ZAFEngine& engine, int16_t stdindex, AnalysisRecord& analysis,
            const SampleRecord& sample, SampleRecord& stdsample) {
  Trap("ZAFStd", [&] { StdPass(engine, stdindex, analysis, sample, stdsample, StdResults::All); });
}

void ZAFStdKRatios(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                   SampleRecord& stdsample) {
  Trap("ZAFStd", [&] { StdPass(engine, 1, analysis, sample, stdsample, StdResults::KRatios); });
}

void ZAFAFactor(ZAFEngine& engine, Array1<float, 10>& conc, Array1<float, 10>& krat,
                Array1<std::string, 10>& elsyms, Array1<std::string, 10>& xrsyms,
                Array1<int16_t, 10>& z, const SampleRecord& sample) {
  Trap("ZAFAFactor", [&] {
    ZAFRequireSetUpFor(engine, sample, "ZAFAFactor");
    ZAFRecord& zaf = engine.ZAFState;
    if (zaf.MatrixElementCount != 2)
      Warn("ZAFAFactor", "Binary sample does not contain two elements");

    constexpr float fractions[] = {0.99f, 0.9f, 0.5f, 0.1f, 0.01f};
    for (int n = 1; n <= 5; ++n) {
      const float c = fractions[n - 1];
      zaf.Number = static_cast<int16_t>(n);
      zaf.Total = 1.0f;
      zaf.KRatios[1] = zaf.Concentrations[1] = c;
      zaf.KRatios[2] = zaf.Concentrations[2] = 1.0f - c;
      ZAFModelPass(engine, kSampleMode);
      for (int j = 1; j <= 2; ++j) {
        if (zaf.XrayIndexes[j] <= kLineMb && zaf.KRatios[j] > 0) ZAFCompleteAtomicNumber(zaf, j);
      }
      // The alpha-factor methods correct only Ka, Kb and La lines; the
      // k-ratio of any other line stays its mass fraction.
      for (int j = 1; j <= 2; ++j) {
        if (zaf.KRatios[j] <= 0) continue;
        if (zaf.XrayIndexes[j] < kLineLb) {
          zaf.KRatios[j] = KRatioOf(zaf, j);
        } else if (IsMeasuredLine(zaf.XrayIndexes[j]) && n == 1 && engine.Log().DebugMode()) {
          engine.Log().Write("Note: the alpha factors leave the " +
                             Tables().XraySymbols[zaf.XrayIndexes[j]] + " line of " +
                             Display(zaf.AtomicNumbers[j]) + " uncorrected");
        }
      }
      if (engine.Log().DebugMode()) ZAFPrintSmp(engine);

      for (int j = 1; j <= 2; ++j) {
        const int at = 2 * n - 2 + j;
        conc[at] = ToSingle(static_cast<double>(zaf.Concentrations[j]) * 100.0);
        krat[at] = zaf.KRatios[j];
        elsyms[at] = sample.Symbol[j];
        xrsyms[at] = sample.Xray[j];
        z[at] = sample.AtomicNumbers[j];
      }
    }
  });
}

}  // namespace orvane
