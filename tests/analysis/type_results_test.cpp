// The result print-outs against texts written out by hand from the
// layout: 6-character row labels, 8-character right-aligned fields, the
// statistics of the good lines worked out on paper.
#include "analysis/type_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/detection_limits.h"
#include "common/service_settings.h"
#include "expect_error.h"
#include "readable_name.h"
#include "report_fixture.h"

namespace orvane::test {
namespace {

// One row of option codes and the complete listing they must produce. The codes are positional, in
// the order in which the loop below copies them to RunState().
struct SelectionCase {
  const char* name;
  int16_t correction, mac, alpha, preset, abs, zed, bsc, mip, phi, flu;
  const char* expected;
};

// The first three codes shape the opening section and the rest the selections after it. An alpha
// code of 2 adds the empirical factors line under method 2, but not under the calibration curve,
// whose listing ends after the absorption coefficients even though its remaining codes equal those
// of the first case.
TEST_F(ReportTest, TypeZAFSelectionsListsTheMethodInForce) {
  const SelectionCase cases[] = {
      {"phi-rho-z", 0, 1, 1, 1, 9, 4, 2, 1, 2, 1,
       "\nCorrection Method:\n"
       "ZAF or Phi-Rho-Z calculations\n"
       "LINEMU   Henke (1985) < 10KeV / CITZMU > 10KeV\n"
       "\nCurrent ZAF or Phi-Rho-Z Selection:\n"
       "Armstrong/Love Scott (default)\n"
       "\nCorrection Selections:\n"
       "Phi(pz) Absorption of Armstrong/Packwood-Brown 1981 MAS\n"
       "Stopping Power of Love-Scott\n"
       "Backscatter Coefficient of Love-Scott\n"
       "Mean Ionization of Berger-Seltzer\n"
       "Phi(pz) Equation of Love-Scott\n"
       "Reed/JTA w/ M-Line Correction and JTA Intensity Mod.\n"
       "\n"},
      // A ZAF absorption model (6 and below) has no phi equation.
      {"linear alpha factors", 2, 5, 2, 0, 4, 1, 1, 2, 7, 3,
       "\nCorrection Method:\n"
       "Linear Alpha Factors (double coefficient)\n"
       "MACJTA   Armstrong (1992)\n"
       "Empirical Alpha Factors Used\n"
       "\nCurrent ZAF or Phi-Rho-Z Selection:\n"
       "Select Individual Corrections\n"
       "\nCorrection Selections:\n"
       "Absorption of Love-Scott (1983 J. Phys. D.)\n"
       "Stopping Power of Duncumb-Reed (FRAME)\n"
       "Backscatter Coefficient of Heinrich\n"
       "Mean Ionization of Duncumb-Da Casa\n"
       "Reed/JTA w/ M-Line Correction Only\n"
       "\n"},
      {"calibration curve", 4, 3, 2, 1, 9, 4, 2, 1, 2, 1,
       "\nCorrection Method:\n"
       "Calibration Curve (multi-standard)\n"
       "MCMASTER McMaster (modified by Rivers)\n"},
      // A stored 5 is run as ZAF but named for what it is.
      {"method 5", 5, 1, 1, 1, 9, 4, 2, 1, 2, 1,
       "\nCorrection Method:\n"
       "Unknown correction method 5\n"
       "LINEMU   Henke (1985) < 10KeV / CITZMU > 10KeV\n"},
  };
  // Every option is rewritten in each round, so no case inherits a code from the one before. The
  // exact comparison also relies on LogText() returning just what was logged since it was last
  // read.
  for (const SelectionCase& c : cases) {
    RunOptions& r = RunState();
    r.CorrectionFlag = c.correction;
    r.MACTypeFlag = c.mac;
    r.EmpiricalAlphaFlag = c.alpha;
    r.IZAF = c.preset;
    r.IABS = c.abs;
    r.IZED = c.zed;
    r.IBSC = c.bsc;
    r.IMIP = c.mip;
    r.IPHI = c.phi;
    r.IFLU = c.flu;
    TypeZAFSelections();
    EXPECT_EQ(LogText(), c.expected) << c.name;
  }
}

// Oxygen is specified, not analysed, so it has a block of its own, yet its 43 counts in the sum:
// 30 + 19 + 43 = 92. %VAR compares the average with the published value, (30.5 - 30) / 30 = 1.67%
// for Mg and (19.25 - 19.2) / 19.2 = .26% for Si.
TEST_F(ReportTest, ElementalTableOfAStandard) {
  AnalyzeTypeResults(1, analysis, sample);
  EXPECT_EQ(LogText(),
            "\nResults in Elemental Weight Percents\n"
            "\nSPEC:        O\n"
            "AVER:   43.000\n"
            "SDEV:     .000\n"
            "\n"
            "ELEM:       Mg      Si   SUM  \n"
            "    11  30.000  19.000  92.000\n"
            "    12  31.000  19.500  93.500\n"
            "\nAVER:   30.500  19.250  92.750\n"
            "SDEV:     .707    .354   1.061\n"
            "%RSD:      2.3     1.8     1.1\n"
            "\nPUBL:   30.000  19.200  92.200\n"
            "%VAR:     1.67     .26\n"
            "STDS:       50      50\n"
            "STCT:   1001.0   500.0\n");
  EXPECT_TRUE(ui.boxes.empty());
}

// The modes share one set of numbers, so just the title and the column labels differ from case to
// case.
struct ConvertedCase {
  int16_t mode;
  const char* title;
  const char* labels;
};

TEST_F(ReportTest, ConvertedTablesReadTheConvertedMatrix) {
  // Columns are Mg, Si, O and the line total, with 10 + 20 + 30 = 60. The values differ from the
  // fixture's elemental weights, so a table that read those instead would fail.
  const float converted[2][4] = {{10, 20, 30, 60}, {12, 22, 30, 64}};
  for (int l = 1; l <= 2; ++l)
    for (int c = 1; c <= 4; ++c) analysis.LineConverted(l, c) = converted[l - 1][c - 1];
  // The formula basis appears in the mode 4 title; the other two modes print nothing from it.
  sample.FormulaElement = "O";
  sample.FormulaRatio = 4;
  const ConvertedCase cases[] = {
      {2, "Results in Oxide Weight Percents", "     MgO    SiO2"},
      {3, "Results in Atomic Percents", "      Mg      Si"},
      {4, "Results Based on 4 Atoms of O", "      Mg      Si"},
  };
  // The converted tables end at %RSD: the published values and standard rows of the elemental
  // table do not appear. The deviations follow from two lines each, 2 / sqrt(2) = 1.414 for Mg and
  // 4 / sqrt(2) = 2.828 for the sum.
  for (const ConvertedCase& c : cases) {
    AnalyzeTypeResults(c.mode, analysis, sample);
    EXPECT_EQ(LogText(), std::string("\n") + c.title +
                             "\n"
                             "\nSPEC:        O\n"
                             "AVER:   30.000\n"
                             "SDEV:     .000\n"
                             "\n"
                             "ELEM: " +
                             c.labels +
                             "   SUM  \n"
                             "    11  10.000  20.000  60.000\n"
                             "    12  12.000  22.000  64.000\n"
                             "\nAVER:   11.000  21.000  62.000\n"
                             "SDEV:    1.414   1.414   2.828\n"
                             "%RSD:     12.9     6.7     4.6\n")
        << "mode " << c.mode;
  }
}

// Mode 0 prints the sample header and the averages but no result table. The summary fields this
// test leaves alone, calculated and excess oxygen, come out as .000.
TEST_F(ReportTest, SampleHeaderWithDetail) {
  RunState().UseDetailedFlag = kTrue;
  // This flag is what brings in the warning about empirical mass absorption coefficients.
  RunState().UseMACFlag = kTrue;
  analysis.TotalOxygen = 43;
  analysis.TotalWeight = 92.75f;
  analysis.Zbar = 10.5f;
  analysis.AtomicWeight = 20.25f;
  AnalyzeTypeResults(0, analysis, sample);
  EXPECT_EQ(LogText(),
            "\nSt   50 Set   1 Test Std\n"
            "TakeOff =  40   KiloVolts =  15    Beam Current =  20   Beam Size =  1E-08\n"
            "Number of Data Lines:  2               Number of 'Good' Data Lines:  2\n"
            "First/Last Date-Time: 12/15/2026 09:01:00 AM to 12/15/2026 01:30:00 PM\n"
            "WARNING- Using Empirical Mass Absorption Coefficients\n"
            "\n"
            "Average Total Oxygen:       43.000     Average Total Weight%:   92.750\n"
            "Average Calculated Oxygen:    .000     Average Atomic Number:   10.500\n"
            "Average Excess Oxygen:        .000     Average Atomic Weight:   20.250\n");
}

TEST_F(ReportTest, StandardMissingFromTheRunStopsAtThePublishedRow) {
  // The sample is standard 50, so renumbering the list entry makes the lookup of its published
  // composition fail.
  SampleList().StandardNumbers[1] = 51;
  ExpectError([&] { AnalyzeTypeResults(1, analysis, sample); }, "AnalyzeTypeResults",
              "Standard weight percent data was not found", MsgKind::Warning);
  // The error comes midway through printing: rows logged before the lookup stay in the log, %RSD
  // among them, and PUBL is never reached.
  const std::string text = LogText();
  EXPECT_NE(text.find("%RSD: "), std::string::npos);
  EXPECT_EQ(text.find("PUBL: "), std::string::npos);
}

// With analysed and specified channels on one line, the separate SPEC block disappears and oxygen
// becomes a third column. Its kind reads CALC because the oxide option set here has it calculated.
TEST_F(ReportTest, SameLineTablePrintsTheKindOfEveryChannel) {
  RunState().PrintAnalyzedAndSpecifiedOnSameLineFlag = kTrue;
  sample.OxideOrElemental = 1;  // oxygen by stoichiometry
  AnalyzeTypeResults(1, analysis, sample);
  const std::string text = LogText();
  EXPECT_EQ(text.find("SPEC: "), std::string::npos);
  EXPECT_NE(text.find(" \nELEM:       Mg      Si       O\n"
                      "TYPE:     ANAL    ANAL    CALC\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ELEM:       Mg      Si       O   SUM  \n"
                      "    11  30.000  19.000  43.000  92.000\n"),
            std::string::npos)
      << text;
}

// Twenty analysed channels: blocks of 8, 8 and 4, each ending with the
// line's total; one block of 20 with the extended format.
TEST_F(ReportTest, BlocksOfEightOrOneExtendedBlock) {
  sample.LastElm = 20;
  sample.LastChan = 20;
  for (int c = 1; c <= 20; ++c) {
    sample.DisplaySymbols[c] = "E" + std::to_string(c);
    sample.StdAssign[c] = 50;
    analysis.LineWeights(1, c) = 1;
    analysis.LineWeights(2, c) = 1;
  }
  // The line total sits in the column after the last channel, so it moves to 21 when LastChan
  // becomes 20. Twenty weights of 1 make it 20.
  analysis.LineWeights(1, 21) = 20;
  analysis.LineWeights(2, 21) = 20;
  sample.Type = 2;
  // Collects the lines that begin with the prefix. The search includes the preceding newline, so a
  // match in mid-line does not count, and neither does the very first line of the text. It resumes
  // at the newline that ends the match, which lets two adjacent rows both be found; a last row
  // without a newline ends the loop.
  const auto rows = [&](const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while ((at = text.find("\n" + prefix, at)) != std::string::npos) {
      const std::size_t end = text.find('\n', at + 1);
      found.push_back(text.substr(at + 1, end - at - 1));
      at = end;
    }
    return found;
  };
  AnalyzeTypeResults(1, analysis, sample);
  std::vector<std::string> lines = rows(LogText(), "    11");
  // An assertion rather than an expectation, because the lines are indexed next.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 6u + 8 * 8 + 8);
  EXPECT_EQ(lines[1].size(), 6u + 8 * 8 + 8);
  EXPECT_EQ(lines[2].size(), 6u + 4 * 8 + 8);
  // The four-channel block also closes with the total of all twenty channels, 20, not with its own
  // 4.
  EXPECT_EQ(lines[2].substr(lines[2].size() - 8), "  20.000");

  Log().ExtendedFormat = kTrue;
  AnalyzeTypeResults(1, analysis, sample);
  lines = rows(LogText(), "    11");
  ASSERT_EQ(lines.size(), 1u);
  // One row of 6 + 160 + 8 = 174 characters replaces three that are at most 78 wide.
  EXPECT_EQ(lines[0].size(), 6u + 20 * 8 + 8);
}

// The setter is a plain function pointer, so the lambdas in the table cannot capture anything;
// whatever they change must come in through the two arguments.
struct WarningCase {
  const char* name;
  void (*set)(RunOptions&, SampleRecord&);
  const char* line;
};

// Comparing the whole log checks two things at once: the expected warning is printed, and the
// options left as the fixture has them add no other.
TEST_F(ReportTest, WarningsNameWhatIsSwitchedOff) {
  const WarningCase cases[] = {
      {"dead time", [](RunOptions& r, SampleRecord&) { r.UseDeadtimeCorrectionFlag = kFalse; },
       "WARNING- Deadtime Correction is disabled\n"},
      {"nominal beam", [](RunOptions& r, SampleRecord&) { r.NominalBeam = 0; },
       "WARNING- Beam Drift Correction is disabled (nominal beam is zero)\n"},
      {"exponential background",
       [](RunOptions&, SampleRecord& s) { s.ElmOffPeakCorrectionType[2] = 4; },
       "WARNING- Using Exponential Off-Peak correction for Si ka\n"},
      {"MAN without assignments",
       [](RunOptions&, SampleRecord& s) {
         // Two warnings come from this one case: with channel 1 on a MAN background, the lacking
         // assignment and the lacking count data are reported separately.
         s.BackgroundType[1] = 1;
         s.MANStdAssign(16, 1) = 0;
       },
       "WARNING- No MAN Background Assignments for Mg ka\n"
       "WARNING- No MAN Background Count Data Calculated for Mg ka\n"},
      {"specified area-peak factors",
       [](RunOptions& r, SampleRecord&) {
         r.UseAPFFlag = kTrue;
         r.UseAPFOption = 1;
       },
       "WARNING- Using Specified Area Peak Factor Corrections\n"},
      {"polynomial alpha factors", [](RunOptions& r, SampleRecord&) { r.CorrectionFlag = 3; },
       "WARNING- Using Polynomial Alpha-Factor Matrix Corrections\n"},
      {"quantification disabled", [](RunOptions&, SampleRecord& s) { s.DisableQuantFlag[2] = 1; },
       "WARNING- Quantitation is Disabled For Si ka\n"},
  };
  for (const WarningCase& c : cases) {
    // Each case works on a copy of the sample and on run options that are put back afterwards, so
    // its change cannot show up as a warning in the next case.
    RunOptions saved = RunState();
    SampleRecord s = sample;
    c.set(RunState(), s);
    TypeWarnings(s);
    EXPECT_EQ(LogText(), c.line) << c.name;
    RunState() = saved;
  }
}

TEST_F(ReportTest, SampleFlagsStateTheCalculationOptions) {
  // Copied before the options are set, so the second call can show that the lines come from those
  // options.
  const SampleRecord plain = sample;
  sample.Type = 2;
  sample.DifferenceElementFlag = kTrue;
  // Symbols are stored in lower case here and printed capitalised, as Fe and Si.
  sample.DifferenceElement = "fe";
  sample.StoichiometryElementFlag = kTrue;
  sample.StoichiometryElement = "si";
  sample.StoichiometryRatio = 0.5f;
  TypeSampleFlags(analysis, sample);
  EXPECT_EQ(LogText(),
            "\n"
            "Element Fe is Calculated by Difference from 100%\n"
            "Element Si is Calculated  .5 Atoms Relative To 1.0 Atom of Oxygen\n");
  // An elemental standard with no such options prints nothing.
  TypeSampleFlags(analysis, plain);
  EXPECT_EQ(LogText(), "");
}

// Detailed output adds rows to the plain table. SERR is the deviation over the root of two lines,
// .707 / sqrt(2) = .500, and DIFF is the average less the published value, 30.5 - 30 = .500. The
// factor rows below are averages over the lines.
TEST_F(ReportTest, DetailedElementalTableUnderTheMatrixCorrection) {
  RunState().UseDetailedFlag = kTrue;
  AnalyzeState& z = Analyze();
  analysis.StdKfacs[1] = 0.25f;
  analysis.StdKfacs[2] = 0.15f;
  for (int l = 1; l <= 2; ++l) {
    sample.OnCountTime(l, 1) = 10;
    sample.OnCountTime(l, 2) = 20;
    sample.CorData(l, 1) = 1000;
    sample.CorData(l, 2) = 400;
    sample.BgdData(l, 1) = 50;
    sample.BgdData(l, 2) = 20;
    // Just this Mg factor varies between lines, so UNKF shows the averaging: (.25 + .26) / 2 =
    // .2550.
    z.LineUnkKfacs(l, 1) = l == 1 ? 0.25f : 0.26f;
    z.LineUnkKfacs(l, 2) = 0.16f;
    z.LineZAFCors(l, 1) = 1.2f;
    z.LineZAFCors(l, 2) = 1.1f;
    z.LineKraws(l, 1) = 0.999f;
    z.LineKraws(l, 2) = 0.8f;
    // The ratio is stored directly, but agrees with the counts above: (1000 + 50) / 50 and (400 +
    // 20) / 20 are both 21.
    z.LinePeakToBackgrounds(l, 1) = z.LinePeakToBackgrounds(l, 2) = 21;
  }
  AnalyzeTypeResults(1, analysis, sample);
  EXPECT_EQ(LogText(),
            "\nResults in Elemental Weight Percents\n"
            "\nSPEC:        O\n"
            "TYPE:     SPEC\n"
            "\nAVER:   43.000\n"
            "SDEV:     .000\n"
            " \n"
            "ELEM:       Mg      Si\n"
            "BGDS:      LIN     LIN\n"
            "TIME:    10.00   20.00\n"
            "\n"
            "ELEM:       Mg      Si   SUM  \n"
            "    11  30.000  19.000  92.000\n"
            "    12  31.000  19.500  93.500\n"
            "\nAVER:   30.500  19.250  92.750\n"
            "SDEV:     .707    .354   1.061\n"
            "SERR:     .500    .250    .750\n"
            "%RSD:      2.3     1.8     1.1\n"
            "\nPUBL:   30.000  19.200  92.200\n"
            "%VAR:     1.67     .26\n"
            "DIFF:     .500    .050\n"
            "STDS:       50      50\n"
            "\nSTKF:    .2500   .1500\n"
            "STCT:   1001.0   500.0\n"
            "\nUNKF:    .2550   .1600\n"
            "UNCT:   1000.0   400.0\n"
            "UNBG:     50.0    20.0\n"
            "\nZCOR:   1.2000  1.1000\n"
            "KRAW:    .9990   .8000\n"
            "PKBG:    21.00   21.00\n");
}

// Atomic weights Mg 24.305, Si 28.086, O 15.999.
class ConvertWeightTest : public ReportTest {
 protected:
  // The base SetUp runs first, so that the weights are added to the sample it has prepared.
  void SetUp() override {
    ReportTest::SetUp();
    sample.AtomicWeights[1] = 24.305f;
    sample.AtomicWeights[2] = 28.086f;
    sample.AtomicWeights[3] = 15.999f;
  }
};

// Weights become atoms by division: 30 / 24.305 = 1.2343 Mg, 19 / 28.086 = .6765 Si and 43 /
// 15.999 = 2.6877 O, together 4.5985. Mode 3 scales by that sum, giving 26.84 for Mg. Mode 4
// scales oxygen to 4, a factor of 1.4883, giving 1.8370. In mode 5 oxygen has no counts and stays
// 0. The fourth column is the sum of the first three.
TEST_F(ConvertWeightTest, AtomicFormulaAndKratioBases) {
  struct Case {
    int16_t mode;
    float line1[4];
  };
  const Case cases[] = {
      {3, {26.84181f, 14.71126f, 58.44693f, 100.0f}},
      {4, {1.83700f, 1.00681f, 4.0f, 6.84381f}},
      // Corrected counts over the standard's: 1000 / 1000 and 400 / 500.
      {5, {1.0f, 0.8f, 0.0f, 1.8f}},
  };
  sample.FormulaElement = "O";
  sample.FormulaRatio = 4;
  sample.CorData(1, 1) = 1000;
  sample.CorData(1, 2) = 400;
  Analyze().LineStdCounts(1, 2) = 500;
  for (const Case& c : cases) {
    ConvertWeight(c.mode, 0, analysis, sample);
    for (int ch = 1; ch <= 4; ++ch)
      EXPECT_NEAR(analysis.LineConverted(1, ch), c.line1[ch - 1], 2e-5 * 100)
          << "mode " << c.mode << " channel " << ch;
  }
}

// Too few atoms on line 12 (the fixture's second line) for atomic percents
// (mode 3) or for a formula on oxygen (mode 4): a message that closes
// itself after 30 seconds, so that an unattended analysis goes on, and the
// line flagged.
TEST_F(ConvertWeightTest, TooFewAtomsShowASelfClosingMessageAndFlagTheLine) {
  const std::string wait =
      "\r\n\r\nThis message will be displayed for 30 seconds, following that the point will be "
      "flagged and ignored and the remaining data will be analyzed as usual.";
  struct Case {
    int16_t mode;
    float weights[3];  // Mg, Si, O on line 12
    std::string text;
  };
  // Standard 50 of set 1: its number right-aligned in 4, its set in 3.
  const std::string label = "St   50 Set   1 Test Std";
  // The cases fail for different reasons. In the first, all three elements are nearly absent, so
  // the atom total is too small. In the second, Mg and Si supply plenty of atoms, but the formula
  // is scaled to oxygen, of which there are only about 0.0001 / 15.999 = 6e-6.
  const Case cases[] = {
      {3,
       {0.0001f, 0.0001f, 0.0001f},
       "There is an insufficient total number of atoms (usually caused by low totals) to "
       "calculate atomic ratios for sample " +
           label +
           ". Please delete the data point (line 12) or remove the atomic percent or formula "
           "calculation." +
           wait},
      {4,
       {30.0f, 20.0f, 0.0001f},
       "There is an insufficient concentration of the formula basis element O (usually caused by "
       "a very low concentration of the element), to calculate a formula for sample " +
           label + ". Please delete the data point (line 12) or change the formula basis element." +
           wait},
  };
  sample.FormulaElement = "O";
  sample.FormulaRatio = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sample.LineStatus[2] = kTrue;
    sample.GoodDatarows = 2;
    // Emptied so that the check for exactly one box counts this case alone.
    ui.timedBoxes.clear();
    for (int ch = 1; ch <= 3; ++ch) analysis.LineWeights(2, ch) = c.weights[ch - 1];
    ConvertWeight(c.mode, 0, analysis, sample);
    EXPECT_EQ(sample.LineStatus[2], 0);
    // Flagging must change the status and the count together; averages over good lines depend on
    // the two agreeing.
    EXPECT_EQ(sample.GoodDatarows, 1);
    EXPECT_EQ(analysis.LineConverted(2, 1), 0.0f);
    EXPECT_TRUE(ui.boxes.empty()) << "an ordinary box would wait for the user";
    // Guards the indexing below. A failure here leaves the whole test, so the remaining case would
    // not run.
    ASSERT_EQ(ui.timedBoxes.size(), 1u);
    EXPECT_EQ(ui.timedBoxes[0].box.title, "ConvertWeight");
    EXPECT_EQ(ui.timedBoxes[0].box.text, c.text);
    EXPECT_EQ(ui.timedBoxes[0].seconds, 30.0);
    // Line 11 is converted as usual.
    EXPECT_GT(analysis.LineConverted(1, 1), 0.0f);
  }
}

// The end members are taken from the converted matrix, columns 1 and 2, which the test fills
// itself instead of calling the conversion. The statistics follow the usual pattern: 90 and 88
// average to 89.0 with a deviation of 2 / sqrt(2) = 1.4.
TEST_F(ReportTest, OlivineEndMembers) {
  sample.MineralFlag = 1;
  analysis.LineConverted(1, 1) = 90;
  analysis.LineConverted(1, 2) = 10;
  analysis.LineConverted(2, 1) = 88;
  analysis.LineConverted(2, 2) = 12;
  TypeMinerals(analysis, sample);
  EXPECT_EQ(LogText(),
            "\nOlivine Mineral End-Member Calculations\n"
            "\n            Fo      Fa\n"
            "    11    90.0    10.0\n"
            "    12    88.0    12.0\n"
            "\nAVER:     89.0    11.0\n"
            "SDEV:      1.4     1.4\n");
}

// The text is returned, not logged, and its lines end in a carriage return and newline, unlike the
// log's. Mode 1 labels rows with the symbol, mode 0 adds the X-ray line, left blank for oxygen,
// and widens the sum label to keep the column aligned.
TEST_F(ReportTest, CompositionText) {
  sample.ElmPercent[1] = 30;
  sample.ElmPercent[2] = 19.2f;
  sample.ElmPercent[3] = 43;
  EXPECT_EQ(TypeWeight(1, sample),
            "Test Std\r\n"
            "Mg =    30.00\r\n"
            "Si =    19.20\r\n"
            " O =    43.00\r\n"
            "sum:    92.20\r\n\r\n");
  EXPECT_EQ(TypeWeight(0, sample),
            "Test Std\r\n"
            "Mg ka =    30.00\r\n"
            "Si ka =    19.20\r\n"
            " O    =    43.00\r\n"
            "sum:       92.20\r\n\r\n");
}

TEST_F(ReportTest, LastAnalysisParameters) {
  analysis.WtPercents[1] = 30.5f;
  analysis.WtPercents[2] = 19.25f;
  analysis.WtPercents[3] = 43;
  analysis.StdCounts[1] = 1001;
  analysis.StdCounts[2] = 500;
  analysis.UnkKfacs[1] = 0.255f;
  analysis.UnkKfacs[2] = 0.16f;
  analysis.StdKfacs[1] = 0.25f;
  analysis.StdKfacs[2] = 0.15f;
  TypeAnalysis(analysis, sample);
  EXPECT_EQ(LogText(),
            "\nLast Analysis Parameters...\n"
            "ELEM:       Mg      Si       O\n"
            "XRAY:       ka      ka        \n"
            "ELWT:   30.500  19.250  43.000\n"
            "STDS:       50      50\n"
            "\n"
            "STCT:  1001.00 500.000\n"
            "UNKR:    .2550   .1600\n"
            "STKR:    .2500   .1500\n");
}

// Codes 1 and 3 both print a name starting with Reed/JTA, so its absence shows that code 9 does
// not fall back to one of them.
TEST_F(ReportTest, AnUnknownSelectionCodeIsNamedAsSuch) {
  RunState().IFLU = 9;
  TypeZAFSelections();
  const std::string text = LogText();
  EXPECT_NE(text.find("\nUnknown selection"), std::string::npos) << text;
  EXPECT_EQ(text.find("Reed/JTA"), std::string::npos);
}

TEST_F(ReportTest, ConditionsOfEveryChannel) {
  const float take[2] = {40, 40}, kilo[2] = {15, 20}, curr[2] = {20, 30}, size[2] = {0, 5};
  for (int c = 1; c <= 2; ++c) {
    sample.TakeOffArray[c] = take[c - 1];
    sample.KiloVoltsArray[c] = kilo[c - 1];
    sample.BeamCurrentArray[c] = curr[c - 1];
    sample.BeamSizeArray[c] = size[c - 1];
  }
  // Mode 0 heads the columns with element and X-ray line, mode 1 with the element alone.
  TypeCombined(0, sample);
  EXPECT_EQ(LogText(),
            "ELEM:    Mg ka   Si ka\n"
            "TAKE:     40.0    40.0\n"
            "KILO:     15.0    20.0\n"
            "CURR:     20.0    30.0\n"
            "SIZE:       .0     5.0\n");
  // A column condition on one channel adds its method and string.
  sample.ColumnConditionMethodArray[2] = 1;
  sample.ColumnConditionStringArray[2] = "LONGSTRING123";
  TypeCombined(1, sample);
  const std::string text = LogText();
  EXPECT_NE(text.find("ELEM:       Mg      Si\n"), std::string::npos) << text;
  EXPECT_NE(text.find("SIZE:       .0     5.0\n"
                      "METH:        0       1\n"
                      "STRI:         LONGSTRI\n"),
            std::string::npos)
      << text;
}

TEST_F(ReportTest, ProgramAndFileInformation) {
  // The path and file information are shared state, so they are saved here and restored right
  // after the text is taken, ahead of the assertion that can leave the test early.
  const std::string path = Services().ProbeDataFile;
  const FileInfoState file = FileInfo();
  Services().ProbeDataFile = "/data/run.MDB";
  FileInfo().FileType = "PROBE";
  FileInfo().ProbeDataFileVersionNumber = 6.09f;
  FileInfo().UserName = "Analyst";
  FileInfo().Description = "Olivine run";
  TypeInfo();
  std::string text = LogText();
  Services().ProbeDataFile = path;
  FileInfo() = file;
  const std::size_t date = text.find("Current Date and Time: ");
  // Without the date line, the erase below would start past the end of the string and throw.
  ASSERT_NE(date, std::string::npos);
  // The current time differs on every run, so that line is cut out together with its newline
  // before the exact comparison.
  text.erase(date, text.find('\n', date) - date + 1);
  EXPECT_EQ(text,
            "\nZelvora Microanalysis\n"
            "Database File: /data/run.MDB\n"
            "Database File Type: PROBE\n"
            "DataFile Version Number:  6.09\n"
            "Program Version Number:  6.09\n"
            "Database File User Name: Analyst\n"
            "Database File Description: Olivine run\n"
            "Nominal Beam:  20 (nA)\n");
}

TEST_F(ReportTest, SummaryValuesAreAveragedOverTheGoodLines) {
  // The row count has to cover the third line; otherwise it would be skipped for being out of
  // range and not for being deleted.
  sample.Datarows = 3;
  sample.LineStatus[3] = 0;  // deleted: not averaged
  AnalyzeState& z = Analyze();
  // The 10 of the deleted line would pull the mean down to 65.17; the good lines give (92 + 93.5)
  // / 2 = 92.75.
  const float totals[3] = {92, 93.5f, 10};
  for (int l = 1; l <= 3; ++l) {
    z.LineTotalWeights[l] = totals[l - 1];
    z.LineZbars[l] = 10.0f + l;
    z.LineZAFIters[l] = static_cast<float>(l + 1);
  }
  // Set beforehand because the averaging has no line values for it here and must not reset it.
  analysis.FeCharge = 2;
  AnalyzeCalculateAverages(analysis, sample);
  EXPECT_FLOAT_EQ(analysis.TotalWeight, 92.75f);
  EXPECT_FLOAT_EQ(analysis.Zbar, 11.5f);
  EXPECT_FLOAT_EQ(analysis.ZAFIter, 2.5f);
  EXPECT_FLOAT_EQ(analysis.FeCharge, 2);  // left as it was
}

// The rows of the standards and correction factors that each stored
// correction method prints, by the row table of the result layout: the
// ZAF or phi-rho-z method (0, and 5, which is run as 0) its k-factors and
// factors, the alpha-factor methods (1 to 3) their betas, the calibration
// curve (4) its fit. Detailed output, interference corrections on.
struct MethodRowsCase {
  const char* name;
  int16_t stored;
  std::vector<std::string> resultRows;        // after the published rows
  std::vector<std::string> lastAnalysisRows;  // after "STCT"
};
// GoogleTest finds this overload by argument type and uses it to describe the parameter in failure
// messages, in place of a dump of its bytes.
void PrintTo(const MethodRowsCase& c, std::ostream* os) {
  *os << c.name << " (stored " << c.stored << ")";
}

const std::vector<std::string> kZAFRows = {"STDS", "STKF", "STCT", "UNKF", "UNCT",
                                           "UNBG", "ZCOR", "KRAW", "PKBG", "INT%"};
// Compared with the list above, the betas STBE and UNBE take the place of STKF and UNKF, and ZCOR
// and KRAW are gone.
const std::vector<std::string> kAlphaRows = {"STDS", "STBE", "STCT", "UNBE",
                                             "UNCT", "UNBG", "PKBG", "INT%"};
// The table copies the two lists while it is initialised, so they have to be defined above it in
// the same source file.
const MethodRowsCase kMethodRows[] = {
    {"ZAF or phi-rho-z", 0, kZAFRows, {"UNKR", "STKR"}},
    {"constant alpha factors", 1, kAlphaRows, {"UNBE", "STBE"}},
    {"linear alpha factors", 2, kAlphaRows, {"UNBE", "STBE"}},
    {"polynomial alpha factors", 3, kAlphaRows, {"UNBE", "STBE"}},
    {"calibration curve", 4, {"UNCT", "UNBG", "PKBG", "FIT1", "FIT2", "FIT3", "DEV"}, {}},
    {"unknown method 5 run as ZAF", 5, kZAFRows, {"UNKR", "STKR"}},
};

// The labels of the rows after the last row labelled after (the text up
// to the colon of each row that has one within its first six characters).
std::vector<std::string> LabelsAfter(const std::string& text, const std::string& after) {
  std::vector<std::string> labels;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t colon = line.find(':');
    // An empty line has no colon, so the first test stops it before line[0] is looked at. The
    // limit of 5 passes over text with a later colon, such as the date line of a header.
    if (colon == std::string::npos || colon > 5 || line[0] == ' ') continue;
    std::string label = line.substr(0, colon);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    // Clearing at every match means the last occurrence counts. If the label never occurs, all
    // labels are returned, so a missing marker row fails the comparison instead of passing as an
    // empty list.
    if (label == after)
      labels.clear();
    else
      labels.push_back(label);
  }
  return labels;
}

