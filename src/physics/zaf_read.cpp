/*
 * Fills a set-up's ZAFRecord with the data the correction models start from. ZAFReadLn has to run
 * first: for each matrix element it takes energies and yields from the cache or the files and
 * derives the critical energy and overvoltage. ZAFReadMu then builds the absorption matrix with
 * one ZAFLoadMac call per pair, and relies on the line energies left in the record. A missing
 * coefficient is replaced and noted, but a missing critical edge stops the set-up.
 */
#include "physics/zaf_read.h"

#include <cmath>
#include <memory>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/numtext.h"
#include "physics/absorb.h"
#include "physics/empirical.h"
#include "physics/xray_files.h"

namespace orvane {

namespace {

std::string Right2(const std::string& text) { return FormatText(text, Formats().FmtText2); }

// The number is stored as a float and cut to an integer, so 26.9 counts as 26. The range check
// comes before the cast because the result selects file records and indexes the element tables;
// 0.5 becomes 0 and raises the error.
int16_t AtomicNumberOf(const ZAFRecord& zaf, int i) {
  const double z = std::trunc(static_cast<double>(zaf.AtomicNumbers[i]));
  if (z < 1 || z > MAXELM) RunTimeError(kSubscriptOutOfRange);
  return static_cast<int16_t>(z);
}

const std::string& Display(int z) { return Tables().ElementSymbolsDisplay[z]; }

// The line whose edge a matrix element uses: its measured line; Ka for the
// appended oxygen; the element's default line for one without a line.
int EdgeLineOf(int16_t code, int16_t z) {
  if (code == kLineOxygen) return 1;
  if (IsMeasuredLine(code)) return code;
  const int16_t line = IPOS1(MAXRAY, Tables().DefaultXrays[z], Tables().XraySymbols);
  return line == 0 ? 1 : line;
}

}  // namespace

// Evaluates a polynomial in Z for each group of lines. The terms of the eighth-degree fits largely
// cancel (at Z = 79 the z^6 term of the first is about -675, while a yield is below 1), so the sum
// is kept in double and narrowed only at the end.
float ZAFCalculateFlurYield(int16_t Z, int16_t line) {
  return Trap("ZAFCalculateFlurYield", [&] {
    const double z = Z;
    double w = 0;
    switch (line) {
      case 1:
      case 2:
        w = -0.028051203 + 0.02238036235 * z - 0.004761377724 * std::pow(z, 2) +
            0.0004119476258 * std::pow(z, 3) - 1.465794432e-5 * std::pow(z, 4) +
            2.713177255e-7 * std::pow(z, 5) - 2.775617967e-9 * std::pow(z, 6) +
            1.493469918e-11 * std::pow(z, 7) - 3.308086081e-14 * std::pow(z, 8);
        break;
      case 3:
        w = -0.06742421 + 0.008123020763 * z - 0.0003246758117 * std::pow(z, 2) +
            5.481143052e-6 * std::pow(z, 3) - 2.392032369e-8 * std::pow(z, 4);
        break;
      case 4:
        w = 0.5630567 - 0.1299455199 * z + 0.01210454893 * std::pow(z, 2) -
            0.000598756947 * std::pow(z, 3) + 1.734156803e-5 * std::pow(z, 4) -
            3.023765803e-7 * std::pow(z, 5) + 3.12096042e-9 * std::pow(z, 6) -
            1.750253258e-11 * std::pow(z, 7) + 4.095475997e-14 * std::pow(z, 8);
        break;
      case 5:
      case 6:
        // This straight line crosses zero between Z = 68 and 69: Z = 60 gives 0.1422 - 0.163 =
        // -0.0208, Z = 79 gives 0.0242. ReadElementData turns the negative results into 0.
        w = 0.00237 * z - 0.163;
        break;
      default:
        w = 0;
        break;
    }
    return ToSingle(w);
  });
}

namespace {

// Element z's records of the three x-ray data files.
XrayElementData ReadElementData(RecordFile& edges, RecordFile& lines, RecordFile& yields,
                                int16_t z) {
  // Element 1 sits in record 3, so iron (26) is read from record 28 of each file.
  const int record = z + 2;
  float e[MAXEDG], x[MAXRAY], w[MAXRAY];
  edges.ReadFloats(record, MAXEDG, e);
  lines.ReadFloats(record, MAXRAY, x);
  yields.ReadFloats(record, MAXRAY, w);
  XrayElementData data;
  // The files hold eV and the engine works in keV: 7112 becomes 7.112.
  for (int k = 1; k <= MAXEDG; ++k) data.edges_keV[k - 1] = e[k - 1] / 1000.0f;
  for (int l = 1; l <= MAXRAY; ++l) {
    data.lines_keV[l - 1] = x[l - 1] / 1000.0f;
    float yield = w[l - 1];
    // Exactly 0 marks a yield the file lacks, which the fit supplies. The next test covers both
    // sources, so a negative fit or a non-finite file value ends as 0.
    if (yield == 0) yield = ZAFCalculateFlurYield(z, static_cast<int16_t>(l));
    if (yield < 0 || !std::isfinite(yield)) yield = 0;
    data.yields[l - 1] = yield;
  }
  return data;
}

}  // namespace

void ZAFReadLn(ZAFRecord& zaf, const XrayDataSettings& settings) {
  Trap("ZAFReadLn", [&] {
    // With the engine's cache each element's data are read and derived
    // once; the files are opened only for an element not yet kept.
    std::unique_ptr<RecordFile> edges, lines, yields;
    // Opens the three files together; edges being set stands for all of them, so later calls do
    // nothing.
    const auto open = [&] {
      if (edges) return;
      edges = std::make_unique<RecordFile>(settings.ProgramPath + kXEdgeFileName, kXrayRecordBytes,
                                           settings.Cache);
      lines = std::make_unique<RecordFile>(settings.ProgramPath + kXLineFileName, kXrayRecordBytes,
                                           settings.Cache);
      yields = std::make_unique<RecordFile>(settings.ProgramPath + kXFlurFileName, kXrayRecordBytes,
                                            settings.Cache);
    };
    if (settings.Cache == nullptr) open();
    for (int i = 1; i <= zaf.MatrixElementCount; ++i) {
      const int16_t z = AtomicNumberOf(zaf, i);
      XrayElementData read;
      // data points into the cache or at read, which lives only for this pass of the loop, so the
      // values are copied into zaf below.
      const XrayElementData* data =
          settings.Cache ? settings.Cache->FindElement(settings.ProgramPath, z) : nullptr;
      if (data == nullptr) {
        open();
        read = ReadElementData(*edges, *lines, *yields, z);
        data = settings.Cache ? &settings.Cache->KeepElement(z, read) : &read;
      }
      for (int k = 1; k <= MAXEDG; ++k) zaf.EdgeEnergies(k, i) = data->edges_keV[k - 1];
      for (int l = 1; l <= MAXRAY; ++l) {
        zaf.LineEnergies(l, i) = data->lines_keV[l - 1];
        zaf.FluorescenceYields(l, i) = data->yields[l - 1];
      }

      const int16_t code = zaf.XrayIndexes[i];
      const int line = EdgeLineOf(code, z);
      const int edge = EdgeOfLine(line);
      zaf.CriticalEnergies[i] = zaf.EdgeEnergies(edge, i);
      // Without its edge the overvoltage, and every model after it, has no
      // meaning: stop rather than divide by zero.
      if (zaf.CriticalEnergies[i] <= 0)
        Fail("ZAFReadLn", "No " + Tables().EdgeSymbols[edge] + " edge energy for " + Display(z) +
                              " " + Tables().XraySymbols[line] + " in " + settings.ProgramPath +
                              kXEdgeFileName);
      // At this stage the array holds the line energy in keV, not an absorption factor. ZAFPhiCal
      // writes 1 / f(chi) into the same array in sample mode, so the energy must be used before
      // then.
      zaf.SampleAbsorptionFactors[i] = zaf.LineEnergies(line, i);
      zaf.Overvoltages[i] = DivF(zaf.KiloVolts[i], zaf.CriticalEnergies[i]);
      // A low overvoltage is only noted, even below 1: 7.5 keV on an edge of 7.112 keV gives 1.055
      // and a warning, and the set-up goes on.
      if (IsMeasuredLine(code) && zaf.Overvoltages[i] < 1.1f)
        XrayDataNote(settings, "Warning: Overvoltage of " + Display(z) + " " +
                                   Tables().XraySymbols[line] + " is only " +
                                   NumText(zaf.Overvoltages[i]));
    }
  });
}

void ZAFReadMu(ZAFRecord& zaf, const XrayDataSettings& settings) {
  Trap("ZAFReadMu", [&] {
    const ElementTables& t = Tables();
    if (IsSet(settings.VerboseDebugMode)) {
      for (int i = 1; i <= zaf.ElementCount; ++i) {
        const int16_t L = zaf.XrayIndexes[i];
        if (!IsMeasuredLine(L)) continue;
        const float energy = zaf.LineEnergies(L, i);
        for (int j = 1; j <= zaf.MatrixElementCount; ++j)
          for (int k = 1; k <= MAXEDG; ++k) {
            const float edge = zaf.EdgeEnergies(k, j);
            // The window is lopsided: for a line at 6.4 keV it reports edges between 6.3 and 6.43.
            // An edge of 0 means there is none and must be left out, or it would match lines below
            // 0.1 keV.
            if (edge != 0 && edge > energy - 0.1f && edge < energy + 0.03f)
              XrayDataNote(settings, "WARNING in ZAFReadMu- " +
                                         Right2(Display(AtomicNumberOf(zaf, i))) + " " +
                                         Right2(t.XraySymbols[L]) + " is close to the " +
                                         Right2(t.EdgeSymbols[k]) + " edge of " +
                                         Right2(Display(AtomicNumberOf(zaf, j))));
          }
      }
      XrayDataNote(settings, "Now loading MACs for primary lines...");
    }
    for (int i = 1; i <= zaf.ElementCount; ++i) {
      const int16_t L = zaf.XrayIndexes[i];
      if (!IsMeasuredLine(L)) continue;
      for (int j = 1; j <= zaf.MatrixElementCount; ++j) {
        const float mac =
            ZAFLoadMac(static_cast<int16_t>(i), L, static_cast<int16_t>(j), zaf, settings);
        // ZAFLoadMac returns a positive coefficient or 0, so 0 alone means that no source had a
        // value.
        if (mac != 0) {
          zaf.MACs(i, j) = mac;
        } else {
          zaf.MACs(i, j) = 1.0f;
          XrayDataNote(settings, "WARNING in ZAFReadMu- MAC not loaded for " +
                                     Display(AtomicNumberOf(zaf, i)) + " " + t.XraySymbols[L] +
                                     " in " + Display(AtomicNumberOf(zaf, j)) +
                                     ", will assume a MAC value of 1.0 for this line.");
        }
      }
    }
  });
}

float ZAFLoadMac(int16_t i, int16_t L, int16_t j, const ZAFRecord& zaf,
                 const XrayDataSettings& settings) {
  return Trap("ZAFLoadMac", [&]() -> float {
    const int16_t ze = AtomicNumberOf(zaf, i);
    const int16_t za = AtomicNumberOf(zaf, j);
    if (!IsMeasuredLine(L)) RunTimeError(kSubscriptOutOfRange);
    const char* table = MACTableFileName(settings.MACTypeFlag);
    // An unknown selection is refused before the empirical list is searched, so it stops the
    // set-up even for a pair with its own coefficient.
    if (*table == '\0')
      Fail("ZAFLoadMac", "Unknown selection " + NumTextPlain(settings.MACTypeFlag));
    auto pair = [&] {
      return Right2(Display(ze)) + " " + Right2(Tables().XraySymbols[L]) + " in " +
             Right2(Display(za));
    };

    if (IsSet(settings.UseMACFlag) && settings.EmpMACs != nullptr) {
      float value = 0;
      std::string comment;
      EmpFind(kEmpMAC, *settings.EmpMACs, ze, L, za, value, comment);
      if (value > 0) {
        if (IsSet(settings.DebugMode))
          XrayDataNote(settings, "WARNING in ZAFLoadMac- Loading empirical MAC for " + pair());
        return value;
      }
    }

    {
      RecordFile file(settings.ProgramPath + table, kMacRecordBytes, settings.Cache);
      const float value = file.ReadFloat(ze, kMacRecordFloats, (za - 1) * MAXRAY + L - 1);
      if (value > 0 && std::isfinite(value)) return value;
    }

    // The fit is evaluated for the absorber at the emitter's line energy, which ZAFReadLn must
    // have filled.
    const AbsorbResult fit = AbsorbGetMAC(za, zaf.LineEnergies(L, i), settings);
    if (fit.total > 0 && IsSet(settings.DebugMode))
      XrayDataNote(settings, "WARNING in ZAFLoadMac- MAC calculated for " + pair() +
                                 " using McMaster expressions.");
    return fit.total > 0 ? fit.total : 0.0f;
  });
}

}  // namespace orvane
