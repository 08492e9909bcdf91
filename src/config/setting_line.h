#pragma once
#include "text/short_text.h"

// Applies one line of the configuration file that is neither empty nor a
// comment to program.settings: the line is upper-cased, its leading spaces are
// removed, and the first keyword it carries sets its value. A line without a
// keyword is ignored. An ALLOWPASSWORD or DISABLE_AUTOLOGIN line that holds
// neither YES nor NO is refused: false, with the run's message in failure
// (which must be empty when called).
bool TakeSettingLine(const ShortText& line, ShortText& failure);