// Joins the report fixture with a parameter, so both tests below run once for each row of
// kMethodRows.
class MethodRows : public ReportTest, public ::testing::WithParamInterface<MethodRowsCase> {};

TEST_P(MethodRows, ResultTablePrintsTheRowsOfTheMethodRun) {
  RunState().UseDetailedFlag = kTrue;
  // INT%, the last row expected of the ZAF and alpha-factor methods, depends on this flag.
  RunState().UseInterfFlag = kTrue;
  RunState().CorrectionFlag = GetParam().stored;
  AnalyzeTypeResults(1, analysis, sample);
  const std::string text = LogText();
  EXPECT_EQ(LabelsAfter(text, "DIFF"), GetParam().resultRows) << text;
}

TEST_P(MethodRows, LastAnalysisParametersListTheFactorsOfTheMethodRun) {
  RunState().CorrectionFlag = GetParam().stored;
  TypeAnalysis(analysis, sample);
  const std::string text = LogText();
  // For the calibration curve the expected list is empty, which holds only if STCT is printed and
  // is the last labelled row.
  EXPECT_EQ(LabelsAfter(text, "STCT"), GetParam().lastAnalysisRows) << text;
}

// The name field becomes part of the test name, and GoogleTest requires those to be unique, so a
// new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Methods, MethodRows, ::testing::ValuesIn(kMethodRows),
                         NameBy([](const MethodRowsCase& c) { return std::string(c.name); }));

TEST_F(ReportTest, FactorKindsReadTheirLineResults) {
  AnalyzeState& z = Analyze();
  z.LineKraws(2, 1) = 1;
  z.LineUnkKfacs(2, 1) = 2;
  z.LineAtomicNumberFactors(2, 1) = 3;
  z.LineAbsorptionFactors(2, 1) = 4;
  z.LineFluorescenceFactors(2, 1) = 5;
  z.LineZAFCors(2, 1) = 6;
  for (int16_t kind = 1; kind <= 6; ++kind) {
    float value = 0;
    AnalyzeReturnAnalysisFactors2(kind, value, 1, 2);
    EXPECT_EQ(value, static_cast<float>(kind)) << kind;
    // A fresh array in each round, so a value from the previous kind cannot pass the check.
    LineChanArray copy;
    AnalyzeReturnAnalysisFactors(kind, copy, sample);
    EXPECT_EQ(copy(2, 1), static_cast<float>(kind)) << kind;
  }
}

}  // namespace
}  // namespace orvane::test
