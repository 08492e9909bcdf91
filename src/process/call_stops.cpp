/*
 * One fixed table plus the run-time range SIGRTMIN to SIGRTMAX defines the stops, and both the set
 * and the membership test are built from them, so a signal added to the table reaches both.
 */
#include "process/call_stops.h"

#include <cstring>

namespace {

// One signal a line, whatever the preprocessor leaves out.
// clang-format off
constexpr int kCallStops[] = {
    SIGHUP,
    SIGINT,
    SIGQUIT,
    SIGUSR1,
    SIGUSR2,
    SIGPIPE,
    SIGALRM,
    SIGTERM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
    SIGXCPU,
    SIGVTALRM,
    SIGPROF,
    SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
};
// clang-format on

}  // namespace

sigset_t CallStops() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int stop : kCallStops) sigaddset(&stops, stop);
  for (int stop = SIGRTMIN; stop <= SIGRTMAX; ++stop) sigaddset(&stops, stop);
  return stops;
}

bool IsCallStop(int signal) {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
  for (int stop : kCallStops) {
    if (stop == signal) return true;
  }
  return false;
}

std::string SignalName(int signal) {
  // Null for real-time signals and unknown numbers, which the lines below spell out: SIGRTMIN + 3
  // gives "SIGRTMIN+3".
  const char* name = sigabbrev_np(signal);
  if (name != nullptr) return std::string("SIG") + name;
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
  return "signal " + std::to_string(signal);
}
