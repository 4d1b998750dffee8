// The fixed vocabularies every subsystem shares: x-ray line and edge
// symbols, the element table (by atomic number, entry 8 is oxygen) and the
// analysing-crystal list. The start-up readers fill them from ELEMENTS.DAT,
// CHARGES.DAT and CRYSTALS.DAT; everything else reads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/constants.h"
#include "common/one_based.h"

namespace orvane {

struct ElementTables {
  // 1 "ka" .. 6 "mb"; 7 "" stands for a channel without an x-ray line.
  Array1<std::string, MAXRAY + 1> XraySymbols;
  // 1 "k", 2 "l1" .. 4 "l3", 5 "m1" .. 9 "m5".
  Array1<std::string, MAXEDG> EdgeSymbols;

  Array1<int16_t, MAXELM> AtomicNumbers;
  Array1<std::string, MAXELM> ElementSymbols;         // as compared
  Array1<std::string, MAXELM> ElementSymbolsDisplay;  // as printed
  Array1<std::string, MAXELM> DefaultXrays;
  Array1<std::string, MAXELM> DefaultCrystals;
  Array1<float, MAXELM> AtomicWeights;
  Array1<int16_t, MAXELM> NumberOfCations;
  Array1<int16_t, MAXELM> NumberOfOxygens;
  Array1<float, MAXELM> AtomicCharges;

  Array1<std::string, MAXCRYSTYPE> CrystalListNames;
  Array1<float, MAXCRYSTYPE> CrystalList2ds;  // 2d spacing, angstrom
  Array1<float, MAXCRYSTYPE> CrystalListKs;   // refraction constant K
  Array1<std::string, MAXCRYSTYPE> CrystalListElements;
  Array1<std::string, MAXCRYSTYPE> CrystalListXrays;
};

// The program's one set of tables.
ElementTables& Tables();

// Sets the x-ray line and edge symbol tables (the rest is read from files).
void InitSymbolTables(ElementTables& tables);

// The atomic number of an element symbol: its position 1..MAXELM in
// Tables().ElementSymbols as IPOS1 finds it (the first entry equal after
// trimming blanks and folding ASCII case), 0 when absent. A direct lookup in
// an index made from the table; a hit is checked against the table and a
// miss confirmed by a scan, and either remakes the index when the table
// has changed since.
int16_t ElementSymbolIndex(std::string_view symbol);

}  // namespace orvane
