// Writes the description of the demo run, a calibration session at 15 kV
// and 40 degrees on the program folder's five spectrometers, for
// orvane-make-run:
//   orvane_demo_run --program <program folder> --out <description>
//                   [--timing [--sets N] [--standards N] [--points N]]
//
// One element set-up of eleven channels, each with its crystal and the
// pulse-height analyser of its spectrometer's counter, measured on
// twenty-three standards of STANDARD.MDB (pure metals, oxides, silicates)
// in three sets three hours apart, three points each, every element of a
// standard's composition that one of the channels measures. Between the
// sets five unknowns (olivine, augite, plagioclase, garnet, basaltic glass)
// are measured on the whole set-up, four points each, and one wavescan
// crosses a line on each spectrometer over the garnet. The run's title,
// user ("Demo Analyst") and description say so when it is opened.
//
// The true peak rate of a channel is k x I(pure) x beam, with k the
// matrix-correction engine's k-ratio of the sample's composition against
// the pure element, so corrected intensities fall on straight lines
// through the origin. Off-peak backgrounds rise with the sample's mean
// atomic number; the beam current drifts down slowly over the day; counts
// lose the counter's dead time and carry counting noise from a fixed seed,
// so every build writes the same run.
//
// With --timing it writes the timing run of the benchmarks instead (see
// DescribeTimingRun); --sets N measures its standards in N sets (1 to 30,
// 4 by default), --standards N measures N standards (1 to 40, 20 by
// default) and --points N that many points a sample (1 to 25, 25 by
// default) for runs of other sizes. With --rates <file> it also writes the true rates it put in, at the
// nominal beam and before dead time, drift and noise: for every line and
// channel of the standards and unknowns the net peak rate and the off-peak
// background under the peak, for checking the corrections against.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <locale>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/replacing_file.h"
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
struct Pha {
  float baseline, window;  // volts
  float gain, bias;        // analyser gain, counter bias in volts
  const char* mode;        // "inte" or "diff"
};

// The counters: gas-flow (P-10) counters on spectrometers 1 and 5 for the
// light elements, the oxygen channel in differential mode against higher
// orders on the multilayer; a flow counter on the PET of spectrometer 3;
// sealed xenon counters behind the LIF of spectrometers 2 and 4.
constexpr Pha kFlowLight = {0.6f, 9.0f, 32.0f, 1320.0f, "inte"};
constexpr Pha kFlowOxygen = {0.8f, 3.2f, 64.0f, 1320.0f, "diff"};
constexpr Pha kFlowPet = {0.5f, 9.5f, 16.0f, 1650.0f, "inte"};
constexpr Pha kSealedXenon = {0.5f, 9.5f, 16.0f, 1780.0f, "inte"};

struct SessionChannel {
  const char* symbol;
  const char* xray;
  int16_t spectrometer;
  const char* crystal;
  float purePerNanoamp;        // peak counts per second per nA of the pure element
  float backgroundPerNanoamp;  // off-peak counts per second per nA at mean Z 10
  int16_t assigned;            // standard assigned to the channel
  Pha pha;
};

const SessionChannel kChannels[] = {
    {"Si", "ka", 1, "TAP", 1100.0f, 0.45f, 14, kFlowLight},
    {"O", "ka", 1, "LDE1", 140.0f, 0.60f, 101, kFlowOxygen},
    {"Fe", "ka", 2, "LIF", 280.0f, 0.25f, 26, kSealedXenon},
    {"Ni", "ka", 2, "LIF", 200.0f, 0.22f, 28, kSealedXenon},
    {"Ca", "ka", 3, "PET", 650.0f, 0.35f, 104, kFlowPet},
    {"K", "ka", 3, "PET", 700.0f, 0.35f, 332, kFlowPet},
    {"Ti", "ka", 3, "PET", 450.0f, 0.30f, 22, kFlowPet},
    {"Mn", "ka", 4, "LIF", 240.0f, 0.25f, 25, kSealedXenon},
    {"Cr", "ka", 4, "LIF", 260.0f, 0.25f, 24, kSealedXenon},
    {"Al", "ka", 5, "TAP", 1300.0f, 0.45f, 13, kFlowLight},
    {"Mg", "ka", 5, "TAP", 900.0f, 0.45f, 12, kFlowLight},
};

