// What the report tests share: a hand-built standard sample of two
// analysed channels (Mg ka, Si ka) and specified oxygen, measured in two
// good lines, its analysis record, and the program state the reports read
// (run options, output switches, run standard list, line results), saved
// and restored around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "analysis/analyze_line.h"
#include "common/analysis_record.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/sample_record.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/sample_list.h"
#include "recording_ui.h"

namespace orvane::test {

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_run = RunState();
    m_log = Log();
    m_list = SampleList();
    m_version = FileInfo().ProbeDataFileVersionNumber;
    Log().LogBuffer.clear();
    Log().DebugMode = kFalse;
    Log().ExtendedFormat = kFalse;
    Analyze() = AnalyzeState{};
    RunState().UseDetailedFlag = kFalse;
    RunState().CorrectionFlag = 0;
    RunState().NominalBeam = 20;
    SampleList().NumberOfStandards = 1;
    SampleList().StandardNumbers[1] = 50;
    InitStandards(analysis);
    BuildStandard();
  }
  void TearDown() override {
    IOLogFlush();
    RunState() = m_run;
    Log() = m_log;
    SampleList() = m_list;
    FileInfo().ProbeDataFileVersionNumber = m_version;
    Analyze() = AnalyzeState{};
  }

  // Standard 50, set 1: Mg ka and Si ka against itself, O specified;
  // lines 11 and 12 good.
  void BuildStandard() {
    SampleRecord& s = sample;
    InitSample(s);
    s.Number = 50;
    s.Set = 1;
    s.Type = 1;
    s.Name = "Test Std";
    s.TakeOff = 40;
    s.KiloVolts = 15;
    s.BeamCurrent = 20;
    s.OxideOrElemental = 2;
    s.LastElm = 2;
    s.LastChan = 3;
    s.Datarows = 2;
    s.GoodDatarows = 2;
    const char* symbols[] = {"Mg", "Si", "O"};
    const char* formulas[] = {"MgO", "SiO2", "O"};
    for (int c = 1; c <= 3; ++c) {
      s.Symbol[c] = symbols[c - 1];
      s.DisplaySymbols[c] = symbols[c - 1];
      s.OxideFormulas[c] = formulas[c - 1];
      s.StdAssign[c] = c <= 2 ? 50 : 0;
    }
    s.Xray[1] = s.Xray[2] = "ka";
    s.OxygenChannel = 3;
    s.CorData.ReDim(MAXROW, MAXCHAN1);
    s.BgdData.ReDim(MAXROW, MAXCHAN1);
    for (int l = 1; l <= 2; ++l) {
      s.LineNumber[l] = static_cast<int16_t>(10 + l);
      s.LineStatus[l] = kTrue;
      s.OnBeamCount[l] = 20;
    }
    s.DateTime[1] = 46371.37569444445;  // 2026-12-15 09:01:00
    s.DateTime[2] = 46371.5625;         // 2026-12-15 13:30:00
    // Weight percents and totals.
    const float weights[2][4] = {{30.0f, 19.0f, 43.0f, 92.0f}, {31.0f, 19.5f, 43.0f, 93.5f}};
    for (int l = 1; l <= 2; ++l)
      for (int c = 1; c <= 4; ++c) analysis.LineWeights(l, c) = weights[l - 1][c - 1];
    analysis.StdPercents(1, 1) = 30.0f;
    analysis.StdPercents(1, 2) = 19.2f;
    analysis.StdPercents(1, 3) = 43.0f;
    Analyze().LineStdCounts(1, 1) = 1000;
    Analyze().LineStdCounts(2, 1) = 1002;
    Analyze().LineStdCounts(1, 2) = 500;
    Analyze().LineStdCounts(2, 2) = 500;
  }

  std::string LogText() {
    IOLogFlush();
    std::string text = ui.log;
    ui.log.clear();
    return text;
  }

  RecordingUI ui;
  SampleRecord sample;
  AnalysisRecord analysis;

 private:
  RunOptions m_run;
  LogState m_log;
  SampleListState m_list;
  float m_version = 0;
};

// The report sample with counts on three lines of both channels: 1050 cps
// on the peak for 20 s, a background of 50 cps counted 10 s on each side,
// 1000 cps net, correction factors 1.2 and standard intensities 1000, and
// k-factors 0.5 (the detection-limit and statistics reports read these).
class CountedReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    SampleRecord& s = sample;  // its count arrays dimensioned by InitSample
    for (int l = 1; l <= 3; ++l) {
      for (int c = 1; c <= 2; ++c) {
        s.OnCountTime(l, c) = 20;
        s.HiCountTime(l, c) = 10;
        s.LoCountTime(l, c) = 10;
        s.BgdData(l, c) = 50;
        s.OnCount(l, c) = 1050;
        s.CorData(l, c) = 1000;
        zafcors(l, c) = 1.2f;
        stdcounts(l, c) = 1000;
      }
    }
    analysis.StdKfacs[1] = analysis.StdKfacs[2] = 0.5f;
  }
  LineChanArray zafcors;
  LineChanArray stdcounts;
};

}  // namespace orvane::test
