#include "probedb/sample_reader.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "common/constants.h"
#include "common/service_settings.h"
#include "physics/spectrometer_position.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/run_options.h"
#include "probedb/sample_columns.h"
#include "probedb/sample_list.h"
#include "startup/assignment_rules.h"
#include "startup/channel_rules.h"
#include "startup/instrument.h"
#include "startup/settings.h"
#include "startup/value_ranges.h"

namespace orvane {

namespace {

using namespace sample_columns;

// Versions at which older files stored their data differently.
constexpr float kMultipleVersion = 5.0f;       // combined set-ups listed above this
constexpr float kChargeVersion = 5.05f;        // atomic charges stored above this
constexpr float kElementFlagsVersion = 6.06f;  // element flags stored above this
constexpr float kScanVersion = 5.22f;          // scans stored, wavescan LoCount kept, above this
constexpr float kLastTimesVersion = 4.82f;     // last count times stored above this
constexpr float kChannelConditionsVersion = 4.89f;  // per-channel conditions above this

// "Sample " n " " name, the start of every message about a row.
std::string SampleLabel(int16_t row) {
  const SampleListState& s = SampleList();
  return "Sample " + NumText(s.SampleNumbers[row]) + " " + s.SampleNames[row];
}

// "Sample  12 Basalt, line  7, channel  1 (Si ka)": the place of a value
// read ("(O)" for a specified element); a line or channel not known yet
// (0) is left out.
std::string PlaceLabel(int16_t row, const SampleRecord& sample, int line, int chan) {
  std::string text = SampleLabel(row);
  if (line >= 1 && line <= MAXROW) text += ", line " + NumText(sample.LineNumber[line]);
  if (chan >= 1 && chan <= MAXCHAN) {
    const std::string& xray = sample.Xray[chan];
    text += ", channel " + NumText(static_cast<int16_t>(chan)) + " (" + sample.Symbol[chan] +
            (xray.empty() ? "" : " " + xray) + ")";
  }
  return text;
}

// The refusal of an order outside 1 to last, naming the table, column and
// value: "Sample  12 Basalt has an invalid sample row in FILE (LineOrder 99
// of a row of table Count, outside 1 to 50)".
void CheckOrder(const char* procedure, const char* invalid, int16_t row, const char* table,
                const char* column, int value, int last, const std::string& file) {
  if (value < 1 || value > last) {
    Warn(procedure, SampleLabel(row) + " has an invalid " + invalid + " in " + file + " (" +
                        column + " " + NumTextPlain(static_cast<int64_t>(value)) +
                        " of a row of table " + table + ", outside 1 to " +
                        NumTextPlain(static_cast<int64_t>(last)) + ")");
  }
}

void CheckChannel(const char* procedure, int16_t row, const char* table, const char* column, int c,
                  const std::string& file, int last = MAXCHAN) {
  CheckOrder(procedure, "element channel", row, table, column, c, last, file);
}

void CheckLine(const char* procedure, int16_t row, const char* table, const char* column, int l,
               const std::string& file, int last = MAXROW) {
  CheckOrder(procedure, "sample row", row, table, column, l, last, file);
}

// The element channels a sample row holds, by channel order.
using HeldChannels = Array1<bool, MAXCHAN>;

// Refuses a sample whose child rows cannot be placed in its record. Found
// through the tables' indexes, such rows may be the work of a damaged
// index: the engine's check of the tables read then names the damage.
[[noreturn]] void RefusePlace(db::Database& database, const char* procedure, const char* table,
                              const std::string& text) {
  FileInfoCheckTables(database, procedure, {"Sample", "Element", "Line", table});
  Warn(procedure, text);
}

void ReadHeader(const RowReader& row, SampleRecord& sample) {
  for (const HeaderColumn& col : SampleHeaderColumns()) {
    if (!Passes(col.gate)) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(sample.*member)>;
          if constexpr (std::is_same_v<T, int16_t>) sample.*member = row.Integer(col.name);
          if constexpr (std::is_same_v<T, float>) sample.*member = row.Single(col.name);
          if constexpr (std::is_same_v<T, std::string>) sample.*member = row.Text(col.name);
        },
        col.member);
  }
  if (VersionAbove(4.74f)) {
    sample.BeamCenter[1] = row.Single("BeamCenterX");
    sample.BeamCenter[2] = row.Single("BeamCenterY");
    sample.BeamCenter[3] = row.Single("BeamCenterZ");
    sample.BeamCenter[4] = row.Single("BeamCenterW");
  }
  if (!VersionAbove(kElementFlagsVersion)) {
    if (!sample.DifferenceElement.empty()) sample.DifferenceElementFlag = kTrue;
    if (!sample.RelativeElement.empty() && sample.RelativeRatio != 0) {
      sample.RelativeElementFlag = kTrue;
    }
    if (!sample.StoichiometryElement.empty() && sample.StoichiometryRatio != 0) {
      sample.StoichiometryElementFlag = kTrue;
    }
    if (!sample.FormulaElement.empty() && sample.FormulaRatio != 0) {
      sample.FormulaElementFlag = kTrue;
    }
  }
}

