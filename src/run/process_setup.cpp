#include "run/process_setup.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

void KeepOpen(int fd) {
  if (fcntl(fd, F_GETFD) != -1) return;
  const int opened = open("/dev/null", O_RDWR);
  // Lower descriptors are open already, so the open normally takes fd itself.
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

}  // namespace

void SecureProcess() {
  const struct rlimit none {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  KeepOpen(STDIN_FILENO);
  KeepOpen(STDOUT_FILENO);
  KeepOpen(STDERR_FILENO);
}
