#pragma once
// Where the node keeps its record of LOGFILE when LOGFILE alone is the
// mailer's log: among the node's own files, which lie where Tolva writes the
// caller-number file, since the mailer's directory may not be the node's.

#include <string>

// DIRECTORY/NAME.position: DIRECTORY that of OUTPUT, found as Tolva finds it
// (none for a name without one), NAME the last part of LOGFILE. Needs the
// configuration read (program.settings, node.logFile).
std::string LogFileRecordPath();
