#include "process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "files/retry.h"
#include "process/given_state.h"

pid_t StartChildProcess() { return fork(); }

bool AwaitChildOrStop(const GivenState& given, pid_t child, int& status, int& stop) {
  sigset_t events;
  sigemptyset(&events);
  sigaddset(&events, SIGCHLD);
  sigaddset(&events, SIGINT);
  sigaddset(&events, SIGHUP);
  sigaddset(&events, SIGTERM);
  for (;;) {
    // The child may have ended before its SIGCHLD was waited for.
    const pid_t ended = RetryWhileInterrupted([&] { return waitpid(child, &status, WNOHANG); });
    if (ended == child) return true;
    if (ended < 0) {
      // No child to wait for: counted as ended by the signal that ends a
      // process that cannot go on.
      status = SIGKILL;
      return true;
    }
    const int signal = RetryWhileInterrupted([&] { return sigwaitinfo(&events, nullptr); });
    if (IsStopSignal(given, signal)) {
      stop = signal;
      return false;
    }
  }
}

bool PassSignal(pid_t child, int signal) { return kill(child, signal) == 0; }

bool StartOwnSession() { return setsid() >= 0; }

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
