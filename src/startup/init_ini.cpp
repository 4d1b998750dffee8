// InitINI: reads every key of the settings table into a fresh copy of the
// settings, checks each at once, and puts the copy in force on success.

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <type_traits>
#include <variant>

#include "common/error.h"
#include "common/log.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/sample_record.h"
#include "common/service_settings.h"
#include "common/ui.h"
#include "startup/ini_file.h"
#include "startup/program_files.h"
#include "startup/settings.h"
#include "startup/settings_keys.h"

namespace orvane {

namespace {

constexpr const char* kTitle = "InitINI";

// The value a key's member holds, for the range checks.
struct MemberAccess {
  // The pointers below lead into this object, so it must outlive the access. A key's member has
  // one type, so at most one pointer is set and the others stay null.
  SettingsState& s;
  std::string* text = nullptr;
  float* single = nullptr;
  int16_t* int16 = nullptr;
  int32_t* int32 = nullptr;

  // Turns the key's member pointer, or its array and index, into a plain pointer, so that Store
  // and Passes need not know which form the settings table used.
  MemberAccess(SettingsState& state, const IniMember& m) : s(state) {
    std::visit(
        [&](auto&& member) {
          using M = std::decay_t<decltype(member)>;
          if constexpr (std::is_same_v<M, std::string SettingsState::*>) text = &(s.*member);
          if constexpr (std::is_same_v<M, float SettingsState::*>) single = &(s.*member);
          if constexpr (std::is_same_v<M, int16_t SettingsState::*>) int16 = &(s.*member);
          if constexpr (std::is_same_v<M, int32_t SettingsState::*>) int32 = &(s.*member);
          if constexpr (std::is_same_v<M, IniIndexed<float, 6>>)
            single = &(s.*member.array)[member.index];
          if constexpr (std::is_same_v<M, IniIndexed<std::string, kMaxStagePositions>>)
            text = &(s.*member.array)[member.index];
        },
        m);
  }

