/*
 * Turns the text of a run description into a RunDescription and writes that as a new probe
 * database. The parser takes one statement per line, checks it at once against the element,
 * crystal and spectrometer tables in force, and adds it to the last sample described, so the order
 * of the statements matters. MakeRunLoadProgramFolder fills those shared tables and has to run
 * before a description with channels is parsed. MakeRun then hands the parsed samples to the
 * database writers, which work through the global file information and run options. An error ends
 * the whole parse or build.
 */
#include "run-description/run_description.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <tuple>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "probedb/file_info.h"
#include "probedb/probe_schema.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "probedb/sample_writer.h"
#include "physics/zaf_kratio.h"
#include "startup/free_format.h"
#include "startup/ini_file.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"

namespace orvane {

namespace {

constexpr const char* kTitle = "MakeRun";
// The file version this program writes.
constexpr float kRunVersion = ProgramVersionNumber;

// The fields of one statement: blank-separated, double quotes around a
// text with blanks, "#" to the end of the line a comment.
std::vector<std::string> SplitFields(const std::string& line, int number) {
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A carriage return counts as a blank, so lines ending in CR LF read the same as lines ending
    // in LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // A quoted text has no escapes and ends at the next quote. An empty pair of quotes still
      // gives a field, an empty one, so it counts towards the number a statement expects.
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        Warn(kTitle, "Line " + NumTextPlain(int64_t{number}) + ": a text has no closing quote");
      }
      fields.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      // Quotes and "#" are special only where a field begins: ab#c is one field of four
      // characters, while ab #c is the field ab and a comment.
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      fields.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return fields;
}

// Holds the state of one parse. Each statement method reads m_fields and changes m_run; a refusal
// leaves by exception, so a half-filled sample never reaches the caller.
class Parser {
 public:
  RunDescription Parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      // Blank and comment lines are counted too, so that the number in a message is the line an
      // editor shows.
      ++m_line;
      m_fields = SplitFields(line, m_line);
      if (m_fields.empty()) continue;
      const std::string& key = m_fields[0];
      if (key == "run") {
        Run();
      } else if (key == "sample") {
        Sample();
      } else if (key == "conditions") {
        Conditions();
      } else if (key == "channel") {
        Channel();
      } else if (key == "specified") {
        Specified();
      } else if (key == "line") {
        DataLine();
      } else {
        Refuse("unknown statement \"" + key + "\"");
      }
    }
    // A member is not moved by a plain return, hence the explicit move. It empties the parser's
    // run, so a Parser serves for one text.
    return std::move(m_run);
  }

 private:
  // The statement methods carry on as if a refused value could not occur, so this must never
  // return.
  [[noreturn]] void Refuse(const std::string& what) const {
    Warn(kTitle, "Line " + NumTextPlain(int64_t{m_line}) + ": " + what);
  }
  // The count includes the statement's own keyword. It has to come before any field is read,
  // because the number readers index m_fields unchecked.
  void Expect(std::size_t n, const char* form) const {
    if (m_fields.size() != n) Refuse(std::string("expected ") + form);
  }
  float Number(std::size_t i, const char* what) const {
    const std::optional<float> v = ParseSingle(m_fields[i]);
    if (!v) Refuse(std::string("bad ") + what + " \"" + m_fields[i] + "\"");
    return *v;
  }
  float NotNegative(std::size_t i, const char* what) const {
    const float v = Number(i, what);
    if (v < 0) Refuse(std::string("negative ") + what + " \"" + m_fields[i] + "\"");
    return v;
  }
  // The negated comparison also refuses a value that is not a number, which v <= 0 would let
  // through.
  float Positive(std::size_t i, const char* what) const {
    const float v = Number(i, what);
    if (!(v > 0)) Refuse(std::string(what) + " must be above 0, not \"" + m_fields[i] + "\"");
    return v;
  }
  // Reads a float and refuses one with a fraction: 2.5 differs from its floor, 2. The limits
  // passed in stay within 0 to 32767, which a float holds exactly and int16_t can take.
  int16_t Whole(std::size_t i, const char* what, int lo, int hi) const {
    const float v = Number(i, what);
    if (v != std::floor(v) || v < static_cast<float>(lo) || v > static_cast<float>(hi)) {
      Refuse(std::string("bad ") + what + " \"" + m_fields[i] + "\" (" + std::to_string(lo) +
             " to " + std::to_string(hi) + ")");
    }
    return static_cast<int16_t>(v);
  }
  // The reference points into the samples vector and holds only until the next sample is added, so
  // it is fetched anew for each statement.
  SampleRecord& Current(const char* statement) {
    if (m_run.Samples.empty()) Refuse(std::string(statement) + " before the first sample");
    return m_run.Samples.back();
  }
  // The layout of a sample is fixed by its first data line: the line's field count follows from
  // the channels, and a channel added later would have no counts in the lines already read.
  SampleRecord& BeforeLines(const char* statement) {
    SampleRecord& s = Current(statement);
    if (s.Datarows > 0) Refuse(std::string(statement) + " after the sample's first data line");
    return s;
  }
  void Element(std::size_t i) const {
    if (IPOS1(MAXELM, m_fields[i], Tables().ElementSymbols) == 0) {
      Refuse("unknown element \"" + m_fields[i] + "\"");
    }
  }

  void Run() {
    Expect(3, "run <Faraday factor> <nominal beam>");
    // Both tests are needed: m_sawRun catches a second run statement when no sample has come
    // between the two.
    if (!m_run.Samples.empty() || m_sawRun) Refuse("run must come once, before the first sample");
    m_sawRun = true;
    m_run.FaradayFactor = Positive(1, "Faraday factor");
    m_run.NominalBeam = NotNegative(2, "nominal beam");
  }

  void Sample() {
    if (m_fields.size() != 5 && m_fields.size() != 6) {
      Refuse("expected sample <type> <number> <set> \"<name>\" [\"<description>\"]");
    }
    if (m_run.Samples.size() >= MAXSAMPLE) Refuse("more than 2000 samples");
    static const char* const kTypes[] = {"standard", "unknown", "wavescan"};
    int16_t type = 0;
    // The type stored is the name's place in kTypes counted from 1, so unknown gives 2; 0 means no
    // name matched.
    for (int16_t t = 1; t <= 3; ++t) {
      if (SameText(m_fields[1], kTypes[t - 1])) type = t;
    }
    if (type == 0) Refuse("bad sample type \"" + m_fields[1] + "\" (standard, unknown or wavescan)");
    SampleRecord s;
    InitSample(s);
    s.Type = type;
    s.Number = Whole(2, "sample number", 1, 32767);
    s.Set = Whole(3, "set", 1, 32767);
    s.Name = m_fields[4];
    if (Trim(s.Name).empty()) Refuse("the sample has no name");
    if (m_fields.size() == 6) s.Description = m_fields[5];
    // Type, number and set together identify a sample, so unknown 4 set 1 may stand beside
    // standard 4 set 1 or unknown 4 set 2.
    if (!m_samples.insert({s.Type, s.Number, s.Set}).second) {
      Refuse("sample " + m_fields[1] + " " + m_fields[2] + " set " + m_fields[3] +
             " is described twice");
    }
    m_run.Samples.push_back(std::move(s));
  }

  void Conditions() {
    Expect(5, "conditions <take-off> <kV> <beam> <beam size>");
    SampleRecord& s = BeforeLines("conditions");
    s.TakeOff = Positive(1, "take-off angle");
    s.KiloVolts = Positive(2, "beam energy");
    s.BeamCurrent = Positive(3, "beam current");
    s.BeamSize = NotNegative(4, "beam size");
    // Channels already described take the new conditions here, and later ones copy them in
    // Channel, so conditions and channel statements may come in either order.
    for (int c = 1; c <= s.LastElm; ++c) SetChannelConditions(s, c);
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
    // Analysed channels fill places 1 to LastElm and specified elements those after, up to
    // LastChan. With two channels and one specified element, a further channel would take place 3,
    // which the specified element already holds.
    if (s.LastChan > s.LastElm) Refuse("an analysed channel after a specified element");
    if (s.LastElm >= MAXCHAN) Refuse("more than 40 channels");
    Element(1);
    const ElementTables& t = Tables();
    if (IPOS1(MAXRAY, m_fields[2], t.XraySymbols) == 0) {
      Refuse("bad x-ray line \"" + m_fields[2] + "\" (ka, kb, la, lb, ma or mb)");
    }
    const SettingsState& set = Settings();
    const int specs = set.NumberOfFixedSpecs + set.NumberOfTunableSpecs;
    // With no spectrometers the upper limit is raised to 1, which keeps the range in the message
    // sensible; the next line then refuses the statement.
    const int16_t spec = Whole(3, "spectrometer", 1, std::max(specs, 1));
    if (specs < 1) Refuse("no spectrometers are configured");
    const InstrumentState& ins = Instrument();
    bool mounted = false;
    // The crystal must be mounted on this spectrometer and, below, also be in the general crystal
    // list, since its 2d and k values are taken from there.
    for (int k = 1; k <= ins.ScalNumberOfCrystals[spec] && k <= MAXCRYS; ++k) {
      mounted = mounted || SameText(ins.ScalCrystalNames(k, spec), m_fields[4]);
    }
    if (!mounted) {
      Refuse("crystal \"" + m_fields[4] + "\" is not on spectrometer " + m_fields[3]);
    }
    const int16_t crystal = IPOS1(MAXCRYSTYPE, m_fields[4], t.CrystalListNames);
    if (crystal == 0) Refuse("crystal \"" + m_fields[4] + "\" is not in the crystal list");
    int16_t background = -1;
    if (SameText(m_fields[8], "off")) background = 0;
    if (SameText(m_fields[8], "man")) background = 1;
    if (background < 0) Refuse("bad background type \"" + m_fields[8] + "\" (off or man)");

    // LastChan moves along with LastElm; the test above made sure that they were equal.
    const int c = ++s.LastElm;
    s.LastChan = s.LastElm;
    s.Symbol[c] = m_fields[1];
    s.Xray[c] = LCase(m_fields[2]);
    s.Motor[c] = spec;
    s.Order[c] = 1;
    s.Crystal[c] = t.CrystalListNames[crystal];
    s.Crystal2d[c] = t.CrystalList2ds[crystal];
    s.CrystalK[c] = t.CrystalListKs[crystal];
    s.OnPeak[c] = Positive(5, "on-peak position");
    s.HiPeak[c] = Positive(6, "high off-peak position");
    s.LoPeak[c] = Positive(7, "low off-peak position");
    s.BackgroundType[c] = background;
    s.StdAssign[c] = Whole(9, "assigned standard", 0, 32767);
    // The description gives the dead time in millionths of the stored unit: 1.5 is stored as
    // 0.0000015.
    s.DeadTime[c] = NotNegative(10, "dead time") * 1e-6f;
    SetChannelConditions(s, c);
  }

  void Specified() {
    Expect(3, "specified <element> <weight percent>");
    SampleRecord& s = BeforeLines("specified");
    if (s.LastChan >= MAXCHAN) Refuse("more than 40 channels");
    Element(1);
    // Only LastChan grows, so a specified element adds no fields to the data lines and gets no
    // conditions.
    const int c = ++s.LastChan;
    s.Symbol[c] = m_fields[1];
    s.Xray[c] = "";
    s.ElmPercent[c] = NotNegative(2, "weight percent");
  }

  void DataLine() {
    SampleRecord& s = Current("line");
    // Six fields come first, the keyword included, then a count and a time for each of three
    // positions per channel: two channels make 18 fields.
    const std::size_t n = 6 + 6 * static_cast<std::size_t>(s.LastElm);
    if (m_fields.size() != n) {
      Refuse("expected line <number> <good|bad> <date> <time> <beam> and six counts and times "
             "for each of the sample's " +
             std::to_string(s.LastElm) + " channels (" + std::to_string(n) + " fields, not " +
             std::to_string(m_fields.size()) + ")");
    }
    if (s.Datarows >= MAXROW) Refuse("more than 50 data lines");
    const int l = ++s.Datarows;
    s.LineNumber[l] = Whole(1, "line number", 1, 32767);
    // The set is not cleared between samples, so a line number may occur only once in the whole
    // run.
    if (!m_lineNumbers.insert(s.LineNumber[l]).second) {
      Refuse("line number " + m_fields[1] + " is used twice");
    }
    if (m_fields[2] == "good") {
      s.LineStatus[l] = kTrue;
      ++s.GoodDatarows;
    } else if (m_fields[2] == "bad") {
      s.LineStatus[l] = kFalse;
    } else {
      Refuse("bad line status \"" + m_fields[2] + "\" (good or bad)");
    }
    if (!ParseDayNumber(m_fields[3], m_fields[4], s.DateTime[l])) {
      Refuse("bad date and time \"" + m_fields[3] + " " + m_fields[4] + "\"");
    }
    s.OnBeamCount[l] = Positive(5, "beam current");
    // The line carries one beam reading, which serves for the on-peak and the off-peak
    // measurements alike.
    s.HiBeamCount[l] = s.OnBeamCount[l];
    for (int c = 1; c <= s.LastElm; ++c) {
      // The first of the channel's six fields: channel 1 has fields 6 to 11, channel 2 fields 12
      // to 17, in the order on, high, low.
      const std::size_t f = 6 + 6 * static_cast<std::size_t>(c - 1);
      // The times must be above 0 because the counts are divided by them below.
      const float times[3] = {Positive(f + 1, "count time"), Positive(f + 3, "count time"),
                              Positive(f + 5, "count time")};
      const float counts[3] = {NotNegative(f, "count"), NotNegative(f + 2, "count"),
                               NotNegative(f + 4, "count")};
      // Stored as a rate, not as the count given: 5000 counts in a time of 20 become 250.
      s.OnCount(l, c) = counts[0] / times[0];
      s.HiCount(l, c) = counts[1] / times[1];
      s.LoCount(l, c) = counts[2] / times[2];
      s.OnCountTime(l, c) = times[0];
      s.HiCountTime(l, c) = times[1];
      s.LoCountTime(l, c) = times[2];
      s.UnknownCountFactor(l, c) = 1;
      s.UnknownMaxCount(l, c) = SampleCountDefaults().DefaultMaxCount;
      s.OnBeamCountsArray(l, c) = s.OnBeamCount[l];
      // Each data line overwrites these, so the sample ends up with the times of its last line.
      s.LastOnCountTime[c] = times[0];
      s.LastHiCountTime[c] = times[1];
      s.LastLoCountTime[c] = times[2];
    }
  }

  RunDescription m_run;
  std::vector<std::string> m_fields;
  int m_line = 0;
  bool m_sawRun = false;
  std::set<std::tuple<int16_t, int16_t, int16_t>> m_samples;
  std::set<int16_t> m_lineNumbers;
};

