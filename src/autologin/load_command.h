#pragma once
// Where the login parameter goes in LOADMAX, the BBS's command line.

#include "text/short_text.h"

// The position of the first "-" of the command, in front of which the login
// parameter is put; 0 when it has none, and the batch file cannot be written.
int LoginParameterPlace(const ShortText& loadCommand);
