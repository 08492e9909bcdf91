#include "run/process_setup.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void OpenOnDevNull(int fd) {
  const int opened = open("/dev/null", O_RDWR);
  // Lower descriptors are open already, so the open normally takes fd itself.
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

}  // namespace

// One call tells which of the three are closed: poll marks a descriptor that
// is not open with POLLNVAL, and with no wait it returns at once.
void KeepStandardDescriptorsOpen() {
  pollfd standard[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  const bool told = poll(standard, 3, 0) >= 0;
  for (const pollfd& entry : standard) {
    const bool closed = told ? (entry.revents & POLLNVAL) != 0 : fcntl(entry.fd, F_GETFD) == -1;
    if (closed) OpenOnDevNull(entry.fd);
  }
}

void SecureProcess() {
  const struct rlimit none { 0, 0 };
  setrlimit(RLIMIT_CORE, &none);
  KeepStandardDescriptorsOpen();
}
