// The matrix-correction engine on the program folder's generated data files:
// the element table of ELEMENTS.DAT, the x-ray data and MAC30.DAT, the
// default models, a recording user interface; and samples built from a
// short list of channels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/analysis_record.h"
#include "common/element_tables.h"
#include "common/log.h"
#include "common/misc_search.h"
#include "common/sample_record.h"
#include "physics/element_data.h"
#include "physics/empirical.h"
#include "physics/zaf_engine.h"
#include "physics/zaf_kratio.h"
#include "recording_ui.h"

namespace orvane::test {

inline const std::string kProgramFolder = std::string(ORVANE_PROGRAM_DIR) + "/";

// One channel: a symbol, its line ("" for a specified element) and weight
// percent.
struct Channel {
  const char* symbol;
  const char* xray;
  float percent;
};

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log() = LogState{};
    KRatioLoadProgramFolder(kProgramFolder);
    EmpInit(Emp());
    engine.Models = ZAFSelections{};
    engine.Run = ZAFRunOptions{};
    engine.Run.ProgramPath = kProgramFolder;
    engine.Run.DefaultTakeOff = 40;
    engine.Run.MACTypeFlag = 4;  // MAC30
    InitStandards(analysis);
  }
  void TearDown() override { Log() = LogState{}; }

  // A sample of the channels in order (those with a line first), at e0 kV
  // and 40 degrees; oxide mode when oxide is set. Its number is number and
  // its element data are loaded.
  static SampleRecord Sample(const std::vector<Channel>& channels, float e0, bool oxide = false,
                             int16_t number = 1) {
    SampleRecord s;
    InitSample(s);
    s.Number = number;
    s.Type = 1;
    s.Name = "Test";
    s.OxideOrElemental = oxide ? 1 : 2;
    s.TakeOff = 40;
    s.KiloVolts = e0;
    int chan = 0;
    for (const Channel& c : channels) {
      ++chan;
      s.Symbol[chan] = c.symbol;
      s.Xray[chan] = c.xray;
      s.ElmPercent[chan] = c.percent;
      const int16_t z = AtomicNumberOf(c.symbol);
      s.NumCat[chan] = Tables().NumberOfCations[z];
      s.NumOxd[chan] = Tables().NumberOfOxygens[z];
      if (*c.xray != '\0') s.LastElm = static_cast<int16_t>(chan);
    }
    s.LastChan = static_cast<int16_t>(chan);
    s.Datarows = 1;
    s.LineNumber[1] = 1;
    ElementGetData(s);
    return s;
  }

  // Sets the channels up in e at e0 kV and iterates line 1 at k-ratios of
  // a tenth of the weight fractions, so that every model leaves its work
  // values; the weight percents it gives.
  static Array1<float, MAXCHAN> SetUpAndIterate(ZAFEngine& e, const std::vector<Channel>& channels,
                                                 bool oxide, float e0 = 15) {
    SampleRecord s = Sample(channels, e0, oxide);
    ZAFSetZAF(e, s);
    AnalysisRecord a;
    InitStandards(a);
    Array1<float, MAXCHAN1> k;
    for (int i = 1; i <= s.LastElm; ++i) {
      a.StdCounts[i] = a.StdKfacs[i] = 1.0f;
      k[i] = s.ElmPercent[i] / 110.0f;
    }
    for (int i = s.LastElm + 1; i <= s.LastChan; ++i) a.WtPercents[i] = s.ElmPercent[i];
    Flag zerror = kFalse;
    ZAFSmp(e, 1, k, zerror, a, s);
    EXPECT_EQ(zerror, kFalse);
    return a.WtPercents;
  }

  static int16_t AtomicNumberOf(const std::string& symbol) {
    const int16_t z = IPOS1(MAXELM, symbol, Tables().ElementSymbols);
    if (z == 0) ADD_FAILURE() << "no element " << symbol;
    return z;
  }

  // The log so far.
  std::string LogText() {
    IOLogFlush();
    return ui.log;
  }

  RecordingUI ui;
  AnalysisRecord analysis;
  // The engine under test: default models, MAC30, 40 degrees.
  std::unique_ptr<ZAFEngine> m_engine = std::make_unique<ZAFEngine>();
  ZAFEngine& engine = *m_engine;
};

}  // namespace orvane::test
