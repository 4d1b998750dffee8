#include "common/element_tables.h"

#include <array>
#include <cstddef>

#include "common/misc_search.h"
#include "common/misc_string.h"

namespace orvane {

namespace {

// A letter as 1..26 whatever its case, anything else 0.
int LetterCode(char c) {
  const char l = LCaseChar(c);
  return l >= 'a' && l <= 'z' ? l - 'a' + 1 : 0;
}

// The slot of a trimmed text of one or two letters, as IPOS1 compares it
// (case folded), or -1 for any other text: element symbols are one or two
// letters, so a lookup needs neither a copy of the text nor a hash.
constexpr int kSymbolSlots = 27 * 27;
int SymbolSlot(std::string_view trimmed) {
  if (trimmed.empty() || trimmed.size() > 2) return -1;
  const int first = LetterCode(trimmed[0]);
  const int second = trimmed.size() == 2 ? LetterCode(trimmed[1]) : 0;
  if (first == 0 || (trimmed.size() == 2 && second == 0)) return -1;
  return first * 27 + second;
}

// The first position of the table holding each one- or two-letter key;
// 0 for none.
struct SymbolIndex {
  std::array<int16_t, kSymbolSlots> positions{};
  bool made = false;
  void Make(const ElementTables& t) {
    positions.fill(0);
    for (int16_t z = MAXELM; z >= 1; --z) {
      const int slot = SymbolSlot(TrimView(t.ElementSymbols[z]));
      if (slot >= 0) positions[static_cast<std::size_t>(slot)] = z;
    }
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
  const std::string_view key = TrimView(symbol);
  const int slot = SymbolSlot(key);
  // No element symbol has another form; the scan decides.
  if (slot < 0) return IPOS1(MAXELM, symbol, t.ElementSymbols);
  const int16_t at = index.positions[static_cast<std::size_t>(slot)];
  if (at != 0 && TextKey(key).Matches(t.ElementSymbols[at])) return at;
  // Not where the index says: the table changed, or the symbol is not in it.
  const int16_t z = IPOS1(MAXELM, symbol, t.ElementSymbols);
  if (z != 0 || at != 0) index.Make(t);
  return z;
}

}  // namespace orvane
