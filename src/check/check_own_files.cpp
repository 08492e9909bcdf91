/*
 * Judges the files a call keeps for itself and reports whether a call could use each and what
 * would follow if not. The checks of LOGFILE and of the position records in use go the same way:
 * FindOwnPlace gives the directory and the name, OpenOwnFile or ReadRecord reaches the file
 * through that place, and CanMakeFileIn tells whether a new one can be made there. The first
 * obstacle ends a check. Failing steps leave their reason in errno, which OwnFileRefusal turns
 * into words and a way to mend it.
 */
#include "check/check_own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/own_files.h"
#include "check/check_report.h"
#include "call/record_paths.h"
#include "call/named_terminal.h"
#include "call/node_context.h"
#include "call/node_environment.h"
#include "call/node_log.h"
#include "call/node_logfile.h"
#include "call/own_file_problem.h"
#include "call/position_file.h"
#include "call/position_record.h"
#include "call/user_name.h"

namespace {

// "USER owns STEP" for the first step on path's way, the directories from its
// start down and the file itself, whose owner is neither the running user nor
// (for a directory) root; empty for none.
std::string ForeignOwner(const std::string& path) {
  const uid_t self = geteuid();
  if (path.empty()) return "";
  // end is the length of the part of path judged so far; 0 stands for the working directory, where
  // a relative path starts. "/var/log/x" gives the steps "/", "/var", "/var/log" and "/var/log/x";
  // "logs/x" gives ".", "logs" and "logs/x".
  std::size_t end = path.front() == '/' ? 1 : 0;
  for (;;) {
    const std::string step = end == 0 ? "." : path.substr(0, end);
    struct stat status;
    // lstat judges a symbolic link by its own owner, not by that of its target. A step that cannot
    // be looked at ends the walk as if no foreign owner had been found.
    if (lstat(step.c_str(), &status) != 0) return "";
    const bool isFile = end >= path.size();
    // Root may own a directory on the way but not the file itself, unless the node runs as root.
    if (status.st_uid != self && (isFile || status.st_uid != 0)) return UserName(status.st_uid) + " owns " + step;
    if (isFile) return "";
    end = path.find('/', end + 1);
    if (end == std::string::npos) end = path.size();
  }
}

// The directory of the place may take a fresh file.
bool CanMakeFileIn(const OwnPlace& place) {
  // Asks with the effective user's rights, and through the directory already held open, so the
  // answer is for the place that was found. Making an entry takes both write and search
  // permission. On failure errno holds the reason for the caller's report.
  return faccessat(place.directory.Get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

// Only EPERM leads to a search for the owner; other errors are fully told by OwnFileProblem. When
// no foreign owner turns up, the advice is about who may write there instead. Otherwise it depends
// on the running user: root is told to let the node run as the owner, anyone else to take over the
// file or to run as its owner.
std::string OwnFileRefusal(const std::string& path, int error) {
  std::string said = OwnFileProblem(error);
  if (error != EPERM) return said;
  std::string owner = ForeignOwner(path);
  const std::string self = UserName(geteuid());
  if (owner.empty()) return said + "; keep the node's files where only " + self + " and root may write";
  said += " (" + ShownPath(owner) + ")";
  // Cuts "bbs owns /var/x" down to "bbs" for the advice below. It relies on the wording
  // ForeignOwner returns, so the two must change together; the full text has already gone into
  // said.
  owner.resize(owner.find(" owns "));
  if (geteuid() == 0) {
    return said + "; name " + owner + " as the user in login.config (its second field), so that the node runs as " +
           owner;
  }
  return said + "; the node runs as " + self + ": give the file and its directory to " + self +
         ", or run the node as " + owner;
}

// A LOGFILE that exists and one that does not both end at the same test of the directory, because
// a call makes a fresh file in either case. said therefore collects the first half of the line and
// the last test completes it.
void CheckNodeLogFile() {
  const std::string& path = node.logFile;
  OwnPlace place;
  if (!FindOwnPlace(path, place)) {
    ReportProblem("LOGFILE " + ShownPath(path) + " is not the node's own: " + OwnFileRefusal(path, errno) +
                  "; a call does not run Tolva and starts the BBS without auto-login");
    return;
  }
  Descriptor file;
  struct stat status;
  std::string said;
  if (OpenOwnFile(place, file, status)) {
    // The first line is what tells the node's own file from a mailer's log that LOGFILE names by
    // mistake, which a call must not overwrite.
    if (!FileBeginsWithOwnFirstLine(file.Get())) {
      ReportProblem("LOGFILE " + ShownPath(path) +
                    " does not begin with the node's first line, so a call does not replace it (it may be the "
                    "mailer's own log) and starts the BBS without auto-login; give LOGFILE a file of its own, or "
                    "remove an old copy");
      return;
    }
    said = "LOGFILE " + ShownPath(path) + " is the node's own (it begins with the node's first line); ";
  } else if (errno == ENOENT) {
    said = "LOGFILE " + ShownPath(path) + " does not exist yet; ";
  } else {
    ReportProblem("LOGFILE " + ShownPath(path) + " is not the node's own: " + OwnFileRefusal(path, errno) +
                  "; a call does not run Tolva and starts the BBS without auto-login");
    return;
  }
  if (!CanMakeFileIn(place)) {
    ReportProblem(said + "but a call cannot make a fresh one in its directory (" + std::strerror(errno) +
                  "); let the node's user write there");
    return;
  }
  ReportOk(said + "a call writes it afresh with this call's caller-ID lines");
}

// Goes from the place to the record and then to the log it describes. What keeps a call from
// writing the record is a problem; a record that is absent, holds no position or no longer fits
// the log is a note, since the next call records the position afresh.
void CheckPositionRecord() {
  const std::string path = MailerLogRecordPath();
  const std::string& mailerLog = node.environment.mailerLog;
  OwnPlace place;
  if (!FindOwnPlace(path, place)) {
    ReportProblem("the position record " + ShownPath(path) + " is not the node's own: " + OwnFileRefusal(path, errno) +
                  "; a call does not run Tolva");
    return;
  }
  // Tested before the record is opened, so a directory that cannot be written is reported even
  // when there is no record yet.
  if (!CanMakeFileIn(place)) {
    ReportProblem("a call cannot write the position record " + ShownPath(path) + " (" + std::strerror(errno) +
                  "); let the node's user write its directory");
    return;
  }
  Descriptor file;
  struct stat status;
  if (!OpenOwnFile(place, file, status)) {
    if (errno == ENOENT) {
      ReportNote("no record yet of where MAILER_LOG stood (" + ShownPath(path) +
                 " does not exist): the next call gets no number and records the position; the calls after it "
                 "get the lines the mailer adds");
    } else {
      ReportProblem("the position record " + ShownPath(path) +
                    " is not the node's own: " + OwnFileRefusal(path, errno) + "; remove it");
    }
    return;
  }
  LogPosition recorded;
  // Only a record that parses goes further; the comparisons below need its path, device, inode and
  // offset.
  if (!ReadLogPosition(file.Get(), recorded)) {
    ReportNote("the position record " + ShownPath(path) +
               " cannot be trusted (it holds no position): the next call gets no number and records the position "
               "afresh");
    return;
  }
  // The path alone does not show that the log is still the same file. After a rotation the name
  // leads to another inode, and a log cut short in place keeps its inode but ends before the
  // recorded offset.
  struct stat log;
  if (recorded.path != mailerLog) {
    ReportNote("no record yet of where MAILER_LOG " + ShownPath(mailerLog) + " stood (the record " + ShownPath(path) +
               " is of " + ShownPath(recorded.path) + "): the next call gets no number and records the position");
  } else if (stat(mailerLog.c_str(), &log) != 0) {
    // MAILER_LOG's own line tells what is wrong with it.
  } else if (recorded.device != log.st_dev || recorded.inode != log.st_ino || recorded.offset > log.st_size) {
    ReportNote("MAILER_LOG " + ShownPath(mailerLog) +
               " was rotated, replaced or cut short since the position was recorded in " + ShownPath(path) +
               ": the next call gets no number, the calls after it get the lines the mailer adds");
  } else {
    // With a recorded offset of 1000 and a log of 1400 bytes the next call takes 400. An offset
    // equal to the size gives 0 and is still in order; the test above has ruled out a negative
    // count.
    ReportOk("the position record " + ShownPath(path) + " is the node's own: the next call takes the " +
             std::to_string(log.st_size - recorded.offset) + " bytes MAILER_LOG gained after offset " +
             std::to_string(recorded.offset));
  }
}

// The counterpart of CheckPositionRecord for a LOGFILE that is the mailer's log. It is stricter: a
// record that cannot be trusted, or that belongs to another log, is a problem here, because it
// keeps a call from running Tolva until someone removes it.
void CheckLogFileRecord() {
  const std::string path = LogFileRecordPath();
  const std::string said = "the position record " + ShownPath(path);
  const std::string noLogin = "a call does not run Tolva and starts the BBS without auto-login";
  OwnPlace place;
  if (!FindOwnPlace(path, place)) {
    // Kept at once, because it is needed twice and building the message may change errno.
    const int error = errno;
    // A refusal for another user's directory says how to mend it.
    ReportProblem(said + " cannot be kept: " + OwnFileRefusal(path, error) + "; " + noLogin +
                  (error == EPERM ? "" : "; let OUTPUT's directory be one the node's user owns and may write"));
    return;
  }
  if (!CanMakeFileIn(place)) {
    ReportProblem(said + " cannot be kept: a call cannot write in OUTPUT's directory (" + std::strerror(errno) + "); " +
                  noLogin + "; let the node's user write there");
    return;
  }
  LogPosition recorded;
  std::string problem;
  const Record record = ReadRecord(place, recorded, problem);
  if (record == Record::Missing) {
    ReportNote("no record yet of where LOGFILE " + ShownPath(node.logFile) + " stood (" + ShownPath(path) +
               " does not exist): the next call, the first after set-up, starts the BBS without auto-login and "
               "records where LOGFILE ends; the calls after it get the lines the mailer adds");
    return;
  }
  if (record == Record::Untrusted) {
    // A file the walk refuses is named with its owner, as the node's other files are.
    Descriptor file;
    struct stat status;
    // Opened again only to choose the words. If the file opens, its contents were at fault and
    // ReadRecord's problem says how; if not, errno gives the refusal.
    const std::string why = OpenOwnFile(place, file, status) ? problem : OwnFileRefusal(path, errno);
    ReportProblem(said + " cannot be trusted: " + why + "; " + noLogin + "; remove it");
    return;
  }
  struct stat log;
  // Compared before the stat, since device and offset mean nothing for a record of a different
  // log.
  if (recorded.path != node.logFile) {
    ReportProblem(said + " cannot be trusted: it is of another log, " + ShownPath(recorded.path) + "; " + noLogin +
                  "; remove it");
  } else if (stat(node.logFile.c_str(), &log) != 0) {
    // LOGFILE's own line tells what is wrong with it.
  } else if (recorded.device != log.st_dev || recorded.inode != log.st_ino || recorded.offset > log.st_size) {
    ReportNote("LOGFILE " + ShownPath(node.logFile) +
               " was rotated, replaced or cut short since the position was recorded in " + ShownPath(path) +
               ": the next call starts the BBS without auto-login, the calls after it get the lines the mailer adds");
  } else {
    ReportOk(said + " is the node's own: the next call takes the " + std::to_string(log.st_size - recorded.offset) +
             " bytes LOGFILE gained after offset " + std::to_string(recorded.offset));
  }
}

namespace {

// A record a call removes, so that a return to its source starts afresh.
void CheckUnusedRecord(const std::string& path, const char* source) {
  OwnPlace place;
  struct stat status;
  // Any failure means there is nothing to tell, so the check stays silent. The link itself is
  // looked at, not its target, so a dangling symbolic link under this name is still reported.
  if (!FindOwnPlace(path, place) ||
      fstatat(place.directory.Get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return;
  }
  ReportNote(std::string("the position record ") + ShownPath(path) + " is left from an earlier use of " + source +
             "; a call removes it, so that a return to " + source + " starts afresh");
}

}  // namespace

void CheckUnusedPositionRecords() {
  for (const UnusedRecord& unused : UnusedRecords()) CheckUnusedRecord(unused.path, unused.source);
}

// Tests run from the most basic to the least: whether there is a path, whether the node may use
// it, whether it exists, whether it can be written, and last who else may read it. Only the first
// that applies is reported.
void CheckConsoleLog() {
  const std::string path = ConsoleLogPath();
  if (path.empty()) {
    ReportNote(
        "no console log (the configuration cannot be read and TOLVA_CONSOLE_LOG is unset): a call drops Tolva's "
        "console text and writes its own messages to the system log");
    return;
  }
  const std::string said = "the console log " + ShownPath(path);
  OwnPlace place;
  bool exists = false;
  struct stat status;
  if (!OwnLogAllowed(path, NamedTerminalDevice(), place, exists, status)) {
    // EINVAL is singled out because here it means the wrong kind of file, which the general
    // wording for the node's own files would not explain.
    const std::string why =
        errno == EINVAL ? "it is neither a regular file, /dev/null nor TOLVA_TERMINAL" : OwnFileRefusal(path, errno);
    ReportProblem(said + " cannot be written by the node: " + why +
                  "; a call drops Tolva's console text and writes its own messages to the system log");
    return;
  }
  // A log that is not there yet has no mode to judge, so only its directory counts, and status is
  // not used.
  if (!exists) {
    if (!CanMakeFileIn(place)) {
      ReportProblem(said + " does not exist, and a call cannot make it (" + std::strerror(errno) +
                    "); let the node's user write its directory, or name another in TOLVA_CONSOLE_LOG");
    } else {
      ReportOk(said + " does not exist yet; the first call makes it, mode 0600, and each call appends to it");
    }
    return;
  }
  if (faccessat(place.directory.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0) {
    ReportProblem(said + " cannot be written (" + std::strerror(errno) + "); give the node's user write permission");
  } else if (S_ISCHR(status.st_mode)) {
    ReportOk(said + " is a device; a call writes Tolva's console text and its own messages there");
  } else if ((status.st_mode & 077) != 0) {
    // Each shift by three bits brings one octal digit down, so 0644 is shown as 6, 4 and 4.
    ReportNote(said + " may be read by others (mode " + std::to_string((status.st_mode >> 6) & 7) +
               std::to_string((status.st_mode >> 3) & 7) + std::to_string(status.st_mode & 7) +
               "); the next call makes it 0600");
  } else {
    ReportOk(said + " is the node's own; each call appends to it");
  }
}
