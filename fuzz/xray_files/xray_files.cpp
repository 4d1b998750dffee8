// The x-ray data files of the program folder. The first byte chooses the
// file; a binary table (XLINE.DAT, XEDGE.DAT, XFLUR.DAT, LINEMU.DAT) is the
// shipped file with the input's patches (a 16-bit float index and the four
// bytes of a float, as many as the input holds) and, when the second byte's
// high bit is set, cut short; a text table (ABSORB.DAT, LINES.DAT,
// LINES2.DAT) is the rest of the input. The matrix-correction engine then
// reads it for k-ratios of a few targets.
#include <vector>

#include "fuzz_support.h"
#include "physics/absorb.h"
#include "physics/spectrometer_position.h"
#include "physics/zaf_kratio.h"
#include "startup/program_files.h"

using namespace orvane;

namespace {

const char* const kFiles[] = {"XLINE.DAT",  "XEDGE.DAT", "XFLUR.DAT", "LINEMU.DAT",
                              "ABSORB.DAT", "LINES.DAT", "LINES2.DAT"};
constexpr std::size_t kBinaryFiles = 4;

struct Folder {
  std::string path;
  std::vector<std::string> shipped;  // each file's bytes
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Folder& Program() {
  static const Folder f = [] {
    fuzz::Ui();
    Folder folder{fuzz::CopyProgramFolder("xray_files"), {}};
    KRatioLoadProgramFolder(folder.path);
    for (const char* name : kFiles) folder.shipped.push_back(ReadBytes(folder.path + name));
    return folder;
  }();
  return f;
}

KRatioTarget Target(int16_t emitter, int16_t line, float kv,
                    std::vector<std::pair<int16_t, float>> composition) {
  return {emitter, line, kv, 40.0f, std::move(composition)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const Folder& folder = Program();
  const std::size_t which = data[0] % std::size(kFiles);
  const std::string path = folder.path + kFiles[which];
  std::string bytes;
  if (which < kBinaryFiles) {
    bytes = folder.shipped[which];
    const std::size_t floats = bytes.size() / 4;
    for (std::size_t i = 2; i + 6 <= size; i += 6) {
      const std::size_t index = (data[i] | data[i + 1] << 8) % floats;
      bytes.replace(index * 4, 4, reinterpret_cast<const char*>(data + i + 2), 4);
    }
    if (data[1] & 0x80) bytes.resize(bytes.size() * (data[1] & 0x7f) / 128);
  } else {
    bytes = fuzz::Text(data + 1, size - 1);
  }
  fuzz::WriteBytes(path, bytes);
  AbsorbInit();
  const KRatioTarget targets[] = {
      Target(26, 1, 15, {{26, 0.7f}, {28, 0.2f}, {24, 0.1f}}),
      Target(14, 1, 15, {{14, 0.4674f}, {8, 0.5326f}}),
      Target(79, 5, 20, {{79, 0.6f}, {47, 0.4f}}),
      Target(29, 3, 5, {{29, 0.5f}, {30, 0.5f}}),
  };
  // A fresh engine reads the files as this input left them.
  ZAFEngine engine;
  engine.Run.ProgramPath = folder.path;
  engine.Sink = &SilentLogSink();
  for (const KRatioTarget& t : targets) {
    fuzz::Guarded([&] { fuzz::RequireFinite(ZAFTargetKRatio(engine, t)); });
  }
  fuzz::Guarded([] {
    std::string xray = "ka";
    const KevLambda line = XrayGetKevLambda("Fe", xray);
    fuzz::RequireFinite(line.keV);
    fuzz::RequireFinite(line.lambda);
  });
  if (which >= kBinaryFiles) {
    XrayDataSettings settings;
    settings.ProgramPath = folder.path;
    for (int16_t za : {6, 26, 79}) {
      fuzz::Guarded([&] { fuzz::RequireFinite(AbsorbGetMAC(za, 6.4f, settings).total); });
    }
    fuzz::Guarded([&] {
      LinesTable lines;
      AbsorbLoadLINESDataFile(folder.path + "LINES.DAT", lines);
      for (int16_t za : {6, 26, 79}) {
        fuzz::RequireFinite(AbsorbGetMACJTA(6.4f, za, 26, 1, lines, settings));
      }
    });
    fuzz::Guarded([&] {
      Lines2Table lines2;
      AbsorbLoadLINES2DataFile(folder.path + "LINES2.DAT", lines2);
      for (int16_t za : {6, 26, 79}) fuzz::RequireFinite(AbsorbGetMAC30(6.4f, za, 26, 1, lines2));
    });
  }
  fuzz::WriteBytes(path, folder.shipped[which]);
  return 0;
}
