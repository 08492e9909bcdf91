/*
 * Closes an owned descriptor, emptying fd_ first so that a repeated close does nothing.
 */
#include "files/descriptor.h"

#include <cerrno>

#include "files/file_calls.h"

bool Descriptor::Close() {
  const int fd = std::exchange(fd_, -1);
  return fd < 0 || CloseDescriptor(fd);
}

void Descriptor::CloseQuietly() {
  if (fd_ < 0) return;
  const int failure = errno;
  CloseDescriptor(std::exchange(fd_, -1));
  errno = failure;
}
