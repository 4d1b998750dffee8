// The alpha-factor file: its layout, the round trip through the reader, and
// the refusal of a malformed file with its path and line, which changes
// nothing.
#include "physics/alpha_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alpha_fixture.h"
#include "expect_error.h"
#include "file_kinds.h"
#include "readable_name.h"
#include "temp_folder.h"

namespace orvane {
namespace {

using test::ExpectError;

// Fixture of the tests below: SetUp fills a sample, its analysis, the run values and the global
// alpha factors with one small data set, and Lines and WriteLines let a test look at or alter the
// file as plain lines. The numbers are binary fractions such as 1.0625 and 1234.5, exact in a
// float and short enough for the columns, so the round trip can be compared with EXPECT_EQ and no
// tolerance.
class AlphaFileTest : public test::AlphaFixture {
 protected:
  // The base SetUp comes first because it initialises the alpha-factor module; the factors set at
  // the end here would otherwise be at its mercy.
  void SetUp() override {
    AlphaFixture::SetUp();
    path = folder.Path("RUN.AFA");

    // Fe and Ni analysed on spectrometers 1 and 2, Si interfering on Fe,
    // MAN background on Ni, oxygen specified; two run standards.
    InitSample(sample);
    sample.KiloVolts = 15;
    sample.TakeOff = 52.5f;
    sample.LastElm = 2;
    sample.LastChan = 3;
    sample.OxideOrElemental = 1;
    const char* symbols[] = {"Fe", "Ni", "O"};
    const char* xrays[] = {"ka", "ka", ""};
    // The record arrays count from 1 and the two literal arrays from 0. NumOxd is one more than
    // NumCat on every channel, so that exchanging the two shows in the file.
    for (int c = 1; c <= 3; ++c) {
      sample.Symbol[c] = symbols[c - 1];
      sample.Xray[c] = xrays[c - 1];
      sample.NumCat[c] = static_cast<int16_t>(c);
      sample.NumOxd[c] = static_cast<int16_t>(c + 1);
    }
    // Only the two analysed channels get a spectrometer and a standard; oxygen, channel 3, has no
    // line. StdAssign becomes 26 and 27, the numbers listed in run.StandardNumbers below.
    for (int c = 1; c <= 2; ++c) {
      sample.Motor[c] = static_cast<int16_t>(c);
      sample.Crystal[c] = c == 1 ? "LIF" : "LIFH";
      sample.StdAssign[c] = static_cast<int16_t>(25 + c);
      analysis.StdAssignPercents[c] = 12.5f * c;
      analysis.StdAssignBetas[c] = 1.0625f * c;
      analysis.StdCounts[c] = 1234.5f * c;
      // Each cell has its own value, 21 and 22 for the first standard and 41 and 42 for the
      // second, so that swapped rows and columns cannot pass.
      for (int s = 1; s <= 2; ++s) analysis.StdPercents(s, c) = 20.0f * s + c;
      for (int k = 1; k <= 3; ++k) analysis.MANFitCoefficients(k, c) = 0.25f * k * c;
    }
    sample.IntfElement(1, 1) = "Si";
    sample.IntfStd(1, 1) = 14;
    analysis.IntfStdCounts(1, 1) = 150.5f;
    sample.BackgroundType[2] = 1;
    sample.MANAbsCorFlag[2] = kTrue;

    run.ProbeDataFile = "/data/run.MDB";
    // The inner quotes are written as they are, without escaping, so the reader must not end the
    // string at the first of them. The comma in the title likewise must not split it into two
    // items.
    run.UserName = "Ann \"the analyst\"";
    run.Title = "Garnets, day 2";
    run.NumberOfStandards = 2;
    run.StandardNumbers[1] = 26;
    run.StandardNumbers[2] = 27;

    // AlphaFactors() is shared state, not a member of the fixture, and both the writer and the
    // reader work on it. Rows are the two analysed channels, columns all three. An element on
    // itself gets 1, 0, 0; Fe in Ni gets 1.5 + 0.125 x 2 = 1.75, -0.25 and 0.0625.
    AlphaFactorState& st = AlphaFactors();
    for (int e = 1; e <= 2; ++e)
      for (int m = 1; m <= 3; ++m) {
        st.ChannelAlpha1(e, m) = e == m ? 1.0f : 1.5f + 0.125f * m;
        st.ChannelAlpha2(e, m) = e == m ? 0.0f : -0.25f * e;
        st.ChannelAlpha3(e, m) = e == m ? 0.0f : 0.0625f;
      }
  }
  // Binary mode and a split at the line feed alone leave the carriage return at the end of each
  // line, where the layout test expects it.
  std::vector<std::string> Lines() {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Adds only the line feed, since lines taken from Lines() still carry their carriage return;
  // written back unaltered they give the same bytes.
  void WriteLines(const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << "\n";
  }

  test::TempFolder folder;
  std::string path;
  SampleRecord sample;
  AFARunValues run;
};

TEST_F(AlphaFileTest, TheFileHasItsLinesInTheirColumns) {
  AFactorAFASaveFactors(path, run, analysis, sample);
  const std::vector<std::string> l = Lines();
  // 6 header lines, 2 channel blocks of 1 + 2, 1 + 3, 1 + 2, 2, 2, 1 + 2,
  // 1 + 2 and 1 + 3 x 2 lines.
  ASSERT_EQ(l.size(), 6u + 3 + 4 + 3 + 2 + 2 + 3 + 3 + 7);
  EXPECT_EQ(l[0], "\"/data/run.MDB\"\r");
  EXPECT_EQ(l[1], "\"Ann \"the analyst\"\"\r");
  // Numbers are right-aligned in eight characters and every item is followed by a tab, the last
  // one included.
  EXPECT_EQ(l[4], "      15\t    52.5\t\r");
  EXPECT_EQ(l[5], "       2\t       3\t       1\t       2\t\r");
  EXPECT_EQ(l[6],
            "        \t  \"Spec\"\t  \"Xtal\"\t  \"Std#\"\t  \"Std%\"\t  \"Beta\"\t \"Count\"\t\r");
  EXPECT_EQ(l[7],
            "\"Fe\" \"ka\"\t       1\t\"     LIF\"\t      26\t  12.500\t  1.0625\t  1234.5\t\r");
  // Oxygens stand before cations: channel 3 has NumOxd 4 and NumCat 3.
  EXPECT_EQ(l[12], "  \"O\" \"\"\t       4\t       3\t\r");
  EXPECT_EQ(l[14], "\"Fe\" \"ka\"\t\"      Si\"\t\"        \"\t\"        \"\t\"        \"\t\r");
  EXPECT_EQ(l[20], "        \t      26\t      27\t\r");
  // The decimals give way to the size of the number: 150.5 keeps three and zero gets six, both
  // filling seven characters after a blank.
  EXPECT_EQ(l[18], "\"Fe\" \"ka\"\t 150.500\t .000000\t .000000\t .000000\t\r");
  // Background type 1, then kTrue written as -1, then the fit coefficients 0.25 x k x 2 for k = 1
  // to 3.
  EXPECT_EQ(l[25], "\"Ni\" \"ka\"\t       1\t      -1\t .500000\t 1.00000\t 1.50000\t\r");
  EXPECT_EQ(l[26], "        \t    \"Fe\"\t    \"Ni\"\t     \"O\"\t\r");
  // The alpha lines are grouped by analysed channel, three for each. Ni begins at l[30], so this
  // is its second line, ChannelAlpha2: -0.25 x 2 = -.5, with 0 on Ni itself.
  EXPECT_EQ(l[31], "\"Ni\" \"ka\"\t  -.5000\t   .0000\t  -.5000\t\r");
}

TEST_F(AlphaFileTest, WhatIsReadBackIsWhatWasWritten) {
  AFactorAFASaveFactors(path, run, analysis, sample);
  const SampleRecord savedSample = sample;
  const AnalysisRecord savedAnalysis = analysis;
  const AlphaFactorState saved = AlphaFactors();

  SampleRecord s;
  InitSample(s);
  AnalysisRecord a;
  InitStandards(a);
  AFARunValues r;
  // A path unlike the one in the file, to tell a kept value from a loaded one.
  r.ProbeDataFile = "/open/other.MDB";
  // The factors just saved are still in the shared state; without clearing them the comparison
  // below would pass even if the reader loaded none.
  AlphaFactors().ChannelAlpha1.Fill(0);
  AlphaFactors().ChannelAlpha2.Fill(0);
  AlphaFactors().ChannelAlpha3.Fill(0);
  AfactorAFALoadFactors(path, r, a, s);

  EXPECT_EQ(r.ProbeDataFile, "/open/other.MDB") << "the open database stays";
  EXPECT_EQ(r.UserName, run.UserName);
  EXPECT_EQ(r.Title, run.Title);
  EXPECT_EQ(r.NumberOfStandards, 2);
  EXPECT_EQ(r.StandardNumbers, run.StandardNumbers);
  EXPECT_EQ(s.KiloVolts, 15);
  EXPECT_EQ(s.TakeOff, 52.5f);
  EXPECT_EQ(s.LastElm, 2);
  EXPECT_EQ(s.LastChan, 3);
  EXPECT_EQ(s.OxideOrElemental, 1);
  for (int c = 1; c <= 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.Symbol[c], savedSample.Symbol[c]);
    EXPECT_EQ(s.Xray[c], savedSample.Xray[c]);
    EXPECT_EQ(s.NumCat[c], savedSample.NumCat[c]);
    EXPECT_EQ(s.NumOxd[c], savedSample.NumOxd[c]);
  }
  for (int c = 1; c <= 2; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.Motor[c], savedSample.Motor[c]);
    EXPECT_EQ(s.Crystal[c], savedSample.Crystal[c]);
    EXPECT_EQ(s.StdAssign[c], savedSample.StdAssign[c]);
    EXPECT_EQ(s.BackgroundType[c], savedSample.BackgroundType[c]);
    EXPECT_EQ(s.MANAbsCorFlag[c], savedSample.MANAbsCorFlag[c]);
    EXPECT_EQ(a.StdAssignPercents[c], savedAnalysis.StdAssignPercents[c]);
    EXPECT_EQ(a.StdAssignBetas[c], savedAnalysis.StdAssignBetas[c]);
    EXPECT_EQ(a.StdCounts[c], savedAnalysis.StdCounts[c]);
    // Goes over all the interference slots, not just the one filled for Fe, so that empty slots
    // must come back empty as well.
    for (int k = 1; k <= MAXINTF; ++k) {
      EXPECT_EQ(s.IntfElement(k, c), savedSample.IntfElement(k, c));
      EXPECT_EQ(s.IntfStd(k, c), savedSample.IntfStd(k, c));
      EXPECT_EQ(a.IntfStdCounts(k, c), savedAnalysis.IntfStdCounts(k, c));
    }
    for (int n = 1; n <= 2; ++n) EXPECT_EQ(a.StdPercents(n, c), savedAnalysis.StdPercents(n, c));
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(a.MANFitCoefficients(k, c), savedAnalysis.MANFitCoefficients(k, c));
    for (int m = 1; m <= 3; ++m) {
      EXPECT_EQ(AlphaFactors().ChannelAlpha1(c, m), saved.ChannelAlpha1(c, m));
      EXPECT_EQ(AlphaFactors().ChannelAlpha2(c, m), saved.ChannelAlpha2(c, m));
      EXPECT_EQ(AlphaFactors().ChannelAlpha3(c, m), saved.ChannelAlpha3(c, m));
    }
  }

