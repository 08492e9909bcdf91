#include "files/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Refills the buffer once it is used up; false at the end of the file or when
// the read failed, after which no byte is offered again.
bool Refill(TextInput& input) {
  if (input.next < input.filled) return true;
  if (input.ended) return false;
  ssize_t got;
  do {
    got = read(input.fd, input.buffer, sizeof input.buffer);
  } while (got < 0 && errno == EINTR);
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
  int fd;
  do {
    fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(fd);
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
  if (input.fd >= 0) close(input.fd);
  input.fd = -1;
}
