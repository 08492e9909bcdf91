#include "files/owner_only_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/own_files.h"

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
  Descriptor directory;
  std::string name;
  bool exists = false;
  struct stat status {};
};

// What a directory is to the path: one it passes through, or one that holds
// the path's last name, a symbolic link on the way or the final file.
enum class Role { OnTheWay, Holding };

// A directory is trusted when root or the running user owns it, and others
// may not write it; one only passed through may let others write under the
// sticky bit (as /tmp), where no one may rename or remove another's entry.
bool Trusted(const struct stat& directory, Role role) {
  return IsOwnDirectory(directory) && (role == Role::OnTheWay || (directory.st_mode & S_IWOTH) == 0);
}

bool Trusted(int directory, Role role) {
  struct stat status;
  if (fstat(directory, &status) == 0 && Trusted(status, role)) return true;
  errno = EACCES;
  return false;
}

constexpr int kWalkFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// The directories above start up to the root, each reached by ".." from the
// one below it, so that no name on the way can be swapped: true when each is
// trusted as a directory on the way. The root is the directory whose ".." is
// itself.
bool TrustedUpToTheRoot(int start) {
  struct stat below;
  if (fstat(start, &below) != 0) return false;
  int current = start;
  Descriptor reached;  // the directory current is, once above start
  for (;;) {
    Descriptor above(OpenAtRetrying(current, "..", kWalkFlags | O_DIRECTORY, 0));
    struct stat status;
    if (!above.IsOpen() || fstat(above.Get(), &status) != 0) return false;
    if (status.st_dev == below.st_dev && status.st_ino == below.st_ino) return true;
    if (!Trusted(status, Role::OnTheWay)) {
      errno = EACCES;
      return false;
    }
    reached = std::move(above);
    current = reached.Get();
    below = status;
  }
}

// The directory a path starts from: the root for an absolute one, else the
// working directory, the directories above which are then on the way too.
// Not open on failure.
Descriptor OpenStart(const std::string& path) {
  const bool absolute = !path.empty() && path.front() == '/';
  Descriptor start(OpenAtRetrying(AT_FDCWD, absolute ? "/" : ".", kWalkFlags | O_DIRECTORY, 0));
  if (start.IsOpen() && !absolute && !TrustedUpToTheRoot(start.Get())) return Descriptor();
  return start;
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
// here, and judges each directory a name is looked up in as the header says.
bool FindFinalPlace(const std::string& path, FinalPlace& place) {
  std::string rest = path;
  std::size_t at = 0;
  Descriptor directory = OpenStart(rest);
  if (!directory.IsOpen()) return false;
  int linksFollowed = 0;
  std::string name;
  for (;;) {
    // No name at all, or a final "/": a directory, which is no file to write.
    if (!NextName(rest, at, name)) {
      errno = EISDIR;
      return false;
    }
    const bool last = rest.find_first_not_of('/', at) == std::string::npos;
    if (last && at < rest.size()) {
      errno = EISDIR;
      return false;
    }
    if (!Trusted(directory.Get(), last ? Role::Holding : Role::OnTheWay)) return false;
    Descriptor found(OpenAtRetrying(directory.Get(), name.c_str(), kWalkFlags, 0));
    if (!found.IsOpen()) {
      if (!last || errno != ENOENT) return false;
      place.directory = std::move(directory);
      place.name = name;
      place.exists = false;
      return true;
    }
    struct stat status;
    if (fstat(found.Get(), &status) != 0) return false;
    if (S_ISLNK(status.st_mode)) {
      if (++linksFollowed > kMostLinksFollowed) {
        errno = ELOOP;
        return false;
      }
      std::string target;
      if (!Trusted(directory.Get(), Role::Holding) || !ReadLink(found.Get(), target)) return false;
      rest = target + rest.substr(at);
      at = 0;
      if (target.front() == '/') {
        directory = OpenStart(target);
        if (!directory.IsOpen()) return false;
      }
    } else if (!last) {
      if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
      }
      directory = std::move(found);
    } else {
      if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return false;
      }
      place.directory = std::move(directory);
      place.name = name;
      place.exists = true;
      place.status = status;
      return true;
    }
  }
}

// Creates a file of a name no one uses yet in directory; not open on failure.
// The name is made ready for RemovePendingFreshFile before the file exists, so
// no moment is left in which a signal would miss it. (A signal that comes
// while an old file of that name is found instead removes that one: a name
// carries this process's id, so such a file was left by an earlier process of
// the same id.)
Descriptor CreateFreshFile(int directory) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < kMostFreshNamesTried; ++attempt) {
    std::snprintf(g_freshName, sizeof g_freshName, ".tolva-%ld-%u", static_cast<long>(getpid()), serial++);
    g_freshDirectory = directory;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_freshPending = 1;
    Descriptor fresh(
        OpenAtRetrying(directory, g_freshName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fresh.IsOpen()) return fresh;
    g_freshPending = 0;
    if (errno != EEXIST) break;
  }
  return Descriptor();
}

// The fresh file, renamed over the old one; -1 on failure, when the fresh file
// is removed again (its descriptor is closed on the way out).
int ReplaceWithFreshFile(const FinalPlace& place) {
  Descriptor fresh = CreateFreshFile(place.directory.Get());
  if (!fresh.IsOpen()) return -1;
  const struct stat& old = place.status;
  // The umask may have narrowed the mode further; the owner must read it.
  if (fchmod(fresh.Get(), 0600) != 0 ||
      (place.exists && old.st_uid != geteuid() && fchown(fresh.Get(), old.st_uid, old.st_gid) != 0) ||
      renameat(place.directory.Get(), g_freshName, place.directory.Get(), place.name.c_str()) != 0) {
    RemovePendingFreshFile();
    return -1;
  }
  g_freshPending = 0;
  return fresh.Release();
}

}  // namespace

int CreateOwnerOnlyFile(const std::string& path) {
  FinalPlace place;
  if (!FindFinalPlace(path, place)) return -1;
  if (place.exists && !S_ISREG(place.status.st_mode)) {
    // A FIFO without a reader fails instead of waiting.
    return OpenAtWithoutWaiting(place.directory.Get(), place.name.c_str(),
                                O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0);
  }
  return ReplaceWithFreshFile(place);
}

bool OwnerOnlyFileAllowed(const std::string& path) {
  FinalPlace place;
  if (!FindFinalPlace(path, place)) return false;
  // Replacing another owner's regular file needs the privilege to give the
  // fresh one that owner.
  if (place.exists && S_ISREG(place.status.st_mode) && place.status.st_uid != geteuid() && geteuid() != 0) {
    errno = EPERM;
    return false;
  }
  return true;
}

void RemovePendingFreshFile() {
  if (g_freshPending == 0) return;
  const int savedErrno = errno;
  unlinkat(g_freshDirectory, g_freshName, 0);
  g_freshPending = 0;
  errno = savedErrno;
}
