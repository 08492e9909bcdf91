#include "files/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int OpenAtRetrying(int directory, const char* name, int flags, mode_t mode) {
  int fd;
  do {
    fd = openat(directory, name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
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
  ssize_t got;
  do {
    got = read(fd, bytes, static_cast<size_t>(count));
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

long ReadAtRetrying(int fd, void* bytes, long count, std::int64_t offset) {
  ssize_t got;
  do {
    got = pread(fd, bytes, static_cast<size_t>(count), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

bool WriteAllBytes(int fd, const void* bytes, long count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = write(fd, next, static_cast<size_t>(count));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    count -= static_cast<long>(written);
  }
  return true;
}

bool EmptyOpenFile(int fd) {
  int result;
  do {
    result = ftruncate(fd, 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool CloseDescriptor(int fd) { return close(fd) == 0 || errno == EINTR; }