void ReadChannel(const RowReader& row, int c, SampleRecord& sample) {
  sample.Symbol[c] = row.Text("Symbol");
  sample.Xray[c] = row.Text("Xray");
  ++sample.LastChan;
  if (!sample.Xray[c].empty()) ++sample.LastElm;
  for (const ChannelColumn& col : ElementChannelColumns()) {
    if (!Passes(col.gate)) continue;
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype((sample.*member)[c])>;
          if constexpr (std::is_same_v<T, int16_t>) (sample.*member)[c] = row.Integer(col.name);
          if constexpr (std::is_same_v<T, int32_t>) (sample.*member)[c] = row.Long(col.name);
          if constexpr (std::is_same_v<T, float>) (sample.*member)[c] = row.Single(col.name);
          if constexpr (std::is_same_v<T, std::string>) (sample.*member)[c] = row.Text(col.name);
        },
        col.member);
  }
  for (const MatrixFloatColumn& col : ElementBackgroundColumns()) {
    if (!Passes(col.gate)) continue;
    if (col.poly) (sample.*col.poly)(col.entry, c) = row.Single(col.name);
    if (col.slope) (sample.*col.slope)(col.entry, c) = row.Single(col.name);
  }
  static const char* const kIntfElements[MAXINTF] = {"IntfElement1", "IntfElement2", "IntfElement3",
                                                     "IntfElement4"};
  static const char* const kIntfStds[MAXINTF] = {"IntfStd1", "IntfStd2", "IntfStd3", "IntfStd4"};
  for (int k = 1; k <= MAXINTF; ++k) {
    sample.IntfElement(k, c) = row.Text(kIntfElements[k - 1]);
    sample.IntfStd(k, c) = row.Integer(kIntfStds[k - 1]);
  }
  if (VersionAbove(kChargeVersion)) {
    sample.AtomicCharge[c] = row.Single("AtomicCharge");
  } else {
    const ElementTables& t = Tables();
    const int16_t z = IPOS1(MAXELM, sample.Symbol[c], t.ElementSymbols);
    if (z > 0) sample.AtomicCharge[c] = t.AtomicCharges[z];
  }
}

// The conditions of the sample (chan 0) or of one of its channels, within
// their ranges (0 stands for the default).
void CheckConditions(int16_t row, int chan, float kiloVolts, float takeOff,
                     const ColumnRange& kiloVoltsRange, const ColumnRange& takeOffRange,
                     const SampleRecord& sample, const std::string& file) {
  const auto place = [&] { return PlaceLabel(row, sample, 0, chan); };
  CheckStoredValue("DataGetMDBSampleOnly", kiloVoltsRange, kiloVolts, place, file);
  CheckStoredValue("DataGetMDBSampleOnly", takeOffRange, takeOff, place, file);
}

// The stored values of channel c as read, within their ranges: its x-ray
// line a line of the element table (none for a specified element, never
// Null), and for an analysed channel the values only such a channel uses
// (the rows marked analysedOnly): its positions, within the travel of a
// spectrometer that moves, crystal, pulse-height settings, dead time,
// off-peak correction, last count times and beam.
void CheckChannelValues(const RowReader& r, int16_t row, int c, const SampleRecord& sample,
                        const std::string& file) {
  const auto place = [&] { return PlaceLabel(row, sample, 0, c); };
  const char* const procedure = "DataGetMDBSampleOnly";
  if (r.IsNull("Xray")) RefuseStoredXray(procedure, place(), "Null", file);
  if (!XrayCodeHolds(sample.Xray[c])) {
    RefuseStoredXray(procedure, place(), "\"" + sample.Xray[c] + "\"", file);
  }
  const ValueRangeTable& ranges = ValueRanges();
  CheckConditions(row, c, sample.KiloVoltsArray[c], sample.TakeOffArray[c], ranges.KilovoltsArray,
                  ranges.TakeoffArray, sample, file);
  if (sample.Xray[c].empty()) return;
  // The element table's rows of these columns, found once.
  static const auto kRows = [] {
    std::map<std::string_view, const ColumnRange*> rows;
    for (const char* column : {"2d", "BaseLine", "Window", "Gain", "Bias", "LastOnCountTime",
                               "LastHiCountTime", "LastLoCountTime", "BeamCurrentArray",
                               "BeamSizeArray"})
      rows[column] = FindColumnRange(StoredIn::Run, "Element", column);
    return rows;
  }();
  const auto check = [&](const char* column, float value) {
    CheckStoredValue(procedure, *kRows.at(column), value, place, file);
  };
  CheckStoredValue(procedure, ranges.OnPeak, sample.OnPeak[c], place, file);
  CheckStoredValue(procedure, ranges.HiPeak, sample.HiPeak[c], place, file);
  CheckStoredValue(procedure, ranges.LoPeak, sample.LoPeak[c], place, file);
  CheckStoredValue(procedure, ranges.DeadTime, sample.DeadTime[c], place, file);
  CheckStoredValue(procedure, ranges.ElmOffPeakCorrectionType, sample.ElmOffPeakCorrectionType[c],
                   place, file);
  check("2d", sample.Crystal2d[c]);
  check("BaseLine", sample.BaseLine[c]);
  check("Window", sample.Window[c]);
  check("Gain", sample.Gain[c]);
  check("Bias", sample.Bias[c]);
  if (VersionAbove(4.82f)) {
    check("LastOnCountTime", sample.LastOnCountTime[c]);
    check("LastHiCountTime", sample.LastHiCountTime[c]);
    check("LastLoCountTime", sample.LastLoCountTime[c]);
  }
  if (VersionAbove(kChannelConditionsVersion)) {
    check("BeamCurrentArray", sample.BeamCurrentArray[c]);
    check("BeamSizeArray", sample.BeamSizeArray[c]);
  }
  // A spectrometer that moves holds its positions other than 0 within its
  // travel, where the settings give one.
  const int16_t motor = static_cast<int16_t>(sample.Motor[c] - Settings().NumberOfFixedSpecs);
  if (motor >= 1 && motor <= MAXSPEC) {
    const InstrumentState& ins = Instrument();
    for (const auto& [column, position] :
         {std::pair{"OnPeak", sample.OnPeak[c]}, std::pair{"HiPeak", sample.HiPeak[c]},
          std::pair{"LoPeak", sample.LoPeak[c]}}) {
      if (position != 0 && ins.MotLoLimit[motor] < ins.MotHiLimit[motor] &&
          !IsSet(MiscMotorInBounds(motor, position))) {
        Warn(procedure, place() + ": " + column + " " + NumTextPlain(position) +
                            " is beyond the travel of spectrometer " +
                            NumTextPlain(sample.Motor[c]) + " (" +
                            NumTextPlain(ins.MotLoLimit[motor]) + " to " +
                            NumTextPlain(ins.MotHiLimit[motor]) + ") (table Element in " + file +
                            ")");
      }
    }
  }
}

