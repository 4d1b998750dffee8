#include "physics/zaf_kratio.h"

#include <algorithm>

#include "common/analysis_record.h"
#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/message_excerpt.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/sample_record.h"
#include "common/service_settings.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "startup/condition_ranges.h"
#include "startup/element_files.h"
#include "startup/free_format.h"
#include "startup/program_files.h"
#include "startup/settings_keys.h"

namespace orvane {

namespace {

constexpr int16_t kStandardNumber = 1;
constexpr int16_t kElemental = 2;

// Puts element z at mass fraction c on channel chan of the record.
void PutChannel(SampleRecord& s, int chan, int16_t z, float c, const std::string& xray) {
  const ElementTables& t = Tables();
  s.Symbol[chan] = t.ElementSymbols[z];
  s.Xray[chan] = xray;
  s.ElmPercent[chan] = ToSingle(static_cast<double>(c) * 100.0);
  s.NumCat[chan] = t.NumberOfCations[z];
  s.NumOxd[chan] = t.NumberOfOxygens[z];
  s.TakeOffArray[chan] = s.TakeOff;
  s.KiloVoltsArray[chan] = s.KiloVolts;
}

std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(Trim(text.substr(start, end == std::string::npos ? end : end - start)));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

int16_t ElementOf(const std::string& symbol) {
  return ElementSymbolIndex(symbol);
}

// The largest total of a composition: mass fractions rounded to four
// places may add up to a little above 1.
constexpr double kMaxTotal = 1.0001;

bool InComposition(const KRatioTarget& target, int16_t z) {
  for (const auto& [element, c] : target.composition)
    if (element == z) return true;
  return false;
}

// The values of one list that concern the target, into the run's list.
void PutEmpiricalList(EmpList& list, const std::vector<EmpRecord>& records,
                      const KRatioTarget& target, const char* kind) {
  list.Clear();
  int slot = 0;
  for (const EmpRecord& r : records) {
    if (!(r.value > 0) || !InComposition(target, r.emitter) || !InComposition(target, r.absorber))
      continue;
    if (slot == MAXEMP)
      Warn("KRatioApplyEmpirical", std::string("Too many empirical ") + kind +
                                       " values for the target (at most" + NumText(MAXEMP) + ")");
    ++slot;
    list.EmpEmitter[slot] = r.emitter;
    list.EmpXray[slot] = r.xray;
    list.EmpAbsorber[slot] = r.absorber;
    list.EmpValue[slot] = r.value;
    list.EmpString[slot] = r.comment;
  }
}

[[noreturn]] void Refuse(const std::string& text) { Warn("KRatioParseLine", text); }

// A number within the range the settings file accepts for the same
// quantity as its default (key of the settings key table); the limits are
// compared in 32-bit, so a value written exactly at one passes.
float SettingsRangedNumber(const std::string& field, const char* name, const char* key) {
  const IniKey* k = RangedSettingsKey(key);
  if (k == nullptr) Fail("KRatioParseLine", std::string("No range for ") + key);
  const auto value = ParseNumber(field);
  if (!value) Refuse(std::string("Invalid ") + name + " " + MessageExcerpt(field));
  const float lo = ToSingle(k->lo), hi = ToSingle(k->hi);
  if (!(*value >= lo && *value <= hi))
    Refuse(std::string("Invalid ") + name + " " + MessageExcerpt(field) + " (" + NumTextPlain(lo) +
           " to " + NumTextPlain(hi) + ")");
  return ToSingle(*value);
}

}  // namespace

namespace {

// What the element data and the standard's set-up derive in a channel, as
// an empty channel holds it.
void EmptyDerived(SampleRecord& s, int chan) {
  s.StdAssign[chan] = 0;
  s.XrayIndexes[chan] = 0;
  s.XrayEnergies[chan] = 0;
  s.AtomicNumbers[chan] = 0;
  s.AtomicWeights[chan] = 0;
  s.DisplaySymbols[chan].clear();
  s.OxideFormulas[chan].clear();
}

// Empties what a target's calculation writes in a channel: the fields
// PutChannel fills, and those the element data and the standard's set-up
// derive from them (the channel's counts are never touched). The values are
// those of an empty channel.
void EmptyTargetChannel(SampleRecord& s, int chan) {
  s.Symbol[chan].clear();
  s.Xray[chan].clear();
  s.ElmPercent[chan] = 0;
  s.NumCat[chan] = 0;
  s.NumOxd[chan] = 0;
  s.TakeOffArray[chan] = 0;
  s.KiloVoltsArray[chan] = 0;
  EmptyDerived(s, chan);
}

}  // namespace

struct KRatioCalculator::Records {
  SampleRecord standard;  // the target, as a standard
  SampleRecord sample;    // the one-channel sample it serves
  AnalysisRecord analysis;
  int16_t usedChannels = 0;  // channels the last target wrote
};

KRatioCalculator::KRatioCalculator(ZAFEngine& engine)
    : m_engine(engine), m_records(std::make_unique<Records>()) {
  InitSample(m_records->standard);
  InitSample(m_records->sample);
  InitStandards(m_records->analysis);
}

KRatioCalculator::~KRatioCalculator() = default;

float KRatioCalculator::KRatio(const KRatioTarget& target) {
  return Trap("ZAFTargetKRatio", [&] {
    const ElementTables& t = Tables();
    Records& r = *m_records;
    // Only the channels the previous target used differ from empty ones: a
    // channel this target writes again is emptied of what PutChannel does
    // not write, those beyond it wholly once they are known.
    const int16_t usedBefore = r.usedChannels;
    EmptyDerived(r.sample, 1);

    SampleRecord& standard = r.standard;
    standard.Number = kStandardNumber;
    standard.Type = 1;
    standard.Name = "Target";
    standard.OxideOrElemental = kElemental;
    standard.TakeOff = target.takeoff_deg;
    standard.KiloVolts = target.kilovolts;

    float emitterFraction = 0;
    for (const auto& [z, c] : target.composition)
      if (z == target.emitter) emitterFraction += c;
    r.usedChannels = std::max<int16_t>(usedBefore, 1);
    PutChannel(standard, 1, target.emitter, emitterFraction, t.XraySymbols[target.line]);
    EmptyDerived(standard, 1);
    int chan = 1;
    for (const auto& [z, c] : target.composition) {
      if (z == target.emitter || c <= 0) continue;
      if (chan == MAXCHAN) Fail("ZAFTargetKRatio", "Too many elements in the target");
      ++chan;
      r.usedChannels = std::max(usedBefore, static_cast<int16_t>(chan));
      PutChannel(standard, chan, z, c, "");
      EmptyDerived(standard, chan);
    }
    for (int16_t rest = static_cast<int16_t>(chan + 1); rest <= usedBefore; ++rest)
      EmptyTargetChannel(standard, rest);
    r.usedChannels = static_cast<int16_t>(chan);
    standard.LastElm = 1;
    standard.LastChan = static_cast<int16_t>(chan);

    // Hydrogen and helium emit no line a spectrometer measures: refused as
    // the element check refuses a line without emission data.
    if (target.emitter == 1 || target.emitter == 2)
      Warn("ElementCheckXray", "No x-ray emission data for " + t.ElementSymbols[target.emitter] +
                                   " " + t.XraySymbols[target.line]);

    SampleRecord& sample = r.sample;
    sample.TakeOff = target.takeoff_deg;
    sample.KiloVolts = target.kilovolts;
    PutChannel(sample, 1, target.emitter, 0.0f, t.XraySymbols[target.line]);
    sample.StdAssign[1] = kStandardNumber;
    sample.LastElm = sample.LastChan = 1;

    // The one value read back; it stays 0 when the standard has no such line.
    r.analysis.StdKfacs[1] = 0;
    ZAFStdKRatios(m_engine, r.analysis, sample, standard);
    return r.analysis.StdKfacs[1];
  });
}

float ZAFTargetKRatio(ZAFEngine& engine, const KRatioTarget& target) {
  KRatioCalculator calculator(engine);
  return calculator.KRatio(target);
}

KRatioTarget KRatioParseLine(const std::string& line) {
  return Trap("KRatioParseLine", [&] {
    const std::vector<std::string> fields = SplitOn(line, ',');
    if (fields.size() != 5)
      Refuse("Expected 5 fields (emitter,xray,kilovolts,takeoff,composition), found " +
             NumTextPlain(static_cast<int64_t>(fields.size())));
    KRatioTarget target;
    target.emitter = ElementOf(fields[0]);
    if (target.emitter == 0) Refuse("Invalid emitter " + MessageExcerpt(fields[0]));
    target.line = IPOS1(MAXRAY, fields[1], Tables().XraySymbols);
    if (target.line == 0) Refuse("Invalid xray " + MessageExcerpt(fields[1]));
    target.kilovolts = SettingsRangedNumber(fields[2], "kilovolts", "KiloVolts");
    const auto takeoff = ParseNumber(fields[3]);
    if (!takeoff) Refuse("Invalid takeoff " + MessageExcerpt(fields[3]));
    if (!TakeOffInRange(*takeoff)) Refuse(TakeOffOutsideText(MessageExcerpt(fields[3])));
    target.takeoff_deg = ToSingle(*takeoff);

    double sum = 0;
    for (const std::string& part : SplitOn(fields[4], ';')) {
      const std::vector<std::string> pair = SplitOn(part, ':');
      if (pair.size() != 2) Refuse("Invalid composition " + MessageExcerpt(fields[4]));
      const int16_t z = ElementOf(pair[0]);
      if (z == 0) Refuse("Invalid element " + MessageExcerpt(pair[0]) + " in composition");
      const auto c = ParseNumber(pair[1]);
      if (!c || *c < 0 || *c > 1)
        Refuse("Invalid mass fraction " + MessageExcerpt(pair[1]) + " of " +
               MessageExcerpt(pair[0]));
      if (InComposition(target, z))
        Refuse("Invalid composition " + MessageExcerpt(fields[4]) + ": " + MessageExcerpt(pair[0]) +
               " is given twice");
      target.composition.emplace_back(z, static_cast<float>(*c));
      sum += *c;
    }
    if (!(sum > 0)) Refuse("Invalid composition " + MessageExcerpt(fields[4]));
    if (sum > kMaxTotal)
      Refuse("Invalid composition " + MessageExcerpt(fields[4]) + ": its total " +
             NumTextPlain(ToSingle(sum)) + " is above " +
             NumTextPlain(static_cast<float>(kMaxTotal)));
    return target;
  });
}

KRatioEmpiricalValues KRatioLoadEmpirical() {
  return Trap("KRatioLoadEmpirical", [&] {
    KRatioEmpiricalValues values;
    const auto read = [](const std::string& path, std::vector<EmpRecord>& records) {
      FreeFormatReader file = FreeFormatReader::Open(path);
      EmpForEachRecord(file, "KRatioLoadEmpirical",
                       [&](int16_t, const EmpRecord& r) { records.push_back(r); });
    };
    read(Files().EmpMACFileName, values.macs);
    read(Files().EmpAPFFileName, values.apfs);
    return values;
  });
}

float KRatioApplyEmpirical(ZAFEngine& engine, const KRatioEmpiricalValues& values,
                           const KRatioTarget& target) {
  return Trap("KRatioApplyEmpirical", [&] {
    PutEmpiricalList(engine.Run.EmpMACs, values.macs, target, "MAC");
    PutEmpiricalList(engine.Run.EmpAPFs, values.apfs, target, "APF");
    double others = 0, weighted = 0;
    for (const auto& [z, c] : target.composition) {
      if (z == target.emitter) continue;
      float apf = 1;
      std::string comment;
      EmpFind(kEmpAPF, engine.Run.EmpAPFs, target.emitter, target.line, z, apf, comment);
      others += c;
      weighted += static_cast<double>(apf) * c;
    }
    return others > 0 ? ToSingle(weighted / others) : 1.0f;
  });
}

void KRatioLoadProgramFolder(const std::string& programPath) {
  Trap("KRatioLoadProgramFolder", [&] {
    FilesState& f = Files();
    Services().ProgramPath = programPath;
    f.XLineFileName = programPath + "XLINE.DAT";
    f.XEdgeFileName = programPath + "XEDGE.DAT";
    f.XFlurFileName = programPath + "XFLUR.DAT";
    f.AbsorbFileName = programPath + "ABSORB.DAT";
    f.EmpMACFileName = programPath + "EMPMAC.DAT";
    f.EmpAPFFileName = programPath + "EMPAPF.DAT";
    f.EmpFACFileName = programPath + "EMPFAC.DAT";
    f.CrystalsFileName = programPath + "CRYSTALS.DAT";
    f.ElementsFileName = programPath + "ELEMENTS.DAT";
    InitFormatConstants();
    InitSymbolTables(Tables());
    FreeFormatReader crystals = FreeFormatReader::Open(f.CrystalsFileName);
    InitCrystals(crystals);
    FreeFormatReader elements = FreeFormatReader::Open(f.ElementsFileName);
    InitElements(elements);
  });
}

}  // namespace orvane
