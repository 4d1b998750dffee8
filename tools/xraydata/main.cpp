// orvane_xraydata --xraydb FILE --data DIR --out DIR [--report FILE]
//
// Writes the program folder's physical data files from public sources:
// DIR holds the repository's data folder (macs/, henke/), FILE the xraydb
// database of python3-xraydb.
#include <exception>
#include <iostream>
#include <map>

#include "common/element_tables.h"
#include "common/error.h"
#include "xraydata.h"

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  if (!args.contains("--xraydb") || !args.contains("--data") || !args.contains("--out")) {
    std::cerr << "usage: orvane_xraydata --xraydb FILE --data DIR --out DIR [--report FILE]\n";
    return 2;
  }
  const std::string out = args["--out"];
  const std::string data = args["--data"];
  try {
    using namespace xraydata;
    const AtomicData atoms = LoadAtomicData(args["--xraydb"]);
    // The formulas read symbols and atomic weights from the element tables.
    orvane::ElementTables& t = orvane::Tables();
    orvane::InitSymbolTables(t);
    for (int z = 1; z <= kElements; ++z) {
      t.AtomicNumbers[z] = static_cast<int16_t>(z);
      t.ElementSymbols[z] = atoms.el[z].symbol;
      t.ElementSymbolsDisplay[z] = atoms.el[z].symbol;
      t.AtomicWeights[z] = static_cast<float>(atoms.el[z].atomicWeight);
    }

    std::vector<std::string> report = atoms.notes;
    WriteXrayFiles(out, atoms);
    WriteAbsorbFile(out + "/ABSORB.DAT", atoms, LoadMcMaster(data + "/macs/mcmaster-fits.csv"));
    WriteLinesFile(out + "/LINES.DAT", atoms);
    WriteLines2File(out + "/LINES2.DAT", atoms);
    const auto light = LoadLightElementMacs(data + "/macs/light-element-macs.csv");
    for (const auto& line : WriteEmpiricalFiles(out, atoms, light)) report.push_back(line);

    const ElamTables elam(args["--xraydb"]);
    const HenkeTables henke(data + "/henke", atoms);
    MacSources sources{&atoms, &elam, &henke, &light, out};
    for (const auto& line : WriteMacTables(sources)) report.push_back(line);

    if (args.contains("--report")) {
      std::string text;
      for (const auto& line : report) text += line + "\n";
      PlaceFile(args["--report"], text, "WriteReport");
    }
    return 0;
  } catch (const orvane::OrvaneError& e) {
    std::cerr << "orvane_xraydata: " << e.Procedure() << ": " << e.Text() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "orvane_xraydata: " << e.what() << "\n";
  }
  return 1;
}