// The off-peak models that place the background by the positions: the
// linear, exponential and polynomial ones read OnPeak, HiPeak and LoPeak;
// the others read the off-peak counts alone.
bool BackgroundReadsPositions(int16_t type) { return type == 0 || type == 4 || type == 7; }

// A channel's position of 0 is kept for a channel not peaked yet; once the
// sample has lines, an off-peak channel whose background model reads the
// positions was measured at them, and a 0 among them is damage: its
// background would be extrapolated from a position it was not measured at.
// (HiPeak equal to LoPeak is the linear model's own case of no background.)
void CheckMeasuredPositions(int16_t row, const SampleRecord& sample, const std::string& file) {
  if (sample.Datarows < 1 || sample.Type == 3) return;
  for (int c = 1; c <= sample.LastElm; ++c) {
    if (sample.Xray[c].empty() || IsMANBackground(sample.BackgroundType[c]) ||
        !BackgroundReadsPositions(sample.ElmOffPeakCorrectionType[c]) ||
        sample.Motor[c] <= Settings().NumberOfFixedSpecs)
      continue;
    const bool offPeaks = sample.HiPeak[c] != sample.LoPeak[c];
    for (const auto& [column, position, read] :
         {std::tuple{"OnPeak", sample.OnPeak[c], true},
          std::tuple{"HiPeak", sample.HiPeak[c], offPeaks},
          std::tuple{"LoPeak", sample.LoPeak[c], offPeaks}}) {
      if (position != 0 || !read) continue;
      Warn("DataGetMDBSampleOnly",
           PlaceLabel(row, sample, 0, c) + ": " + column + " 0 is no position of a channel " +
               "measured on " + NumTextPlain(static_cast<int64_t>(sample.Datarows)) +
               (sample.Datarows == 1 ? " line" : " lines") +
               ", whose off-peak background reads its positions (table Element in " + file + ")");
    }
  }
}

// A stored 0 of a condition stands for another value: a sample's own beam
// energy or take-off of 0 for the run's default, a channel's for its
// sample's (an analysed channel's: a specified element is measured under
// no condition). The record holds the value it stands for, so every reader of it
// (the condition list, the plots, the analysis) takes the one meaning, and
// a run read with a 0 is read as the run with the value written out.
void WriteOutDefaultConditions(SampleRecord& sample) {
  if (!VersionAbove(kChannelConditionsVersion)) return;
  const RunOptions& run = RunState();
  if (sample.KiloVolts == 0) sample.KiloVolts = run.DefaultKiloVolts;
  if (sample.TakeOff == 0) sample.TakeOff = run.DefaultTakeOff;
  for (int c = 1; c <= sample.LastElm; ++c) {
    if (sample.KiloVoltsArray[c] == 0) sample.KiloVoltsArray[c] = sample.KiloVolts;
    if (sample.TakeOffArray[c] == 0) sample.TakeOffArray[c] = sample.TakeOff;
  }
}

