#pragma once
// Tolva's run, in the node's one child process: in a session of its own
// (unless TOLVA_TERMINAL is the node's own terminal), as the user
// ChooseTolvaUser chose, with standard input from /dev/null and its console
// on the console log, or on TOLVA_TERMINAL. The child runs Tolva's phases
// itself, or execs TOLVA when that names a program; the login word comes back
// through a pipe. The stops that reach the node meanwhile are passed on to
// the run. A run that has not ended 5 seconds after a stop, or that takes
// longer than TOLVA_TIMEOUT, is killed.

#include "node/tolva_user.h"

// Sets node.tolvaStatus, node.loginWord and node.stop.
void RunTolvaChild(const TolvaUser& user);
