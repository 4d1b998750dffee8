/*
 * Checks the searches that turn an element, line, spectrometer and crystal into a channel number,
 * and the builders of a sample's label and description. The search tests share one fixture, whose
 * duplicate, disabled, specified and out-of-range channels make similar searches give different
 * answers. Expected numbers are positions in that fixture, so reordering its rows changes them. A
 * result of 0 means no match, while a channel past the record's arrays must raise an error. The
 * text tests compare whole strings, blanks and line breaks included.
 */
#include "common/sample_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "common/error.h"

namespace orvane {
namespace {

struct Channel {
  const char* symbol;
  const char* xray;
  int16_t motor;
  const char* crystal;
  Flag disableQuant;
};

// Four analysed channels (Si on two spectrometers, Fe twice on one, the
// second time with other letter case and blanks), one specified oxygen,
// then Mg on a channel beyond LastChan that no search may see.
const Channel kChannels[] = {
    {"Si", "ka", 1, "TAP", kTrue},       // 1: quantification disabled
    {"Fe", "ka", 2, "LIF", kFalse},      // 2
    {"Si", "ka", 3, "TAP", kFalse},      // 3
    {" fe ", "KA ", 2, " lif", kFalse},  // 4: duplicate of 2
    {"O", "", 0, "", kFalse},            // 5: specified
    {"Mg", "ka", 1, "TAP", kFalse},      // 6: beyond LastChan
};

// Builds a fresh record on every call, owned by the caller, so a test can alter its copy without
// affecting another.
std::unique_ptr<SampleRecord> Olivine() {
  auto s = std::make_unique<SampleRecord>();
  int c = 0;
  for (const auto& ch : kChannels) {
    // Raised before use because channels count from 1: the first row lands in index 1, and index 0
    // keeps its constructed value.
    ++c;
    s->Symbol[c] = ch.symbol;
    s->Xray[c] = ch.xray;
    s->Motor[c] = ch.motor;
    s->Crystal[c] = ch.crystal;
    s->DisableQuantFlag[c] = ch.disableQuant;
  }
  // Channels 1 to 4 count as analysed and 5 as specified. Row 6 is stored but lies outside both
  // limits; with LastChan at 6, IPOS9 and IPOS10 would find Mg.
  s->LastElm = 4;
  s->LastChan = 5;
  return s;
}

struct LineCase {
  int from;  // start (IPOS7) or j (IPOS8)
  const char* symbol;
  const char* xray;
  int16_t expected;
};

// The start channel is itself examined, and LastElm ends the scan. From 1, Fe stops at channel 2;
// from 3 it reaches 4, which matches once blanks and case are ignored; from 5 nothing is left to
// examine.
TEST(IPOS7, FindsTheFirstAnalysedChannelFromStart) {
  const auto s = Olivine();
  const LineCase cases[] = {
      {1, "Fe", "ka", 2}, {3, "Fe", "ka", 4},  // the later duplicate
      {5, "Fe", "ka", 0}, {1, " si ", "KA", 1},
      {2, "SI", "ka", 3}, {1, "O", "", 0},  // specified channels are not analysed
      {1, "Mg", "ka", 0},                   // beyond LastElm
      {1, "Fe", "kb", 0}, {1, "", "", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IPOS7(c.from, c.symbol, c.xray, *s), c.expected) << c.from << " " << c.symbol;
}

// Channel j is an exclusive upper bound, and neither LastElm nor LastChan limits the scan. With j
// 4, Fe is found at 2; with j 2 only channel 1 is examined, which is Si, so the answer is 0.
TEST(IPOS8, FindsOnlyAnEarlierDuplicateOfChannelJ) {
  const auto s = Olivine();
  const LineCase cases[] = {
      {1, "Si", "ka", 0},                      // j 1 has no earlier channel
      {1, "", "", 0},     {2, "Fe", "ka", 0},  // j itself is never examined
      {4, "Fe", "ka", 2}, {3, "si", "Ka", 1},  {6, "O", "", 5},
      {5, "O", "", 0},    {40, "Mg", "ka", 6},  // the search ignores LastChan
  };
  for (const auto& c : cases)
    EXPECT_EQ(IPOS8(c.from, c.symbol, c.xray, *s), c.expected) << c.from << " " << c.symbol;
}

// No line is passed, so the element alone selects. Si skips disabled channel 1 and gives 3, and
// oxygen at 5 shows that the scan goes past LastElm.
TEST(IPOS9, SkipsChannelsWhoseQuantificationIsDisabled) {
  const auto s = Olivine();
  const struct {
    const char* symbol;
    int16_t expected;
  } cases[] = {{"Si", 3}, {" si", 3}, {"FE", 2}, {"o ", 5}, {"Mg", 0}, {"Al", 0}};
  for (const auto& c : cases) EXPECT_EQ(IPOS9(c.symbol, *s), c.expected) << c.symbol;
}

// An empty line is no wildcard: Si without a line gives 0, while oxygen matches because its own
// stored line is empty.
TEST(IPOS10, FindsAnyChannelUpToLastChan) {
  const auto s = Olivine();
  const struct {
    const char* symbol;
    const char* xray;
    int16_t expected;
  } cases[] = {
      {"Si", "ka", 1},  // disabled quantification does not matter here
      {" FE", "ka ", 2}, {"O", "", 5},    {"o", " ", 5},
      {"Mg", "ka", 0},   {"Fe", "la", 0}, {"Si", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IPOS10(c.symbol, c.xray, *s), c.expected) << c.symbol;
}

// The channel's properties are read from a and looked up in b. Channel 4 of a gives 2 because the
// earlier duplicate in b wins. Channels 0 and -2 give 0, not the subscript error raised above
// MAXCHAN.
TEST(IPOS5, MatchesElementLineSpectrometerAndCrystalOverAnalysedOrAllChannels) {
  const auto a = Olivine();
  const auto b = Olivine();
  const struct {
    int mode;
    int chan;  // channel of a
    int16_t expected;
  } cases[] = {
      {0, 1, 1}, {0, 3, 3},   // Si on spectrometer 3 is not Si on 1
      {0, 4, 2}, {0, 2, 2},   // blanks and letter case do not matter
      {0, 5, 0},              // the specified oxygen: analysed channels only
      {1, 5, 5}, {-1, 5, 5},  // any non-zero mode covers all channels
      {0, 6, 0}, {1, 6, 0},   // Mg lies beyond b's LastChan
      {0, 0, 0}, {1, -2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IPOS5(c.mode, c.chan, *a, *b), c.expected) << c.mode << " " << c.chan;
}

TEST(IPOS5, ACrystalOrSpectrometerMismatchIsNoMatch) {
  const auto a = Olivine();
  auto b = Olivine();
  // Both Fe channels of b have to change, since 4 duplicates 2 and would otherwise still match.
  b->Crystal[2] = "LIFH";
  b->Crystal[4] = "LIFH";
  EXPECT_EQ(IPOS5(0, 2, *a, *b), 0);
  // Now channel 2 fails on its crystal alone and channel 4 on its spectrometer alone.
  b->Crystal[4] = "LIF";
  b->Motor[4] = 5;
  EXPECT_EQ(IPOS5(0, 2, *a, *b), 0);
}

// A channel outside 1..MAXCHAN is reported under the search's name, not
// taken for "absent".
void ExpectSubscriptError(const char* search, const std::function<int16_t()>& call) {
  try {
    // Returning at all is a failure, even with 0, which would pass for an absent channel.
    const int16_t found = call();
    ADD_FAILURE() << search << " gave " << found;
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), search);
    EXPECT_EQ(e.Text(), "Subscript out of range");
  }
}

TEST(SampleSearches, AChannelBeyondTheRecordIsASubscriptErrorNamedAfterTheSearch) {
  const auto good = Olivine();
  auto s = Olivine();
  // Both limits exceed the arrays, and Al is in no channel, so a scan cannot stop early at a match
  // before the first bad subscript.
  s->LastElm = MAXCHAN + 5;
  s->LastChan = MAXCHAN + 5;
  ExpectSubscriptError("IPOS7", [&] { return IPOS7(1, "Al", "ka", *s); });
  ExpectSubscriptError("IPOS9", [&] { return IPOS9("Al", *s); });
  ExpectSubscriptError("IPOS10", [&] { return IPOS10("Al", "ka", *s); });
  ExpectSubscriptError("IPOS8", [&] { return IPOS8(MAXCHAN + 3, "Al", "ka", *s); });
  ExpectSubscriptError("IPOS5", [&] { return IPOS5(1, MAXCHAN + 1, *good, *good); });
  ExpectSubscriptError("IPOS6", [&] { return IPOS6(MAXCHAN + 1, *good, ChannelTable{}); });
  // A match before the bad channels is still found.
  EXPECT_EQ(IPOS5(1, 1, *good, *s), 1);
}

TEST(IPOS6, FindsTheChannelInASeparateChannelTable) {
  const auto s = Olivine();
  ChannelTable table;
  table.Symbols[7] = "SI";
  table.Xrays[7] = "Ka";
  table.Motors[7] = 3;
  table.Crystals[7] = "tap ";
  table.Symbols[9] = "Si";
  table.Xrays[9] = "ka";
  table.Motors[9] = 3;
  table.Crystals[9] = "TAP";
  EXPECT_EQ(IPOS6(3, *s, table), 7);  // the first of two equal entries
  EXPECT_EQ(IPOS6(1, *s, table), 0);  // spectrometer 1 is not in the table
  EXPECT_EQ(IPOS6(0, *s, table), 0);
}

// Sets only what the label needs; the description tests rely on the other fields' defaults adding
// no further lines.
std::unique_ptr<SampleRecord> Labelled(int16_t type, int16_t number, int16_t set) {
  auto s = std::make_unique<SampleRecord>();
  s->Type = type;
  s->Number = number;
  s->Set = set;
  s->Name = "San Carlos olivine";
  return s;
}

// A set of 0 or -1 gives the St form without a set part, even for types 2 and 0. With set 1, types
// 0 and 4 give an empty string, without even the name.
TEST(TypeLoadString, LabelsEachTypeWithNumberInFourAndSetInThree) {
  const struct {
    int16_t type, number, set;
    const char* label;
  } cases[] = {
      {1, 12, 2, "St   12 Set   2 San Carlos olivine"},
      {1, 12, 0, "St   12 San Carlos olivine"},  // a composition record
      {2, 12, 0, "St   12 San Carlos olivine"},  // set 0 rules over the type
      {0, 160, -1, "St  160 San Carlos olivine"},
      {2, 7, 1, "Un    7 San Carlos olivine"},
      {3, 7, 1, "Wa    7 San Carlos olivine"},
      {4, 7, 1, ""},
      {0, 7, 1, ""},
      {1, 12345, 1234, "St 12345 Set 1234 San Carlos olivine"},  // wider: whole
      {2, -5, 1, "Un   -5 San Carlos olivine"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypeLoadString(*Labelled(c.type, c.number, c.set)), c.label)
        << c.type << " " << c.number << " " << c.set;
}

TEST(TypeLoadDescription, AStandardSetShowsItsConditionsBeamAndDescription) {
  auto s = Labelled(1, 12, 2);
  s->TakeOff = 40;
  s->KiloVolts = 15;
  s->BeamCurrent = 20;
  s->BeamSize = NotAnalyzedValue;
  s->Description = "Smithsonian reference";
  EXPECT_EQ(TypeLoadDescription(*s),
            "St   12 Set   2 San Carlos olivine\r\n"
            "TakeOff =  40   KiloVolts =  15    Beam Current =  20   Beam Size =  1E-08\r\n"
            "Smithsonian reference");
}

TEST(TypeLoadDescription, ACompositionRecordHasNoBeamConditions) {
  auto s = Labelled(1, 12, 0);
  s->TakeOff = 52.5f;
  s->KiloVolts = 20;
  s->BeamCurrent = 20;
  EXPECT_EQ(TypeLoadDescription(*s),
            "St   12 San Carlos olivine\r\nTakeOff =  52.5   KiloVolts =  20");
}

TEST(TypeLoadDescription, AddsTheColumnConditionOnItsOwnLine) {
  auto s = Labelled(2, 3, 1);
  s->TakeOff = 40;
  s->KiloVolts = 15;
  s->BeamCurrent = 30.5f;
  s->BeamSize = 2;
  s->ColumnConditionMethod = 2;
  s->ColumnConditionString = "HV=15 CUR=30";
  EXPECT_EQ(TypeLoadDescription(*s),
            "Un    3 San Carlos olivine\r\n"
            "TakeOff =  40   KiloVolts =  15    Beam Current =  30.5   Beam Size =  2\r\n"
            "Column Condition Method Specified (2), Column Condition String = HV=15 CUR=30");
}

TEST(TypeLoadDescription, CombinedConditionsLeaveOutTheSampleConditions) {
  for (Flag combined : {kTrue, Flag{1}}) {
    auto s = Labelled(3, 4, 1);
    s->CombinedConditionsFlag = combined;
    s->TakeOff = 40;
    // Given a value to show that the column condition line is dropped too, while a description is
    // still added.
    s->ColumnConditionMethod = 1;
    EXPECT_EQ(TypeLoadDescription(*s), "Wa    4 San Carlos olivine") << combined;
    s->Description = "scan";
    EXPECT_EQ(TypeLoadDescription(*s), "Wa    4 San Carlos olivine\r\nscan") << combined;
  }
}

// A blank stands where a minus would go, hence two blanks before 15 but one before -.5. Fractions
// below one have no leading zero.
TEST(TypeLoadDescription, NegativeConditionsCarryTheirSign) {
  auto s = Labelled(2, 3, 1);
  s->TakeOff = -0.5f;
  s->KiloVolts = 15;
  s->BeamCurrent = 0;
  s->BeamSize = 0.5f;
  EXPECT_EQ(TypeLoadDescription(*s),
            "Un    3 San Carlos olivine\r\n"
            "TakeOff = -.5   KiloVolts =  15    Beam Current =  0   Beam Size =  .5");
}

}  // namespace
}  // namespace orvane
