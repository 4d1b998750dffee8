// Pouchou and Pichoir's 826 measured k-ratios of binary compounds against
// pure-element standards (tests/data/pap826.csv), as k-ratio targets with
// their measured values.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "number_in.h"
#include "physics/zaf_kratio.h"

namespace orvane::test {

// Mean and sample standard deviation of the ratios.
inline std::pair<double, double> MeanAndSd(const std::vector<double>& ratios) {
  const double n = static_cast<double>(ratios.size());
  double mean = 0, var = 0;
  for (double x : ratios) mean += x / n;
  for (double x : ratios) var += (x - mean) * (x - mean) / (n - 1);
  return {mean, std::sqrt(var)};
}

struct MeasuredKRatio {
  KRatioTarget target;
  float measured;
  std::string text;             // the file's line, for reports
  std::vector<double> further;  // columns after the seven of the set
};

// The file's line codes (Ka 0, Kb 2, La 12, Lb 31, Ma 72, Mb 69) as line
// indexes 1..6.
inline int16_t Pap826Line(int code) {
  switch (code) {
    case 0:
      return 1;
    case 2:
      return 2;
    case 12:
      return 3;
    case 31:
      return 4;
    case 72:
      return 5;
    case 69:
      return 6;
    default:
      throw std::runtime_error("unknown line code " + std::to_string(code));
  }
}

// Every data row of the file: the emitter A at mass fraction WgtFracA with
// B making up the rest; a file may carry further numeric columns.
inline std::vector<MeasuredKRatio> LoadPap826(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<MeasuredKRatio> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'A') continue;  // notes and the header
    std::stringstream fields(line);
    std::string f[7];
    for (std::string& x : f) std::getline(fields, x, ',');
    MeasuredKRatio r;
    for (std::string x; std::getline(fields, x, ',');) r.further.push_back(NumberIn(x));
    r.target.emitter = static_cast<int16_t>(std::stoi(f[0]));
    r.target.line = Pap826Line(std::stoi(f[1]));
    const auto other = static_cast<int16_t>(std::stoi(f[2]));
    r.target.kilovolts = static_cast<float>(NumberIn(f[3]));
    const float fraction = static_cast<float>(NumberIn(f[4]));
    r.measured = static_cast<float>(NumberIn(f[5]));
    r.target.takeoff_deg = static_cast<float>(NumberIn(f[6]));
    r.target.composition = {{r.target.emitter, fraction}, {other, 1.0f - fraction}};
    r.text = line;
    rows.push_back(r);
  }
  return rows;
}

}  // namespace orvane::test
