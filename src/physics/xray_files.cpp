/*
 * Reads and writes binary files of fixed-length records holding little-endian 32-bit floats. A
 * RecordFile takes its bytes from its own stream or, when given a cache, from whole file contents
 * that XrayFileCache loads once per path; both routes meet in RecordBytes, on which the float
 * readers build. The cache also keeps per-element data for one folder at a time. The writers build
 * the complete file image in memory before handing it over to be written.
 */
#include "physics/xray_files.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "common/checked.h"
#include "common/one_based.h"
#include "common/replacing_file.h"

namespace orvane {

// Flags count from 1 and the array from 0, so flag 4 gives names[3], MAC30.DAT; a flag outside 1
// to 5 gives an empty name, not an error.
const char* MACTableFileName(int macTypeFlag) {
  static const char* names[] = {"LINEMU.DAT", "CITZMU.DAT", "MCMASTER.DAT", "MAC30.DAT",
                                "MACJTA.DAT"};
  if (macTypeFlag < 1 || macTypeFlag > 5) return "";
  return names[macTypeFlag - 1];
}

const std::string& XrayFileCache::Bytes(const std::string& path) {
  const std::string* kept = nullptr;
  return Bytes(path, kept);
}

// Searches m_recent, a most-recently-used list that ends at its first null path, then the map, and
// reads the disk last. The result and kept both point into the map's entry and last as long as it
// does.
const std::string& XrayFileCache::Bytes(const std::string& path, const std::string*& kept) {
  for (std::size_t i = 0; i < m_recent.size() && m_recent[i].path != nullptr; ++i) {
    if (*m_recent[i].path != path) continue;
    // Copied first because the shift overwrites slot i: a hit at i = 2 moves entries 0 and 1 to 1
    // and 2, then takes slot 0.
    const Recent hit = m_recent[i];
    std::move_backward(m_recent.begin(), m_recent.begin() + static_cast<std::ptrdiff_t>(i),
                       m_recent.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    m_recent[0] = hit;
    kept = hit.path;
    return *hit.bytes;
  }
  auto found = m_files.find(path);
  if (found == m_files.end()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) RunTimeError(std::string(kFileNotFound) + ": " + path);
    auto bytes = std::make_unique<std::string>(std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>());
    // Throwing before the emplace keeps a partly read file out of the cache.
    if (in.bad()) RunTimeError(std::string(kFileNotFound) + ": " + path);
    found = m_files.emplace(path, std::move(bytes)).first;
  }
  // The keys and contents of an unordered map stay where they are.
  std::move_backward(m_recent.begin(), m_recent.end() - 1, m_recent.end());
  m_recent[0] = {&found->first, found->second.get()};
  kept = m_recent[0].path;
  return *m_recent[0].bytes;
}

// A change of folder drops the kept elements, so data of one folder is not returned for another.
// Null means that z has not been kept since.
const XrayElementData* XrayFileCache::FindElement(const std::string& folder, int16_t z) {
  if (folder != m_elementsFolder) {
    for (auto& e : m_elements) e.reset();
    m_elementsFolder = folder;
  }
  if (z < 1 || z > MAXELM) RunTimeError(kSubscriptOutOfRange);
  return m_elements[static_cast<std::size_t>(z)].get();
}

// Stores a copy under the folder last given to FindElement, which must therefore be called first.
// Refilling a slot destroys the object that earlier references point to.
const XrayElementData& XrayFileCache::KeepElement(int16_t z, const XrayElementData& data) {
  if (z < 1 || z > MAXELM) RunTimeError(kSubscriptOutOfRange);
  auto& slot = m_elements[static_cast<std::size_t>(z)];
  slot = std::make_unique<const XrayElementData>(data);
  return *slot;
}

RecordFile::RecordFile(const std::string& path, int recordBytes, XrayFileCache* cache)
    : m_recordBytes(recordBytes) {
  if (cache != nullptr) {
    // Borrowed, not copied: the cache must outlive this object.
    m_cached = &cache->Bytes(path, m_pathOf);
    return;
  }
  m_path = path;
  m_in = std::make_unique<std::ifstream>(m_path, std::ios::binary);
  if (!*m_in) RunTimeError(std::string(kFileNotFound) + ": " + m_path);
}

// The pointer leads into the cached contents or into scratch, so scratch must live as long as the
// pointer is used. Records count from 1: with 24-byte records, record 3 starts at byte 48.
const char* RecordFile::RecordBytes(int record, int count, std::string& scratch) {
  if (record < 1 || count < 0 || count * 4 > m_recordBytes) RunTimeError(kSubscriptOutOfRange);
  const auto size = static_cast<std::size_t>(count) * 4;
  const auto offset =
      static_cast<std::size_t>(record - 1) * static_cast<std::size_t>(m_recordBytes);
  if (m_cached != nullptr) {
    if (offset + size > m_cached->size())
      RunTimeError(std::string(kInputPastEnd) + " in " + Path());
    return m_cached->data() + offset;
  }
  scratch.assign(size, '\0');
  // Error flags left by an earlier failed read would make this seek and read fail too.
  m_in->clear();
  m_in->seekg(static_cast<std::streamoff>(offset));
  m_in->read(scratch.data(), static_cast<std::streamsize>(size));
  if (!*m_in || m_in->gcount() != static_cast<std::streamsize>(size))
    RunTimeError(std::string(kInputPastEnd) + " in " + m_path);
  return scratch.data();
}

void RecordFile::ReadFloats(int record, int count, float* out) {
  std::string scratch;
  const char* bytes = RecordBytes(record, count, scratch);
  for (int i = 0; i < count; ++i) out[i] = GetFloatLE(bytes + 4 * static_cast<std::size_t>(i));
}

std::vector<float> RecordFile::ReadFloats(int record, int count) {
  std::vector<float> values(static_cast<std::size_t>(count < 0 ? 0 : count));
  ReadFloats(record, count, values.data());
  return values;
}

// n counts from 0. All count values must be present, even though one is returned.
float RecordFile::ReadFloat(int record, int count, int n) {
  if (n < 0 || n >= count) RunTimeError(kSubscriptOutOfRange);
  std::string scratch;
  return GetFloatLE(RecordBytes(record, count, scratch) + 4 * static_cast<std::size_t>(n));
}

// Shifting fixes the byte order whatever the host's: 1.0f, bits 0x3F800000, is stored as 00 00 80
// 3F.
void PutFloatLE(std::string& bytes, std::size_t offset, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b)
    bytes[offset + static_cast<std::size_t>(b)] = static_cast<char>((bits >> (8 * b)) & 0xFFu);
}

