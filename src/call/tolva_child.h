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

#include "call/tolva_user.h"

// Sets node.tolvaStatus, node.loginWord and node.stop.
void RunTolvaChild(const TolvaUser& user);
