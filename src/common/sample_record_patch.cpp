#include "common/sample_record_patch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvane {

namespace {

// Hands every member of SampleRecord to f, as a pointer to member, in the
// order the record declares them.
template <class F>
void ForEachMember(F&& f) {
  f(&SampleRecord::Number);
  f(&SampleRecord::Set);
  f(&SampleRecord::Type);
  f(&SampleRecord::Name);
  f(&SampleRecord::SetupNumber);
  f(&SampleRecord::NumberofMultipleSetups);
  f(&SampleRecord::MultipleSetupNumbers);
  f(&SampleRecord::FileSetupName);
  f(&SampleRecord::FileSetupNumber);
  f(&SampleRecord::VolatileAcquisitionType);
  f(&SampleRecord::WavescanAcquisitionType);
  f(&SampleRecord::TakeOff);
  f(&SampleRecord::KiloVolts);
  f(&SampleRecord::BeamCurrent);
  f(&SampleRecord::BeamSize);
  f(&SampleRecord::ColumnConditionMethod);
  f(&SampleRecord::ColumnConditionString);
  f(&SampleRecord::CombinedConditionsFlag);
  f(&SampleRecord::TakeOffArray);
  f(&SampleRecord::KiloVoltsArray);
  f(&SampleRecord::BeamCurrentArray);
  f(&SampleRecord::BeamSizeArray);
  f(&SampleRecord::ColumnConditionMethodArray);
  f(&SampleRecord::ColumnConditionStringArray);
  f(&SampleRecord::Description);
  f(&SampleRecord::OxideOrElemental);
  f(&SampleRecord::DisplayAsOxideFlag);
  f(&SampleRecord::AtomicPercentFlag);
  f(&SampleRecord::DifferenceElementFlag);
  f(&SampleRecord::DifferenceElement);
  f(&SampleRecord::StoichiometryElementFlag);
  f(&SampleRecord::StoichiometryElement);
  f(&SampleRecord::StoichiometryRatio);
  f(&SampleRecord::RelativeElementFlag);
  f(&SampleRecord::RelativeElement);
  f(&SampleRecord::RelativeToElement);
  f(&SampleRecord::RelativeRatio);
  f(&SampleRecord::FormulaElementFlag);
  f(&SampleRecord::FormulaElement);
  f(&SampleRecord::FormulaRatio);
  f(&SampleRecord::MineralFlag);
  f(&SampleRecord::DetectionLimitsFlag);
  f(&SampleRecord::EDSWeightPercentsFlag);
  f(&SampleRecord::EDSWeightPercentsUseFlag);
  f(&SampleRecord::EDSWeightPercentsElementFlag);
  f(&SampleRecord::WeightPercent);
  f(&SampleRecord::FiducialSetNumber);
  f(&SampleRecord::FidDescription);
  f(&SampleRecord::FidPositions);
  f(&SampleRecord::LineNumber);
  f(&SampleRecord::LineStatus);
  f(&SampleRecord::OnBeamCount);
  f(&SampleRecord::OnBeamCountsArray);
  f(&SampleRecord::HiBeamCount);
  f(&SampleRecord::DateTime);
  f(&SampleRecord::StagePositions);
  f(&SampleRecord::Symbol);
  f(&SampleRecord::Xray);
  f(&SampleRecord::NumCat);
  f(&SampleRecord::NumOxd);
  f(&SampleRecord::ElmPercent);
  f(&SampleRecord::ElmOffPeakCorrectionType);
  f(&SampleRecord::Motor);
  f(&SampleRecord::Order);
  f(&SampleRecord::Crystal);
  f(&SampleRecord::Crystal2d);
  f(&SampleRecord::CrystalK);
  f(&SampleRecord::OnPeak);
  f(&SampleRecord::HiPeak);
  f(&SampleRecord::LoPeak);
  f(&SampleRecord::StdAssign);
  f(&SampleRecord::StdAssignsFlag);
  f(&SampleRecord::BackgroundType);
  f(&SampleRecord::DisableQuantFlag);
  f(&SampleRecord::DisableAcqFlag);
  f(&SampleRecord::BaseLine);
  f(&SampleRecord::Window);
  f(&SampleRecord::Gain);
  f(&SampleRecord::Bias);
  f(&SampleRecord::InteDiffMode);
  f(&SampleRecord::DeadTime);
  f(&SampleRecord::DetectorSlitSize);
  f(&SampleRecord::DetectorSlitPosition);
  f(&SampleRecord::DetectorMode);
  f(&SampleRecord::IntfElement);
  f(&SampleRecord::IntfStd);
  f(&SampleRecord::VolatileCorrectionUnks);
  f(&SampleRecord::SpecifiedAreaPeakFactor);
  f(&SampleRecord::LastCountFactor);
  f(&SampleRecord::LastMaxCount);
  f(&SampleRecord::LastOnCountTime);
  f(&SampleRecord::LastHiCountTime);
  f(&SampleRecord::LastLoCountTime);
  f(&SampleRecord::LastWaveCountTime);
  f(&SampleRecord::LastPeakCountTime);
  f(&SampleRecord::LastQuickCountTime);
  f(&SampleRecord::UnknownCountFactor);
  f(&SampleRecord::UnknownMaxCount);
  f(&SampleRecord::OnCount);
  f(&SampleRecord::HiCount);
  f(&SampleRecord::LoCount);
  f(&SampleRecord::OnCountTime);
  f(&SampleRecord::HiCountTime);
  f(&SampleRecord::LoCountTime);
  f(&SampleRecord::LastElm);
  f(&SampleRecord::LastChan);
  f(&SampleRecord::Datarows);
  f(&SampleRecord::GoodDatarows);
  f(&SampleRecord::AllMANFlag);
  f(&SampleRecord::AnyMANFlag);
  f(&SampleRecord::AnyFixedFlag);
  f(&SampleRecord::CorData);
  f(&SampleRecord::BgdData);
  f(&SampleRecord::DeadTimeLimitFlag);
  f(&SampleRecord::OnPeakOffsets);
  f(&SampleRecord::XrayEnergies);
  f(&SampleRecord::OxygenChannel);
  f(&SampleRecord::AtomicWeights);
  f(&SampleRecord::AtomicNumbers);
  f(&SampleRecord::XrayIndexes);
  f(&SampleRecord::OxideFormulas);
  f(&SampleRecord::DisplaySymbols);
  f(&SampleRecord::AtomicCharge);
  f(&SampleRecord::MANStdAssign);
  f(&SampleRecord::MANLinearFitOrder);
  f(&SampleRecord::MANAbsCorFlag);
  f(&SampleRecord::VolatileSlopes);
  f(&SampleRecord::VolatileDeviations);
  f(&SampleRecord::BackgroundExponentialBase);
  f(&SampleRecord::BackgroundSlopeCoefficients);
  f(&SampleRecord::BackgroundPolynomialCoefficients);
  f(&SampleRecord::BeamDeflectionFlag);
  f(&SampleRecord::Magnification);
  f(&SampleRecord::BeamCenter);
  f(&SampleRecord::BeamXSize);
  f(&SampleRecord::BeamYSize);
  f(&SampleRecord::IntegratedIntensitiesUseIntegratedFlag);
  f(&SampleRecord::IntegratedIntensitiesInitialStepSize);
  f(&SampleRecord::IntegratedIntensitiesMinimumStepSize);
  f(&SampleRecord::AnyIntegratedFlag);
  f(&SampleRecord::IntegratedIntensitiesUseFlag);
  f(&SampleRecord::InteNumberofPoints);
  f(&SampleRecord::IntePositions);
  f(&SampleRecord::InteIntensities);
  f(&SampleRecord::InteCountTimes);
  f(&SampleRecord::PeakOnCount);
}

// The smallest block of rows first..last by columns low..high (1-based)
// of a rows x cols matrix, stored row by row, holding every element for
// which differs(index) holds: empty (first > last) when none does.
struct Block {
  int first = 1, last = 0, low = 1, high = 0;
  bool Empty() const { return first > last; }
};

// rowSame(i) may tell that no element of row i differs, sparing the look
// at each of them: the rows a reader never filled are most of a record.
template <class Differs, class RowSame>
Block BlockOf(int rows, int cols, Differs differs, RowSame rowSame) {
  Block b{rows + 1, 0, cols + 1, 0};
  std::size_t at = 0;
  for (int i = 1; i <= rows; ++i) {
    if (rowSame(at)) {
      at += static_cast<std::size_t>(cols);
      continue;
    }
    for (int j = 1; j <= cols; ++j, ++at)
      if (differs(at)) {
        b.first = std::min(b.first, i);
        b.last = i;
        b.low = std::min(b.low, j);
        b.high = std::max(b.high, j);
      }
  }
  if (b.last == 0) return Block{};
  return b;
}

template <class Differs>
Block BlockOf(int rows, int cols, Differs differs) {
  return BlockOf(rows, cols, differs, [](std::size_t) { return false; });
}

// Whether the n elements at a and b are the same bits. Elements the same
// bits as the base's are never told apart from it by a patch (a NaN kept
// or not gives the same bits back), so such a row needs no look.
template <class T>
bool SameBits(const T* a, const T* b, std::size_t n) {
  return std::memcmp(a, b, n * sizeof(T)) == 0;
}

// Whether the n elements at a are all zero bits, as a value-initialised
// number is.
template <class T>
bool ZeroBits(const T* a, std::size_t n) {
  static_assert(std::is_arithmetic_v<T>);
  static constexpr unsigned char kZeros[256] = {};
  const auto* at = reinterpret_cast<const unsigned char*>(a);
  for (std::size_t left = n * sizeof(T); left > 0;) {
    const std::size_t part = std::min(left, sizeof kZeros);
    if (std::memcmp(at, kZeros, part) != 0) return false;
    at += part;
    left -= part;
  }
  return true;
}

// The elements of a block of a matrix of cols columns stored at data.
template <class T>
std::vector<T> ValuesOf(const Block& b, int cols, const T* data) {
  std::vector<T> values;
  for (int i = b.first; i <= b.last; ++i) {
    const T* row = data + static_cast<std::ptrdiff_t>(i - 1) * cols;
    values.insert(values.end(), row + b.low - 1, row + b.high);
  }
  return values;
}

template <class T>
void WriteBlock(const Block& b, int cols, const std::vector<T>& values, T* data) {
  auto v = values.begin();
  const auto width = static_cast<std::ptrdiff_t>(b.high - b.low + 1);
  for (int i = b.first; i <= b.last; ++i, v += width)
    std::copy(v, v + width, data + static_cast<std::ptrdiff_t>(i - 1) * cols + b.low - 1);
}

using Writes = std::vector<std::function<void(SampleRecord&)>>;

// A member kept whole: the scalars, texts and short lists.
template <class T>
void Keep(Writes& writes, T SampleRecord::*member, const SampleRecord& base,
          const SampleRecord& record) {
  if (base.*member == record.*member) return;
  writes.push_back([member, value = record.*member](SampleRecord& s) { s.*member = value; });
}

// A fixed array: the span of entries that differ from the base's.
template <class T, int Lo, int Hi>
void Keep(Writes& writes, Array<T, Lo, Hi> SampleRecord::*member, const SampleRecord& base,
          const SampleRecord& record) {
  const auto& a = base.*member;
  const auto& r = record.*member;
  if (a == r) return;
  constexpr int n = Hi - Lo + 1;
  const T* from = &*r.begin();
  const T* was = &*a.begin();
  const Block b = BlockOf(1, n, [&](std::size_t k) { return !(was[k] == from[k]); });
  writes.push_back([member, b, values = ValuesOf(b, n, from)](SampleRecord& s) {
    WriteBlock(b, n, values, &*(s.*member).begin());
  });
}

// A fixed matrix: the block of entries that differ from the base's.
template <class T, int Lo1, int Hi1, int Lo2, int Hi2>
void Keep(Writes& writes, Array2<T, Lo1, Hi1, Lo2, Hi2> SampleRecord::*member,
          const SampleRecord& base, const SampleRecord& record) {
  const auto& a = base.*member;
  const auto& r = record.*member;
  if (a == r) return;
  constexpr int rows = Hi1 - Lo1 + 1, cols = Hi2 - Lo2 + 1;
  // The elements lie row by row from (Lo1, Lo2).
  const T* from = &r(Lo1, Lo2);
  const T* was = &a(Lo1, Lo2);
  const auto differs = [&](std::size_t k) { return !(was[k] == from[k]); };
  const Block b = [&] {
    if constexpr (std::is_trivially_copyable_v<T>) {
      return BlockOf(rows, cols, differs, [&](std::size_t k) {
        return SameBits(was + k, from + k, static_cast<std::size_t>(cols));
      });
    } else {
      return BlockOf(rows, cols, differs);
    }
  }();
  writes.push_back([member, b, values = ValuesOf(b, cols, from)](SampleRecord& s) {
    WriteBlock(b, cols, values, &(s.*member)(Lo1, Lo2));
  });
}

// A dimensioned matrix: of the base's dimensions, the block of entries that
// differ from the base's; of others, the dimensions and the block of
// entries that differ from a value-initialised one.
template <class T>
void Keep(Writes& writes, Dynamic2<T> SampleRecord::*member, const SampleRecord& base,
          const SampleRecord& record) {
  const Dynamic2<T>& a = base.*member;
  const Dynamic2<T>& r = record.*member;
  if (a == r) return;
  const bool same = a.Rows() == r.Rows() && a.Cols() == r.Cols();
  const T blank{};
  // The elements lie row by row from (1, 1).
  const T* from = r.Empty() ? nullptr : &r(1, 1);
  const T* was = a.Empty() ? nullptr : &a(1, 1);
  const auto differs = [&](std::size_t k) { return !(from[k] == (same ? was[k] : blank)); };
  const auto n = static_cast<std::size_t>(r.Cols());
  const Block b = [&] {
    if constexpr (std::is_arithmetic_v<T>) {
      return BlockOf(r.Rows(), r.Cols(), differs, [&](std::size_t k) {
        return same ? SameBits(was + k, from + k, n) : ZeroBits(from + k, n);
      });
    } else {
      return BlockOf(r.Rows(), r.Cols(), differs);
    }
  }();
  const int rows = r.Rows(), cols = r.Cols();
  writes.push_back([member, b, same, rows, cols, values = ValuesOf(b, cols, from)](
                       SampleRecord& s) {
    Dynamic2<T>& to = s.*member;
    if (!same) to.ReDim(rows, cols);
    if (!b.Empty()) WriteBlock(b, cols, values, &to(1, 1));
  });
}

}  // namespace

SampleRecordPatch::SampleRecordPatch(const SampleRecord& base, const SampleRecord& record) {
  ForEachMember([&](auto member) { Keep(m_members, member, base, record); });
}

void SampleRecordPatch::ApplyTo(SampleRecord& record) const {
  for (const auto& write : m_members) write(record);
}

const SampleRecord& BlankSampleRecord() {
  static const SampleRecord blank;
  return blank;
}

PackedSampleRecord::PackedSampleRecord(const SampleRecord& record)
    : m_patch(BlankSampleRecord(), record) {}

void PackedSampleRecord::UnpackTo(SampleRecord& record) const {
  record = BlankSampleRecord();
  m_patch.ApplyTo(record);
}

}  // namespace orvane
