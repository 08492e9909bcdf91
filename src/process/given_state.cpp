#include "process/given_state.h"

#include <sys/stat.h>

#include <ctime>

namespace {

constexpr int kStops[] = {SIGINT, SIGHUP, SIGTERM};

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
  sigprocmask(SIG_SETMASK, &given.mask, nullptr);
}

bool IsStopSignal(int signal) { return signal == SIGINT || signal == SIGHUP || signal == SIGTERM; }

int TakePendingStop() {
  const sigset_t stops = StopSignals();
  const struct timespec now {};
  const int signal = sigtimedwait(&stops, nullptr, &now);
  return signal > 0 ? signal : 0;
}
