// Every element symbol in the element tables, for tests that read files
// naming any element.
#pragma once

#include "common/element_tables.h"

namespace orvane::test {

// Every element symbol, as ELEMENTS.DAT lists them.
inline void FillAllSymbols() {
  static const char* symbols[] = {
      "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
      "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
      "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
      "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
      "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
      "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
      "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm"};
  ElementTables& t = Tables();
  InitSymbolTables(t);
  for (int z = 1; z <= 100; ++z) {
    t.ElementSymbols[z] = symbols[z - 1];
    t.ElementSymbolsDisplay[z] = symbols[z - 1];
  }
}

}  // namespace orvane::test