// Days from 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
long DaysFromCivil(long y, long m, long d) {
  // The year is taken to begin in March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Days since 1 March: the fraction gives 0 for March, 31 for April and 61 for May, the month
  // lengths being built into its rounding.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, era 4, year 369 of the era and day 306, which gives 584388 +
  // 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

// Returns false and leaves dayNumber as it was when the date or time is malformed or does not
// exist. The peek tests refuse anything left after the last number.
bool ParseDayNumber(const std::string& date, const std::string& time, double& dayNumber) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char a = 0, b = 0, c = 0, e = 0;
  std::istringstream ds(date), ts(time);
  if (!(ds >> y >> a >> mo >> b >> d) || a != '-' || b != '-' || ds.peek() != EOF) return false;
  if (!(ts >> h >> c >> mi >> e >> s) || c != ':' || e != ':' || ts.peek() != EOF) return false;
  if (y < 1900 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 ||
      s < 0) {
    return false;
  }
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int monthDays[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d > monthDays[mo - 1]) return false;
  // The time is the fraction of the day: 1900-01-01 is -25567 days from 1970, so with 12:00:00 it
  // becomes 2.5.
  const long days = DaysFromCivil(y, mo, d);
  // Day 0 is 1899-12-30, 25569 days before 1970-01-01.
  dayNumber = static_cast<double>(days + 25569) + (h * 3600 + mi * 60 + s) / 86400.0;
  return true;
}

