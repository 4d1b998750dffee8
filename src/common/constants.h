// Size constants and the values shared by every subsystem.
#pragma once

#include <cstdint>

namespace orvane {

// Flags are 16-bit integers holding True (-1) or False (0); any non-zero
// value read from a file or database counts as set.
using Flag = int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline constexpr bool IsSet(int flag) { return flag != 0; }
inline constexpr Flag ToFlag(bool b) { return b ? kTrue : kFalse; }
// A channel's stored background type: 0 off-peak, any other value MAN (the
// mean-atomic-number background).
inline constexpr bool IsMANBackground(int backgroundType) { return backgroundType != 0; }

// The program's version: shown in the greeting and the About box, written
// into every new database file and compared with the version of a file
// being opened.
inline constexpr float ProgramVersionNumber = 6.09f;

inline constexpr int MAXCHAN = 40;    // element channels per sample
inline constexpr int MAXCHAN1 = 41;   // one more: beam slot, line total, appended oxygen
inline constexpr int MAXROW = 50;     // data lines per sample
inline constexpr int MAXSTD = 48;     // standards per run
inline constexpr int MAXSET = 30;     // measured sets per standard and channel
inline constexpr int MAXINTF = 4;     // interfering elements per channel
inline constexpr int MAXMAN = 16;     // MAN standards per channel
inline constexpr int MAXSAMPLE = 2000;  // sample rows per probe database
inline constexpr int MAXINDEX = 1000;   // standards in the standard database index
inline constexpr int MAXELM = 100;    // elements
inline constexpr int MAXRAY = 6;      // x-ray lines ka, kb, la, lb, ma, mb
inline constexpr int MAXEDG = 9;      // absorption edges k, l1..l3, m1..m5
inline constexpr int MAXCRYSTYPE = 40;  // crystal types
inline constexpr int MAXCRYS = 6;     // crystals per spectrometer
inline constexpr int MAXSPEC = 9;     // spectrometers
inline constexpr int MAXMOT = 13;     // motors: tunable spectrometers, then stage axes
inline constexpr int MAXEMP = 20;     // entries of each empirical list

// Stands for a value that is not there (an element absent from a standard,
// an unset beam size); also the coordinate of the 0,0 weighting points.
inline constexpr float NotAnalyzedValue = 1e-8f;
// A standard enters the plot only above this weight percent.
inline constexpr float MinStdPercent = 0.01f;

}  // namespace orvane
