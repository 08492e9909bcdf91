// Stands in for src/files/read_at.cpp in the unit tests and the fuzz targets:
// the same pread(), refused on the bytes made unreadable. The program's own
// function is replaced, never libc's pread, which the sanitizers' runtime
// intercepts.
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "files/read_at.h"
#include "unreadable_bytes.h"

namespace {
// The unreadable bytes; none while g_first is negative.
std::int64_t g_first = -1;
std::int64_t g_last = -1;
}  // namespace

void FailRecordReadsForTest(std::int64_t first, std::int64_t last) {
  g_first = first;
  g_last = last;
}

void FailRecordReadsAtForTest(std::int64_t offset) {
  FailRecordReadsForTest(offset, std::numeric_limits<std::int64_t>::max());
}

long ReadAt(int fd, void* bytes, long count, std::int64_t offset) {
  if (g_first >= 0 && offset <= g_last && offset + count > g_first) {
    if (offset >= g_first) {
      errno = EIO;
      return -1;
    }
    count = static_cast<long>(g_first - offset);
  }
  return static_cast<long>(pread(fd, bytes, static_cast<size_t>(count), static_cast<off_t>(offset)));
}
