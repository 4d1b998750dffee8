// Columns added in later file versions are read only when the open file's
// version passes their threshold, compared as 32-bit floats: "above v"
// excludes a file of version v, "from v" includes it. Each case reads one
// fixture at the threshold and at the neighbouring 32-bit version on the
// other side.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixture_run.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "startup/settings.h"

namespace orvane::test {
namespace {

// The two rules differ only at the threshold itself, which is why every case is read there and one
// 32-bit step away.
enum class Rule { Above, From };

// One gate with the values expected on each side of it. The two expected values must differ, or
// the case would prove nothing. Flags, counts and texts are all reduced to a double, a text as 1
// when it matches and 0 when not.
struct GateCase {
  const char* what;
  float threshold;
  Rule rule;
  std::function<double()> value;  // the member after the read
  double whenRead;
  double whenNotRead;
};

// The version just past the threshold on the reading side, and the one just
// short of it.
float ReadVersion(const GateCase& c) {
  // For "above 5.0" this gives about 5.0000005, the next 32-bit number. The 100 only sets the
  // direction. Both arguments must be float: with a double the step would be a double's, and
  // rounding back to float would land on the threshold again.
  return c.rule == Rule::Above ? std::nextafter(c.threshold, 100.0f) : c.threshold;
}
float SkipVersion(const GateCase& c) {
  // For "from 3.0" this is about 2.9999998, the last 32-bit number below the threshold, and the 0
  // again only gives the direction.
  return c.rule == Rule::Above ? c.threshold : std::nextafter(c.threshold, 0.0f);
}

// Holds one run file filled once in SetUp. Between reads only its version number changes, so a
// member that differs between two reads does so because of the version and not because of the
// data.
class VersionGates : public ProbeDbTest {
 protected:
  void SetUp() override {
    ProbeDbTest::SetUp();
    // Version 6.09 lies above every threshold tested here. Read replaces it before each read.
    run.emplace(folder.Path("gates.MDB"), 6.09f);
    // A standard with every gated column set to a value that tells it from
    // what the record holds when the column is not read.
    run->AddSample(1, 160, 1, 1, "Quartz",
                   {{"TakeOffs", 40.0f},
                    {"SetupNumbers", 7},
                    {"FileSetupNames", "Setup A"},
                    {"FileSetupNumbers", 3},
                    {"VolatileAcquisitionTypes", 2},
                    {"WavescanAcquisitionTypes", 1},
                    {"ColumnConditionMethods", 1},
                    {"CombinedConditionsFlag", -1},
                    {"DifferenceElementFlags", -1},
                    {"BeamDeflectionFlags", -1},
                    {"Magnification", 400.0f},
                    {"BeamCenterY", 2.5f},
                    {"IntegratedIntensitiesUseFlags", -1}});
    // Where an older file falls back to another source, the stored value differs from that source:
    // take-off 52.5 against the sample's 40, charge 3.5 against 4 in the element table. Fractions
    // such as 1.25 are exact in binary, so passing through a 32-bit column does not upset the
    // comparison as doubles.
    run->AddChannel(1, 1, "Si", "ka", 0, "TAP",
                    {{"StdAssignsFlag", -1},
                     {"DisableQuantFlag", -1},
                     {"DisableAcqFlag", -1},
                     {"DetectorSlitSize", "1"},
                     {"SpecifiedAreaPeakFactor", 1.25f},
                     {"LastOnCountTime", 12.0f},
                     {"EDSWeightPercentsElementFlag", -1},
                     {"TakeOffArray", 52.5f},
                     {"BackgroundExponentialBase", 3.0f},
                     {"BackgroundSlopeHighCoefficient", 1.5f},
                     {"BackgroundPolynomialCoefficient2", 0.25f},
                     {"IntegratedIntensitiesInitialStepSize", 0.5f},
                     {"AtomicCharge", 3.5f}});
    run->AddLine(1, 1, 1, -1, 20.0f, 20.0f, 46000.0);
    // The last count time of an older file comes from the line data, 10 here, and so can be told
    // from the 12 stored on the channel.
    run->AddCount(
        1, 1, 1, 100, 10, 10, 10, 5, 5,
        {{"UnknownCountFactor", 1.5f}, {"UnknownMaxCount", 5000}, {"OnBeamCountsArray", 21.0f}});
    // Two rows point to sample row 1, so the number of multiple set-ups is 2 when the table is
    // read. The case checks that number, not the set-ups 4 and 5 themselves.
    run->Add("Multiple", {{"MulToRow", 1}, {"MulOrder", 1}, {"MultipleSetupNumbers", 4}});
    run->Add("Multiple", {{"MulToRow", 1}, {"MulOrder", 2}, {"MultipleSetupNumbers", 5}});
    // Each value is the opposite of, or at least differs from, what the options hold unread. That
    // is why the deadtime correction and standard data flags are 0 here: they are -1 by default,
    // while the other flags tested default to 0.
    run->SetRun({{"UseDeadtimeCorrectionFlag", 0},
                 {"AbsorbedCurrentMeasureFlag", -1},
                 {"DeadtimeCorrectionType", 2},
                 {"UseAutoFocusFlag", -1},
                 {"AutoFocusStyle", 3},
                 {"AutomateNewSampleBasisFlag", -1},
                 {"LoadStdDataFromFileSetupFlag", 0},
                 {"UseAutomaticFormatForResultsFlag", -1},
                 {"FaradayCountsToCurrentFactor", 2.0f},
                 {"CalculateElectronandXrayRanges", -1},
                 {"UseOxygenFromHalogensCorrection", -1},
                 {"UseAlternatingOnAndOffPeakAcquisition", -1},
                 {"ColumnConditionMethod", 1},
                 {"FaradayCurrentUnits", "uA"},
                 {"UseChargeBalanceCalculation", -1},
                 {"UseZeroPointCalibrationCurveFlag", -1},
                 {"UseBeamDeflection", -1},
                 {"UseAutomaticFormatForResultsType", 2},
                 {"UseAPFOption", 1},
                 {"NumberofFixedSpecs", 1},
                 {"ExcelMethodOption", 1},
                 {"UseAggregateIntensitiesFlag", -1},
                 {"IBKS", 3},
                 {"IZAF", 2},
                 {"IELC", 1}});
    // The maximum count of 5000 stands against 100000000, the value taken when the column is not
    // read.
    run->Add("Current", {{"CurSymbol", "Si"},
                         {"CurXray", "ka"},
                         {"CurMotor", 0},
                         {"CurCrystal", "TAP"},
                         {"CurUnknownMaxCount", 5000},
                         {"CurEDSWeightPercentsElementFlag", -1},
                         {"CurDetectorMode", "int"},
                         {"CurIntegratedIntensitiesUseIntegratedFlag", -1}});
    // One row in this table raises the number of standards from 1 to 2, which is how the gate on
    // the whole table is seen.
    run->Add("Standard", {{"StandardNumber", 396}, {"StandardName", "Rutile"}});
    run->Close();
    Tables().AtomicCharges[14] = 4.0f;  // Si, the charge older files take
    // The settings whose values the run options keep when a column is not read.
    Settings().DeadtimeCorrectionType = 1;
    // These settings must differ from the run row to show which source was used: deadtime type 1
    // against 2, condition method 0 against 1, fixed spectrometers 2 against 1.
    Settings().ColumnConditionMethod = 0;
    Settings().NumberOfFixedSpecs = 2;
  }