// The writer stores a sample's beam energy and take-off with each of its
// channels; only combined conditions give channels conditions of their
// own. Own conditions that are those of none of its analysed channels, or
// an analysed channel whose conditions are not its sample's, are damaged:
// every reader that takes the sample's own would match the channel to a
// condition it was not measured under.
void CheckConditionsAgree(int16_t row, const SampleRecord& sample, const std::string& file) {
  if (!VersionAbove(kChannelConditionsVersion) || sample.LastElm < 1 ||
      IsSet(sample.CombinedConditionsFlag))
    return;
  const auto agree = [&](const char* column, float own, const char* channelColumn,
                         const ChanArray& channels) {
    for (int c = 1; c <= sample.LastElm; ++c)
      if (channels[c] == own) return;
    Warn("DataGetMDBSampleOnly",
         SampleLabel(row) + ": " + column + " " + NumTextPlain(own) + " of table Sample is the " +
             channelColumn + " of none of its channels (channel  1 (" + sample.Symbol[1] + " " +
             sample.Xray[1] + ") has " + NumTextPlain(channels[1]) + ") in " + file);
  };
  agree("KiloVolts", sample.KiloVolts, "KilovoltsArray", sample.KiloVoltsArray);
  agree("TakeOffs", sample.TakeOff, "TakeoffArray", sample.TakeOffArray);
  const auto same = [&](const char* column, float own, const char* channelColumn,
                        const ChanArray& channels) {
    for (int c = 1; c <= sample.LastElm; ++c) {
      if (channels[c] == own) continue;
      Warn("DataGetMDBSampleOnly",
           PlaceLabel(row, sample, 0, c) + ": " + channelColumn + " " +
               NumTextPlain(channels[c]) + " is not the sample's " + column + " " +
               NumTextPlain(own) + ", and the sample's conditions are not combined (table Element in " +
               file + ")");
    }
  };
  same("KiloVolts", sample.KiloVolts, "KilovoltsArray", sample.KiloVoltsArray);
  same("TakeOffs", sample.TakeOff, "TakeoffArray", sample.TakeOffArray);
}

// A channel as read that breaks a rule of the channels the writer writes
// (startup/channel_rules.h), refused naming the place and the fault.
[[noreturn]] void RefuseChannel(int16_t row, const SampleRecord& sample, int c,
                                const std::string& fault, const std::string& file) {
  Warn("DataGetMDBSampleOnly",
       PlaceLabel(row, sample, 0, c) + ": " + fault + " (table Element in " + file + ")");
}

// Channel c as read, held to those rules: its symbol, x-ray line and
// crystal as the tables write them, and an element, line, spectrometer and
// crystal they hold.
void HoldChannelToRules(const RowReader& r, int16_t row, int c, SampleRecord& sample,
                        const std::string& file) {
  const auto fault =
      HoldStoredChannel(sample, c, RunState().NumberOfFixedSpecs,
                        [&](const char* column) { return r.IsNull(column); });
  if (fault) RefuseChannel(row, sample, c, *fault, file);
}

// The channels of a sample as read: every analysed channel before the
// specified elements, as the readers of the record take them.
void CheckChannelOrder(int16_t row, const SampleRecord& sample, const std::string& file) {
  if (const auto fault = StoredChannelOrderFault(sample))
    RefuseChannel(row, sample, fault->channel, fault->text, file);
}

void ReadLines(db::Database& database, int16_t row, const std::string& file, SampleRecord& sample) {
  db::Recordset rs =
      database.Select("Line", {db::Eq("LineToRow", row)}, {}, db::RecordsetType::Snapshot);
  int16_t at = 0;  // the line being read, once its number is known
  const RowReader r(rs, "Line", file, [&] { return PlaceLabel(row, sample, at, 0); });
  Array1<bool, MAXROW> read;
  read.Fill(false);
  for (; !rs.Eof(); rs.MoveNext()) {
    at = 0;
    const int16_t l = r.Order("LineOrder");
    CheckLine("DataGetMDBSampleOnly", row, "Line", "LineOrder", l, file);
    // Two lines at one place: their counts share the place's Count rows,
    // so neither line's counts can be told apart, and each would count as
    // a data line of its own in the averages.
    if (read[l]) {
      RefusePlace(database, "DataGetMDBSampleOnly", "Line",
                  SampleLabel(row) + " has two data lines at line order " +
                      NumTextPlain(static_cast<int64_t>(l)) + " in " + file);
    }
    read[l] = true;
    sample.LineNumber[l] = r.Integer("Number");
    at = l;
    sample.LineStatus[l] = r.Integer("Status");
    ++sample.Datarows;
    if (IsSet(sample.LineStatus[l])) ++sample.GoodDatarows;
    sample.OnBeamCount[l] = BeamFromStored(r.Single("OnBeamCount"));
    CheckStoredValue(
        "DataGetMDBSampleOnly", ValueRanges().OnBeamCount, sample.OnBeamCount[l],
        [&] { return PlaceLabel(row, sample, l, 0); }, file);
    sample.HiBeamCount[l] = BeamFromStored(r.Single("HiBeamCount"));
    sample.DateTime[l] = r.Date("DateTime");
    sample.StagePositions(l, 1) = r.Single("StageX");
    sample.StagePositions(l, 2) = r.Single("StageY");
    sample.StagePositions(l, 3) = r.Single("StageZ");
    sample.StagePositions(l, 4) = r.Single("StageW");
  }
  // Every reader of the record takes the lines 1 to Datarows, and the
  // counts, weight percents and scans of a line are found by its order:
  // a line stored at another order would be left out of every plot.
  for (int16_t l = 1; l <= MAXROW; ++l) {
    if (read[l] && l > sample.Datarows) {
      RefusePlace(database, "DataGetMDBSampleOnly", "Line",
                  SampleLabel(row) + " has " + NumTextPlain(static_cast<int64_t>(sample.Datarows)) +
                      " data lines whose line orders are not 1 to " +
                      NumTextPlain(static_cast<int64_t>(sample.Datarows)) + " (line " +
                      NumTextPlain(static_cast<int64_t>(sample.LineNumber[l])) + " at line order " +
                      NumTextPlain(static_cast<int64_t>(l)) + ") in " + file);
    }
  }
}

