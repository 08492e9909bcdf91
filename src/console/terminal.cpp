#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {
struct termios g_savedModes;
volatile std::sig_atomic_t g_modesChanged = 0;
int g_terminalFd = -1;
}  // namespace

TerminalHandle OpenTerminal() {
  TerminalHandle handle;
  handle.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (handle.fd < 0) return handle;
  g_terminalFd = handle.fd;

  struct winsize size {};
  if (ioctl(handle.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) handle.columns = size.ws_col;

  // A run in the background of the terminal leaves its modes alone: changing
  // them would stop the process.
  if (tcgetpgrp(handle.fd) != getpgrp()) return handle;
  struct termios modes;
  if (tcgetattr(handle.fd, &modes) != 0) return handle;
  g_savedModes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Keys typed ahead stay queued on an interrupt until the console acts on it.
  modes.c_lflag |= NOFLSH;
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  if (tcsetattr(handle.fd, TCSANOW, &modes) == 0) g_modesChanged = 1;
  return handle;
}

bool InputWaiting(int fd) {
  struct pollfd request {fd, POLLIN, 0};
  return poll(&request, 1, 0) == 1 && (request.revents & POLLIN) != 0;
}

void DiscardInput(int fd) { tcflush(fd, TCIFLUSH); }

void WriteAll(int fd, const char* bytes, long count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, static_cast<size_t>(count));
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    count -= written;
  }
}

void RestoreSavedModes() {
  if (g_modesChanged) {
    tcsetattr(g_terminalFd, TCSANOW, &g_savedModes);
    g_modesChanged = 0;
  }
}