  // Reads the fixture as a file of this version.
  void Read(float version) {
    run->SetVersion(version);
    // The new version has to be in the file, and the fixture finished with it, before OpenRun
    // opens it by path.
    run->Close();
    // A skipped column leaves its option as it was. Without this reset a value from the previous
    // read would remain, such as IZAF 2 where 1 is expected.
    InitRunOptions();
    // Set by hand after the reset, so that an unread factor is 1 and can be told from the 2 in the
    // file.
    RunState().FaradayCountsToCurrentFactor = 1;
    // Has to come before the readers, which test their columns against the version of the open
    // file.
    OpenRun(run->Path());
    // All four readers run every time, so that a case may look at a member from any of the tables.
    // DataCurrent takes the sample filled here.
    DataGetMDBSample(1, sample);
    DataRun(1);
    DataCurrent(1, sample);
    DataStandard(1);
  }

  // Reads at the accepting version first and the refusing one second, so a value left over from
  // the first read shows up as a failure. For IZAF from 6.05 the first read gives 2 and the
  // second, just below 6.05, must give 1. Failed expectations do not stop the loop, and the
  // remaining cases still run.
  void Check(const std::vector<GateCase>& cases) {
    for (const GateCase& c : cases) {
      // The cases share the same two expectations, so this text is what tells which gate failed.
      SCOPED_TRACE(c.what);
      Read(ReadVersion(c));
      EXPECT_DOUBLE_EQ(c.value(), c.whenRead) << "at " << ReadVersion(c);
      Read(SkipVersion(c));
      EXPECT_DOUBLE_EQ(c.value(), c.whenNotRead) << "at " << SkipVersion(c);
    }
  }

