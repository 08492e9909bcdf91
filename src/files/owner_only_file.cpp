#include "files/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/file_walk.h"
#include "files/fresh_file.h"

namespace {

// The fresh file from just before it is made until it is renamed into place,
// for RemovePendingFreshFile.
FreshFile g_fresh;

// Where the final file is: the directory that holds its name, the name, and
// the file's status when it exists.
struct FinalPlace {
  OwnPlace place;
  bool exists = false;
  struct stat status {};
};

bool FindFinalPlace(const std::string& path, FinalPlace& found) {
  if (!FindPlace(path, kPasswordFileWalk, found.place)) {
    // A directory that is not trusted is told as one the user may not use.
    if (errno == EPERM) errno = EACCES;
    return false;
  }
  found.exists =
      fstatat(found.place.directory.Get(), found.place.name.c_str(), &found.status, AT_SYMLINK_NOFOLLOW) == 0;
  return found.exists || errno == ENOENT;
}

// The fresh file, renamed over the old one; -1 on failure, when the fresh file
// is removed again (its descriptor is closed on the way out).
int ReplaceWithFreshFile(const FinalPlace& found) {
  Descriptor fresh;
  if (!CreateFreshFile(found.place.directory.Get(), ".tolva-", g_fresh, fresh)) return -1;
  const struct stat& old = found.status;
  if ((found.exists && old.st_uid != geteuid() && fchown(fresh.Get(), old.st_uid, old.st_gid) != 0) ||
      !PutFreshFileInPlace(g_fresh, found.place.name.c_str())) {
    RemoveFreshFile(g_fresh);
    return -1;
  }
  return fresh.Release();
}

}  // namespace

int CreateOwnerOnlyFile(const std::string& path) {
  FinalPlace found;
  if (!FindFinalPlace(path, found)) return -1;
  if (found.exists && !S_ISREG(found.status.st_mode)) {
    // A FIFO without a reader fails instead of waiting.
    return OpenAtWithoutWaiting(found.place.directory.Get(), found.place.name.c_str(),
                                O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0);
  }
  return ReplaceWithFreshFile(found);
}

bool OwnerOnlyFileAllowed(const std::string& path) {
  FinalPlace found;
  if (!FindFinalPlace(path, found)) return false;
  // Replacing another owner's regular file needs the privilege to give the
  // fresh one that owner.
  if (found.exists && S_ISREG(found.status.st_mode) && found.status.st_uid != geteuid() && geteuid() != 0) {
    errno = EPERM;
    return false;
  }
  return true;
}

void RemovePendingFreshFile() { RemoveFreshFile(g_fresh); }