// The file names are appended directly, so program must end in a separator. The counts set here
// bound the spectrometer number in Channel; a key that is absent counts as 0.
void MakeRunLoadProgramFolder(const std::string& program) {
  Trap(kTitle, [&] {
    KRatioLoadProgramFolder(program);
    Files().ProgramPath = program;
    const std::string ini = program + "ZELVORA.INI";
    const auto count = [&](const char* key) {
      return ToInt16(static_cast<double>(LeadingInteger(InitGetINIData(ini, "Hardware", key, "0"))));
    };
    SettingsState& settings = Settings();
    settings.NumberOfFixedSpecs = count("NumberOfFixedSpecs");
    settings.NumberOfTunableSpecs = count("NumberOfTunableSpecs");
    settings.NumberOfStageMotors = count("NumberOfStageMotors");
    // The spectrometer table checks its distances against the motor limits.
    FreeFormatReader motors = FreeFormatReader::Open(program + "MOTORS.DAT");
    InitMotors(motors);
    FreeFormatReader scalers = FreeFormatReader::Open(program + "SCALERS.DAT");
    InitScalers(scalers);
  });
}

RunDescription ParseRunDescription(const std::string& text) { return Parser().Parse(text); }

// Builds the database beside path and renames it only when complete, so a failed build leaves no
// partial file under that name. The file information is put back either way, while the run options
// set here stay in force.
void MakeRun(const RunDescription& run, const std::string& path) {
  Trap(kTitle, [&] {
    const std::string temp = path + ".part";
    std::error_code ec;
    // Clears what an interrupted build may have left; the error code form keeps a missing file
    // from throwing.
    std::filesystem::remove(temp, ec);
    FileInfoState& info = FileInfo();
    const std::string previousFile = info.ProbeDataFile;
    const float previousVersion = info.ProbeDataFileVersionNumber;
    try {
      DataOpenNewFile(temp);
      std::string file = temp;
      FileInfoMakeNewTable(static_cast<int16_t>(DatabaseFileType::Probe), file);
      info.ProbeDataFile = temp;
      info.ProbeDataFileVersionNumber = kRunVersion;
      RunOptions& options = RunState();
      options.FaradayCountsToCurrentFactor = run.FaradayFactor;
      options.NominalBeam = run.NominalBeam;
      DataRun(2);
      int16_t row = 0;
      // Each sample is a copy, so the writer cannot change the caller's run. Rows are numbered
      // from 1 in the order of the description.
      for (SampleRecord sample : run.Samples) DataReplaceAddSample(2, ++row, sample);
      // Put back before the rename; should the rename fail, the handler sets the same values again
      // and removes the temporary file.
      info.ProbeDataFile = previousFile;
      info.ProbeDataFileVersionNumber = previousVersion;
      std::filesystem::rename(temp, path);
    } catch (...) {
      info.ProbeDataFile = previousFile;
      info.ProbeDataFileVersionNumber = previousVersion;
      std::filesystem::remove(temp, ec);
      throw;
    }
  });
}

}  // namespace orvane
