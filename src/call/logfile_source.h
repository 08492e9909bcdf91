#pragma once
// LOGFILE alone as the mailer's log (CALLER_ID_SOURCE log, no MAILER_LOG):
// nobody rewrites it for a call, so the node keeps a record of where it stood
// (see record_paths.h) and reads the lines added since, split at CR as
// Tolva's scan splits them, by the rule of mailer_delta.h. Tolva runs only
// when the line its scan will find is this call's caller-ID line.

#include <optional>

#include "call/position_record.h"

// LOGFILE as it was when this call's line was found in it: its device, inode
// and size; none when it was not looked at for this call.
using LogFileLook = std::optional<LogPosition>;

// True when Tolva may run, with look set; otherwise false, with a message
// that says why. The record is written in either case (a missing, foreign,
// rotated or shorter log, or no caller-ID line of this call, gives this call
// no number and the next call a fresh start).
bool LookAtLogFileAlone(LogFileLook& look);

// After Tolva's run: true unless LOGFILE was looked at and is no longer the
// file, or the size, it was then (with a message).
bool LogFileAsLookedAt(const LogFileLook& look);
