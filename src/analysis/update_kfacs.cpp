#include "analysis/update_kfacs.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/update_arrays.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_search.h"
#include "common/model_names.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/ui.h"
#include "physics/alpha_factors.h"
#include "physics/empirical.h"
#include "physics/zaf_log.h"
#include "physics/element_data.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_models.h"
#include "probedb/element_compact.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/standard_db.h"
#include "startup/condition_ranges.h"

namespace orvane {

namespace {

constexpr int16_t kStandardType = 1;
constexpr int16_t kOxygen = 8;  // atomic number

const char* const kStdKfacs = "UpdateStdKfacs";

bool Debug() { return IsSet(Log().DebugMode); }

// Appends channel d of the sample to the standard as an element it does
// not hold; the refusal when the standard has no channel left.
int16_t AppendChannelOf(const SampleRecord& sample, int d, SampleRecord& stdsample) {
  if (stdsample.LastChan >= MAXCHAN)
    Warn("UpdateCalculateUpdateStandard",
         "Too many elements in standard number " + NumText(stdsample.Number));
  const int16_t c = ++stdsample.LastChan;
  stdsample.TakeOffArray[c] = sample.TakeOffArray[d];
  stdsample.KiloVoltsArray[c] = sample.KiloVoltsArray[d];
  stdsample.Symbol[c] = sample.Symbol[d];
  stdsample.Xray[c] = sample.Xray[d];
  stdsample.NumCat[c] = sample.NumCat[d];
  stdsample.NumOxd[c] = sample.NumOxd[d];
  stdsample.LastElm = stdsample.LastChan;
  return c;
}

std::string NotInRunText(int16_t number, const SampleRecord& sample, int chan) {
  return "Standard number " + NumText(number) + ", the assigned standard for " +
         sample.Symbol[chan] + " " + sample.Xray[chan] + ", does not exist in this run. " +
         "Change the standard assignment or use the Add Standards to " +
         "Run menu under the Standard menu to add the standard to the run " +
         "and acquire data for it.";
}

// The standards already calculated within one UpdateStdKfacs, by index.
using DoneFlags = Array1<Flag, MAXSTD>;

void CalculateOnce(ZAFEngine& engine, int16_t s, int16_t number, DoneFlags& done,
                   AnalysisRecord& analysis, const SampleRecord& sample, SampleRecord& stdsample) {
  if (IsSet(done[s])) return;
  UpdateCalculate(engine, s, number, analysis, sample, stdsample);
  done[s] = kTrue;
}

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

// Compared member by member in this order: the standard and the size of
// the sample's channel set first, as they tell most entries apart.
struct StdKfacKey {
  int16_t stdindex = 0, stdnumber = 0;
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

StdKfacKey KeyOf(const ZAFEngine& engine, int16_t stdindex, int16_t stdnumber,
                 const SampleRecord& sample) {
  StdKfacKey k;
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

// The members of the standard's record that aligning it with the sample,
// its element data and its matrix correction can change; a replay copies
// the composition and writes those of them that changed.
using StdSampleChange = std::function<void(SampleRecord&)>;

template <auto Member>
void NoteChange(const SampleRecord& before, const SampleRecord& after,
                std::vector<StdSampleChange>& changes) {
  if (before.*Member == after.*Member) return;
  changes.push_back([value = after.*Member](SampleRecord& record) { record.*Member = value; });
}

template <auto... Members>
void NoteChanges(const SampleRecord& before, const SampleRecord& after,
                 std::vector<StdSampleChange>& changes) {
  (NoteChange<Members>(before, after, changes), ...);
}

void NoteStdSampleChanges(const SampleRecord& before, const SampleRecord& after,
                          std::vector<StdSampleChange>& changes) {
  using S = SampleRecord;
  NoteChanges<&S::TakeOff, &S::KiloVolts, &S::LastElm, &S::LastChan, &S::OxygenChannel,
              &S::TakeOffArray, &S::KiloVoltsArray, &S::BeamCurrentArray, &S::BeamSizeArray,
              &S::ColumnConditionMethodArray, &S::ColumnConditionStringArray, &S::Symbol,
              &S::Xray, &S::NumCat, &S::NumOxd, &S::ElmPercent, &S::ElmOffPeakCorrectionType,
              &S::Motor, &S::Order, &S::Crystal, &S::Crystal2d, &S::CrystalK, &S::OnPeak,
              &S::HiPeak, &S::LoPeak, &S::StdAssign, &S::StdAssignsFlag, &S::BackgroundType,
              &S::DisableQuantFlag, &S::DisableAcqFlag, &S::BaseLine, &S::Window, &S::Gain,
              &S::Bias, &S::InteDiffMode, &S::DeadTime, &S::DetectorSlitSize,
              &S::DetectorSlitPosition, &S::DetectorMode, &S::IntfElement, &S::IntfStd,
              &S::VolatileCorrectionUnks, &S::SpecifiedAreaPeakFactor, &S::LastCountFactor,
              &S::LastMaxCount, &S::LastOnCountTime, &S::LastHiCountTime, &S::LastLoCountTime,
              &S::LastWaveCountTime, &S::LastPeakCountTime, &S::LastQuickCountTime,
              &S::EDSWeightPercentsElementFlag, &S::OnPeakOffsets, &S::XrayEnergies,
              &S::AtomicWeights, &S::AtomicNumbers, &S::XrayIndexes, &S::OxideFormulas,
              &S::DisplaySymbols, &S::AtomicCharge, &S::MANStdAssign, &S::MANLinearFitOrder,
              &S::MANAbsCorFlag, &S::VolatileSlopes, &S::VolatileDeviations,
              &S::BackgroundExponentialBase, &S::BackgroundSlopeCoefficients,
              &S::BackgroundPolynomialCoefficients, &S::IntegratedIntensitiesUseIntegratedFlag,
              &S::IntegratedIntensitiesInitialStepSize, &S::IntegratedIntensitiesMinimumStepSize>(
      before, after, changes);
}

}  // namespace

// What UpdateCalculate left, kept to be written again: the engine's state
// (its blocks, what it was set up for, its coefficient loader), the
// standard's record as changes to its composition, the log lines and the
// fields of the analysis record ZAFStd writes.
struct StdKfacEntry {
  StdKfacKey key;
  int16_t usedElements = 0;
  std::vector<std::byte> blocks;
  ZAFSetUp setUpFor;
  ZAFMacLoader loadMac;
  std::vector<StdSampleChange> stdsampleChanges;
  // The whole record, where its changes alone do not give it back.
  std::unique_ptr<const SampleRecord> stdsampleWhole;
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

void Keep(StdKfacEntry& e, const ZAFEngine& engine, const AnalysisRecord& analysis,
          const SampleRecord& sample, const SampleRecord& stdsample) {
  e.usedElements = engine.UsedElements;
  ZAFSaveBlocks(engine.ZAFState, engine.Work, e.usedElements, e.blocks);
  e.setUpFor = engine.SetUpFor;
  e.loadMac = engine.LoadMac;

  // The composition as this command read it, and the record it became.
  SampleRecord rebuilt;
  UpdateGetStandardComposition(e.key.stdnumber, rebuilt);
  NoteStdSampleChanges(rebuilt, stdsample, e.stdsampleChanges);
  for (const StdSampleChange& change : e.stdsampleChanges) change(rebuilt);
  if (!(rebuilt == stdsample)) {
    e.stdsampleChanges.clear();
    e.stdsampleWhole = std::make_unique<const SampleRecord>(stdsample);
  }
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
}

void Replay(const StdKfacEntry& e, ZAFEngine& engine, AnalysisRecord& analysis,
            const SampleRecord& sample, SampleRecord& stdsample) {
  // Everything beyond the blocks of the set-up's elements is zero, in the
  // engine the calculation left and in one reset for as many.
  ZAFResetFor(engine, e.usedElements);
  ZAFRestoreBlocks(engine.ZAFState, engine.Work, e.usedElements, e.blocks);
  engine.SetUpFor = e.setUpFor;
  engine.LoadMac = e.loadMac;
  for (const std::string& line : e.lines) engine.Sink->Write(line);

  if (e.stdsampleWhole) {
    stdsample = *e.stdsampleWhole;
  } else {
    UpdateGetStandardComposition(e.key.stdnumber, stdsample);
    for (const StdSampleChange& change : e.stdsampleChanges) change(stdsample);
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

CorrectionPath CorrectionPathOf(int16_t correctionFlag, const char* procedure) {
  if (IsAlphaFactorMethod(correctionFlag)) return CorrectionPath::AlphaFactors;
  switch (correctionFlag) {
    case 0:
    case 5:
      return CorrectionPath::ZAF;
    case 4:
      return CorrectionPath::CalibrationCurve;
    default:
      Warn(procedure, InvalidSelectionText(CorrectionMethodNames, correctionFlag));
  }
}

bool UsesAlphaFactors(const char* procedure) {
  return CorrectionPathOf(RunState().CorrectionFlag, procedure) == CorrectionPath::AlphaFactors;
}

void CheckSampleConditions(const char* procedure, const SampleRecord& sample) {
  const auto check = [&](float takeOff, float kiloVolts, const std::string& where) {
    const std::string sampleText = "Sample " + NumText(sample.Number) + " " + sample.Name + where;
    if (takeOff != 0.0f && !TakeOffInRange(takeOff))
      Warn(procedure, sampleText + ": " + TakeOffOutsideText(NumTextPlain(takeOff)));
    if (kiloVolts != 0.0f && !KiloVoltsInRange(kiloVolts))
      Warn(procedure, sampleText + ": " + KiloVoltsOutsideText(NumTextPlain(kiloVolts)));
  };
  check(sample.TakeOff, sample.KiloVolts, "");
  for (int16_t c = 1; c <= sample.LastChan; ++c)
    check(sample.TakeOffArray[c], sample.KiloVoltsArray[c],
          ", channel " + NumText(c) + " (" + sample.Symbol[c] + " " + sample.Xray[c] + ")");
}

void UpdateCalculate(ZAFEngine& engine, int16_t stdindex, int16_t stdnumber,
                     AnalysisRecord& analysis, const SampleRecord& sample,
                     SampleRecord& stdsample) {
  Trap("UpdateCalculate", [&] {
    CheckSampleConditions("UpdateCalculate", sample);
    const CorrectionPath path = CorrectionPathOf(RunState().CorrectionFlag, "UpdateCalculate");
    if (path == CorrectionPath::AlphaFactors) {
      UpdateCalculateUpdateStandard(stdnumber, sample, stdsample);
      ZAFLoadRunSelections(engine);
      AFactorStd(engine, stdindex, analysis, sample, stdsample);
      return;
    }
    // The matrix correction of a standard is the same for every sample of
    // the same channel set: computed once per command. Under the log's
    // debug switches it is computed each time, its listings written.
    StdCompositionCache& cache = UpdateValidCompositionCache();
    ZAFLoadRunSelections(engine);
    if (IsSet(Log().DebugMode) || IsSet(Log().VerboseDebugMode)) {
      UpdateCalculateUpdateStandard(stdnumber, sample, stdsample);
      ZAFStd(engine, stdindex, analysis, sample, stdsample);
      return;
    }
    StdKfacKey key = KeyOf(engine, stdindex, stdnumber, sample);
    for (const auto& entry : cache.Kfacs)
      if (entry->key == key) {
        Replay(*entry, engine, analysis, sample, stdsample);
        return;
      }
    auto entry = std::make_shared<StdKfacEntry>();
    entry->key = std::move(key);
    // The engine's lines are kept to be written again; a line the element
    // data write to the program log themselves (a low overvoltage) makes
    // the calculation one to repeat.
    const std::string logged = Log().LogBuffer;
    {
      RecordingSink recorder(*engine.Sink, entry->lines);
      const SinkSwap swap(engine, recorder);
      UpdateCalculateUpdateStandard(stdnumber, sample, stdsample);
      ZAFStd(engine, stdindex, analysis, sample, stdsample);
    }
    ++cache.KfacCalculations;
    std::string through = logged;  // the log with the engine's lines only
    for (const std::string& line : entry->lines) through += line + "\r\n";
    if (Log().LogBuffer != logged && Log().LogBuffer != through) return;
    Keep(*entry, engine, analysis, sample, stdsample);
    cache.Kfacs.push_back(std::move(entry));
  });
}

void UpdateCalculateUpdateStandard(int16_t stdnumber, const SampleRecord& sample,
                                   SampleRecord& stdsample) {
  Trap("UpdateCalculateUpdateStandard", [&] {
    UpdateGetStandardComposition(stdnumber, stdsample);

    // The standard's elements under the sample's conditions; one the sample
    // does not hold is only part of the matrix.
    for (int a = 1; a <= stdsample.LastChan; ++a) {
      const int16_t b = IPOS1(sample.LastChan, stdsample.Symbol[a], sample.Symbol);
      if (b == 0) {
        stdsample.Xray[a] = "";
        continue;
      }
      stdsample.TakeOffArray[a] = sample.TakeOffArray[b];
      stdsample.KiloVoltsArray[a] = sample.KiloVoltsArray[b];
    }
    // Each on the line the sample quantifies it by.
    for (int a = 1; a <= stdsample.LastChan; ++a) {
      const int16_t b = IPOS9(stdsample.Symbol[a], sample);
      if (b > 0) stdsample.Xray[a] = sample.Xray[b];
    }

    // An element the sample measures and the standard lacks is present at
    // the smallest amount, so that the standard has a factor for it.
    for (int d = 1; d <= sample.LastElm; ++d) {
      if (IPOS1(stdsample.LastChan, sample.Symbol[d], stdsample.Symbol) != 0) continue;
      const int16_t c = AppendChannelOf(sample, d, stdsample);
      stdsample.AtomicCharge[c] = sample.AtomicCharge[d];
      stdsample.ElmPercent[c] = NotAnalyzedValue;
    }
    // An element measured on a second line stands on a second channel with
    // the same percent.
    for (int d = 1; d <= sample.LastElm; ++d) {
      if (IPOS10(sample.Symbol[d], sample.Xray[d], stdsample) != 0) continue;
      const int16_t c = AppendChannelOf(sample, d, stdsample);
      const int16_t earlier =
          IPOS1(static_cast<int16_t>(c - 1), sample.Symbol[d], stdsample.Symbol);
      stdsample.ElmPercent[c] = IsSet(sample.DisableQuantFlag[d]) || earlier == 0
                                    ? NotAnalyzedValue
                                    : stdsample.ElmPercent[earlier];
    }
    GetElmSaveSampleOnly(stdsample);
  });
}

void UpdateAllStdKfacs(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                       SampleRecord& stdsample) {
  Trap("UpdateAllStdKfacs", [&] {
    IOWriteLog("Calculating All Standard K-factors...");
    const SampleListState& list = SampleList();
    for (int16_t i = 1; i <= list.NumberOfStandards; ++i) {
      IOWriteLog("Standard " + NumText(list.StandardNumbers[i]) + " " + list.StandardNames[i]);
      UpdateCalculate(engine, i, list.StandardNumbers[i], analysis, sample, stdsample);
    }
    if (CorrectionPathOf(RunState().CorrectionFlag, "UpdateAllStdKfacs") ==
        CorrectionPath::AlphaFactors)
      IOWriteLog("Standard Beta-factors Calculated at " + NumText(sample.TakeOff) +
                 " takeoff and " + NumText(sample.KiloVolts) + " keV");
    else
      IOWriteLog("Standard K-factors Calculated");
  });
}

void UpdateStdKfacs(ZAFEngine& engine, AnalysisRecord& analysis, const SampleRecord& sample,
                    SampleRecord& stdsample) {
  Trap(kStdKfacs, [&] {
    if (SampleList().NumberOfSamples == 0 || sample.LastChan == 0) return;
    DoneFlags done;

    if (Debug()) IOWriteLog("Calculating assigned standard K-factors...");
    for (int i = 1; i <= sample.LastElm; ++i) {
      const int16_t number = sample.StdAssign[i];
      if (number == 0)
        Warn(kStdKfacs,
             "No standard assigned for " + sample.Symbol[i] + " in sample " +
                 TypeLoadString(sample) + ". " +
                 "Make sure that all elements are assigned a standard by first clicking the "
                 "Standard " +
                 "Assignments button in the Analyze! window and confirming the default standard "
                 "assignments." +
                 "\r\n\r\n" +
                 "Note also, that because new samples are created based on the last unknown "
                 "sample, the " +
                 "samples selected for standard assignments should generally include the last "
                 "unknown sample.");
      const int16_t s = RunStandardIndex(number);
      if (s == 0) Warn(kStdKfacs, NotInRunText(number, sample, i));
      CalculateOnce(engine, s, number, done, analysis, sample, stdsample);
    }

    // The standards of each channel's slots, the event loop let run after
    // each channel.
    const auto slots = [&](int count, auto numberOf, auto notInRun) {
      for (int i = 1; i <= sample.LastElm; ++i) {
        for (int k = 1; k <= count; ++k) {
          const int16_t number = numberOf(k, i);
          if (number <= 0) continue;
          const int16_t s = RunStandardIndex(number);
          if (s == 0) Warn(kStdKfacs, notInRun(number, i));
          CalculateOnce(engine, s, number, done, analysis, sample, stdsample);
        }
        UI().Yield();
      }
    };

    if (Debug()) IOWriteLog("Calculating assigned interference standard K-factors...");
    slots(
        MAXINTF, [&](int k, int i) { return sample.IntfStd(k, i); },
        [&](int16_t number, int i) { return NotInRunText(number, sample, i); });

    if (Debug()) IOWriteLog("Calculating assigned MAN standard K-factors...");
    slots(
        MAXMAN, [&](int k, int i) { return sample.MANStdAssign(k, i); },
        [&](int16_t number, int i) {
          return "MAN Standard number " + NumText(number) + ", an assigned MAN standard for " +
                 sample.Symbol[i] + " " + sample.Xray[i] + ", does not exist in this run. " +
                 "Change the MAN standard assignments under the Analytical | MAN Fits menu, "
                 "or use the Add Standards to " +
                 "Run menu under the Standard menu to add the MAN standard to the run " +
                 "and acquire data for it.";
        });

    // Every quantified channel's standard must hold the channel's element.
    const SampleListState& list = SampleList();
    for (int i = 1; i <= sample.LastElm; ++i) {
      if (IsSet(sample.DisableQuantFlag[i])) continue;
      const int16_t s = RunStandardIndex(sample.StdAssign[i]);
      if (s == 0) Warn(kStdKfacs, NotInRunText(sample.StdAssign[i], sample, i));
      if (analysis.StdPercents(s, i) < MinStdPercent)
        Warn(kStdKfacs,
             "Insufficient assigned standard percent on " + sample.Symbol[i] + " channel " +
                 " in standard " + NumText(list.StandardNumbers[s]) + " " + list.StandardNames[s] +
                 ". " + "Try assigning a different standard to sample " + NumText(sample.Number) +
                 " " + sample.Name + " for the analysis " + "of " + sample.Symbol[i] +
                 " using the Standard Assigments button in the ANALYZE! window.");
    }
  });
}

void UpdateStdElements(AnalysisRecord& analysis, SampleRecord& sample, SampleRecord& stdsample) {
  Trap("UpdateStdElements", [&] {
    if (SampleList().NumberOfSamples == 0 || sample.LastChan == 0) return;
    if (Debug()) {
      IOWriteLog("");
      IOWriteLog("Checking for unanalyzed elements in standard sample...");
    }
    Flag added = kFalse;
    if (sample.Type == kStandardType) {
      UpdateGetStandardComposition(sample.Number, stdsample);
      const ElementTables& t = Tables();
      for (int i = 1; i <= stdsample.LastChan; ++i) {
        if (IPOS1(sample.LastChan, stdsample.Symbol[i], sample.Symbol) != 0) continue;
        if (!(stdsample.ElmPercent[i] > MinSpecifiedStdPercent)) continue;
        if (sample.LastChan >= MAXCHAN)
          Warn("UpdateStdElements",
               "Too many elements in standard number " + NumText(stdsample.Number));
        const int16_t c = ++sample.LastChan;
        sample.TakeOffArray[c] = sample.TakeOff;
        sample.KiloVoltsArray[c] = sample.KiloVolts;
        sample.Symbol[c] = stdsample.Symbol[i];
        sample.Xray[c] = "";
        const int16_t z = ElementSymbolIndex(stdsample.Symbol[i]);
        if (z > 0) {
          sample.NumCat[c] = t.NumberOfCations[z];
          sample.NumOxd[c] = t.NumberOfOxygens[z];
          sample.AtomicCharge[c] = t.AtomicCharges[z];
        }
        added = kTrue;
      }
    }

    UpdateAddCalculatedOxygen(added, sample);
    if (sample.Type != kStandardType) return;

    const int16_t s = RunStandardIndex(sample.Number);
    if (s == 0) return;
    for (int i = 1; i <= sample.LastChan; ++i) {
      const int16_t k = IPOS1(stdsample.LastChan, sample.Symbol[i], stdsample.Symbol);
      analysis.StdPercents(s, i) = k > 0 ? stdsample.ElmPercent[k] : NotAnalyzedValue;
    }
  });
}

void UpdateAddCalculatedOxygen(Flag& added, SampleRecord& sample) {
  Trap("UpdateAddCalculatedOxygen", [&] {
    const ElementTables& t = Tables();
    if (sample.OxideOrElemental == 1 &&
        IPOS1(sample.LastChan, t.ElementSymbols[kOxygen], sample.Symbol) == 0) {
      if (sample.LastChan >= MAXCHAN)
        Warn("UpdateAddCalculatedOxygen",
             "Too many elements in sample number " + NumText(sample.Number));
      added = kTrue;
      const int16_t c = ++sample.LastChan;
      sample.Symbol[c] = t.ElementSymbols[kOxygen];
      sample.Xray[c] = "";
      sample.NumCat[c] = t.NumberOfCations[kOxygen];
      sample.NumOxd[c] = t.NumberOfOxygens[kOxygen];
    }
    if (!IsSet(added)) return;
    if (Debug()) IOWriteLog("Elements added To element list, reloading sample arrays...");
    ElementGetData(sample);
  });
}

namespace {

// The highest slot 1..count of the matrix in use on any analysed channel.
template <class Slots>
int16_t HighestSlot(const SampleRecord& sample, int16_t count, const Slots& slots) {
  int16_t most = 0;
  for (int i = 1; i <= sample.LastElm; ++i)
    for (int16_t k = 1; k <= count; ++k)
      if (slots(k, i) > 0 && k > most) most = k;
  return most;
}

}  // namespace

int16_t UpdateGetMaxInterfStds(const SampleRecord& sample) {
  return HighestSlot(sample, MAXINTF, sample.IntfStd);
}

int16_t UpdateGetMaxMANStds(const SampleRecord& sample) {
  return HighestSlot(sample, MAXMAN, sample.MANStdAssign);
}

}  // namespace orvane
