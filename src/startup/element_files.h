// Readers of the crystal list (CRYSTALS.DAT), the element table
// (ELEMENTS.DAT) and the ionic charges (CHARGES.DAT) into the shared element
// tables (common/element_tables.h), and the writer of a default CHARGES.DAT.
// Each reader reads the file the caller opened and throws, titled with its
// own name, at the first bad entry; "line n" in messages is the entry number.
#pragma once

#include <iosfwd>

#include "startup/free_format.h"

namespace orvane {

// Up to MAXCRYSTYPE entries: name, 2d (angstrom, above 1 and at most 300),
// refraction constant K (0 or more), element symbol, x-ray line. The list is
// emptied first; an entry with an empty name is not checked.
void InitCrystals(FreeFormatReader& in);
// MAXELM entries: atomic number, symbol, display symbol, default x-ray line,
// default crystal (one of the crystal list), atomic weight (1 to 300),
// cations (1 to 9) and oxygens (0 to 9) of the default oxide.
void InitElements(FreeFormatReader& in);
// MAXELM entries: atomic number and symbol (not used) and the charge (-10
// to 10).
void InitCharges(FreeFormatReader& in);
// Writes MAXELM lines: atomic number, quoted display symbol and the charge
// of the element's default oxide (noble gases 0, oxygen -2).
void InitChargesCreate(std::ostream& out);

}  // namespace orvane
