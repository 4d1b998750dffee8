// Virtual standard intensities (table Virtual): a standard intensity for an
// element condition interpolated from the measured intensities of two fit
// elements. A row is identified by element, line, spectrometer, crystal and
// kilovolts; a lookup adds the standard. Files of version 5.36 and older
// have no Virtual table: every operation then returns at once and leaves
// its argument alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// One Virtual row, column for column.
struct VirtualRecord {
  float VirTakeoff = 0;    // degrees
  float VirKilovolts = 0;  // kV
  int16_t VirElement = 0;  // atomic number of the virtual element
  int16_t VirXray = 0;     // x-ray line index 1..MAXRAY
  int16_t VirMotor = 0;    // tunable spectrometer number
  int16_t VirCrystal = 0;  // crystal position on that spectrometer
  int16_t VirStandard = 0;
  float VirKRatio = 0;     // k-ratio of the virtual element in the standard
  float VirIntensity = 0;  // counts per second per nA
  int16_t VirFitElement1 = 0, VirFitElement2 = 0;
  float VirFitIntensity1 = 0, VirFitIntensity2 = 0;  // counts per second per nA
  float VirFitKRatio1 = 0, VirFitKRatio2 = 0;
  int16_t VirFitStandard1 = 0, VirFitStandard2 = 0;

  bool operator==(const VirtualRecord&) const = default;
};

// Fills the intensity, k-ratio and fit fields of the row of the record's
// key and standard; none is a warning.
void DataVirtualGet(VirtualRecord& v);
// Replaces the rows of the record's key (any standard) by the record.
void DataVirtualSave(const VirtualRecord& v);
// One text line per Virtual row, in stored order.
void DataVirtualLoad(std::vector<std::string>& list);
// Deletes the rows of the record's key.
void DataVirtualDelete(const VirtualRecord& v);

}  // namespace orvane
