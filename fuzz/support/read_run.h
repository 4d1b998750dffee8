// A probe database read the way the program opens a run: the file's kind
// and version, the sample list and standard list, the run options, every
// sample with its data, and the run's standards from the standard database.
#pragma once

#include <string>

#include "common/sample_record.h"
#include "fuzz_support.h"
#include "probedb/file_info.h"
#include "probedb/run_options.h"
#include "probedb/run_tables.h"
#include "probedb/sample_list.h"
#include "probedb/sample_reader.h"
#include "probedb/standard_db.h"
#include "run-description/run_description.h"

namespace orvane::fuzz {

// A copy of the program folder whose standard database the readers use,
// with the seed run built in it as SEED.MDB; returns the folder.
inline const std::string& RunFolder(const std::string& name) {
  static const std::string folder = [&] {
    Ui();
    const std::string p = CopyProgramFolder(name);
    MakeRunLoadProgramFolder(p);
    StandardDb().StandardDataFile = p + kStandardDatabaseName;
    // The run description target's seed: two samples, three data lines.
    std::ifstream seed(std::string(ORVANE_FUZZ_DIR) + "/run_description/corpus/two_samples.txt");
    const std::string text((std::istreambuf_iterator<char>(seed)),
                           std::istreambuf_iterator<char>());
    MakeRun(ParseRunDescription(text), p + "SEED.MDB");
    return p;
  }();
  return folder;
}

inline void ReadRun(const std::string& path) {
  const FileInfoState info = FileInfo();
  const RunOptions run = RunState();
  Guarded([&] {
    DataOpenOldFile(path);
    DataGetMDBIndex(path);
    DataRun(1);
    for (int16_t row = 1; row <= SampleList().NumberOfSamples; ++row) {
      Guarded([&] {
        SampleRecord sample;
        DataGetMDBSample(row, sample);
      });
    }
    DataLoadStandards();
  });
  FileInfo() = info;
  RunState() = run;
}

}  // namespace orvane::fuzz
