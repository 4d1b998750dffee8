// Which column of the Sample and Element tables fills which member of a
// SampleRecord, and from which file version. Shared by the sample reader's
// sources only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "common/sample_record.h"

namespace orvane::sample_columns {

// A column added in a later file version: read above (strictly) or from
// (inclusive) its version; Always for the columns of the first version.
enum class Rule { Always, Above, From };
struct Gate {
  Rule rule = Rule::Always;
  float version = 0;
};
bool Passes(const Gate& gate);

// A Sample column and the header member it fills.
using HeaderMember =
    std::variant<int16_t SampleRecord::*, float SampleRecord::*, std::string SampleRecord::*>;
struct HeaderColumn {
  const char* name;
  HeaderMember member;
  Gate gate = {};
};
std::span<const HeaderColumn> SampleHeaderColumns();

// An Element column and the per-channel member it fills.
using ChannelMember =
    std::variant<ChanInts SampleRecord::*, ChanArray SampleRecord::*, ChanTexts SampleRecord::*,
                 Array1<int32_t, MAXCHAN> SampleRecord::*>;
struct ChannelColumn {
  const char* name;
  ChannelMember member;
  Gate gate = {};
};
std::span<const ChannelColumn> ElementChannelColumns();

// An Element column that fills one row (entry, channel) of a background
// coefficient matrix.
struct MatrixFloatColumn {
  const char* name;
  Matrix1<float, 3, MAXCHAN> SampleRecord::*poly;   // set for polynomial coefficients
  Matrix1<float, 2, MAXCHAN> SampleRecord::*slope;  // set for slope coefficients
  int entry;
  Gate gate;
};
std::span<const MatrixFloatColumn> ElementBackgroundColumns();

}  // namespace orvane::sample_columns
