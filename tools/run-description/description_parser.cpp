#include "run-description/description_parser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/message_excerpt.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/service_settings.h"
#include "physics/element_data.h"
#include "probedb/run_options.h"
#include "probedb/standard_db.h"
#include "run-description/description_text.h"
#include "run-description/ranged_setting.h"
#include "startup/channel_rules.h"
#include "startup/condition_ranges.h"
#include "startup/instrument.h"
#include "startup/settings.h"
#include "startup/value_ranges.h"

namespace orvane {

namespace {

constexpr const char* kTitle = kMakeRunTitle;

// The fields of one statement: blank-separated, double quotes around a
// text with blanks (a doubled quote inside it stands for one quote), "#" to
// the end of the line a comment. A fault is the warning titled MakeRun,
// without its line, which the caller adds.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  const auto blank = [&](std::size_t at) {
    return at >= line.size() || line[at] == ' ' || line[at] == '\t' || line[at] == '\r';
  };
  while (i < line.size()) {
    const char c = line[i];
    if (blank(i)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string text;
      for (++i;; ++i) {
        if (i >= line.size()) Warn(kTitle, "a text has no closing quote");
        if (line[i] != '"') {
          text += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          text += '"';
          ++i;
        } else {
          break;
        }
      }
      ++i;
      if (!blank(i)) Warn(kTitle, "a quote inside a text must be written twice (\"\")");
      fields.push_back(std::move(text));
    } else {
      std::size_t end = i;
      while (!blank(end)) ++end;
      fields.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return fields;
}

// Runs body for statement `line`: every error it raises, the program's own
// checks' included, names the line and keeps the procedure that refused
// (MakeRun for an unnamed run-time error such as "Overflow").
template <class Body>
void OnLine(int line, Body&& body) {
  try {
    body();
  } catch (const OrvaneError& e) {
    throw OrvaneError(e.Procedure().empty() ? kTitle : e.Procedure(),
                      "Line " + NumTextPlain(int64_t{line}) + ": " + e.Text(), e.Kind());
  }
}

std::pair<double, double> SettingRange(const char* key) {
  const IniKey& k = RangedSetting(key);
  return {k.lo, k.hi};
}

class Parser {
 public:
  RunDescription Parse(const std::string& text) {
    if (const auto fault = FindDescriptionTextFault(text)) {
      OnLine(fault->line, [&] { Refuse(fault->what); });
    }
    std::istringstream in{std::string(WithoutByteOrderMark(text))};
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
      ++m_line;
      OnLine(m_line, [&] {
        if (line.size() > kMaxDescriptionLineChars) {
          Refuse("the line is longer than " +
                 NumTextPlain(static_cast<int64_t>(kMaxDescriptionLineChars)) + " characters");
        }
        m_fields = SplitFields(line);
        if (m_fields.empty()) return;
        any = true;
        Statement();
      });
    }
    OnLine(std::max(m_line, 1), [&] {
      if (!any) Refuse("the description is empty");
      if (!m_sawRun) Refuse("the description has no run statement");
      if (m_run.Samples.empty()) Refuse("the description has no samples");
    });
    CheckMANChannels();
    return std::move(m_run);
  }

 private:
  void Statement() {
    const std::string& key = m_fields[0];
    if (key == "run") {
      Run();
    } else if (key == "file") {
      File();
    } else if (key == "sample") {
      Sample();
    } else if (key == "conditions") {
      Conditions();
    } else if (key == "channel") {
      Channel();
    } else if (key == "specified") {
      Specified();
    } else if (key == "basis") {
      Basis();
    } else if (key == "pha") {
      Pha();
    } else if (key == "man") {
      Man();
    } else if (key == "line") {
      DataLine();
    } else if (key == "point") {
      ScanPoint();
    } else {
      Refuse("unknown statement \"" + MessageExcerpt(key) + "\"");
    }
  }

  [[noreturn]] static void Refuse(const std::string& what) { Warn(kTitle, what); }
  float InRange(std::size_t i, const char* what, double lo, double hi) const {
    const float v = Number(i, what, NumTextPlain(lo) + " to " + NumTextPlain(hi));
    if (!(v >= lo && v <= hi)) {
      Refuse(std::string(what) + " \"" + MessageExcerpt(m_fields[i]) + "\" is outside " +
             NumTextPlain(lo) + " to " + NumTextPlain(hi));
    }
    return v;
  }
  float InSettingRange(std::size_t i, const char* what, const char* key) const {
    const auto [lo, hi] = SettingRange(key);
    return InRange(i, what, lo, hi);
  }
  // A value of a stored column, within the range the program's readers
  // hold the column to (startup/value_ranges.h); the description gives
  // every such value, so 0 has no meaning of its own here.
  float InColumnRange(std::size_t i, const char* what, const ColumnRange& range) const {
    const bool twoSided = range.hi < std::numeric_limits<float>::max();
    const float v = Number(i, what, twoSided ? range.RangeText(false) : std::string());
    if (!range.HoldsWithoutZero(v)) {
      Refuse(range.OutsideText(what, "\"" + MessageExcerpt(m_fields[i]) + "\"", false));
    }
    return v;
  }
  void Expect(std::size_t n, const char* form) const {
    if (m_fields.size() != n) Refuse(std::string("expected ") + form);
  }
  // A 32-bit number; one beyond the range of a 32-bit float is refused
  // naming the field, as outside range (the field's limits) when it has one.
  float Number(std::size_t i, const char* what, const std::string& range = {}) const {
    std::optional<float> v;
    try {
      v = ParseSingle(m_fields[i]);
    } catch (const OrvaneError&) {
      Refuse(std::string(what) + " \"" + MessageExcerpt(m_fields[i]) + "\" is " +
             (range.empty() ? "too large" : "outside " + range));
    }
    if (!v) Refuse(std::string("bad ") + what + " \"" + MessageExcerpt(m_fields[i]) + "\"");
    return *v;
  }
  float NotNegative(std::size_t i, const char* what) const {
    const float v = Number(i, what);
    if (v < 0) Refuse(std::string("negative ") + what + " \"" + MessageExcerpt(m_fields[i]) + "\"");
    return v;
  }
  float Positive(std::size_t i, const char* what) const {
    const float v = Number(i, what);
    if (!(v > 0))
      Refuse(std::string(what) + " must be above 0, not \"" + MessageExcerpt(m_fields[i]) + "\"");
    return v;
  }
  int16_t Whole(std::size_t i, const char* what, int lo, int hi) const {
    const float v = Number(i, what, std::to_string(lo) + " to " + std::to_string(hi));
    if (v != std::floor(v) || v < static_cast<float>(lo) || v > static_cast<float>(hi)) {
      Refuse(std::string("bad ") + what + " \"" + MessageExcerpt(m_fields[i]) + "\" (" +
             std::to_string(lo) + " to " + std::to_string(hi) + ")");
    }
    return static_cast<int16_t>(v);
  }
  SampleRecord& Current(const char* statement) {
    if (m_run.Samples.empty()) Refuse(std::string(statement) + " before the first sample");
    return m_run.Samples.back();
  }
  SampleRecord& BeforeLines(const char* statement) {
    SampleRecord& s = Current(statement);
    if (s.Datarows > 0) Refuse(std::string(statement) + " after the sample's first data line");
    return s;
  }
  // An element as the element table writes it ("si" and "SI" are "Si"):
  // the program compares symbols as stored, letter for letter.
  std::string Element(std::size_t i) const {
    const std::optional<std::string> symbol = ElementSymbolAsWritten(m_fields[i]);
    if (!symbol) Refuse("unknown element \"" + MessageExcerpt(m_fields[i]) + "\"");
    return *symbol;
  }

  void Run() {
    Expect(3, "run <Faraday factor> <nominal beam>");
    if (!m_run.Samples.empty() || m_sawRun) Refuse("run must come once, before the first sample");
    m_sawRun = true;
    m_run.FaradayFactor = InColumnRange(1, "Faraday factor", ValueRanges().FaradayFactor);
    m_run.NominalBeam = InColumnRange(2, "nominal beam", ValueRanges().NominalBeam);
  }

  // The run's title, user and description, kept in its File row.
  void File() {
    if (m_fields.size() != 3 && m_fields.size() != 4) {
      Refuse("expected file \"<title>\" \"<user>\" [\"<description>\"]");
    }
    if (!m_run.Samples.empty() || m_sawFile) Refuse("file must come once, before the first sample");
    m_sawFile = true;
    if (Trim(m_fields[1]).empty()) Refuse("the run has no title");
    m_run.Title = m_fields[1];
    m_run.User = m_fields[2];
    if (m_fields.size() == 4) m_run.Description = m_fields[3];
  }

  void Sample() {
    if (m_fields.size() != 5 && m_fields.size() != 6) {
      Refuse("expected sample <type> <number> <set> \"<name>\" [\"<description>\"]");
    }
    if (!m_sawRun) Refuse("sample before the run statement");
    if (m_run.Samples.size() >= MAXSAMPLE) Refuse("more than 2000 samples");
    static const char* const kTypes[] = {"standard", "unknown", "wavescan"};
    int16_t type = 0;
    for (int16_t t = 1; t <= 3; ++t) {
      if (SameText(m_fields[1], kTypes[t - 1])) type = t;
    }
    if (type == 0)
      Refuse("bad sample type \"" + MessageExcerpt(m_fields[1]) +
             "\" (standard, unknown or wavescan)");
    SampleRecord s;
    InitSample(s);
    s.Type = type;
    s.Number = Whole(2, "sample number", 1, 32767);
    s.Set = Whole(3, "set", 1, 32767);
    s.Name = m_fields[4];
    if (Trim(s.Name).empty()) Refuse("the sample has no name");
    if (m_fields.size() == 6) s.Description = m_fields[5];
    s.OxideOrElemental = DefaultBasis();
    if (!m_samples.insert({s.Type, s.Number, s.Set}).second) {
      Refuse("sample " + MessageExcerpt(m_fields[1]) + " " + MessageExcerpt(m_fields[2]) + " set " +
             MessageExcerpt(m_fields[3]) + " is described twice");
    }
    if (s.Type == 1) KnownStandard(s.Number);
    m_run.Samples.push_back(std::move(s));
    m_run.SampleLines.push_back(m_line);
  }

  void Conditions() {
    Expect(5, "conditions <take-off> <kV> <beam> <beam size>");
    SampleRecord& s = BeforeLines("conditions");
    s.TakeOff = Number(1, "take-off angle", TakeOffRangeText());
    if (!TakeOffInRange(s.TakeOff))
      Refuse(TakeOffOutsideText("\"" + MessageExcerpt(m_fields[1]) + "\""));
    s.KiloVolts = InSettingRange(2, "beam energy", "KiloVolts");
    s.BeamCurrent = InSettingRange(3, "beam current", "BeamCurrent");
    s.BeamSize = InSettingRange(4, "beam size", "BeamSize");
    for (int c = 1; c <= s.LastElm; ++c) SetChannelConditions(s, c);
    CheckElements(s);
  }

  // The standard database (loaded in force) must hold the standard.
  static void KnownStandard(int16_t number) {
    if (StandardGetRow(number) == 0) {
      Refuse("standard " + NumTextPlain(number) + " is not in the standard database " +
             StandardDb().StandardDataFile);
    }
  }

  // The element checks every analysis passes through, on a copy of the
  // sample as described so far: a line the element does not emit, or that
  // the beam energy cannot excite, is refused here rather than in the run.
  // Until the sample's conditions are given its beam energy is not known;
  // the conditions statement checks the channels before it.
  static void CheckElements(const SampleRecord& s) {
    if (s.LastElm < 1 || s.KiloVolts <= 0) return;
    SampleRecord copy = s;
    ElementGetData(copy);
  }

  // A spectrometer position within its motor's travel.
  void Position(std::size_t i, const char* what, const ColumnRange& range, int16_t spec,
                float& position) const {
    position = InColumnRange(i, what, range);
    if (position == 0)
      Refuse(std::string(what) + " must be above 0, not \"" + MessageExcerpt(m_fields[i]) + "\"");
    const int16_t motor = static_cast<int16_t>(spec - Settings().NumberOfFixedSpecs);
    if (motor < 1) return;  // a fixed spectrometer does not move
    if (!IsSet(MiscMotorInBounds(motor, position))) {
      const InstrumentState& ins = Instrument();
      Refuse(std::string(what) + " \"" + MessageExcerpt(m_fields[i]) +
             "\" is beyond the travel of spectrometer " + NumTextPlain(spec) + " (" +
             NumTextPlain(ins.MotLoLimit[motor]) + " to " + NumTextPlain(ins.MotHiLimit[motor]) +
             ")");
    }
  }

  static void SetChannelConditions(SampleRecord& s, int c) {
    s.TakeOffArray[c] = s.TakeOff;
    s.KiloVoltsArray[c] = s.KiloVolts;
    s.BeamCurrentArray[c] = s.BeamCurrent;
    s.BeamSizeArray[c] = s.BeamSize;
  }

  void Channel() {
    Expect(11,
           "channel <element> <line> <spectrometer> <crystal> <on> <high> <low> <off|man> "
           "<standard> <dead time>");
    SampleRecord& s = BeforeLines("channel");
    if (FirstSpecifiedChannel(s) != 0) Refuse("an analysed channel after a specified element");
    if (s.LastElm >= MAXCHAN) Refuse("more than 40 channels");
    const std::string symbol = Element(1);
    // Hydrogen and helium emit no line a spectrometer measures: the
    // program's reader finds no spectrometer position for such a channel
    // and refuses the whole run.
    const int16_t z = IPOS1(MAXELM, m_fields[1], Tables().ElementSymbols);
    if (z == 1 || z == 2) {
      Refuse("element \"" + MessageExcerpt(m_fields[1]) +
             "\" emits no x-ray line (give it as a specified element)");
    }
    const ElementTables& t = Tables();
    const std::optional<std::string> xray = XrayAsWritten(m_fields[2]);
    if (!xray || xray->empty()) {
      Refuse("bad x-ray line \"" + MessageExcerpt(m_fields[2]) + "\" (ka, kb, la, lb, ma or mb)");
    }
    const int specs = SpectrometerCount();
    const int16_t spec = Whole(3, "spectrometer", 1, std::max(specs, 1));
    if (specs < 1) Refuse("no spectrometers are configured");
    const HeldCrystal held = HoldCrystal(spec, m_fields[4]);
    if (held.fault == HeldCrystal::Fault::NotOnSpectrometer) {
      Refuse("crystal \"" + MessageExcerpt(m_fields[4]) + "\" is not on spectrometer " +
             MessageExcerpt(m_fields[3]));
    }
    if (held.fault == HeldCrystal::Fault::NotInList)
      Refuse("crystal \"" + MessageExcerpt(m_fields[4]) + "\" is not in the crystal list");
    const int16_t crystal = held.listIndex;
    int16_t background = -1;
    if (SameText(m_fields[8], "off")) background = 0;
    if (SameText(m_fields[8], "man")) background = 1;
    if (background < 0)
      Refuse("bad background type \"" + MessageExcerpt(m_fields[8]) + "\" (off or man)");

    const int c = ++s.LastElm;
    s.LastChan = s.LastElm;
    s.Symbol[c] = symbol;
    s.Xray[c] = *xray;
    s.Motor[c] = spec;
    s.Order[c] = 1;
    s.Crystal[c] = t.CrystalListNames[crystal];
    s.Crystal2d[c] = t.CrystalList2ds[crystal];
    s.CrystalK[c] = t.CrystalListKs[crystal];
    const ValueRangeTable& ranges = ValueRanges();
    Position(5, "on-peak position", ranges.OnPeak, spec, s.OnPeak[c]);
    Position(6, "high off-peak position", ranges.HiPeak, spec, s.HiPeak[c]);
    Position(7, "low off-peak position", ranges.LoPeak, spec, s.LoPeak[c]);
    s.BackgroundType[c] = background;
    if (IsMANBackground(background)) m_manChannels.emplace_back(m_run.Samples.size() - 1, c, m_line);
    s.StdAssign[c] = Whole(9, "assigned standard", 0, 32767);
    if (s.StdAssign[c] != 0) KnownStandard(s.StdAssign[c]);
    // SCALERS.DAT holds counter dead times of 0.1 to 10 microseconds; 0
    // leaves the channel's counts uncorrected.
    // The description gives microseconds, the column holds seconds.
    const ColumnRange& deadTime = ValueRanges().DeadTime;
    const std::string range = NumTextPlain(ToSingle(static_cast<double>(deadTime.lo) * 1e6)) +
                              " to " +
                              NumTextPlain(ToSingle(static_cast<double>(deadTime.hi) * 1e6)) +
                              " microseconds (" + deadTime.note + ")";
    const float micro = Number(10, "dead time", range);
    s.DeadTime[c] = ToSingle(static_cast<double>(micro) * 1e-6);
    if (!deadTime.Holds(s.DeadTime[c])) {
      Refuse("dead time \"" + MessageExcerpt(m_fields[10]) + "\" is outside " + range);
    }
    OxideFormula(s, c);
    SetChannelConditions(s, c);
    CheckElements(s);
  }

  // The cations and oxygens of the element's default oxide (ELEMENTS.DAT),
  // as a channel added to an element set-up gets them.
  static void OxideFormula(SampleRecord& s, int c) {
    const ElementTables& t = Tables();
    const int16_t z = IPOS1(MAXELM, s.Symbol[c], t.ElementSymbols);
    s.NumCat[c] = t.NumberOfCations[z];
    s.NumOxd[c] = t.NumberOfOxygens[z];
  }

  // A new sample is calculated on the basis the settings file gives.
  static int16_t DefaultBasis() {
    const int16_t basis = Settings().OxideOrElemental;
    return basis == 1 || basis == 2 ? basis : int16_t{2};
  }

  void Basis() {
    Expect(2, "basis <oxide|elemental>");
    SampleRecord& s = BeforeLines("basis");
    if (SameText(m_fields[1], "oxide")) {
      s.OxideOrElemental = 1;
    } else if (SameText(m_fields[1], "elemental")) {
      s.OxideOrElemental = 2;
    } else {
      Refuse("bad basis \"" + MessageExcerpt(m_fields[1]) + "\" (oxide or elemental)");
    }
  }

  // The pulse-height analyser of the channel described last.
  void Pha() {
    Expect(6, "pha <baseline> <window> <gain> <bias> <inte|diff>");
    SampleRecord& s = BeforeLines("pha");
    if (s.LastElm < 1) Refuse("pha before the sample's first channel");
    const int c = s.LastElm;
    s.BaseLine[c] = NotNegative(1, "baseline");
    s.Window[c] = NotNegative(2, "window");
    s.Gain[c] = Positive(3, "gain");
    s.Bias[c] = NotNegative(4, "bias");
    if (SameText(m_fields[5], "inte")) {
      s.InteDiffMode[c] = 0;
    } else if (SameText(m_fields[5], "diff")) {
      s.InteDiffMode[c] = 1;
    } else {
      Refuse("bad analyser mode \"" + MessageExcerpt(m_fields[5]) + "\" (inte or diff)");
    }
  }

  // A channel's MAN key: its element, line, spectrometer and crystal. The
  // run keeps one list of MAN standards per key.
  using ManKey = std::tuple<std::string, std::string, int16_t, std::string>;
  static ManKey KeyOf(const SampleRecord& s, int c) {
    return {s.Symbol[c], s.Xray[c], s.Motor[c], s.Crystal[c]};
  }
  static std::string KeyText(const ManKey& k) {
    return std::get<0>(k) + " " + std::get<1>(k) + " " + NumTextPlain(std::get<2>(k)) + " " +
           std::get<3>(k);
  }
  struct ManList {
    int line = 0;
    int16_t order = 0;
    std::vector<int16_t> standards;
  };

  // The MAN standards of the channel described last, whose background is
  // MAN: the fit order (0 a constant, 1 a line, 2 a quadratic) and the
  // standards whose intensities give the background, at least one more
  // than the order, each once, none the channel's own standard.
  void Man() {
    if (m_fields.size() < 3 || m_fields.size() > 2 + MAXMAN)
      Refuse("expected man <fit order> <standard> ... (1 to 16 standards)");
    SampleRecord& s = BeforeLines("man");
    if (s.LastElm < 1) Refuse("man before the sample's first channel");
    const int c = s.LastElm;
    if (!IsMANBackground(s.BackgroundType[c]))
      Refuse("man after a channel whose background is off-peak (off)");
    if (s.MANStdAssign(1, c) > 0) Refuse("man given twice for the channel");
    ManList list;
    list.line = m_line;
    list.order = Whole(1, "MAN fit order", 0, 2);
    for (std::size_t f = 2; f < m_fields.size(); ++f) {
      const int16_t number = Whole(f, "MAN standard", 1, 32000);
      KnownStandard(number);
      if (number == s.StdAssign[c])
        Refuse("MAN standard " + NumTextPlain(number) + " is the channel's assigned standard");
      if (std::find(list.standards.begin(), list.standards.end(), number) != list.standards.end())
        Refuse("MAN standard " + NumTextPlain(number) + " is given twice");
      list.standards.push_back(number);
    }
    if (static_cast<int>(list.standards.size()) <= list.order) {
      Refuse("a MAN fit of order " + NumTextPlain(list.order) + " needs " +
             NumTextPlain(static_cast<int16_t>(list.order + 1)) + " MAN standards, not " +
             NumTextPlain(static_cast<int64_t>(list.standards.size())));
    }
    const ManKey key = KeyOf(s, c);
    if (const auto given = m_manLists.find(key); given != m_manLists.end()) {
      if (given->second.order != list.order || given->second.standards != list.standards) {
        Refuse("the MAN standards of " + KeyText(key) + " differ from those of line " +
               NumTextPlain(static_cast<int64_t>(given->second.line)) +
               " (a run keeps one list per element, line, spectrometer and crystal)");
      }
    } else {
      m_manLists.emplace(key, list);
    }
    s.MANLinearFitOrder[c] = list.order;
    for (std::size_t k = 0; k < list.standards.size(); ++k)
      s.MANStdAssign(static_cast<int>(k + 1), c) = list.standards[k];
  }

  // Every MAN channel has the MAN standards of its key, each a standard of
  // the run: without them no plot can fit the channel's background.
  void CheckMANChannels() {
    std::set<int16_t> standards;
    for (const SampleRecord& s : m_run.Samples)
      if (s.Type == 1) standards.insert(s.Number);
    for (const auto& channel : m_manChannels) {
      // Named plainly: clang 14 refuses a lambda that captures a binding.
      const std::size_t sample = std::get<0>(channel);
      const int c = std::get<1>(channel);
      OnLine(std::get<2>(channel), [&] {
        SampleRecord& s = m_run.Samples[sample];
        const ManKey key = KeyOf(s, c);
        const auto given = m_manLists.find(key);
        if (given == m_manLists.end()) {
          Refuse("the channel's background is MAN, and no man statement gives the MAN standards "
                 "of " + KeyText(key));
        }
        for (const int16_t number : given->second.standards) {
          if (standards.count(number) == 0) {
            OnLine(given->second.line, [&] {
              Refuse("MAN standard " + NumTextPlain(number) + " is no standard sample of the run");
            });
          }
          if (number == s.StdAssign[c]) {
            Refuse("MAN standard " + NumTextPlain(number) + " of " + KeyText(key) + " (line " +
                   NumTextPlain(static_cast<int64_t>(given->second.line)) +
                   ") is the channel's assigned standard");
          }
        }
        s.MANLinearFitOrder[c] = given->second.order;
        for (std::size_t k = 0; k < given->second.standards.size(); ++k)
          s.MANStdAssign(static_cast<int>(k + 1), c) = given->second.standards[k];
      });
    }
  }

  void Specified() {
    Expect(3, "specified <element> <weight percent>");
    SampleRecord& s = BeforeLines("specified");
    if (s.LastChan >= MAXCHAN) Refuse("more than 40 channels");
    const std::string symbol = Element(1);
    const int c = ++s.LastChan;
    s.Symbol[c] = symbol;
    s.Xray[c] = "";
    s.ElmPercent[c] = InColumnRange(2, "weight percent", ValueRanges().Percent);
    OxideFormula(s, c);
  }

  void DataLine() {
    SampleRecord& s = Current("line");
    if (s.Type == 3) Refuse("a wavescan's data are points: point <number> ...");
    ExpectPerChannel(s, 6,
                     "line <number> <good|bad> <date> <time> <beam> and six counts and times");
    const int l = LineHead(s);
    for (int c = 1; c <= s.LastElm; ++c) {
      const std::size_t f = 6 + 6 * static_cast<std::size_t>(c - 1);
      const float times[3] = {Positive(f + 1, "count time"), Positive(f + 3, "count time"),
                              Positive(f + 5, "count time")};
      const ValueRangeTable& ranges = ValueRanges();
      const float counts[3] = {InColumnRange(f, "count", ranges.OnCount),
                               InColumnRange(f + 2, "count", ranges.HiCount),
                               InColumnRange(f + 4, "count", ranges.LoCount)};
      s.OnCount(l, c) = DivF(counts[0], times[0]);
      s.HiCount(l, c) = DivF(counts[1], times[1]);
      s.LoCount(l, c) = DivF(counts[2], times[2]);
      WithinDeadTime(s, c, s.OnCount(l, c), f);
      if (!IsMANBackground(s.BackgroundType[c])) {
        WithinDeadTime(s, c, s.HiCount(l, c), f + 2);
        WithinDeadTime(s, c, s.LoCount(l, c), f + 4);
      }
      s.OnCountTime(l, c) = times[0];
      s.HiCountTime(l, c) = times[1];
      s.LoCountTime(l, c) = times[2];
      s.UnknownCountFactor(l, c) = 1;
      s.UnknownMaxCount(l, c) = SampleCountDefaults().DefaultMaxCount;
      s.OnBeamCountsArray(l, c) = s.OnBeamCount[l];
      s.LastOnCountTime[c] = times[0];
      s.LastHiCountTime[c] = times[1];
      s.LastLoCountTime[c] = times[2];
    }
  }

  // The dead-time correction has no true rate for an observed rate at or
  // beyond the counter's limit (a divisor 1 - N t, or 1 - (N t + (N t)^2 / 2)
  // for the precision formula, at or below 0): such counts are refused.
  void WithinDeadTime(const SampleRecord& s, int c, float rate, std::size_t countField) const {
    const double nt = static_cast<double>(rate) * s.DeadTime[c];
    const double divisor =
        RunState().DeadtimeCorrectionType == 2 ? 1.0 - (nt + nt * nt / 2.0) : 1.0 - nt;
    if (divisor > 0) return;
    Refuse("count \"" + MessageExcerpt(m_fields[countField]) + "\" in \"" +
           MessageExcerpt(m_fields[countField + 1]) + "\" s on the " + s.Symbol[c] + " " +
           s.Xray[c] + " channel is a rate at or beyond the counter's dead-time limit (1 / " +
           NumTextPlain(static_cast<float>(s.DeadTime[c] * 1e6)) + " us)");
  }

  // A data line or scan point: six fields, then perChannel for each of the
  // sample's analysed channels.
  void ExpectPerChannel(const SampleRecord& s, std::size_t perChannel,
                        const std::string& form) const {
    const std::size_t n = 6 + perChannel * static_cast<std::size_t>(s.LastElm);
    if (m_fields.size() != n) {
      Refuse("expected " + form + " for each of the sample's " + std::to_string(s.LastElm) +
             " channels (" + std::to_string(n) + " fields, not " + std::to_string(m_fields.size()) +
             ")");
    }
  }

  // The fields a data line and a scan point share: the number, status,
  // time and beam of a new line of the sample; returns its LineOrder.
  int LineHead(SampleRecord& s) {
    if (s.Datarows >= MAXROW) Refuse("more than 50 data lines");
    const int l = ++s.Datarows;
    s.LineNumber[l] = Whole(1, "line number", 1, 32767);
    if (!m_lineNumbers.insert(s.LineNumber[l]).second) {
      Refuse("line number " + MessageExcerpt(m_fields[1]) + " is used twice");
    }
    if (m_fields[2] == "good") {
      s.LineStatus[l] = kTrue;
      ++s.GoodDatarows;
    } else if (m_fields[2] == "bad") {
      s.LineStatus[l] = kFalse;
    } else {
      Refuse("bad line status \"" + MessageExcerpt(m_fields[2]) + "\" (good or bad)");
    }
    if (!ParseDayNumber(m_fields[3], m_fields[4], s.DateTime[l])) {
      Refuse("bad date and time \"" + MessageExcerpt(m_fields[3]) + " " +
             MessageExcerpt(m_fields[4]) + "\"");
    }
    s.OnBeamCount[l] = InSettingRange(5, "beam current", "BeamCurrent");
    s.HiBeamCount[l] = s.OnBeamCount[l];
    return l;
  }

  // One point of a wavescan: for each channel the spectrometer position, the
  // counts and the count time. The record holds the count rate as the
  // on-peak rate, the position as the high off-peak value and the
  // wavelength there (angstrom) as the low one.
  void ScanPoint() {
    SampleRecord& s = Current("point");
    if (s.Type != 3) Refuse("point in a sample that is not a wavescan");
    ExpectPerChannel(s, 3,
                     "point <number> <good|bad> <date> <time> <beam> and a position, counts and "
                     "count time");
    const int l = LineHead(s);
    const ElementTables& t = Tables();
    for (int c = 1; c <= s.LastElm; ++c) {
      const std::size_t f = 6 + 3 * static_cast<std::size_t>(c - 1);
      const int16_t motor = static_cast<int16_t>(s.Motor[c] - Settings().NumberOfFixedSpecs);
      if (motor < 1) {
        Refuse("spectrometer " + NumTextPlain(s.Motor[c]) + " is fixed and cannot scan");
      }
      float position = 0;
      Position(f, "scan position", ValueRanges().OnPeak, s.Motor[c], position);
      const float seconds = Positive(f + 2, "count time");
      s.OnCount(l, c) = DivF(InColumnRange(f + 1, "count", ValueRanges().OnCount), seconds);
      s.HiCount(l, c) = position;
      s.LoCount(l, c) = ToSingle(Div(
          static_cast<double>(position) * Instrument().MotUnitsToAngstromMicron[motor] *
              (static_cast<double>(s.Crystal2d[c]) * (1.0 - static_cast<double>(s.CrystalK[c]))),
          static_cast<double>(t.CrystalList2ds[3])));
      s.OnCountTime(l, c) = seconds;
      s.HiCountTime(l, c) = seconds;
      s.LoCountTime(l, c) = seconds;
      s.UnknownCountFactor(l, c) = 1;
      s.UnknownMaxCount(l, c) = SampleCountDefaults().DefaultMaxCount;
      s.OnBeamCountsArray(l, c) = s.OnBeamCount[l];
      s.LastWaveCountTime[c] = seconds;
    }
  }

  RunDescription m_run;
  std::vector<std::string> m_fields;
  int m_line = 0;
  bool m_sawRun = false;
  bool m_sawFile = false;
  std::set<std::tuple<int16_t, int16_t, int16_t>> m_samples;
  std::set<int16_t> m_lineNumbers;
  std::map<ManKey, ManList> m_manLists;
  // The MAN channels: sample index, channel and the line describing it.
  std::vector<std::tuple<std::size_t, int, int>> m_manChannels;
};

// Days from 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
long DaysFromCivil(long y, long m, long d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

bool ParseDayNumber(const std::string& date, const std::string& time, double& dayNumber) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char a = 0, b = 0, c = 0, e = 0;
  std::istringstream ds(date), ts(time);
  if (!(ds >> y >> a >> mo >> b >> d) || a != '-' || b != '-' || ds.peek() != EOF) return false;
  if (!(ts >> h >> c >> mi >> e >> s) || c != ':' || e != ':' || ts.peek() != EOF) return false;
  if (y < 1900 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || h < 0 ||
      mi < 0 || s < 0) {
    return false;
  }
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int monthDays[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d > monthDays[mo - 1]) return false;
  const long days = DaysFromCivil(y, mo, d);
  // Day 0 is 1899-12-30, 25569 days before 1970-01-01.
  dayNumber = static_cast<double>(days + 25569) + (h * 3600 + mi * 60 + s) / 86400.0;
  return true;
}

RunDescription ParseRunDescription(const std::string& text) { return Parser().Parse(text); }

}  // namespace orvane
