// The run-level tables of a probe database beside the Run row: the
// acquisition set-up of each element condition (Current), the run's list of
// standards (Standard), its empirical MACs and APFs (Empirical), and the
// completion of the run standard list from the standard database.
//
// Mode 1 reads a table into the program's state, mode 2 writes the state
// back inside one transaction, so a failed write leaves the table as it
// was; any other mode opens and closes the database and does nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"

namespace orvane {

// The acquisition set-up of the channels of the sample last given to
// DataCurrent, by channel.
struct CurrentState {
  Array1<float, MAXCHAN> CurOnCountTime, CurHiCountTime, CurLoCountTime;  // seconds
  Array1<float, MAXCHAN> CurPeakCountTime, CurWaveCountTime, CurQuickCountTime;
  Array1<float, MAXCHAN> CurUnknownCountFactor;
  Array1<int32_t, MAXCHAN> CurUnknownMaxCount;
  Array1<int16_t, MAXCHAN> CurOrderNumber;
  Array1<int16_t, MAXCHAN> CurStdBackgroundType, CurUnkBackgroundType;  // 0 off-peak, else MAN
  Array1<float, MAXCHAN> CurOnPeak, CurHiPeak, CurLoPeak;               // spectrometer positions
  Array1<float, MAXCHAN> CurDeadTime;                                   // seconds
  Array1<float, MAXCHAN> CurBaseline, CurWindow, CurGain, CurBias;
  Array1<int16_t, MAXCHAN> CurInteDiffMode;
  Array1<float, MAXCHAN> CurWaveScanHiPeak, CurWaveScanLoPeak;
  Array1<int16_t, MAXCHAN> CurWaveScanPoint;
  Array1<float, MAXCHAN> CurPeakScanHiPeak, CurPeakScanLoPeak;
  Array1<int16_t, MAXCHAN> CurPeakScanPoint;
  Array1<float, MAXCHAN> CurPeakingStartSize, CurPeakingStopSize;
  Array1<float, MAXCHAN> CurMinimumPeakToBackground, CurMinimumPeakCount;
  Array1<int16_t, MAXCHAN> CurMaximumPeakAttempt;
  Array1<int16_t, MAXCHAN> CurEDSWeightPercentsElementFlag;
  Array1<std::string, MAXCHAN> CurDetectorSlitSize, CurDetectorSlitPosition, CurDetectorMode;
  Array1<int16_t, MAXCHAN> CurIntegratedIntensitiesUseIntegratedFlag;
  Array1<float, MAXCHAN> CurIntegratedIntensitiesInitialStepSize;
  Array1<float, MAXCHAN> CurIntegratedIntensitiesMinimumStepSize;
};
CurrentState& Current();

// Reads (1) or writes (2) the Current rows of channels 1..LastChan of the
// sample: an analysed channel is keyed by symbol, x-ray line, spectrometer
// and crystal, a specified one by symbol and "SP".
void DataCurrent(int16_t mode, const SampleRecord& sample);

// Reads (1) the run's stored standards into the run standard list, adding
// the numbers not yet in it, or writes (2) the list back after asking
// whether the standards not yet acquired are to be kept.
void DataStandard(int16_t mode);

// One Empirical row beyond the MAXEMP slots of a list, kept as read so
// that writing the list back loses none.
struct EmpiricalRow {
  int16_t emitter = 0, xray = 0, absorber = 0;
  float value = 0;
  std::string comment;
  bool operator==(const EmpiricalRow&) const = default;
};
struct EmpiricalOverflow {
  std::vector<EmpiricalRow> macs, apfs;
};
EmpiricalOverflow& EmpOverflow();

// Reads (1) or writes (2) the run's empirical list of a type: 1 MACs, 2 APFs.
void DataMACAPF(int16_t mode, int16_t type);

// Reloads the standard database index and takes each run standard's name
// and description from it; a run standard the database lacks stops with
// "Standard number  n was not found in " and the database's path.
void DataLoadStandards();

// The acquisition program's instrument tables, which no command of this
// program reads or writes: the crystals of each spectrometer (from version
// 5.37), the motor limits and scales, and the peak-calibration
// coefficients (from version 5.33). Reading replaces the instrument tables
// of the configuration files.
void DataCrystal(int16_t mode);
// Mode 1 asks once, when a stored motor differs from MOTORS.DAT, whether
// the file's motor rows are to be replaced by the configuration's on the
// next write; mode 2 writes that many rows.
void DataMotor(int16_t mode);
void DataCoefficient(int16_t mode);

}  // namespace orvane
