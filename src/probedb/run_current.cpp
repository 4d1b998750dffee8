/*
 * Moves the acquisition set-up of a sample's channels between the Current table and one shared
 * CurrentState. DataCurrent picks the direction, and both directions walk kColumns, which ties
 * each column to its member, version gate, default and text width. Reading gives a channel its
 * defaults and then overlays the row found by ChannelKey; writing deletes the rows with the
 * sample's keys and adds new ones. Both take the version from the open database, so that must be
 * known before the call.
 */
#include <variant>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "probedb/db_engine.h"
#include "probedb/file_info.h"
#include "probedb/probe_fields.h"
#include "probedb/probe_open.h"
#include "probedb/run_tables.h"
#include "probedb/transaction.h"

namespace orvane {

namespace {

using C = CurrentState;
using Member = std::variant<Array1<float, MAXCHAN> C::*, Array1<int16_t, MAXCHAN> C::*,
                            Array1<int32_t, MAXCHAN> C::*, Array1<std::string, MAXCHAN> C::*>;

// What a channel holds before its row is looked for.
enum class Default {
  Zero,
  OnPeakTime,
  OffPeakTime,
  PeakingTime,
  WavescanTime,
  QuickscanTime,
  One,
  MaxCount
};

// One Current column: read and written above its version (0: always).
struct CurrentColumn {
  // Passed as it stands to RowReader and Recordset, so it must be the column's name in the Current
  // table.
  const char* name;
  Member member;
  float above = 0;
  Default initial = Default::Zero;
  // A text column has to give its width here, because the default of 0 leaves no room for any
  // text.
  std::size_t width = 0;  // texts are cut to it on writing
};

const CurrentColumn kColumns[] = {
    {"CurOnCountTime", &C::CurOnCountTime, 0, Default::OnPeakTime},
    {"CurHiCountTime", &C::CurHiCountTime, 0, Default::OffPeakTime},
    {"CurLoCountTime", &C::CurLoCountTime, 0, Default::OffPeakTime},
    {"CurPeakCountTime", &C::CurPeakCountTime, 0, Default::PeakingTime},
    {"CurWaveCountTime", &C::CurWaveCountTime, 0, Default::WavescanTime},
    {"CurQuickCountTime", &C::CurQuickCountTime, 0, Default::QuickscanTime},
    {"CurUnknownCountFactor", &C::CurUnknownCountFactor, 0, Default::One},
    {"CurUnknownMaxCount", &C::CurUnknownMaxCount, 4.0f, Default::MaxCount},
    {"CurOrderNumber", &C::CurOrderNumber},
    {"CurStdBackgroundType", &C::CurStdBackgroundType},
    {"CurUnkBackgroundType", &C::CurUnkBackgroundType},
    {"CurOnPeak", &C::CurOnPeak},
    {"CurHiPeak", &C::CurHiPeak},
    {"CurLoPeak", &C::CurLoPeak},
    {"CurDeadTime", &C::CurDeadTime},
    {"CurBaseline", &C::CurBaseline},
    {"CurWindow", &C::CurWindow},
    {"CurGain", &C::CurGain},
    {"CurBias", &C::CurBias},
    {"CurInteDiffMode", &C::CurInteDiffMode},
    {"CurWaveScanHiPeak", &C::CurWaveScanHiPeak},
    {"CurWaveScanLoPeak", &C::CurWaveScanLoPeak},
    {"CurWaveScanPoint", &C::CurWaveScanPoint},
    {"CurPeakScanHiPeak", &C::CurPeakScanHiPeak},
    {"CurPeakScanLoPeak", &C::CurPeakScanLoPeak},
    {"CurPeakScanPoint", &C::CurPeakScanPoint},
    {"CurPeakingStartSize", &C::CurPeakingStartSize},
    {"CurPeakingStopSize", &C::CurPeakingStopSize},
    {"CurMinimumPeakToBackground", &C::CurMinimumPeakToBackground},
    {"CurMinimumPeakCount", &C::CurMinimumPeakCount},
    {"CurMaximumPeakAttempt", &C::CurMaximumPeakAttempt},
    {"CurEDSWeightPercentsElementFlag", &C::CurEDSWeightPercentsElementFlag, 1.80f},
    {"CurDetectorSlitSize", &C::CurDetectorSlitSize, 5.14f, Default::Zero, 32},
    {"CurDetectorSlitPosition", &C::CurDetectorSlitPosition, 5.14f, Default::Zero, 32},
    {"CurDetectorMode", &C::CurDetectorMode, 5.14f, Default::Zero, 32},
    {"CurIntegratedIntensitiesUseIntegratedFlag", &C::CurIntegratedIntensitiesUseIntegratedFlag,
     5.20f},
    {"CurIntegratedIntensitiesInitialStepSize", &C::CurIntegratedIntensitiesInitialStepSize, 5.20f},
    {"CurIntegratedIntensitiesMinimumStepSize", &C::CurIntegratedIntensitiesMinimumStepSize, 5.20f},
};
// The table has 42 columns; the four that form the key are handled apart, which leaves these 38.
static_assert(std::size(kColumns) == 38);

// A maximum count of 0 means no limit.
constexpr int32_t kNoCountLimit = 100000000;

// The threshold itself is shut out: with 5.14, a file of version 5.14 lacks the column and one of
// 5.15 has it. Reading and writing share this test so that they agree on the columns present.
bool Gate(const CurrentColumn& col) { return col.above == 0 || VersionAbove(col.above); }

float DefaultValue(Default d) {
  const ChannelCountDefaults& s = SampleCountDefaults();
  switch (d) {
    case Default::OnPeakTime:
      return s.OnPeakCountTime;
    case Default::OffPeakTime:
      return s.OffPeakCountTime;
    case Default::PeakingTime:
      return s.PeakingCountTime;
    case Default::WavescanTime:
      return s.WavescanCountTime;
    case Default::QuickscanTime:
      return s.QuickscanCountTime;
    case Default::One:
      return 1;
    case Default::MaxCount:
    case Default::Zero:
      break;
  }
  return 0;
}

// The member's type decides the default. Texts become empty, and the 32-bit member takes the
// maximum count straight from the settings, as DefaultValue returns 0 for MaxCount.
void SetDefault(CurrentState& cur, const CurrentColumn& col, int c) {
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype((cur.*member)[c])>;
        if constexpr (std::is_same_v<T, std::string>) {
          (cur.*member)[c] = "";
        } else if constexpr (std::is_same_v<T, int32_t>) {
          (cur.*member)[c] = SampleCountDefaults().DefaultMaxCount;
        } else {
          (cur.*member)[c] = static_cast<T>(DefaultValue(col.initial));
        }
      },
      col.member);
}

