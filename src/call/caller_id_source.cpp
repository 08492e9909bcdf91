#include "call/caller_id_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/own_files.h"
#include "call/getty_source.h"
#include "call/record_paths.h"
#include "call/logfile_source.h"
#include "call/mailer_source.h"
#include "call/node_context.h"
#include "call/node_log.h"

namespace {

// The record at path, when one is there, is removed (see UnusedRecords).
void RemoveUnusedRecord(const std::string& path) {
  OwnPlace record;
  if (!FindOwnPlace(path, record)) return;
  struct stat status;
  if (fstatat(record.directory.Get(), record.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      !RemoveOwnName(record)) {
    Say("cannot remove " + path);
  }
}

}  // namespace

std::string CallerIdNotUsed(const std::string& shownCallerId) {
  return "the getty gives CALLER_ID " + shownCallerId + ", which is not used; CALLER_ID_SOURCE=getty would use it";
}

std::string SourceRefused(const std::string& shownSource) {
  return "CALLER_ID_SOURCE must be log or getty, not " + shownSource;
}

bool PrepareCallerId(LogFileLook& logFileLook) {
  const NodeEnvironment& environment = node.environment;
  const bool fromLog = environment.callerIdSource == kSourceLog;
  const bool fromMailer = fromLog && !environment.mailerLog.empty();
  for (const UnusedRecord& unused : UnusedRecords()) RemoveUnusedRecord(unused.path);
  bool tolvaMayRun = true;
  if (environment.callerIdSource == kSourceGetty) {
    if (!environment.mailerLog.empty()) Say(kMailerLogNotUsed);
    if (!WriteGettyLog()) tolvaMayRun = false;
  } else if (environment.callerIdSource == kSourceLog) {
    if (environment.callerIdSet) {
      const std::string number = ReduceCallerIdForLog();
      Say(CallerIdNotUsed(number.empty() ? "(no digits)" : number));
    }
    if (fromMailer && !PassOnMailerLines()) tolvaMayRun = false;
    if (!fromMailer && !LookAtLogFileAlone(logFileLook)) tolvaMayRun = false;
  } else {
    Say(SourceRefused(environment.callerIdSource));
    tolvaMayRun = false;
  }
  // Tolva would read what an earlier call left in LOGFILE: a wrong caller.
  if (!tolvaMayRun) Say("Tolva is not run; the BBS starts without auto-login");
  return tolvaMayRun;
}
