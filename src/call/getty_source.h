#pragma once
#include <string>

// LOGFILE written afresh from the getty's CALLER_ID: the node's first line,
// then MODEMSTRING, a space and the number. False, with a message, when
// LOGFILE was not replaced.
bool WriteGettyLog();

// CALLER_ID reduced as it is written (see ReduceCallerId).
std::string ReduceCallerIdForLog();
