#pragma once
// tolva-node --check: the node's own files (LOGFILE when the node writes it,
// the position record, the console log), judged as a call opens them, each
// without opening it for writing, making or changing anything.

#include <string>

// LOGFILE as the getty source and MAILER_LOG rewrite it for every call.
void CheckNodeLogFile();
// LOGFILE.position, for MAILER_LOG: where the mailer's log stood.
void CheckPositionRecord();
// The record of LOGFILE alone, in OUTPUT's directory (record_paths.h).
void CheckLogFileRecord();
// The records a call removes: those of the sources it does not use.
void CheckUnusedPositionRecords();
void CheckConsoleLog();

// Why a file of the node's own at path is refused, from errno as the file
// layer's own-file calls set it; with the user who owns it, when that is
// someone else, and how to mend it.
std::string OwnFileRefusal(const std::string& path, int error);
