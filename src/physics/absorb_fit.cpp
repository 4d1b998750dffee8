// McMaster et al. (1969) cross-section fits from ABSORB.DAT.
#include <cctype>
#include <fstream>
#include <sstream>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "physics/absorb.h"
#include "physics/xray_files.h"

namespace orvane {

AbsorbState& Absorb() {
  static AbsorbState state;
  return state;
}

void AbsorbInit() { Absorb() = AbsorbState{}; }

namespace {

// The fields of a text file of numbers separated by commas, blanks or line
// ends, taken one at a time.
class NumberFields {
 public:
  explicit NumberFields(const std::string& path) : m_path(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) RunTimeError(std::string(kFileNotFound) + ": " + path);
    std::ostringstream text;
    text << in.rdbuf();
    m_text = text.str();
  }
  float Next() {
    while (m_pos < m_text.size() && IsSeparator(m_text[m_pos])) ++m_pos;
    if (m_pos >= m_text.size()) RunTimeError(std::string(kInputPastEnd) + " in " + m_path);
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && !IsSeparator(m_text[m_pos])) ++m_pos;
    auto value = ParseSingle(std::string_view(m_text).substr(start, m_pos - start));
    if (!value) RunTimeError(std::string(kTypeMismatch) + " in " + m_path);
    return *value;
  }

 private:
  static bool IsSeparator(char c) {
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  }
  std::string m_path;
  std::string m_text;
  std::size_t m_pos = 0;
};

void LoadAbsorbFile(const std::string& path, AbsorbState& state) {
  NumberFields fields(path);
  for (int z = 1; z <= MAXELM; ++z)
    for (int k = 1; k <= MAXEDG; ++k) state.edges_keV(k, z) = fields.Next();
  for (int block = 0; block < 4; ++block)
    for (int z = 1; z <= MAXELM; ++z)
      for (int c = 1; c <= 5; ++c) state.coefficients(block * 5 + c, z) = fields.Next();
  state.loaded = true;
}

// Absorbers for which the 1969 compilation gives no fit.
bool HasNoFit(int Za) {
  switch (Za) {
    case 84:
    case 85:
    case 87:
    case 88:
    case 89:
    case 91:
    case 93:
      return true;
    default:
      return Za >= 95;
  }
}

}  // namespace

AbsorbResult AbsorbGetMAC(int16_t Za, float E_keV, const XrayDataSettings& settings) {
  return Trap("AbsorbGetMAC", [&] {
    AbsorbResult out;
    if (E_keV < 1.0f) {
      if (IsSet(settings.DebugMode))
        XrayDataNote(settings,
                     "WARNING in AbsorbGetMAC- energy " +
                         FormatText(FormatNumber(E_keV, Formats().Fmt8d3), Formats().FmtText8) +
                         " is too low.");
      return out;
    }
    if (Za < 1 || Za > MAXELM) RunTimeError(kSubscriptOutOfRange);
    if (HasNoFit(Za)) {
      if (IsSet(settings.DebugMode))
        XrayDataNote(settings,
                     "WARNING in AbsorbGetMAC- unable to fit " +
                         FormatText(Tables().ElementSymbolsDisplay[Za], Formats().FmtText2) +
                         " as absorber.");
      return out;
    }
    AbsorbState& state = Absorb();
    if (!state.loaded) LoadAbsorbFile(settings.ProgramPath + kAbsorbFileName, state);

    // Region: the first edge (K, L1 .. M5) at or below E; 10 below them all.
    int k = 1;
    while (k <= MAXEDG && E_keV < state.edges_keV(k, Za)) ++k;

    auto c = [&](int i) { return static_cast<double>(state.coefficients(i, Za)); };
    const double e = Log(E_keV);
    const double z = Za;
    double photo = 0;
    if (k == 1) {
      photo = Exp(c(9) + c(10) * e + c(11) * e * e + c(12) * e * e * e);
    } else if (k <= 4) {
      // One fit between the L edges; the L1 and L2 jumps are 1.16 and 1.41.
      photo = Exp(c(6) + c(7) * e + c(8) * e * e);
      if (k >= 3) photo /= 1.16;
      if (k == 4) photo /= 1.41;
    } else if (k <= 9) {
      // One fit between M1 and L3; below M2 .. M5 it is divided by the whole
      // jump from that sub-shell up to M1.
      photo = Exp(c(4) + c(5) * e);
      const double jumps[] = {1.0, 1.0393 + 0.00047132 * z, 1.0711 + 0.0017851 * z,
                              1.3809 + 0.003106 * z, 2.343 - 0.0009287 * z};
      photo = Div(photo, jumps[k - 5]);
    } else {
      photo = Exp(c(2) + c(3) * e);
    }
    const double coherent = Exp(c(13) + c(14) * e + c(15) * e * e + c(16) * e * e * e);
    const double incoherent = Exp(c(17) + c(18) * e + c(19) * e * e + c(20) * e * e * e);
    out.photoelectric = ToSingle(Div(photo, c(1)));
    out.coherent = ToSingle(Div(coherent, c(1)));
    out.incoherent = ToSingle(Div(incoherent, c(1)));
    out.total = ToSingle(static_cast<double>(out.photoelectric) + out.coherent + out.incoherent);
    return out;
  });
}

}  // namespace orvane
