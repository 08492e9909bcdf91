#pragma once
// The signals that end a call ("stops"): every signal whose default action
// ends the process, less those the node cannot or need not hold. SIGKILL and
// SIGSTOP cannot be caught or blocked; SIGXFSZ is ignored instead, so that a
// write beyond the file-size limit fails and is reported as a failed write;
// the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) are
// raised by the code itself, at once, and cannot wait. So the stops are
// SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
// SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR and the real-time
// signals. The node holds them, passes them on to Tolva's run and names them
// by this one list.

#include <signal.h>

#include <string>

// The stops, as a set for sigprocmask and sigwaitinfo.
sigset_t CallStops();

// True when signal is one of them.
bool IsCallStop(int signal);

// The signal's name as the C library spells it, after "SIG" (SIGHUP,
// SIGPOLL); SIGRTMIN+N for a real-time signal.
std::string SignalName(int signal);
