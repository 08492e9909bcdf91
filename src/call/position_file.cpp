#include "call/position_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "call/node_log.h"
#include "call/own_file_problem.h"

namespace {

constexpr long kBlockBytes = 65536;

// The old record would hand this call's lines to the next call; without one,
// the next call gets no number and records where the log then ends.
void RemoveOldRecord(const OwnPlace& place, const std::string& path) {
  if (!RemoveOwnName(place)) {
    Say("cannot remove the old position record " + path + " (" + std::strerror(errno) +
        "); the next call may get this call's number");
  }
}

}  // namespace

Record ReadRecord(const OwnPlace& place, LogPosition& position, std::string& problem) {
  Descriptor file;
  struct stat status;
  if (!OpenOwnFile(place, file, status)) {
    if (errno == ENOENT) return Record::Missing;
    problem = OwnFileProblem(errno);
    return Record::Untrusted;
  }
  if (!ReadLogPosition(file.Get(), position)) {
    problem = errno != 0 ? std::strerror(errno) : "it holds no position";
    return Record::Untrusted;
  }
  return Record::Read;
}

bool RecordHoldsThisLog(Record record, const LogPosition& recorded, const LogPosition& now, const std::string& log,
                        const std::string& recordPath, const std::string& problem) {
  if (record == Record::Missing) {
    Say("no record yet of where " + log + " stood" + kNoNumberForThisCall);
  } else if (record == Record::Untrusted) {
    Say("the position record " + recordPath + " cannot be trusted (" + problem + ")" + kNoNumberForThisCall);
  } else if (recorded.path != now.path) {
    Say("the position record " + recordPath + " is of another log, " + recorded.path + kNoNumberForThisCall);
  } else if (recorded.device != now.device || recorded.inode != now.inode || recorded.offset > now.offset) {
    Say(log + " was rotated, replaced or cut short since the node's previous call" + kNoNumberForThisCall);
  } else {
    return true;
  }
  return false;
}

bool ReadAddedLines(int fd, std::int64_t offset, std::int64_t size, MailerDelta& delta, const std::string& log) {
  char block[kBlockBytes];
  for (std::int64_t at = offset; at < size;) {
    const long wanted = static_cast<long>(std::min<std::int64_t>(kBlockBytes, size - at));
    const long got = ReadAtRetrying(fd, block, wanted, at);
    if (got <= 0) {
      Say("cannot read " + log + " at " + std::to_string(at) + " (" +
          (got < 0 ? std::strerror(errno) : "it ended early") + ")" + kNoNumberForThisCall);
      return false;
    }
    TakeMailerBytes(delta, {block, static_cast<std::size_t>(got)});
    at += got;
  }
  return true;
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
  const int failure = errno;
  if (!file.Close() || !written || !PutFreshOwnFileInPlace(place, freshName)) {
    Say("cannot write the position record " + path + " (" + std::strerror(written ? errno : failure) + ")");
    RemoveFreshOwnFile(place, freshName);
    RemoveOldRecord(place, path);
    return false;
  }
  return true;
}