void ReadMultiple(db::Database& database, int16_t row, const std::string& file,
                  SampleRecord& sample) {
  db::Recordset rs = database.Select("Multiple", {db::Eq("MulToRow", row)}, "MulOrder",
                                     db::RecordsetType::Snapshot);
  const RowReader r(rs, "Multiple", file);
  sample.NumberofMultipleSetups = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    ++sample.NumberofMultipleSetups;
    if (sample.MultipleSetupNumbers.Empty()) {
      sample.MultipleSetupNumbers.ReDim(1, sample.NumberofMultipleSetups);
    } else {
      sample.MultipleSetupNumbers.ReDimPreserve(sample.NumberofMultipleSetups);
    }
    sample.MultipleSetupNumbers[sample.NumberofMultipleSetups] = r.Integer("MultipleSetupNumbers");
  }
}

// Rows of the sample's values per data line and channel (Count, EDS), each
// placed by its LineOrder and ElementOrder: whole numbers within range
// that name a data line and a channel of the sample, each place held by
// one row; store(r, l, c) then reads the row's values. With everyPlace,
// every analysed channel (1 to LastElm) of every line must have its row:
// a place without one would be read as no counts at all.
template <class Store>
void ReadPlacedRows(db::Database& database, const char* table, const char* key, int16_t row,
                    const std::string& file, const HeldChannels& held, bool everyPlace,
                    SampleRecord& sample, Store store) {
  db::Recordset rs = database.SelectAsStored(table, {db::Eq(key, row)});
  int16_t line = 0, chan = 0;  // the place being read, once known
  const RowReader r(rs, table, file, [&] { return PlaceLabel(row, sample, line, chan); });
  const auto refuse = [&](const std::string& text) {
    RefusePlace(database, "DataGetMDBSample", table, text);
  };
  // Texts of a refusal, made only for one.
  const auto rowOf = [&] { return std::string(" row of table ") + table; };
  const auto in = [&] { return " in " + file; };
  Matrix1<bool, MAXROW, MAXCHAN> placed;
  placed.Fill(false);
  const RowReader::Column elementOrder("ElementOrder"), lineOrder("LineOrder"), owner(key);
  for (; !rs.Eof(); rs.MoveNext()) {
    line = chan = 0;
    const int16_t c = r.Order(elementOrder);
    const int16_t l = r.Order(lineOrder);
    CheckChannel("DataGetMDBSample", row, table, "ElementOrder", c, file);
    CheckLine("DataGetMDBSample", row, table, "LineOrder", l, file);
    // The rows are found through the key's index, which in a damaged file
    // may point at another sample's rows.
    if (const int16_t stored = r.Order(owner); stored != row) {
      refuse(SampleLabel(row) + " was given a" + rowOf() + " of sample row " + NumText(stored) +
             in());
    }
    if (l > sample.Datarows) {
      refuse(SampleLabel(row) + " has a" + rowOf() + " for line order " +
             NumTextPlain(static_cast<int64_t>(l)) + in() + ", but no data line at that order");
    }
    line = l;
    if (!held[c]) {
      refuse(PlaceLabel(row, sample, l, 0) + " has a" + rowOf() + " for channel " + NumText(c) +
             in() + ", but no such channel");
    }
    chan = c;
    if (placed(l, c))
      refuse(PlaceLabel(row, sample, l, c) + " has two rows of table " + table + in());
    placed(l, c) = true;
    store(r, l, c);
  }
  if (!everyPlace) return;
  for (int16_t l = 1; l <= sample.Datarows; ++l) {
    for (int16_t c = 1; c <= sample.LastElm; ++c) {
      if (held[c] && !placed(l, c))
        refuse(PlaceLabel(row, sample, l, c) + " has no" + rowOf() + in());
    }
  }
}

void ReadCounts(db::Database& database, int16_t row, const std::string& file,
                const HeldChannels& held, SampleRecord& sample) {
  // Each column looked up once for the sample's rows.
  const RowReader::Column onCount("OnCount"), hiCount("HiCount"), loCount("LoCount"),
      onCountTime("OnCountTime"), hiCountTime("HiCountTime"), loCountTime("LoCountTime"),
      unknownCountFactor("UnknownCountFactor"), unknownMaxCount("UnknownMaxCount"),
      onBeamCounts("OnBeamCountsArray");
  ReadPlacedRows(database, "Count", "CountToRow", row, file, held, true, sample,
                 [&](const RowReader& r, int16_t l, int16_t c) {
                   sample.OnCount(l, c) = r.Single(onCount);
                   sample.HiCount(l, c) = r.Single(hiCount);
                   sample.LoCount(l, c) = r.Single(loCount);
                   const ValueRangeTable& ranges = ValueRanges();
                   const auto place = [&] { return PlaceLabel(row, sample, l, c); };
                   CheckStoredValue("DataGetMDBSample", ranges.OnCount, sample.OnCount(l, c),
                                    place, file);
                   CheckStoredValue("DataGetMDBSample", ranges.HiCount, sample.HiCount(l, c),
                                    place, file);
                   CheckStoredValue("DataGetMDBSample", ranges.LoCount, sample.LoCount(l, c),
                                    place, file);
                   sample.OnCountTime(l, c) = r.Single(onCountTime);
                   sample.HiCountTime(l, c) = r.Single(hiCountTime);
                   sample.LoCountTime(l, c) = r.Single(loCountTime);
                   if (VersionAbove(2.44f))
                     sample.UnknownCountFactor(l, c) = r.Single(unknownCountFactor);
                   if (VersionAbove(4.0f)) sample.UnknownMaxCount(l, c) = r.Long(unknownMaxCount);
                   if (VersionAbove(5.01f)) {
                     sample.OnBeamCountsArray(l, c) = BeamFromStored(r.Single(onBeamCounts));
                   }
                 });
}

