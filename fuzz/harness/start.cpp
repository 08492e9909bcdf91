// The start of every fuzz target, linked into each of them: the console
// points at /dev/null as plain text, so that what a phase shows costs little
// and no key is ever waiting.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>

#include "console/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror("/dev/null");
    std::abort();
  }
  PrepareConsoleOn(fd, ConsoleKind::Plain, 80);
  return 0;
}