// Pure metals, oxides and silicates of STANDARD.MDB; two of them (the
// microcline and the stoichiometric K-feldspar) hold potassium.
const int16_t kStandards[] = {12,  13,  14,  22,  24,  25,  26,  28,  101, 102, 103, 104,
                              105, 106, 108, 109, 110, 308, 333, 301, 332, 310, 133};

// The unknowns, as oxide weight percents of typical analyses; each
// element's share of its oxide follows the default oxide of ELEMENTS.DAT
// and the oxygen is what the oxides hold. Sodium is not measured.
struct Unknown {
  int16_t number;
  const char* name;
  const char* description;
  std::vector<std::pair<const char*, double>> oxides;  // element, oxide wt%
};

const Unknown kUnknowns[] = {
    {1,
     "Olivine",
     "mantle olivine, Fo90",
     {{"Si", 40.85}, {"Fe", 9.55}, {"Mn", 0.14}, {"Mg", 49.20}, {"Ca", 0.07}, {"Ni", 0.37}}},
    {2,
     "Augite",
     "clinopyroxene of a basalt",
     {{"Si", 51.80},
      {"Ti", 0.50},
      {"Al", 3.90},
      {"Cr", 0.80},
      {"Fe", 4.00},
      {"Mn", 0.10},
      {"Mg", 17.00},
      {"Ca", 21.80}}},
    {3,
     "Plagioclase",
     "labradorite, An60",
     {{"Si", 53.00}, {"Al", 29.50}, {"Fe", 0.40}, {"Ca", 12.30}, {"Na", 4.50}, {"K", 0.30}}},
    {4,
     "Garnet",
     "pyrope-almandine",
     {{"Si", 41.00},
      {"Ti", 0.20},
      {"Al", 23.00},
      {"Cr", 0.50},
      {"Fe", 12.00},
      {"Mn", 0.40},
      {"Mg", 18.50},
      {"Ca", 4.50}}},
    {5,
     "Basaltic glass",
     "mid-ocean ridge basalt glass",
     {{"Si", 50.50},
      {"Ti", 1.50},
      {"Al", 14.50},
      {"Fe", 10.50},
      {"Mn", 0.20},
      {"Mg", 7.50},
      {"Ca", 11.50},
      {"Na", 2.60},
      {"K", 0.20}}},
};
// Unknowns 1 to 3 follow the first standard set, 4 and 5 the second.
constexpr int kUnknownsAfterFirstSet = 3;

// The wavescan over the garnet: one line on each spectrometer, the
// calcium line on the LIF of spectrometer 3, which no standard measures;
// a scan has no assigned standards.
const SessionChannel kScanChannels[] = {
    {"Si", "ka", 1, "TAP", 1100.0f, 0.45f, 0, kFlowLight},
    {"Fe", "ka", 2, "LIF", 280.0f, 0.25f, 0, kSealedXenon},
    {"Ca", "ka", 3, "LIF", 160.0f, 0.25f, 0, kFlowPet},
    {"Mn", "ka", 4, "LIF", 240.0f, 0.25f, 0, kSealedXenon},
    {"Mg", "ka", 5, "TAP", 900.0f, 0.45f, 0, kFlowLight},
};
constexpr int16_t kScanUnknown = 4;   // the garnet
constexpr int kScanPoints = 41;       // across +-3 % of the on-peak position
constexpr double kScanSpan = 0.03;    // of the on-peak position, each side
constexpr double kScanWidth = 0.006;  // full width at half maximum, of the position
constexpr float kScanTime = 4.0f;     // seconds a point

