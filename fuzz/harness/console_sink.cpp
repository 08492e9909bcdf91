/*
 * Opens the console's output descriptor and leaves it open, or prints the reason and aborts.
 */
#include "harness/console_sink.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>

#include "console/console.h"

void PrepareQuietConsole() {
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror("/dev/null");
    std::abort();
  }
  PrepareConsoleOn(fd, ConsoleKind::Plain, 80);
}
