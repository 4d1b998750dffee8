// A steel for the alpha-factor tests and benchmarks: up to six analysed
// elements in equal parts at 20 kV and 40 degrees, element data loaded
// (the element table must be read).
#pragma once

#include "common/sample_record.h"
#include "physics/element_data.h"

namespace orvane::test {

inline SampleRecord Steel(int n) {
  static const char* symbols[] = {"Fe", "Ni", "Cr", "Mn", "Mo", "Si"};
  static const char* lines[] = {"ka", "ka", "ka", "ka", "la", "ka"};
  SampleRecord s;
  InitSample(s);
  s.Type = 2;
  s.OxideOrElemental = 2;
  s.KiloVolts = 20;
  s.TakeOff = 40;
  for (int c = 1; c <= n; ++c) {
    s.Symbol[c] = symbols[c - 1];
    s.Xray[c] = lines[c - 1];
    s.ElmPercent[c] = 100.0f / static_cast<float>(n);
    s.StdAssign[c] = static_cast<int16_t>(c);
  }
  s.LastElm = s.LastChan = static_cast<int16_t>(n);
  s.LineNumber[1] = 1;
  ElementGetData(s);
  return s;
}

}  // namespace orvane::test
