/*
 * Opens a configured file for reads at explicit offsets. The name is resolved first, then the
 * opened descriptor is judged and only afterwards stored in the RecordInput, which owns it until
 * it is closed. Reads carry their own offset, so they do not depend on an earlier seek.
 */
#include "files/record_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/file_calls.h"
#include "files/resolve_path.h"

bool OpenRecordInput(RecordInput& input, const ShortText& name) {
  std::string path;
  if (!ResolvePath(name.View(), path)) return false;
  // A FIFO is seen and refused instead of waited on.
  const int fd = OpenWithoutWaiting(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return false;
  struct stat status;
  // The open descriptor is judged, not the path, so the file checked is the file read.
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

bool SeekRecordInput(const RecordInput& input, std::int64_t offset) { return lseek(input.fd, offset, SEEK_SET) >= 0; }

long ReadRecordBytes(const RecordInput& input, std::int64_t offset, void* bytes, long count) {
  if (offset < 0 || count < 0) return -1;
  char* into = static_cast<char*>(bytes);
  long total = 0;
  while (total < count) {
    const long got = ReadAtRetrying(input.fd, into + total, count - total, offset + total);
    // Bytes gathered before a failure are still given: if 240 are wanted and the read after the
    // first 100 fails, the result is 100, and -1 comes only when nothing was read.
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
