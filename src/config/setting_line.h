#pragma once
#include "program/settings.h"
#include "text/short_text.h"

// Applies one line of the configuration file that is neither empty nor a
// comment to program.settings: the line as read is upper-cased, its leading
// spaces are removed, and the first keyword it carries sets its value. A line
// without a keyword is ignored. An ALLOWPASSWORD or DISABLE_AUTOLOGIN line that holds
// neither YES nor NO is refused: false, with the run's message in failure
// (which must be empty when called).
bool TakeSettingLine(const ShortText& asRead, ShortText& failure);
// The same rules applied to the given settings, so that one line can be
// judged alone without touching the run's.
bool TakeSettingLineInto(const ShortText& asRead, Settings& settings, ShortText& failure);

// The keyword that the line (as read, neither empty nor a comment) carries,
// as TakeSettingLine finds it: a text value's (config/text_settings.h) or a
// flag's (config/flag_settings.h); empty when it carries none, and a run
// passes over it.
ShortText SettingLineKeyword(const ShortText& asRead);