// The key of channel c: symbol and x-ray line, and for an analysed channel
// its spectrometer and crystal; a specified channel has the line "SP".
db::Criteria ChannelKey(const SampleRecord& sample, int c) {
  if (c <= sample.LastElm) {
    return {db::Eq("CurSymbol", Trim(sample.Symbol[c])), db::Eq("CurXray", Trim(sample.Xray[c])),
            db::Eq("CurMotor", sample.Motor[c]), db::Eq("CurCrystal", Trim(sample.Crystal[c]))};
  }
  return {db::Eq("CurSymbol", Trim(sample.Symbol[c])), db::Eq("CurXray", "SP")};
}

void ReadCurrent(const SampleRecord& sample, const std::string& file) {
  db::Database database = OpenProbeFile(file, true);
  db::Recordset rs = database.OpenTable("Current", db::RecordsetType::Snapshot);
  const RowReader row(rs, "Current", file);
  // Works on a copy that replaces the shared state only at the end, so an error halfway leaves the
  // old set-up whole. Channels above LastChan keep their former values.
  CurrentState read = Current();
  for (int c = 1; c <= sample.LastChan; ++c) {
    // Sets every column, gated ones too, so a channel without a row, or a file too old for a
    // column, does not show values left from another sample.
    for (const CurrentColumn& col : kColumns) SetDefault(read, col, c);
    if (!rs.FindFirst(ChannelKey(sample, c))) continue;
    for (const CurrentColumn& col : kColumns) {
      if (!Gate(col)) continue;
      std::visit(
          [&](auto member) {
            using T = std::remove_cvref_t<decltype((read.*member)[c])>;
            // Only the branch for the member's own type is compiled, which lets one lambda serve
            // all four kinds of array.
            if constexpr (std::is_same_v<T, float>) (read.*member)[c] = row.Single(col.name);
            if constexpr (std::is_same_v<T, int16_t>) (read.*member)[c] = row.Integer(col.name);
            if constexpr (std::is_same_v<T, int32_t>) (read.*member)[c] = row.Long(col.name);
            if constexpr (std::is_same_v<T, std::string>) (read.*member)[c] = row.Text(col.name);
          },
          col.member);
    }
    // Also applies when the file is too old to have the column and the default was 0.
    if (read.CurUnknownMaxCount[c] == 0) read.CurUnknownMaxCount[c] = kNoCountLimit;
    // A fixed spectrometer cannot move off-peak: its background is MAN.
    if (sample.Motor[c] == 0) {
      read.CurStdBackgroundType[c] = 1;
      read.CurUnkBackgroundType[c] = 1;
    }
  }
  database.Close();
  Current() = read;
}

