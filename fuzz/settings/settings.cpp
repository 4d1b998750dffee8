// The settings file: the input is a whole ZELVORA.INI, read by InitINI as
// at start-up, then one key of it by InitGetINIData.
#include "startup/settings.h"

#include "common/service_settings.h"
#include "fuzz_support.h"
#include "startup/ini_file.h"
#include "startup/program_files.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string program = [] {
    const std::string p = fuzz::Scratch() + "settings/";
    fuzz::fs::create_directories(p + "UserData");
    return p;
  }();
  fuzz::Ui();
  fuzz::WriteBytes(program + "ZELVORA.INI", {reinterpret_cast<const char*>(data), size});
  FilesState& files = Files();
  Services().ProgramPath = program;
  files.SettingsFileName = program + "ZELVORA.INI";
  fuzz::Guarded([] {
    Settings() = SettingsState{};
    InitINI();
  });
  fuzz::Guarded(
      [&] { InitGetINIData(files.SettingsFileName, "Hardware", "NumberOfTunableSpecs", "0"); });
  return 0;
}