constexpr float kTakeOff = 40.0f;
constexpr float kKiloVolts = 15.0f;
constexpr float kNominalBeam = 20.0f;               // nA
constexpr float kBeamDriftPerHour = 0.006f;         // fraction lost per hour
constexpr float kDeadTime = 3e-6f;                  // seconds
constexpr float kOnTime = 20.0f, kOffTime = 10.0f;  // seconds
constexpr double kOffPeakFraction = 0.015;          // off-peak offsets, of the on-peak position
constexpr float kMinPercent = 0.5f;                 // elements below this are not measured
constexpr int kSets = 3, kPoints = 3, kUnknownPoints = 4;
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

// A measured sample: a standard of STANDARD.MDB or an unknown.
struct Specimen {
  int16_t number = 0;
  std::string name, description;
  std::vector<std::pair<int16_t, float>> composition;  // atomic number, mass fraction
  double meanZ = 0;                                    // mass-weighted
};

int16_t AtomicNumber(const char* symbol) {
  const int16_t z = IPOS1(MAXELM, symbol, Tables().ElementSymbols);
  if (z == 0) Fail("DemoRun", std::string("No element ") + symbol);
  return z;
}

Specimen LoadStandard(int16_t number) {
  SampleRecord s;
  StandardGetMDBStandard(number, s);
  Specimen st;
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

// An unknown's elements from its oxides: each element's share of its
// oxide by the atomic weights and default oxide of ELEMENTS.DAT, oxygen the
// rest of the oxides, in the order the oxides are listed.
Specimen MakeUnknown(const Unknown& u) {
  const ElementTables& t = Tables();
  const int16_t oxygen = AtomicNumber("O");
  Specimen sp;
  sp.number = u.number;
  sp.name = u.name;
  sp.description = u.description;
  double oxygenPercent = 0;
  for (const auto& [symbol, oxide] : u.oxides) {
    const int16_t z = AtomicNumber(symbol);
    const double cations = t.NumberOfCations[z] * static_cast<double>(t.AtomicWeights[z]);
    const double oxygens = t.NumberOfOxygens[z] * static_cast<double>(t.AtomicWeights[oxygen]);
    const double element = oxide * cations / (cations + oxygens);
    sp.composition.push_back({z, static_cast<float>(element / 100.0)});
    oxygenPercent += oxide - element;
  }
  sp.composition.push_back({oxygen, static_cast<float>(oxygenPercent / 100.0)});
  for (const auto& [z, f] : sp.composition) sp.meanZ += z * static_cast<double>(f);
  return sp;
}

float PercentOf(const Specimen& st, int16_t z) {
  for (const auto& [e, f] : st.composition) {
    if (e == z) return 100.0f * f;
  }
  return 0;
}

// The position in motor units at which the crystal diffracts the line in
// the first order: sin(theta) = lambda / 2d, and the scale's units give
// MotUnitsToAngstromMicron angstrom on the reference crystal (entry 3 of
// the crystal list).
double Position(const char* symbol, const char* xrayName, int16_t spectrometer,
                const char* crystalName) {
  const double unitsToAngstrom = Instrument().MotUnitsToAngstromMicron[spectrometer];
  std::string xray = xrayName;
  const KevLambda line = XrayGetKevLambda(symbol, xray);
  const ElementTables& t = Tables();
  const int16_t crystal = IPOS1(MAXCRYSTYPE, crystalName, t.CrystalListNames);
  if (crystal == 0) Fail("DemoRun", std::string("No crystal ") + crystalName);
  return line.lambda * (t.CrystalList2ds[3] / t.CrystalList2ds[crystal]) / unitsToAngstrom;
}

// "2026-12-15 09:00:00" for a time in seconds after midnight of the first
// day; a session longer than a day goes on into the next ones, through the
// calendar's months and years.
std::string DateTime(double seconds) {
  const long s = std::lround(seconds);
  // The civil date of a day count from 1970-01-01 (Hinnant's algorithm);
  // the first day, 2026-12-15, is day 20802.
  const long z = 20802 + s / 86400 + 719468;
  const long era = z / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long day = doy - (153 * mp + 2) / 5 + 1;
  const long month = mp < 10 ? mp + 3 : mp - 9;
  const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld", year, month, day,
                s / 3600 % 24, s / 60 % 60, s % 60);
  return text;
}

