/*
 * Reads at a given offset through pread, which leaves the descriptor's own position unmoved.
 */
#include "files/read_at.h"

#include <unistd.h>

long ReadAt(int fd, void* bytes, long count, std::int64_t offset) {
  return static_cast<long>(pread(fd, bytes, static_cast<size_t>(count), static_cast<off_t>(offset)));
}
