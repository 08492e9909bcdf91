#pragma once
// Where the node keeps its position records (position_record.h). With
// MAILER_LOG the record lies beside LOGFILE. With LOGFILE alone as the
// mailer's log, it lies among the node's own files, which lie where Tolva
// writes the caller-number file, since the mailer's directory may not be the
// node's. Both need the configuration read (program.settings, node.logFile).

#include <string>
#include <vector>

// LOGFILE.position: where MAILER_LOG stood.
std::string MailerLogRecordPath();

// DIRECTORY/NAME.position: DIRECTORY that of OUTPUT, found as Tolva finds it
// (none for a name without one), NAME the last part of LOGFILE.
std::string LogFileRecordPath();

// A record that the source CALLER_ID_SOURCE names does not keep: left from
// an earlier use of another source, it would give a return to that source
// the lines of every call since then, so a call removes it.
struct UnusedRecord {
  std::string path;
  const char* source;  // "MAILER_LOG" or "LOGFILE alone"
};

// The records of the other sources, unless one is the record the source in
// use keeps; MAILER_LOG's first.
std::vector<UnusedRecord> UnusedRecords();