// Observed counts in t seconds of a true rate: the counter misses
// true x tau of each second's events (non-paralysable dead time).
long Observed(Counting& noise, double trueRate, double t) {
  return noise.Poisson(trueRate / (1.0 + kDeadTime * trueRate) * t);
}

// A channel of the set-up at its line's position, the off-peak positions
// either side, and its pulse-height analyser.
std::string ChannelStatements(const SessionChannel& ch) {
  const double on = Position(ch.symbol, ch.xray, ch.spectrometer, ch.crystal);
  const auto f1 = [](double x) { return NumFixed(x, 1); };
  const auto f0 = [](double x) { return NumFixed(x, 0); };
  return std::string("channel ") + ch.symbol + " " + ch.xray + " " +
         std::to_string(ch.spectrometer) + " " + ch.crystal + " " + f1(on) + " " +
         f1(on * (1 + kOffPeakFraction)) + " " + f1(on * (1 - kOffPeakFraction)) + " off " +
         std::to_string(ch.assigned) + " " + f1(kDeadTime * 1e6) + "\npha " + f1(ch.pha.baseline) +
         " " + f1(ch.pha.window) + " " + f0(ch.pha.gain) + " " + f0(ch.pha.bias) + " " +
         ch.pha.mode + "\n";
}

constexpr double kDayStart = 9 * 3600.0;  // seconds after midnight of the first set

// The session: samples in the order they are measured, one clock.
class Session {
 public:
  Session(KRatioCalculator& kratio, std::ostream& out, std::ostream& rates)
      : m_kratio(kratio), m_out(out), m_rates(rates), m_noise(kSeed) {}

  void Begin(const std::string& title, const std::string& description) {
    m_out << "# Demo run: calibration session at " << kKiloVolts << " kV and " << kTakeOff
          << " degrees take-off on five spectrometers, written by orvane_demo_run (seed " << kSeed
          << ")\n";
    m_out << "run 1 " << kNominalBeam << "\n";
    m_out << "file \"" << title << "\" \"Demo Analyst\" \"" << description << "\"\n";
    m_rates << "# True rates of the demo run at the nominal beam of " << kNominalBeam
            << " nA, before dead time, drift and counting noise:\n"
            << "# type sample set line channel element xray peak-cps background-cps\n";
  }
  void At(double seconds) { m_seconds = seconds; }
  // The operator brings the beam back to the nominal current when it has
  // drifted below the fraction of it; the drift then starts again.
  void RetuneBelow(double fraction) {
    if (BeamFactor() < fraction) m_tuned = m_seconds;
  }

  // A standard: the channels whose element it holds; an unknown: every
  // channel of the set-up.
  void Measure(const char* type, const Specimen& sp, int set, int points, bool allChannels,
               std::size_t channelCount = std::size(kChannels)) {
    std::vector<const SessionChannel*> channels;
    std::vector<float> kratios;
    for (const SessionChannel& ch : std::span(kChannels).first(channelCount)) {
      const int16_t z = AtomicNumber(ch.symbol);
      if (!allChannels && PercentOf(sp, z) < kMinPercent) continue;
      channels.push_back(&ch);
      kratios.push_back(KRatio(sp, z, ch.xray));
    }
    if (channels.empty()) return;
    Head(type, sp, set);
    for (const SessionChannel* ch : channels) m_out << ChannelStatements(*ch);
    for (int p = 1; p <= points; ++p) {
      const double beam = Beam();
      m_out << "line " << ++m_lineNumber << " good " << DateTime(m_seconds) << " "
            << NumFixed(beam, 3);
      for (std::size_t i = 0; i < channels.size(); ++i) {
        const SessionChannel& ch = *channels[i];
        // The continuum rises with mean Z and falls towards longer
        // wavelengths on the high side.
        const double bgd = ch.backgroundPerNanoamp * sp.meanZ / 10.0 * beam;
        const double hi = 0.9 * bgd, lo = 1.1 * bgd;
        const double peak = kratios[i] * ch.purePerNanoamp * beam;
        m_rates << type << " " << sp.number << " " << set << " " << p << " " << i + 1 << " "
                << ch.symbol << " " << ch.xray << " "
                << NumSignificant(peak * kNominalBeam / beam, 9) << " "
                << NumSignificant(bgd * kNominalBeam / beam, 9) << "\n";
        m_out << " " << Observed(m_noise, peak + 0.5 * (hi + lo), kOnTime) << " " << kOnTime << " "
              << Observed(m_noise, hi, kOffTime) << " " << kOffTime << " "
              << Observed(m_noise, lo, kOffTime) << " " << kOffTime;
      }
      m_out << "\n";
      m_seconds += 60.0;
    }
    m_seconds += 120.0;
  }