void ReadEDS(db::Database& database, int16_t row, const std::string& file, const HeldChannels& held,
             SampleRecord& sample) {
  sample.WeightPercent.ReDim(MAXROW, MAXCHAN);
  ReadPlacedRows(database, "EDS", "EDSToRow", row, file, held, false, sample,
                 [&](const RowReader& r, int16_t l, int16_t c) {
                   sample.WeightPercent(l, c) = r.Single("WeightPercent");
                 });
}

// Scan points are kept per line and channel: each list grows to the
// largest point order read for it, and points not stored stay 0. The
// tables of lists are made only for a sample that has scans (most have
// none, and a table of empty lists is 2,000 allocations to make and copy);
// the point counts say where lists are, and every reader of a list asks
// them or the table's size first.
void ReadScans(db::Database& database, int16_t row, const std::string& file, SampleRecord& sample) {
  sample.InteNumberofPoints.ReDim(MAXROW, MAXCHAN);
  sample.PeakOnCount.ReDim(MAXROW, MAXCHAN);
  sample.IntePositions.Erase();
  sample.InteIntensities.Erase();
  sample.InteCountTimes.Erase();
  db::Recordset rs =
      database.Select("Inte", {db::Eq("InteToRow", row)}, {}, db::RecordsetType::Snapshot);
  int16_t line = 0, chan = 0;  // the place being read, once known
  const RowReader r(rs, "Inte", file, [&] { return PlaceLabel(row, sample, line, chan); });
  for (; !rs.Eof(); rs.MoveNext()) {
    line = chan = 0;
    const int16_t c = r.Integer("InteElementOrder");
    const int16_t l = r.Integer("InteLineOrder");
    const int16_t k = r.Integer("InteInteOrder");
    // A scan belongs to one of the sample's data lines (its orders run 1
    // to Datarows) and analysed channels.
    CheckChannel("DataGetMDBSample", row, "Inte", "InteElementOrder", c, file, sample.LastElm);
    CheckLine("DataGetMDBSample", row, "Inte", "InteLineOrder", l, file, sample.Datarows);
    if (k < 1) {
      Warn("DataGetMDBSample", SampleLabel(row) + " has an invalid sample increment in " + file);
    }
    if (!IsSet(sample.IntegratedIntensitiesUseIntegratedFlag[c])) {
      Warn("DataGetMDBSample", SampleLabel(row) + " channel " + NumText(c) +
                                   " is not flagged as an integrated intensity channel in " + file);
    }
    line = l;
    chan = c;
    if (sample.IntePositions.Empty()) {
      sample.IntePositions.ReDim(MAXROW, MAXCHAN);
      sample.InteIntensities.ReDim(MAXROW, MAXCHAN);
      sample.InteCountTimes.ReDim(MAXROW, MAXCHAN);
    }
    if (sample.InteNumberofPoints(l, c) < k) {
      sample.InteNumberofPoints(l, c) = k;
      for (auto* list : {&sample.IntePositions(l, c), &sample.InteIntensities(l, c),
                         &sample.InteCountTimes(l, c)}) {
        if (list->Empty()) {
          list->ReDim(1, k);
        } else {
          list->ReDimPreserve(k);
        }
      }
    }
    sample.IntePositions(l, c)[k] = r.Single("IntePositions");
    sample.InteIntensities(l, c)[k] = r.Single("InteIntensities");
    sample.InteCountTimes(l, c)[k] = r.Single("InteCountTimes");
  }
}

// Files before 5.22 kept no wavelengths with a wavescan: the wavelength of
// each point on the reference crystal of the motor scale (entry 3 of the
// crystal list) is recomputed from its spectrometer position into LoCount.
void ConvertOldWavescan(SampleRecord& sample) {
  const double reference2d = Tables().CrystalList2ds[3];
  for (int c = 1; c <= sample.LastElm; ++c) {
    if (sample.Motor[c] <= 0) continue;
    const double units = Instrument().MotUnitsToAngstromMicron[sample.Motor[c]];
    const float f = ToSingle(Div(units * (static_cast<double>(sample.Crystal2d[c]) *
                                          (1.0 - static_cast<double>(sample.CrystalK[c]))),
                                 reference2d));
    for (int l = 1; l <= sample.Datarows; ++l) {
      sample.LoCount(l, c) =
          ToSingle((static_cast<double>(sample.HiCount(l, c)) + sample.OnPeakOffsets[c]) * f);
    }
  }
}

