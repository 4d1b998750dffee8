#include "analysis/update_kfac_cache.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/update_caches.h"
#include "common/element_tables.h"
#include "common/log.h"
#include "common/misc_search.h"
#include "common/sample_record_patch.h"
#include "common/sample_search.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_log.h"
#include "physics/zaf_models.h"

namespace orvane {

namespace {

// What a standard's matrix correction reads besides its composition (fixed
// while the composition cache holds it): the engine and its selections, the
// log's wishes, the standard and the channels of the sample analysed.
struct SampleChannelKey {
  std::string Symbol, Xray;
  float TakeOff = 0, KiloVolts = 0;
  Flag DisableQuant = kFalse;
  int16_t NumCat = 0, NumOxd = 0, StdAssign = 0;
  float AtomicCharge = 0;
  bool operator==(const SampleChannelKey&) const = default;
};

// Compared member by member in this order: the standard, its composition
// and the size of the sample's channel set first, as they tell most entries
// apart.
struct StdKfacKey {
  int16_t stdindex = 0, stdnumber = 0;
  int composition = 0;  // the composition cache's read of the standard
  int16_t lastChan = 0, lastElm = 0;
  const ZAFEngine* engine = nullptr;
  ZAFSelections models;
  std::string programPath;
  float defaultTakeOff = 0;
  int16_t macType = 0, correction = 0, empiricalAlpha = 0;
  Flag useMAC = kFalse, halogens = kFalse;
  EmpList empMACs, empAPFs;
  const ZAFLogSink* sink = nullptr;
  bool wanted = false, debug = false, verbose = false;
  float takeOff = 0, kiloVolts = 0;
  std::vector<SampleChannelKey> channels;
  bool operator==(const StdKfacKey&) const = default;
};

StdKfacKey KeyOf(const ZAFEngine& engine, int16_t stdindex, int16_t stdnumber, int composition,
                 const SampleRecord& sample) {
  StdKfacKey k;
  k.composition = composition;
  k.engine = &engine;
  k.models = engine.Models;
  const ZAFRunOptions& r = engine.Run;
  k.programPath = r.ProgramPath;
  k.defaultTakeOff = r.DefaultTakeOff;
  k.macType = r.MACTypeFlag;
  k.correction = r.CorrectionFlag;
  k.empiricalAlpha = r.EmpiricalAlphaFlag;
  k.useMAC = r.UseMACFlag;
  k.halogens = r.UseOxygenFromHalogensCorrection;
  k.empMACs = r.EmpMACs;
  k.empAPFs = r.EmpAPFs;
  k.sink = engine.Sink;
  k.wanted = engine.Log().Wanted();
  k.debug = engine.Log().DebugMode();
  k.verbose = engine.Log().VerboseDebugMode();
  k.stdindex = stdindex;
  k.stdnumber = stdnumber;
  k.lastChan = sample.LastChan;
  k.lastElm = sample.LastElm;
  k.takeOff = sample.TakeOff;
  k.kiloVolts = sample.KiloVolts;
  for (int c = 1; c <= sample.LastChan; ++c)
    k.channels.push_back({sample.Symbol[c], sample.Xray[c], sample.TakeOffArray[c],
                          sample.KiloVoltsArray[c], sample.DisableQuantFlag[c], sample.NumCat[c],
                          sample.NumOxd[c], sample.StdAssign[c], sample.AtomicCharge[c]});
  return k;
}

// The analysis record's fields ZAFStd writes for one standard and sample,
// each where the replay writes it again: the line's summary values, the
// standard's composition, atomic numbers and weights, its assigned-standard
// values and its own column of the per-standard arrays.
struct StdKfacValues {
  float TotalWeight = 0, TotalOxygen = 0, CalculatedOxygen = 0, ExcessOxygen = 0, Zbar = 0,
        AtomicWeight = 0, OxygenFromHalogens = 0, HalogenCorrectedOxygen = 0,
        ChargeBalance = 0, FeCharge = 0, ZAFIter = 0;
  Array1<float, MAXCHAN> WtPercents, AtomicNumbers, AtomicWeights;
  Array1<float, MAXCHAN> StdAssignPercents, StdKfacs;
  Matrix1<float, kZAFFactorCount, MAXCHAN> StdAssignZAFFactors;
  Array1<std::string, MAXCHAN> Symbols;
  // Column stdindex of StdPercents, StdZAFFactors and StdContinuumAbsorptions.
  Array1<float, MAXCHAN> StdPercents, StdContinuumAbsorptions;
  Matrix1<float, kZAFFactorCount, MAXCHAN> StdZAFFactors;
  float StdZbar = 0;
};

}  // namespace

// What UpdateCalculate left, kept to be written again: the engine's state
// (its blocks, what it was set up for, its coefficient loader), the
// standard's record as what sets it apart from the composition it was made
// from (the channels aligned to the sample's, the element data), the log
// lines and the fields of the analysis record ZAFStd writes.
struct StdKfacEntry {
  StdKfacKey key;
  int16_t usedElements = 0;
  std::vector<std::byte> blocks;
  ZAFSetUp setUpFor;
  ZAFMacLoader loadMac;
  SampleRecordPatch stdsample;  // from the composition the key names
  int16_t stdLastChan = 0;
  std::vector<std::string> lines;
  // Whether ZAFStd wrote FeCharge (the standard holds iron).
  bool iron = false;
  int16_t oxygenChannel = 0;
  // Per channel of the sample: the assigned-standard values, the standard's
  // own column and continuum absorption, each where ZAFStd writes it.
  Array1<int16_t, MAXCHAN> line;  // the standard's channel of the sample's line, 0 none
  Array1<bool, MAXCHAN> assigned, factors;
  StdKfacValues values;
};

namespace {

// The standard's record a StdKfacRecordScope holds back: the entry whose
// record is to be written, from the composition it was made from.
struct HeldStdRecord {
  SampleRecord* target = nullptr;  // the scope's record; none outside a scope
  std::shared_ptr<const StdKfacEntry> entry;
  const SampleRecord* composition = nullptr;
};

HeldStdRecord& Held() {
  static HeldStdRecord held;
  return held;
}

// Hands each field ZAFStd writes for this standard and sample to
// copy(field of the analysis record, its kept value), in one order for
// keeping and replaying.
template <class Analysis, class Values, class Copy>
void ForEachWritten(const StdKfacEntry& e, Analysis& a, Values& v, const SampleRecord& sample,
                    Copy copy) {
  copy(a.TotalWeight, v.TotalWeight);
  copy(a.TotalOxygen, v.TotalOxygen);
  copy(a.CalculatedOxygen, v.CalculatedOxygen);
  copy(a.ExcessOxygen, v.ExcessOxygen);
  copy(a.Zbar, v.Zbar);
  copy(a.AtomicWeight, v.AtomicWeight);
  copy(a.OxygenFromHalogens, v.OxygenFromHalogens);
  copy(a.HalogenCorrectedOxygen, v.HalogenCorrectedOxygen);
  copy(a.ChargeBalance, v.ChargeBalance);
  if (e.iron) copy(a.FeCharge, v.FeCharge);
  copy(a.ZAFIter, v.ZAFIter);
  for (int i = 1; i <= e.stdLastChan; ++i) {
    copy(a.WtPercents[i], v.WtPercents[i]);
    copy(a.AtomicNumbers[i], v.AtomicNumbers[i]);
    copy(a.AtomicWeights[i], v.AtomicWeights[i]);
  }
  if (e.oxygenChannel > 0) copy(a.WtPercents[e.oxygenChannel], v.WtPercents[e.oxygenChannel]);

  const int16_t s = e.key.stdindex;
  for (int i = 1; i <= sample.LastElm; ++i) {
    if (!e.assigned[i]) continue;
    copy(a.StdAssignPercents[i], v.StdAssignPercents[i]);
    copy(a.StdKfacs[i], v.StdKfacs[i]);
    if (e.factors[i])
      for (int k = 1; k <= kZAFFactorCount; ++k)
        copy(a.StdAssignZAFFactors(k, i), v.StdAssignZAFFactors(k, i));
  }
  for (int i = 1; i <= sample.LastChan; ++i) {
    if (e.line[i] == 0) continue;
    copy(a.StdPercents(s, i), v.StdPercents[i]);
    copy(a.StdZbars[s], v.StdZbar);
    if (e.factors[i] && i <= sample.LastElm) {
      copy(a.Symbols[i], v.Symbols[i]);
      for (int k = 1; k <= kZAFFactorCount; ++k)
        copy(a.StdZAFFactors(k, s, i), v.StdZAFFactors(k, i));
    }
  }
  for (int i = 1; i <= sample.LastElm; ++i)
    if (e.line[i] > 0) copy(a.StdContinuumAbsorptions(s, i), v.StdContinuumAbsorptions[i]);
}

// Keeps what the calculation left in e; false when the standard's record
// is not the composition with the patch taken of it (then the entry is not
// kept and the next sample that asks calculates again).
bool Keep(StdKfacEntry& e, const ZAFEngine& engine, const AnalysisRecord& analysis,
          const SampleRecord& sample, const SampleRecord& composition,
          const SampleRecord& stdsample) {
  e.stdsample = SampleRecordPatch(composition, stdsample);
  // One record reused for every check.
  static SampleRecord again;
  again = composition;
  e.stdsample.ApplyTo(again);
  if (!(again == stdsample)) return false;
  e.usedElements = engine.UsedElements;
  ZAFSaveBlocks(engine.ZAFState, engine.Work, e.usedElements, e.blocks);
  e.setUpFor = engine.SetUpFor;
  e.loadMac = engine.LoadMac;

  e.stdLastChan = stdsample.LastChan;

  e.iron = IPOS1(stdsample.LastChan, Tables().ElementSymbols[26], stdsample.Symbol) > 0;
  if (stdsample.OxideOrElemental == 1 && stdsample.OxygenChannel > 0)
    e.oxygenChannel = stdsample.OxygenChannel;
  const ZAFRecord& zaf = engine.ZAFState;
  for (int i = 1; i <= sample.LastChan; ++i) {
    const int16_t s = IPOS10(sample.Symbol[i], sample.Xray[i], stdsample);
    e.line[i] = s;
    e.assigned[i] = s != 0 && i <= sample.LastElm && sample.StdAssign[i] == stdsample.Number;
    e.factors[i] = s != 0 && zaf.PureAbsorptionFactors[s] != 0;
  }
  ForEachWritten(e, analysis, e.values, sample,
                 [](const auto& field, auto& kept) { kept = field; });
  return true;
}

void Replay(const std::shared_ptr<const StdKfacEntry>& kept, ZAFEngine& engine,
            AnalysisRecord& analysis, const SampleRecord& sample, const SampleRecord& composition,
            SampleRecord& stdsample) {
  const StdKfacEntry& e = *kept;
  // Everything beyond the blocks of the set-up's elements is zero, in the
  // engine the calculation left and in one reset for as many.
  ZAFResetFor(engine, e.usedElements);
  ZAFRestoreBlocks(engine.ZAFState, engine.Work, e.usedElements, e.blocks);
  engine.SetUpFor = e.setUpFor;
  engine.LoadMac = e.loadMac;
  for (const std::string& line : e.lines) engine.Sink->Write(line);

  HeldStdRecord& held = Held();
  if (held.target == &stdsample) {
    held.entry = kept;
    held.composition = &composition;
  } else {
    stdsample = composition;
    e.stdsample.ApplyTo(stdsample);
  }
  ForEachWritten(e, analysis, e.values, sample,
                 [](auto& field, const auto& kept) { field = kept; });
}

// Passes every line on to the engine's sink and keeps a copy.
class RecordingSink : public ZAFLogSink {
 public:
  RecordingSink(ZAFLogSink& inner, std::vector<std::string>& lines)
      : m_inner(inner), m_lines(lines) {}
  bool Wanted() const override { return m_inner.Wanted(); }
  bool DebugMode() const override { return m_inner.DebugMode(); }
  bool VerboseDebugMode() const override { return m_inner.VerboseDebugMode(); }
  void Write(const std::string& line) override {
    m_lines.push_back(line);
    m_inner.Write(line);
  }

