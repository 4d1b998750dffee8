#include "analysis/data_correct.h"

#include <optional>
#include <set>
#include <string>

#include "analysis/model_background.h"
#include "common/checked.h"
#include "common/error.h"
#include "common/least.h"
#include "common/log.h"
#include "common/numtext.h"
#include "common/sample_search.h"
#include "common/ui.h"
#include "probedb/run_options.h"

namespace orvane {

namespace {

constexpr int16_t kWavescan = 3;

enum DeadtimeType : int16_t { kNormalDeadtime = 1, kPrecisionDeadtime = 2 };

// The divisor of the dead-time correction of rate n with dead time t, held
// as a 32-bit float; none for a type without a formula.
std::optional<float> DeadTimeDivisor(int16_t type, float count, float deadtime) {
  const double nt = static_cast<double>(count) * deadtime;
  switch (type) {
    case kNormalDeadtime:
      return ToSingle(1.0 - nt);
    case kPrecisionDeadtime:
      return ToSingle(1.0 - (nt + nt * nt / 2.0));
    default:
      return std::nullopt;
  }
}

// The dead-time warnings already written while a warning scope is alive.
struct DeadTimeWarnings {
  int scopes = 0;
  std::set<std::string> written;
};

DeadTimeWarnings& Warnings() {
  static DeadTimeWarnings warnings;
  return warnings;
}

// False for a warning already written in the scope alive.
bool FirstTimeInScope(const std::string& text) {
  DeadTimeWarnings& w = Warnings();
  return w.scopes == 0 || w.written.insert(text).second;
}

bool DeadTimeApplies(float deadtime) {
  return IsSet(RunState().UseDeadtimeCorrectionFlag) && deadtime != 0.0f;
}

// NominalBeam / beam as a 32-bit float, when the drift correction applies.
std::optional<float> BeamFactor(float beam) {
  const RunOptions& run = RunState();
  if (!IsSet(run.UseBeamDriftCorrectionFlag) || beam == 0.0f || run.NominalBeam == 0.0f) {
    return std::nullopt;
  }
  return ToSingle(static_cast<double>(run.NominalBeam) / beam);
}

bool IsWavescan(const SampleRecord& s) { return s.Type == kWavescan; }

bool IsIntegrated(const SampleRecord& s, int chan) {
  return IsSet(s.IntegratedIntensitiesUseIntegratedFlag[chan]);
}

// The polynomial background of a channel, a1 + a2 x + a3 x^2.
double Polynomial(const SampleRecord& s, int chan, double x) {
  const double a1 = s.BackgroundPolynomialCoefficients(1, chan);
  const double a2 = s.BackgroundPolynomialCoefficients(2, chan);
  const double a3 = s.BackgroundPolynomialCoefficients(3, chan);
  return a1 + a2 * x + a3 * x * x;
}

// The mean offset of the two off-peak rates from the channel's polynomial.
double PolynomialOffset(const SampleRecord& s, int line, int chan) {
  return ((s.HiCount(line, chan) - Polynomial(s, chan, s.HiPeak[chan])) +
          (s.LoCount(line, chan) - Polynomial(s, chan, s.LoPeak[chan]))) /
         2.0;
}

// The parameter of a background model: the exponent of the exponential
// model, the slope factor of the slope models.
float ModelParameter(const SampleRecord& s, int type, int chan) {
  switch (type) {
    case 4:
      return s.BackgroundExponentialBase[chan];
    case 5:
      return s.BackgroundSlopeCoefficients(1, chan);
    case 6:
      return s.BackgroundSlopeCoefficients(2, chan);
    default:
      return 0.0f;
  }
}

// The background rate at the on-peak position.
float PointBackground(const SampleRecord& s, int type, int line, int chan) {
  const double hi = s.HiCount(line, chan), lo = s.LoCount(line, chan);
  const double on = s.OnPeak[chan], hiPeak = s.HiPeak[chan], loPeak = s.LoPeak[chan];
  switch (type) {
    case 0:
      return ToSingle(lo + (hi - lo) * (on - loPeak) / (hiPeak - loPeak));
    case 1:
      return ToSingle((hi + lo) / 2.0);
    case 2:
      return s.HiCount(line, chan);
    case 3:
      return s.LoCount(line, chan);
    case 4: {
      Array1<float, 2> x, y;
      x[1] = s.LoPeak[chan];
      x[2] = s.HiPeak[chan];
      y[1] = s.LoCount(line, chan);
      y[2] = s.HiCount(line, chan);
      Array1<float, 3> c;
      LeastExponential(x, y, s.BackgroundExponentialBase[chan], c);
      if (c[1] == 0.0f) return 0.0f;
      // B = c1 exp(-c2 x) / x^c3
      return ToSingle(Div(c[1] * Exp(-static_cast<double>(c[2]) * on), Pow(on, c[3])));
    }
    case 5:
      return ToSingle(hi * s.BackgroundSlopeCoefficients(1, chan));
    case 6:
      return ToSingle(lo * s.BackgroundSlopeCoefficients(2, chan));
    default:  // 7
      return ToSingle(Polynomial(s, chan, on) + PolynomialOffset(s, line, chan));
  }
}

// The background of an integrated channel: the area under its model
// between the two off-peak positions.
float AreaBackground(const SampleRecord& s, int16_t type, int line, int chan) {
  const float loPeak = s.LoPeak[chan], hiPeak = s.HiPeak[chan];
  if (hiPeak == loPeak) return 0.0f;
  Array1<float, 3> coeffs;
  if (type == 7) {
    coeffs[1] =
        ToSingle(s.BackgroundPolynomialCoefficients(1, chan) + PolynomialOffset(s, line, chan));
    coeffs[2] = s.BackgroundPolynomialCoefficients(2, chan);
    coeffs[3] = s.BackgroundPolynomialCoefficients(3, chan);
  } else {
    Model().ModelLoPeak = loPeak;
    Model().ModelHiPeak = hiPeak;
    Array1<float, 2> xs, ys;
    xs[1] = loPeak;
    xs[2] = hiPeak;
    ys[1] = s.LoCount(line, chan);
    ys[2] = s.HiCount(line, chan);
    ModelGetBackgroundCoeff(type, ModelParameter(s, type, chan), 2, xs, ys, coeffs);
  }
  return ModelCalculateAreaBackground(type, loPeak, hiPeak, coeffs);
}

// Applies one correction to every rate of every line and analysed channel
// that it covers: the on-peak rate, an integrated channel's scan
// intensities and, on an off-peak channel of a sample that is not a
// wavescan, the two off-peak rates. correct(rate, line, chan).
template <class Correction>
void CorrectRates(SampleRecord& s, Correction&& correct) {
  for (int line = 1; line <= s.Datarows; ++line) {
    for (int chan = 1; chan <= s.LastElm; ++chan) {
      correct(s.OnCount(line, chan), line, chan);
      if (IsIntegrated(s, chan)) {
        const int n = ModelScanPoints(s, line, chan);
        for (int k = 1; k <= n; ++k) correct(s.InteIntensities(line, chan)[k], line, chan);
      }
      if (!IsWavescan(s) && !IsMANBackground(s.BackgroundType[chan])) {
        correct(s.HiCount(line, chan), line, chan);
        correct(s.LoCount(line, chan), line, chan);
      }
    }
  }
}

// "Sample  12 Mg, line  45, channel  2 (Si ka)": the place of one rate.
std::string RateLabel(const SampleRecord& s, int line, int chan) {
  return "Sample " + NumText(s.Number) + " " + s.Name + ", line " + NumText(s.LineNumber[line]) +
         ", channel " + NumText(static_cast<int16_t>(chan)) + " (" + s.Symbol[chan] + " " +
         s.Xray[chan] + ")";
}

// Pass 1: the counter's dead time. A line on which a rate of a channel is
// beyond the counter's limit is marked for that channel and named in the
// log; the first of the sample is also shown.
void CorrectDeadTimes(SampleRecord& s) {
  s.DeadTimeLimitFlag.Fill(kFalse);
  CorrectRates(s, [&s](float& rate, int line, int chan) {
    if (!DataCorrectDataDeadTime(rate, s.DeadTime[chan])) s.DeadTimeLimitFlag(line, chan) = kTrue;
  });
  std::string first;
  for (int line = 1; line <= s.Datarows; ++line) {
    for (int chan = 1; chan <= s.LastElm; ++chan) {
      if (!IsSet(s.DeadTimeLimitFlag(line, chan))) continue;
      const std::string text = RateLabel(s, line, chan) +
                               ": a count rate is at or beyond the dead-time limit (1 / " +
                               NumTextPlain(ToSingle(static_cast<double>(s.DeadTime[chan]) * 1e6)) +
                               " us), the line is left out for this channel";
      if (!FirstTimeInScope(text)) continue;
      IOWriteLog(text);
      if (first.empty()) first = text;
    }
  }
  if (!first.empty()) UI().MsgBox("DataCorrectData", first, MsgKind::Warning);
}

// Pass 2: beam drift, by the line's beam or, under combined conditions, the
// channel's own beam reading of the line.
void CorrectBeamDrift(SampleRecord& s) {
  const bool combined = IsSet(s.CombinedConditionsFlag);
  CorrectRates(s, [&s, combined](float& rate, int line, int chan) {
    const float beam = combined ? s.OnBeamCountsArray(line, chan) : s.OnBeamCount[line];
    const float measured = rate;
    try {
      DataCorrectDataBeamDrift(rate, beam);
    } catch (const OrvaneError& e) {
      if (e.Text() != kOverflow) throw;
      // A beam reading far below the nominal beam (a reading near 0) takes
      // the rate beyond any 32-bit number: the message says which.
      Fail("DataCorrectDataBeamDrift",
           RateLabel(s, line, chan) + ": the count rate " + NumTextPlain(measured) +
               " corrected to the nominal beam " + NumTextPlain(RunState().NominalBeam) +
               " from its beam reading (" + (combined ? "OnBeamCountsArray" : "OnBeamCount") +
               ") of " + NumTextPlain(beam) + " does not fit a 32-bit number (Overflow)");
    }
  });
}

// Pass 3: an integrated channel's on-peak rate becomes its peak area; the
// rate is kept in PeakOnCount.
void CorrectIntegratedAreas(SampleRecord& s) {
  if (IsWavescan(s) || !IsSet(s.IntegratedIntensitiesUseFlag)) return;
  if (s.PeakOnCount.Empty()) s.PeakOnCount.ReDim(MAXROW, MAXCHAN);
  for (int16_t line = 1; line <= s.Datarows; ++line) {
    for (int16_t chan = 1; chan <= s.LastElm; ++chan) {
      if (!IsIntegrated(s, chan)) continue;
      s.PeakOnCount(line, chan) = s.OnCount(line, chan);
      s.OnCount(line, chan) = ModelCalculateAreaIntegrated(line, chan, s);
    }
  }
}

// Pass 4: net intensities and backgrounds.
void CorrectNetIntensities(int16_t mode, SampleRecord& s) {
  for (int16_t line = 1; line <= s.Datarows; ++line) {
    s.CorData(line, s.LastElm + 1) = s.OnBeamCount[line];
    s.BgdData(line, s.LastElm + 1) = s.HiBeamCount[line];
    for (int16_t chan = 1; chan <= s.LastElm; ++chan) {
      s.CorData(line, chan) = s.OnCount(line, chan);
      if (IsWavescan(s)) continue;
      if (mode != 0) {
        s.BackgroundType[chan] = 1;
      } else if (!IsMANBackground(s.BackgroundType[chan])) {
        DataCorrectDataBackground(line, chan, s);
      }
    }
  }
}

}  // namespace

bool DataCorrectDataDeadTime(float& count, float deadtime) {
  return Trap("DataCorrectDataDeadTime", [&] {
    if (!DeadTimeApplies(deadtime)) return true;
    const std::optional<float> divisor =
        DeadTimeDivisor(RunState().DeadtimeCorrectionType, count, deadtime);
    if (!divisor) return true;
    // The counter cannot register more than 1 / t counts per second: an
    // observed rate at that limit or beyond has no true rate.
    if (!(*divisor > 0.0f)) return false;
    count = ToSingle(static_cast<double>(count) / *divisor);
    return true;
  });
}

void DataCorrectDataDeadTime2(float& count, float deadtime) {
  Trap("DataCorrectDataDeadTime2", [&] {
    if (!DeadTimeApplies(deadtime)) return;
    const std::optional<float> divisor =
        DeadTimeDivisor(RunState().DeadtimeCorrectionType, count, deadtime);
    if (divisor) count = ToSingle(static_cast<double>(count) * *divisor);
  });
}

void DataCorrectDataBeamDrift(float& count, float beam) {
  Trap("DataCorrectDataBeamDrift", [&] {
    if (const std::optional<float> factor = BeamFactor(beam)) {
      count = ToSingle(static_cast<double>(count) * *factor);
    }
  });
}

float BeamAndDeadTime(float beam, int chan, const SampleRecord& sample) {
  float b = 1;
  DataCorrectDataBeamDrift(b, beam);
  float d = 1;
  DataCorrectDataDeadTime(d, sample.DeadTime[chan]);
  return b * d;
}

void DataCorrectDataBeamDrift2(float& count, float beam) {
  Trap("DataCorrectDataBeamDrift2", [&] {
    if (const std::optional<float> factor = BeamFactor(beam)) count = DivF(count, *factor);
  });
}

void DataCorrectDataBackground(int16_t line, int16_t chan, SampleRecord& s) {
  Trap("DataCorrectDataBackground", [&] {
    const int16_t type = s.ElmOffPeakCorrectionType[chan];
    const bool known = type >= 0 && type <= 7;
    if (known) {
      if (type == 0 && s.HiPeak[chan] == s.LoPeak[chan]) return;
      s.BgdData(line, chan) = PointBackground(s, type, line, chan);
      if (IsSet(s.IntegratedIntensitiesUseFlag) && s.Motor[chan] > 0 && IsIntegrated(s, chan)) {
        s.BgdData(line, chan) = AreaBackground(s, type, line, chan);
      }
    }
    s.CorData(line, chan) =
        ToSingle(static_cast<double>(s.OnCount(line, chan)) - s.BgdData(line, chan));
  });
}

void DataCorrectDataAggregate(SampleRecord& s) {
  Trap("DataCorrectDataAggregate", [&] {
    for (int i = 1; i <= s.LastElm; ++i) {
      const int16_t c = IPOS7(i + 1, s.Symbol[i], s.Xray[i], s);
      if (c == 0) continue;
      for (int line = 1; line <= s.Datarows; ++line) {
        s.CorData(line, i) = ToSingle(static_cast<double>(s.CorData(line, i)) + s.CorData(line, c));
        s.BgdData(line, i) = ToSingle(static_cast<double>(s.BgdData(line, i)) + s.BgdData(line, c));
        s.CorData(line, c) = 0.0f;
        s.BgdData(line, c) = 0.0f;
      }
    }
  });
}

DeadTimeWarningScope::DeadTimeWarningScope() {
  if (Warnings().scopes++ == 0) Warnings().written.clear();
}

DeadTimeWarningScope::~DeadTimeWarningScope() {
  if (--Warnings().scopes == 0) Warnings().written.clear();
}

bool DataCorrectDataWarned(const SampleRecord& sample) {
  // The lines and channels CorrectDeadTimes names.
  for (int line = 1; line <= sample.Datarows; ++line)
    for (int chan = 1; chan <= sample.LastElm; ++chan)
      if (IsSet(sample.DeadTimeLimitFlag(line, chan))) return true;
  return false;
}

void DataCorrectData(int16_t mode, SampleRecord& sample) {
  Trap("DataCorrectData", [&] {
    if (sample.CorData.Empty()) sample.CorData.ReDim(MAXROW, MAXCHAN1);
    if (sample.BgdData.Empty()) sample.BgdData.ReDim(MAXROW, MAXCHAN1);
    CorrectDeadTimes(sample);
    CorrectBeamDrift(sample);
    CorrectIntegratedAreas(sample);
    CorrectNetIntensities(mode, sample);
    if (mode == 1) sample.AnyMANFlag = kTrue;
    if (!IsWavescan(sample) && IsSet(RunState().UseAggregateIntensitiesFlag)) {
      DataCorrectDataAggregate(sample);
    }
  });
}

}  // namespace orvane
