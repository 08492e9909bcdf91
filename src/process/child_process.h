#pragma once
// The node's one child process: started, told of stops, waited for, and
// killed when it does not end in time.

#include <sys/types.h>

#include <ctime>

#include "process/given_state.h"

// fork(): 0 in the child, the child's id in the parent, -1 on failure.
pid_t StartChildProcess();

// A moment seconds from now, on the clock that only goes forward.
struct timespec MomentAfter(int seconds);

enum class ChildWait { Ended, Stop, TimedOut };

// Waits until the child ends, a stop comes or the moment until is reached,
// whichever is first; the stops and SIGCHLD must be blocked (TakeGivenState).
// Ended with the status waitpid gives; Stop with the stop's number.
ChildWait AwaitChildOrStop(const GivenState& given, pid_t child, const struct timespec& until, int& status, int& stop);

// Sends signal to the child, then SIGCONT, so that a stopped child meets it
// too; false when it could not be sent.
bool PassSignal(pid_t child, int signal);

// Kills the child (and the process group it leads, when it leads one) with
// SIGKILL and waits for its end; status as waitpid gives it.
void KillChild(pid_t child, int& status);

// In the child: a session of its own, without a controlling terminal.
bool StartOwnSession();

// In the child: a process group of its own, which then gives up its
// controlling terminal (TIOCNOTTY, which for a process that leads no session
// sends no signal): no signal of that terminal reaches it, and /dev/tty is no
// terminal there. Lighter than a session of its own, which the scheduler
// makes a group of its own. False when either step fails.
bool LeaveControllingTerminal();

// In the child, in its own session: opens the terminal at path, which then
// becomes the session's controlling terminal if no other session holds it
// (it is never taken from one). True when the process then has a controlling
// terminal; the descriptor stays open.
bool TakeTerminalIfFree(const char* path);

// In the child: standard input from /dev/null, standard output and error to
// fd.
bool PointStandardDescriptors(int fd);

// The exit status a shell would give for a waitpid status: the code, or 128
// and the signal's number.
int ShellStatus(int status);