void WriteCurrent(const SampleRecord& sample, const std::string& file) {
  db::Database database = OpenProbeFile(file, false);
  TransactionScope transaction("DataCurrent", file);
  // All old rows go before the first new one is added. If two channels shared a key, deleting
  // inside the loop below would remove the row just written.
  for (int c = 1; c <= sample.LastChan; ++c) database.Delete("Current", ChannelKey(sample, c));
  CurrentState& cur = Current();
  const ChannelCountDefaults& s = SampleCountDefaults();
  db::Recordset rs = database.OpenTable("Current");
  for (int c = 1; c <= sample.LastChan; ++c) {
    const bool analysed = c <= sample.LastElm;
    rs.AddNew();
    rs.Set("CurSymbol", LeftChars(Trim(sample.Symbol[c]), 2));
    rs.Set("CurXray", analysed ? LeftChars(Trim(sample.Xray[c]), 2) : std::string("SP"));
    rs.Set("CurMotor", sample.Motor[c]);
    rs.Set("CurCrystal", LeftChars(Trim(sample.Crystal[c]), 12));
    if (analysed) {
      // Replaces a zero in the shared state itself, not in a copy: with an on-peak setting of 10,
      // a time of 0 is stored as 10 and stays 10 in memory. Specified channels are not filled and
      // keep their zeros.
      auto fill = [](float& value, float setting) {
        if (value == 0) value = setting;
      };
      fill(cur.CurOnCountTime[c], s.OnPeakCountTime);
      fill(cur.CurHiCountTime[c], s.OffPeakCountTime);
      fill(cur.CurLoCountTime[c], s.OffPeakCountTime);
      fill(cur.CurPeakCountTime[c], s.PeakingCountTime);
      fill(cur.CurWaveCountTime[c], s.WavescanCountTime);
      fill(cur.CurQuickCountTime[c], s.QuickscanCountTime);
      fill(cur.CurUnknownCountFactor[c], 1);
    }
    // Uses the same threshold as the column's entry in kColumns; the two must change together.
    if (VersionAbove(4.0f) && cur.CurUnknownMaxCount[c] == 0) {
      cur.CurUnknownMaxCount[c] = kNoCountLimit;
    }
    for (const CurrentColumn& col : kColumns) {
      if (!Gate(col)) continue;
      std::visit(
          [&](auto member) {
            using T = std::remove_cvref_t<decltype((cur.*member)[c])>;
            if constexpr (std::is_same_v<T, std::string>) {
              rs.Set(col.name, LeftChars(Trim((cur.*member)[c]), col.width));
            } else if constexpr (std::is_same_v<T, int32_t>) {
              rs.Set(col.name, static_cast<int64_t>((cur.*member)[c]));
            } else {
              rs.Set(col.name, (cur.*member)[c]);
            }
          },
          col.member);
    }
    rs.Update();
  }
  // The deletions and the new rows take effect as one change, committed only after the last
  // channel and before the database is closed.
  transaction.Commit();
  database.Close();
}

}  // namespace

CurrentState& Current() {
  static CurrentState state;
  return state;
}

// Mode 1 reads and mode 2 writes. Any other mode just opens the file read-only and closes it,
// leaving the shared state as it was.
void DataCurrent(int16_t mode, const SampleRecord& sample) {
  Trap("DataCurrent", [&] {
    const std::string file = ProbeFileOrWarn("DataCurrent");
    if (mode == 1) {
      ReadCurrent(sample, file);
    } else if (mode == 2) {
      WriteCurrent(sample, file);
    } else {
      OpenProbeFile(file, true).Close();
    }
  });
}

}  // namespace orvane
