// Writes the program folder's standard database from the public
// compositions in data/standards:
//   orvane_standarddb --data <data/standards> --out <program folder>/STANDARD.MDB
// The file is written beside the output under a temporary name and moved
// into place only when complete.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/error.h"
#include "compositions.h"
#include "probedb/db_engine.h"
#include "probedb/standard_db.h"

namespace {

// Standard numbers of the measured standards: after the elements (1..94)
// and the compounds (101..199).
constexpr int kFirstMineral = 201;
constexpr int kFirstSmithsonian = 301;

int Build(const std::string& data, const std::string& out) {
  using namespace standarddb;
  const ElementList elements(data + "/elements.csv");
  std::vector<orvane::StandardComposition> all = PureElements(elements);
  const auto add = [&all](std::vector<orvane::StandardComposition> more) {
    all.insert(all.end(), more.begin(), more.end());
  };
  add(Compounds(data + "/compounds.csv", elements));
  add(MineralStandards(data + "/mineral-standards.csv", elements, kFirstMineral));
  add(SmithsonianStandards(data + "/smithsonian-microbeam.csv", elements, kFirstSmithsonian));

  const std::string temp = out + ".new";
  std::filesystem::remove(temp);
  orvane::StandardOpenNewFile(temp);
  orvane::StandardAddCompositions(temp, all);
  // The new file never takes a name beside an earlier database's journal.
  orvane::db::RefuseBesideJournal(out);
  std::filesystem::rename(temp, out);
  std::printf("%s: %zu standards\n", out.c_str(), all.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--data") data = argv[i + 1];
    if (key == "--out") out = argv[i + 1];
  }
  if (data.empty() || out.empty()) {
    std::fprintf(stderr, "usage: orvane_standarddb --data <folder> --out <STANDARD.MDB>\n");
    return 2;
  }
  try {
    return Build(data, out);
  } catch (const orvane::OrvaneError& e) {
    std::fprintf(stderr, "%s: %s\n", e.Procedure().c_str(), e.Text().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvane_standarddb: %s\n", e.what());
  }
  return 1;
}