 private:
  ZAFLogSink& m_inner;
  std::vector<std::string>& m_lines;
};

// The engine writes to another sink for the scope's life.
class SinkSwap {
 public:
  SinkSwap(ZAFEngine& engine, ZAFLogSink& sink) : m_engine(engine), m_kept(engine.Sink) {
    engine.Sink = &sink;
  }
  ~SinkSwap() { m_engine.Sink = m_kept; }
  SinkSwap(const SinkSwap&) = delete;
  SinkSwap& operator=(const SinkSwap&) = delete;

 private:
  ZAFEngine& m_engine;
  ZAFLogSink* m_kept;
};

}  // namespace


void UpdateKeptStdKfacs(ZAFEngine& engine, int16_t stdindex, int16_t stdnumber,
                        AnalysisRecord& analysis, const SampleRecord& sample,
                        SampleRecord& stdsample, const std::function<void()>& calculate) {
  StdCompositionCache& cache = UpdateValidCompositionCache();
  // Factors are kept only from a composition the cache holds: one not read
  // yet has none.
  const auto read = cache.Compositions.find(stdnumber);
  StdKfacKey key =
      KeyOf(engine, stdindex, stdnumber, read == cache.Compositions.end() ? 0 : read->second.Read,
            sample);
  const auto kept = cache.Kfacs.find({stdindex, stdnumber});
  if (key.composition != 0 && kept != cache.Kfacs.end())
    for (const auto& entry : kept->second)
      if (entry->key == key) {
        Replay(entry, engine, analysis, sample, read->second.Record, stdsample);
        return;
      }
  // The calculation starts from the record as it stands.
  UpdateWriteHeldStdRecord();
  auto entry = std::make_shared<StdKfacEntry>();
  entry->key = std::move(key);
  // The engine's lines are kept to be written again; a line the element
  // data write to the program log themselves (a low overvoltage) makes
  // the calculation one to repeat.
  const std::string logged = Log().LogBuffer;
  {
    RecordingSink recorder(*engine.Sink, entry->lines);
    const SinkSwap swap(engine, recorder);
    calculate();
  }
  ++cache.KfacCalculations;
  std::string through = logged;  // the log with the engine's lines only
  for (const std::string& line : entry->lines) through += line + "\r\n";
  if (Log().LogBuffer != logged && Log().LogBuffer != through) return;
  const StdComposition& composition = UpdateStandardComposition(stdnumber);
  entry->key.composition = composition.Read;
  if (!Keep(*entry, engine, analysis, sample, composition.Record, stdsample)) return;
  // A bound on the memory of a long session; the factors are computed again
  // as needed.
  constexpr int kMostEntries = 4096;
  if (cache.KfacEntries >= kMostEntries) {
    cache.Kfacs.clear();
    cache.KfacEntries = 0;
  }
  cache.Kfacs[{stdindex, stdnumber}].push_back(std::move(entry));
  ++cache.KfacEntries;
}

StdKfacRecordScope::StdKfacRecordScope(SampleRecord& stdsample) {
  HeldStdRecord& held = Held();
  if (held.target != nullptr) return;
  held.target = &stdsample;
  m_owner = true;
}

StdKfacRecordScope::~StdKfacRecordScope() {
  if (!m_owner) return;
  try {
    UpdateWriteHeldStdRecord();
  } catch (...) {
    // Only a copy that found no memory gets here; the record stays as the
    // last calculation left it.
  }
  Held() = HeldStdRecord{};
}

void UpdateWriteHeldStdRecord() {
  HeldStdRecord& held = Held();
  if (!held.entry) return;
  const std::shared_ptr<const StdKfacEntry> entry = std::move(held.entry);
  held.entry.reset();
  *held.target = *held.composition;
  entry->stdsample.ApplyTo(*held.target);
}

}  // namespace orvane
