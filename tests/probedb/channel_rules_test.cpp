// A channel stored past the program (another program's write, a damaged
// file) is held by the reader to the rules the run description's builder
// writes by (startup/channel_rules.h): the program folder's element table,
// x-ray lines, spectrometers (SCALERS.DAT: 1 TAP, LDE1, LDE3; 2 LIF, PET;
// 3 PET, LIF; 4 LIF, PET; 5 TAP, LDE2) and crystal list, and every analysed
// channel before the specified elements.
#include "startup/channel_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "expect_error.h"
#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/sample_reader.h"
#include "readable_name.h"
#include "run-description/run_description.h"

namespace orvane::test {
namespace {

// One stored channel of sample 12 "Basalt" (its only one, with one line
// of counts): the stored symbol, x-ray line, motor and crystal (a Null
// where the value is Null), then either the fault the reader names or the
// texts it holds the channel by, and the fixed spectrometers of the run
// (its Run row's NumberofFixedSpecs).
struct StoredChannel {
  std::string what;
  db::Value symbol, xray;
  int16_t motor;
  db::Value crystal;
  std::string fault;  // after "Sample  12 Basalt, channel  1 (...): "; "" when read
  std::string symbolRead = "", xrayRead = "", crystalRead = "";
  int16_t fixedSpecs = 0;
};
void PrintTo(const StoredChannel& c, std::ostream* os) { *os << c.what; }

class StoredChannels : public ProbeDbTest, public ::testing::WithParamInterface<StoredChannel> {};

TEST_P(StoredChannels, AreRefusedNamingTheColumnAndValueOrReadAsTheTablesWriteThem) {
  const StoredChannel& c = GetParam();
  const std::string path = folder.Path("channel.MDB");
  {
    FixtureRun run(path, 6.09f);
    run.SetRun({{"NumberofFixedSpecs", c.fixedSpecs}});
    run.AddSample(1, 12, 1, 2, "Basalt");
    run.Add("Element", {{"ElementToRow", 1},
                        {"ElementOrder", 1},
                        {"Symbol", c.symbol},
                        {"Xray", c.xray},
                        {"Motor", c.motor},
                        {"Crystal", c.crystal},
                        {"OnPeak", 30000.0f},
                        {"HiPeak", 30500.0f},
                        {"LoPeak", 29500.0f}});
    run.AddLine(1, 1, 1, -1, 20.0f, 20.0f, 46000.0);
    run.AddCount(1, 1, 1, 1000, 10, 10, 10, 10, 10);
    run.Close();
  }
  OpenRun(path);
  DataRun(1);
  SampleRecord sample;
  if (!c.fault.empty()) {
    const std::string shown = c.symbol.IsText() ? c.symbol.Text() : "";
    ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSampleOnly",
                "Sample  12 Basalt, channel  1 (" + shown + " " + c.xray.Text() + "): " + c.fault +
                    " (table Element in " + path + ")",
                MsgKind::Warning);
    return;
  }
  DataGetMDBSample(1, sample);
  EXPECT_EQ(sample.Symbol[1], c.symbolRead);
  EXPECT_EQ(sample.Xray[1], c.xrayRead);
  EXPECT_EQ(sample.Crystal[1], c.crystalRead);
}

const db::Value kNull;

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredChannels,
    ::testing::Values(
        StoredChannel{"Si ka on 1 TAP", "Si", "ka", 1, "TAP", "", "Si", "ka", "TAP"},
        StoredChannel{"si KA on 1 tap", "si", "KA", 1, "tap", "", "Si", "ka", "TAP"},
        StoredChannel{"SI ka on 5 TAP", "SI", "ka", 5, "TAP", "", "Si", "ka", "TAP"},
        // A Motor of 0 is a fixed spectrometer, which no crystal of the list
        // is held to, in a run that has one; in a run without, it is none,
        // as the sample writer refuses to store it.
        StoredChannel{"Si ka on a fixed spectrometer", "Si", "ka", 0, "TAP", "", "Si", "ka", "TAP",
                      1},
        StoredChannel{"Si ka on motor 0 without a fixed spectrometer", "Si", "ka", 0, "TAP",
                      "Motor 0 is not a spectrometer of 1 to 5 (0 is a fixed spectrometer, and "
                      "the run has none)"},
        StoredChannel{"Xx ka", "Xx", "ka", 1, "TAP",
                      "Symbol \"Xx\" is not an element of the element table"},
        StoredChannel{"an empty symbol", "", "ka", 1, "TAP",
                      "Symbol \"\" is not an element of the element table"},
        StoredChannel{"a Null symbol", kNull, "ka", 1, "TAP",
                      "Symbol Null is not an element of the element table"},
        StoredChannel{"Si on motor 9", "Si", "ka", 9, "TAP",
                      "Motor 9 is not a spectrometer of 1 to 5"},
        StoredChannel{"Si on motor -1", "Si", "ka", -1, "TAP",
                      "Motor -1 is not a spectrometer of 1 to 5"},
        StoredChannel{"Si on 2 TAP", "Si", "ka", 2, "TAP",
                      "Crystal \"TAP\" is not a crystal of spectrometer 2 (LIF or PET)"},
        StoredChannel{"Si on 1 XXX", "Si", "ka", 1, "XXX",
                      "Crystal \"XXX\" is not a crystal of spectrometer 1 (TAP, LDE1 or LDE3)"},
        StoredChannel{"Si on 1 Null", "Si", "ka", 1, kNull,
                      "Crystal Null is not a crystal of spectrometer 1 (TAP, LDE1 or LDE3)"}),
    NameBy([](const StoredChannel& c) { return c.what; }));

