#include "physics/zaf_range.h"

#include <algorithm>
#include <cmath>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/numtext.h"
#include "common/type_range.h"

namespace orvane {

namespace {

// The thickness ranges of the transmission table, micrometres.
struct ThicknessRange {
  int from, to, step;
};
constexpr ThicknessRange kThicknesses[] = {
    {1, 8, 1}, {10, 18, 2}, {20, 45, 5}, {50, 100, 10}, {125, 200, 25}};

// The report goes on to the next density while thick films (the ranges
// beyond 5 micrometres) still pass more than this fraction.
constexpr float kNextDensityTransmission = 0.005f;
// A thickness whose every line passes less than this ends its range.
constexpr float kPrintedTransmission = 0.01f;

}  // namespace

void ZAFCalZbarLoadText(const CaptionSetter& setCaption, const AnalysisRecord& analysis) {
  Trap("ZAFCalZbarLoadText", [&] {
    const std::string& picture = Formats().Fmt8d3;
    const std::pair<const char*, float> labels[] = {{"LabelTotal", analysis.TotalWeight},
                                                    {"LabelAtomic", analysis.AtomicWeight},
                                                    {"LabelZbar", analysis.Zbar},
                                                    {"LabelCalculated", analysis.CalculatedOxygen},
                                                    {"LabelTotalOxygen", analysis.TotalOxygen},
                                                    {"LabelExcess", analysis.ExcessOxygen}};
    for (const auto& [control, value] : labels)
      setCaption(control, Text8(FormatNumber(value, picture)));
  });
}

void ZAFCalculateRange(const ZAFEngine& engine, const AnalysisRecord& analysis,
                       const SampleRecord& sample) {
  Trap("ZAFCalculateRange", [&] { ZAFCalculateRanges(engine.ZAFState.MACs, analysis, sample); });
}

float ZAFCalculateRanges2(const ChannelMacs& macs, const AnalysisRecord& analysis,
                          const SampleRecord& sample, int16_t first, int16_t last, float density,
                          int from, int to, int step) {
  return Trap("ZAFCalculateRanges2", [&] {
    // The sample's coefficient for each line of the block: the mass
    // fractions times the coefficients of the line in each channel's
    // element.
    Array1<double, MAXCHAN1> mu;
    for (int c = first; c <= last; ++c) {
      double sum = 0;
      for (int i = 1; i <= sample.LastChan; ++i) sum += analysis.WtPercents[i] / 100.0 * macs(c, i);
      mu[c] = sum;
    }
    float largest = 0;
    for (int t = from; t <= to; t += step) {
      std::string thickness = "THIC: ";
      std::string transmission = "TRAN: ";
      float most = 0;
      for (int c = first; c <= last; ++c) {
        // Beer-Lambert through t micrometres: e^(-mu rho t), t in cm.
        const float passed = ToSingle(Pow(2.71828, -mu[c] * density * t * 1e-4));
        most = std::max(most, passed);
        thickness += Text8(NumTextPlain(static_cast<int32_t>(t)));
        transmission += MiscAutoFormat(passed);
      }
      largest = std::max(largest, most);
      if (most < kPrintedTransmission) break;
      IOWriteLog(thickness);
      IOWriteLog(transmission);
    }
    return largest;
  });
}

void ZAFCalculateRanges(const ChannelMacs& macs, const AnalysisRecord& analysis,
                        const SampleRecord& sample) {
  Trap("ZAFCalculateRanges", [&] {
    if (sample.LastElm < 1)
      Warn("ZAFCalculateRanges",
           "No analyzed elements, enter or load at least one analyzed element");
    if (analysis.WtPercents[1] == 0)
      Warn("ZAFCalculateRanges",
           "No analyzed concentrations, calculate the concentrations first and try again");

    // Mass-weighted mean atomic number and weight of the composition.
    double zm = 0, am = 0;
    for (int i = 1; i <= sample.LastChan; ++i) {
      zm += analysis.WtPercents[i] / 100.0 * sample.AtomicNumbers[i];
      am += analysis.WtPercents[i] / 100.0 * sample.AtomicWeights[i];
    }
    const float e0 = sample.KiloVolts;
    std::string ranges = "\nKanaya-Okayama Range (1972) at " + NumText(e0) + " KeV, in microns:\n";
    for (int d = 1; d <= 8; ++d) {
      // Kanaya and Okayama (1972): R = 0.0276 A E0^1.67 / (rho Z^0.89),
      // micrometres for E0 in keV and rho in g/cm3.
      const double r = Div(0.0276 * am * Pow(e0, 1.67), d * Pow(zm, 0.89));
      ranges += "Density =" + NumText(static_cast<int32_t>(d)) +
                ", radius = " + MiscAutoFormat(ToSingle(r)) + "\n";
    }
    IOWriteLog(ranges);

    const ElementTables& t = Tables();
    for (int d = 1; d <= 8; ++d) {
      IOWriteLog("");
      IOWriteLog("Xray Transmission Efficiency for density = " + NumText(static_cast<int32_t>(d)));
      bool thickFilmsPass = false;
      int16_t first = 0, last = 0;
      for (int16_t n = 1;; ++n) {
        TypeGetRange(kRangeAnalysed, n, first, last, sample);
        if (first > sample.LastElm) break;
        std::string elements = "ELEM: ";
        std::string lines = "XRAY: ";
        for (int c = first; c <= last; ++c) {
          elements += Text8(t.ElementSymbolsDisplay[sample.AtomicNumbers[c]]);
          lines += Text8(sample.Xray[c]);
        }
        IOWriteLog(elements);
        IOWriteLog(lines);
        for (const ThicknessRange& range : kThicknesses) {
          const float largest =
              ZAFCalculateRanges2(macs, analysis, sample, first, last, static_cast<float>(d),
                                  range.from, range.to, range.step);
          if (range.from > 5 && largest > kNextDensityTransmission) thickFilmsPass = true;
        }
      }
      if (!thickFilmsPass) break;
    }
  });
}

}  // namespace orvane