  // A wavescan: each point a step of every channel across its line, the
  // peak a Gaussian over the sloping background.
  void Scan(const Specimen& sp) {
    Head("wavescan", sp, 1);
    std::vector<double> centres, peaks;
    for (const SessionChannel& ch : kScanChannels) {
      centres.push_back(Position(ch.symbol, ch.xray, ch.spectrometer, ch.crystal));
      peaks.push_back(KRatio(sp, AtomicNumber(ch.symbol), ch.xray) * ch.purePerNanoamp);
      m_out << ChannelStatements(ch);
    }
    for (int p = 0; p < kScanPoints; ++p) {
      const double step = kScanSpan * (2.0 * p / (kScanPoints - 1) - 1.0);
      const double beam = Beam();
      m_out << "point " << ++m_lineNumber << " good " << DateTime(m_seconds) << " "
            << NumFixed(beam, 3);
      for (std::size_t i = 0; i < std::size(kScanChannels); ++i) {
        const SessionChannel& ch = kScanChannels[i];
        const double position = centres[i] * (1.0 + step);
        const double sigma = kScanWidth / 2.3548200450309493;  // FWHM / sqrt(8 ln 2)
        const double bgd = ch.backgroundPerNanoamp * sp.meanZ / 10.0 * beam *
                           (1.0 - step * (0.1 / kOffPeakFraction));
        const double peak = peaks[i] * beam * std::exp(-0.5 * (step / sigma) * (step / sigma));
        m_out << " " << NumFixed(position, 1) << " " << Observed(m_noise, peak + bgd, kScanTime)
              << " " << NumSignificant(kScanTime, 6);
      }
      m_out << "\n";
      m_seconds += kScanTime + 1.0;
    }
    m_seconds += 120.0;
  }

 private:
  void Head(const char* type, const Specimen& sp, int set) {
    m_out << "\nsample " << type << " " << sp.number << " " << set << " \"" << sp.name << "\"";
    if (!sp.description.empty()) m_out << " \"" << sp.description << "\"";
    m_out << "\nconditions " << kTakeOff << " " << kKiloVolts << " " << kNominalBeam << " 1\n";
  }
  float KRatio(const Specimen& sp, int16_t z, const char* xray) {
    KRatioTarget target;
    target.emitter = z;
    target.line = IPOS1(MAXRAY, xray, Tables().XraySymbols);
    target.kilovolts = kKiloVolts;
    target.takeoff_deg = kTakeOff;
    target.composition = sp.composition;
    return m_kratio.KRatio(target);
  }
  // The beam drifts down through the day and wanders a little at each
  // reading.
  double BeamFactor() const {
    const double hours = (m_seconds - m_tuned) / 3600.0;
    return 1.0 - kBeamDriftPerHour * hours;
  }
  double Beam() { return kNominalBeam * BeamFactor() * (1.0 + 0.001 * (m_noise.Uniform() - 0.5)); }

