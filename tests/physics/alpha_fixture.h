// The alpha-factor module on the engine fixture: a fresh cache, a log sink
// that keeps every line, samples at any take-off, and the analysis of a
// sample's k-ratios against pure-element standards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui.h"
#include "engine_fixture.h"
#include "physics/alpha_factors.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"
#include "startup/startup.h"

namespace orvane::test {

class RecordingSink : public ZAFLogSink {
 public:
  bool Wanted() const override { return true; }
  bool DebugMode() const override { return debug; }
  bool VerboseDebugMode() const override { return false; }
  void Write(const std::string& line) override { lines.push_back(line); }

  // Lines that begin with the text.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }

  bool debug = false;
  std::vector<std::string> lines;
};

class AlphaFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Status() = StatusState{};
    engine.Sink = &sink;
    engine.Run.CorrectionFlag = 1;
    AFactorInitFactors(&engine);
    Startup().UpdateAlphaFactorsFlag = kTrue;
  }
  void TearDown() override {
    Status() = StatusState{};
    Startup().UpdateAlphaFactorsFlag = kTrue;
    EngineFixture::TearDown();
  }

  // Binaries the module has calculated since the sink was last cleared.
  int Binaries() const { return sink.Count("Calculating alpha-factor binary "); }

  // As Sample, at a take-off of toa degrees.
  static SampleRecord SampleAt(const std::vector<Channel>& channels, float e0, float toa,
                               bool oxide = false, int16_t number = 1) {
    SampleRecord s = Sample(channels, e0, oxide, number);
    s.TakeOff = toa;
    for (int c = 1; c <= s.LastChan; ++c) s.TakeOffArray[c] = 0;
    ElementGetData(s);
    return s;
  }

  // The engine's k-ratio of each analysed channel against its pure
  // element, at the sample's composition (ElmPercent).
  Array1<float, MAXCHAN> EngineKRatios(const SampleRecord& s) {
    KRatioTarget t;
    t.kilovolts = s.KiloVolts;
    t.takeoff_deg = s.TakeOff;
    for (int c = 1; c <= s.LastChan; ++c)
      t.composition.emplace_back(s.AtomicNumbers[c], s.ElmPercent[c] / 100.0f);
    Array1<float, MAXCHAN> k;
    for (int c = 1; c <= s.LastElm; ++c) {
      t.emitter = s.AtomicNumbers[c];
      t.line = s.XrayIndexes[c];
      k[c] = ZAFTargetKRatio(engine, t);
    }
    return k;
  }

  // Assigns every analysed channel of s its pure element as standard
  // (numbers 101, 102 ...) and computes the standards' betas.
  void PureStandards(SampleRecord& s) {
    for (int c = 1; c <= s.LastElm; ++c) {
      const auto number = static_cast<int16_t>(100 + c);
      SampleRecord pure = SampleAt({{s.Symbol[c].c_str(), s.Xray[c].c_str(), 100}}, s.KiloVolts,
                                   s.TakeOff, false, number);
      s.StdAssign[c] = number;
      AFactorStd(engine, static_cast<int16_t>(c), analysis, s, pure);
      analysis.StdCounts[c] = 1;
    }
  }

  // Iterates line 1 of s from intensities k (its k-ratios against the pure
  // elements) after preparing its standards and alphas; the specified
  // channels at their ElmPercent.
  Flag Analyse(SampleRecord& s, const Array1<float, MAXCHAN>& k) {
    ZAFGetOxygenChannel(s);
    PureStandards(s);
    AFactorLoadFactors(engine, s);
    InitLine(analysis);
    for (int c = 1; c <= MAXCHAN; ++c) analysis.WtPercents[c] = 0;
    for (int c = s.LastElm + 1; c <= s.LastChan; ++c) analysis.WtPercents[c] = s.ElmPercent[c];
    Flag bad = kFalse;
    AFactorSmp(engine, 1, 0, View1<const float>(k), bad, analysis, s);
    return bad;
  }

  RecordingSink sink;
};

}  // namespace orvane::test
