// Carries bytes between the harness and the program's pseudo-terminal: its
// output to the record and the virtual terminal, keys back to it.
#include "harness/terminal_link.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "harness/run_support.h"

namespace e2e {

TerminalLink::TerminalLink(int rows, int columns, RunResult& result)
    : result_(result), terminal_(rows, columns), rows_(rows), columns_(columns) {}

TerminalLink::~TerminalLink() { CloseFd(master_); }

bool TerminalLink::Open(int& slave) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // No termios given: the kernel's defaults for a new terminal, the same
  // whatever terminal (if any) the tests run on.
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    FailRun(result_, Errno("openpty"));
    return false;
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  tcgetattr(master_, &result_.termiosBefore);
  return true;
}

void TerminalLink::Read(bool hangup) {
  char buffer[4096];
  // Bounded, so a program that never stops writing cannot hold off the
  // timeout.
  for (int chunk = 0; chunk < 16; ++chunk) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      auto length = static_cast<size_t>(n);
      result_.raw.append(buffer, length);
      terminal_.Feed(buffer, length);
      input_ += terminal_.TakeReplies();
      screenStale_ = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && !hangup) return;
    // EIO (or EOF): no process has the terminal open any more.
    hup_ = true;
    input_.clear();
    return;
  }
}

void TerminalLink::SendKeys(const std::string& keys) {
  input_ += keys;
  FlushKeys();
}

void TerminalLink::FlushKeys() {
  while (!input_.empty()) {
    ssize_t n = write(master_, input_.data(), input_.size());
    if (n > 0) {
      input_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      input_.clear();  // nobody reads the terminal any more
      return;
    }
  }
}

bool TerminalLink::HasShown(const std::string& text) {
  return result_.raw.find(text) != std::string::npos || ScreenText().find(text) != std::string::npos;
}

const std::string& TerminalLink::ScreenText() {
  if (screenStale_) {
    screenText_ = terminal_.Text();
    screenStale_ = false;
  }
  return screenText_;
}

void TerminalLink::Finish() {
  if (master_ >= 0) tcgetattr(master_, &result_.termiosAfter);
  CloseFd(master_);
  result_.bells = terminal_.Bells();
  terminal_.CursorPosition(result_.cursorRow, result_.cursorCol);
  result_.screen = terminal_.Cells();
}

}  // namespace e2e