  KRatioCalculator& m_kratio;
  std::ostream& m_out;
  std::ostream& m_rates;
  Counting m_noise;
  double m_seconds = kDayStart;
  double m_tuned = kDayStart;  // when the beam was last at its nominal current
  int m_lineNumber = 0;
};

// A run's description: the program folder's tables and standard database
// loaded, a session on the run's matrix-correction selections begun with the
// file's title and description, and measure(session) for its samples. The
// description's numbers are in the classic form whatever the locale.
template <typename Measure>
std::string DescribeSession(const std::string& program, std::ostream& rates,
                            const std::string& title, const std::string& description,
                            Measure&& measure) {
  MakeRunLoadProgramFolder(program);
  StandardDb().StandardDataFile = program + kStandardDatabaseName;
  ZAFEngine engine;
  ZAFLoadRunSelections(engine);
  KRatioCalculator kratio(engine);
  std::ostringstream out;
  out.imbue(std::locale::classic());
  Session session(kratio, out, rates);
  session.Begin(title, description);
  measure(session);
  return out.str();
}

std::string Describe(const std::string& program, std::ostream& rates) {
  std::ostringstream title, description;
  title << "Silicate and oxide calibration, " << kKiloVolts << " kV " << kTakeOff << " deg";
  description << "Three sets of " << std::size(kStandards)
              << " standards (pure metals, oxides, silicates); unknowns olivine, augite, "
                 "plagioclase, garnet and basaltic glass; a wavescan across one line per "
                 "spectrometer over the garnet";
  return DescribeSession(program, rates, title.str(), description.str(), [](Session& session) {
    std::vector<Specimen> standards, unknowns;
    for (int16_t n : kStandards) standards.push_back(LoadStandard(n));
    for (const Unknown& u : kUnknowns) unknowns.push_back(MakeUnknown(u));
    for (int set = 1; set <= kSets; ++set) {
      session.At(kDayStart + 3 * 3600.0 * (set - 1));
      for (const Specimen& st : standards) session.Measure("standard", st, set, kPoints, false);
      if (set == 1) {
        for (int u = 0; u < kUnknownsAfterFirstSet; ++u)
          session.Measure("unknown", unknowns[u], 1, kUnknownPoints, true);
      } else if (set == 2) {
        for (std::size_t u = kUnknownsAfterFirstSet; u < unknowns.size(); ++u)
          session.Measure("unknown", unknowns[u], 1, kUnknownPoints, true);
        for (const Specimen& u : unknowns)
          if (u.number == kScanUnknown) session.Scan(u);
      }
    }
  });
}

// The timing run: the first ten channels of the set-up measured on every
// one of twenty standards (all of the demo's but the magnesium metal, so
// every assigned standard is there) in four sets, twenty-five points each:
// 80 standard samples of 25 lines with 10 channels, no unknowns. Another
// number of sets scales it by 500 lines a set. A set takes nine hours, so
// the beam loses 5.4 % of its current a set; a set that would start below a
// twentieth of it (the nineteenth) starts with the beam tuned again, and
// every run of up to eighteen sets keeps the drift of one long day.
constexpr std::size_t kTimingChannels = 10;
constexpr int kTimingStandards = 20, kTimingSets = 4, kTimingPoints = 25;
constexpr double kTimingRetuneBelow = 0.05;  // of the nominal beam
// A long set (many standards or points) could drift below a beam current
// the writer takes (.1 nA) before it ends: a standard that would start
// below a hundredth of the nominal beam starts with the beam tuned again.
// One standard drifts less than .3 %, so every reading stays above
// .14 nA, and no run of up to eighteen sets of the usual size changes.
constexpr double kTimingRetuneWithinSet = 0.01;  // of the nominal beam

// Oxides and silicates of STANDARD.MDB beyond the demo's, for timing runs of
// more than its twenty-two standards: each holds elements of the channels
// and its oxygen, its composition summing to 100 %.
const int16_t kMoreTimingStandards[] = {107, 128, 129, 130, 131, 132, 134, 135, 136,
                                        137, 202, 208, 213, 214, 215, 223, 225, 227};
