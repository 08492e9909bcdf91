/*
 * Hands each system call as a lambda to RetryWhileInterrupted, except close and the fcntl that
 * takes O_NONBLOCK off again, which run once. The non-waiting open by path goes through the one by
 * directory, which builds on OpenAtRetrying. Only WriteAllBytes loops over partial results; a read
 * may return fewer bytes than asked.
 */
#include "files/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/read_at.h"
#include "files/retry.h"

int OpenRetrying(const char* path, int flags, mode_t mode) {
  return RetryWhileInterrupted([&] { return open(path, flags, mode); });
}

int OpenAtRetrying(int directory, const char* name, int flags, mode_t mode) {
  return RetryWhileInterrupted([&] { return openat(directory, name, flags, mode); });
}

int OpenWithoutWaiting(const char* path, int flags, mode_t mode) {
  return OpenAtWithoutWaiting(AT_FDCWD, path, flags, mode);
}

int OpenAtWithoutWaiting(int directory, const char* name, int flags, mode_t mode) {
  const int fd = OpenAtRetrying(directory, name, flags | O_NONBLOCK, mode);
  // F_SETFL sets only the status flags (O_APPEND, O_NONBLOCK...), of which
  // flags holds none but O_NONBLOCK, so no F_GETFL is needed first.
  if (fd >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

long ReadRetrying(int fd, void* bytes, long count) {
  return static_cast<long>(RetryWhileInterrupted([&] { return read(fd, bytes, static_cast<size_t>(count)); }));
}

long ReadAtRetrying(int fd, void* bytes, long count, std::int64_t offset) {
  return RetryWhileInterrupted([&] { return ReadAt(fd, bytes, count, offset); });
}

bool WriteAllBytes(int fd, const void* bytes, long count) {
  const char* next = static_cast<const char*>(bytes);
  // A count of 0 makes no call and succeeds.
  while (count > 0) {
    const ssize_t written = RetryWhileInterrupted([&] { return write(fd, next, static_cast<size_t>(count)); });
    if (written < 0) return false;
    if (written == 0) {
      // No progress, and the system said nothing: told as an input/output error.
      errno = EIO;
      return false;
    }
    // A write may take only part: after 4096 of 10000 bytes, the next call offers the remaining
    // 5904.
    next += written;
    count -= static_cast<long>(written);
  }
  return true;
}

bool EmptyOpenFile(int fd) {
  // The file offset stays where it was, so a later write without O_APPEND does not start at 0.
  return RetryWhileInterrupted([&] { return ftruncate(fd, 0); }) == 0;
}

bool CloseDescriptor(int fd) { return close(fd) == 0 || errno == EINTR; }
