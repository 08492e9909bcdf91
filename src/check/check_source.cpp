/*
 * Judges where a call would take the caller's number from, and follows the one source the
 * configuration selects. CheckCallerIdSource picks the branch: the getty's CALLER_ID, the mailer's
 * log named by MAILER_LOG, or LOGFILE itself. Each branch checks its input and then the files of
 * the node that it depends on, through the checks of check_own_files. The settings are read from
 * the shared node and program objects, which must be filled in before.
 */
#include "check/check_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/own_files.h"
#include "call/caller_id.h"
#include "call/caller_id_source.h"
#include "check/check_own_files.h"
#include "check/check_report.h"
#include "call/getty_source.h"
#include "call/record_paths.h"
#include "call/mailer_source.h"
#include "call/node_context.h"
#include "call/node_logfile.h"
#include "program/context.h"

namespace {

// Works through the value from absent to usable. A missing number is only a note, since a call can
// come without one; a line that would grow too long is a problem, because the setting itself
// causes it.
void CheckCallerId() {
  const NodeEnvironment& environment = node.environment;
  if (!environment.callerIdSet) {
    ReportNote(
        "CALLER_ID is unset: the getty sets it for a call (mgetty: the number, or none); a call without it gets no "
        "number");
    return;
  }
  const std::string number = ReduceCallerIdForLog();
  // Tested before the reduced number, so that a getty that reported no number is told apart from a
  // value in which none can be found.
  if (environment.callerId == "none" || environment.callerId.empty()) {
    ReportNote("CALLER_ID is " + Shown(environment.callerId) +
               ": the getty got no number, so a call with it gets none");
  } else if (number.empty()) {
    ReportNote("CALLER_ID " + Shown(environment.callerId) + " holds no number: a call with it gets none");
  } else if (node.modemString.size() + 1 + number.size() > kMostWholeLineBytes) {
    ReportProblem(
        "MODEMSTRING and the number make more than 254 characters: a call gets no number; shorten "
        "MODEMSTRING");
  } else {
    ReportOk("CALLER_ID " + Shown(environment.callerId) + " gives LOGFILE the line " +
             Shown(node.modemString + " " + number));
  }
}

void CheckGettySource() {
  ReportOk(
      "CALLER_ID_SOURCE is getty: a call takes the number the getty hands over in CALLER_ID, the exact source; "
      "but mgetty counts rings less than about 10 s apart as one call, so a call that follows an unanswered one "
      "that soon can get its number (see tolva-node(1))");
  if (!node.environment.mailerLog.empty()) ReportNote(kMailerLogNotUsed);
  CheckCallerId();
  CheckNodeLogFile();
}

// The mailer's own log: a regular file that can be read, neither LOGFILE nor
// a file the node wrote.
bool CheckMailerLog() {
  // True only for a log that a call could read as the mailer's own. CheckMailerSource needs the
  // answer to decide whether the position record is worth judging.
  const std::string& mailerLog = node.environment.mailerLog;
  const std::string said = "MAILER_LOG " + ShownPath(mailerLog);
  Descriptor log;
  struct stat status;
  if (!OpenMailerLog(log, status)) {
    if (errno == EINVAL) {
      ReportProblem(said + " is not a regular file; a call does not run Tolva; name the mailer's own log");
    } else {
      ReportProblem(said + " cannot be read (" + std::strerror(errno) +
                    "); a call does not run Tolva; name the mailer's own log, readable by the node's user");
    }
    return false;
  }
  // Uses the status of the log just opened rather than comparing the two settings as text, as one
  // file can be reached under two names.
  if (IsSameFile(status, node.logFile)) {
    ReportProblem(said + " is the configuration's LOGFILE, which a call would rewrite; give LOGFILE a file of its own");
    return false;
  }
  // Goes by the contents, so it also catches a renamed or copied LOGFILE, which is a different
  // file for the test above.
  if (FileBeginsWithOwnFirstLine(log.Get())) {
    ReportProblem(said + " is a LOGFILE that a node wrote, not the mailer's own log; name the mailer's log");
    return false;
  }
  ReportOk(said +
           " is a regular file that can be read; of the lines the mailer added since the previous call, a call "
           "passes on this call's caller-ID line alone (the newest line holding MODEMSTRING while the last call "
           "rang, before its CONNECT)");
  return true;
}

void CheckMailerSource() {
  ReportOk(
      "CALLER_ID_SOURCE is log, with MAILER_LOG: a call takes the number from the lines the mailer added to "
      "its log since the node's previous call");
  if (node.environment.callerIdSet) ReportNote(CallerIdNotUsed(Shown(node.environment.callerId)));
  // LOGFILE is judged whatever the result, so one run shows the faults of both. The position
  // record is compared with the mailer's log and waits until that log has passed.
  const bool mailerLogRead = CheckMailerLog();
  CheckNodeLogFile();
  if (mailerLogRead) CheckPositionRecord();
}

void CheckLogFileAlone() {
  const std::string& path = node.logFile;
  ReportNote("CALLER_ID_SOURCE is log, without MAILER_LOG: LOGFILE " + ShownPath(path) +
             " is the mailer's log; a call takes the number only from the lines the mailer added to it since the "
             "node's previous call (where LOGFILE then ended is kept in " +
             ShownPath(LogFileRecordPath()) +
             "), this call's caller-ID line (the newest line holding MODEMSTRING while the last call rang, before "
             "its CONNECT), and runs Tolva only when Tolva's reading of LOGFILE stops at that line; the first call "
             "after set-up (no record yet) starts the BBS without auto-login; where the getty hands the number "
             "over, CALLER_ID_SOURCE=getty is the exact source");
  if (node.environment.callerIdSet) ReportNote(CallerIdNotUsed(Shown(node.environment.callerId)));
  const std::string noLogin = "a call does not run Tolva and starts the BBS without auto-login";
  // O_NONBLOCK keeps the open from waiting when the path is a named pipe; the test for a regular
  // file below then turns the pipe away.
  Descriptor log(OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
  struct stat status;
  // When the open fails, fstat is not tried, so errno still holds the reason for the open.
  if (!log.IsOpen() || fstat(log.Get(), &status) != 0) {
    ReportProblem("LOGFILE " + ShownPath(path) + " cannot be read (" + std::strerror(errno) + "); " + noLogin +
                  "; name the mailer's log, readable by the node's user");
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    ReportProblem("LOGFILE " + ShownPath(path) + " is not a regular file; " + noLogin + "; name the mailer's log");
    return;
  }
  // A file of 0 or 1 bytes has no room for a logged call. That is a note, and the record is still
  // judged below.
  if (status.st_size <= 1) {
    ReportNote("LOGFILE " + ShownPath(path) + " holds " + std::to_string(status.st_size) +
               " bytes: the mailer has logged no call there yet");
  } else {
    ReportOk("LOGFILE " + ShownPath(path) + " can be read, " + std::to_string(status.st_size) + " bytes");
  }
  // Reached only when LOGFILE is a regular file that can be read, since the record says where that
  // file ended.
  CheckLogFileRecord();
}

// With passwords in the batch line, the number chooses whose password the BBS
// is given: what each source trusts for it.
void CheckPasswordTrust(const char* source) {
  // Without passwords in the batch line a wrong number cannot hand out a password, so nothing is
  // said. A null source stands for the getty; the other callers pass the name of the log setting.
  if (!program.settings.AllowPassword) return;
  if (source == nullptr) {
    ReportOk(
        "ALLOWPASSWORD is YES, and the number that chooses whose password the BBS is given is the getty's, which "
        "has it from the telephone network");
    return;
  }
  ReportNote(std::string("ALLOWPASSWORD is YES, and the number that chooses whose password the BBS is given comes "
                         "from the lines the mailer writes to ") +
             source +
             ": a mailer that logs three lines of a caller's own text holding RING, MODEMSTRING and CONNECT could "
             "let that caller choose the number; where the getty hands the number over, set "
             "CALLER_ID_SOURCE=getty");
}

}  // namespace

// An unknown source is refused before MAILER_LOG is looked at, and gets no line about passwords
// because no number would be taken.
void CheckCallerIdSource() {
  const NodeEnvironment& environment = node.environment;
  if (environment.callerIdSource == kSourceGetty) {
    CheckGettySource();
    CheckPasswordTrust(nullptr);
  } else if (environment.callerIdSource != kSourceLog) {
    ReportProblem(SourceRefused(Shown(environment.callerIdSource)) + "; a call does not run Tolva");
  } else if (!environment.mailerLog.empty()) {
    CheckMailerSource();
    CheckPasswordTrust("MAILER_LOG");
  } else {
    CheckLogFileAlone();
    CheckPasswordTrust("LOGFILE");
  }
  // Comes after every branch, the refused source included, because records left by another source
  // can lie there whichever one is set now.
  CheckUnusedPositionRecords();
}
