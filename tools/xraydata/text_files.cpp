// The x-ray data files and the text files of the program folder.
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>

#include "common/numtext.h"
#include "common/replacing_file.h"
#include "physics/xray_files.h"
#include "xraydata.h"

namespace xraydata {

namespace {

// A file's text, in the "C" locale.
std::ostringstream Create() {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  return out;
}

// Seven significant digits, as "%.7g" writes them in the "C" locale.
std::string G(double x) { return orvane::NumSignificant(x, 7); }

// Shell whose fluorescence yield a line carries: Ka, Kb K; La L3; Lb L2;
// Ma M5; Mb M4.
constexpr int kYieldShell[] = {0, 1, 1, 4, 3, 9, 8};

}  // namespace

void PlaceFile(const std::string& path, const std::string& text, const std::string& procedure) {
  orvane::ReplacingFileWriter file(path, procedure);
  file.Write(text);
  file.Commit();
}

void WriteXrayFiles(const std::string& out, const AtomicData& atoms) {
  std::vector<std::vector<float>> lines(kElements), edges(kElements), yields(kElements);
  for (int z = 1; z <= kElements; ++z) {
    const ElementData& e = atoms.el[z];
    for (int l = 1; l <= 6; ++l) {
      const double energy = e.lines[kProgramLineColumn[l]];
      lines[z - 1].push_back(static_cast<float>(energy));
      yields[z - 1].push_back(energy > 0 ? static_cast<float>(e.yields[kYieldShell[l]]) : 0.0f);
    }
    for (int k = 1; k <= 9; ++k) edges[z - 1].push_back(static_cast<float>(e.edges[k]));
  }
  orvane::WriteXrayDataFile(out + "/" + orvane::kXLineFileName, lines);
  orvane::WriteXrayDataFile(out + "/" + orvane::kXEdgeFileName, edges);
  orvane::WriteXrayDataFile(out + "/" + orvane::kXFlurFileName, yields);
}

void WriteAbsorbFile(const std::string& path, const AtomicData& atoms,
                     const std::array<McMasterRow, kElements + 1>& fits) {
  std::ostringstream out = Create();
  for (int z = 1; z <= kElements; ++z) {
    for (int k = 1; k <= 9; ++k) out << (k > 1 ? " " : "") << G(atoms.el[z].edges[k] / 1000.0);
    out << "\n";
  }
  for (int z = 1; z <= kElements; ++z) {
    const McMasterRow& r = fits[z];
    // The file keeps 2 terms below M5 and in the M region and 3 in the L
    // region; the compilation fits no more there.
    if (r.n[2] != 0 || r.n[3] != 0 || r.m[2] != 0 || r.m[3] != 0 || r.l[3] != 0)
      throw std::runtime_error("McMaster fit of Z " + std::to_string(z) +
                               " has more terms than ABSORB.DAT holds");
  }
  auto block = [&](auto coefficients) {
    for (int z = 1; z <= kElements; ++z) {
      const std::array<double, 5> c = coefficients(fits[z]);
      for (int i = 0; i < 5; ++i) out << (i ? " " : "") << G(c[i]);
      out << "\n";
    }
  };
  block([](const McMasterRow& r) {
    return std::array<double, 5>{r.conversion, r.n[0], r.n[1], r.m[0], r.m[1]};
  });
  block([](const McMasterRow& r) {
    return std::array<double, 5>{r.l[0], r.l[1], r.l[2], r.k[0], r.k[1]};
  });
  block([](const McMasterRow& r) {
    return std::array<double, 5>{r.k[2], r.k[3], r.coh[0], r.coh[1], r.coh[2]};
  });
  block([](const McMasterRow& r) {
    return std::array<double, 5>{r.coh[3], r.incoh[0], r.incoh[1], r.incoh[2], r.incoh[3]};
  });
  PlaceFile(path, out.str(), "WriteAbsorbFile");
}

void WriteLinesFile(const std::string& path, const AtomicData& atoms) {
  std::ostringstream out = Create();
  out << "\"LINES.DAT\", \"Orvane x-ray data, generated: do not edit\"\n";
  out << "\"Emission energies (keV)\", \"Ka La Ma\"\n";
  for (int z = 1; z <= 95; ++z) {
    const ElementData& e = atoms.el[z];
    out << "\"" << e.symbol << "\"";
    for (int col : {kKa, kLa, kMa}) out << ", " << G(e.lines[col] / 1000.0);
    out << "\n";
  }
  out << "\"Edge energies (keV)\", \"K L1 L2 L3 M1 M2 M3 M4 M5\"\n";
  for (int z = 1; z <= 95; ++z) {
    const ElementData& e = atoms.el[z];
    out << "\"" << e.symbol << "\"";
    for (int k = 1; k <= 9; ++k) out << ", " << G(e.edges[k] / 1000.0);
    out << "\n";
  }
  PlaceFile(path, out.str(), "WriteLinesFile");
}

void WriteLines2File(const std::string& path, const AtomicData& atoms) {
  std::ostringstream out = Create();
  out << "LINES2.DAT Orvane x-ray data, generated: do not edit\n";
  out << "Emission(eV) Ka1 Kb1 La1 Lb1 Ka2 Lb2 Lg1 Ll Ln Ma Mb Mg\n";
  for (int z = 1; z <= 99; ++z) {
    out << atoms.el[z].symbol;
    for (int k = 1; k <= 12; ++k) out << " " << G(atoms.el[z].lines[k]);
    out << "\n";
  }
  out << "LINES2.DAT absorption edges\n";
  out << "Edge(eV) K L1 L2 L3 M1 M2 M3 M4 M5 N1 N2 N3\n";
  for (int z = 1; z <= 99; ++z) {
    out << atoms.el[z].symbol;
    for (int k = 1; k <= 12; ++k) out << " " << G(atoms.el[z].edges[k]);
    out << "\n";
  }
  PlaceFile(path, out.str(), "WriteLines2File");
}

std::vector<std::string> WriteEmpiricalFiles(const std::string& out, const AtomicData& atoms,
                                             const std::vector<LightElementMac>& macs) {
  // One value per pair: measurements made for microanalysis first (Bastin
  // and Heijligers, then the other electron-probe measurements), then the
  // Henke tabulations from the newest, then calculation.
  const std::vector<std::string> preference = {
      "Bastin1997",   "Bastin1990", "Bastin1989", "Bastin1988",     "Poml2020",
      "Farthing1990", "Ruste1979",  "Ruste1975",  "Weisweiler1975", "Kohlhaas1970",
      "Henke1993",    "Henke1982",  "Henke1974",  "Sabbatucci2016"};
  auto rank = [&](const std::string& source) {
    for (std::size_t i = 0; i < preference.size(); ++i)
      if (preference[i] == source) return static_cast<int>(i);
    return static_cast<int>(preference.size());
  };
  std::map<std::pair<int, int>, LightElementMac> chosen;
  for (const LightElementMac& m : macs) {
    auto key = std::make_pair(m.emitter, m.absorber);
    auto it = chosen.find(key);
    if (it == chosen.end() || rank(m.source) < rank(it->second.source)) chosen[key] = m;
  }
  std::ostringstream mac = Create();
  for (const auto& [key, m] : chosen)
    mac << "\"" << atoms.el[m.emitter].symbol << "\", \"ka\", \"" << atoms.el[m.absorber].symbol
        << "\", " << G(m.mac) << ", \"" << m.source << "\"\n";
  PlaceFile(out + "/EMPMAC.DAT", mac.str(), "WriteEmpiricalFiles");
  // No published area-peak factors or empirical alpha factors are shipped:
  // both lists start empty, which their readers accept.
  PlaceFile(out + "/EMPAPF.DAT", "", "WriteEmpiricalFiles");
  PlaceFile(out + "/EMPFAC.DAT", "", "WriteEmpiricalFiles");
  return {"EMPMAC.DAT: " + std::to_string(chosen.size()) + " pairs from " +
          std::to_string(macs.size()) + " published values"};
}

}  // namespace xraydata
