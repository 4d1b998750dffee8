// What the run description's parser and the program-folder loader share:
// the title of their messages and the ranges of the settings file's keys.
#pragma once

#include <string>

#include "common/error.h"
#include "startup/settings_keys.h"

namespace orvane {

inline constexpr const char* kMakeRunTitle = "MakeRun";

// The inclusive range a settings key accepts: the conditions of a run are
// held to what the settings file may give as their defaults.
inline const IniKey& RangedSetting(const char* key) {
  const IniKey* k = RangedSettingsKey(key);
  if (k == nullptr) Fail(kMakeRunTitle, std::string("No range for ") + key);
  return *k;
}

}  // namespace orvane
