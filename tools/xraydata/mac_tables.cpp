// The five mass-absorption-coefficient tables. Each has one primary source
// (see data/README.md); a pair the primary source leaves without a finite
// positive value takes the first source of the fall-back chain that has
// one, so that every line that exists has a coefficient in every absorber.
#include <cmath>
#include <map>

#include "physics/absorb.h"
#include "physics/xray_files.h"
#include "xraydata.h"

namespace xraydata {

namespace {

using Record = std::array<float, orvane::kMacRecordFloats>;
using Table = std::vector<Record>;

struct Counter {
  std::map<std::string, int> bySource;
  void Add(const std::string& source) { ++bySource[source]; }
  std::string Text(const std::string& table) const {
    std::string s = table + ":";
    for (const auto& [source, n] : bySource) s += " " + source + " " + std::to_string(n) + ";";
    return s;
  }
};

bool Good(double v) { return std::isfinite(v) && v > 0 && v < 3.0e38; }

class Builder {
 public:
  explicit Builder(const MacSources& s) : m_s(s) {
    for (int z = 1; z <= kElements; ++z)
      for (int k = 1; k <= 10; ++k) m_edges[z][k] = s.atoms->el[z].edges[k];
    for (const LightElementMac& m : *s.light)
      if (m.source == "Henke1974") m_henke1974[{m.emitter, m.absorber}] = m.mac;
  }

  // The energy (eV) of line L of emitter Ze as XLINE.DAT stores it; 0 when
  // the line does not exist.
  float LineEnergy(int ze, int L) const {
    return static_cast<float>(m_s.atoms->el[ze].lines[kProgramLineColumn[L]]);
  }

  // Fall-back chain: Henke (1993) for soft photons, the Elam tables, Henke
  // at any energy, Heinrich's (1987) expressions, Cf scaled for Es and Fm.
  double Fallback(int za, double e_eV, Counter& count) const {
    double v = 0;
    if (e_eV < 1000 && Good(v = m_s.henke->Photo(za, e_eV))) {
      count.Add("fallback Henke1993");
      return v;
    }
    if (Good(v = m_s.elam->Total(za, e_eV))) {
      count.Add("fallback Elam");
      return v;
    }
    if (Good(v = m_s.henke->Photo(za, e_eV))) {
      count.Add("fallback Henke1993");
      return v;
    }
    if (Good(v = orvane::AbsorbMac30Formula(e_eV, za, m_edges[za],
                                            m_s.atoms->el[za].atomicWeight))) {
      count.Add("fallback Heinrich1987 formula");
      return v;
    }
    // Es and Fm, where no tabulation reaches and the expressions fail: Cf
    // scaled as the photoelectric cross-section per atom goes, Z^4 / A.
    if (za > 98 && Good(v = m_s.elam->Total(98, e_eV))) {
      const double ratio = za / 98.0;
      count.Add("fallback Elam Cf scaled");
      return v * ratio * ratio * ratio * ratio * m_s.atoms->el[98].atomicWeight /
             m_s.atoms->el[za].atomicWeight;
    }
    return 0;
  }

  // CITZMU stand-in: Henke and Ebisu (1974) where they publish the pair,
  // else Henke (1993) below 1 keV; Elam total attenuation from 1 keV.
  double Citzmu(int ze, int L, int za, double e_eV, Counter& count) const {
    double v = 0;
    if (L == 1) {
      auto it = m_henke1974.find({ze, za});
      if (it != m_henke1974.end()) {
        count.Add("Henke1974");
        return it->second;
      }
    }
    if (e_eV < 1000) {
      if (Good(v = m_s.henke->Photo(za, e_eV))) {
        count.Add("Henke1993");
        return v;
      }
    } else if (Good(v = m_s.elam->Total(za, e_eV))) {
      count.Add("Elam");
      return v;
    }
    return Fallback(za, e_eV, count);
  }

  template <class Primary>
  std::string Build(const std::string& name, Primary primary) const {
    Table table(kElements);
    Counter count;
    int missing = 0;
    for (int ze = 1; ze <= kElements; ++ze) {
      table[ze - 1].fill(0);
      for (int L = 1; L <= 6; ++L) {
        const float e = LineEnergy(ze, L);
        if (e <= 0) continue;
        for (int za = 1; za <= kElements; ++za) {
          double v = primary(ze, L, za, e, count);
          if (!Good(v)) v = Fallback(za, e, count);
          if (!Good(v)) ++missing;
          table[ze - 1][static_cast<std::size_t>((za - 1) * 6 + L - 1)] =
              Good(v) ? static_cast<float>(v) : 0.0f;
        }
      }
    }
    orvane::WriteMacTableFile(m_s.programDir + "/" + name, table);
    return count.Text(name) + " without value " + std::to_string(missing);
  }

  const MacSources& m_s;
  double m_edges[kElements + 1][11] = {};
  std::map<std::pair<int, int>, double> m_henke1974;
};

}  // namespace

std::vector<std::string> WriteMacTables(const MacSources& s) {
  Builder b(s);
  std::vector<std::string> report;
  orvane::XrayDataSettings settings;
  settings.ProgramPath = s.programDir + "/";
  orvane::LinesTable lines;
  orvane::Lines2Table lines2;
  orvane::AbsorbLoadLINESDataFile(s.programDir + "/LINES.DAT", lines);
  orvane::AbsorbLoadLINES2DataFile(s.programDir + "/LINES2.DAT", lines2);

  report.push_back(b.Build("CITZMU.DAT", [&](int ze, int L, int za, float e, Counter& c) {
    return b.Citzmu(ze, L, za, e, c);
  }));
  report.push_back(b.Build("LINEMU.DAT", [&](int ze, int L, int za, float e, Counter& c) {
    double v = 0;
    if (e < 10000 && Good(v = s.henke->Photo(za, e))) {
      c.Add("Henke1993");
      return v;
    }
    return b.Citzmu(ze, L, za, e, c);
  }));
  report.push_back(b.Build("MCMASTER.DAT", [&](int, int, int za, float e, Counter& c) {
    double v = 0;
    if (e < 1000) {
      if (Good(v = s.henke->Photo(za, e))) c.Add("Henke1993");
      return v;
    }
    v = orvane::AbsorbGetMAC(static_cast<int16_t>(za), e / 1000.0f, settings).total;
    if (Good(v)) c.Add("McMaster fit");
    return v;
  }));
  report.push_back(b.Build("MAC30.DAT", [&](int ze, int L, int za, float, Counter& c) {
    const double v = orvane::AbsorbGetMAC30(0, static_cast<int16_t>(za), static_cast<int16_t>(ze),
                                            static_cast<int16_t>(L), lines2);
    if (Good(v)) c.Add("Heinrich1987 formula");
    return v;
  }));
  report.push_back(b.Build("MACJTA.DAT", [&](int ze, int L, int za, float e, Counter& c) {
    // The fit is a function of energy alone; a beta line is evaluated at
    // its own energy through the alpha line of its shell.
    const bool beta = L == 2 || L == 4 || L == 6;
    const double v = orvane::AbsorbGetMACJTA(
        beta ? e / 1000.0f : 0.0f, static_cast<int16_t>(za), static_cast<int16_t>(ze),
        static_cast<int16_t>(beta ? L - 1 : L), lines, settings);
    if (Good(v)) c.Add("JTA formula");
    return v;
  }));
  return report;
}

}  // namespace xraydata
