// The logic of the Virtual Standards dialog: the lists its boxes offer, the
// texts and selections its controls hold, and what each of its events runs
// (analysis/virtual_standard.h). The window binds its widgets to
// VirtualPresenter::Controls and the lists, forwards each event and shows
// the state again; nothing here shows a window.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/virtual_standard.h"
#include "physics/zaf_engine.h"

namespace orvane {

// A standard list's entry: its text and the standard's number.
using VirtualStandardItem = std::pair<std::string, int16_t>;

class VirtualPresenter {
 public:
  explicit VirtualPresenter(ZAFEngine& engine) : m_engine(engine) {}

  // The texts of the boxes and the numbers of the selected standards.
  VirtualControls Controls;

  // What the boxes and lists offer.
  std::vector<std::string> Elements;           // the three element boxes
  std::vector<std::string> XRays;              // the x-ray line box
  std::vector<std::string> Motors;             // the spectrometer box: " 1", " 2" ...
  std::vector<std::string> Crystals;           // the crystals of the spectrometer in its box
  std::vector<VirtualStandardItem> Standards;  // the three standard lists, sorted by text
  std::vector<std::string> ListVirtual;        // one line per stored virtual standard
  int ListVirtualIndex = -1;                   // the selected line, -1 for none

  // Refuses a file too old for virtual standards or a run without tunable
  // spectrometers; otherwise fills the boxes and lists, gives the record
  // its defaults, selects the last stored line (which reads it, as a click
  // does) and shows the record.
  void Load();
  // A change of the element box: its default x-ray line.
  void ElementChanged();
  // A change of the spectrometer box: its crystals, with the element's
  // default crystal when the spectrometer has it.
  void MotorChanged();
  // A click on a stored line: the line into the record and the controls.
  void VirtualClicked();
  // "Add": the controls into the record, then the record calculated,
  // stored and the stored lines listed again.
  void Add();
  // "Close": the controls into the record; a refusal keeps the dialog open.
  void Close();
  // "Delete": the selected stored line deleted after the user agrees, and
  // the stored lines listed again.
  void Delete();

  // The text of the selected stored line; "" when none is selected.
  std::string SelectedLine() const;

 private:
  // The record into the controls; a standard the index lacks leaves its
  // list's selection as it was.
  void Update();
  void ReloadList();

  ZAFEngine& m_engine;
};

}  // namespace orvane
