// The standards a sample relies on: their compositions aligned with the
// sample's channels, each calculated once, the assignment checks, and a
// standard sample's element list completed from its composition.
#include <gtest/gtest.h>

#include <string>

#include "analysis/update_arrays.h"
#include "common/element_tables.h"
#include "common/misc_search.h"
#include "common/sample_search.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "probedb/db_engine.h"
#include "probedb/standard_db.h"
#include "line_fixture.h"
#include "query_db.h"
#include "readable_name.h"

namespace orvane::test {
namespace {

// Forsterite measured for Mg, Fe and Si, and three standards measured for
// Si: one with 0.0099 % Mg, one with 0.01 % Mg, one with 0.05 % Na and
// 0.15 % K beside its silica.
const std::string kRun = ForsteriteRun(1) + R"(
sample standard 70 1 "Trace Mg"
conditions 40 15 20 1
channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 70 3
line 12 good 2026-12-15 09:05:00 20 300000 20 1800 10 2000 10
sample standard 71 1 "Limit Mg"
conditions 40 15 20 1
channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 71 3
line 13 good 2026-12-15 09:10:00 20 300000 20 1800 10 2000 10
sample standard 80 1 "Minor Na"
conditions 40 15 20 1
channel Si ka 1 TAP 27667.9 28082.9 27252.9 off 80 3
line 14 good 2026-12-15 09:15:00 20 300000 20 1800 10 2000 10
)";

constexpr int kMg = 1, kFe = 2, kSi = 3;

class StandardKfacs : public LineRunTest {
 protected:
  void SetUp() override {
    LineRunTest::SetUp();
    MakeFixtureRun(kRun);
    s = Corrected(1);
    ElementGetData(s);
  }
  static int16_t IndexOf(int16_t number) {
    return IPOS2(SampleList().NumberOfStandards, number, SampleList().StandardNumbers);
  }
  // How often the log holds text since it was last read.
  int LogCount(const std::string& text) {
    const std::string log = LogText();
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++n;
    ui.log.clear();
    return n;
  }
  // How many standards the engine corrected since the log was last read.
  int ZAFStdRuns() { return LogCount("Entering ZAFStd..."); }
  SampleRecord s;
};

TEST_F(StandardKfacs, EachStandardIsCalculatedOnceWhateverRolesItPlays) {
  Log().DebugMode = kTrue;
  // Forsterite is the primary standard of all three channels, the
  // interference standard of Mg and a MAN standard of Fe.
  s.IntfElement(1, kMg) = "Si";
  s.IntfStd(1, kMg) = 50;
  s.MANStdAssign(1, kFe) = 50;
  s.MANStdAssign(2, kFe) = 70;
  UpdateStdKfacs(engine, analysis, s, stdsample);
  EXPECT_EQ(ZAFStdRuns(), 2) << "forsterite once, the MAN standard 70 once";
  const int16_t f = IndexOf(50);
  EXPECT_FLOAT_EQ(analysis.StdPercents(f, kMg), 30.0f);
  EXPECT_FLOAT_EQ(analysis.StdPercents(IndexOf(70), kFe), NotAnalyzedValue)
      << "an element the standard lacks";
  // The forsterite's factors are those for the sample's channel set: its
  // k-ratios of Mg, Fe and Si against the pure elements.
  EXPECT_GT(analysis.StdKfacs[kMg], 0.15f);
  EXPECT_LT(analysis.StdKfacs[kMg], 0.35f);
  EXPECT_GT(analysis.StdZAFFactors(4, f, kFe), 1.0f);
}

// A take-off angle or a beam energy the settings file would refuse as a
// default (Takeoff 1 to 90 degrees, KiloVolts 1 to 100 kV), stored in a
// run, stops the standards' calculation with a warning naming the sample,
// the channel and the value, before the matrix correction divides by the
// angle's sine (a negative angle once ended as "Invalid procedure call or
// argument" titled ZAFFlu) or raises the overvoltage of 3e38 kV to powers
// (once "Overflow" titled ZAFPhiCal, naming nothing). 0 stands for the
// default of either.
struct ConditionCase {
  std::string what;
  float sampleAngle;   // the sample's own take-off
  float channelAngle;  // Fe ka's take-off
  float sampleKeV = 15.0f;
  float channelKeV = 15.0f;  // Fe ka's beam energy
  std::string refusal = "";  // "" when accepted
};
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.what; }

