#pragma once
// The YES/NO flags of the configuration file, by the keyword that sets each
// and the field of Settings it fills, in the order the settings query shows
// them.

#include "program/settings.h"

struct FlagSetting {
  const char* keyword;
  bool Settings::*field;
};

inline constexpr FlagSetting kFlagSettings[] = {
    {"DISABLE_AUTOLOGIN", &Settings::DisableAutologin},
    {"ALLOWPASSWORD", &Settings::AllowPassword},
};
