// Cross-section tables and the CSV inputs kept in the repository.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "common/misc_string.h"
#include "common/numtext.h"
#include "xraydata.h"

namespace xraydata {

// Loads tabulated cross-sections, scattering factors and CSV records into memory, and interpolates
// the first two into mass attenuation coefficients for an element and an energy in eV. The two
// table classes read everything in their constructors; after that, Total and Photo only look
// values up. Both answer 0 where they have no value, which the table builder takes as the cue to
// try its next source. The CSV loaders return plain records and leave any choice between sources
// to their callers.
double SourceNumber(const std::string& text) {
  const auto value = orvane::ParseNumber(text);
  if (!value) throw std::runtime_error("not a number: \"" + text + "\"");
  return *value;
}

namespace {

// A JSON array of numbers as xraydb stores it: "[1.0, 2.5, ...]".
std::vector<double> ParseArray(const std::string& text) {
  std::vector<double> out;
  std::string item;
  // Brackets, commas and spaces all end an item and empty items are dropped, so "[1.0, 2.5]"
  // yields 1.0 at the comma, nothing at the space and 2.5 at the bracket.
  for (char ch : text) {
    if (ch == '[' || ch == ']' || ch == ',' || ch == ' ') {
      if (!item.empty()) out.push_back(SourceNumber(item));
      item.clear();
    } else {
      item += ch;
    }
  }
  if (!item.empty()) out.push_back(SourceNumber(item));
  return out;
}

// Quotes have no special meaning, and an empty last field is lost: "a,b," gives two fields.
// Callers therefore check the count before indexing.
std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(line);
  while (std::getline(in, item, ',')) out.push_back(item);
  return out;
}

}  // namespace

ElamTables::ElamTables(const std::string& xraydbPath) {
  sqlite3* db = nullptr;
  // Opened read-only, a missing database is an error rather than a newly created empty file.
  if (sqlite3_open_v2(xraydbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + xraydbPath);
  std::map<std::string, int> zOf;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "select atomic_number, element from elements", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    zOf[reinterpret_cast<const char*>(sqlite3_column_text(st, 1))] = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);

  // Column 0 is the symbol and column 1 the shared energy grid; each following pair is a curve and
  // its second derivatives. Photoabsorption fills slot 0, the two scattering curves slots 1 and 2.
  auto load = [&](const char* sql, int first) {
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      // An unknown symbol maps to 0 here, which the range check then skips.
      const int z = zOf[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))];
      if (z < 1 || z > kElements) continue;
      const auto x = ParseArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      const int columns = sqlite3_column_count(st);
      for (int c = 2, t = first; c + 1 < columns; c += 2, ++t) {
        Spline& s = m_tables[z][t];
        s.x = x;
        s.y = ParseArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        s.d2 = ParseArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c + 1)));
      }
    }
    sqlite3_finalize(st);
  };
  load(
      "select element, log_energy, log_photoabsorption, log_photoabsorption_spline "
      "from photoabsorption",
      0);
  load(
      "select element, log_energy, log_coherent_scatter, log_coherent_scatter_spline, "
      "log_incoherent_scatter, log_incoherent_scatter_spline from scattering",
      1);
  sqlite3_close(db);
}

// Cubic spline in ln(E) with the tabulated second derivatives; the tables
// repeat the energy of an edge, so the interval is the one strictly around
// the energy.
double ElamTables::Spline::At(double lnE) const {
  if (x.size() < 2 || y.size() != x.size() || d2.size() != x.size()) return NAN;
  if (lnE < x.front() || lnE > x.back()) return NAN;
  // With x = 1, 2, 2, 3, an energy of 2.5 gives hi 3 and lo 2, and 1.5 gives hi 1 and lo 0, so
  // neither interpolates across the jump at the repeated point.
  std::size_t hi = 1;
  while (hi < x.size() - 1 && x[hi] <= lnE) ++hi;
  std::size_t lo = hi - 1;
  while (lo > 0 && x[lo] >= lnE) --lo;
  const double h = x[hi] - x[lo];
  if (h <= 0) return NAN;
  const double a = (x[hi] - lnE) / h, b = (lnE - x[lo]) / h;
  // The cubic term vanishes where a or b is 0 or 1, so the curve passes through the tabulated
  // points.
  return a * y[lo] + b * y[hi] + h * h / 6 * ((a * a - 1) * a * d2[lo] + (b * b - 1) * b * d2[hi]);
}

double ElamTables::Total(int z, double e_eV) const {
  if (z < 1 || z > kElements || e_eV <= 0) return 0;
  double sum = 0;
  for (const Spline& s : m_tables[z]) {
    const double v = s.At(std::log(e_eV));
    // One component without a value voids the whole sum, so a partial total is never returned as
    // the attenuation.
    if (!std::isfinite(v)) return 0;
    sum += std::exp(v);
  }
  return sum;
}

