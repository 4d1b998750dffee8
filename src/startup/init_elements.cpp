/*
 * Fills the shared element tables from the crystal, element and charge files, and writes a default
 * charge file from the element data. The tables are linked by order: elements are checked against
 * the crystal names, and default charges are worked out from the oxide numbers of the elements, so
 * crystals come first and charges last. A row's place in the file is its table index. Values are
 * stored before they are checked, and a bad row is reported through Warn with its file and line.
 */
#include <ostream>

#include "common/checked.h"
#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "startup/element_files.h"

namespace orvane {

void InitCrystals(FreeFormatReader& in) {
  Trap("InitCrystals", [&] {
    ElementTables& e = Tables();
    e.CrystalListNames.Fill("");
    e.CrystalList2ds.Fill(0);
    e.CrystalListKs.Fill(0);
    e.CrystalListElements.Fill("");
    e.CrystalListXrays.Fill("");
    // The file may hold fewer than MAXCRYSTYPE rows; the fills above leave the remaining entries
    // blank or zero, with nothing left from an earlier load.
    for (int n = 1; n <= MAXCRYSTYPE && !in.AtEnd(); ++n) {
      in.SetLine(n);
      e.CrystalListNames[n] = in.ReadString();
      e.CrystalList2ds[n] = in.ReadSingle();
      e.CrystalListKs[n] = in.ReadSingle();
      e.CrystalListElements[n] = in.ReadString();
      e.CrystalListXrays[n] = in.ReadString();
      // A row with a blank name is a free slot, so its numbers are not checked.
      if (Trim(e.CrystalListNames[n]).empty()) continue;
      if (e.CrystalList2ds[n] <= 1 || e.CrystalList2ds[n] > 300 || e.CrystalListKs[n] < 0 ||
          IPOS1(MAXRAY, e.CrystalListXrays[n], e.XraySymbols) == 0)
        Warn("InitCrystals", "Invalid crystal data in " + in.Path() + OnLineText(n));
    }
  });
}

void InitElements(FreeFormatReader& in) {
  Trap("InitElements", [&] {
    ElementTables& e = Tables();
    for (int n = 1; n <= MAXELM; ++n) {
      in.SetLine(n);
      e.AtomicNumbers[n] = in.ReadInt16();
      e.ElementSymbols[n] = in.ReadString();
      e.ElementSymbolsDisplay[n] = in.ReadString();
      e.DefaultXrays[n] = in.ReadString();
      e.DefaultCrystals[n] = in.ReadString();
      e.AtomicWeights[n] = in.ReadSingle();
      e.NumberOfCations[n] = in.ReadInt16();
      e.NumberOfOxygens[n] = in.ReadInt16();
      const bool valid =
          e.AtomicNumbers[n] >= 1 && e.AtomicNumbers[n] <= MAXELM &&
          IsSet(MiscStringsAreSame(e.ElementSymbols[n], e.ElementSymbolsDisplay[n])) &&
          IPOS1(MAXRAY, e.DefaultXrays[n], e.XraySymbols) != 0 &&
          IPOS1(MAXCRYSTYPE, e.DefaultCrystals[n], e.CrystalListNames) != 0 &&
          e.AtomicWeights[n] >= 1 && e.AtomicWeights[n] <= 300 && e.NumberOfCations[n] >= 1 &&
          e.NumberOfCations[n] <= 9 && e.NumberOfOxygens[n] >= 0 && e.NumberOfOxygens[n] <= 9;
      if (!valid) Warn("InitElements", "Invalid element data in " + in.Path() + OnLineText(n));
    }
  });
}

void InitCharges(FreeFormatReader& in) {
  Trap("InitCharges", [&] {
    ElementTables& e = Tables();
    for (int n = 1; n <= MAXELM; ++n) {
      in.SetLine(n);
      // The number and symbol are read only to reach the charge, which goes to element n whatever
      // they say.
      in.ReadInt16();
      in.ReadString();
      const float charge = in.ReadSingle();
      e.AtomicCharges[n] = charge;
      if (charge < -10 || charge > 10)
        Warn("InitCharges", "Invalid charge data in " + in.Path() + OnLineText(n));
    }
  });
}

void InitChargesCreate(std::ostream& out) {
  Trap("InitChargesCreate", [&] {
    const ElementTables& e = Tables();
    for (int i = 1; i <= MAXELM; ++i) {
      // The cation's charge in its default oxide MxOy is 2y/x (oxygen -2),
      // rounded half to even; an element without an oxide gets -1.
      int16_t charge = -1;
      // With 3 oxygens to 2 cations this gives 6 / 2 = 3; with 5 to 4 it gives 2.5, which rounds
      // to 2.
      if (e.NumberOfOxygens[i] != 0)
        charge = ToInt16(Div(2.0 * e.NumberOfOxygens[i], e.NumberOfCations[i]));
      // The noble gases get 0 and oxygen itself -2, whatever their oxide numbers gave; both tests
      // must therefore follow the division.
      if (i == 2 || i == 10 || i == 18 || i == 36 || i == 54 || i == 86) charge = 0;
      if (i == 8) charge = -2;
      out << NumTextPlain(e.AtomicNumbers[i]) << " " << QuotedItem(e.ElementSymbolsDisplay[i])
          << " " << NumTextPlain(charge) << "\r\n";
    }
    if (!out) RunTimeError("Path/File access error");
  });
}

}  // namespace orvane
