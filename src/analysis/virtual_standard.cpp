/*
 * Estimates the intensity an element would give on a standard by interpolating between two other
 * elements measured on their own standards. VirtualLoad supplies starting values, VirtualUpdate
 * shows the record in the controls and VirtualSave reads them back; VirtualCreate then checks,
 * calculates and stores it. VirtualCalculate2 later looks up a stored row for a sample channel.
 * These steps share Virtual().CurrentVirtual, so each one works on what the previous one left
 * there.
 */
#include "analysis/virtual_standard.h"

#include "common/checked.h"
#include "common/constants.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/log.h"
#include "common/misc_format.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "physics/spectrometer_position.h"
#include "physics/zaf_engine.h"
#include "probedb/file_info.h"
#include "probedb/run_engine.h"
#include "probedb/run_options.h"
#include "probedb/standard_db.h"
#include "startup/instrument.h"
#include "startup/program_files.h"

namespace orvane {

// The state is built on the first call and lasts for the program's life; callers get a reference
// to the same object, so a change through one is seen by the others.
VirtualState& Virtual() {
  static VirtualState state;
  return state;
}

// Builds the lookup key from the channel's element, line, spectrometer, crystal, kilovolts and
// assigned standard, then reads the stored intensity. The key is written into CurrentVirtual, so a
// call replaces those fields of the record the controls work on.
void VirtualCalculate2(int16_t chan, const SampleRecord& sample, float& intensity) {
  const char* const proc = "VirtualCalculate2";
  intensity = 0;
  Trap(proc, [&] {
    VirtualRecord& v = Virtual().CurrentVirtual;
    v.VirElement = ElementSymbolIndex(sample.Symbol[chan]);
    if (v.VirElement == 0) Warn(proc, "Invalid vitual element");
    v.VirXray = IPOS1(MAXRAY, sample.Xray[chan], Tables().XraySymbols);
    if (v.VirXray == 0) Warn(proc, "Invalid virtual xray");
    v.VirMotor = sample.Motor[chan];
    // Crystal tables count fixed spectrometers first, while Motor counts the tunable ones from 1:
    // with 3 fixed, motor 2 is position 5.
    v.VirCrystal = MiscGetCrystalIndex(
        ToInt16(static_cast<double>(v.VirMotor) + RunState().NumberOfFixedSpecs),
        sample.Crystal[chan]);
    if (v.VirCrystal == 0)
      Warn(proc, "Invalid crystal or crystal not available for this spectrometer");
    v.VirKilovolts = sample.KiloVoltsArray[chan];
    v.VirStandard = sample.StdAssign[chan];
    v.VirIntensity = 0;  // an older file holds no rows and leaves it
    DataVirtualGet(v);
    // The stored value is per unit of beam, so it is scaled to the run's nominal beam here.
    intensity = ToSingle(static_cast<double>(v.VirIntensity) * RunState().NominalBeam);
  });
}

// Turns both fit intensities into pure-element ones, draws a straight line through them over
// atomic number, and scales the result by the virtual standard's k-ratio. For elements 17 and 19
// with intensities 50 and 60 and k-ratios of 0.5, the pure values are 100 and 120; element 18 gets
// 110, and a k-ratio of 0.4 makes that 44. The three k-ratios must already be in v.
void VirtualCalculateIntensity(VirtualRecord& v) {
  const char* const proc = "VirtualCalculateIntensity";
  Trap(proc, [&] {
    // Equal fit elements would make the divisor of step zero.
    if (v.VirFitElement2 == v.VirFitElement1)
      Warn(proc, "Unable to calculate virtual intensity fit");
    const float pure1 = DivF(v.VirFitIntensity1, v.VirFitKRatio1);
    const float pure2 = DivF(v.VirFitIntensity2, v.VirFitKRatio2);
    // The whole difference between the pure intensities, not yet per unit of atomic number; step
    // divides by the distance between the elements. In the example it is 20, rise is 20 and step
    // is 10.
    const float slope = ToSingle(static_cast<double>(pure2) - pure1);
    const float rise = ToSingle(static_cast<double>(slope) * (v.VirElement - v.VirFitElement1));
    const float step = DivF(rise, static_cast<float>(v.VirFitElement2 - v.VirFitElement1));
    const float pure = ToSingle(static_cast<double>(pure1) + step);
    v.VirIntensity = ToSingle(static_cast<double>(pure) * v.VirKRatio);
  });
}

}  // namespace orvane

