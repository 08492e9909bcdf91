// RunInPty: starts the program on its terminal, then one loop until it has
// ended (or the time is up) that reads the terminal, writes keys, gives the
// steps their goes and notices the program's end; then collects the result.
// The parts: terminal_link (the terminal), program and program_start (the
// process), child_main and job_shell (after fork), step_engine (the steps).
#include "harness/pty_run.h"

#include <poll.h>

#include <algorithm>

#include "harness/program.h"
#include "harness/run_support.h"
#include "harness/step_engine.h"
#include "harness/terminal_link.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// How long to keep reading after the program ended while something else
// (a background process it left behind) still holds the terminal open.
constexpr milliseconds kLeftoverGrace{200};
// How long to drain the terminal after killing the program at the timeout.
constexpr milliseconds kKillDrain{1000};
// Longest poll, so that the program's exit is noticed even when nothing
// happens on the terminal.
constexpr milliseconds kTick{20};

int MillisUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  auto ms = std::chrono::duration_cast<milliseconds>(when - now).count() + 1;
  return static_cast<int>(std::min<long long>(ms, kTick.count()));
}

class Runner {
 public:
  Runner(const RunOptions& options, RunResult& result)
      : options_(options),
        result_(result),
        terminal_(options.rows, options.columns, result),
        deadline_(Clock::now() + milliseconds(options.timeoutMs)),
        program_(options, result),
        steps_(options, result, program_, terminal_) {}

  void Run() {
    if (Start()) Loop();
    terminal_.Finish();
    program_.TakeCaptures();
  }

 private:
  bool Start() {
    if (options_.argv.empty()) {
      FailRun(result_, "no program given");
      return false;
    }
    int slave = -1;
    return terminal_.Open(slave) && program_.Start(terminal_.Master(), slave, deadline_);
  }

  void Loop() {
    for (;;) {
      Clock::time_point now = Clock::now();
      program_.Reap();
      if (program_.Reaped()) {
        if (terminal_.HungUp()) break;
        if (now - program_.ReapedAt() >= kLeftoverGrace) {
          // Something the program left behind still holds the terminal.
          program_.KillLeftovers();
          break;
        }
      } else if (now >= deadline_) {
        TimeOut();
        return;
      }

      Clock::time_point wake = std::min(deadline_, now + kTick);
      if (!program_.Reaped()) steps_.Advance(now, wake);

      pollfd fds[2];
      nfds_t count = 0;
      int masterSlot = -1, failSlot = -1;
      if (!terminal_.HungUp()) {
        masterSlot = static_cast<int>(count);
        const short events = static_cast<short>(POLLIN | (terminal_.KeysWaiting() ? POLLOUT : 0));
        fds[count++] = pollfd{terminal_.Master(), events, 0};
      }
      if (program_.StartFailureFd() >= 0) {
        failSlot = static_cast<int>(count);
        fds[count++] = pollfd{program_.StartFailureFd(), POLLIN, 0};
      }
      int ready = poll(fds, count, MillisUntil(wake, Clock::now()));
      if (ready <= 0) continue;
      if (masterSlot >= 0) {
        short events = fds[masterSlot].revents;
        if (events & (POLLIN | POLLHUP | POLLERR)) terminal_.Read((events & POLLHUP) != 0);
        if (!terminal_.HungUp() && (events & POLLOUT)) terminal_.FlushKeys();
      }
      if (failSlot >= 0 && fds[failSlot].revents != 0) program_.ReadStartFailure();
    }
    steps_.ReportUnfinished("the program ended");
  }

  void TimeOut() {
    result_.timedOut = true;
    steps_.ReportUnfinished("timed out");
    program_.KillAtTimeout();
    Clock::time_point until = Clock::now() + kKillDrain;
    while (!terminal_.HungUp() && Clock::now() < until) {
      pollfd fd{terminal_.Master(), POLLIN, 0};
      if (poll(&fd, 1, MillisUntil(until, Clock::now())) > 0) {
        terminal_.Read((fd.revents & POLLHUP) != 0);
      }
    }
    program_.WaitForEnd();
  }

  const RunOptions& options_;
  RunResult& result_;
  TerminalLink terminal_;
  Clock::time_point deadline_;
  Program program_;
  StepEngine steps_;
};

}  // namespace

RunResult RunInPty(const RunOptions& options) {
  RunResult result;
  Runner runner(options, result);
  runner.Run();
  return result;
}

}  // namespace e2e