constexpr int kMostTimingStandards = 40;

struct TimingSize {
  int sets = kTimingSets;
  int standards = kTimingStandards;
  int points = kTimingPoints;
};

std::string DescribeTimingRun(const std::string& program, std::ostream& rates, TimingSize size) {
  const bool usual = size.standards == kTimingStandards && size.points == kTimingPoints;
  const std::string description =
      size.sets == kTimingSets && usual
          ? std::string("Four sets of twenty standards on ten channels, twenty-five points each")
      : usual ? std::to_string(size.sets) +
                    " sets of twenty standards on ten channels, twenty-five points each"
              : std::to_string(size.sets) + " sets of " + std::to_string(size.standards) +
                    " standards on ten channels, " + std::to_string(size.points) +
                    " points each";
  return DescribeSession(
      program, rates,
      "Timing run, " + std::to_string(size.sets * size.standards) + " standard samples",
      description, [size](Session& session) {
        std::vector<Specimen> standards;
        const auto add = [&](int16_t n) {
          if (static_cast<int>(standards.size()) < size.standards)
            standards.push_back(LoadStandard(n));
        };
        for (int16_t n : kStandards)
          if (n != 12) add(n);
        for (int16_t n : kMoreTimingStandards) add(n);
        for (int set = 1; set <= size.sets; ++set) {
          session.RetuneBelow(kTimingRetuneBelow);
          for (const Specimen& st : standards) {
            session.RetuneBelow(kTimingRetuneWithinSet);
            session.Measure("standard", st, set, size.points, true, kTimingChannels);
          }
        }
      });
}

// The value of a numeric option from 1 to most, else 0.
int SizeOption(const std::string& value, int most) {
  const bool digits = value.size() <= 2 && !value.empty() &&
                      value.find_first_not_of("0123456789") == std::string::npos;
  const int n = digits ? std::stoi(value) : 0;
  return n <= most ? n : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program, outPath, ratesPath;
  bool timing = false;
  TimingSize size;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--timing") {
      timing = true;
      continue;
    }
    if (i + 1 == argc) break;
    if (key == "--program") program = argv[i + 1];
    if (key == "--out") outPath = argv[i + 1];
    if (key == "--rates") ratesPath = argv[i + 1];
    if (key == "--sets") size.sets = SizeOption(argv[i + 1], 30);
    if (key == "--standards") size.standards = SizeOption(argv[i + 1], kMostTimingStandards);
    if (key == "--points") size.points = SizeOption(argv[i + 1], kTimingPoints);
    ++i;
  }
  if (program.empty() || outPath.empty() || size.sets < 1 || size.standards < 1 ||
      size.points < 1) {
    std::fprintf(stderr,
                 "usage: orvane_demo_run --program <folder> --out <description> [--rates <file>] "
                 "[--timing [--sets 1..30] [--standards 1..40] [--points 1..25]]\n");
    return 2;
  }
  if (!program.ends_with("/")) program += "/";
  try {
    std::ostringstream rates;
    rates.imbue(std::locale::classic());
    const std::string text = timing ? DescribeTimingRun(program, rates, size) : Describe(program, rates);
    // Each file whole or not at all (common/replacing_file.h): a full disk
    // fails the build naming the file, and never leaves a short description
    // that would build a shorter run.
    const auto place = [](const std::string& path, const std::string& bytes) {
      ReplacingFileWriter file(path, "orvane_demo_run");
      file.Write(bytes);
      file.Commit();
    };
    place(outPath, text);
    if (!ratesPath.empty()) place(ratesPath, rates.str());
    return 0;
  } catch (const OrvaneError& e) {
    std::fprintf(stderr, "%s: %s\n", e.Procedure().c_str(), e.Text().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane_demo_run: %s\n", e.what());
  }
  return 1;
}
