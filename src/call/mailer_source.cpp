#include "call/mailer_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/own_files.h"
#include "call/mailer_delta.h"
#include "call/node_context.h"
#include "call/node_log.h"
#include "call/node_logfile.h"
#include "call/own_file_problem.h"
#include "call/position_file.h"
#include "call/position_record.h"
#include "call/record_paths.h"

namespace {

// The lines from offset to size into the fresh LOGFILE: this call's caller-ID
// line, or none; the offset after the last whole line in readTo.
void CopyThisCallsLine(int log, std::int64_t offset, std::int64_t size, FreshLogFile& fresh, std::int64_t& readTo) {
  MailerDelta delta;
  delta.marker = node.modemString;
  if (!ReadAddedLines(log, offset, size, delta, "MAILER_LOG " + node.environment.mailerLog)) return;
  if (!delta.kept.empty()) WriteFreshLogFile(fresh, delta.kept + "\r\n");
  readTo = offset + delta.used;
}

}  // namespace

bool OpenMailerLog(Descriptor& log, struct stat& status) {
  // Non-blocking, so that a FIFO is seen and refused, not waited on.
  log = Descriptor(OpenRetrying(node.environment.mailerLog.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
  if (!log.IsOpen() || fstat(log.Get(), &status) != 0) return false;
  if (S_ISREG(status.st_mode)) return true;
  errno = EINVAL;
  return false;
}

bool IsSameFile(const struct stat& status, const std::string& path) {
  struct stat other;
  return stat(path.c_str(), &other) == 0 && other.st_dev == status.st_dev && other.st_ino == status.st_ino;
}

bool PassOnMailerLines() {
  const std::string& mailerLog = node.environment.mailerLog;
  Descriptor log;
  struct stat status;
  if (!OpenMailerLog(log, status)) {
    Say("MAILER_LOG " + mailerLog + " is not a readable regular file");
    return false;
  }
  // Writing into the very file it reads would empty the mailer's log.
  if (IsSameFile(status, node.logFile)) {
    Say("MAILER_LOG " + mailerLog + " is the configuration's LOGFILE; give LOGFILE a file of its own");
    return false;
  }
  std::string problem;
  FreshLogFile fresh;
  const bool logFileReady = StartFreshLogFile(node.logFile, fresh, problem);
  if (!logFileReady) Say(problem);

  const std::string recordPath = MailerLogRecordPath();
  OwnPlace recordPlace;
  if (!FindOwnPlace(recordPath, recordPlace)) {
    Say("cannot write the position record " + recordPath + " (" + OwnFileProblem(errno) + ")");
    if (logFileReady) DropFreshLogFile(fresh);
    return false;
  }
  LogPosition recorded;
  const Record record = ReadRecord(recordPlace, recorded, problem);
  const std::int64_t size = status.st_size;
  LogPosition now{.device = status.st_dev, .inode = status.st_ino, .offset = size, .path = mailerLog};
  if (logFileReady && RecordHoldsThisLog(record, recorded, now, "MAILER_LOG " + mailerLog, recordPath, problem)) {
    CopyThisCallsLine(log.Get(), recorded.offset, size, fresh, now.offset);
  }
  if (!WriteRecord(recordPlace, recordPath, now)) {
    if (logFileReady) DropFreshLogFile(fresh);
    return false;
  }
  if (!logFileReady) return false;
  if (!FinishFreshLogFile(fresh, problem)) {
    Say(problem);
    return false;
  }
  return true;
}
