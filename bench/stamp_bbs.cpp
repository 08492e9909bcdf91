// tolva-stamp-bbs FILE [WORD...]: the BBS that bench/node-call has the node
// start. It writes the moment it began (CLOCK_MONOTONIC, "SECONDS NANOSECONDS")
// into FILE and ends, so that the node's run is timed up to its exec of the
// BBS (tolva-side-by-side --stamp). Linked statically: between the exec and
// the clock read there is no dynamic loader, only the C library's own start.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (argc < 2) return 2;
  char stamp[48];
  const int length = std::snprintf(stamp, sizeof stamp, "%lld %ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  const int file = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0) return 1;
  const bool written = write(file, stamp, static_cast<size_t>(length)) == length;
  return close(file) == 0 && written ? 0 : 1;
}