  // Saved again, the file is the same but for its date.
  std::vector<std::string> first = Lines();
  // The load kept the other database path, which would make the first line differ.
  r.ProbeDataFile = run.ProbeDataFile;
  AFactorAFASaveFactors(path, r, a, s);
  std::vector<std::string> second = Lines();
  // Blanked rather than erased, so the remaining lines still compare place by place.
  first[3] = second[3] = "";
  EXPECT_EQ(first, second);
}

TEST_F(AlphaFileTest, AMalformedFileIsRefusedWithItsLineAndChangesNothing) {
  AFactorAFASaveFactors(path, run, analysis, sample);
  const std::vector<std::string> good = Lines();
  const struct {
    const char* what;
    int line;                 // 1-based line replaced, or 0
    const char* replacement;  // nullptr: the file ends before the line
    std::string text;         // the refusal, before " in " and the path
    int named;                // the line the refusal names
  } cases[] = {
      {"too many analysed channels", 6, "41 41 1 2", "Invalid number of analyzed channels 41", 6},
      {"fewer channels than analysed ones", 6, "2 1 1 2", "Invalid number of channels 1", 6},
      {"a code that is neither oxide nor elemental", 6, "2 3 0 2",
       "Invalid oxide or elemental code 0", 6},
      {"too many standards", 6, "2 3 1 49", "Invalid number of standards 49", 6},
      {"text for a number", 8, "\"Fe\" \"ka\" 1 \"LIF\" 26 twelve 1 1", "Type mismatch", 8},
      {"an item too many", 5, "15 52.5 3", "Unexpected item", 5},
      {"an unquoted title", 3, "Garnets", "Type mismatch", 3},
      {"a channel line too short", 17, "\"Fe\" \"ka\" 0 0", "Input past end of file", 17},
      {"the file ends early", 22, nullptr, "Input past end of file", 22},
      {"something after the end", 0, "1", "Unexpected item", 34},
  };
  const SampleRecord savedSample = sample;
  const AnalysisRecord savedAnalysis = analysis;
  const AFARunValues savedRun = run;
  const AlphaFactorState saved = AlphaFactors();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the good lines again, so a file holds one fault only.
    std::vector<std::string> lines = good;
    if (c.line == 0) {
      lines.push_back(c.replacement);
    } else if (c.replacement == nullptr) {
      lines.resize(static_cast<std::size_t>(c.line - 1));
    } else {
      lines[static_cast<std::size_t>(c.line - 1)] = c.replacement;
    }
    WriteLines(lines);
    // The message has two blanks before the line number.
    ExpectError([&] { AfactorAFALoadFactors(path, run, analysis, sample); },
                "AfactorAFALoadFactors",
                c.text + " in " + path + " on line  " + std::to_string(c.named), MsgKind::Error);
    EXPECT_EQ(sample, savedSample);
    EXPECT_EQ(analysis, savedAnalysis);
    EXPECT_EQ(run.UserName, savedRun.UserName);
    EXPECT_EQ(run.StandardNumbers, savedRun.StandardNumbers);
    EXPECT_EQ(AlphaFactors().ChannelAlpha1, saved.ChannelAlpha1);
  }

