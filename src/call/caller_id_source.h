#pragma once
// Where the number Tolva acts on comes from, so that it belongs to this call
// or there is none: the getty's CALLER_ID, the lines the mailer added to its
// log since the node's previous call, or those added to LOGFILE when it is
// the mailer's log.

#include <string>

#include "call/logfile_source.h"

// Runs the source CALLER_ID_SOURCE names. True when Tolva may run; false when
// LOGFILE could still hold another call's number. logFileLook is set when
// LOGFILE alone was looked at for this call's line.
bool PrepareCallerId(LogFileLook& logFileLook);

// What a call tells and --check reports of the source, each with the value
// shown as its reader needs it.
inline constexpr char kMailerLogNotUsed[] = "MAILER_LOG is not used: CALLER_ID_SOURCE is getty";
std::string CallerIdNotUsed(const std::string& shownCallerId);
std::string SourceRefused(const std::string& shownSource);
