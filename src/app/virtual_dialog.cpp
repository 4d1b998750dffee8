#include "app/virtual_dialog.h"

#include <algorithm>

#include "common/constants.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "probedb/run_options.h"
#include "probedb/standard_db.h"
#include "probedb/virtual_record.h"

namespace orvane {

namespace {

// Runs an update of the controls from the record; a standard the index
// lacks comes back as 0, and its list then keeps the entry it had selected.
template <class Body>
void KeepingSelections(VirtualControls& controls, Body&& body) {
  const int16_t kept[] = {controls.Standard, controls.FitStandard1, controls.FitStandard2};
  body();
  int16_t* shown[] = {&controls.Standard, &controls.FitStandard1, &controls.FitStandard2};
  for (int i = 0; i < 3; ++i)
    if (*shown[i] == 0) *shown[i] = kept[i];
}

}  // namespace

void VirtualPresenter::Load() {
  Trap("VirtualLoad", [&] {
    VirtualLoad();
    const ElementTables& t = Tables();
    Elements.clear();
    for (int z = 1; z <= MAXELM; ++z) Elements.push_back(t.ElementSymbols[z]);
    XRays.clear();
    for (int x = 1; x <= MAXRAY; ++x) XRays.push_back(t.XraySymbols[x]);
    Motors.clear();
    for (int16_t m = 1; m <= RunState().NumberOfTunableSpecs; ++m) Motors.push_back(NumText(m));
    // A sorted list box orders its entries by their text, letters of
    // either case alike.
    Standards = StandardLoadList();
    std::stable_sort(Standards.begin(), Standards.end(),
                     [](const VirtualStandardItem& a, const VirtualStandardItem& b) {
                       return LCase(a.first) < LCase(b.first);
                     });
    Controls = VirtualControls{};
    ReloadList();
    // Selecting the last stored line is a click on it: the line is read
    // into the record. A line that cannot be read is shown as its click
    // shows it, and the dialog still opens.
    if (!ListVirtual.empty()) {
      ListVirtualIndex = static_cast<int>(ListVirtual.size()) - 1;
      try {
        VirtualClicked();
      } catch (const OrvaneError& e) {
        ShowError(e);
      }
    }
    Update();
  });
}

void VirtualPresenter::ElementChanged() { VirtualElementUpdate(Controls); }

void VirtualPresenter::MotorChanged() { VirtualMotorUpdate(Controls, Crystals); }

void VirtualPresenter::VirtualClicked() {
  KeepingSelections(Controls, [&] { VirtualGet(SelectedLine(), Controls, Crystals); });
}

void VirtualPresenter::Add() {
  VirtualSave(Controls);
  VirtualCreate(m_engine, ListVirtual);
  ListVirtualIndex = -1;  // the list was filled again
}

void VirtualPresenter::Close() { VirtualSave(Controls); }

void VirtualPresenter::Delete() {
  VirtualDelete(SelectedLine());
  ReloadList();
}

std::string VirtualPresenter::SelectedLine() const {
  if (ListVirtualIndex < 0 || ListVirtualIndex >= static_cast<int>(ListVirtual.size())) return "";
  return ListVirtual[static_cast<std::size_t>(ListVirtualIndex)];
}

void VirtualPresenter::Update() {
  KeepingSelections(Controls, [&] { VirtualUpdate(Controls, Crystals); });
}

void VirtualPresenter::ReloadList() {
  ListVirtualIndex = -1;
  DataVirtualLoad(ListVirtual);
}

}  // namespace orvane
