/*
 * Turns free-format text into records whose three symbols have become table indices. The loop
 * numbers the records from 1 and passes that number down, so a warning can name the line.
 */
#include "physics/empirical_file.h"

#include "common/element_tables.h"
#include "common/error.h"
#include "common/misc_search.h"

namespace orvane {

EmpRecord EmpReadRecord(FreeFormatReader& file, int16_t n, const char* procedure) {
  file.SetLine(n);
  EmpRecord r;
  // Each read consumes the next item, so these statements must keep the file's item order.
  const std::string emitter = file.ReadString();
  const std::string xray = file.ReadString();
  const std::string absorber = file.ReadString();
  r.value = file.ReadSingle();
  r.comment = file.ReadString();
  const ElementTables& t = Tables();
  r.emitter = ElementSymbolIndex(emitter);
  r.xray = IPOS1(MAXRAY, xray, t.XraySymbols);
  r.absorber = ElementSymbolIndex(absorber);
  if (r.emitter == 0 || r.xray == 0 || r.absorber == 0)
    Warn(procedure, "Bad element or x-ray symbol in " + file.Path() + OnLineText(n));
  return r;
}

void EmpForEachRecord(FreeFormatReader& file, const char* procedure,
                      const std::function<void(int16_t, const EmpRecord&)>& visit) {
  for (int16_t n = 1; !file.AtEnd(); ++n) visit(n, EmpReadRecord(file, n, procedure));
}

}  // namespace orvane
