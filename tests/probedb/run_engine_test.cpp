// The selections of an opened run reach the matrix-correction engine: a
// probe database whose Run row holds the Pouchou and Pichoir simplified
// preset and the McMaster coefficient table gives an engine that computes
// with both.
#include "probedb/run_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "fixture_run.h"
#include "physics/zaf_kratio.h"
#include "probedb/run_options.h"

namespace orvane::test {
namespace {

// Preset 10, "Pouchou and Pichoir - Simplified", as the preset table
// gives it.
constexpr ZAFSelections kPreset10{
    .IMIP = 3, .IBSC = 3, .IPHI = 4, .IZED = 5, .IBKS = 7, .IABS = 13, .IFLU = 1, .IELC = 0};

// Preset 1, "Armstrong/Love Scott", with the fluorescence model of the run.
constexpr ZAFSelections kPreset1{
    .IMIP = 1, .IBSC = 2, .IPHI = 2, .IZED = 4, .IBKS = 4, .IABS = 9, .IFLU = 1, .IELC = 0};

void ExpectSelections(const ZAFSelections& got, const ZAFSelections& want) {
  const std::pair<const char*, int16_t ZAFSelections::*> fields[] = {
      {"IMIP", &ZAFSelections::IMIP}, {"IBSC", &ZAFSelections::IBSC},
      {"IPHI", &ZAFSelections::IPHI}, {"IZED", &ZAFSelections::IZED},
      {"IBKS", &ZAFSelections::IBKS}, {"IABS", &ZAFSelections::IABS},
      {"IFLU", &ZAFSelections::IFLU}, {"IELC", &ZAFSelections::IELC}};
  for (const auto& [name, field] : fields) EXPECT_EQ(got.*field, want.*field) << name;
}

class RunEngine : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    KRatioLoadProgramFolder(program);
    path = folder.Path("run.MDB");
    FixtureRun fixture(path, 6.09f);
    fixture.SetRun({{"IZAF", 10},
                    {"IMIP", kPreset10.IMIP},
                    {"IBSC", kPreset10.IBSC},
                    {"IPHI", kPreset10.IPHI},
                    {"IZED", kPreset10.IZED},
                    {"IBKS", kPreset10.IBKS},
                    {"IABS", kPreset10.IABS},
                    {"IFLU", kPreset10.IFLU},
                    {"IELC", kPreset10.IELC},
                    {"MACTypeFlag", 3},
                    {"DefaultTakeOff", 52.5f},
                    {"UseOxygenFromHalogensCorrection", kTrue}});
    fixture.Close();
  }

  // An engine set by hand to these models and coefficient table.
  std::unique_ptr<ZAFEngine> ByHand(const ZAFSelections& models, int16_t macTable) const {
    auto e = std::make_unique<ZAFEngine>();
    e->Models = models;
    e->Run.ProgramPath = program;
    e->Run.MACTypeFlag = macTable;
    return e;
  }

  const std::string program = std::string(ORVANE_PROGRAM_DIR) + "/";
  std::string path;
};

// Al ka in Al 24.1 / Fe 75.9 at 20 kV, 52.5 degrees: strongly absorbed, so
// the coefficient tables differ in its k-ratio.
KRatioTarget AlInFe() {
  KRatioTarget t;
  t.emitter = 13;
  t.line = 1;
  t.kilovolts = 20;
  t.takeoff_deg = 52.5f;
  t.composition = {{13, 0.241f}, {26, 0.759f}};
  return t;
}

TEST_F(RunEngine, AnOpenedRunsPresetAndCoefficientTableReachTheEngine) {
  OpenRun(path);
  DataRun(1);
  ASSERT_EQ(RunState().IZAF, 10);

  auto engine = std::make_unique<ZAFEngine>();
  ZAFLoadRunSelections(*engine);
  ExpectSelections(engine->Models, kPreset10);
  EXPECT_EQ(engine->Run.MACTypeFlag, 3);
  EXPECT_EQ(engine->Run.DefaultTakeOff, 52.5f);
  EXPECT_EQ(engine->Run.UseOxygenFromHalogensCorrection, kTrue);
  EXPECT_EQ(engine->Run.ProgramPath, program);

  const float k = ZAFTargetKRatio(*engine, AlInFe());
  EXPECT_GT(k, 0.05f);
  EXPECT_LT(k, 0.25f);
  EXPECT_EQ(k, ZAFTargetKRatio(*ByHand(kPreset10, 3), AlInFe()));
  // Neither the MAC30 table nor the default models give it.
  const float mac30 = ZAFTargetKRatio(*ByHand(kPreset10, 4), AlInFe());
  EXPECT_GT(std::abs(k - mac30), 1e-3f * k) << k << " " << mac30;
  const float defaults = ZAFTargetKRatio(*ByHand(ZAFSelections{}, 3), AlInFe());
  EXPECT_GT(std::abs(k - defaults), 1e-3f * k) << k << " " << defaults;
}

TEST_F(RunEngine, ChoosingAPresetChangesWhatTheNextEngineGets) {
  OpenRun(path);
  DataRun(1);
  RunApplyPreset(1);
  auto engine = std::make_unique<ZAFEngine>();
  ZAFLoadRunSelections(*engine);
  ExpectSelections(engine->Models, kPreset1);  // IFLU and IELC are not part of a preset
  EXPECT_EQ(engine->Run.MACTypeFlag, 3);
}

}  // namespace
}  // namespace orvane::test