// A specified element stored before an analysed channel: the readers take
// channels 1 to LastElm as the analysed ones, so the specified O would be
// plotted as a channel of no line and the Fe channel left out. Refused, as
// the builder refuses a channel after a specified element.
using ChannelOrder = ProbeDbTest;

TEST_F(ChannelOrder, ASpecifiedElementBeforeAnAnalysedChannelIsRefused) {
  const std::string path = folder.Path("order.MDB");
  {
    FixtureRun run(path, 6.09f);
    run.AddSample(1, 12, 1, 2, "Basalt");
    run.AddChannel(1, 1, "Si", "ka", 1, "TAP");
    run.AddChannel(1, 2, "O", "", 0, "");
    run.AddChannel(1, 3, "Fe", "ka", 2, "LIF");
    run.AddLine(1, 1, 1, -1, 20.0f, 20.0f, 46000.0);
    run.AddCount(1, 1, 1, 1000, 10, 10, 10, 10, 10);
    run.AddCount(1, 1, 2, 1000, 10, 10, 10, 10, 10);
    run.Close();
  }
  OpenRun(path);
  SampleRecord sample;
  const std::string text =
      "Sample  12 Basalt, channel  3 (Fe ka): an analysed channel after a specified element (O at "
      "ElementOrder 2, this channel at ElementOrder 3) (table Element in " +
      path + ")";
  ExpectError([&] { DataGetMDBSample(1, sample); }, "DataGetMDBSampleOnly", text, MsgKind::Warning);
  ExpectError([&] { DataGetMDBChannels(1, sample); }, "DataGetMDBSampleOnly", text,
              MsgKind::Warning);
}

// The builder and the reader share the rules: what the builder writes for
// a description's "si", "KA" and "tap" is what the reader holds a stored one
// by, and the channel order it refuses is the one the reader refuses.
using SharedRules = ProbeDbTest;

TEST_F(SharedRules, TheBuilderWritesTextsAsTheReaderHoldsThem) {
  MakeRunLoadProgramFolder(std::string(ORVANE_PROGRAM_DIR) + "/");
  EXPECT_EQ(ElementSymbolAsWritten("si"), "Si");
  EXPECT_EQ(ElementSymbolAsWritten("Xx"), std::nullopt);
  EXPECT_EQ(XrayAsWritten("KA"), "ka");
  EXPECT_EQ(XrayAsWritten(""), "");
  EXPECT_EQ(XrayAsWritten("kc"), std::nullopt);
  EXPECT_EQ(SpectrometerCount(), 5);
  EXPECT_EQ(HoldCrystal(1, "tap").fault, HeldCrystal::Fault::None);
  EXPECT_EQ(Tables().CrystalListNames[HoldCrystal(1, "tap").listIndex], "TAP");
  EXPECT_EQ(HoldCrystal(2, "TAP").fault, HeldCrystal::Fault::NotOnSpectrometer);
  EXPECT_EQ(HoldCrystal(9, "TAP").fault, HeldCrystal::Fault::NotOnSpectrometer);
  EXPECT_EQ(SpectrometerCrystalsText(5), "TAP or LDE2");
  const RunDescription run = ParseRunDescription(
      "run 100 20\n"
      "sample standard 14 1 \"Si metal\"\n"
      "conditions 40 15 20 1\n"
      "channel si KA 1 tap 27667 28167 27167 off 14 3\n"
      "line 1 good 2026-12-15 09:00:00 20 150000 10 900 5 850 5\n");
  ASSERT_EQ(run.Samples.size(), 1u);
  EXPECT_EQ(run.Samples[0].Symbol[1], "Si");
  EXPECT_EQ(run.Samples[0].Xray[1], "ka");
  EXPECT_EQ(run.Samples[0].Crystal[1], "TAP");
  ExpectError(
      [] {
        ParseRunDescription(
            "run 100 20\n"
            "sample standard 14 1 \"Si metal\"\n"
            "conditions 40 15 20 1\n"
            "specified O 0\n"
            "channel Si ka 1 TAP 27667 28167 27167 off 14 3\n");
      },
      "MakeRun", "Line 5: an analysed channel after a specified element", MsgKind::Warning);
}

}  // namespace
}  // namespace orvane::test
