/*
 * Saves the process state, replaces it, and later puts it back. The saved record also decides what
 * counts as a stop: signals ignored at the start are passed over when stops are polled or given a
 * handler. Two globals carry the descriptor and message to that handler.
 */
#include "process/given_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "process/call_stops.h"

namespace {

// For the handler of EndOnStopUntilExec.
int g_stopMessageFd = -1;
const char* g_stopMessage = "";

void EndOnStop(int) {
  if (g_stopMessageFd >= 0) {
    [[maybe_unused]] const ssize_t written = write(g_stopMessageFd, g_stopMessage, std::strlen(g_stopMessage));
  }
  // exit() would run atexit handlers and flush stdio, which is not async-signal-safe.
  _exit(1);
}

void SetAction(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, previous);
}

}  // namespace

void TakeGivenState(GivenState& given) {
  sigset_t blocked = CallStops();
  sigaddset(&blocked, SIGCHLD);
  sigprocmask(SIG_BLOCK, &blocked, &given.mask);
  sigemptyset(&given.ignoredStops);
  for (int stop = 1; stop < NSIG; ++stop) {
    if (!IsCallStop(stop)) continue;
    struct sigaction action {};
    // sa_handler shares storage with sa_sigaction, so it is compared only when SA_SIGINFO is
    // clear.
    if (sigaction(stop, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN) {
      sigaddset(&given.ignoredStops, stop);
    }
  }
  SetAction(SIGCHLD, SIG_DFL, &given.childAction);
  SetAction(SIGXFSZ, SIG_IGN, &given.fileSizeAction);
  given.umask = umask(077);
  getrlimit(RLIMIT_CORE, &given.core);
  struct rlimit noCore = given.core;
  noCore.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &noCore);
}

void RestoreGivenState(const GivenState& given) {
  setrlimit(RLIMIT_CORE, &given.core);
  umask(given.umask);
  sigaction(SIGXFSZ, &given.fileSizeAction, nullptr);
  sigaction(SIGCHLD, &given.childAction, nullptr);
  // Last, so that a held signal the old mask lets through meets actions already put back.
  sigprocmask(SIG_SETMASK, &given.mask, nullptr);
}

bool IsStopSignal(const GivenState& given, int signal) {
  return IsCallStop(signal) && sigismember(&given.ignoredStops, signal) == 0;
}

int TakePendingStop(const GivenState& given) {
  const sigset_t stops = CallStops();
  const struct timespec now {};
  for (;;) {
    // The zero timeout polls without waiting; a pending signal that is no stop is consumed and
    // dropped.
    const int signal = sigtimedwait(&stops, nullptr, &now);
    if (signal <= 0) return 0;
    if (IsStopSignal(given, signal)) return signal;
  }
}

void GiveChildItsSignals(const GivenState& given) {
  SetAction(SIGINT, SIG_DFL);
  SetAction(SIGQUIT, SIG_DFL);
  RestoreGivenState(given);
}

void EndOnStopUntilExec(const GivenState& given, int fd, const char* message) {
  g_stopMessageFd = fd;
  // Only the pointer is kept: the text must stay valid until the exec.
  g_stopMessage = message;
  for (int stop = 1; stop < NSIG; ++stop) {
    if (IsStopSignal(given, stop)) SetAction(stop, EndOnStop);
  }
}
