// Writes the description of the demo run, a calibration session at 15 kV
// and 40 degrees on the program folder's five spectrometers, for
// orvane-make-run:
//   orvane_demo_run --program <program folder> --out <description>
//
// Twenty-two standards of STANDARD.MDB (pure metals, oxides, silicates) are
// measured in three sets three hours apart, three points each, every
// element of a standard's composition that one of the session's channels
// measures. The true peak rate of a channel is k x I(pure) x beam, with k
// the matrix-correction engine's k-ratio of the standard's composition
// against the pure element, so corrected intensities fall on straight lines
// through the origin. Off-peak backgrounds rise with the standard's mean
// atomic number; the beam current drifts down slowly over the day; counts
// lose the counter's dead time and carry counting noise from a fixed seed,
// so every build writes the same run.
//
// With --rates <file> it also writes the true rates it put in, at the
// nominal beam and before dead time, drift and noise: for every line and
// channel the net peak rate and the off-peak background under the peak,
// for checking the corrections against.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "physics/spectrometer_position.h"
#include "physics/zaf_kratio.h"
#include "probedb/run_engine.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"
#include "startup/instrument.h"

namespace {

using namespace orvane;

// One measured element condition of the session. Pure-element intensities
// (cps/nA at 15 kV) and background levels are typical of large-crystal
// spectrometers; the dead time is SCALERS.DAT's 3 microseconds.
struct SessionChannel {
  const char* symbol;
  const char* xray;
  int16_t spectrometer;
  const char* crystal;
  float purePerNanoamp;        // peak counts per second per nA of the pure element
  float backgroundPerNanoamp;  // off-peak counts per second per nA at mean Z 10
  int16_t assigned;            // standard assigned to the channel
};

const SessionChannel kChannels[] = {
    {"Si", "ka", 1, "TAP", 1100.0f, 0.45f, 14}, {"O", "ka", 1, "LDE1", 140.0f, 0.60f, 101},
    {"Fe", "ka", 2, "LIF", 280.0f, 0.25f, 26},  {"Ni", "ka", 2, "LIF", 200.0f, 0.22f, 28},
    {"Ca", "ka", 3, "PET", 650.0f, 0.35f, 104}, {"K", "ka", 3, "PET", 700.0f, 0.35f, 332},
    {"Ti", "ka", 3, "PET", 450.0f, 0.30f, 22},  {"Mn", "ka", 4, "LIF", 240.0f, 0.25f, 25},
    {"Cr", "ka", 4, "LIF", 260.0f, 0.25f, 24},  {"Al", "ka", 5, "TAP", 1300.0f, 0.45f, 13},
    {"Mg", "ka", 5, "TAP", 900.0f, 0.45f, 12},
};

// Pure metals, oxides and silicates of STANDARD.MDB.
const int16_t kStandards[] = {12,  13,  14,  22,  24,  25,  26,  28,  101, 102, 103,
                              104, 105, 106, 108, 109, 110, 308, 333, 301, 332, 310};

constexpr float kTakeOff = 40.0f;
constexpr float kKiloVolts = 15.0f;
constexpr float kNominalBeam = 20.0f;               // nA
constexpr float kBeamDriftPerHour = 0.006f;         // fraction lost per hour
constexpr float kDeadTime = 3e-6f;                  // seconds
constexpr float kOnTime = 20.0f, kOffTime = 10.0f;  // seconds
constexpr double kOffPeakFraction = 0.015;          // off-peak offsets, of the on-peak position
constexpr float kMinPercent = 0.5f;                 // elements below this are not measured
constexpr int kSets = 3, kPoints = 3;
constexpr unsigned kSeed = 20261215u;

// Counting noise: Poisson deviates from a 32-bit Mersenne twister, by
// multiplication of uniforms below a mean of 10 and above by Hoermann's
// transformed rejection with squeeze (PTRS; W. Hoermann, Insurance:
// Mathematics and Economics 12 (1993) 39-45). Written out so that every
// platform draws the same counts from the seed.
class Counting {
 public:
  explicit Counting(unsigned seed) : m_gen(seed) {}
  double Uniform() { return (static_cast<double>(m_gen()) + 0.5) / 4294967296.0; }
  long Poisson(double mu) {
    if (mu < 10) {
      const double limit = std::exp(-mu);
      long k = 0;
      for (double p = Uniform(); p > limit; p *= Uniform()) ++k;
      return k;
    }
    const double smu = std::sqrt(mu);
    const double b = 0.931 + 2.53 * smu;
    const double a = -0.059 + 0.02483 * b;
    const double invAlpha = 1.1239 + 1.1328 / (b - 3.4);
    const double vr = 0.9277 - 3.6224 / (b - 2);
    for (;;) {
      const double u = Uniform() - 0.5;
      const double v = Uniform();
      const double us = 0.5 - std::fabs(u);
      const long k = static_cast<long>(std::floor((2 * a / us + b) * u + mu + 0.43));
      if (us >= 0.07 && v <= vr) return k;
      if (k < 0 || (us < 0.013 && v > us)) continue;
      if (std::log(v) + std::log(invAlpha) - std::log(a / (us * us) + b) <=
          -mu + static_cast<double>(k) * std::log(mu) - std::lgamma(static_cast<double>(k) + 1)) {
        return k;
      }
    }
  }

