#include "process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/retry.h"
#include "process/call_stops.h"
#include "process/given_state.h"

namespace {

constexpr long kNanosecondsPerSecond = 1000000000;

struct timespec Now() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

// The time from now until the moment; false when it is past.
bool TimeLeft(const struct timespec& until, struct timespec& left) {
  const struct timespec now = Now();
  left.tv_sec = until.tv_sec - now.tv_sec;
  left.tv_nsec = until.tv_nsec - now.tv_nsec;
  if (left.tv_nsec < 0) {
    left.tv_nsec += kNanosecondsPerSecond;
    --left.tv_sec;
  }
  return left.tv_sec > 0 || (left.tv_sec == 0 && left.tv_nsec > 0);
}

}  // namespace

pid_t StartChildProcess() { return fork(); }

struct timespec MomentAfter(int seconds) {
  struct timespec moment = Now();
  moment.tv_sec += seconds;
  return moment;
}

ChildWait AwaitChildOrStop(const GivenState& given, pid_t child, const struct timespec& until, int& status, int& stop) {
  sigset_t events = CallStops();
  sigaddset(&events, SIGCHLD);
  for (;;) {
    // The child may have ended before its SIGCHLD was waited for.
    const pid_t ended = RetryWhileInterrupted([&] { return waitpid(child, &status, WNOHANG); });
    if (ended == child) return ChildWait::Ended;
    if (ended < 0) {
      // No child to wait for: counted as ended by the signal that ends a
      // process that cannot go on.
      status = SIGKILL;
      return ChildWait::Ended;
    }
    struct timespec left;
    if (!TimeLeft(until, left)) return ChildWait::TimedOut;
    const int signal = sigtimedwait(&events, nullptr, &left);
    if (IsStopSignal(given, signal)) {
      stop = signal;
      return ChildWait::Stop;
    }
  }
}

bool PassSignal(pid_t child, int signal) {
  if (kill(child, signal) != 0) return false;
  kill(child, SIGCONT);
  return true;
}

void KillChild(pid_t child, int& status) {
  // A child with a session or group of its own leads a group of its id.
  if (getpgid(child) == child) kill(-child, SIGKILL);
  kill(child, SIGKILL);
  if (RetryWhileInterrupted([&] { return waitpid(child, &status, 0); }) != child) status = SIGKILL;
}

bool StartOwnSession() { return setsid() >= 0; }

bool LeaveControllingTerminal() {
  if (setpgid(0, 0) != 0) return false;
  Descriptor controlling(OpenRetrying("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0));
  // None to give up.
  if (!controlling.IsOpen()) return errno == ENXIO;
  return ioctl(controlling.Get(), TIOCNOTTY) == 0;
}

bool TakeTerminalIfFree(const char* path) {
  // Without O_NOCTTY: a session leader without a controlling terminal gets
  // the terminal it opens, when no other session has it.
  Descriptor terminal(OpenRetrying(path, O_RDWR | O_NONBLOCK | O_CLOEXEC, 0));
  if (!terminal.IsOpen()) return false;
  Descriptor controlling(OpenRetrying("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC, 0));
  if (!controlling.IsOpen()) return false;
  // Kept open for the length of the run (and closed by the exec of a program).
  terminal.Release();
  return true;
}

bool PointStandardDescriptors(int fd) {
  Descriptor nothing(OpenRetrying("/dev/null", O_RDONLY | O_CLOEXEC, 0));
  return nothing.IsOpen() && dup2(nothing.Get(), STDIN_FILENO) == STDIN_FILENO &&
         dup2(fd, STDOUT_FILENO) == STDOUT_FILENO && dup2(fd, STDERR_FILENO) == STDERR_FILENO;
}

int ShellStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128 + SIGKILL;
}
