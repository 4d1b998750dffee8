// SampleRecord: the in-memory image of one sample row of a probe database.
//
// The header (number, set, type, name, description), the acquisition
// conditions, the calculation options, up to MAXROW data lines and up to
// MAXCHAN element channels with their counts and count times, and the values
// later stages add (element data, x-ray energies, spectrometer offsets, MAN
// assignments, volatile fits, corrected intensities).
//
// Conventions:
// - Channels 1..LastElm are analysed (they have an x-ray line); channels
//   LastElm + 1..LastChan are specified elements with an empty Xray; channels
//   above LastChan are empty.
// - Every per-line-and-channel array is indexed (LineOrder, ElementOrder),
//   channel last; the integrated-intensity scans are the exception: per line
//   and channel, a list of points 1..InteNumberofPoints(line, chan).
// - Dynamic members hold no elements until a procedure dimensions them.
// - A record is passed by reference; assigning one record to another copies
//   every member, strings and dynamic arrays included.
// - Count rates are counts per second, count times seconds, take-off angles
//   degrees, beam energies kilovolts, date-times day numbers.
#pragma once

#include <cstdint>
#include <string>

#include "common/constants.h"
#include "common/one_based.h"

namespace orvane {

using ChanArray = Array1<float, MAXCHAN>;
using ChanInts = Array1<int16_t, MAXCHAN>;
using ChanFlags = Array1<Flag, MAXCHAN>;
using ChanTexts = Array1<std::string, MAXCHAN>;
using LineArray = Array1<float, MAXROW>;
using LineChanArray = Matrix1<float, MAXROW, MAXCHAN>;

struct SampleRecord {
  // Header and acquisition conditions.
  int16_t Number = 0;  // for a standard, its number in the standard database
  int16_t Set = 0;     // rows of one number and type are told apart by set
  int16_t Type = 0;    // 1 standard, 2 unknown, 3 wavescan
  std::string Name;
  int16_t SetupNumber = 0;
  int16_t NumberofMultipleSetups = 0;
  Dynamic<int16_t> MultipleSetupNumbers;  // 1..NumberofMultipleSetups
  std::string FileSetupName;
  int16_t FileSetupNumber = 0;
  int16_t VolatileAcquisitionType = 0;  // 1 self-calibration, 2 assigned sample
  int16_t WavescanAcquisitionType = 0;
  float TakeOff = 0;      // degrees; 0 means the default take-off
  float KiloVolts = 0;    // kV; 0 means the default beam energy
  float BeamCurrent = 0;  // current units (nA or cps)
  float BeamSize = 0;     // NotAnalyzedValue when not set
  int16_t ColumnConditionMethod = 0;
  std::string ColumnConditionString;
  // Set: the conditions differ by channel (the arrays below and
  // OnBeamCountsArray apply instead of the sample-level values).
  Flag CombinedConditionsFlag = kFalse;
  ChanArray TakeOffArray;
  ChanArray KiloVoltsArray;
  ChanArray BeamCurrentArray;
  ChanArray BeamSizeArray;
  ChanInts ColumnConditionMethodArray;
  ChanTexts ColumnConditionStringArray;

  // Description and calculation options.
  std::string Description;
  int16_t OxideOrElemental = 0;  // 1 oxide, 2 elemental
  Flag DisplayAsOxideFlag = kFalse;
  Flag AtomicPercentFlag = kFalse;
  Flag DifferenceElementFlag = kFalse;
  std::string DifferenceElement;
  Flag StoichiometryElementFlag = kFalse;
  std::string StoichiometryElement;
  float StoichiometryRatio = 0;  // ratio to oxygen
  Flag RelativeElementFlag = kFalse;
  std::string RelativeElement;
  std::string RelativeToElement;
  float RelativeRatio = 0;  // atoms of RelativeElement per atom of RelativeToElement
  Flag FormulaElementFlag = kFalse;
  std::string FormulaElement;
  float FormulaRatio = 0;  // atoms of the formula-basis element
  // 0 none, 1 olivine, 2 feldspar, 3 pyroxene, 4 garnet (Ca, Mg, Fe, Mn),
  // 5 garnet (Al, Fe, Cr).
  int16_t MineralFlag = 0;
  Flag DetectionLimitsFlag = kFalse;
  Flag EDSWeightPercentsFlag = kFalse;
  Flag EDSWeightPercentsUseFlag = kFalse;
  ChanFlags EDSWeightPercentsElementFlag;
  Dynamic2<float> WeightPercent;  // EDS weight percent (line, chan)
  int16_t FiducialSetNumber = 0;
  std::string FidDescription;
  // Stage X, Y, Z, W (first subscript) of fiducial points 1 to 3.
  Matrix1<float, 4, 3> FidPositions;

