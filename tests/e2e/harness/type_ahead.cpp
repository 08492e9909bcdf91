// Queues type-ahead on the terminal: the line discipline is made transparent
// (no echo, no signals, no CR/NL mapping, no line editing) while the keys go
// in, and the starting modes are put back once they are all queued.
#include "harness/type_ahead.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Longest wait for type-ahead to arrive in the terminal's input queue.
constexpr std::chrono::milliseconds kTypeAheadWait{2000};

}  // namespace

void QueueTypeAhead(int master, int slave, const std::string& keys, Clock::time_point giveUp, RunResult& result) {
  termios quiet = result.termiosBefore;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  quiet.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | PARMRK | INPCK | BRKINT);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(slave, TCSANOW, &quiet) != 0) {
    AddProblem(result, Errno("tcsetattr for type-ahead"));
    return;
  }
  size_t sent = 0;
  bool queued = false;
  giveUp = std::min(giveUp, Clock::now() + kTypeAheadWait);
  while (Clock::now() < giveUp) {
    if (sent < keys.size()) {
      ssize_t n = write(master, keys.data() + sent, keys.size() - sent);
      if (n > 0)
        sent += static_cast<size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR)
        break;
    }
    // The keys travel to the input queue asynchronously; wait until they
    // are all there before the modes change back.
    int waiting = 0;
    if (ioctl(slave, FIONREAD, &waiting) == 0 && static_cast<size_t>(waiting) >= keys.size()) {
      queued = true;
      break;
    }
    poll(nullptr, 0, 1);
  }
  if (!queued) {
    FailRun(result,
            "type-ahead of " + std::to_string(keys.size()) + " bytes did not fit into the terminal's input queue");
  }
  tcsetattr(slave, TCSANOW, &result.termiosBefore);
}

}  // namespace e2e
