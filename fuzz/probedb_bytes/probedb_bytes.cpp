// The probe database as raw bytes: the input is the whole file, opened and
// read through the program's own reader.
#include "read_run.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzz::RunFolder("probedb_bytes") + "FUZZ.MDB";
  std::error_code ec;
  fuzz::fs::remove(path + "-journal", ec);
  fuzz::WriteBytes(path, {reinterpret_cast<const char*>(data), size});
  fuzz::ReadRun(path);
  return 0;
}
