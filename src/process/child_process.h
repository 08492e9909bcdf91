#pragma once
// The node's one child process: started, told of stops, waited for.

#include <sys/types.h>

#include "process/given_state.h"

// fork(): 0 in the child, the child's id in the parent, -1 on failure.
pid_t StartChildProcess();

// Waits until the child ends or a stop comes, whichever is first; the stops
// and SIGCHLD must be blocked (TakeGivenState). True with the status waitpid
// gives when the child ended; false with the stop's number when a stop came.
bool AwaitChildOrStop(const GivenState& given, pid_t child, int& status, int& stop);

// Sends signal to the child; false when it could not be sent.
bool PassSignal(pid_t child, int signal);

// In the child: a session of its own, without a controlling terminal.
bool StartOwnSession();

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