  // Widens the value to double, which holds each of these types exactly, so comparing with the
  // limits loses nothing. A text member counts as 0.
  double Number() const {
    if (single) return *single;
    if (int16) return *int16;
    if (int32) return *int32;
    return 0;
  }
};

// Ends the read of a number that does not fit its member. The value of a key marked secret is left
// out of the message, which then shows only the key's name.
[[noreturn]] void Overflow(const IniKey& k, const std::string& value, const IniContext& c) {
  Fail(kTitle, std::string(kOverflow) + ": " + k.key + "=" + (k.secret ? "" : value) + " in " +
                   c.settingsPath);
}

// Stores the key's value read from the file (or its default when raw is
// absent), by the rules of its kind.
void Store(const IniKey& k, MemberAccess& m, const std::optional<std::string>& raw,
           const std::string& def, const IniContext& c) {
  switch (k.kind) {
    case IniKind::Text: {
      const std::string value = raw ? IniValueCut(*raw) : def;
      if (raw && value.size() < raw->size()) {
        IOWriteLog("Warning: the value of " + std::string(k.key) + " in " + c.settingsPath +
                   " is longer than " + std::to_string(kIniValueMax) + " bytes; only its first " +
                   std::to_string(value.size()) + " are used");
      }
      // A key that is present but empty leaves the member as it was; the default is used only when
      // the key is absent. Integer kinds differ here, since they take the default for an empty
      // value too.
      if (!value.empty()) *m.text = value;
      return;
    }
    case IniKind::Number: {
      const std::string text = raw ? IniValueCut(*raw) : def;
      if (text.empty()) return;
      double value = 0;
      try {
        // An error from the conversion is raised again as an overflow, so that the message names
        // the key and the settings file.
        value = LeadingNumber(text);
      } catch (const OrvaneError&) {
        Overflow(k, text, c);
      }
      const float single = static_cast<float>(value);
      // A value can fit a double and still be too large for the member: 1e39 is beyond the 32-bit
      // limit of about 3.4e38 and turns infinite, so finiteness is tested after narrowing.
      if (!std::isfinite(single)) Overflow(k, text, c);
      *m.single = single;
      return;
    }
    case IniKind::Integer:
    case IniKind::Flag:
    case IniKind::Long: {
      const std::string text = raw && !raw->empty() ? *raw : def;
      const int64_t value = LeadingInteger(text);
      // The range is tested in 64 bits before the value is narrowed, as a cast would silently
      // change it. A flag is held to the 16-bit range as well, so 40000 overflows for Integer and
      // Flag but fits Long.
      const bool fits = k.kind == IniKind::Long ? value >= INT32_MIN && value <= INT32_MAX
                                                : value >= INT16_MIN && value <= INT16_MAX;
      if (!fits) Overflow(k, text, c);
      // Zero or a negative number keeps the member's present value instead of the default. The
      // overflow test comes first, so a huge negative number is still an error.
      if (k.keepPositiveOnly && value <= 0) return;
      if (k.kind == IniKind::Long)
        *m.int32 = static_cast<int32_t>(value);
      else if (k.kind == IniKind::Flag)
        *m.int16 = ToFlag(value != 0);
      else
        *m.int16 = static_cast<int16_t>(value);
      return;
    }
  }
}

// Judges the value now in the member, after storing and normalizing, and not the text from the
// file.
bool Passes(const IniKey& k, const MemberAccess& m) {
  switch (k.check) {
    case IniCheck::None:
      return true;
    case IniCheck::Range:
      // Number settings are 32-bit: a value written exactly at a decimal
      // limit such as 0.1 equals the limit rounded to 32 bits.
      if (m.single)
        return *m.single >= static_cast<float>(k.lo) && *m.single <= static_cast<float>(k.hi);
      return m.Number() >= k.lo && m.Number() <= k.hi;
    case IniCheck::OneOf:
      // Text must match an allowed entry exactly, including case, so a key that accepts mixed case
      // needs a normalize step before this check.
      if (m.text) {
        for (const std::string& a : k.allowedText)
          if (*m.text == a) return true;
        return false;
      }
      for (double a : k.allowed)
        if (m.Number() == a) return true;
      return false;
    // Usable only on text keys, because the text pointer is used without a test; both limits are
    // included and count bytes.
    case IniCheck::Length:
      return m.text->size() >= static_cast<std::size_t>(k.lo) &&
             m.text->size() <= static_cast<std::size_t>(k.hi);
  }
  return true;
}

// Takes one key through default, store, normalize, check and follow-up. The conditions and
// computed defaults look at the settings as filled so far, so a key that depends on another must
// stand after it in the table.
void ReadKey(const IniKey& k, SettingsState& s, const IniContext& c) {
  // A key skipped here keeps the value it had, and its follow-up does not run either.
  if (k.readIf && !k.readIf(s)) return;
  const std::string def = k.defaultBy ? k.defaultBy(s) : k.defaultText;
  MemberAccess m(s, k.member);
  Store(k, m, c.ini.Get(k.section, k.key), def, c);
  if (k.normalize) k.normalize(s, c);
  if (k.check != IniCheck::None && (!k.testIf || k.testIf(s)) && !Passes(k, m)) {
    const std::string message = k.message + c.settingsPath;
    // Keys marked EndProgram go through Warn; for the others the user is told and the default is
    // put in below, so the start-up can go on.
    if (k.fail == IniFail::EndProgram) Warn(kTitle, message);
    UI().MsgBox(kTitle, message, MsgKind::Warning);
    // Passing no raw value makes Store use the default under the same rules. It is normalized
    // again but not checked a second time.
    Store(k, m, std::nullopt, def, c);
    if (k.normalize) k.normalize(s, c);
  }
  // Comes last so that the follow-up works from the final value, including a default that replaced
  // a refused one.
  if (k.after) k.after(s, c);
}

// A text key read outside the table (the stage bit-map lists).
std::string ReadText(const IniContext& c, const char* section, const char* key) {
  const auto raw = c.ini.Get(section, key);
  return raw ? IniValueCut(*raw) : "";
}

// The services below the settings reader keep their own copy of the values
// they use.
void ApplySettingsToServices(const SettingsState& s, const FilesState& files) {
  ServiceSettings& v = Services();
  v.LogWindowInterval = s.LogWindowInterval;
  v.LogWindowBufferSize = s.LogWindowBufferSize;
  v.StatusAlwaysOnTop = s.StatusAlwaysOnTop;
  v.FileViewer = s.FileViewer;
  v.UserDataDirectory = s.UserDataDirectory;
  v.LogWindowFontName = s.LogWindowFontName;
  v.LogWindowFontSize = s.LogWindowFontSize;
  v.LogWindowFontBold = s.LogWindowFontBold;
  v.ProgramName = files.ExecutableName;
  ChannelCountDefaults& c = SampleCountDefaults();
  c.OnPeakCountTime = s.OnPeakCountTime;
  c.OffPeakCountTime = s.OffPeakCountTime;
  c.PeakingCountTime = s.PeakingCountTime;
  c.WavescanCountTime = s.WavescanCountTime;
  c.QuickscanCountTime = s.QuickscanCountTime;
}

}  // namespace

// There is one settings object, created on the first call. InitINI assigns into it and does not
// replace it, so references held elsewhere stay valid and show the new values after a restart.
SettingsState& Settings() {
  static SettingsState settings;
  return settings;
}

// Stage motors are numbered after the tunable spectrometers: with 5 of those, X, Y, Z and W become
// 6, 7, 8 and 9. Fixed spectrometers do not count. All four numbers are set however many stage
// motors there are, so users of them must check NumberOfStageMotors.
void IniAfterStageMotors(SettingsState& s, const IniContext& c) {
  s.XMotor = static_cast<int16_t>(s.NumberOfTunableSpecs + 1);
  s.YMotor = static_cast<int16_t>(s.NumberOfTunableSpecs + 2);
  s.ZMotor = static_cast<int16_t>(s.NumberOfTunableSpecs + 3);
  s.WMotor = static_cast<int16_t>(s.NumberOfTunableSpecs + 4);
  const int spectrometers = s.NumberOfFixedSpecs + s.NumberOfTunableSpecs;
  // Having no spectrometers or no stage motors is only noted in the log, and the read goes on.
  if (spectrometers < 1) IOWriteLog("Warning- No spectrometers defined in " + c.settingsPath);
  if (s.NumberOfStageMotors == 0)
    IOWriteLog("Warning- No stage motors defined in " + c.settingsPath);
  if (spectrometers > MAXSPEC)
    Warn(kTitle, "Too many total spectrometers defined in " + c.settingsPath);
}

void IniAfterROMPeaking(SettingsState& s, const IniContext& c) {
  // Compares two settings, so both must have been read by the time this runs; the method falls
  // back to 1 instead of ending the start-up.
  if (s.PeakCenterMethod == 2 && !IsSet(s.ROMPeakingPresent)) {
    UI().MsgBox(kTitle,
                "ROM Peaking was specified as the default peak center method, however ROM "
                "Peaking is not available in " +
                    c.settingsPath,
                MsgKind::Warning);
    s.PeakCenterMethod = 1;
  }
}

void IniAfterStageBacklash(SettingsState& s, const IniContext&) {
  // One flag sets all three and overwrites what they held, so any separate value for them must be
  // read after this.
  s.StageStdBacklashFlag = s.StageBacklashFlag;
  s.StageUnkBacklashFlag = s.StageBacklashFlag;
  s.StageWavBacklashFlag = s.StageBacklashFlag;
}

void IniAfterCounterTimerDeviceName(SettingsState& s, const IniContext&) {
  InitParseStringToString(s.CounterTimerDeviceName, kMaxCounterTimerDevices,
                          s.CounterTimerDeviceNames);
}

void IniNormalizeUserDataDirectory(SettingsState& s, const IniContext& c) {
  // A blank entry means the default folder below the program path. One trailing slash is then
  // dropped, so "/data/" becomes "/data"; the size test keeps the root "/" from becoming empty.
  if (Trim(s.UserDataDirectory).empty()) s.UserDataDirectory = c.programPath + kUserDataFolderName;
  if (s.UserDataDirectory.size() > 1 && s.UserDataDirectory.back() == '/')
    s.UserDataDirectory.pop_back();
}

void IniCheckUserDataDirectory(SettingsState& s, const IniContext& c) {
  // With an error code the test returns false instead of throwing, so a path that cannot be
  // examined is reported as invalid too.
  std::error_code ec;
  if (!std::filesystem::is_directory(s.UserDataDirectory, ec))
    Warn(kTitle, "User Data Directory " + s.UserDataDirectory + " is invalid in " + c.settingsPath);
}

void IniNormalizeADRange(SettingsState& s, const IniContext&) {
  s.ImageInterfaceADRange = LCase(Trim(s.ImageInterfaceADRange));
}

// A 4 read from the file is held as 5. Running this twice on the same value would add 2.
void IniAfterMaxMenuFileArray(SettingsState& s, const IniContext&) { ++s.MaxMenuFileArray; }

void IniAfterHandShaking(SettingsState& s, const IniContext& c) {
  // The TRACOR interface runs its serial line without handshaking.
  if (s.InterfaceType == 4 && s.HandShaking != 0)
    Warn(kTitle, "TRACOR interface requires no serial port handshaking in " + c.settingsPath);
}

void IniAfterStageBitMapCount(SettingsState& s, const IniContext& c) {
  const int16_t count = s.StageBitMapCount;
  if (count <= 0) return;
  const std::string& path = c.settingsPath;
  const std::string files = ReadText(c, "Standards", "StageBitMapFile");
  // An empty or absent entry keeps the file list already in the settings, and only a list that is
  // still blank is reported.
  if (!files.empty()) s.StageBitMapFile = files;
  if (Trim(s.StageBitMapFile).empty())
    Warn(kTitle, "Stage Bit Map File string is empty in " + path);
  InitParseStringToString(s.StageBitMapFile, count, s.StageBitMapFiles);
  for (int i = 1; i <= count; ++i) {
    const std::string& name = s.StageBitMapFiles[i];
    // The name is compared in upper case, so "map.wmf" passes.
    if (UCase(name).find(".WMF") == std::string::npos)
      Warn(kTitle,
           "Stage Bit Map File " + name + " in " + path + " is not a Windows MetaFile (.WMF)");
    if (name.find_first_of("/\\") != std::string::npos)
      Warn(kTitle, "Stage Bit Map File string " + name + " in " + path +
                       ", specifies a full path. Please move the file to the " + c.programPath +
                       " directory and edit the INI entry so that only the actual file name is "
                       "specified.");
    std::error_code ec;
    // The name is joined to the program path without a separator, so that path must end with one.
    if (!std::filesystem::exists(c.programPath + name, ec))
      Warn(kTitle, "Stage Bit Map File " + name + " in " + path + " was not found");
  }
  InitParseStringToReal(ReadText(c, "Standards", "StageBitMapXmin"), count, s.StageBitMapXmin);
  InitParseStringToReal(ReadText(c, "Standards", "StageBitMapXmax"), count, s.StageBitMapXmax);
  InitParseStringToReal(ReadText(c, "Standards", "StageBitMapYmin"), count, s.StageBitMapYmin);
  InitParseStringToReal(ReadText(c, "Standards", "StageBitMapYmax"), count, s.StageBitMapYmax);
  // Only equal limits are refused; a minimum above its maximum is accepted.
  for (int i = 1; i <= count; ++i)
    if (s.StageBitMapXmin[i] == s.StageBitMapXmax[i] ||
        s.StageBitMapYmin[i] == s.StageBitMapYmax[i])
      Warn(kTitle, "Stage Bit Map " + NumText(static_cast<int32_t>(i)) +
                       " X or Y min and max values are equal for " + s.StageBitMapFiles[i] +
                       " in " + path);
}

void InitINI() {
  Trap(kTitle, [&] {
    const FilesState& files = Files();
    const auto ini = IniFile::Load(files.SettingsFileName);
    // The dereference of ini below depends on Warn not returning from here.
    if (!ini) Warn(kTitle, "Unable to open file " + files.SettingsFileName);
    // Works on a copy of the settings in force, not on a blank one, so values that the keys leave
    // alone carry over when InitINI runs again after a close.
    SettingsState fresh = Settings();
    const IniContext context{*ini, files.SettingsFileName, Services().ProgramPath};
    for (const IniKey& key : SettingsKeys()) ReadKey(key, fresh, context);
    // Reached only when no key has raised an error; until then Settings() keeps its old values in
    // full. The services get their copies afterwards, so they are not given values from a read
    // that failed.
    Settings() = fresh;
    ApplySettingsToServices(fresh, files);
  });
}

}  // namespace orvane