// Files up to 4.82 kept no last count times per channel: they are those
// of the last data line (an unknown's divided by its count factor, a 0
// factor taken as 1) and the current settings.
void ConvertOldLastCountTimes(SampleRecord& sample) {
  const int d = sample.Datarows;
  const ChannelCountDefaults& defaults = SampleCountDefaults();
  for (int c = 1; c <= sample.LastElm; ++c) {
    sample.LastOnCountTime[c] = sample.OnCountTime(d, c);
    sample.LastHiCountTime[c] = sample.HiCountTime(d, c);
    sample.LastLoCountTime[c] = sample.LoCountTime(d, c);
    if (sample.Type == 2) {
      if (sample.UnknownCountFactor(d, c) == 0) sample.UnknownCountFactor(d, c) = 1;
      const float factor = sample.UnknownCountFactor(d, c);
      sample.LastOnCountTime[c] = DivF(sample.OnCountTime(d, c), factor);
      sample.LastHiCountTime[c] = DivF(sample.HiCountTime(d, c), factor);
      sample.LastLoCountTime[c] = DivF(sample.LoCountTime(d, c), factor);
    }
    sample.LastWaveCountTime[c] = defaults.WavescanCountTime;
    sample.LastPeakCountTime[c] = defaults.PeakingCountTime;
    sample.LastQuickCountTime[c] = defaults.QuickscanCountTime;
    sample.LastCountFactor[c] = sample.UnknownCountFactor(d, c);
    sample.LastMaxCount[c] = sample.UnknownMaxCount(d, c);
  }
}

// Files up to 4.89 kept the conditions per sample only.
void ConvertOldChannelConditions(SampleRecord& sample) {
  for (int c = 1; c <= sample.LastElm; ++c) {
    sample.TakeOffArray[c] = sample.TakeOff;
    sample.KiloVoltsArray[c] = sample.KiloVolts;
    sample.BeamCurrentArray[c] = sample.BeamCurrent;
    sample.BeamSizeArray[c] = sample.BeamSize;
    sample.ColumnConditionMethodArray[c] = sample.ColumnConditionMethod;
    sample.ColumnConditionStringArray[c] = sample.ColumnConditionString;
  }
}

void DeriveFlags(SampleRecord& sample) {
  sample.AllMANFlag = kTrue;
  sample.AnyMANFlag = kFalse;
  sample.AnyFixedFlag = kFalse;
  sample.AnyIntegratedFlag = kFalse;
  for (int c = 1; c <= sample.LastElm; ++c) {
    if (!IsMANBackground(sample.BackgroundType[c])) sample.AllMANFlag = kFalse;
    if (IsMANBackground(sample.BackgroundType[c]))
      sample.AnyMANFlag = kTrue;  // any other value is MAN
    if (sample.Motor[c] == 0) sample.AnyFixedFlag = kTrue;
    if (IsSet(sample.IntegratedIntensitiesUseIntegratedFlag[c])) sample.AnyIntegratedFlag = kTrue;
  }
}

}  // namespace

