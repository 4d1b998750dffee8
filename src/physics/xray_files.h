// The binary layouts of the physical data files in the program folder.
//
// X-ray data files (XLINE.DAT, XEDGE.DAT, XFLUR.DAT): fixed 188-byte
// records, record n at byte (n - 1) x 188; element Z is record Z + 2
// (records 1 and 2 hold no element). A record starts with little-endian
// 32-bit floats: XLINE.DAT the six line energies in eV (Ka, Kb, La, Lb,
// Ma, Mb), XEDGE.DAT the nine edge energies in eV (K, L1..L3, M1..M5),
// XFLUR.DAT the six fluorescence yields; 0 means the line or edge does not
// exist. The rest of a record is not read.
//
// Mass-absorption-coefficient tables (LINEMU.DAT, CITZMU.DAT,
// MCMASTER.DAT, MAC30.DAT, MACJTA.DAT): fixed 2400-byte records, record Ze
// (emitter atomic number 1..100) at byte (Ze - 1) x 2400, 600 little-endian
// 32-bit floats; float (Za - 1) x 6 + L (1-based) is the coefficient in
// cm2/g of line L of the emitter in absorber Za. 0 or less: no value.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/constants.h"

namespace orvane {

inline constexpr int kXrayRecordBytes = 188;
inline constexpr int kXrayFirstElementRecord = 3;  // record of element 1
inline constexpr int kXrayRecordCount = MAXELM + 2;
inline constexpr int kMacRecordBytes = 2400;
inline constexpr int kMacRecordFloats = kMacRecordBytes / 4;  // 100 absorbers x 6 lines

// File names in the program folder.
inline constexpr const char* kXLineFileName = "XLINE.DAT";
inline constexpr const char* kXEdgeFileName = "XEDGE.DAT";
inline constexpr const char* kXFlurFileName = "XFLUR.DAT";
inline constexpr const char* kAbsorbFileName = "ABSORB.DAT";

// The table file of each MACTypeFlag (1..5); "" for a code outside.
const char* MACTableFileName(int macTypeFlag);

// The contents of the data files a matrix-correction engine has read, kept
// so that each file is read once: the engine's set-ups read one record per
// element and per element pair. Files are kept by path for the cache's
// life: the program folder's data files do not change while it runs.
// One element's x-ray data as the matrix correction uses them: edge and
// line energies in keV and the fluorescence yields of its lines (a yield
// the file lacks calculated, one below 0 or not finite taken as 0).
struct XrayElementData {
  std::array<float, MAXEDG> edges_keV{};
  std::array<float, MAXRAY> lines_keV{};
  std::array<float, MAXRAY> yields{};
};

class XrayFileCache {
 public:
  // The whole file; a missing or unreadable file is "File not found: " and
  // the path (and is not kept).
  const std::string& Bytes(const std::string& path);
  // The same, with the path as the cache keeps it (alive as long as the
  // cache) into kept.
  const std::string& Bytes(const std::string& path, const std::string*& kept);

  // Element z's data from the x-ray data files of the program folder, when
  // kept; Keep keeps them. The data of another folder are forgotten.
  const XrayElementData* FindElement(const std::string& folder, int16_t z);
  const XrayElementData& KeepElement(int16_t z, const XrayElementData& data);

 private:
  std::unordered_map<std::string, std::unique_ptr<const std::string>> m_files;
  // The files last asked for, the latest first: a set-up asks for the same
  // few files over and over, and comparing a path costs less than hashing
  // it.
  struct Recent {
    const std::string* path = nullptr;
    const std::string* bytes = nullptr;
  };
  std::array<Recent, 4> m_recent{};
  std::string m_elementsFolder;
  std::array<std::unique_ptr<const XrayElementData>, MAXELM + 1> m_elements;
};

// A binary file of fixed-length records opened for reading, from the disk
// or, given a cache, from the contents kept there. A missing file is "File
// not found: " and the path; a read past the end of the file (a short file
// or a record beyond it) is "Input past end of file in " and the path. Both
// are unnamed run-time errors that the calling procedure titles.
class RecordFile {
 public:
  RecordFile(const std::string& path, int recordBytes, XrayFileCache* cache = nullptr);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const std::string& Path() const { return *m_pathOf; }

  // The first count little-endian 32-bit floats of record n (1-based).
  std::vector<float> ReadFloats(int record, int count);
  // The same into out[0 .. count - 1].
  void ReadFloats(int record, int count, float* out);
  // Float n (0-based) of the first count floats of the record: the same
  // value and the same errors as ReadFloats(record, count)[n].
  float ReadFloat(int record, int count, int n);

 private:
  // The first count * 4 bytes of a record, checked: from the cache, or
  // read from the file into scratch.
  const char* RecordBytes(int record, int count, std::string& scratch);

  std::string m_path;                     // only without a cache
  const std::string* m_pathOf = &m_path;  // the path, or the cache's copy of it
  int m_recordBytes;
  const std::string* m_cached = nullptr;
  std::unique_ptr<std::ifstream> m_in;  // only without a cache
};

// Little-endian 32-bit float encoding, independent of the host's order.
void PutFloatLE(std::string& bytes, std::size_t offset, float value);
float GetFloatLE(const char* bytes);

// Writers used by the data generator. values(Z) holds the leading floats of
// element Z's record; the rest of every record, and records 1 and 2, are 0.
// Each file is written whole or not at all (common/replacing_file.h): a
// failure is an error titled with the writer's name that names the file.
void WriteXrayDataFile(const std::string& path, const std::vector<std::vector<float>>& valuesByZ);
// macs[Ze - 1][(Za - 1) * 6 + L - 1]: 100 records of 600 floats.
void WriteMacTableFile(const std::string& path,
                       const std::vector<std::array<float, kMacRecordFloats>>& macs);

}  // namespace orvane
