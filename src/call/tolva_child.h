#pragma once
// Tolva's run, in the node's one child process, off the caller's line: in a
// process group of its own without a controlling terminal, or in a session
// of its own when it takes the terminal TOLVA_TERMINAL names (on the node's
// own when TOLVA_TERMINAL is /dev/tty), as the user
// ChooseTolvaUser chose, with standard input from /dev/null and its console
// on the console log, or on TOLVA_TERMINAL. The child runs Tolva's phases
// itself, or execs TOLVA when that names a program; the login word comes back
// through a pipe. The stops that reach the node meanwhile are passed on to
// the run. A run that has not ended 5 seconds after a stop, or that takes
// longer than TOLVA_TIMEOUT, is killed.

#include <string>

#include "call/tolva_user.h"

// What the run gave the call.
struct TolvaRun {
  int status = 1;         // its exit status, as a shell gives it; 1 when Tolva was not run
  std::string loginWord;  // empty for none
};

// terminalUsable: TOLVA_TERMINAL may be opened for the run. Sets node.stop
// when a stop comes while the run goes on.
TolvaRun RunTolvaChild(const TolvaUser& user, bool terminalUsable);
