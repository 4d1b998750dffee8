// The layout the analysis's log tables share: a 6-character row label, then
// one 8-character right-aligned field per channel, the channels in the
// blocks TypeGetRange gives.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/misc_format.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

namespace report {

inline constexpr const char* kLineBreak = "\r\n";

// Text right-aligned in 8 / in 6, and a number in a picture right-aligned
// in 8 (the common report column).
using orvane::Num8;
using orvane::Text8;
std::string Text6(const std::string& text);
// The label of a data line: its number in "####0", right-aligned in 6.
std::string LineLabel(const SampleRecord& sample, int line);
// "symbol xray", "-D" appended when acquisition is disabled.
std::string SymbolXray(const SampleRecord& sample, int chan);

// A line-by-channel array as the statistics routines read it.
Dynamic2<float> ToDynamic(const LineChanArray& values);

// The per-channel condition rows (take-off, kilovolts, current, size, and
// the column conditions unless none is set) of a block.
void ConditionRows(int first, int last, const SampleRecord& sample);
// A day number as "mm/dd/yyyy hh:mm:ss AM/PM".
std::string DateTimeText(double days);
// The local date and time now as a day number.
double CurrentDayNumber();

// Writes one row to the log.
void LogRow(const std::string& row);
// TypeGetRange of the block.
void BlockRange(int16_t kind, int16_t n, int16_t& first, int16_t& last, const SampleRecord& sample);

// Logs label + field(c) for c of the block first..last.
template <class Field>
void Row(const std::string& label, int first, int last, Field field) {
  std::string row = label;
  for (int c = first; c <= last; ++c) row += field(c);
  LogRow(row);
}

// Calls block(first, last) for every block of the kind.
template <class Block>
void ForEachBlock(int16_t kind, const SampleRecord& sample, Block block) {
  int16_t first = 0, last = 0;
  for (int16_t n = 1;; ++n) {
    BlockRange(kind, n, first, last, sample);
    if (first > last) return;
    block(first, last);
  }
}

}  // namespace report

}  // namespace orvane
