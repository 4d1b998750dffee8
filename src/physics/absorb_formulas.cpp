// Parametric mass absorption coefficients over an emission and an edge
// table. Neither formula holds everywhere: outside its range a region's
// expression turns negative or infinite (the K region above Z 50 at high
// energy, the M regions of Z 19 to 25 and 94 to 98, the N region of Z 31
// to 49 at tens of eV, a vanishing denominator at N1 = v). Such a result is
// no value (0), so the caller moves on to its next source.
#include <cmath>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "physics/absorb.h"

namespace orvane {

namespace {

float Valid(double mac) {
  if (!std::isfinite(mac) || mac <= 0 || mac > 3.0e38) return 0;
  return static_cast<float>(mac);
}

const std::string& Symbol(int z) {
  static const std::string none;
  return z >= 1 && z <= MAXELM ? Tables().ElementSymbolsDisplay[z] : none;
}
const std::string& Xray(int l) {
  static const std::string none;
  return l >= 1 && l <= MAXRAY ? Tables().XraySymbols[l] : none;
}

// Shell-group constants of the JTA fit: ln(mu) = a B^2 + b B + c with
// B = ln Za, times (12.398 / E)^n, divided by the sub-shell jump J.
struct JtaGroup {
  double a, b, c;
};
constexpr JtaGroup kJtaGroups[] = {
    {-0.232229, 4.070005, -6.22075},  // 1: above K
    {-0.254471, 4.76924, -10.3788},   // 2: L1 .. L3 to K
    {0.256216, 1.15119, -5.68485},    // 3: M1 .. M5 to L3
    {1.35916, -9.49212, 18.6408},     // 4: below M5
};
constexpr double kJtaJumps[] = {1, 1, 1.17, 1.63, 1, 1.16, 1.4, 1.621, 1.783, 1};

}  // namespace

float AbsorbGetMACJTA(float E_keV, int16_t Za, int16_t Ze, int16_t L, const LinesTable& lines,
                      const XrayDataSettings& settings) {
  return Trap("AbsorbGetMACJTA", [&]() -> float {
    if (Za >= 96 || Ze >= 96 || L == 2 || L == 4 || L == 6) return 0;
    if (Za < 1) return 0;
    double E = E_keV;
    if (E == 0) {
      const int column = L == 1 ? 1 : L == 3 ? 2 : L == 5 ? 3 : 0;
      if (column != 0 && Ze >= 1) E = lines.emission_keV(column, Ze);
      if (E == 0) {
        if (IsSet(settings.DebugMode))
          XrayDataNote(settings, "WARNING in AbsorbGetMACJTA- missing emission energy for " +
                                     Symbol(Ze) + " " + Xray(L));
        return 0;
      }
    }
    if (E < 0) return 0;

    // Shell k: the first edge at or below E, 10 below all nine.
    int k = 1;
    while (k <= MAXEDG && E < lines.edges_keV(k, Za)) ++k;
    // An energy above an edge the table does not have lies in no region.
    if (k <= MAXEDG && lines.edges_keV(k, Za) == 0) return 0;
    const int group = static_cast<int>(k + 0.01) - static_cast<int>(k / 3.0 + 0.01) -
                      static_cast<int>(k / 4.0 + 0.01) - static_cast<int>(k / 7.0 + 0.01);

    const double B = std::log(static_cast<double>(Za));
    double n = 0;
    switch (group) {
      case 1:
        n = std::exp(-0.0045522 * B * B - 0.0068535 * B + 1.07018);
        break;
      case 2:
        n = Za > 41 ? std::exp(-0.113159 * B * B + 0.836883 * B - 0.545969) : 2.73;
        break;
      case 3:
        n = 2.6;
        break;
      default:
        n = 2.22;
        break;
    }
    const JtaGroup& g = kJtaGroups[group - 1];
    return Valid(std::exp(g.a * B * B + g.b * B + g.c) / kJtaJumps[k - 1] *
                 std::pow(12.398 / E, n));
  });
}

namespace {

// Heinrich (1987) region parameters: mu = C Z^4 / A lambda^n
// (1 - exp((c - E) / b)), lambda = 12397 / E (angstrom, E in eV).
struct Mac30Params {
  double C = 0, n = 0, c = 0, b = 0;
};

double LScale(double Z) {
  return 1.41478e-4 * Z - 9.24e-5 - 5.24999e-6 * Z * Z + 9.85296e-8 * Z * Z * Z -
         9.07306e-10 * Z * Z * Z * Z + 3.19245e-12 * Z * Z * Z * Z * Z;
}

double MScale(double Z) {
  return (7.7708e-5 - 7.83544e-6 * Z + 2.209365e-7 * Z * Z - 1.29086e-9 * Z * Z * Z) *
         (1.406 + 0.0162 * Z - 6.561e-4 * Z * Z + 4.865e-6 * Z * Z * Z);
}

// region 1 K, 2 L1, 3 L2, 4 L3, 5 M1 .. 9 M5, 10 N (below M5);
// edgeM4_eV is the absorber's M4 edge, on which the M2..M5 cut-off rests.
Mac30Params Mac30Region(int region, double Z, double edgeM4_eV) {
  Mac30Params p;
  const double Z2 = Z * Z, Z3 = Z2 * Z, Z4 = Z3 * Z;
  if (region == 1) {
    if (Z < 6) {
      p.C = 0.001808599 * Z - 2.87536e-4;
      p.n = 3.34745 + 0.02652873 * Z - 0.01273815 * Z2;
      p.c = 18.2 * Z - 103;
      p.b = 24.4545 + 155.6055 * Z - 14.15422 * Z2;
    } else {
      p.C = 0.005253 + 0.00133257 * Z - 7.5937e-5 * Z2 + 1.69357e-6 * Z3 - 1.3975e-8 * Z4;
      p.n = 3.112 - 0.0121 * Z;
      p.c = 0;
      p.b = 47 * Z + 6.52 * Z2 - 0.152624 * Z3;
    }
  } else if (region <= 4) {
    const double CL = LScale(Z);
    p.C = region == 2 ? CL : region == 3 ? 0.858 * CL : CL * (0.8933 - 0.00829 * Z + 6.38e-5 * Z2);
    p.n = 2.7575 + 0.001889 * Z - 4.982e-5 * Z2;
    p.c = 0;
    p.b = 17.8096 * Z + 0.067429 * Z2 + 0.01253775 * Z3 - 1.16286e-4 * Z4;
  } else if (region == 5) {
    p.C = Z < 30 ? 0.01889757 - 0.0018517159 * Z + 6.9602789e-5 * Z2 - 1.1641145e-6 * Z3 +
                       7.2773258e-9 * Z4
                 : 0.0030039 - 0.000173663566 * Z + 4.0424792e-6 * Z2 - 4.0585911e-8 * Z3 +
                       1.497763e-10 * Z4;
    p.n = 0.5385 + 0.084597 * Z - 0.00108246 * Z2 + 4.4509e-6 * Z3;
    p.c = Z < 61 ? 5.654 * Z - 0.536839169 * Z2 + 0.018972278 * Z3 - 0.0001683474 * Z4
                 : -1232.4022 * Z + 51.114164 * Z2 - 0.699473097 * Z3 + 0.0031779619 * Z4;
    p.b = 10.2575657 * Z - 0.822863477 * Z2 + 0.0263199611 * Z3 - 0.00018641019 * Z4;
  } else if (region <= 9) {
    const double CM = MScale(Z);
    switch (region) {
      case 6:
        p.C = CM * (0.584 + 0.01955 * Z - 1.285e-4 * Z2);
        break;
      case 7:
        p.C = CM * (1.082 + 0.001366 * Z);
        break;
      case 8:
        p.C = 0.95 * CM;
        break;
      default:
        p.C = CM * (1.6442 - 0.048 * Z + 4.0664e-4 * Z2);
        break;
    }
    p.n = 3 - 0.004 * Z;
    p.c = (2.51 - 0.052 * Z + 3.78e-4 * Z2) * edgeM4_eV;
    p.b = 4.62 * Z - 0.04 * Z2;
  } else {
    p.C = 1.08 * (0.0043156 - 1.4653e-4 * Z + 1.707073e-6 * Z2 - 6.69827e-9 * Z3);
    p.n = 0.3736 + 0.02401 * Z;
    p.c = 4.5 * Z - 113;
    p.b = 19.64 * Z - 0.61239 * Z2 + 0.00539309 * Z3;
  }
  return p;
}

}  // namespace

float AbsorbMac30Formula(double W, int Za, const double (&edge)[11], double A) {
  int region = 11;  // at or below N1
  if (W > edge[1]) {
    region = 1;
  } else {
    for (int n = 1; n <= 9; ++n) {
      if (W > edge[n + 1]) {
        region = n + 1;
        break;
      }
    }
  }
  const double Z = Za;
  const double scale = Div(Z * Z * Z * Z, A);
  const double lambda = 12397.0 / W;
  if (region <= 10) {
    const Mac30Params p = Mac30Region(region, Z, edge[8]);
    return Valid(p.C * scale * std::pow(lambda, p.n) * (1 - std::exp((p.c - W) / p.b)));
  }
  // Below N1 the N-region value at N1 falls off linearly towards the energy v.
  const Mac30Params p = Mac30Region(10, Z, edge[8]);
  const double N1 = edge[10];
  const double v = (0.252 * Z - 31.1812) * Z + 1042;
  return Valid(1.02 * p.C * scale * std::pow(lambda, p.n) * (1 - std::exp((p.c - N1) / p.b)) *
               (W - v) / (N1 - v));
}

float AbsorbGetMAC30(float E_keV, int16_t Za, int16_t Ze, int16_t L, const Lines2Table& lines) {
  return Trap("AbsorbGetMAC30", [&]() -> float {
    if (Za > 99 || Ze > 99) return 0;
    if (Za < 1) return 0;
    static constexpr int kColumn[] = {0, 1, 2, 3, 4, 10, 11};
    double W = 0;  // emitted energy, eV
    if (Ze >= 1 && L >= 1 && L <= MAXRAY) {
      W = lines.emission_eV(kColumn[L], Ze);
      if (W == 0) {
        IOWriteLog("Warning in AbsorbGetMAC30- zero energy for emitting line specified (" +
                   Symbol(Ze) + " " + Xray(L) + " in " + Symbol(Za) + ")");
        return 0;
      }
    } else if (E_keV > 0) {
      W = static_cast<double>(E_keV) * 1000.0;
    } else if (E_keV < 0) {
      IOWriteLog("Warning in AbsorbGetMAC30- no emitter energy specified");
      return 0;
    } else {
      Warn("AbsorbGetMAC30", "No emitting energy or line specified");
    }

    double edges[11] = {};
    for (int k = 1; k <= 10; ++k) edges[k] = lines.edges_eV(k, Za);
    return AbsorbMac30Formula(W, Za, edges, Tables().AtomicWeights[Za]);
  });
}

}  // namespace orvane