  // Data lines, by LineOrder 1..MAXROW.
  Array1<int16_t, MAXROW> LineNumber;        // unique in the database
  Array1<int16_t, MAXROW> LineStatus;        // non-zero good, 0 deleted
  LineArray OnBeamCount;                     // beam current reading, current units
  LineChanArray OnBeamCountsArray;           // per channel, under combined conditions
  LineArray HiBeamCount;                     // second beam current reading
  Array1<double, MAXROW> DateTime;           // acquisition time, days
  Matrix1<float, MAXROW, 4> StagePositions;  // stage X, Y, Z, W

  // Element channels, by ElementOrder 1..MAXCHAN.
  ChanTexts Symbol;                   // compared trimmed and case-insensitively
  ChanTexts Xray;                     // "ka" .. "mb"; empty on a specified channel
  ChanInts NumCat;                    // cations in the oxide formula
  ChanInts NumOxd;                    // oxygens in the oxide formula
  ChanArray ElmPercent;               // specified weight percent (a standard's composition)
  ChanInts ElmOffPeakCorrectionType;  // off-peak background model 0..7
  ChanInts Motor;                     // spectrometer; 0 on an analysed channel: fixed
  ChanInts Order;                     // diffraction order
  ChanTexts Crystal;
  ChanArray Crystal2d;  // 2d spacing, angstrom
  ChanArray CrystalK;   // refraction constant k
  ChanArray OnPeak;     // spectrometer positions
  ChanArray HiPeak;
  ChanArray LoPeak;
  ChanInts StdAssign;        // number of the assigned standard
  ChanFlags StdAssignsFlag;  // use the virtual-standard intensity
  ChanInts BackgroundType;   // 0 off-peak, any other value MAN
  ChanFlags DisableQuantFlag;
  ChanFlags DisableAcqFlag;
  ChanArray BaseLine;  // pulse-height analyser
  ChanArray Window;
  ChanArray Gain;
  ChanArray Bias;
  ChanInts InteDiffMode;
  ChanArray DeadTime;  // seconds
  ChanTexts DetectorSlitSize;
  ChanTexts DetectorSlitPosition;
  ChanTexts DetectorMode;
  Matrix1<std::string, MAXINTF, MAXCHAN> IntfElement;  // interfering symbols
  Matrix1<int16_t, MAXINTF, MAXCHAN> IntfStd;          // interference standards
  // 0 none, the sample's own Number self-calibration, another number the
  // assigned calibration sample.
  ChanInts VolatileCorrectionUnks;
  ChanArray SpecifiedAreaPeakFactor;
  ChanArray LastCountFactor;
  Array1<int32_t, MAXCHAN> LastMaxCount;
  ChanArray LastOnCountTime;  // seconds
  ChanArray LastHiCountTime;
  ChanArray LastLoCountTime;
  ChanArray LastWaveCountTime;
  ChanArray LastPeakCountTime;
  ChanArray LastQuickCountTime;

  // Counts per line and channel.
  LineChanArray UnknownCountFactor;
  Matrix1<int32_t, MAXROW, MAXCHAN> UnknownMaxCount;
  Dynamic2<float> OnCount;  // count rates, counts per second
  Dynamic2<float> HiCount;
  Dynamic2<float> LoCount;
  Dynamic2<float> OnCountTime;  // seconds
  Dynamic2<float> HiCountTime;
  Dynamic2<float> LoCountTime;

  // Counters and flags set on loading.
  int16_t LastElm = 0;       // analysed channels
  int16_t LastChan = 0;      // all channels, specified ones included
  int16_t Datarows = 0;      // data lines
  int16_t GoodDatarows = 0;  // lines whose LineStatus is non-zero
  Flag AllMANFlag = kFalse;  // no analysed channel has an off-peak background
  Flag AnyMANFlag = kFalse;
  Flag AnyFixedFlag = kFalse;  // some analysed channel has Motor 0

