/*
 * Writes the drift-corrected standard counts and their set numbers to the log, a row at a time
 * through Row. It only reads UpdateArrays(), so the builders must have filled the arrays first.
 * The first argument of UpdateGetMaxStdSets picks the role whose sets bound a loop: 1 for primary,
 * 2 for interference, 3 for MAN standards.
 */
#include "analysis/update_tables.h"

#include <cstdint>
#include <string>

#include "analysis/type_layout.h"
#include "analysis/update_arrays.h"
#include "analysis/update_kfacs.h"
#include "common/numtext.h"

namespace orvane::update_tables {

using report::kLineBreak;


std::string Whole(double x) { return FormatNumber(x, Formats().FmtInt8); }
std::string Counts2(double x) { return FormatNumber(x, Formats().Fmt8d2); }
std::string Counts1(double x) { return FormatNumber(x, Formats().Fmt8d1); }

// k counts from 1, since it indexes labels[k - 1]: 2 gives "2nd", and 4 is past the table and
// gives "4th".
std::string SlotLabel(int k) {
  static const char* const labels[] = {"1st", "2nd", "3rd"};
  return k <= 3 ? labels[k - 1] : NumText(static_cast<int16_t>(k)) + "th";
}

// Whole, Counts2 or Counts1 can be passed as format. With no sets, the heading stands alone.
void StdCounts(const std::string& heading, const SampleRecord& sample,
               std::string (*format)(double)) {
  IOWriteLog(heading);
  const UpdateArraysState& u = UpdateArrays();
  for (int n = 1; n <= UpdateGetMaxStdSets(1, sample); ++n)
    Row(sample, [&](int c) { return format(u.StdDriftCounts(n, c)); });
}

void GetStandards(const SampleRecord& sample) {
  const UpdateArraysState& u = UpdateArrays();
  IOWriteLog(std::string(kLineBreak) + "Standard drift array set numbers:");
  Row(sample, [&](int c) { return Whole(sample.StdAssign[c]); });
  Row(sample, [&](int c) { return Whole(u.StdDriftSets[c]); });
  IOWriteLog("Standard Drift Arrays Counts:");
  Row(sample, [&](int c) { return Whole(sample.StdAssign[c]); });
  for (int n = 1; n <= UpdateGetMaxStdSets(1, sample); ++n)
    Row(sample, [&](int c) { return Counts2(u.StdDriftCounts(n, c)); });
  // The highest slot in use on any channel, so a channel with fewer standards still fills its
  // column and the rows stay aligned.
  const int slots = UpdateGetMaxInterfStds(sample);
  IOWriteLog(std::string(kLineBreak) + "Interference Standard Drift Array Set Numbers:");
  for (int k = 1; k <= slots; ++k) {
    Row(sample, [&](int c) { return Whole(sample.IntfStd(k, c)); });
    Row(sample, [&](int c) { return Whole(u.IntfDriftSets(k, c)); });
  }
  for (int n = 1; n <= UpdateGetMaxStdSets(2, sample); ++n) {
    IOWriteLog("Set " + NumText(static_cast<int16_t>(n)) +
               " Interference Standard Drift Arrays Counts:");
    for (int k = 1; k <= slots; ++k) {
      Row(sample, [&](int c) { return Whole(sample.IntfStd(k, c)); });
      Row(sample, [&](int c) { return Counts2(u.IntfDriftCounts(n, k, c)); });
    }
  }
}

void GetMANStandards(const SampleRecord& sample) {
  const UpdateArraysState& u = UpdateArrays();
  const int slots = UpdateGetMaxMANStds(sample);
  IOWriteLog("MAN Standard drift array set numbers:");
  for (int k = 1; k <= slots; ++k) {
    Row(sample, [&](int c) { return Whole(sample.MANStdAssign(k, c)); });
    Row(sample, [&](int c) { return Whole(u.MANDriftSets(k, c)); });
  }
  // Standard numbers are not repeated here: within a set, the rows follow the slot order of the
  // table above.
  for (int n = 1; n <= UpdateGetMaxStdSets(3, sample); ++n) {
    IOWriteLog("Set " + NumText(static_cast<int16_t>(n)) + " MAN Standard Drift Arrays Counts:");
    for (int k = 1; k <= slots; ++k)
      Row(sample, [&](int c) { return Counts2(u.MANDriftCounts(n, k, c)); });
  }
}

}  // namespace orvane::update_tables
