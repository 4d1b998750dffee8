// The table of settings-file keys that InitINI reads, in reading order: for
// each key its section, kind, the member that holds it, its default, its
// check and what a failed check does. Internal to the settings reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "startup/settings.h"

namespace orvane {

// How a key's text becomes its value.
enum class IniKind : uint8_t {
  Text,     // stored only when not empty
  Number,   // leading-number rule, 32-bit float; an empty value keeps the old one
  Integer,  // 16-bit; an empty value gives the default
  Long,     // 32-bit
  Flag      // integer; non-zero is True (-1)
};

enum class IniCheck : uint8_t { None, Range, OneOf, Length };

// The upper bound of a length check that only refuses a blank value.
inline constexpr int kIniNoLimit = 1 << 30;

// What a failed check does after its warning.
enum class IniFail : uint8_t { RestoreDefault, EndProgram };

// An element of one of the settings' arrays.
template <class T, int N>
struct IniIndexed {
  Array1<T, N> SettingsState::*array;
  int index;
};

using IniMember = std::variant<std::string SettingsState::*, float SettingsState::*,
                               int16_t SettingsState::*, int32_t SettingsState::*,
                               IniIndexed<float, 6>, IniIndexed<std::string, kMaxStagePositions>>;

class IniFile;

// Read-time state the hooks need: the file, its path and the program folder.
struct IniContext {
  const IniFile& ini;
  std::string settingsPath;
  std::string programPath;
};

using IniCondition = bool (*)(const SettingsState&);
using IniDefault = const char* (*)(const SettingsState&);
using IniHook = void (*)(SettingsState&, const IniContext&);

struct IniKey {
  const char* section = "";
  std::string key;
  IniKind kind = IniKind::Text;
  IniMember member;
  std::string defaultText;         // the default as the file would write it
  IniDefault defaultBy = nullptr;  // a default that depends on earlier keys

  IniCheck check = IniCheck::None;
  double lo = 0, hi = 0;                 // Range: inclusive; Length: characters
  std::vector<double> allowed;           // OneOf, numbers
  std::vector<std::string> allowedText;  // OneOf, texts (exact)
  IniFail fail = IniFail::RestoreDefault;
  std::string message;  // the warning; the settings path follows it

  IniCondition readIf = nullptr;  // the key is read only when this holds
  IniCondition testIf = nullptr;  // the check applies only when this holds
  IniHook normalize = nullptr;    // applied to the value before the check
  IniHook after = nullptr;        // applied after the check
  bool keepPositiveOnly = false;  // the value replaces the old one only when above 0
  bool secret = false;            // the value never reaches a message or the log

  IniKey& Range(double low, double high, std::string text) {
    check = IniCheck::Range;
    lo = low;
    hi = high;
    message = std::move(text);
    return *this;
  }
  IniKey& OneOf(std::vector<double> values, std::string text) {
    check = IniCheck::OneOf;
    allowed = std::move(values);
    message = std::move(text);
    return *this;
  }
  IniKey& OneOfText(std::vector<std::string> values, std::string text) {
    check = IniCheck::OneOf;
    allowedText = std::move(values);
    message = std::move(text);
    return *this;
  }
  IniKey& Length(int low, int high, std::string text) {
    check = IniCheck::Length;
    lo = low;
    hi = high;
    message = std::move(text);
    return *this;
  }
  IniKey& Ends() {
    fail = IniFail::EndProgram;
    return *this;
  }
  IniKey& ReadIf(IniCondition c) {
    readIf = c;
    return *this;
  }
  IniKey& TestIf(IniCondition c) {
    testIf = c;
    return *this;
  }
  IniKey& DefaultBy(IniDefault d) {
    defaultBy = d;
    return *this;
  }
  IniKey& Normalize(IniHook h) {
    normalize = h;
    return *this;
  }
  IniKey& After(IniHook h) {
    after = h;
    return *this;
  }
  IniKey& KeepPositiveOnly() {
    keepPositiveOnly = true;
    return *this;
  }
  IniKey& Secret() {
    secret = true;
    return *this;
  }
};

// Every key, in the order InitINI reads them.
const std::vector<IniKey>& SettingsKeys();

// The key named key whose check is a range, or nullptr: the limits other
// readers of the same quantities (a run description, a k-ratio line) hold
// their values to.
const IniKey* RangedSettingsKey(std::string_view key);

// The hooks of the few keys that do more than store a value (init_ini.cpp).
void IniAfterStageMotors(SettingsState& s, const IniContext& c);
void IniAfterROMPeaking(SettingsState& s, const IniContext& c);
void IniAfterStageBacklash(SettingsState& s, const IniContext& c);
void IniAfterCounterTimerDeviceName(SettingsState& s, const IniContext& c);
void IniNormalizeUserDataDirectory(SettingsState& s, const IniContext& c);
void IniCheckUserDataDirectory(SettingsState& s, const IniContext& c);
void IniNormalizeADRange(SettingsState& s, const IniContext& c);
void IniAfterMaxMenuFileArray(SettingsState& s, const IniContext& c);
void IniAfterHandShaking(SettingsState& s, const IniContext& c);
void IniAfterStageBitMapCount(SettingsState& s, const IniContext& c);

}  // namespace orvane
