#include "files/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "files/file_calls.h"

namespace {

// Refills the buffer once it is used up; false at the end of the file or when
// the read failed, after which no byte is offered again.
bool Refill(TextInput& input) {
  if (input.next < input.filled) return true;
  if (input.ended) return false;
  const long got = ReadRetrying(input.fd, input.buffer, sizeof input.buffer);
  if (got <= 0) {
    input.ended = true;
    return false;
  }
  input.next = 0;
  input.filled = static_cast<std::size_t>(got);
  return true;
}

}  // namespace

bool OpenTextInput(TextInput& input, const char* name) {
  const int fd = OpenRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    CloseDescriptor(fd);
    return false;
  }
  input.fd = fd;
  input.ended = false;
  input.next = 0;
  input.filled = 0;
  return true;
}

bool PeekTextByte(TextInput& input, unsigned char& byte) {
  if (!Refill(input)) return false;
  byte = input.buffer[input.next];
  return true;
}

void SkipTextByte(TextInput& input) {
  if (input.next < input.filled) ++input.next;
}

void CloseTextInput(TextInput& input) {
  if (input.fd >= 0) CloseDescriptor(input.fd);
  input.fd = -1;
}
