#pragma once
// The program-wide state, alive for the length of the run.

#include "autologin/matched_user.h"
#include "config/settings.h"
#include "text/short_text.h"

struct ProgramContext {
  const char* configArgument = nullptr;  // the configuration file as typed, if named
  Settings settings;
  ShortText CallerNumber;
  MatchedUser matchedUser;
};

extern ProgramContext program;
