#include "files/owner_only_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_calls.h"

namespace {

constexpr int kMostLinksFollowed = 40;  // as the system's own lookup
constexpr int kMostFreshNamesTried = 100;

// The directory part of path, with its final "/"; "" for a bare name.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// path with every symbolic link of its last component followed: the name the
// file itself has (or will have, for a dangling link).
bool FinalTarget(std::string path, std::string& target) {
  for (int hops = 0; hops < kMostLinksFollowed; ++hops) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = path;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), link, sizeof link);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link) return false;
    const std::string to(link, static_cast<std::size_t>(length));
    path = to.front() == '/' ? to : DirectoryOf(path) + to;
  }
  errno = ELOOP;
  return false;
}

// Creates a file of a name no one uses yet in directory; its descriptor, or -1.
int CreateFreshFile(const std::string& directory, std::string& freshPath) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < kMostFreshNamesTried; ++attempt) {
    freshPath = directory + ".tolva-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    const int fd = OpenRetrying(freshPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives up the fresh file, keeping the errno of the failure.
int Abandon(int fd, const std::string& freshPath) {
  const int failure = errno;
  CloseDescriptor(fd);
  unlink(freshPath.c_str());
  errno = failure;
  return -1;
}

}  // namespace

int CreateOwnerOnlyFile(const std::string& path) {
  std::string target;
  if (!FinalTarget(path, target)) return -1;
  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A FIFO without a reader fails instead of waiting.
    return OpenWithoutWaiting(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0);
  }

  std::string freshPath;
  const int fd = CreateFreshFile(DirectoryOf(target), freshPath);
  if (fd < 0) return -1;
  // The umask may have narrowed the mode further; the owner must read it.
  if (fchmod(fd, 0600) != 0) return Abandon(fd, freshPath);
  if (exists && existing.st_uid != geteuid() && fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    return Abandon(fd, freshPath);
  }
  if (rename(freshPath.c_str(), target.c_str()) != 0) return Abandon(fd, freshPath);
  return fd;
}