HenkeTables::HenkeTables(const std::string& folder, const AtomicData& atoms) {
  for (int z = 1; z <= kElements; ++z) {
    m_weight[z] = atoms.el[z].atomicWeight;
    std::ifstream in(folder + "/" + orvane::LCase(atoms.el[z].symbol) + ".nff");
    // An element without a file keeps an empty table, for which Photo returns 0.
    if (!in) continue;
    std::string line;
    std::getline(in, line);  // E(eV) f1 f2
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      fields.imbue(std::locale::classic());
      double e = 0, f1 = 0, f2 = 0;
      // File order is kept, and Photo's binary search needs the energies ascending.
      if (fields >> e >> f1 >> f2) m_f2[z].emplace_back(e, f2);
    }
  }
}

// mu/rho = 2 r_e lambda f2 N_A / A; with lambda = hc / E this is
// 2 r_e hc N_A f2 / (E A) = 4.20805e7 f2 / (E[eV] A) cm2/g.
double HenkeTables::Photo(int z, double e_eV) const {
  if (z < 1 || z > kElements) return 0;
  const auto& t = m_f2[z];
  if (t.size() < 2 || e_eV < t.front().first || e_eV > t.back().first) return 0;
  auto it =
      std::upper_bound(t.begin(), t.end(), e_eV,
                       [](double e, const std::pair<double, double>& p) { return e < p.first; });
  // At exactly the last tabulated energy upper_bound returns the end; stepping back selects the
  // last interval.
  if (it == t.end()) it = t.end() - 1;
  if (it == t.begin()) it = t.begin() + 1;
  // Here f1 and f2 are both f2 factors, at the interval's lower and upper energies.
  const auto& [e1, f1] = *(it - 1);
  const auto& [e2, f2] = *it;
  // The logarithms need positive factors, and equal energies would divide by zero.
  if (f1 <= 0 || f2 <= 0 || e2 <= e1) return 0;
  // Log-log interpolation between the tabulated points.
  const double f =
      std::exp(std::log(f1) + (std::log(f2) - std::log(f1)) * (std::log(e_eV) - std::log(e1)) /
                                  (std::log(e2) - std::log(e1)));
  constexpr double r_e_cm = 2.8179403262e-13, hc_eVcm = 1.23984198e-4, N_A = 6.02214076e23;
  // For f = 2, E = 1000 eV and A = 12 this gives about 7013 cm2/g.
  return 2 * r_e_cm * hc_eVcm * N_A * f / (e_eV * m_weight[z]);
}

std::array<McMasterRow, kElements + 1> LoadMcMaster(const std::string& csvPath) {
  std::ifstream in(csvPath);
  if (!in) throw std::runtime_error("cannot open " + csvPath);
  // An element without a row keeps present false and zero coefficients.
  std::array<McMasterRow, kElements + 1> rows{};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("z,", 0) == 0) continue;
    const auto f = SplitCsv(line);
    // Four leading fields and six groups of four coefficients make 28.
    if (f.size() < 28) throw std::runtime_error("short row in " + csvPath + ": " + line);
    const int z = std::stoi(f[0]);
    if (z < 1 || z > kElements) continue;
    McMasterRow& r = rows[z];
    r.present = true;
    r.conversion = SourceNumber(f[3]);
    for (int i = 0; i < 4; ++i) {
      r.k[i] = SourceNumber(f[4 + i]);
      r.l[i] = SourceNumber(f[8 + i]);
      r.m[i] = SourceNumber(f[12 + i]);
      r.n[i] = SourceNumber(f[16 + i]);
      r.coh[i] = SourceNumber(f[20 + i]);
      r.incoh[i] = SourceNumber(f[24 + i]);
    }
  }
  return rows;
}

std::vector<LightElementMac> LoadLightElementMacs(const std::string& csvPath) {
  std::ifstream in(csvPath);
  if (!in) throw std::runtime_error("cannot open " + csvPath);
  std::vector<LightElementMac> out;
  std::string line;
  std::getline(in, line);  // Z,xray,source,mac
  const std::map<std::string, int> emitters = {{"B", 5}, {"C", 6}, {"N", 7}, {"O", 8}};
  while (std::getline(in, line)) {
    const auto f = SplitCsv(line);
    if (f.size() < 4) continue;
    LightElementMac m;
    // This runs before the emitter filter, so a non-numeric absorber throws even in a row that
    // would be skipped.
    m.absorber = std::stoi(f[0]);
    // The emitter is the text before the first space: "C K-L3" gives "C".
    const std::string emitter = f[1].substr(0, f[1].find(' '));
    // K-L2 and K-L3 are the two components of K alpha.
    if (!emitters.contains(emitter) || f[1].find("K-L") == std::string::npos) continue;
    m.emitter = emitters.at(emitter);
    m.source = f[2];
    m.mac = SourceNumber(f[3]);
    // Several sources may give the same pair; WriteEmpiricalFiles ranks them, and the table
    // builder picks out Henke1974.
    out.push_back(m);
  }
  return out;
}

}  // namespace xraydata
