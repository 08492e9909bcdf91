#pragma once
#include "text/short_text.h"

// The values read from the configuration file. Empty and false at start.
struct Settings {
  ShortText LogFile;              // LOGFILE: the front-end mailer's log
  ShortText OutputFile;           // OUTPUT: the caller-number file
  ShortText LoadCommand;          // LOADMAX: the command line that starts the BBS
  ShortText ModemString;          // MODEMSTRING: the text before the number in the caller-ID line
  ShortText AreaCode;             // AREACODE: the local area code, digits only
  ShortText UserFile;             // USERBBS: the BBS user file
  ShortText BatchFile;            // BATCH: the login batch file that is written
  bool DisableAutologin = false;  // DISABLE_AUTOLOGIN
  bool AllowPassword = false;     // ALLOWPASSWORD
};
