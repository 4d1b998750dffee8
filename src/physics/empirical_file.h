// The empirical value files of the program folder, EMPMAC.DAT and
// EMPAPF.DAT: free-format text, five items a record: emitter symbol, x-ray
// line symbol, absorber symbol, value, comment. Records are numbered from
// 1 in file order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "startup/free_format.h"

namespace orvane {

// One record of an empirical value file.
struct EmpRecord {
  int16_t emitter = 0, xray = 0, absorber = 0;
  float value = 0;
  std::string comment;
};

// Reads the next record of the file as record n; a record with an unknown
// symbol stops with "Bad element or x-ray symbol in " path " on line " n,
// titled procedure.
EmpRecord EmpReadRecord(FreeFormatReader& file, int16_t n, const char* procedure);

// Reads the empirical value file record by record, numbering them from 1,
// and hands each to visit; a record with an unknown symbol stops with "Bad
// element or x-ray symbol in " titled procedure.
void EmpForEachRecord(FreeFormatReader& file, const char* procedure,
                      const std::function<void(int16_t, const EmpRecord&)>& visit);

}  // namespace orvane
