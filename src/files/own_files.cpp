#include "files/own_files.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/file_calls.h"

namespace {

constexpr int kMostFreshNamesTried = 100;

bool IsOwnedHere(const struct stat& status) { return status.st_uid == geteuid() || status.st_uid == 0; }

bool Refuse(int error) {
  errno = error;
  return false;
}

// Opens name in directory without following a link; -1 with ELOOP for a link.
// A file it creates gets mode 0600.
int OpenNoLink(int directory, const char* name, int flags) {
  const int fd = OpenAtRetrying(directory, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  // O_NOFOLLOW fails with ELOOP on a link; O_DIRECTORY with ENOTDIR.
  if (fd < 0 && errno == ENOTDIR && (flags & O_DIRECTORY) != 0) {
    struct stat status;
    if (fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) errno = ELOOP;
  }
  return fd;
}

bool JudgeDirectory(const Descriptor& directory) {
  struct stat status;
  if (fstat(directory.Get(), &status) != 0) return false;
  return IsOwnDirectory(status) || Refuse(EPERM);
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

}  // namespace

bool IsOwnDirectory(const struct stat& status) {
  return S_ISDIR(status.st_mode) && IsOwnedHere(status) &&
         ((status.st_mode & S_IWOTH) == 0 || (status.st_mode & S_ISVTX) != 0);
}

bool FindOwnPlace(const std::string& path, OwnPlace& place) {
  if (path.empty() || path.find('\0') != std::string::npos) return Refuse(ENOENT);
  const bool absolute = path.front() == '/';
  Descriptor directory(OpenAtRetrying(AT_FDCWD, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
  if (!directory.IsOpen() || !JudgeDirectory(directory)) return false;
  std::size_t at = 0;
  for (;;) {
    at = path.find_first_not_of('/', at);
    if (at == std::string::npos) return Refuse(EINVAL);  // a directory is no file
    std::size_t end = path.find('/', at);
    const std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos || path.find_first_not_of('/', end) == std::string::npos) {
      if (end != std::string::npos || name == "." || name == "..") return Refuse(EINVAL);
      place.directory = std::move(directory);
      place.name = name;
      return true;
    }
    Descriptor next(OpenNoLink(directory.Get(), name.c_str(), O_PATH | O_DIRECTORY));
    if (!next.IsOpen() || !JudgeDirectory(next)) return false;
    directory = std::move(next);
    at = end;
  }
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
  for (int attempt = 0; attempt < kMostFreshNamesTried; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".tolva-node-%ld-%d", static_cast<long>(getpid()), attempt);
    file = Descriptor(
        OpenAtRetrying(place.directory.Get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.IsOpen()) {
      freshName = name;
      // The umask may have narrowed the mode further; the owner must read it.
      if (fchmod(file.Get(), 0600) == 0) return true;
      file = Descriptor();
      RemoveFreshOwnFile(place, freshName);
      return false;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool PutFreshOwnFileInPlace(const OwnPlace& place, const std::string& freshName) {
  const int directory = place.directory.Get();
  return renameat(directory, freshName.c_str(), directory, place.name.c_str()) == 0;
}

void RemoveFreshOwnFile(const OwnPlace& place, const std::string& freshName) {
  const int failure = errno;
  unlinkat(place.directory.Get(), freshName.c_str(), 0);
  errno = failure;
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