  // Done last because it removes the file. With nothing opened there is no line to name, only the
  // path.
  std::filesystem::remove(path);
  ExpectError([&] { AfactorAFALoadFactors(path, run, analysis, sample); }, "AfactorAFALoadFactors",
              "File not found: " + path, MsgKind::Error);
}

TEST_F(AlphaFileTest, AFailedWriteNamesTheFileAndLeavesAnEarlierOne) {
  // The folder "gone" does not exist, so not even the temporary file can be made; the message
  // names the file asked for, not the temporary one.
  const std::string missing = folder.Path("gone/RUN.AFA");
  ExpectError([&] { AFactorAFASaveFactors(missing, run, analysis, sample); },
              "AFactorAFASaveFactors",
              "Unable to create a temporary file for " + missing + " (No such file or directory)",
              MsgKind::Error);

  AFactorAFASaveFactors(path, run, analysis, sample);
  const std::vector<std::string> before = Lines();
  sample.LastChan = 50;  // beyond the channels: the write fails before the file is replaced
  EXPECT_THROW(AFactorAFASaveFactors(path, run, analysis, sample), OrvaneError);
  // Compares every line, the date included, so the earlier file must be untouched and not merely
  // written again with equal data.
  EXPECT_EQ(Lines(), before);
}

// The alpha-factor file is written over a regular file only: each other
// kind of file of its name is refused by what it is and stays as it was.
class AlphaFileOverAName : public AlphaFileTest,
                           public ::testing::WithParamInterface<test::FileKind> {};

TEST_P(AlphaFileOverAName, IsRefusedByWhatItIsAndLeftAsItWas) {
  std::string why;
  // Some kinds cannot be made on every system or by every user; such a case is skipped with the
  // reason that make left in why.
  if (!GetParam().make(path, why)) GTEST_SKIP() << "not made here: " << why;
  // Taken after the file is made and before the save, and over the whole folder, so that a change
  // to anything beside the file shows too.
  const std::string before = test::Identity(folder.Folder());
  ExpectError([&] { AFactorAFASaveFactors(path, run, analysis, sample); },
              "AFactorAFASaveFactors",
              "Unable to write " + path + " (it is " + GetParam().said + ")", MsgKind::Error);
  EXPECT_EQ(test::Identity(folder.Folder()), before);
  EXPECT_EQ(test::ScratchLeft(folder.Folder()), "");
}

// One test for each kind, with the kind's name as suffix; GoogleTest needs these to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, AlphaFileOverAName,
                         ::testing::ValuesIn(test::NotRegularFileKinds()),
                         test::NameBy([](const test::FileKind& k) { return k.name; }));

}  // namespace
}  // namespace orvane
