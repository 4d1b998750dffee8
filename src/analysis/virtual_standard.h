// Virtual standards: a standard intensity for a channel whose element was
// measured on no standard, interpolated linearly in atomic number between
// the pure-element intensities of two fit elements measured at the same
// spectrometer, crystal and beam energy, times the element's k-ratio in the
// channel's assigned standard. The rows live in the probe database's
// Virtual table (probedb/virtual_record.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"
#include "probedb/virtual_record.h"

namespace orvane {

struct VirtualState {
  VirtualRecord CurrentVirtual;
  // Work records of the k-ratio calculation.
  AnalysisRecord VirtualAnalysis;
  SampleRecord VirtualStdSample;
  SampleRecord VirtualSample;
};
VirtualState& Virtual();

// The stored virtual intensity of the channel's condition and assigned
// standard, in counts per second at the nominal beam. intensity is 0 on
// entry and after any failure.
void VirtualCalculate2(int16_t chan, const SampleRecord& sample, float& intensity);

// VirIntensity of v from its fit intensities and k-ratios.
void VirtualCalculateIntensity(VirtualRecord& v);

// The k-ratio of an element in a standard at the run's default take-off and
// beam energy: which 1 the virtual element in VirStandard (into VirKRatio),
// 2 and 3 the fit elements in their standards (VirFitKRatio1 and 2).
void VirtualGetZAF(ZAFEngine& engine, int16_t which, VirtualRecord& v);

// The three k-ratios and the intensity of v.
void VirtualCalculate(ZAFEngine& engine, VirtualRecord& v);

// What the Virtual Standards dialog's controls hold: the texts of the combo
// and text boxes and the item data of the selected list entries (0 where
// nothing is selected).
struct VirtualControls {
  std::string Element, XRay, Motor, Crystal, Kilovolts;
  std::string FitElement1, FitElement2, FitIntensity1, FitIntensity2;
  int16_t Standard = 0, FitStandard1 = 0, FitStandard2 = 0;
};

// The record into the controls: element, spectrometer, fit elements, the
// three numbers and the standards (0 for one not in the standard index);
// then the element and spectrometer updates, as the boxes' change events
// run them. crystals gets the crystal box's list.
void VirtualUpdate(VirtualControls& controls, std::vector<std::string>& crystals);

// A known element in the element box gives an empty x-ray box, or any when
// the element is not the record's, the element's default line.
void VirtualElementUpdate(VirtualControls& controls);

// crystals gets the crystals of the spectrometer in the box; for a known
// element its default crystal, when the spectrometer has it, becomes the
// crystal box's text.
void VirtualMotorUpdate(VirtualControls& controls, std::vector<std::string>& crystals);

// The selected list line parsed into an empty record, which becomes
// CurrentVirtual; nothing without a selection.
void VirtualGet(const std::string& selected, VirtualControls& controls,
                std::vector<std::string>& crystals);

// Refuses a file too old for virtual standards or a run without tunable
// spectrometers; otherwise gives the fields of CurrentVirtual that are 0
// their defaults.
void VirtualLoad();

// The controls into CurrentVirtual, each value checked.
void VirtualSave(const VirtualControls& controls);

// Checks CurrentVirtual, calculates it and stores it; list gets the
// dialog's list of stored rows.
void VirtualCreate(ZAFEngine& engine, std::vector<std::string>& list);

// Reads a line of the dialog's list into v (the fields the line holds).
void VirtualParse(std::string text, VirtualRecord& v);

// Deletes the stored row of the selected list line after the user agrees.
void VirtualDelete(const std::string& selected);

}  // namespace orvane