// Going through unsigned char stops a byte such as 0x80 from sign-extending into the higher bits.
float GetFloatLE(const char* bytes) {
  uint32_t bits = 0;
  for (int b = 0; b < 4; ++b)
    bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[b])) << (8 * b);
  return std::bit_cast<float>(bits);
}

namespace {
// Whole or not at all: through a scratch file beside path, so that a write
// that fails (a full disk) leaves the earlier file and never a short one.
void WriteAll(const std::string& path, const std::string& bytes, const char* procedure) {
  ReplacingFileWriter out(path, procedure);
  out.Write(bytes);
  out.Commit();
}
}  // namespace

void WriteXrayDataFile(const std::string& path, const std::vector<std::vector<float>>& valuesByZ) {
  std::string bytes(static_cast<std::size_t>(kXrayRecordCount) * kXrayRecordBytes, '\0');
  // Row 0 is element 1; rows beyond MAXELM are ignored, and values not supplied stay zero.
  for (std::size_t z = 1; z <= valuesByZ.size() && z <= static_cast<std::size_t>(MAXELM); ++z) {
    const auto& v = valuesByZ[z - 1];
    if (v.size() * 4 > static_cast<std::size_t>(kXrayRecordBytes))
      RunTimeError(kSubscriptOutOfRange);
    const std::size_t start = (z + 1) * kXrayRecordBytes;  // record z + 2
    for (std::size_t i = 0; i < v.size(); ++i) PutFloatLE(bytes, start + 4 * i, v[i]);
  }
  WriteAll(path, bytes, "WriteXrayDataFile");
}

void WriteMacTableFile(const std::string& path,
                       const std::vector<std::array<float, kMacRecordFloats>>& macs) {
  std::string bytes(static_cast<std::size_t>(MAXELM) * kMacRecordBytes, '\0');
  // Unlike the x-ray data file, element 1 goes into the first record here, with no records ahead
  // of it.
  for (std::size_t ze = 0; ze < macs.size() && ze < static_cast<std::size_t>(MAXELM); ++ze)
    for (std::size_t k = 0; k < static_cast<std::size_t>(kMacRecordFloats); ++k)
      PutFloatLE(bytes, ze * kMacRecordBytes + 4 * k, macs[ze][k]);
  WriteAll(path, bytes, "WriteMacTableFile");
}

}  // namespace orvane
