/*
 * Gathers text in the fixed buffer of a TextOutput and writes it out when the buffer is full and
 * more arrives, and again on closing. A failed write sets a flag that lasts until the next
 * creation, so closing reports it even when the caller passed over earlier results. Once creation
 * has succeeded, the descriptor belongs to the TextOutput until it is closed.
 */
#include "files/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "files/file_calls.h"
#include "files/owner_only_file.h"
#include "files/resolve_path.h"
#include "text/characters.h"

namespace {

// held is cleared before the write, so bytes of a failed write are not sent a second time.
bool WriteOut(TextOutput& output) {
  const int held = output.held;
  output.held = 0;
  if (held > 0 && !WriteAllBytes(output.fd, output.buffer, held)) output.failed = true;
  return !output.failed;
}

// With 500 bytes held, 20 more are split: 12 fill the buffer to 512, which is written out, and 8
// stay held. True may therefore mean only that the text is held.
bool Hold(TextOutput& output, const char* bytes, int count) {
  while (count > 0) {
    if (output.held == static_cast<int>(sizeof output.buffer) && !WriteOut(output)) return false;
    const int room = static_cast<int>(sizeof output.buffer) - output.held;
    const int taken = count < room ? count : room;
    std::memcpy(output.buffer + output.held, bytes, static_cast<size_t>(taken));
    output.held += taken;
    bytes += taken;
    count -= taken;
  }
  return !output.failed;
}

// A FIFO without a reader fails instead of waiting.
int CreateShared(const std::string& path) {
  return OpenWithoutWaiting(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
}

// A failed fstat counts as not regular, which keeps the file from being emptied.
bool IsRegularFile(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool CreateTextOutput(TextOutput& output, const ShortText& name, Access access) {
  std::string path;
  if (!ResolvePath(name.View(), path)) return false;
  const int fd = access == Access::OwnerOnly ? CreateOwnerOnlyFile(path) : CreateShared(path);
  if (fd < 0) return false;
  output.fd = fd;
  output.failed = false;
  output.held = 0;
  return true;
}

bool WriteOutputText(TextOutput& output, const ShortText& text) { return Hold(output, text.Data(), text.Length()); }

bool WriteOutputLineEnd(TextOutput& output) {
  const char lineEnd[] = {static_cast<char>(kCarriageReturn), static_cast<char>(kLineFeed)};
  return Hold(output, lineEnd, 2);
}

bool CloseTextOutput(TextOutput& output, IfUnwritten ifUnwritten) {
  if (output.fd < 0) return false;
  const bool written = WriteOut(output);
  const int fd = output.fd;
  output.fd = -1;
  // The type must be asked while fd is still open.
  const bool mayEmpty = ifUnwritten == IfUnwritten::Empty && IsRegularFile(fd);
  if (!written) {
    if (mayEmpty) EmptyOpenFile(fd);
    CloseDescriptor(fd);
    return false;
  }
  // The close itself may fail (a file system that writes back only then); a
  // second descriptor is kept so that the file can still be emptied.
  const int keeper = mayEmpty ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  const bool closed = CloseDescriptor(fd);
  if (keeper >= 0) {
    // The duplicate shares the open file with fd, so it can still empty it after fd is gone. If no
    // duplicate could be made, the file stays as it is.
    if (!closed) EmptyOpenFile(keeper);
    CloseDescriptor(keeper);
  }
  return closed;
}
