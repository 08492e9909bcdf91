// Keys put in the terminal's input queue before the program starts.
#pragma once

#include <string>

#include "harness/pty_run.h"
#include "harness/run_support.h"

namespace e2e {

// Puts `keys` into the input queue of the terminal (its `master` and `slave`
// ends) as they are, giving up at `giveUp` or after a short while. The
// terminal's modes are RunResult::termiosBefore before and after; problems go
// to `result`.
void QueueTypeAhead(int master, int slave, const std::string& keys, Clock::time_point giveUp, RunResult& result);

}  // namespace e2e