 private:
  std::mt19937 m_gen;
};

struct Standard {
  int16_t number = 0;
  std::string name;
  std::vector<std::pair<int16_t, float>> composition;  // atomic number, mass fraction
  double meanZ = 0;                                    // mass-weighted
};

Standard LoadStandard(int16_t number) {
  SampleRecord s;
  StandardGetMDBStandard(number, s);
  Standard st;
  st.number = number;
  st.name = s.Name;
  for (int c = 1; c <= s.LastChan; ++c) {
    const int16_t z = IPOS1(MAXELM, s.Symbol[c], Tables().ElementSymbols);
    if (z == 0 || s.ElmPercent[c] <= 0) continue;
    st.composition.push_back({z, s.ElmPercent[c] / 100.0f});
    st.meanZ += z * s.ElmPercent[c] / 100.0;
  }
  return st;
}

float PercentOf(const Standard& st, int16_t z) {
  for (const auto& [e, f] : st.composition) {
    if (e == z) return 100.0f * f;
  }
  return 0;
}

// The position in motor units at which the crystal diffracts the line in
// the first order: sin(theta) = lambda / 2d, and the scale's units give
// MotUnitsToAngstromMicron angstrom on the reference crystal (entry 3 of
// the crystal list).
double Position(const SessionChannel& ch) {
  const double unitsToAngstrom = Instrument().MotUnitsToAngstromMicron[ch.spectrometer];
  std::string xray = ch.xray;
  const KevLambda line = XrayGetKevLambda(ch.symbol, xray);
  const ElementTables& t = Tables();
  const int16_t crystal = IPOS1(MAXCRYSTYPE, ch.crystal, t.CrystalListNames);
  if (crystal == 0) Fail("DemoRun", std::string("No crystal ") + ch.crystal);
  return line.lambda * (t.CrystalList2ds[3] / t.CrystalList2ds[crystal]) / unitsToAngstrom;
}

// "2026-12-15 09:00:00" for a time in minutes after midnight of the day.
std::string DateTime(double minutes) {
  const long s = std::lround(minutes * 60.0);
  char text[64];
  std::snprintf(text, sizeof text, "2026-12-15 %02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// Observed counts in t seconds of a true rate: the counter misses
// true x tau of each second's events (non-paralysable dead time).
long Observed(Counting& noise, double trueRate, double t) {
  return noise.Poisson(trueRate / (1.0 + kDeadTime * trueRate) * t);
}

std::string Describe(const std::string& program, std::ostream& rates) {
  MakeRunLoadProgramFolder(program);
  StandardDb().StandardDataFile = program + kStandardDatabaseName;
  ZAFEngine engine;
  ZAFLoadRunSelections(engine);
  KRatioCalculator kratio(engine);

  std::vector<Standard> standards;
  for (int16_t n : kStandards) standards.push_back(LoadStandard(n));

  Counting noise(kSeed);
  std::ostringstream out;
  out << "# Demo run: calibration session at " << kKiloVolts << " kV and " << kTakeOff
      << " degrees take-off on five spectrometers, written by orvane_demo_run (seed " << kSeed
      << ")\n";
  out << "run 1 " << kNominalBeam << "\n";
  rates << "# True rates of the demo run at the nominal beam of " << kNominalBeam
        << " nA, before dead time, drift and counting noise:\n"
        << "# standard set line channel element xray peak-cps background-cps\n";
  int lineNumber = 0;
  for (int set = 1; set <= kSets; ++set) {
    double minutes = 9 * 60.0 + 180.0 * (set - 1);
    for (const Standard& st : standards) {
      std::vector<const SessionChannel*> channels;
      std::vector<float> kratios;
      for (const SessionChannel& ch : kChannels) {
        const int16_t z = IPOS1(MAXELM, ch.symbol, Tables().ElementSymbols);
        if (PercentOf(st, z) < kMinPercent) continue;
        channels.push_back(&ch);
        KRatioTarget target;
        target.emitter = z;
        target.line = IPOS1(MAXRAY, ch.xray, Tables().XraySymbols);
        target.kilovolts = kKiloVolts;
        target.takeoff_deg = kTakeOff;
        target.composition = st.composition;
        kratios.push_back(kratio.KRatio(target));
      }
      if (channels.empty()) continue;
      out << "\nsample standard " << st.number << " " << set << " \"" << st.name << "\"\n";
      out << "conditions " << kTakeOff << " " << kKiloVolts << " " << kNominalBeam << " 1\n";
      for (const SessionChannel* ch : channels) {
        const double on = Position(*ch);
        char text[200];
        std::snprintf(text, sizeof text, "channel %s %s %d %s %.1f %.1f %.1f off %d %.1f\n",
                      ch->symbol, ch->xray, ch->spectrometer, ch->crystal, on,
                      on * (1 + kOffPeakFraction), on * (1 - kOffPeakFraction), ch->assigned,
                      kDeadTime * 1e6);
        out << text;
      }
      for (int p = 1; p <= kPoints; ++p) {
        const double hours = (minutes - 9 * 60.0) / 60.0;
        const double beam = kNominalBeam * (1.0 - kBeamDriftPerHour * hours) *
                            (1.0 + 0.001 * (noise.Uniform() - 0.5));
        char head[96];
        std::snprintf(head, sizeof head, "line %d good %s %.3f", ++lineNumber,
                      DateTime(minutes).c_str(), beam);
        out << head;
        for (std::size_t i = 0; i < channels.size(); ++i) {
          const SessionChannel& ch = *channels[i];
          // The continuum rises with mean Z and falls towards longer
          // wavelengths on the high side.
          const double bgd = ch.backgroundPerNanoamp * st.meanZ / 10.0 * beam;
          const double hi = 0.9 * bgd, lo = 1.1 * bgd;
          const double peak = kratios[i] * ch.purePerNanoamp * beam;
          char truth[160];
          std::snprintf(truth, sizeof truth, "%d %d %d %zu %s %s %.9g %.9g\n", st.number, set, p,
                        i + 1, ch.symbol, ch.xray, peak * kNominalBeam / beam,
                        bgd * kNominalBeam / beam);
          rates << truth;
          out << " " << Observed(noise, peak + 0.5 * (hi + lo), kOnTime) << " " << kOnTime << " "
              << Observed(noise, hi, kOffTime) << " " << kOffTime << " "
              << Observed(noise, lo, kOffTime) << " " << kOffTime;
        }
        out << "\n";
        minutes += 1.5;
      }
      minutes += 3.0;
    }
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string program, outPath, ratesPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--program") program = argv[i + 1];
    if (key == "--out") outPath = argv[i + 1];
    if (key == "--rates") ratesPath = argv[i + 1];
  }
  if (program.empty() || outPath.empty()) {
    std::fprintf(
        stderr, "usage: orvane_demo_run --program <folder> --out <description> [--rates <file>]\n");
    return 2;
  }
  if (!program.ends_with("/")) program += "/";
  try {
    std::ostringstream rates;
    const std::string text = Describe(program, rates);
    std::ofstream out(outPath, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + outPath);
    if (!ratesPath.empty()) {
      std::ofstream truth(ratesPath, std::ios::binary);
      truth << rates.str();
      if (!truth) throw std::runtime_error("cannot write " + ratesPath);
    }
    return 0;
  } catch (const OrvaneError& e) {
    std::fprintf(stderr, "%s: %s\n", e.Procedure().c_str(), e.Text().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane_demo_run: %s\n", e.what());
  }
  return 1;
}
