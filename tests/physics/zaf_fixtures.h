// Hand-filled engine states for the model tests: x-ray data of a few
// emitters from published tables, entered as the set-up would leave them.
//
// Line and edge energies (keV): Bearden (1967) and Bearden and Burr (1967).
// Mass absorption coefficients (cm2/g): Heinrich (1987) for the pure
// elements; the values between elements only need to be plausible.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/element_tables.h"
#include "physics/zaf_state.h"

namespace orvane::test {

struct ElementData {
  const char* symbol;
  float z, a;
  int16_t line;      // line code of the channel
  float lineEnergy;  // of that line, keV
  float edgeEnergy;  // its critical edge, keV
  float macSelf;     // its line in the pure element, cm2/g
};

// Emitters of the pure-element tests: K, L and M lines, light to heavy.
inline const std::vector<ElementData>& Emitters() {
  static const std::vector<ElementData> emitters = {
      {"Cu", 29, 63.546f, kLineKa, 8.048f, 8.979f, 52.4f},
      {"Cu", 29, 63.546f, kLineKb, 8.905f, 8.979f, 275.0f},
      {"Fe", 26, 55.845f, kLineKa, 6.404f, 7.112f, 71.4f},
      {"Al", 13, 26.982f, kLineKa, 1.4865f, 1.5596f, 385.7f},
      {"Si", 14, 28.086f, kLineKa, 1.740f, 1.839f, 329.0f},
      {"Au", 79, 196.97f, kLineLa, 9.713f, 11.919f, 128.0f},
      {"Au", 79, 196.97f, kLineMa, 2.123f, 2.206f, 1140.0f},
      {"Pb", 82, 207.2f, kLineMb, 2.443f, 2.586f, 1580.0f},
  };
  return emitters;
}

// Places element data as channel i of the state, at beam energy e0 and
// take-off 40 degrees; the line's energy goes into its slot of
// LineEnergies and the edge into its slot of EdgeEnergies.
inline void PutElement(ZAFRecord& s, int i, const ElementData& d, float e0) {
  s.AtomicNumbers[i] = d.z;
  s.AtomicWeights[i] = d.a;
  s.XrayIndexes[i] = d.line;
  s.KiloVolts[i] = e0;
  s.TakeOffCosecants[i] = static_cast<float>(1.0 / std::sin(40.0 * 3.14159 / 180.0));
  if (IsMeasuredLine(d.line)) {
    s.LineEnergies(d.line, i) = d.lineEnergy;
    s.EdgeEnergies(EdgeOfLine(d.line), i) = d.edgeEnergy;
    s.CriticalEnergies[i] = d.edgeEnergy;
    s.Overvoltages[i] = e0 / d.edgeEnergy;
    s.MACs(i, i) = d.macSelf;
  }
}

// The symbols the messages print, as the start-up would load them.
inline void LoadSymbols() {
  ElementTables& t = Tables();
  InitSymbolTables(t);
  const std::pair<int, const char*> symbols[] = {{8, "O"},   {13, "Al"}, {14, "Si"}, {26, "Fe"},
                                                 {28, "Ni"}, {29, "Cu"}, {79, "Au"}, {82, "Pb"}};
  for (const auto& [z, symbol] : symbols) {
    t.ElementSymbols[z] = symbol;
    t.ElementSymbolsDisplay[z] = symbol;
  }
}

// A pure element: one channel at mass fraction 1.
inline void PureElement(ZAFEngine& e, const ElementData& d, float e0) {
  ZAFInitZAF(e);
  ZAFRecord& s = e.ZAFState;
  s.ElementCount = s.MatrixElementCount = 1;
  PutElement(s, 1, d, e0);
  s.Concentrations[1] = 1.0f;
  s.KRatios[1] = 1.0f;
}

// The same element at mass fraction 1 beside a specified oxygen channel at
// 0: every matrix sum runs over two elements, one of which must not count.
inline void PureElementBesideAbsentOxygen(ZAFEngine& e, const ElementData& d, float e0) {
  PureElement(e, d, e0);
  ZAFRecord& s = e.ZAFState;
  s.ElementCount = s.MatrixElementCount = 2;
  PutElement(s, 2, {"O", 8, 15.999f, kLineSpecified, 0, 0, 0}, e0);
  s.Concentrations[2] = 0.0f;
  s.MACs(1, 2) = d.macSelf * 0.3f;
}

}  // namespace orvane::test
