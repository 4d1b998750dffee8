#include "common/element_tables.h"

namespace orvane {

ElementTables& Tables() {
  static ElementTables tables;
  return tables;
}

void InitSymbolTables(ElementTables& tables) {
  const char* xrays[] = {"ka", "kb", "la", "lb", "ma", "mb", ""};
  for (int i = 1; i <= MAXRAY + 1; ++i) tables.XraySymbols[i] = xrays[i - 1];
  const char* edges[] = {"k", "l1", "l2", "l3", "m1", "m2", "m3", "m4", "m5"};
  for (int i = 1; i <= MAXEDG; ++i) tables.EdgeSymbols[i] = edges[i - 1];
}

}  // namespace orvane
