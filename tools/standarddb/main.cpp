// Writes the program folder's standard database from the public
// compositions in data/standards:
//   orvane_standarddb --data <data/standards> --out <program folder>/STANDARD.MDB
// The file is built beside the output under a scratch claim
// (common/replacing_file.h) and put in place of an earlier one only when
// complete, as a run is (probedb/run_placing.h): no other file of the
// folder is touched, and a build that fails or is refused leaves nothing.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/error.h"
#include "common/replacing_file.h"
#include "compositions.h"
#include "probedb/db_engine.h"
#include "probedb/run_placing.h"
#include "probedb/standard_db.h"
#include "standard_output.h"

namespace {

// Standard numbers of the measured standards: after the elements (1..94)
// and the compounds (101..199).
constexpr int kFirstMineral = 201;
constexpr int kFirstSmithsonian = 301;

constexpr const char* kTitle = "orvane_standarddb";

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

  std::error_code ec;
  // The new file never takes a name beside a journal that an earlier
  // database of the name left (one there to replace rolls its own back
  // when it is held): refused before anything is built.
  if (!std::filesystem::exists(out, ec)) orvane::db::RefuseBesideJournal(out);
  // What a build of this output that was killed left beside it goes first.
  orvane::SweepAbandonedScratchOf(out);
  const orvane::ScratchClaim claim(out, kTitle, ".build-journal");
  const std::string part = claim.File(".build");
  try {
    orvane::StandardOpenNewFile(part);
    orvane::StandardAddCompositions(part, all);
    orvane::MoveRunIntoPlace(part, out, true, kTitle);
  } catch (const orvane::OrvaneError& e) {
    // A message names the output, never the file it is built in.
    throw orvane::OrvaneError(e.Procedure().empty() ? kTitle : e.Procedure(),
                              claim.AsTarget(e.Text(), out), e.Kind());
  }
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
  int status = 1;
  try {
    status = Build(data, out);
  } catch (const orvane::OrvaneError& e) {
    const std::string procedure = e.Procedure().empty() ? kTitle : e.Procedure();
    std::fprintf(stderr, "%s: %s\n", procedure.c_str(), e.Text().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kTitle, e.what());
  }
  return orvane::StandardOutputStatus(kTitle, status, 1);
}
