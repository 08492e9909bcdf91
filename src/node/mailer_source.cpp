/*
 * Gives a call the lines the mailer has added to its log since the position record was written.
 * The log is opened and its size taken once; the record then tells where to begin, the new lines
 * go into a fresh LOGFILE, and the record is moved on before that LOGFILE is put in place. The
 * order matters: lines may be lost to a call when something fails, but they should not reach a
 * later call as if they were its own.
 */
#include "node/mailer_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/own_files.h"
#include "node/mailer_delta.h"
#include "node/node_context.h"
#include "node/node_log.h"
#include "node/node_logfile.h"
#include "node/own_file_problem.h"
#include "node/position_record.h"

namespace {

constexpr long kBlockBytes = 65536;
constexpr char kNoNumber[] = "; no number for this call, the next calls get the lines the mailer adds";

enum class Record { Missing, Untrusted, Read };

// The record's position; why it cannot be trusted in problem.
Record ReadRecord(const OwnPlace& place, LogPosition& position, std::string& problem) {
  Descriptor file;
  struct stat status;
  if (!OpenOwnFile(place, file, status)) {
    // A missing record is what a first call finds, so it gets a message of its own and no reason
    // in problem.
    if (errno == ENOENT) return Record::Missing;
    problem = OwnFileProblem(errno);
    return Record::Untrusted;
  }
  if (!ReadLogPosition(file.Get(), position)) {
    // An errno of 0 means that the read itself worked but the text was no position, so there is no
    // system error to name.
    problem = errno != 0 ? std::strerror(errno) : "it holds no position";
    return Record::Untrusted;
  }
  return Record::Read;
}

// The lines from offset to size into the fresh LOGFILE; the offset after the
// last whole line in readTo. False, with a message, when a read fails.
bool CopyNewLines(int log, std::int64_t offset, std::int64_t size, FreshLogFile& fresh, std::int64_t& readTo) {
  MailerDelta delta;
  delta.marker = node.modemString;
  char block[kBlockBytes];
  for (std::int64_t at = offset; at < size;) {
    // With offset 100000 and size 170000 the loop asks for 65536 bytes, then for 4464. What the
    // mailer adds beyond size meanwhile is left for the next call.
    const long wanted = static_cast<long>(std::min<std::int64_t>(kBlockBytes, size - at));
    const long got = ReadAtRetrying(log, block, wanted, at);
    // A read of 0 bytes before size means the log was cut short after its size was taken; without
    // this the loop would never end.
    if (got <= 0) {
      Say("cannot read MAILER_LOG " + node.environment.mailerLog + " at " + std::to_string(at) + " (" +
          (got < 0 ? std::strerror(errno) : "it ended early") + ")" + kNoNumber);
      return false;
    }
    TakeMailerBytes(delta, {block, static_cast<std::size_t>(got)});
    at += got;
  }
  // Written only after the whole range was read, so a failed read leaves no lines in the fresh
  // LOGFILE, and readTo stays as the caller set it.
  WriteFreshLogFile(fresh, delta.kept);
  // With offset 1000 and 300 new bytes whose last line end is the 280th, readTo is 1280; the 20
  // bytes of the unfinished line are read again by the next call.
  readTo = offset + delta.used;
  return true;
}

// The old record would hand this call's lines to the next call; without one,
// the next call gets no number and records where the log then ends.
void RemoveOldRecord(const OwnPlace& place, const std::string& path) {
  if (!RemoveOwnName(place)) {
    Say("cannot remove the old position record " + path + " (" + std::strerror(errno) +
        "); the next call may get this call's number");
  }
}

bool WriteRecord(const OwnPlace& place, const std::string& path, const LogPosition& position) {
  Descriptor file;
  std::string freshName;
  if (!CreateFreshOwnFile(place, file, freshName)) {
    Say("cannot write the position record " + path + " (" + std::strerror(errno) + ")");
    RemoveOldRecord(place, path);
    return false;
  }
  const std::string text = FormatLogPosition(position);
  const bool written = WriteAllBytes(file.Get(), text.data(), static_cast<long>(text.size()));
  // Kept at once, because Close() may change errno before the message is made.
  const int failure = errno;
  // Closed before it is put in place, so that an error shown only on closing keeps a damaged
  // record from replacing the old one.
  if (!file.Close() || !written || !PutFreshOwnFileInPlace(place, freshName)) {
    Say("cannot write the position record " + path + " (" + std::strerror(written ? errno : failure) + ")");
    RemoveFreshOwnFile(place, freshName);
    RemoveOldRecord(place, path);
    return false;
  }
  return true;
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

// Device and inode are compared, not names, so a link or another spelling of the path is
// recognised. A path that cannot be looked up, such as a LOGFILE not made yet, counts as another
// file.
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
  // A LOGFILE that cannot be started does not end the call here: the record must still move past
  // this call's lines, or the next call would take them.
  const bool logFileReady = StartFreshLogFile(node.logFile, fresh, problem);
  if (!logFileReady) Say(problem);

  const std::string recordPath = node.logFile + kPositionRecordSuffix;
  OwnPlace recordPlace;
  if (!FindOwnPlace(recordPath, recordPlace)) {
    Say("cannot write the position record " + recordPath + " (" + OwnFileProblem(errno) + ")");
    if (logFileReady) DropFreshLogFile(fresh);
    return false;
  }
  LogPosition recorded;
  const Record record = ReadRecord(recordPlace, recorded, problem);
  const std::int64_t size = status.st_size;
  // The position starts at the log's end, which passes over everything in it. Only a successful
  // CopyNewLines() sets another offset.
  LogPosition now{.device = status.st_dev, .inode = status.st_ino, .offset = size, .path = mailerLog};
  if (!logFileReady) {
    // The lines are passed over all the same.
  } else if (record == Record::Missing) {
    Say("no record yet of where MAILER_LOG " + mailerLog + " stood" + kNoNumber);
  } else if (record == Record::Untrusted) {
    Say("the position record " + recordPath + " cannot be trusted (" + problem + ")" + kNoNumber);
  } else if (recorded.path != mailerLog) {
    Say("the position record " + recordPath + " is of another log, " + recorded.path + kNoNumber);
  } else if (recorded.device != now.device || recorded.inode != now.inode || recorded.offset > size) {
    Say("MAILER_LOG " + mailerLog + " was rotated, replaced or cut short since the node's previous call" + kNoNumber);
  } else {
    CopyNewLines(log.Get(), recorded.offset, size, fresh, now.offset);
  }
  // Comes before LOGFILE is replaced. If the record cannot be written the fresh LOGFILE is
  // dropped, since the same lines could otherwise be handed out twice.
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
