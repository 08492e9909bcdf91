#include "files/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/resolve_path.h"

namespace {

bool WriteOut(TextOutput& output) {
  const char* bytes = output.buffer;
  int left = output.held;
  output.held = 0;
  while (left > 0) {
    const ssize_t written = write(output.fd, bytes, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      output.failed = true;
      return false;
    }
    bytes += written;
    left -= static_cast<int>(written);
  }
  return true;
}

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

}  // namespace

bool CreateTextOutput(TextOutput& output, const ShortText& name, Access access) {
  const std::string path = ResolvePath(name.View());
  const mode_t mode = access == Access::OwnerOnly ? 0600 : 0666;
  // Non-blocking open, so that a FIFO without a reader fails instead of waiting.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return false;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // An existing file keeps its mode on open; narrow it before anything is
  // written. A device (such as /dev/null) is left as it is.
  struct stat status;
  if (access == Access::OwnerOnly && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      fchmod(fd, 0600) != 0) {
    close(fd);
    return false;
  }
  output.fd = fd;
  output.failed = false;
  output.held = 0;
  return true;
}

bool WriteOutputText(TextOutput& output, const ShortText& text) {
  return Hold(output, text.Data(), text.Length());
}

bool WriteOutputLineEnd(TextOutput& output) { return Hold(output, "\r\n", 2); }

bool CloseTextOutput(TextOutput& output) {
  if (output.fd < 0) return false;
  bool ok = WriteOut(output) && !output.failed;
  if (close(output.fd) != 0) ok = false;
  output.fd = -1;
  return ok;
}
