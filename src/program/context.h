#pragma once
// The program-wide state, alive for the length of the run.

#include "program/matched_user.h"
#include "program/settings.h"
#include "text/short_text.h"

// What CallerNumber holds when the mailer's caller-ID line came without a
// number; the user file is then not searched.
inline constexpr char kCallerNumberUnavailable[] = "unavailable.";

struct ProgramContext {
  const char* configArgument = nullptr;  // the configuration file as typed, if named
  Settings settings;
  ShortText CallerNumber;
  MatchedUser matchedUser;
};

extern ProgramContext program;
