#include "files/own_files.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/file_calls.h"
#include "files/fresh_file.h"

namespace {

bool Refuse(int error) {
  errno = error;
  return false;
}

// Opens name in directory without following a link: -1 with ELOOP for a link.
// A file it creates gets mode 0600.
int OpenNoLink(int directory, const char* name, int flags) {
  return OpenAtRetrying(directory, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
}

// A file that may stand at an own place: a regular file of the running user.
bool JudgeFile(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return Refuse(ELOOP);
  if (!S_ISREG(status.st_mode)) return Refuse(EINVAL);
  return status.st_uid == geteuid() || Refuse(EPERM);
}

// A character device a log may be: /dev/null, or the terminal (0 for none).
bool IsLogDevice(const struct stat& status, dev_t terminal) {
  return status.st_rdev == makedev(1, 3) || (terminal != 0 && status.st_rdev == terminal) || Refuse(EINVAL);
}

// The fresh file of that name in place's directory, armed, for the one maker's
// calls.
FreshFile Fresh(const OwnPlace& place, const std::string& freshName) {
  FreshFile fresh;
  fresh.directory = place.directory.Get();
  std::snprintf(fresh.name, sizeof fresh.name, "%s", freshName.c_str());
  fresh.armed = 1;
  return fresh;
}

}  // namespace

bool FindOwnPlace(const std::string& path, OwnPlace& place, const WalkPolicy& policy) {
  if (FindPlace(path, policy, place)) return true;
  // A name that is a directory is told as any file that is not a regular one.
  if (errno == EISDIR) errno = EINVAL;
  return false;
}

bool OpenOwnFile(const OwnPlace& place, Descriptor& file, struct stat& status) {
  // Non-blocking, so that a FIFO put there is seen and refused, not waited on.
  file = Descriptor(OpenNoLink(place.directory.Get(), place.name.c_str(), O_RDONLY | O_NONBLOCK));
  if (!file.IsOpen()) return false;
  if (fstat(file.Get(), &status) != 0 || !JudgeFile(status)) {
    file = Descriptor();
    return false;
  }
  return true;
}

long ReadFileStart(int fd, void* bytes, long count) {
  long got = 0;
  while (got < count) {
    const long read = ReadAtRetrying(fd, static_cast<char*>(bytes) + got, count - got, got);
    if (read < 0) return -1;
    if (read == 0) break;
    got += read;
  }
  return got;
}

bool CreateFreshOwnFile(const OwnPlace& place, Descriptor& file, std::string& freshName) {
  FreshFile fresh;
  if (!CreateFreshFile(place.directory.Get(), ".tolva-node-", fresh, file)) return false;
  freshName = fresh.name;
  return true;
}

bool PutFreshOwnFileInPlace(const OwnPlace& place, const std::string& freshName) {
  FreshFile fresh = Fresh(place, freshName);
  return PutFreshFileInPlace(fresh, place.name.c_str());
}

void RemoveFreshOwnFile(const OwnPlace& place, const std::string& freshName) {
  FreshFile fresh = Fresh(place, freshName);
  RemoveFreshFile(fresh);
}

bool RemoveOwnName(const OwnPlace& place) {
  return unlinkat(place.directory.Get(), place.name.c_str(), 0) == 0 || errno == ENOENT;
}

bool OpenOwnLogForAppending(const std::string& path, dev_t terminal, Descriptor& log) {
  OwnPlace place;
  if (!FindOwnPlace(path, place)) return false;
  // Non-blocking, so that a FIFO is refused at once whether or not it has a
  // reader; made blocking again below.
  log = Descriptor(OpenNoLink(place.directory.Get(), place.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK));
  // A FIFO without a reader (or a device without its driver) is no file to log to.
  if (!log.IsOpen()) return errno == ENXIO ? Refuse(EINVAL) : false;
  struct stat status;
  bool allowed = false;
  if (fstat(log.Get(), &status) != 0) {
    allowed = false;
  } else if (S_ISCHR(status.st_mode)) {
    allowed = IsLogDevice(status, terminal);
  } else if (JudgeFile(status)) {
    allowed = (status.st_mode & 077) == 0 || fchmod(log.Get(), 0600) == 0;
  }
  if (allowed && fcntl(log.Get(), F_SETFL, O_APPEND) == 0) return true;
  log = Descriptor();
  return false;
}

bool OwnLogAllowed(const std::string& path, dev_t terminal, OwnPlace& place, bool& exists, struct stat& status) {
  exists = false;
  if (!FindOwnPlace(path, place)) return false;
  if (fstatat(place.directory.Get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  exists = true;
  if (S_ISCHR(status.st_mode)) return IsLogDevice(status, terminal);
  return JudgeFile(status);
}
