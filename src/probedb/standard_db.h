// The standard database (STANDARD.MDB in the program folder): the known
// compositions of the laboratory's standards, one Standard row per standard
// (number, name, description, oxide display flag) and one Element row per
// element of it (symbol, weight percent, cations and oxygens of the oxide
// formula). The program reads it only; the program folder's copy is made by
// the standard database builder through StandardOpenNewFile and
// StandardAddCompositions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/one_based.h"
#include "common/sample_record.h"
#include "probedb/db_engine.h"

namespace orvane {

inline constexpr const char* kStandardDatabaseName = "STANDARD.MDB";
inline constexpr int16_t kMaxStandardNumber = 32000;

struct StandardDbState {
  // The standard database; "" until first needed, then ProgramPath +
  // "STANDARD.MDB".
  std::string StandardDataFile;
  // The index: every standard of the database in table order.
  int16_t NumberOfIndexStandards = 0;
  Array1<int16_t, MAXINDEX> IndexStandardNumbers;
  Array1<std::string, MAXINDEX> IndexStandardNames;
  Array1<std::string, MAXINDEX> IndexStandardDescriptions;
};

StandardDbState& StandardDb();

// Empties the index.
void InitStandardIndex();

// Rebuilds the index from the standard database; a 1001st standard is
// refused and the first 1000 stay.
void StandardGetMDBIndex();
// Loads standard number's composition into the record: every element is an
// analysed channel with its weight percent, the element's default x-ray
// line, crystal and charge, the record elemental (OxideOrElemental 2) at the
// run's default conditions.
void StandardGetMDBStandard(int16_t number, SampleRecord& sample);
// Position 1..NumberOfIndexStandards of the number in the index, 0 when absent.
int16_t StandardGetRow(int16_t number);
// The index entry's list text: the number right-aligned in 4, a blank, the name.
std::string StandardGetString(int16_t position);
// The first number from 1 on that the index does not hold.
int16_t StandardGetNumber();
// The list box's items: the text of every index entry with a number above 0
// and the number as the item's data.
std::vector<std::pair<std::string, int16_t>> StandardLoadList();

// Creating a standard database.
struct StandardElement {
  std::string symbol;
  float percent = 0;  // weight percent
  int16_t numCat = 0;
  int16_t numOxd = 0;
};
struct StandardComposition {
  int16_t number = 0;
  std::string name;
  std::string description;
  Flag displayAsOxide = kFalse;
  std::vector<StandardElement> elements;
};

// The tables of a standard database.
std::span<const db::TableDef> StandardSchema();
// Creates a standard database at path: its tables and its File row (kind
// "STANDARD"). A file already at path is refused.
void StandardOpenNewFile(const std::string& path);
// Appends standards to the standard database at path, in one transaction:
// a failure leaves the file as it was.
void StandardAddCompositions(const std::string& path,
                             const std::vector<StandardComposition>& standards);

}  // namespace orvane
