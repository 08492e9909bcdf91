#include "files/owner_only_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "files/file_calls.h"

namespace {

constexpr int kMostLinksFollowed = 40;  // as the system's own lookup
constexpr int kMostFreshNamesTried = 100;

// The fresh file from just before it is made until it is renamed into place:
// the directory it is made in and its name, ready for a signal handler.
volatile std::sig_atomic_t g_freshPending = 0;
int g_freshDirectory = -1;
char g_freshName[64];

// Where the final file is: the directory that holds its name (a descriptor
// opened with O_PATH), the name, and the file's status when it exists.
struct FinalPlace {
  int directory = -1;
  std::string name;
  bool exists = false;
  struct stat status {};
};

bool MayBeWrittenByOthers(int directory) {
  struct stat status;
  if (fstat(directory, &status) == 0 && (status.st_mode & S_IWOTH) == 0) return false;
  errno = EACCES;
  return true;
}

int OpenForWalk(int directory, const char* name) {
  return OpenAtRetrying(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
}

// The directory a path starts from: the root for an absolute one, else the
// working directory.
int OpenStart(const std::string& path) {
  return OpenAtRetrying(AT_FDCWD, !path.empty() && path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC,
                        0);
}

// Closes fd and leaves errno as it was: a failure before it is still told.
void CloseKeepingErrno(int fd) {
  const int failure = errno;
  CloseDescriptor(fd);
  errno = failure;
}

void MoveTo(int& directory, int next) {
  CloseDescriptor(directory);
  directory = next;
}

// The target of the symbolic link opened (O_PATH) as link.
bool ReadLink(int link, std::string& target) {
  char bytes[PATH_MAX];
  const ssize_t length = readlinkat(link, "", bytes, sizeof bytes);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof bytes) return false;
  target.assign(bytes, static_cast<std::size_t>(length));
  return true;
}

// The next name of rest from at on, at left behind it; false when only
// slashes are left.
bool NextName(const std::string& rest, std::size_t& at, std::string& name) {
  at = rest.find_first_not_of('/', at);
  if (at == std::string::npos) {
    at = rest.size();
    return false;
  }
  std::size_t end = rest.find('/', at);
  if (end == std::string::npos) end = rest.size();
  name.assign(rest, at, end - at);
  at = end;
  return true;
}

// Walks path one name at a time from descriptors, following symbolic links
// here, and refuses a directory others may write wherever the rule in the
// header says. On success place.directory is open and the caller's to close.
bool FindFinalPlace(const std::string& path, FinalPlace& place) {
  std::string rest = path;
  std::size_t at = 0;
  int directory = OpenStart(rest);
  if (directory < 0) return false;
  int linksFollowed = 0;
  std::string name;
  for (;;) {
    // No name at all, or a final "/": a directory, which is no file to write.
    if (!NextName(rest, at, name)) {
      errno = EISDIR;
      break;
    }
    const bool last = rest.find_first_not_of('/', at) == std::string::npos;
    if (last && at < rest.size()) {
      errno = EISDIR;
      break;
    }
    if (last && MayBeWrittenByOthers(directory)) break;
    const int found = OpenForWalk(directory, name.c_str());
    if (found < 0) {
      if (last && errno == ENOENT) {
        place.directory = directory;
        place.name = name;
        place.exists = false;
        return true;
      }
      break;
    }
    struct stat status;
    if (fstat(found, &status) != 0) {
      CloseDescriptor(found);
      break;
    }
    if (S_ISLNK(status.st_mode)) {
      std::string target;
      bool followed = false;
      if (++linksFollowed > kMostLinksFollowed) {
        errno = ELOOP;
      } else if (!MayBeWrittenByOthers(directory)) {
        followed = ReadLink(found, target);
      }
      CloseDescriptor(found);
      if (!followed) break;
      rest = target + rest.substr(at);
      at = 0;
      if (target.front() == '/') {
        const int root = OpenStart(target);
        if (root < 0) break;
        MoveTo(directory, root);
      }
    } else if (!last) {
      if (!S_ISDIR(status.st_mode)) {
        CloseDescriptor(found);
        errno = ENOTDIR;
        break;
      }
      MoveTo(directory, found);
    } else {
      CloseDescriptor(found);
      if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        break;
      }
      place.directory = directory;
      place.name = name;
      place.exists = true;
      place.status = status;
      return true;
    }
  }
  CloseKeepingErrno(directory);
  return false;
}

// Creates a file of a name no one uses yet in directory; its descriptor, or
// -1. The name is made ready for RemovePendingFreshFile before the file
// exists, so no moment is left in which a signal would miss it. (A signal that
// comes while an old file of that name is found instead removes that one: a
// name carries this process's id, so such a file was left by an earlier
// process of the same id.)
int CreateFreshFile(int directory) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < kMostFreshNamesTried; ++attempt) {
    std::snprintf(g_freshName, sizeof g_freshName, ".tolva-%ld-%u", static_cast<long>(getpid()), serial++);
    g_freshDirectory = directory;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_freshPending = 1;
    const int fd = OpenAtRetrying(directory, g_freshName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    g_freshPending = 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Gives up the fresh file, keeping the errno of the failure.
int Abandon(int fd) {
  CloseKeepingErrno(fd);
  RemovePendingFreshFile();
  return -1;
}

int ReplaceWithFreshFile(const FinalPlace& place) {
  const int fd = CreateFreshFile(place.directory);
  if (fd < 0) return -1;
  // The umask may have narrowed the mode further; the owner must read it.
  if (fchmod(fd, 0600) != 0) return Abandon(fd);
  const struct stat& old = place.status;
  if (place.exists && old.st_uid != geteuid() && fchown(fd, old.st_uid, old.st_gid) != 0) {
    return Abandon(fd);
  }
  if (renameat(place.directory, g_freshName, place.directory, place.name.c_str()) != 0) {
    return Abandon(fd);
  }
  g_freshPending = 0;
  return fd;
}

}  // namespace

int CreateOwnerOnlyFile(const std::string& path) {
  FinalPlace place;
  if (!FindFinalPlace(path, place)) return -1;
  int fd;
  if (place.exists && !S_ISREG(place.status.st_mode)) {
    // A FIFO without a reader fails instead of waiting.
    fd = OpenAtWithoutWaiting(place.directory, place.name.c_str(),
                              O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0);
  } else {
    fd = ReplaceWithFreshFile(place);
  }
  CloseKeepingErrno(place.directory);
  return fd;
}

void RemovePendingFreshFile() {
  if (g_freshPending == 0) return;
  const int savedErrno = errno;
  unlinkat(g_freshDirectory, g_freshName, 0);
  g_freshPending = 0;
  errno = savedErrno;
}
