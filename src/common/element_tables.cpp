#include "common/element_tables.h"

#include <unordered_map>

#include "common/misc_search.h"
#include "common/misc_string.h"

namespace orvane {

namespace {

// A symbol as IPOS1 compares it: without leading and trailing blanks, in
// lower case.
std::string SymbolKey(std::string_view text) {
  std::string key = Trim(text);
  for (char& c : key) c = LCaseChar(c);
  return key;
}

// Key to the first position of the table holding it.
struct SymbolIndex {
  std::unordered_map<std::string, int16_t> positions;
  bool made = false;
  void Make(const ElementTables& t) {
    positions.clear();
    for (int16_t z = 1; z <= MAXELM; ++z) positions.emplace(SymbolKey(t.ElementSymbols[z]), z);
    made = true;
  }
};

}  // namespace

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

int16_t ElementSymbolIndex(std::string_view symbol) {
  static SymbolIndex index;
  const ElementTables& t = Tables();
  if (!index.made) index.Make(t);
  const std::string key = SymbolKey(symbol);
  const auto found = index.positions.find(key);
  if (found != index.positions.end() && TextKey(key).Matches(t.ElementSymbols[found->second]))
    return found->second;
  // Not where the index says: the table changed, or the symbol is not in it.
  const int16_t z = IPOS1(MAXELM, symbol, t.ElementSymbols);
  if (z != 0 || found != index.positions.end()) index.Make(t);
  return z;
}

}  // namespace orvane
