#include "run/signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/console.h"
#include "files/owner_only_file.h"
#include "program/end_program.h"

namespace {

enum class Response {
  InterruptKey,  // BreakPending, and the run goes on
  EndRun,        // the operating system ends the run: 255, no text
  Ignore,        // the system call that raised it fails instead
  Fault,         // the signal's own action, after the modes are put back
  Stop,          // the process stops, the modes put back meanwhile
  Continue,      // the run's mode again, after a stop
};

struct Route {
  int signal;
  Response response;
};

// Every signal the run handles. The real-time signals end the run too (see
// RouteSignals). SIGXCPU is the CPU-time limit running out, an end set from
// outside rather than a fault of the program. SIGSYS is a fault: a system call
// that the process's filter refuses or that does not exist.
// One signal a line, whatever the preprocessor leaves out.
// clang-format off
constexpr Route kRoutes[] = {
    {SIGINT, Response::InterruptKey},
    {SIGTERM, Response::EndRun},
    {SIGHUP, Response::EndRun},
    {SIGQUIT, Response::EndRun},
    {SIGUSR1, Response::EndRun},
    {SIGUSR2, Response::EndRun},
    {SIGALRM, Response::EndRun},
    {SIGVTALRM, Response::EndRun},
    {SIGPROF, Response::EndRun},
    {SIGIO, Response::EndRun},
    {SIGXCPU, Response::EndRun},
#ifdef SIGPWR
    {SIGPWR, Response::EndRun},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, Response::EndRun},
#endif
    {SIGPIPE, Response::Ignore},
    {SIGXFSZ, Response::Ignore},
    {SIGSEGV, Response::Fault},
    {SIGBUS, Response::Fault},
    {SIGFPE, Response::Fault},
    {SIGILL, Response::Fault},
    {SIGABRT, Response::Fault},
    {SIGTRAP, Response::Fault},
    {SIGSYS, Response::Fault},
    {SIGTSTP, Response::Stop},
    {SIGTTIN, Response::Stop},
    {SIGTTOU, Response::Stop},
    {SIGCONT, Response::Continue},
};
// clang-format on

// What a fault signal did before the run routed it: the system's default, or
// the handler of a sanitizer runtime that reports the fault.
struct sigaction g_faultActions[NSIG];

void OnInterruptKey(int) { RaiseBreak(); }

void OnEndRun(int) {
  RemovePendingFreshFile();
  RestoreTerminalModes();
  _exit(exit_code::kInterrupted);
}

void OnFault(int signal) {
  RemovePendingFreshFile();
  RestoreTerminalModes();
  sigaction(signal, &g_faultActions[signal], nullptr);
  // Blocked until the handler returns; a fault of the code then meets the
  // action it had before, at the instruction that raised it.
  raise(signal);
}

bool Install(int signal, Response response, struct sigaction* previous = nullptr);

void OnStop(int signal) {
  const int savedErrno = errno;
  SuspendTerminalModes();
  // The default action stops the process (unless its process group is
  // orphaned, when the kernel discards it and the run goes on at once).
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  raise(signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &only, nullptr);
  Install(signal, Response::Stop);
  ResumeTerminalModes();
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  ResumeTerminalModes();
  errno = savedErrno;
}

void (*HandlerFor(Response response))(int) {
  switch (response) {
    case Response::InterruptKey:
      return OnInterruptKey;
    case Response::EndRun:
      return OnEndRun;
    case Response::Ignore:
      return SIG_IGN;
    case Response::Fault:
      return OnFault;
    case Response::Stop:
      return OnStop;
    case Response::Continue:
      return OnContinue;
  }
  return SIG_DFL;
}

// Sets the signal's handler; previous, when given, receives the action it had.
bool Install(int signal, Response response, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = HandlerFor(response);
  // One handler at a time: each runs to its end before another signal is
  // handled. Faults raised by the code itself are delivered regardless.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // file operations go on after the interrupt key or a stop
  return sigaction(signal, &action, previous) == 0;
}

// Called with every signal blocked, so that the action the signal had can be
// read by the same call that replaces it: an action put back is in place
// before the signal can arrive.
void RouteOne(int signal, Response response) {
  struct sigaction found {};
  if (!Install(signal, response, &found)) return;
  if (response == Response::Fault) {
    g_faultActions[signal] = found;
  } else if (found.sa_handler == SIG_IGN && (found.sa_flags & SA_SIGINFO) == 0) {
    sigaction(signal, &found, nullptr);  // ignored on purpose by whoever started the run
  }
}

}  // namespace

void RouteSignals() {
  // A signal that comes meanwhile waits, and meets its final action when the
  // mask is put back (one pending while it is set to be ignored is dropped).
  sigset_t all, previous;
  sigfillset(&all);
  const bool blocked = sigprocmask(SIG_BLOCK, &all, &previous) == 0;
  for (const Route& route : kRoutes) RouteOne(route.signal, route.response);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) RouteOne(signal, Response::EndRun);
  if (blocked) sigprocmask(SIG_SETMASK, &previous, nullptr);
}