  // Optional because the file needs the folder path and is therefore built in SetUp, after the
  // base class has done its part.
  std::optional<FixtureRun> run;
  // The same object is filled by every read and never replaced here. The sample reader must
  // therefore set the defaults of skipped columns itself, for example taking the file set-up
  // number from 3 back to 0.
  SampleRecord sample;
};

// Where several columns share a gate, one of them stands for the group. The scan case looks at the
// size of the array instead of a value: MAXROW rows when the scans are read and none when not.
TEST_F(VersionGates, SampleRowColumns) {
  // A reference, not a copy: the lambdas are called after each read and must see the sample as it
  // is then.
  const SampleRecord& s = sample;
  Check({
      {"SetupNumbers above 2.64", 2.64f, Rule::Above, [&] { return s.SetupNumber; }, 7, 0},
      {"FileSetupNames above 2.99", 2.99f, Rule::Above,
       [&] { return s.FileSetupName == "Setup A" ? 1.0 : 0.0; }, 1, 0},
      {"FileSetupNumbers above 4.80", 4.80f, Rule::Above, [&] { return s.FileSetupNumber; }, 3, 0},
      {"VolatileAcquisitionTypes above 4.83", 4.83f, Rule::Above,
       [&] { return s.VolatileAcquisitionType; }, 2, 0},
      {"WavescanAcquisitionTypes above 5.02", 5.02f, Rule::Above,
       [&] { return s.WavescanAcquisitionType; }, 1, 0},
      {"ColumnConditionMethods above 4.85", 4.85f, Rule::Above,
       [&] { return s.ColumnConditionMethod; }, 1, 0},
      {"CombinedConditionsFlag above 4.89", 4.89f, Rule::Above,
       [&] { return s.CombinedConditionsFlag; }, -1, 0},
      {"Multiple rows above 5.0", 5.0f, Rule::Above, [&] { return s.NumberofMultipleSetups; }, 2,
       0},
      {"stored element flags above 6.06", 6.06f, Rule::Above,
       [&] { return s.DifferenceElementFlag; }, -1, 0},
      {"beam deflection above 4.74", 4.74f, Rule::Above, [&] { return s.Magnification; }, 400, 0},
      {"beam centre above 4.74", 4.74f, Rule::Above, [&] { return s.BeamCenter[2]; }, 2.5, 0},
      {"IntegratedIntensitiesUseFlags above 5.22", 5.22f, Rule::Above,
       [&] { return s.IntegratedIntensitiesUseFlag; }, -1, 0},
      {"scans above 5.22", 5.22f, Rule::Above, [&] { return s.InteNumberofPoints.Rows(); }, MAXROW,
       0},
  });
}

// Many of these columns do not fall back to zero. Slope, exponential base and area factor become
// 1, and the count time, take-off and charge come from the line, the sample and the element table.
// The last three gates include their threshold, while those before them exclude it.
TEST_F(VersionGates, ElementChannelColumns) {
  const SampleRecord& s = sample;
  Check({
      {"EDSWeightPercentsElementFlag above 1.80", 1.80f, Rule::Above,
       [&] { return s.EDSWeightPercentsElementFlag[1]; }, -1, 0},
      {"last count times above 4.82 (older: the last line's)", 4.82f, Rule::Above,
       [&] { return s.LastOnCountTime[1]; }, 12, 10},
      {"background slopes above 4.75", 4.75f, Rule::Above,
       [&] { return s.BackgroundSlopeCoefficients(1, 1); }, 1.5, 1},
      {"background polynomial above 4.75", 4.75f, Rule::Above,
       [&] { return s.BackgroundPolynomialCoefficients(2, 1); }, 0.25, 0},
      {"exponential base above 4.87", 4.87f, Rule::Above,
       [&] { return s.BackgroundExponentialBase[1]; }, 3, 1},
      {"channel conditions above 4.89 (older: the sample's)", 4.89f, Rule::Above,
       [&] { return s.TakeOffArray[1]; }, 52.5, 40},
      {"atomic charge above 5.05 (older: the element table's)", 5.05f, Rule::Above,
       [&] { return s.AtomicCharge[1]; }, 3.5, 4},
      {"detector texts above 5.14", 5.14f, Rule::Above,
       [&] { return s.DetectorSlitSize[1] == "1" ? 1.0 : 0.0; }, 1, 0},
      {"integrated set-up above 5.20", 5.20f, Rule::Above,
       [&] { return s.IntegratedIntensitiesInitialStepSize[1]; }, 0.5, 0},
      {"SpecifiedAreaPeakFactor above 5.35", 5.35f, Rule::Above,
       [&] { return s.SpecifiedAreaPeakFactor[1]; }, 1.25, 1},
      {"StdAssignsFlag from 5.37", 5.37f, Rule::From, [&] { return s.StdAssignsFlag[1]; }, -1, 0},
      {"DisableQuantFlag from 6.01", 6.01f, Rule::From, [&] { return s.DisableQuantFlag[1]; }, -1,
       0},
      {"DisableAcqFlag from 6.04", 6.04f, Rule::From, [&] { return s.DisableAcqFlag[1]; }, -1, 0},
  });
}

TEST_F(VersionGates, CountColumns) {
  const SampleRecord& s = sample;
  Check({
      {"UnknownCountFactor above 2.44", 2.44f, Rule::Above,
       [&] { return s.UnknownCountFactor(1, 1); }, 1.5, 0},
      {"UnknownMaxCount above 4.0", 4.0f, Rule::Above, [&] { return s.UnknownMaxCount(1, 1); },
       5000, 0},
      {"OnBeamCountsArray above 5.01", 5.01f, Rule::Above,
       [&] { return s.OnBeamCountsArray(1, 1); }, 21, 0},
  });
}

// Every gate on the Run row includes its threshold. Unread options show the reset value, such as 4
// for IBKS, except the three kept from the settings and the Faraday factor set in Read.
TEST_F(VersionGates, RunColumns) {
  const RunOptions& r = RunState();
  Check({
      {"UseDeadtimeCorrectionFlag from 1.13", 1.13f, Rule::From,
       [&] { return r.UseDeadtimeCorrectionFlag; }, 0, -1},
      {"AbsorbedCurrentMeasureFlag from 1.84", 1.84f, Rule::From,
       [&] { return r.AbsorbedCurrentMeasureFlag; }, -1, 0},
      {"DeadtimeCorrectionType from 2.64", 2.64f, Rule::From,
       [&] { return r.DeadtimeCorrectionType; }, 2, 1},
      {"auto focus from 2.66", 2.66f, Rule::From, [&] { return r.UseAutoFocusFlag; }, -1, 0},
      {"AutomateNewSampleBasisFlag from 3.0", 3.0f, Rule::From,
       [&] { return r.AutomateNewSampleBasisFlag; }, -1, 0},
      {"LoadStdDataFromFileSetupFlag from 3.01", 3.01f, Rule::From,
       [&] { return r.LoadStdDataFromFileSetupFlag; }, 0, -1},
      {"automatic format from 4.03", 4.03f, Rule::From,
       [&] { return r.UseAutomaticFormatForResultsFlag; }, -1, 0},
      {"FaradayCountsToCurrentFactor from 4.21", 4.21f, Rule::From,
       [&] { return r.FaradayCountsToCurrentFactor; }, 2, 1},
      {"CalculateElectronandXrayRanges from 4.52", 4.52f, Rule::From,
       [&] { return r.CalculateElectronandXrayRanges; }, -1, 0},
      {"UseOxygenFromHalogensCorrection from 4.71", 4.71f, Rule::From,
       [&] { return r.UseOxygenFromHalogensCorrection; }, -1, 0},
      {"UseAlternatingOnAndOffPeakAcquisition from 4.72", 4.72f, Rule::From,
       [&] { return r.UseAlternatingOnAndOffPeakAcquisition; }, -1, 0},
      {"ColumnConditionMethod from 4.86", 4.86f, Rule::From,
       [&] { return r.ColumnConditionMethod; }, 1, 0},
      {"FaradayCurrentUnits from 4.87", 4.87f, Rule::From,
       [&] { return r.FaradayCurrentUnits == "uA" ? 1.0 : 0.0; }, 1, 0},
      {"UseChargeBalanceCalculation from 5.07", 5.07f, Rule::From,
       [&] { return r.UseChargeBalanceCalculation; }, -1, 0},
      {"UseZeroPointCalibrationCurveFlag from 5.11", 5.11f, Rule::From,
       [&] { return r.UseZeroPointCalibrationCurveFlag; }, -1, 0},
      {"UseBeamDeflection from 5.16", 5.16f, Rule::From, [&] { return r.UseBeamDeflection; }, -1,
       0},
      {"UseAutomaticFormatForResultsType from 5.32", 5.32f, Rule::From,
       [&] { return r.UseAutomaticFormatForResultsType; }, 2, 0},
      {"spectrometer counts from 5.36", 5.36f, Rule::From, [&] { return r.NumberOfFixedSpecs; }, 1,
       2},
      {"UseAPFOption from 5.36", 5.36f, Rule::From, [&] { return r.UseAPFOption; }, 1, 0},
      {"ExcelMethodOption from 6.02", 6.02f, Rule::From, [&] { return r.ExcelMethodOption; }, 1, 0},
      {"UseAggregateIntensitiesFlag from 6.04", 6.04f, Rule::From,
       [&] { return r.UseAggregateIntensitiesFlag; }, -1, 0},
      {"IBKS from 6.05", 6.05f, Rule::From, [&] { return r.IBKS; }, 3, 4},
      {"IZAF from 6.05", 6.05f, Rule::From, [&] { return r.IZAF; }, 2, 1},
      {"IELC from 6.07", 6.07f, Rule::From, [&] { return r.IELC; }, 1, 0},
  });
}

// The columns of the Current table exclude their thresholds and use the same versions as their
// counterparts on the sample: 1.80, 4.0, 5.14 and 5.20. The Standard table is gated as a whole and
// includes its threshold.
TEST_F(VersionGates, CurrentAndStandardTables) {
  const CurrentState& c = Current();
  Check({
      {"CurEDSWeightPercentsElementFlag above 1.80", 1.80f, Rule::Above,
       [&] { return c.CurEDSWeightPercentsElementFlag[1]; }, -1, 0},
      {"CurUnknownMaxCount above 4.0", 4.0f, Rule::Above, [&] { return c.CurUnknownMaxCount[1]; },
       5000, 100000000},
      {"detector texts above 5.14", 5.14f, Rule::Above,
       [&] { return c.CurDetectorMode[1] == "int" ? 1.0 : 0.0; }, 1, 0},
      {"integrated flag above 5.20", 5.20f, Rule::Above,
       [&] { return c.CurIntegratedIntensitiesUseIntegratedFlag[1]; }, -1, 0},
      {"Standard table from 2.86", 2.86f, Rule::From,
       [&] { return SampleList().NumberOfStandards; }, 2, 1},
  });
}

}  // namespace
}  // namespace orvane::test
