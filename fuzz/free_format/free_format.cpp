// The free-format tables: the first byte chooses the reader, the rest is
// the file's text. Every configuration reader of the program folder, the
// peak-calibration blocks and the empirical lists are driven, and a bare
// item reader takes the items in the order the selector's bits give.
#include "startup/free_format.h"

#include "app/emp_dialog.h"
#include "common/element_tables.h"
#include "common/service_settings.h"
#include "fuzz_support.h"
#include "startup/element_files.h"
#include "startup/instrument.h"
#include "startup/program_files.h"
#include "startup/settings.h"

using namespace orvane;

namespace {

// The state the readers change, as the shipped program folder leaves it.
struct Snapshot {
  ElementTables tables;
  InstrumentState instrument;
  SettingsState settings;
};

const Snapshot& Shipped() {
  static const Snapshot s = [] {
    fuzz::Ui();
    const std::string program = fuzz::CopyProgramFolder("free_format");
    FilesState& f = Files();
    Services().ProgramPath = program;
    f.SettingsFileName = program + "ZELVORA.INI";
    InitINI();
    InitSymbolTables(Tables());
    using Reader = void (*)(FreeFormatReader&);
    const std::pair<const char*, Reader> readers[] = {{"CRYSTALS.DAT", InitCrystals},
                                                      {"ELEMENTS.DAT", InitElements},
                                                      {"MOTORS.DAT", InitMotors},
                                                      {"SCALERS.DAT", InitScalers}};
    for (auto [name, reader] : readers) {
      FreeFormatReader in = FreeFormatReader::Open(program + name);
      reader(in);
    }
    return Snapshot{Tables(), Instrument(), Settings()};
  }();
  return s;
}

void Items(FreeFormatReader& in, uint8_t pattern) {
  for (int n = 0; !in.AtEnd() && n < 4096; ++n) {
    in.SetLine(n % 7);
    switch ((pattern >> (n % 4 * 2)) & 3) {
      case 0:
        in.ReadString();
        break;
      case 1:
        in.ReadSingle();
        break;
      case 2:
        in.ReadInt16();
        break;
      default:
        if (n % 2) {
          in.ReadInt32();
        } else {
          in.ReadDouble();
        }
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const Snapshot& shipped = Shipped();
  Tables() = shipped.tables;
  Instrument() = shipped.instrument;
  Settings() = shipped.settings;
  const uint8_t selector = data[0];
  FreeFormatReader in(fuzz::Text(data + 1, size - 1), "FUZZ.DAT");
  fuzz::Guarded([&] {
    switch (selector % 9) {
      case 0:
        InitCrystals(in);
        break;
      case 1:
        InitElements(in);
        break;
      case 2:
        InitCharges(in);
        break;
      case 3:
        InitMotors(in);
        break;
      case 4:
        InitScalers(in);
        break;
      case 5:
        InitDetectors(in);
        break;
      case 6:
        EmpLoadListAvailable(in);
        break;
      case 7: {
        CalibrationBlock block;
        while (!in.AtEnd()) WaveCalibrateReadWrite2(in, block);
        break;
      }
      default:
        Items(in, selector);
        break;
    }
  });
  return 0;
}
