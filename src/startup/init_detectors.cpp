// DETECTORS.DAT (slit sizes, slit positions and detector modes of each
// spectrometer), its default form, and the peak-calibration files.

#include <filesystem>
#include <ostream>
#include <vector>

#include "common/misc_string.h"
#include "startup/config_lines.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"

namespace orvane {

namespace {

// The three named settings of a detector, then the unused fourth group that
// the shared format carries.
constexpr const char* kGroupNames[] = {"Slit Size", "Slit Position", "Detector Mode", "Unused"};
// Indexed by the same group number, 0 to 3, as kGroupNames, kTooMany and kDefaultIndexLabels; a
// group added or moved in one table must change in all four.
constexpr const char* kCountLabels[] = {"Number of Slit Sizes", "Number of Slit Positions",
                                        "Number of Detector Modes", "Number of Unused"};
constexpr const char* kTooMany[] = {
    "Too many slit sizes defined in ", "Too many slit positions defined in ",
    "Too many detector modes defined in ", "Too many unused defined in "};
constexpr const char* kDefaultIndexLabels[] = {
    "Default Slit Size Indexes [1 to Number of Slit Sizes]",
    "Default Slit Position Indexes [1 to Number of Slit Positions]",
    "Default Detector Mode Indexes [1 to Number of Detector Modes]",
    "Default Unused Indexes [1 to Number of Unused]"};

// The 69 labels of DETECTORS.DAT, line 1 first.
std::vector<std::string> DetectorLabels() {
  // The order here is the line order of the file, and InitDetectorsCreate picks each default value
  // by line number alone. With 12 names a group that gives 1 + 4 * 13 = 53 lines, then four blocks
  // of 4 up to 69. Moving a label without changing those limits would pair it with a value of the
  // wrong kind.
  std::vector<std::string> labels = {"Scaler Labels"};
  for (int g = 0; g < 4; ++g) {
    labels.push_back(kCountLabels[g]);
    for (int k = 1; k <= kMaxDetectorNames; ++k)
      labels.push_back(std::string(kGroupNames[g]) + " Strings [" + std::to_string(k) + "]");
  }
  for (int g = 0; g < 4; ++g)
    labels.push_back(std::string(kGroupNames[g]) +
                     " Exchange Flags [0=none, 1=any position, 2=at position]");
  for (int g = 0; g < 4; ++g) labels.push_back(std::string(kGroupNames[g]) + " Exchange Positions");
  for (int g = 0; g < 4; ++g) labels.push_back(std::string(kGroupNames[g]) + " Exchange Rowlands");
  for (int g = 0; g < 4; ++g) labels.push_back(kDefaultIndexLabels[g]);
  return labels;
}

}  // namespace

// Reads the file strictly in line order, one field per spectrometer on each line, and stores the
// values in Instrument() as they come, mostly before checking them. The settings, the scaler
// labels and the motor limits must be loaded first, because the checks compare against them.
void InitDetectors(FreeFormatReader& in) {
  Trap("InitDetectors", [&] {
    const SettingsState& s = Settings();
    InstrumentState& t = Instrument();
    // Columns 1 to fixed belong to the fixed spectrometers and the tunable ones follow, so sp -
    // fixed is the motor number of a tunable column.
    const int fixed = s.NumberOfFixedSpecs;
    ConfigLines lines(in, "InitDetectors", fixed + s.NumberOfTunableSpecs,
                      "Detectors Configuration Information:");
    const auto invalid = [&] {
      lines.Refuse("Invalid detector data values in " + lines.Path() + lines.OnLine());
    };
    // The null fourth entry marks the group that is read to keep the place in the file but not
    // stored in the instrument state.
    SpecInts* counts[] = {&t.DetSlitSizeCounts, &t.DetSlitPositionCounts, &t.DetDetectorModeCounts,
                          nullptr};
    DetNames* names[] = {&t.DetSlitSizes, &t.DetSlitPositions, &t.DetDetectorModes, nullptr};
    // Takes the counts of the fourth group, so that they pass the same upper limit check as the
    // others and are then dropped.
    SpecInts unusedCount;

    // The labels must match those already in ScalLabels, column by column; otherwise the slit data
    // below could be given to the wrong spectrometer.
    lines.Line([&](int sp) {
      const std::string label = in.ReadString();
      if (!IsSet(MiscStringsAreSame(label, t.ScalLabels[sp])))
        lines.Refuse("Invalid scaler labels in " + lines.Path() +
                     " (must be the same as those in " + Files().ScalersFileName + ")");
      return lines.Field(label);
    });
    // Each group has one count line and then kMaxDetectorNames name lines, whatever the count
    // says. A count of 2 still has all its name lines read, since skipping the rest would shift
    // every later line.
    for (int g = 0; g < 4; ++g) {
      SpecInts& count = counts[g] ? *counts[g] : unusedCount;
      lines.Line([&](int sp) {
        count[sp] = in.ReadInt16();
        if (count[sp] > kMaxDetectorNames)
          lines.Refuse(kTooMany[g] + lines.Path() + lines.OnLine());
        return lines.Field(count[sp]);
      });
      for (int k = 1; k <= kMaxDetectorNames; ++k)
        lines.Line([&](int sp) {
          std::string name = in.ReadString();
          // An empty name is held as a single blank, so a stored name has at least one character.
          if (name.empty()) name = " ";
          if (names[g]) (*names[g])(k, sp) = name;
          return lines.Field(name);
        });
    }
    // From here on the groups are numbered 1 to 4, as in the instrument arrays, and g <= 3 leaves
    // out the unused one. Its flags are still checked against 0 to 2.
    for (int g = 1; g <= 4; ++g)
      lines.Line([&](int sp) {
        const int16_t flag = in.ReadInt16();
        if (g <= 3) t.DetExchangeFlags(g, sp) = flag;
        if (flag < 0 || flag > 2) invalid();
        return lines.Field(flag);
      });
    for (int g = 1; g <= 4; ++g)
      lines.Line([&](int sp) {
        const float position = in.ReadSingle();
        // The flags tested here come from the block above, so positions cannot be read before
        // flags. With 2 fixed spectrometers, column 3 is checked against the limits of motor 1,
        // while columns 1 and 2 are not checked at all.
        if (g <= 3) {
          t.DetExchangePositions(g, sp) = position;
          // An exchange made at a fixed position needs that position within
          // the spectrometer's travel.
          if (sp > fixed && t.DetExchangeFlags(g, sp) == 2 &&
              !IsSet(MiscMotorInBounds(static_cast<int16_t>(sp - fixed), position)))
            lines.Refuse("Position out of range in " + lines.Path() + lines.OnLine());
        }
        return lines.Field(position);
      });
    for (int g = 1; g <= 4; ++g)
      lines.Line([&](int sp) {
        const float rowland = in.ReadSingle();
        if (g <= 3) t.DetExchangeRowlands(g, sp) = rowland;
        return lines.Field(rowland);
      });
    for (int g = 1; g <= 4; ++g)
      lines.Line([&](int sp) {
        const int16_t index = in.ReadInt16();
        if (g <= 3) {
          t.DetDefaultIndexes(g, sp) = index;
          if (index < 0) invalid();
          // The upper limit applies only when the group has names: with a count of 3 the index
          // must be 1 to 3, with a count of 0 a 0 or more passes. The default file relies on this,
          // as it pairs counts of 0 with indexes of 1.
          const int16_t count = (*counts[g - 1])[sp];
          if (count > 0 && (index < 1 || index > count))
            lines.Refuse("Detector default index out of range in " + lines.Path() + lines.OnLine());
        }
        return lines.Field(index);
      });
  });
}

// Needs the spectrometer counts and scaler labels in place, because it writes one column per
// spectrometer and copies the labels that InitDetectors later compares.
void InitDetectorsCreate(std::ostream& out) {
  Trap("InitDetectorsCreate", [&] {
    const SettingsState& s = Settings();
    const int n = s.NumberOfFixedSpecs + s.NumberOfTunableSpecs;
    const std::vector<std::string> labels = DetectorLabels();
    const std::string& fmt = Formats().FmtText8;
    for (std::size_t line = 1; line <= labels.size(); ++line) {
      // Lines 1, 2..54 by group (a count then 12 names), then the exchange
      // flags, positions, Rowland values and default indexes.
      std::string value;
      if (line == 1) {
        value.clear();
      } else if (line <= 53) {
        value = (line - 2) % (kMaxDetectorNames + 1) == 0 ? "0" : "\"\"";
      } else if (line <= 57) {
        value = "0";
      } else if (line <= 65) {
        value = "0.0";
      } else {
        value = "1";
      }
      std::string text;
      for (int sp = 1; sp <= n; ++sp) {
        if (sp > 1) text += " ";
        text += FormatText(line == 1 ? QuotedItem(Instrument().ScalLabels[sp]) : value, fmt);
      }
      // The line end is written out in full because the caller opens the file in binary mode,
      // where the library does not translate it.
      out << text << "        " << QuotedItem(labels[line - 1]) << "\r\n";
    }
    // A failed write leaves the stream in its error state, so one test after the loop covers all
    // the lines.
    if (!out) RunTimeError("Path/File access error");
  });
}

void WaveCalibrateReadWrite2(FreeFormatReader& in, CalibrationBlock& block) {
  Trap("WaveCalibrateReadWrite2", [&] {
    block.spectrometer = in.ReadInt16();
    block.crystal = in.ReadString();
    block.points = in.ReadInt16();
    // Must come before the loop, which uses the count from the file as its limit; a count of 0
    // reads no points and goes straight on to the trailing number.
    if (block.points > 5) in.Error(kSubscriptOutOfRange);
    for (int i = 1; i <= block.points; ++i) {
      block.texts1[i] = in.ReadString();
      block.texts2[i] = in.ReadString();
      block.values1[i] = in.ReadSingle();
      block.values2[i] = in.ReadSingle();
      block.flags[i] = in.ReadInt16();
    }
    // The spectrometer number the block belongs to follows its points.
    block.spectrometer = in.ReadInt16();
    for (int i = 1; i <= 3; ++i) block.coefficients[i] = in.ReadSingle();
  });
}

// Loads one peak-calibration file into the coefficient tables for this xray index. When the option
// is off or the file does not exist, it returns early and leaves the tables as they were.
void InitCoefficients(int16_t xray) {
  Trap("InitCoefficients", [&] {
    const SettingsState& s = Settings();
    if (!IsSet(s.UseMultiplePeakCalibrationOffset)) return;
    const std::string& path = Files().PeakCalibrationFileNames[xray];
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    FreeFormatReader in = FreeFormatReader::Open(path);
    InstrumentState& t = Instrument();
    int blockNumber = 0;
    for (int tun = 1; tun <= s.NumberOfTunableSpecs; ++tun) {
      const int sp = s.NumberOfFixedSpecs + tun;
      for (int c = 1; c <= t.ScalNumberOfCrystals[sp]; ++c) {
        // The reader is given the block number as its line, so a position it reports counts blocks
        // and not lines of text.
        in.SetLine(++blockNumber);
        CalibrationBlock block;
        WaveCalibrateReadWrite2(in, block);
        // Blocks are taken strictly in order; one that belongs to another
        // spectrometer or crystal leaves this position uncalibrated.
        const bool matches =
            block.spectrometer == tun && SameText(block.crystal, t.ScalCrystalNames(c, sp));
        // The block has been read in full by now, so a mismatch costs only this position: its
        // three coefficients become 0 and the next block is tried against the next crystal.
        t.CoeCoefficient1[xray](c, tun) = matches ? block.coefficients[1] : 0;
        t.CoeCoefficient2[xray](c, tun) = matches ? block.coefficients[2] : 0;
        t.CoeCoefficient3[xray](c, tun) = matches ? block.coefficients[3] : 0;
      }
    }
  });
}

}  // namespace orvane
