// The generator of the program folder's physical data files: x-ray line,
// edge and fluorescence-yield files, the five mass-absorption-coefficient
// tables, the McMaster fit file, the emission and edge tables of the
// parametric formulas, and the empirical lists. Every number comes from a
// public source: xraydb (python3-xraydb), xraylib (libxrl), the Henke,
// Gullikson and Davis (1993) scattering factors and the McMaster et al.
// (1969) fits kept in the repository's data folder, and the published
// light-element coefficients listed there.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace xraydata {

inline constexpr int kElements = 100;

// A number of a source table, read with "." as the decimal point whatever
// the locale; throws for a text that is not a number.
double SourceNumber(const std::string& text);

// Emission columns of the 12-line table (eV): the six lines the program
// uses and six more that complete the LINES2.DAT layout.
enum LineColumn {
  kKa = 1,   // K-L3 (Ka1)
  kKb = 2,   // K-M3 (Kb1)
  kLa = 3,   // L3-M5 (La1)
  kLb = 4,   // L2-M4 (Lb1)
  kKa2 = 5,  // K-L2
  kLb2 = 6,  // L3-N4,5
  kLg1 = 7,  // L2-N4
  kLl = 8,   // L3-M1
  kLn = 9,   // L2-M1
  kMa = 10,  // M5-N6,7
  kMb = 11,  // M4-N6
  kMg = 12,  // M3-N5
};
// Column of the program's line 1..6 (Ka, Kb, La, Lb, Ma, Mb).
inline constexpr int kProgramLineColumn[] = {0, kKa, kKb, kLa, kLb, kMa, kMb};

// One element's atomic data; energies in eV, 0 where the line or edge does
// not exist.
struct ElementData {
  std::string symbol;
  double atomicWeight = 0;
  std::array<double, 13> lines{};   // LineColumn 1..12
  std::array<double, 13> edges{};   // 1 K, 2..4 L1..L3, 5..9 M1..M5, 10..12 N1..N3
  std::array<double, 10> yields{};  // shell fluorescence yield, edges 1..9
};

struct AtomicData {
  std::array<ElementData, kElements + 1> el;  // by atomic number, 0 unused
  std::vector<std::string> notes;             // cross-check report lines
};

// Reads xraydb.sqlite and completes or checks it against xraylib.
AtomicData LoadAtomicData(const std::string& xraydbPath);

// Elam, Ravel and Sieber (2002) cross-sections from xraydb: total
// attenuation (photoelectric + coherent + incoherent) in cm2/g, or 0 when
// the element or energy lies outside the tables.
class ElamTables {
 public:
  explicit ElamTables(const std::string& xraydbPath);
  double Total(int z, double e_eV) const;

 private:
  struct Spline {
    std::vector<double> x, y, d2;
    double At(double lnE) const;
  };
  std::array<std::array<Spline, 3>, kElements + 1> m_tables;
};

// Henke, Gullikson and Davis (1993) photoabsorption from f2 (Z 1..92,
// 10 eV .. 30 keV): cm2/g, 0 outside.
class HenkeTables {
 public:
  HenkeTables(const std::string& folder, const AtomicData& atoms);
  double Photo(int z, double e_eV) const;

 private:
  std::array<std::vector<std::pair<double, double>>, kElements + 1> m_f2;  // (E, f2)
  std::array<double, kElements + 1> m_weight{};
};

// The McMaster fit coefficients by element: row of the CSV.
struct McMasterRow {
  bool present = false;
  double conversion = 0;
  std::array<double, 4> k{}, l{}, m{}, n{}, coh{}, incoh{};
};
std::array<McMasterRow, kElements + 1> LoadMcMaster(const std::string& csvPath);

struct LightElementMac {
  int emitter = 0;  // Z of B, C, N or O
  int absorber = 0;
  std::string source;  // as the compilation names it, "Bastin1989"
  double mac = 0;
};
std::vector<LightElementMac> LoadLightElementMacs(const std::string& csvPath);

// Writes text as the file path, whole or not at all: through a scratch file
// beside it (common/replacing_file.h), so that a failure (a full disk),
// an error titled procedure that names the file, leaves the earlier file
// of the name as it was and never a short one.
void PlaceFile(const std::string& path, const std::string& text, const std::string& procedure);

// Writers; each throws std::runtime_error or an OrvaneError on failure.
void WriteXrayFiles(const std::string& out, const AtomicData& atoms);
void WriteAbsorbFile(const std::string& path, const AtomicData& atoms,
                     const std::array<McMasterRow, kElements + 1>& fits);
void WriteLinesFile(const std::string& path, const AtomicData& atoms);
void WriteLines2File(const std::string& path, const AtomicData& atoms);
// One value per (emitter, line, absorber): the preferred source of each
// pair; returns the report lines.
std::vector<std::string> WriteEmpiricalFiles(const std::string& out, const AtomicData& atoms,
                                             const std::vector<LightElementMac>& macs);

struct MacSources {
  const AtomicData* atoms = nullptr;
  const ElamTables* elam = nullptr;
  const HenkeTables* henke = nullptr;
  const std::vector<LightElementMac>* light = nullptr;
  std::string programDir;  // where ABSORB.DAT, LINES.DAT and LINES2.DAT were written
};
// Writes LINEMU, CITZMU, MCMASTER, MAC30 and MACJTA; returns report lines.
std::vector<std::string> WriteMacTables(const MacSources& sources);

}  // namespace xraydata