namespace {

// The on-peak offsets of the channels: a channel whose line has no x-ray
// data (Si la) cannot be placed on its spectrometer, so it is refused with
// the channels, before its conditions are taken for a list.
void ReadOffsets(int16_t row, SampleRecord& sample, const std::string& file) {
  try {
    XrayGetOffsets(kOffsetsOnly, sample);
  } catch (const OrvaneError& e) {
    if (e.Kind() == MsgKind::Silent) throw;
    Warn("DataGetMDBSampleOnly", SampleLabel(row) + ": " +
                                     (e.Procedure().empty() ? "" : e.Procedure() + ": ") +
                                     e.Text() + " (table Element in " + file + ")");
  }
}

// DataGetMDBSampleOnly, which also says which channels the row holds; with
// offsets, the channels' on-peak offsets are found too.
HeldChannels ReadSampleOnly(int16_t row, SampleRecord& sample, bool offsets = false) {
  return Trap("DataGetMDBSampleOnly", [&] {
    HeldChannels held;
    held.Fill(false);
    if (row == 0) Warn("DataGetMDBSampleOnly", "Sample row is zero");
    InitSample(sample);
    const std::string file = ProbeFileOrWarn("DataGetMDBSampleOnly");

    db::Database database = OpenProbeFile(file, true);
    {
      db::Recordset rs = database.OpenTable("Sample");
      rs.SetIndex("Sample Rows");
      if (!rs.Seek(row)) {
        Warn("DataGetMDBSampleOnly", SampleLabel(row) + " was not found in " + file);
      }
      ReadHeader(RowReader(rs, "Sample", file, [&] { return SampleLabel(row); }), sample);
      CheckConditions(row, 0, sample.KiloVolts, sample.TakeOff, ValueRanges().KiloVolts,
                      ValueRanges().TakeOffs, sample, file);
    }
    {
      db::Recordset rs = database.Select("Element", {db::Eq("ElementToRow", row)}, {},
                                         db::RecordsetType::Snapshot);
      int16_t at = 0;  // the channel being read, once its order is known
      const RowReader r(rs, "Element", file, [&] { return PlaceLabel(row, sample, 0, at); });
      for (; !rs.Eof(); rs.MoveNext()) {
        at = 0;
        const int16_t c = r.Order("ElementOrder");
        CheckChannel("DataGetMDBSampleOnly", row, "Element", "ElementOrder", c, file);
        // Two channels at one order share its Count rows and would each
        // count as a channel of the sample.
        if (held[c]) {
          RefusePlace(database, "DataGetMDBSampleOnly", "Element",
                      SampleLabel(row) + " has two element channels at element order " +
                          NumTextPlain(static_cast<int64_t>(c)) + " in " + file);
        }
        at = c;
        ReadChannel(r, c, sample);
        CheckChannelValues(r, row, c, sample, file);
        HoldChannelToRules(r, row, c, sample, file);
        if (const auto fault = sample.Xray[c].empty() ? std::nullopt : InterferenceFault(sample, c))
          RefuseChannel(row, sample, c, *fault, file);
        held[c] = true;
      }
      // Every reader of the record takes the channels 1 to LastElm (and
      // LastChan): a channel stored at a higher order would be left out of
      // every plot and every analysis.
      for (int16_t c = sample.LastChan + 1; c <= MAXCHAN; ++c) {
        if (!held[c]) continue;
        int16_t gap = 1;
        while (held[gap]) ++gap;
        const auto order = [](int16_t k) { return NumTextPlain(static_cast<int64_t>(k)); };
        const std::string& xray = sample.Xray[c];
        RefusePlace(database, "DataGetMDBSampleOnly", "Element",
                    SampleLabel(row) + " has " + order(sample.LastChan) +
                        " element channels whose element orders are not 1 to " +
                        order(sample.LastChan) + " (none at element order " + order(gap) + ", " +
                        sample.Symbol[c] + (xray.empty() ? "" : " " + xray) + " at element order " +
                        order(c) + ") in " + file);
      }
      CheckChannelOrder(row, sample, file);
    }
    WriteOutDefaultConditions(sample);
    CheckConditionsAgree(row, sample, file);
    if (offsets) ReadOffsets(row, sample, file);
    ReadLines(database, row, file, sample);
    CheckMeasuredPositions(row, sample, file);
    if (VersionAbove(kMultipleVersion) && IsSet(sample.CombinedConditionsFlag)) {
      ReadMultiple(database, row, file, sample);
    }
    database.Close();
    return held;
  });
}

}  // namespace

void DataGetMDBSampleOnly(int16_t row, SampleRecord& sample) { ReadSampleOnly(row, sample); }

void DataGetMDBSample(int16_t row, SampleRecord& sample) {
  Trap("DataGetMDBSample", [&] {
    const HeldChannels held = ReadSampleOnly(row, sample, true);
    sample.CorData.ReDim(MAXROW, MAXCHAN1);
    sample.BgdData.ReDim(MAXROW, MAXCHAN1);

    const std::string file = Services().ProbeDataFile;
    db::Database database = OpenProbeFile(file, true);
    ReadCounts(database, row, file, held, sample);
    if (IsSet(sample.EDSWeightPercentsFlag)) ReadEDS(database, row, file, held, sample);
    if (VersionAbove(kScanVersion)) ReadScans(database, row, file, sample);
    database.Close();

    if (sample.FiducialSetNumber > 0) {
      DataFiducial(1, sample.FiducialSetNumber, sample.FidDescription, sample.FidPositions);
    }
    DeriveFlags(sample);
    if (!VersionFrom(kScanVersion) && sample.Type == 3) {
      ConvertOldWavescan(sample);
    }
    if (!VersionAbove(kLastTimesVersion) && sample.Datarows > 0) ConvertOldLastCountTimes(sample);
    if (!VersionAbove(kChannelConditionsVersion)) ConvertOldChannelConditions(sample);
  });
}

void DataGetMDBChannels(int16_t row, SampleRecord& sample) {
  ReadSampleOnly(row, sample, true);
  // Asked for a row whose counts cannot be read: the channels and lines
  // read through a damaged index may be fewer than the row holds, so they
  // stand for what it was measured under only in tables found whole.
  Trap("DataGetMDBChannels", [&] {
    db::Database database = OpenProbeFile(Services().ProbeDataFile, true);
    FileInfoCheckTables(database, "DataGetMDBChannels", {"Sample", "Element", "Line"});
    database.Close();
  });
  if (!VersionAbove(kChannelConditionsVersion)) ConvertOldChannelConditions(sample);
}

void DataGetLastSample(int16_t type, SampleRecord& sample) {
  Trap("DataGetLastSample", [&] {
    const SampleListState& s = SampleList();
    for (int r = s.NumberOfSamples; r >= 1; --r) {
      const int16_t t = s.SampleTypes[r];
      if ((type > 0 && t == type) || (type == 0 && (t == 1 || t == 2))) {
        DataGetMDBSample(static_cast<int16_t>(r), sample);
        return;
      }
    }
    throw OrvaneError("DataGetLastSample", "", MsgKind::Silent);
  });
}

}  // namespace orvane
