#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace {

// Written only with every signal blocked, so a handler sees them whole.
struct termios g_savedModes;  // as the terminal was found
struct termios g_runModes;    // the run's mode
int g_terminalFd = -1;
// The run changed the modes and has not put them back for good.
volatile std::sig_atomic_t g_runModeOwned = 0;
// The terminal holds the run's mode now.
volatile std::sig_atomic_t g_runModeApplied = 0;

// Blocks every signal for the length of a mode change: a handler cannot come
// between a change and its flag, and a SIGTTOU cannot stop the process.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

bool InForeground() { return g_terminalFd >= 0 && tcgetpgrp(g_terminalFd) == getpgrp(); }

// Puts the found modes back if the run's mode is on. In the background the
// terminal belongs to another job, whose modes stay as they are.
void PutBackSavedModes() {
  if (!g_runModeApplied) return;
  g_runModeApplied = 0;
  if (InForeground()) tcsetattr(g_terminalFd, TCSANOW, &g_savedModes);
}

}  // namespace

TerminalHandle OpenTerminal() {
  TerminalHandle handle;
  handle.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (handle.fd < 0) return handle;

  struct winsize size {};
  if (ioctl(handle.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) handle.columns = size.ws_col;

  const SignalsBlocked blocked;
  g_terminalFd = handle.fd;
  // A run in the background of the terminal leaves its modes alone: changing
  // them would stop the process.
  if (!InForeground()) return handle;
  struct termios modes;
  if (tcgetattr(handle.fd, &modes) != 0) return handle;
  g_savedModes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // Keys typed ahead stay queued on an interrupt until the console acts on it.
  modes.c_lflag |= NOFLSH;
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  g_runModes = modes;
  if (tcsetattr(handle.fd, TCSANOW, &modes) == 0) {
    g_runModeOwned = 1;
    g_runModeApplied = 1;
  }
  return handle;
}

bool InputWaiting(int fd) {
  struct pollfd request {
    fd, POLLIN, 0
  };
  return poll(&request, 1, 0) == 1 && (request.revents & POLLIN) != 0;
}

void DiscardInput(int fd) { tcflush(fd, TCIFLUSH); }

void RestoreSavedModes() {
  const SignalsBlocked blocked;
  g_runModeOwned = 0;
  PutBackSavedModes();
}

void SuspendRunMode() {
  const SignalsBlocked blocked;
  PutBackSavedModes();
}

void ResumeRunMode() {
  const SignalsBlocked blocked;
  if (!g_runModeOwned || !InForeground()) return;
  if (tcsetattr(g_terminalFd, TCSANOW, &g_runModes) == 0) g_runModeApplied = 1;
}
