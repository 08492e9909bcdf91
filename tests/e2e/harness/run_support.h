// Small pieces every part of a run uses: its clock, closing descriptors, and
// the problems it records in RunResult::error.
#pragma once

#include <chrono>
#include <string>

#include "harness/pty_run.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

// Closes `fd` if it is open and marks it closed.
void CloseFd(int& fd);

// "what: " and the text of errno.
std::string Errno(const std::string& what);

// Adds `message` to what went wrong around the program.
void AddProblem(RunResult& result, const std::string& message);

// Adds `message` as a problem that keeps the run from going as the test asked,
// and records a test failure with everything that went wrong so far.
void FailRun(RunResult& result, const std::string& message);

}  // namespace e2e