class SampleConditions : public StandardKfacs,
                         public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(SampleConditions, OutsideTheSettingsRangesAreRefusedNamingTheSampleAndChannel) {
  s.TakeOff = GetParam().sampleAngle;
  s.KiloVolts = GetParam().sampleKeV;
  for (int c = 1; c <= s.LastChan; ++c) {
    s.TakeOffArray[c] = s.TakeOff;
    s.KiloVoltsArray[c] = s.KiloVolts;
  }
  s.TakeOffArray[kFe] = GetParam().channelAngle;
  s.KiloVoltsArray[kFe] = GetParam().channelKeV;
  const auto calculate = [&] { UpdateCalculate(engine, IndexOf(50), 50, analysis, s, stdsample); };
  if (GetParam().refusal.empty()) {
    EXPECT_NO_THROW(calculate());
    return;
  }
  ExpectError(calculate, "UpdateCalculate", GetParam().refusal, MsgKind::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleConditions,
    ::testing::Values(
        ConditionCase{"40 degrees", 40.0f, 40.0f},
        ConditionCase{"the sample at 90 degrees", 90.0f, 90.0f},
        ConditionCase{"the sample at 1 degree", 1.0f, 1.0f},
        ConditionCase{"a channel at the default 0", 40.0f, 0.0f},
        ConditionCase{"the sample at -40 degrees", -40.0f, -40.0f, 15.0f, 15.0f,
                      "Sample  50 Forsterite: take-off angle -40 is outside 1 to 90 degrees"},
        ConditionCase{"one channel at -40 degrees", 40.0f, -40.0f, 15.0f, 15.0f,
                      "Sample  50 Forsterite, channel  2 (Fe ka): take-off angle -40 is "
                      "outside 1 to 90 degrees"},
        ConditionCase{"one channel at 90.5 degrees", 40.0f, 90.5f, 15.0f, 15.0f,
                      "Sample  50 Forsterite, channel  2 (Fe ka): take-off angle 90.5 is "
                      "outside 1 to 90 degrees"},
        ConditionCase{"one channel at half a degree", 40.0f, 0.5f, 15.0f, 15.0f,
                      "Sample  50 Forsterite, channel  2 (Fe ka): take-off angle .5 is "
                      "outside 1 to 90 degrees"},
        ConditionCase{"a channel at the default 0 kV", 40.0f, 40.0f, 15.0f, 0.0f},
        ConditionCase{"the sample at 100 kV", 40.0f, 40.0f, 100.0f, 100.0f},
        ConditionCase{"the sample at 3e38 kV", 40.0f, 40.0f, 3e38f, 3e38f,
                      "Sample  50 Forsterite: beam energy 3E+38 is outside 1 to 100 kV"},
        ConditionCase{"one channel at 3e38 kV", 40.0f, 40.0f, 15.0f, 3e38f,
                      "Sample  50 Forsterite, channel  2 (Fe ka): beam energy 3E+38 is "
                      "outside 1 to 100 kV"},
        ConditionCase{"one channel at minus 15 kV", 40.0f, 40.0f, 15.0f, -15.0f,
                      "Sample  50 Forsterite, channel  2 (Fe ka): beam energy -15 is "
                      "outside 1 to 100 kV"}),
    NameBy([](const ConditionCase& c) { return c.what; }));

TEST_F(StandardKfacs, EveryRunStandardIsCalculatedWithLogLines) {
  UpdateAllStdKfacs(engine, analysis, s, stdsample);
  const std::string log = LogText();
  for (const char* line :
       {"Calculating All Standard K-factors...", "Standard  50 Forsterite", "Standard  70 Trace Mg",
        "Standard  80 Minor Na", "Standard K-factors Calculated"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_FLOAT_EQ(analysis.StdPercents(IndexOf(80), kSi), 46.0f);

  RunState().CorrectionFlag = 2;
  ui.log.clear();
  UpdateAllStdKfacs(engine, analysis, s, stdsample);
  EXPECT_NE(LogText().find("Standard Beta-factors Calculated at  40 takeoff and  15 keV"),
            std::string::npos);
}

TEST_F(StandardKfacs, TheEngineFollowsTheRunsSelectionsAtEveryStandard) {
  UpdateCalculate(engine, IndexOf(50), 50, analysis, s, stdsample);
  const float ka = analysis.StdKfacs[kMg];
  // Another absorption model chosen since: the next calculation uses it,
  // not what the engine held.
  RunState().IABS = 1;
  UpdateCalculate(engine, IndexOf(50), 50, analysis, s, stdsample);
  EXPECT_EQ(engine.Models.IABS, 1);
  EXPECT_NE(analysis.StdKfacs[kMg], ka);
  RunState().CorrectionFlag = 6;
  ExpectError([&] { UpdateCalculate(engine, IndexOf(50), 50, analysis, s, stdsample); },
              "UpdateCalculate", "Invalid CorrectionFlag selection 6", MsgKind::Warning);
}

// A standard's factors are computed once per command and taken again for
// the next sample of the same channel set. Whatever the calculation reads
// may change in between; the factors taken must then be those a fresh
// calculation gives, and the fields of the record it does not write stay
// as they were.
struct KfacChange {
  std::string what;
  void (*change)(StandardKfacs&, SampleRecord&);
  // since the cache was last emptied: 1 when the first one serves again or
  // a change of options or standard database emptied it
  int calculations;
};
void PrintTo(const KfacChange& c, std::ostream* os) { *os << c.what; }

class KeptKfacs : public StandardKfacs, public ::testing::WithParamInterface<KfacChange> {
 public:
  std::string Path(const std::string& name) { return folder.Path(name); }
};

TEST_P(KeptKfacs, FactorsTakenAgainEqualAFreshCalculation) {
  const int16_t f = IndexOf(50);
  // Silicon is assigned to a second standard that holds it too (Trace Mg,
  // 46.7 % Si): the forsterite's factors never reach its channel's
  // assigned-standard values, taken again or not.
  s.StdAssign[kSi] = 70;
  UpdateBeginCommand();
  UpdateCalculate(engine, f, 50, analysis, s, stdsample);
  GetParam().change(*this, s);
  // A record holding another sample's line and other standards' values.
  AnalysisRecord prior = analysis;
  prior.FeCharge = 3;
  prior.TotalWeight = 97;
  prior.ZAFIter = 9;
  for (int c = 1; c <= MAXCHAN; ++c) {
    prior.WtPercents[c] = 1.5f * c;
    prior.Symbols[c] = "Xx";
    prior.StdAssignPercents[c] = 2.5f;
    prior.StdKfacs[c] = 0.75f;
    prior.StdAssignZAFFactors(4, c) = 1.25f;
    prior.StdPercents(f, c) = 4.5f;
    prior.StdZAFFactors(4, f, c) = 0.5f;
  }
  AnalysisRecord taken = prior;
  SampleRecord takenStd;
  UpdateCalculate(engine, f, 50, taken, s, takenStd);
  EXPECT_EQ(UpdateArrays().CompositionCache.KfacCalculations, GetParam().calculations);
  const ZAFRecord takenState = engine.ZAFState;

  UpdateBeginCommand();
  ZAFEngine freshEngine;
  AnalysisRecord fresh = prior;
  SampleRecord freshStd;
  UpdateCalculate(freshEngine, f, 50, fresh, s, freshStd);
  EXPECT_TRUE(taken == fresh);
  EXPECT_FLOAT_EQ(taken.StdAssignPercents[kSi], 2.5f) << "silicon's standard is another";
  EXPECT_FLOAT_EQ(taken.StdKfacs[kSi], 0.75f);
  EXPECT_FLOAT_EQ(taken.StdAssignZAFFactors(4, kSi), 1.25f);
  EXPECT_TRUE(takenStd == freshStd);
  EXPECT_TRUE(takenState == freshEngine.ZAFState);
}

const KfacChange kKfacChanges[] = {
    {"nothing but the record", [](StandardKfacs&, SampleRecord&) {}, 1},
    {"another absorption model chosen", [](StandardKfacs&, SampleRecord&) { RunState().IABS = 1; },
     1},
    {"the sample's silicon at another kilovoltage",
     [](StandardKfacs&, SampleRecord& s) { s.KiloVoltsArray[kSi] = 20; }, 2},
    {"the sample's magnesium on another line",
     [](StandardKfacs&, SampleRecord& s) { s.Xray[kMg] = "kb"; }, 2},
    {"another standard database with forsterite of other iron",
     [](StandardKfacs& t, SampleRecord&) {
       auto standards = LineStandards();
       standards[0].elements[1].percent = 9.1f;
       const std::string path = static_cast<KeptKfacs&>(t).Path("STANDARD4.MDB");
       MakeStandardDatabase(path, standards);
       StandardDb().StandardDataFile = path;
       StandardGetMDBIndex();
     },
     1},
};
INSTANTIATE_TEST_SUITE_P(Cases, KeptKfacs, ::testing::ValuesIn(kKfacChanges),
                         NameBy([](const KfacChange& c) { return c.what; }));

// The factors kept are bounded, so that a long session's memory is: 4,096
// sets of factors (the forsterite for as many beam energies of the
// sample's silicon) are each taken again without a calculation, and one
// more lets earlier ones go, to be calculated again when asked for.
TEST_F(StandardKfacs, AtMost4096SetsOfFactorsAreKept) {
  constexpr int kKept = 4096;
  const int16_t f = IndexOf(50);
  const auto calculations = [] { return UpdateArrays().CompositionCache.KfacCalculations; };
  const auto calculate = [&](int k) {
    SampleRecord at = s;
    at.KiloVoltsArray[kSi] = 15.0f + 0.001f * static_cast<float>(k);
    UpdateCalculate(engine, f, 50, analysis, at, stdsample);
  };
  UpdateBeginCommand();
  for (int k = 0; k < kKept; ++k) calculate(k);
  ASSERT_EQ(calculations(), kKept) << "each beam energy is a set of its own";
  for (int k = 0; k < kKept; ++k) calculate(k);
  EXPECT_EQ(calculations(), kKept) << "every one of 4,096 sets taken again";

  calculate(kKept);
  const int afterOneMore = calculations();
  // Asked for again until one of the earlier sets has to be calculated.
  for (int k = 0; k < kKept && calculations() == afterOneMore; ++k) calculate(k);
  EXPECT_NE(calculations(), afterOneMore) << "all 4,097 sets kept";
}

// Factors taken again over an engine set up since for a standard of more
// elements leave it as a calculation does: nothing of the other set-up
// stays beyond the forsterite's elements.
TEST_F(StandardKfacs, FactorsTakenAgainLeaveTheEngineAsACalculation) {
  const int16_t f = IndexOf(50);
  UpdateBeginCommand();
  UpdateCalculate(engine, f, 50, analysis, s, stdsample);
  UpdateCalculate(engine, IndexOf(80), 80, analysis, s, stdsample);
  ASSERT_GT(engine.UsedElements, 4) << "sodium, potassium, silicon, oxygen, magnesium and iron";
  UpdateCalculate(engine, f, 50, analysis, s, stdsample);
  EXPECT_EQ(UpdateArrays().CompositionCache.KfacCalculations, 2) << "the forsterite taken again";

  UpdateBeginCommand();
  ZAFEngine fresh;
  AnalysisRecord freshAnalysis = analysis;
  SampleRecord freshStd;
  UpdateCalculate(fresh, f, 50, freshAnalysis, s, freshStd);
  EXPECT_TRUE(engine.ZAFState == fresh.ZAFState);
  EXPECT_TRUE(engine.Work == fresh.Work);
  EXPECT_TRUE(engine.SetUpFor == fresh.SetUpFor);
  EXPECT_EQ(engine.UsedElements, fresh.UsedElements);
  EXPECT_TRUE(stdsample == freshStd);
}

// A command that has not vouched for the standard database's state reads
// each composition afresh: another program may have changed it since the
// command before. Forsterite's iron, 7.8 % for the first command, is made
// 9.1 % in the file by a connection of its own before the second.
TEST_F(StandardKfacs, ACommandThatVouchesForNothingReadsEachCompositionAfresh) {
  UpdateBeginCommand();
  SampleRecord first;
  UpdateGetStandardComposition(50, first);
  const int fe = IPOS1(first.LastElm, "Fe", first.Symbol);
  ASSERT_GT(fe, 0);
  EXPECT_FLOAT_EQ(first.ElmPercent[fe], 7.8f);
  const int reads = UpdateArrays().CompositionCache.Reads;
  ASSERT_EQ(ExecDirect(StandardDb().StandardDataFile,
                       "UPDATE Element SET Percent = 9.1 WHERE Number = 50 AND Symbol = 'Fe'"),
            SQLITE_OK);

  UpdateBeginCommand();
  SampleRecord second;
  UpdateGetStandardComposition(50, second);
  EXPECT_EQ(UpdateArrays().CompositionCache.Reads, reads + 1) << "not read again";
  EXPECT_FLOAT_EQ(second.ElmPercent[IPOS1(second.LastElm, "Fe", second.Symbol)], 9.1f);
}

// The factors serve the next command as long as the compositions do: while
// the command vouches for the standard database's state, and not after it
// changed.
TEST_F(StandardKfacs, FactorsServeTheNextCommandWhileTheCompositionsDo) {
  const int16_t f = IndexOf(50), m = IndexOf(80);
  const auto command = [](const db::FileMark& standards) {
    UpdateBeginCommand();
    UpdateKeepCompositions(standards);
  };
  const auto calculations = [] { return UpdateArrays().CompositionCache.KfacCalculations; };
  const db::FileMark mark = db::ReadScopeMark(StandardDb().StandardDataFile);
  command(mark);
  UpdateCalculate(engine, f, 50, analysis, s, stdsample);
  UpdateCalculate(engine, m, 80, analysis, s, stdsample);
  ASSERT_EQ(calculations(), 2);
  const AnalysisRecord first = analysis;
  const SampleRecord firstStd = stdsample;

  command(mark);
  AnalysisRecord next = first;
  SampleRecord nextStd;
  UpdateCalculate(engine, m, 80, next, s, nextStd);
  EXPECT_EQ(calculations(), 2) << "the minor sodium's factors taken again";
  EXPECT_TRUE(next == first);
  EXPECT_TRUE(nextStd == firstStd);

  db::FileMark changed = mark;
  ++changed.changeCounter;  // another program committed to the database
  command(changed);
  UpdateCalculate(engine, m, 80, next, s, nextStd);
  EXPECT_EQ(calculations(), 1) << "computed again from the composition read again";
  EXPECT_TRUE(next == first);

  UpdateBeginCommand();  // a command that does not vouch for the database
  UpdateCalculate(engine, m, 80, next, s, nextStd);
  EXPECT_EQ(calculations(), 1);
  EXPECT_TRUE(next == first);
}

// Iron at 7.5 kV, an overvoltage of 1.05 over its K edge of 7.11 keV: the
// element data warn of it in the log at every calculation of a standard,
// taken again or not.
TEST_F(StandardKfacs, AWarningOfTheElementDataIsWrittenAtEveryCalculation) {
  s.KiloVoltsArray[kFe] = 7.5f;
  const auto warnings = [this] { return LogCount("Warning: Overvoltage of Fe"); };
  UpdateBeginCommand();
  ui.log.clear();
  UpdateCalculate(engine, IndexOf(50), 50, analysis, s, stdsample);
  const int once = warnings();
  ASSERT_GT(once, 0);
  for (int n = 0; n < 2; ++n) UpdateCalculate(engine, IndexOf(50), 50, analysis, s, stdsample);
  EXPECT_EQ(warnings(), 2 * once);
}

// An assigned standard must hold the element at 0.01 % or more.
struct PercentCase {
  int16_t standard;
  Flag disabled;
  bool refused;
};

void PrintTo(const PercentCase& c, std::ostream* os) {
  *os << c.standard << (IsSet(c.disabled) ? " disabled" : "");
}

class AssignedPercent : public StandardKfacs, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(AssignedPercent, RefusesAStandardBelowTheLeast) {
  s.StdAssign[kMg] = GetParam().standard;
  s.DisableQuantFlag[kMg] = GetParam().disabled;
  if (!GetParam().refused) {
    UpdateStdKfacs(engine, analysis, s, stdsample);
    return;
  }
  ExpectError([&] { UpdateStdKfacs(engine, analysis, s, stdsample); }, "UpdateStdKfacs",
              "Insufficient assigned standard percent on Mg channel  in standard  70 Trace Mg. "
              "Try assigning a different standard to sample  50 Forsterite for the analysis of Mg "
              "using the Standard Assigments button in the ANALYZE! window.",
              MsgKind::Warning);
}

INSTANTIATE_TEST_SUITE_P(Cases, AssignedPercent,
                         ::testing::Values(PercentCase{70, kFalse, true},
                                           PercentCase{71, kFalse, false},
                                           PercentCase{70, kTrue, false}),
                         NameBy([](const PercentCase& c) {
                           return std::to_string(c.standard) +
                                  (IsSet(c.disabled) ? " quantification disabled" : "");
                         }));

// The assignment refusals, each from the forsterite with one thing wrong:
// what a console shows (FILE for the run), then the advice a window adds.
struct AssignRefusal {
  const char* name;
  void (*spoil)(SampleRecord&);
  const char* text;
  const char* advice;
};

void PrintTo(const AssignRefusal& r, std::ostream* os) { *os << r.name; }

class AssignmentRefusal : public StandardKfacs,
                          public ::testing::WithParamInterface<AssignRefusal> {};

TEST_P(AssignmentRefusal, StopsTheCalculationNamingTheChannelAndWhereItWasRead) {
  GetParam().spoil(s);
  std::string text = GetParam().text;
  if (const std::size_t at = text.find("FILE"); at != std::string::npos)
    text.replace(at, 4, Services().ProbeDataFile);
  ExpectError([&] { UpdateStdKfacs(engine, analysis, s, stdsample); }, "UpdateStdKfacs",
              text + GetParam().advice, MsgKind::Warning);
  // A console shows no windows: the message says what is wrong without the
  // window's advice.
  ui.showsWindows = false;
  ExpectError([&] { UpdateStdKfacs(engine, analysis, s, stdsample); }, "UpdateStdKfacs", text,
              MsgKind::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssignmentRefusal,
    ::testing::Values(
        AssignRefusal{"no standard", [](SampleRecord& s) { s.StdAssign[kFe] = 0; },
                      "No standard assigned for Fe in sample St   50 Set   1 Forsterite.",
                      " Make sure that all elements are assigned a standard by first clicking "
                      "the Standard Assignments button in the Analyze! window and confirming the "
                      "default standard assignments.\r\n\r\nNote also, that because new "
                      "samples are created based on the last unknown sample, the samples "
                      "selected for standard assignments should generally include the last "
                      "unknown sample."},
        AssignRefusal{"primary standard not in the run",
                      [](SampleRecord& s) { s.StdAssign[kFe] = 999; },
                      "Standard number  999, the assigned standard for Fe ka of St   50 Set   1 "
                      "Forsterite (StdAssign of table Element in FILE), does not exist in this "
                      "run.",
                      " Change the standard assignment or use the Add Standards to Run menu "
                      "under the Standard menu to add the standard to the run and acquire data "
                      "for it."},
        AssignRefusal{"interference standard not in the run",
                      [](SampleRecord& s) {
                        s.IntfElement(2, kSi) = "Mg";
                        s.IntfStd(2, kSi) = 998;
                      },
                      "Standard number  998, the assigned standard for Si ka of St   50 Set   1 "
                      "Forsterite (IntfStd2 of table Element in FILE), does not exist in this "
                      "run.",
                      " Change the standard assignment or use the Add Standards to Run menu "
                      "under the Standard menu to add the standard to the run and acquire data "
                      "for it."},
        AssignRefusal{"MAN standard not in the run",
                      [](SampleRecord& s) { s.MANStdAssign(3, kMg) = 997; },
                      "MAN Standard number  997, an assigned MAN standard for Mg ka of St   50 "
                      "Set   1 Forsterite (MANStdAssign of table MAN in FILE), does not exist in "
                      "this run.",
                      " Change the MAN standard assignments under the Analytical | MAN Fits "
                      "menu, or use the Add Standards to Run menu under the Standard menu to add "
                      "the MAN standard to the run and acquire data for it."}),
    NameBy([](const AssignRefusal& r) { return std::string(r.name); }));

TEST_F(StandardKfacs, AStandardGainsTheSamplesLinesAndElements) {
  // Si on two lines, Fe measured: the standard holds Si once and no Fe.
  s.LastElm = s.LastChan = 4;
  s.Symbol[4] = "Si";
  s.Xray[4] = "kb";
  s.TakeOffArray[4] = 40;
  s.KiloVoltsArray[4] = 15;
  UpdateCalculateUpdateStandard(70, s, stdsample);
  const int16_t ka = IPOS10("Si", "ka", stdsample), kb = IPOS10("Si", "kb", stdsample);
  ASSERT_GT(ka, 0);
  ASSERT_GT(kb, 0);
  EXPECT_FLOAT_EQ(stdsample.ElmPercent[ka], 46.7f);
  EXPECT_FLOAT_EQ(stdsample.ElmPercent[kb], 46.7f) << "the same percent on the second line";
  const int16_t fe = IPOS1(stdsample.LastChan, "Fe", stdsample.Symbol);
  ASSERT_GT(fe, 0);
  EXPECT_FLOAT_EQ(stdsample.ElmPercent[fe], NotAnalyzedValue);
  EXPECT_EQ(stdsample.Xray[fe], "ka");
  // Its oxygen is not measured by the sample: part of the matrix only.
  const int16_t o = IPOS1(stdsample.LastChan, "O", stdsample.Symbol);
  ASSERT_GT(o, stdsample.LastElm);
  EXPECT_EQ(stdsample.Xray[o], "");
  EXPECT_FLOAT_EQ(stdsample.ElmPercent[o], 53.29f);
  EXPECT_EQ(stdsample.LastChan, 5) << "Mg, Si ka, Si kb, Fe analysed, O specified";
}

TEST_F(StandardKfacs, AStandardSampleGainsItsUnanalysedElementsAboveATenthOfAPercent) {
  SampleRecord minor = Corrected(4);
  UpdateStdElements(analysis, minor, stdsample);
  EXPECT_GT(IPOS1(minor.LastChan, "K", minor.Symbol), minor.LastElm) << "0.15 %";
  EXPECT_EQ(IPOS1(minor.LastChan, "Na", minor.Symbol), 0) << "0.05 %";
  const int16_t o = IPOS1(minor.LastChan, "O", minor.Symbol);
  ASSERT_GT(o, 0);
  EXPECT_EQ(minor.Xray[o], "");
  const int16_t s80 = IndexOf(80);
  EXPECT_FLOAT_EQ(analysis.StdPercents(s80, o), 53.8f);
  EXPECT_FLOAT_EQ(analysis.StdPercents(s80, 1), 46.0f);
}

TEST_F(StandardKfacs, AnOxideSampleGainsItsOxygenAndAnElementalOneDoesNot) {
  SampleRecord minor = Corrected(4);
  Flag added = kFalse;
  UpdateAddCalculatedOxygen(added, minor);
  EXPECT_FALSE(IsSet(added));
  EXPECT_EQ(minor.LastChan, 1);
  minor.OxideOrElemental = 1;
  UpdateAddCalculatedOxygen(added, minor);
  EXPECT_TRUE(IsSet(added));
  ASSERT_EQ(minor.LastChan, 2);
  EXPECT_EQ(IPOS1(2, "O", minor.Symbol), 2);
  EXPECT_EQ(minor.Xray[2], "");
}

// A record of 40 analysed channels of the elements from Z 11 on (O not
// among them), measured on their K lines.
SampleRecord FortyChannels(int16_t type, int16_t number) {
  SampleRecord full;
  InitSample(full);
  full.Type = type;
  full.Number = number;
  full.Name = "Full";
  full.TakeOff = 40;
  full.KiloVolts = 15;
  full.LastElm = full.LastChan = MAXCHAN;
  for (int c = 1; c <= MAXCHAN; ++c) {
    full.Symbol[c] = Tables().ElementSymbols[10 + c];
    full.Xray[c] = "ka";
    full.TakeOffArray[c] = 40;
    full.KiloVoltsArray[c] = 15;
  }
  return full;
}

TEST_F(StandardKfacs, ElementListsRefuseAFortyFirstChannel) {
  SampleRecord full = FortyChannels(1, 70);
  // The standard's own oxygen and the 38 elements it lacks.
  ExpectError([&] { UpdateCalculateUpdateStandard(70, full, stdsample); },
              "UpdateCalculateUpdateStandard", "Too many elements in standard number  70",
              MsgKind::Warning);
  ExpectError([&] { UpdateStdElements(analysis, full, stdsample); }, "UpdateStdElements",
              "Too many elements in standard number  70", MsgKind::Warning);
  SampleRecord oxide = FortyChannels(2, 5);
  oxide.OxideOrElemental = 1;
  Flag added = kFalse;
  ExpectError([&] { UpdateAddCalculatedOxygen(added, oxide); }, "UpdateAddCalculatedOxygen",
              "Too many elements in sample number  5", MsgKind::Warning);
}

TEST(SlotCounts, TheHighestSlotInUseOnAnyAnalysedChannel) {
  SampleRecord s;
  InitSample(s);
  s.LastElm = 2;
  s.LastChan = 3;
  EXPECT_EQ(UpdateGetMaxInterfStds(s), 0);
  EXPECT_EQ(UpdateGetMaxMANStds(s), 0);
  s.IntfStd(3, 2) = 22;
  s.IntfStd(1, 1) = 23;
  s.IntfStd(4, 3) = 24;  // a specified channel does not count
  s.MANStdAssign(7, 1) = 50;
  EXPECT_EQ(UpdateGetMaxInterfStds(s), 3);
  EXPECT_EQ(UpdateGetMaxMANStds(s), 7);
}

}  // namespace
}  // namespace orvane::test
