#include "physics/zaf_state.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/checked.h"

namespace orvane {

namespace {

// The arrays a set-up fills from its sample before the data loads and the
// pure-element pass, and the concentrations that pass's key reads: a reset
// clears them at once.
template <class Record, class Visit>
void ForEachInput(Record& z, Visit&& visit) {
  for (auto* a : {&z.TakeOffCosecants, &z.KiloVolts, &z.OxideFactors, &z.AtomicNumbers,
                  &z.AtomicWeights, &z.Concentrations})
    visit(*a);
  visit(z.XrayIndexes);
}

// Every other array of the state and of the models' work: the data loads
// and the model passes fill them.
template <class Record, class Work, class Visit>
void ForEachModelBlock(Record& z, Work& w, Visit&& visit) {
  for (auto* a :
       {&z.KRatios, &z.PureAbsorptionFactors, &z.SampleAbsorptionFactors, &z.CriticalEnergies,
        &z.Overvoltages, &z.FluorescenceRatios, &z.BackscatterCorrections,
        &z.StoppingPowerCorrections, &z.AtomicNumberCorrections})
    visit(*a);
  visit(z.LineEnergies);
  visit(z.FluorescenceYields);
  visit(z.EdgeEnergies);
  for (auto* m : {&z.MACs, &z.BackscatterFactors, &z.StoppingPowers}) visit(*m);
  for (auto* a :
       {&w.BackscatterCoefficients, &w.SampleBackscatterCoefficients, &w.IonizationPotentials,
        &w.PapMExponents, &w.PapShellFactors, &w.LoveScottIFactors, &w.LoveScottGFactors,
        &w.PhilibertH, &w.AbsorptionSigmas, &w.PhiRhoZAreas, &w.JmpFac})
    visit(*a);
  visit(w.MeanDepths);
  visit(w.FluTyp);
  for (auto* m : {&w.LinWt, &w.FluYld, &w.FluOvervoltages}) visit(*m);
  for (int l = 1; l <= MAXRAY; ++l) visit(w.MACFlu[l]);
}

// Every array of the state and of the models' work, each once, handed to
// visit(array, entries): a per-element array by its first n entries, a
// table by (line or edge, element) by every line of its first n elements,
// a pair matrix by its leading n x n block. What a set-up of n matrix
// elements can write is exactly these blocks.
template <class Record, class Work, class Visit>
void ForEachBlock(Record& z, Work& w, Visit&& visit) {
  ForEachInput(z, visit);
  ForEachModelBlock(z, w, visit);
}

// The rows and columns of the block of n elements.
template <class T, int N>
std::pair<int, int> BlockOf(const Array1<T, N>&, int n) {
  return {1, std::clamp(n, 0, N)};
}
template <class T, int R, int C>
std::pair<int, int> BlockOf(const Matrix1<T, R, C>&, int n) {
  return {R == C ? std::clamp(n, 0, R) : R, std::clamp(n, 0, C)};
}

// The first entry of the block and the distance between its rows; the
// rows of a matrix follow one another in storage.
template <class T, int N>
std::pair<T*, int> StartOf(Array1<T, N>& a) {
  return {&a[1], N};
}
template <class T, int N>
std::pair<const T*, int> StartOf(const Array1<T, N>& a) {
  return {&a[1], N};
}
template <class T, int R, int C>
std::pair<T*, int> StartOf(Matrix1<T, R, C>& m) {
  return {&m(1, 1), C};
}
template <class T, int R, int C>
std::pair<const T*, int> StartOf(const Matrix1<T, R, C>& m) {
  return {&m(1, 1), C};
}

// Element by element: the rows are short, and a block copy or fill costs
// more to start than these loops take.
// The rows of a set-up of a few elements are written out: a loop of them
// would become a call to fill a few bytes.
template <class T>
void ZeroRow(T* row, int n) {
  switch (n) {
    case 4:
      row[3] = T{};
      [[fallthrough]];
    case 3:
      row[2] = T{};
      [[fallthrough]];
    case 2:
      row[1] = T{};
      [[fallthrough]];
    case 1:
      row[0] = T{};
      [[fallthrough]];
    case 0:
      return;
    default:
      for (int c = 0; c < n; ++c) row[c] = T{};
  }
}
template <class T>
std::byte* PutRow(const T* row, int n, std::byte* at) {
  for (int c = 0; c < n; ++c, at += sizeof(T)) std::memcpy(at, &row[c], sizeof(T));
  return at;
}
template <class T>
const std::byte* GetRow(T* row, int n, const std::byte* at) {
  for (int c = 0; c < n; ++c, at += sizeof(T)) std::memcpy(&row[c], at, sizeof(T));
  return at;
}

// Zeroes the block of n elements of an array.
template <class Array>
void ZeroBlock(Array& array, int n) {
  const auto [rows, cols] = BlockOf(array, n);
  const auto [start, stride] = StartOf(array);
  for (int r = 0; r < rows; ++r) ZeroRow(start + r * stride, cols);
}

// Zeroes the block of n elements of an array outside its block of keep
// elements (keep below n).
template <class T, int N>
void ZeroFrame(Array1<T, N>& a, int keep, int n) {
  ZeroRow(&a[keep + 1], n - keep);
}
template <class T, int R, int C>
void ZeroFrame(Matrix1<T, R, C>& m, int keep, int n) {
  // A table (line or edge, element) has all its rows in the block.
  const int rows = R == C ? keep : R;
  for (int r = 1; r <= rows; ++r) ZeroRow(&m(r, keep + 1), n - keep);
  if constexpr (R == C)
    for (int r = keep + 1; r <= n; ++r) ZeroRow(&m(r, 1), n);
}

void ResetCounts(ZAFEngine& engine) {
  ZAFRecord& z = engine.ZAFState;
  ZAFModelWork& w = engine.Work;
  z.Number = z.ElementCount = z.MatrixElementCount = z.Iterations = 0;
  z.Total = 0;
  w.SampleZOverA = w.SampleIonizationPotential = w.MACSmp = 0;
  engine.SetUpFor = ZAFSetUp{};
  ++engine.SetUp;
}

int16_t ElementsOf(int elements) { return static_cast<int16_t>(std::clamp(elements, 0, MAXCHAN1)); }

}  // namespace

void ZAFInitZAF(ZAFEngine& engine) { ZAFResetFor(engine, 0); }

void ZAFResetFor(ZAFEngine& engine, int elements) {
  ResetCounts(engine);
  const int n = engine.UsedElements;
  ForEachBlock(engine.ZAFState, engine.Work, [n](auto& array) { ZeroBlock(array, n); });
  engine.UsedElements = ElementsOf(elements);
  engine.StaleElements = 0;
}

void ZAFResetInputsFor(ZAFEngine& engine, int elements) {
  ResetCounts(engine);
  const int n = engine.UsedElements;
  ForEachInput(engine.ZAFState, [n](auto& array) { ZeroBlock(array, n); });
  engine.StaleElements = std::max(engine.StaleElements, engine.UsedElements);
  engine.UsedElements = std::max(engine.UsedElements, ElementsOf(elements));
}

void ZAFClearStale(ZAFEngine& engine, int keep, int elements) {
  const int n = engine.StaleElements;
  keep = std::clamp(keep, 0, MAXCHAN1);
  if (keep < n)
    ForEachModelBlock(engine.ZAFState, engine.Work,
                      [keep, n](auto& array) { ZeroFrame(array, keep, n); });
  engine.StaleElements = 0;
  engine.UsedElements = ElementsOf(elements);
}

namespace {

// The counts and sums of the state and the work, in a fixed order.
template <class Record, class Work, class Fn>
void ForEachScalar(Record& z, Work& w, Fn&& fn) {
  fn(z.Number);
  fn(z.ElementCount);
  fn(z.MatrixElementCount);
  fn(z.Iterations);
  fn(z.Total);
  fn(w.SampleZOverA);
  fn(w.SampleIonizationPotential);
  fn(w.MACSmp);
}

}  // namespace

void ZAFSaveBlocks(const ZAFRecord& zaf, const ZAFModelWork& work, int n,
                   std::vector<std::byte>& out) {
  std::size_t bytes = 0;
  const auto count = [&](const auto& array) {
    const auto [rows, cols] = BlockOf(array, n);
    bytes += sizeof(*StartOf(array).first) * static_cast<std::size_t>(rows * cols);
  };
  ForEachBlock(zaf, work, count);
  ForEachScalar(zaf, work, [&](const auto& value) { bytes += sizeof(value); });
  out.resize(bytes);
  std::byte* at = out.data();
  ForEachBlock(zaf, work, [&](const auto& array) {
    const auto [rows, cols] = BlockOf(array, n);
    const auto [start, stride] = StartOf(array);
    for (int r = 0; r < rows; ++r) at = PutRow(start + r * stride, cols, at);
  });
  ForEachScalar(zaf, work, [&](const auto& value) { at = PutRow(&value, 1, at); });
}

void ZAFRestoreBlocks(ZAFRecord& zaf, ZAFModelWork& work, int n, const std::vector<std::byte>& in) {
  const std::byte* at = in.data();
  ForEachBlock(zaf, work, [&](auto& array) {
    const auto [rows, cols] = BlockOf(array, n);
    const auto [start, stride] = StartOf(array);
    for (int r = 0; r < rows; ++r) at = GetRow(start + r * stride, cols, at);
  });
  ForEachScalar(zaf, work, [&](auto& value) { at = GetRow(&value, 1, at); });
}

const std::vector<std::byte>* ZAFPureCache::Find(const std::string& folder,
                                                 const std::string& key) {
  if (folder != m_folder) {
    m_entries.clear();
    m_folder = folder;
    return nullptr;
  }
  const auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

void ZAFPureCache::Keep(const std::string& key, std::vector<std::byte> blocks) {
  // A bound on the memory of a long session; the entries are remade as needed.
  constexpr std::size_t kMostEntries = 8192;
  if (m_entries.size() >= kMostEntries) m_entries.clear();
  m_entries.insert_or_assign(key, std::move(blocks));
}

float ZAFSampleMac(const ZAFRecord& zaf, int i) {
  return ToSingle(ZAFMassWeighted(zaf, [&](int j) -> double { return zaf.MACs(i, j); }));
}

ZAFFactorSet ZAFFactors(const ZAFRecord& zaf, int i) {
  const double absorption = Div(zaf.SampleAbsorptionFactors[i], zaf.PureAbsorptionFactors[i]);
  const double fluorescence = Div(1.0, 1.0 + zaf.FluorescenceRatios[i]);
  const double atomicNumber = zaf.AtomicNumberCorrections[i];
  ZAFFactorSet f;
  f[static_cast<int>(ZAFFactor::Absorption)] = ToSingle(absorption);
  f[static_cast<int>(ZAFFactor::Fluorescence)] = ToSingle(fluorescence);
  f[static_cast<int>(ZAFFactor::AtomicNumber)] = ToSingle(atomicNumber);
  f[static_cast<int>(ZAFFactor::Total)] = ToSingle(absorption * atomicNumber * fluorescence);
  f[static_cast<int>(ZAFFactor::StoppingPower)] = zaf.StoppingPowerCorrections[i];
  f[static_cast<int>(ZAFFactor::Backscatter)] = zaf.BackscatterCorrections[i];
  return f;
}

}  // namespace orvane
