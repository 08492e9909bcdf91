#pragma once
#include <string>

// program.settings as the settings query prints them: one LF-ended NAME=value
// line a setting, LOGFILE, OUTPUT, LOADMAX, MODEMSTRING, AREACODE, USERBBS,
// BATCH, DISABLE_AUTOLOGIN and ALLOWPASSWORD, in that order. A path is shown as
// the file the run would open or create now (see ResolvePath), every other
// text as it is stored, byte for byte; the flags as YES or NO. A value holding
// a line feed or a NUL byte, which a reader of lines could not take whole,
// ends the run through FailAndExit with the failure code, without the bell.
std::string SettingLines();
