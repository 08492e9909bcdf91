#include "files/fresh_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "files/file_calls.h"

namespace {

// Far more than a directory holds fresh files of one process id: a guard
// against a directory that answers EEXIST for ever.
constexpr int kMostFreshNamesTried = 100;

}  // namespace

bool CreateFreshFile(int directory, const char* prefix, FreshFile& fresh, Descriptor& file) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < kMostFreshNamesTried; ++attempt) {
    std::snprintf(fresh.name, sizeof fresh.name, "%s%ld-%u", prefix, static_cast<long>(getpid()), serial++);
    fresh.directory = directory;
    // Armed before the file may exist, so that no moment is left in which a
    // signal would miss it. (One that comes while an old file of that name is
    // found instead removes that one: a name carries this process's id, so
    // such a file was left by an earlier process of the same id.)
    std::atomic_signal_fence(std::memory_order_seq_cst);
    fresh.armed = 1;
    file =
        Descriptor(OpenAtRetrying(directory, fresh.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.IsOpen()) {
      // The umask may have narrowed the mode further; the owner must read it.
      if (fchmod(file.Get(), 0600) == 0) return true;
      file = Descriptor();
      RemoveFreshFile(fresh);
      return false;
    }
    fresh.armed = 0;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool PutFreshFileInPlace(FreshFile& fresh, const char* name) {
  if (renameat(fresh.directory, fresh.name, fresh.directory, name) != 0) return false;
  fresh.armed = 0;
  return true;
}

void RemoveFreshFile(FreshFile& fresh) {
  if (fresh.armed == 0) return;
  const int failure = errno;
  unlinkat(fresh.directory, fresh.name, 0);
  fresh.armed = 0;
  errno = failure;
}
