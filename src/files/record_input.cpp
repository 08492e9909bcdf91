#include "files/record_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "files/file_calls.h"
#include "files/resolve_path.h"

namespace {
// The bytes the test seam makes unreadable; none while g_failFirst is negative.
std::int64_t g_failFirst = -1;
std::int64_t g_failLast = -1;
}  // namespace

bool OpenRecordInput(RecordInput& input, const ShortText& name) {
  std::string path;
  if (!ResolvePath(name.View(), path)) return false;
  // A FIFO is seen and refused instead of waited on.
  const int fd = OpenWithoutWaiting(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISCHR(status.st_mode))) {
    CloseDescriptor(fd);
    return false;
  }
  input.fd = fd;
  return true;
}

bool RecordInputSize(const RecordInput& input, std::int64_t& size) {
  struct stat status;
  if (fstat(input.fd, &status) != 0) return false;
  size = status.st_size;
  return true;
}

bool SeekRecordInput(const RecordInput& input, std::int64_t offset) {
  return lseek(input.fd, offset, SEEK_SET) >= 0;
}

long ReadRecordBytes(const RecordInput& input, std::int64_t offset, void* bytes, long count) {
  if (offset < 0 || count < 0) return -1;
  if (g_failFirst >= 0 && offset <= g_failLast && offset + count > g_failFirst) {
    if (offset >= g_failFirst) return -1;
    count = static_cast<long>(g_failFirst - offset);
  }
  char* into = static_cast<char*>(bytes);
  long total = 0;
  while (total < count) {
    const long got = ReadAtRetrying(input.fd, into + total, count - total, offset + total);
    if (got < 0) return total > 0 ? total : -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

void CloseRecordInput(RecordInput& input) {
  if (input.fd >= 0) CloseDescriptor(input.fd);
  input.fd = -1;
}

void FailRecordReadsForTest(std::int64_t first, std::int64_t last) {
  g_failFirst = first;
  g_failLast = last;
}

void FailRecordReadsAtForTest(std::int64_t offset) {
  FailRecordReadsForTest(offset, std::numeric_limits<std::int64_t>::max());
}
