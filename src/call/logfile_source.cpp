#include "call/logfile_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "callerid/backward_scan.h"
#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/own_files.h"
#include "files/record_input.h"
#include "call/record_paths.h"
#include "call/mailer_delta.h"
#include "call/node_context.h"
#include "call/node_log.h"
#include "call/own_file_problem.h"
#include "call/position_file.h"
#include "program/context.h"
#include "text/short_text.h"

namespace {

// Static, as in Tolva's own scan: the same memory whatever the log's size.
char g_scanBlock[kLogBlockSize];

std::string Said() { return "LOGFILE " + node.logFile; }

// True when Tolva's scan of the file open as fd, of size bytes, stops at the
// line that begins at lineStart (the line after the CR that it stores it at).
bool ScanFindsLineAt(int fd, std::int64_t size, std::int64_t lineStart) {
  // Tolva's run never reads the last byte and starts one below it.
  const std::int64_t start = size - 2;
  if (start < 0) return false;
  const RecordInput log{fd};
  ShortText number;
  std::int64_t position = start;
  if (!ScanLogBackwards(log, start, program.settings.ModemString, g_scanBlock, number, position)) return false;
  // The scan stops one below the CR of the line it found.
  return !number.Empty() && position + 2 == lineStart;
}

// The record read, the lines added since judged; now.offset is where the
// next call reads from.
bool FindThisCallsLine(int fd, const std::string& recordPath, const OwnPlace& recordPlace, LogPosition& now) {
  std::string problem;
  LogPosition recorded;
  const Record record = ReadRecord(recordPlace, recorded, problem);
  if (!RecordHoldsThisLog(record, recorded, now, Said(), recordPath, problem)) return false;
  MailerDelta delta;
  delta.marker = node.modemString;
  delta.lineEnds = LineEnds::CrAlone;
  if (!ReadAddedLines(fd, recorded.offset, now.offset, delta, Said())) return false;
  const std::int64_t size = now.offset;
  now.offset = recorded.offset + delta.used;
  if (delta.kept.empty()) {
    Say(Said() + " gained no caller-ID line of this call since the node's previous call; no number for this call");
    return false;
  }
  if (!ScanFindsLineAt(fd, size, recorded.offset + delta.keptStart)) {
    Say("Tolva's reading of " + Said() +
        " would not stop at this call's caller-ID line (a later line holds MODEMSTRING, or Tolva does not reach "
        "it); no number for this call");
    return false;
  }
  return true;
}

}  // namespace

bool LookAtLogFileAlone(LogFileLook& look) {
  Descriptor log(OpenRetrying(node.logFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
  struct stat status;
  if (!log.IsOpen() || fstat(log.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    Say(Said() + " is not a readable regular file; no number for this call");
    return false;
  }
  const std::string recordPath = LogFileRecordPath();
  OwnPlace recordPlace;
  if (!FindOwnPlace(recordPath, recordPlace)) {
    Say("cannot write the position record " + recordPath + " (" + OwnFileProblem(errno) + ")");
    return false;
  }
  const LogPosition looked{
      .device = status.st_dev, .inode = status.st_ino, .offset = status.st_size, .path = node.logFile};
  LogPosition now = looked;
  const bool found = FindThisCallsLine(log.Get(), recordPath, recordPlace, now);
  if (!WriteRecord(recordPlace, recordPath, now)) return false;
  if (!found) return false;
  look = looked;
  return true;
}

bool LogFileAsLookedAt(const LogFileLook& look) {
  if (!look) return true;
  struct stat status;
  if (stat(look->path.c_str(), &status) == 0 && status.st_dev == look->device && status.st_ino == look->inode &&
      status.st_size == look->offset) {
    return true;
  }
  Say(Said() + " changed while Tolva ran; its login word is not used");
  return false;
}
