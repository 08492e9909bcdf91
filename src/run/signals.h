#pragma once
// How each signal ends or affects the run. Routed before the terminal's mode
// is changed, so that no signal finds it changed with no one to put it back.
//
// - SIGINT, the interrupt key: sets BreakPending and nothing else.
// - SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, the real-time
//   signals and the other signals that would end the process without a fault:
//   the terminal's modes are put back and the run ends at once with 255, with
//   no text of the program's own.
// - SIGPIPE and SIGXFSZ are ignored: the write that raised them fails instead.
// - Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS): the
//   modes are put back, then the signal takes the action it had before.
// - SIGTSTP, SIGTTIN, SIGTTOU: the modes are put back and the process stops;
//   on SIGCONT the run's mode is applied again in the foreground.
// A signal other than a fault that was ignored when the run started (nohup,
// a background job of a script) stays ignored.
void RouteSignals();
