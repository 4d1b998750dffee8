/*
 * Builds the small pieces the analysis log tables have in common: right-aligned labels, channel
 * names, condition rows and date texts. The header's ForEachBlock and Row templates call back into
 * BlockRange and LogRow here, for the limits of a channel block and for writing a row built by
 * Row. The date functions work in day numbers, whose whole part is the date and whose fraction is
 * the time of day.
 */
#include "analysis/type_layout.h"

#include <ctime>
#include <string>

#include "analysis/type_counts.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "common/type_range.h"
#include "probedb/db_engine.h"

namespace orvane {

namespace report {

std::string Text6(const std::string& text) { return FormatText(text, Formats().FmtText6); }

std::string LineLabel(const SampleRecord& sample, int line) {
  return Text6(FormatNumber(sample.LineNumber[line], Formats().FmtInt5));
}

std::string SymbolXray(const SampleRecord& sample, int chan) {
  std::string text = sample.Symbol[chan] + " " + sample.Xray[chan];
  if (IsSet(sample.DisableAcqFlag[chan])) text += "-D";
  return text;
}

Dynamic2<float> ToDynamic(const LineChanArray& values) {
  Dynamic2<float> copy;
  // Both indexes start at 1, and only columns up to MAXCHAN are filled from the source.
  copy.ReDim(MAXROW, MAXCHAN1);
  for (int l = 1; l <= MAXROW; ++l)
    for (int c = 1; c <= MAXCHAN; ++c) copy(l, c) = values(l, c);
  return copy;
}

void LogRow(const std::string& row) { IOWriteLog(row); }

void BlockRange(int16_t kind, int16_t n, int16_t& first, int16_t& last,
                const SampleRecord& sample) {
  TypeGetRange(kind, n, first, last, sample);
}

void ConditionRows(int first, int last, const SampleRecord& s) {
  const FormatConstants& f = Formats();
  // The METH and STRI rows are left out only when the column condition methods test as all zero
  // and as not different; one channel with a method set brings both rows back.
  const bool methods =
      !(TypeSampleSetupAllZero(s.LastElm, s.ColumnConditionMethodArray) == kTrue &&
        TypeSampleSetupIsDifferent(s.LastElm, s.ColumnConditionMethodArray) == kFalse);
  Row("TAKE: ", first, last, [&](int c) { return Num8(s.TakeOffArray[c], f.Fmt8d1); });
  Row("KILO: ", first, last, [&](int c) { return Num8(s.KiloVoltsArray[c], f.Fmt8d1); });
  Row("CURR: ", first, last, [&](int c) { return Num8(s.BeamCurrentArray[c], f.Fmt8d1); });
  Row("SIZE: ", first, last, [&](int c) { return Num8(s.BeamSizeArray[c], f.Fmt8d1); });
  if (methods) {
    Row("METH: ", first, last,
        [&](int c) { return Text8(NumTextPlain(s.ColumnConditionMethodArray[c])); });
    Row("STRI: ", first, last,
        [&](int c) { return Text8(s.ColumnConditionStringArray[c].substr(0, 8)); });
  }
}

// A day number as "mm/dd/yyyy hh:mm:ss AM/PM".
std::string DateTimeText(double days) {
  const std::string iso = db::DayNumberText(days);  // "YYYY-MM-DD hh:mm:ss"
  const int hour = std::stoi(iso.substr(11, 2));
  // Hours 0 and 12 both give 12, so 00:30 prints as 12:30 AM and 13:05 as 01:05 PM.
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  const std::string hh = (twelve < 10 ? "0" : "") + std::to_string(twelve);
  return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(0, 4) + " " + hh +
         iso.substr(13) + (hour < 12 ? " AM" : " PM");
}

// The local date and time now as a day number.
double CurrentDayNumber() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  // Days since 1970-01-01 of the local date, by timegm of its fields.
  std::tm date = local;
  // Clearing the time leaves midnight, and timegm reads the fields as UTC, so the division by
  // 86400 is exact whatever the local zone.
  date.tm_hour = date.tm_min = date.tm_sec = 0;
  const double days = static_cast<double>(timegm(&date) / 86400);
  return 25569.0 + days + seconds / 86400.0;  // 25569: the day number of 1970-01-01
}

}  // namespace report

}  // namespace orvane
