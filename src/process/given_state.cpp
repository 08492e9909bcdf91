/*
 * Saves the process state that the node changes and restores it for what comes after. In between,
 * the stops stay blocked and are collected by explicit calls, so they do not break into the node's
 * work. TakeGivenState must run first, since the other functions read what it stored, including
 * which stops were ignored.
 */
#include "process/given_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <ctime>

namespace {

constexpr int kStops[] = {SIGINT, SIGHUP, SIGTERM};

// For the handler of EndOnStopUntilExec.
int g_stopMessageFd = -1;
const char* g_stopMessage = "";

// Runs as a signal handler, so it keeps to calls that are allowed there: write, and _exit instead
// of exit.
void EndOnStop(int) {
  if (g_stopMessageFd >= 0) {
    [[maybe_unused]] const ssize_t written = write(g_stopMessageFd, g_stopMessage, std::strlen(g_stopMessage));
  }
  _exit(1);
}

sigset_t StopSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int stop : kStops) sigaddset(&stops, stop);
  return stops;
}

}  // namespace

void TakeGivenState(GivenState& given) {
  sigset_t blocked = StopSignals();
  sigaddset(&blocked, SIGCHLD);
  sigprocmask(SIG_BLOCK, &blocked, &given.mask);
  sigemptyset(&given.ignoredStops);
  for (int stop : kStops) {
    struct sigaction action {};
    if (sigaction(stop, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) sigaddset(&given.ignoredStops, stop);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGCHLD, &byDefault, &given.childAction);
  given.umask = umask(077);
  getrlimit(RLIMIT_CORE, &given.core);
  struct rlimit noCore = given.core;
  noCore.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &noCore);
}

void RestoreGivenState(const GivenState& given) {
  setrlimit(RLIMIT_CORE, &given.core);
  umask(given.umask);
  sigaction(SIGCHLD, &given.childAction, nullptr);
  // The mask goes last: a blocked signal that is pending may be delivered at this call, when the
  // rest is already back.
  sigprocmask(SIG_SETMASK, &given.mask, nullptr);
}

bool IsStopSignal(const GivenState& given, int signal) {
  return (signal == SIGINT || signal == SIGHUP || signal == SIGTERM) && sigismember(&given.ignoredStops, signal) == 0;
}

int TakePendingStop(const GivenState& given) {
  const sigset_t stops = StopSignals();
  // A zero timeout makes sigtimedwait a poll: it returns -1 at once when nothing is pending.
  // Ignored stops are taken and dropped, so a SIGHUP ignored at the start does not hide a pending
  // SIGTERM.
  const struct timespec now {};
  for (;;) {
    const int signal = sigtimedwait(&stops, nullptr, &now);
    if (signal <= 0) return 0;
    if (IsStopSignal(given, signal)) return signal;
  }
}

void EndOnStopUntilExec(const GivenState& given, int fd, const char* message) {
  // Set before the handlers are installed, which read both. Only the pointer is kept, so the
  // message must live until the exec.
  g_stopMessageFd = fd;
  g_stopMessage = message;
  struct sigaction ending {};
  ending.sa_handler = EndOnStop;
  // Holds back other signals while the handler runs, so a second stop cannot interrupt the
  // message.
  sigfillset(&ending.sa_mask);
  for (int stop : kStops) {
    if (IsStopSignal(given, stop)) sigaction(stop, &ending, nullptr);
  }
}