  // Values added after loading.
  // (1..MAXROW, 1..MAXCHAN1): net intensity; slot LastElm + 1 holds the
  // line's OnBeamCount.
  Dynamic2<float> CorData;
  // As CorData: background intensity; slot LastElm + 1 holds HiBeamCount.
  Dynamic2<float> BgdData;
  // (line, chan): set by the dead-time correction when an observed rate of
  // the channel on the line is at or beyond the counter's limit 1 / tau, so
  // that no true rate exists; the line is left out of that channel's
  // averages and plot (IsGoodLineFor).
  Matrix1<Flag, MAXROW, MAXCHAN> DeadTimeLimitFlag;
  ChanArray OnPeakOffsets;  // calculated on-peak position minus OnPeak
  ChanArray XrayEnergies;   // eV, as the x-ray line table stores it
  int16_t OxygenChannel = 0;
  ChanArray AtomicWeights;
  ChanInts AtomicNumbers;
  ChanInts XrayIndexes;  // 1..MAXRAY; 7 on specified channels
  ChanTexts OxideFormulas;
  ChanTexts DisplaySymbols;
  ChanArray AtomicCharge;
  Matrix1<int16_t, MAXMAN, MAXCHAN> MANStdAssign;
  ChanInts MANLinearFitOrder;
  ChanFlags MANAbsCorFlag;
  ChanArray VolatileSlopes;
  ChanArray VolatileDeviations;

  // Background coefficients, beam deflection and integrated intensities.
  ChanArray BackgroundExponentialBase;
  Matrix1<float, 2, MAXCHAN> BackgroundSlopeCoefficients;  // 1 high, 2 low
  Matrix1<float, 3, MAXCHAN> BackgroundPolynomialCoefficients;
  Flag BeamDeflectionFlag = kFalse;
  float Magnification = 0;
  Array1<float, 4> BeamCenter;  // X, Y, Z, W
  float BeamXSize = 0;
  float BeamYSize = 0;
  ChanFlags IntegratedIntensitiesUseIntegratedFlag;
  ChanArray IntegratedIntensitiesInitialStepSize;
  ChanArray IntegratedIntensitiesMinimumStepSize;
  Flag AnyIntegratedFlag = kFalse;
  Flag IntegratedIntensitiesUseFlag = kFalse;
  Dynamic2<int16_t> InteNumberofPoints;  // (line, chan): scan points
  // (line, chan), then the scan's points 1..InteNumberofPoints(line, chan).
  Dynamic2<Dynamic<float>> IntePositions;
  Dynamic2<Dynamic<float>> InteIntensities;
  Dynamic2<Dynamic<float>> InteCountTimes;
  Dynamic2<float> PeakOnCount;  // on-peak rate kept when OnCount becomes the area

  bool operator==(const SampleRecord&) const = default;
};

// What an emptied channel takes from the [Counting] settings and the
// start-up defaults. The start-up stores the values it has read here; until
// then they hold the settings' own defaults.
struct ChannelCountDefaults {
  float OnPeakCountTime = 10.0f;  // seconds
  float OffPeakCountTime = 5.0f;  // seconds, high and low
  float PeakingCountTime = 8.0f;
  float WavescanCountTime = 6.0f;
  float QuickscanCountTime = 0.5f;
  int32_t DefaultMaxCount = 100000000;
};
ChannelCountDefaults& SampleCountDefaults();

// Whether line holds a value of channel chan: a good line on which the
// channel's rates are within the counter's dead-time limit. The beam slot
// LastElm + 1 follows the line's status alone.
inline bool IsGoodLineFor(const SampleRecord& s, int line, int chan) {
  if (!IsSet(s.LineStatus[line])) return false;
  return chan > MAXCHAN || !IsSet(s.DeadTimeLimitFlag(line, chan));
}

// Empties the whole record: dimensions the count arrays afresh to
// (MAXROW, MAXCHAN), clears the header, conditions, options, lines and every
// channel, empties the EDS weight percents, the scan arrays and the beam
// deflection. Keeps MultipleSetupNumbers, the fiducial description and
// positions, CorData, BgdData, PeakOnCount and the volatile fits.
void InitSample(SampleRecord& sample);

// Empties channel chan (1..MAXCHAN) of the record, its column of the
// per-line arrays included; the count arrays must be dimensioned. Another
// channel number is the warning "Invalid channel number" and changes nothing.
void InitElement(int16_t chan, SampleRecord& sample);

// Channel dst of `to` := channel src of `from`: every per-channel member,
// its column of the per-line arrays included (as far as both records hold
// the column). A channel outside 1..MAXCHAN is "Subscript out of range".
void SampleCopyChannel(const SampleRecord& from, int src, SampleRecord& to, int dst);

}  // namespace orvane
