// tolva-byte-reader LOG: reads the mailer log backwards the plain way, one
// pread of one byte per step from its size - 2 down to offset 1, putting each
// byte but LF in front of the line it assembles and counting a line at each CR,
// until 20 lines are counted. Built only for bench/log-scan, as the measure of
// what the scan's block reading saves.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tolva-byte-reader LOG\n");
    return 1;
  }
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  unsigned char line[255];
  int length = 0;
  int lines = 0;
  off_t position = status.st_size - 2;
  do {
    unsigned char byte;
    if (pread(fd, &byte, 1, position) != 1) {
      std::fprintf(stderr, "read failed at %lld\n", static_cast<long long>(position));
      return 4;
    }
    if (byte != '\n') {
      const int kept = length < 254 ? length : 254;
      std::memmove(line + 1, line, static_cast<size_t>(kept));
      line[0] = byte;
      length = kept + 1;
    }
    if (byte == '\r') {
      ++lines;
      length = 0;
    }
    --position;
  } while (position >= 1 && lines < 20);
  close(fd);
  std::printf("%d lines, stopped at %lld\n", lines, static_cast<long long>(position));
  return 0;
}