namespace orvane {

namespace {

// Gives 0 for a symbol that is not in the table, which callers test before using the result as an
// index.
int16_t ElementOf(const std::string& text) {
  return ElementSymbolIndex(Trim(text));
}

int16_t XrayOf(const std::string& text) { return IPOS1(MAXRAY, Trim(text), Tables().XraySymbols); }

// A number typed into a box; 0 when it is not one.
double ValueOf(const std::string& text) { return ParseNumber(text).value_or(0); }

// Position of a tunable spectrometer in the instrument tables, where the fixed ones come first:
// with 2 fixed, motor 1 is 3.
int16_t SpectrometerOf(int16_t motor) {
  return ToInt16(static_cast<double>(RunState().NumberOfFixedSpecs) + motor);
}

}  // namespace

// Gets one k-ratio by treating the standard as the sample and as its own standard. which selects
// the standard, the element and the field that receives the result: 1 the virtual pair, 2 the
// first fit pair, anything else the second.
void VirtualGetZAF(ZAFEngine& engine, int16_t which, VirtualRecord& v) {
  Trap("VirtualGetZAF", [&] {
    VirtualState& st = Virtual();
    const int16_t standard = which == 1   ? v.VirStandard
                             : which == 2 ? v.VirFitStandard1
                                          : v.VirFitStandard2;
    const int16_t element = which == 1   ? v.VirElement
                            : which == 2 ? v.VirFitElement1
                                         : v.VirFitElement2;
    StandardGetMDBStandard(standard, st.VirtualStdSample);
    // Copying the loaded standard gives both records the same channels, so no alignment step is
    // needed before ZAFStd.
    st.VirtualSample = st.VirtualStdSample;
    InitStandards(st.VirtualAnalysis);
    // Channels are assigned to the standard itself, whatever the run has assigned.
    for (int c = 1; c <= st.VirtualSample.LastChan; ++c) st.VirtualSample.StdAssign[c] = standard;
    ZAFLoadRunSelections(engine);
    // The index is a fixed 1, not the standard's position in the run's list; the factors are then
    // read from StdKfacs by channel.
    ZAFStd(engine, 1, st.VirtualAnalysis, st.VirtualSample, st.VirtualStdSample);
    // A standard without the element gives channel 0 and so a k-ratio of 0, which a fit intensity
    // cannot be divided by. VirtualCreate checks for the element beforehand.
    const int16_t c = IPOS1(st.VirtualStdSample.LastChan, Tables().ElementSymbols[element],
                            st.VirtualStdSample.Symbol);
    const float k = c == 0 ? 0.0f : st.VirtualAnalysis.StdKfacs[c];
    (which == 1 ? v.VirKRatio : which == 2 ? v.VirFitKRatio1 : v.VirFitKRatio2) = k;
  });
}

// All three k-ratios come first, because the interpolation divides by two of them and multiplies
// by the third.
void VirtualCalculate(ZAFEngine& engine, VirtualRecord& v) {
  Trap("VirtualCalculate", [&] {
    for (int16_t which = 1; which <= 3; ++which) VirtualGetZAF(engine, which, v);
    VirtualCalculateIntensity(v);
    // The results are already in v, so leaving here skips nothing but the log.
    if (!IsSet(Log().DebugMode)) return;
    const auto line = [](const std::string& label, double x) { IOWriteLog(label + NumText(x)); };
    line("Element: ", v.VirElement);
    line("Xray: ", v.VirXray);
    line("Spectrometer: ", v.VirMotor);
    line("Crystal: ", v.VirCrystal);
    line("Standard: ", v.VirStandard);
    line("Takeoff: ", v.VirTakeoff);
    line("Kilovolts: ", v.VirKilovolts);
    IOWriteLog("");
    line("Fit Element 1: ", v.VirFitElement1);
    line("Fit Standard 1: ", v.VirFitStandard1);
    line("Fit Intensity 1: ", v.VirFitIntensity1);
    line("Fit Element 2: ", v.VirFitElement2);
    line("Fit Standard 2: ", v.VirFitStandard2);
    line("Fit Intensity 2: ", v.VirFitIntensity2);
    IOWriteLog("");
    line("K-ratio: ", v.VirKRatio);
    line("Fit K-ratio 1: ", v.VirFitKRatio1);
    line("Fit K-ratio 2: ", v.VirFitKRatio2);
    IOWriteLog("");
    line("Fit Intensity 1 (pure): ", DivF(v.VirFitIntensity1, v.VirFitKRatio1));
    line("Fit Intensity 2 (pure): ", DivF(v.VirFitIntensity2, v.VirFitKRatio2));
    // The record keeps no pure interpolated intensity, so it is recovered by dividing the k-ratio
    // out again.
    line("Interpolated Virtual Intensity (pure): ", DivF(v.VirIntensity, v.VirKRatio));
    line("Interpolated Virtual Intensity: ", v.VirIntensity);
  });
}

// Replaces only fields that are still 0, so earlier choices survive reopening. The x-ray line and
// crystal are not set here; VirtualUpdate proposes them from the element and spectrometer.
void VirtualLoad() {
  const char* const proc = "VirtualLoad";
  Trap(proc, [&] {
    // Version 5.36 itself is refused; the file must be newer.
    if (!(FileInfo().ProbeDataFileVersionNumber > 5.36f))
      Warn(proc,
           "Data file version number is too old for this feature. Create a new file and try "
           "again.");
    if (RunState().NumberOfTunableSpecs <= 0) Warn(proc, "No tunable spectrometers present");
    VirtualRecord& v = Virtual().CurrentVirtual;
    const StandardDbState& index = StandardDb();
    // Gives 0 when the database holds fewer standards than the position asked for, and
    // VirtualCreate refuses a standard of 0.
    const auto indexed = [&](int n) {
      return n <= index.NumberOfIndexStandards ? index.IndexStandardNumbers[n] : int16_t{0};
    };
    if (v.VirTakeoff == 0) v.VirTakeoff = RunState().DefaultTakeOff;
    if (v.VirKilovolts == 0) v.VirKilovolts = RunState().DefaultKiloVolts;
    if (v.VirMotor == 0) v.VirMotor = 1;
    // Element 18 starts between its neighbours 17 and 19, and the standards follow the same
    // pattern: index entry 2 between entries 1 and 3.
    if (v.VirElement == 0) v.VirElement = 18;
    if (v.VirFitElement1 == 0) v.VirFitElement1 = 17;
    if (v.VirFitElement2 == 0) v.VirFitElement2 = 19;
    if (v.VirStandard == 0) v.VirStandard = indexed(2);
    if (v.VirFitStandard1 == 0) v.VirFitStandard1 = indexed(1);
    if (v.VirFitStandard2 == 0) v.VirFitStandard2 = indexed(3);
  });
}

// Copies the controls into CurrentVirtual field by field as they are checked, not in one step at
// the end. Text that is not a number reads as 0.
void VirtualSave(const VirtualControls& controls) {
  const char* const proc = "VirtualSave";
  Trap(proc, [&] {
    VirtualRecord& v = Virtual().CurrentVirtual;
    v.VirElement = ElementOf(controls.Element);
    if (v.VirElement == 0) Warn(proc, "Invalid vitual element");
    v.VirXray = XrayOf(controls.XRay);
    if (v.VirXray == 0) Warn(proc, "Invalid virtual xray");
    // A local copy is passed, so the call cannot alter the symbol table.
    std::string xray = Tables().XraySymbols[v.VirXray];
    XrayGetKevLambda(Tables().ElementSymbols[v.VirElement], xray);
    const double motor = ValueOf(controls.Motor);
    // The range is tested on the double before narrowing, so an entry such as 99999 is refused
    // here and never reaches ToInt16.
    if (motor < 1 || motor > RunState().NumberOfTunableSpecs)
      Warn(proc, "Invalid spectrometer number");
    v.VirMotor = ToInt16(motor);
    v.VirCrystal = MiscGetCrystalIndex(SpectrometerOf(v.VirMotor), controls.Crystal);
    if (v.VirCrystal == 0)
      Warn(proc, "Invalid crystal or crystal not available for this spectrometer");
    MiscGetCrystalParameters(controls.Crystal, Files().CrystalsFileName);
    const float kilovolts = ToSingle(ValueOf(controls.Kilovolts));
    // Both limits, 1 and 50, are accepted; an empty or non-numeric box reads as 0 and is refused.
    if (kilovolts < 1 || kilovolts > 50) Warn(proc, "Invalid kilovolts");
    v.VirKilovolts = kilovolts;
    v.VirFitElement1 = ElementOf(controls.FitElement1);
    v.VirFitElement2 = ElementOf(controls.FitElement2);
    if (v.VirFitElement1 == 0 || v.VirFitElement2 == 0) Warn(proc, "Invalid fit element");
    // 0 means nothing is selected in the list and keeps the record's standard. VirtualUpdate sets
    // 0 for a standard missing from the index, so saving does not erase such a number.
    if (controls.Standard != 0) v.VirStandard = controls.Standard;
    if (controls.FitStandard1 != 0) v.VirFitStandard1 = controls.FitStandard1;
    if (controls.FitStandard2 != 0) v.VirFitStandard2 = controls.FitStandard2;
    // Intensities are not checked here; VirtualCreate refuses those of 0 or less.
    v.VirFitIntensity1 = ToSingle(ValueOf(controls.FitIntensity1));
    v.VirFitIntensity2 = ToSingle(ValueOf(controls.FitIntensity2));
  });
}

// Repeats the range checks of VirtualSave because CurrentVirtual can also come from VirtualLoad or
// a stored row. The order matters: the calculation fills the record before it is stored, and the
// list is reloaded last so that it reflects the stored row.
void VirtualCreate(ZAFEngine& engine, std::vector<std::string>& list) {
  const char* const proc = "VirtualCreate";
  Trap(proc, [&] {
    VirtualRecord& v = Virtual().CurrentVirtual;
    const auto fail = [&](const char* text) { Warn(proc, text); };
    if (v.VirElement < 1 || v.VirElement > MAXELM) fail("Invalid virtual element");
    if (v.VirXray < 1 || v.VirXray > MAXRAY) fail("Invalid virtual x-ray");
    if (v.VirMotor < 1 || v.VirMotor > RunState().NumberOfTunableSpecs)
      fail("Invalid spectrometer number");
    // Must follow the spectrometer check, since the motor number indexes the crystal counts.
    if (v.VirCrystal < 1 ||
        v.VirCrystal > Instrument().ScalNumberOfCrystals[SpectrometerOf(v.VirMotor)])
      fail("Invalid spectrometer crystal");
    if (v.VirElement == v.VirFitElement1 || v.VirElement == v.VirFitElement2)
      fail("Virtual element is same as one of the fit elements");
    if (v.VirFitElement1 < 1 || v.VirFitElement1 > MAXELM || v.VirFitElement2 < 1 ||
        v.VirFitElement2 > MAXELM)
      fail("Invalid fit element");
    if (v.VirFitElement1 == v.VirFitElement2) fail("Fit elements are the same");
    if (v.VirStandard <= 0) fail("Invalid virtual standard");
    if (v.VirFitStandard1 <= 0 || v.VirFitStandard2 <= 0) fail("Invalid fit standard");
    if (v.VirFitIntensity1 <= 0 || v.VirFitIntensity2 <= 0) fail("Invalid fit intensity");
    // Loads the standard's composition and requires the element in it; otherwise its k-ratio would
    // be 0. VirtualStdSample is only scratch here, as VirtualGetZAF loads it again.
    const auto holds = [&](int16_t standard, int16_t element) {
      SampleRecord& s = Virtual().VirtualStdSample;
      StandardGetMDBStandard(standard, s);
      const std::string& symbol = Tables().ElementSymbols[element];
      if (IPOS1(s.LastChan, symbol, s.Symbol) == 0)
        Warn(proc, "Element " + Tables().ElementSymbolsDisplay[element] +
                       " was not found in standard " + NumText(standard));
    };
    holds(v.VirStandard, v.VirElement);
    holds(v.VirFitStandard1, v.VirFitElement1);
    holds(v.VirFitStandard2, v.VirFitElement2);
    VirtualCalculate(engine, v);
    DataVirtualSave(v);
    DataVirtualLoad(list);
  });
}

// Reads a list row back into v, in the order element, line, spectrometer, crystal, standard,
// kilovolts, then label, element, standard and intensity for each fit. A change to the row's
// layout must be matched here.
void VirtualParse(std::string text, VirtualRecord& v) {
  const char* const proc = "VirtualParse";
  Trap(proc, [&] {
    std::string token;
    // Takes the next field off the front of text, which is why text is passed by value. Dropping
    // or adding a call shifts the fields after it.
    const auto next = [&] {
      MiscParseStringToString(text, token);
      return token;
    };
    v.VirElement = ElementOf(next());
    if (v.VirElement == 0) Warn(proc, "Virtual element was invalid- unable to load");
    v.VirXray = XrayOf(next());
    if (v.VirXray == 0) Warn(proc, "Virtual x-ray was invalid- unable to load");
    v.VirMotor = ToInt16(ValueOf(next()));
    if (v.VirMotor == 0) Warn(proc, "Virtual spectrometer was invalid- unable to load");
    // The crystal index depends on the spectrometer, so the motor must be read and checked first.
    v.VirCrystal = MiscGetCrystalIndex(SpectrometerOf(v.VirMotor), next());
    if (v.VirCrystal == 0) Warn(proc, "Virtual crystal was invalid- unable to load");
    v.VirStandard = ToInt16(ValueOf(next()));
    if (v.VirStandard == 0) Warn(proc, "Virtual standard was invalid- unable to load");
    v.VirKilovolts = ToSingle(ValueOf(next()));
    if (v.VirKilovolts == 0) Warn(proc, "Virtual kilovolts is invalid- unable to load");
    // Both fits draw on the same remaining text, so the first must be read before the second.
    const auto fit = [&](int16_t& element, int16_t& standard, float& intensity) {
      next();  // "Fit1:" or "Fit2:"
      element = ElementOf(next());
      if (element == 0) Warn(proc, "Virtual fit element was invalid- unable to load");
      standard = ToInt16(ValueOf(next()));
      if (standard == 0) Warn(proc, "Virtual fit standard was invalid- unable to load");
      intensity = ToSingle(ValueOf(next()));
      if (intensity == 0) Warn(proc, "Virtual fit intensity was invalid- unable to load");
    };
    fit(v.VirFitElement1, v.VirFitStandard1, v.VirFitIntensity1);
    fit(v.VirFitElement2, v.VirFitStandard2, v.VirFitIntensity2);
  });
}

// Shows CurrentVirtual in the controls. The two update calls come last because they read the
// element and spectrometer back from the controls set above.
void VirtualUpdate(VirtualControls& controls, std::vector<std::string>& crystals) {
  Trap("VirtualUpdate", [&] {
    const VirtualRecord& v = Virtual().CurrentVirtual;
    const ElementTables& t = Tables();
    // A number outside 1 to MAXELM shows as an empty box instead of indexing past the table.
    const auto symbol = [&](int16_t z) {
      return z >= 1 && z <= MAXELM ? t.ElementSymbolsDisplay[z] : std::string();
    };
    controls.Element = symbol(v.VirElement);
    controls.Motor = NumText(v.VirMotor);
    controls.FitElement1 = symbol(v.VirFitElement1);
    controls.FitElement2 = symbol(v.VirFitElement2);
    controls.Kilovolts = MiscAutoFormat(v.VirKilovolts);
    controls.FitIntensity1 = MiscAutoFormat(v.VirFitIntensity1);
    controls.FitIntensity2 = MiscAutoFormat(v.VirFitIntensity2);
    const StandardDbState& index = StandardDb();
    // A standard that is not in the database index becomes 0, no selection, while the record keeps
    // its number.
    const auto selected = [&](int16_t number) {
      return IPOS2(index.NumberOfIndexStandards, number, index.IndexStandardNumbers) > 0
                 ? number
                 : int16_t{0};
    };
    controls.Standard = selected(v.VirStandard);
    controls.FitStandard1 = selected(v.VirFitStandard1);
    controls.FitStandard2 = selected(v.VirFitStandard2);
    VirtualElementUpdate(controls);
    VirtualMotorUpdate(controls, crystals);
  });
}

void VirtualElementUpdate(VirtualControls& controls) {
  Trap("VirtualElementUpdate", [&] {
    const int16_t z = ElementOf(controls.Element);
    if (z == 0) return;
    // The default line is proposed when the box is empty or the element differs from the record's,
    // so a chosen line stays while the element is unchanged.
    if (Trim(controls.XRay).empty() || z != Virtual().CurrentVirtual.VirElement)
      controls.XRay = Tables().DefaultXrays[z];
  });
}

// Refills the crystal list for the chosen spectrometer and proposes the element's default crystal.
// The list is cleared first, so an invalid spectrometer leaves it empty.
void VirtualMotorUpdate(VirtualControls& controls, std::vector<std::string>& crystals) {
  Trap("VirtualMotorUpdate", [&] {
    crystals.clear();
    const double motor = ValueOf(controls.Motor);
    const int16_t spec = ToInt16(RunState().NumberOfFixedSpecs + motor);
    if (spec < 1 || spec > MAXSPEC) return;
    const InstrumentState& ins = Instrument();
    for (int n = 1; n <= ins.ScalNumberOfCrystals[spec]; ++n)
      crystals.push_back(ins.ScalCrystalNames(n, spec));
    const int16_t z = ElementOf(controls.Element);
    if (z == 0) return;
    const std::string wanted = LCase(Trim(Tables().DefaultCrystals[z]));
    // Names are compared without case or outer spaces, but the instrument's own spelling goes into
    // the control. If the spectrometer lacks the default crystal, the current choice stays.
    for (const std::string& crystal : crystals)
      if (LCase(Trim(crystal)) == wanted) controls.Crystal = crystal;
  });
}

// Parses into a local record and replaces CurrentVirtual only after that, so a row is not mixed
// into it field by field. The assignment must precede VirtualUpdate, which reads CurrentVirtual.
void VirtualGet(const std::string& selected, VirtualControls& controls,
                std::vector<std::string>& crystals) {
  Trap("VirtualGet", [&] {
    if (selected.empty()) return;
    VirtualRecord v;
    VirtualParse(selected, v);
    Virtual().CurrentVirtual = v;
    VirtualUpdate(controls, crystals);
  });
}

void VirtualDelete(const std::string& selected) {
  Trap("VirtualDelete", [&] {
    if (selected.empty()) return;
    // Cancel is the default button: Enter does not delete.
    if (UI().AskWithDefault("VirtualDelete",
                            "Are you sure you want to delete the selected virtual standard "
                            "intensity calculation?",
                            Buttons::OKCancel, MsgKind::Question, Answer::Cancel) != Answer::OK)
      return;
    // The row is parsed back into the shared record because the deletion takes a record, not text;
    // CurrentVirtual therefore holds the deleted row's values afterwards.
    VirtualParse(selected, Virtual().CurrentVirtual);
    DataVirtualDelete(Virtual().CurrentVirtual);
  });
}

}  // namespace orvane
