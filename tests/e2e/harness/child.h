// The code that runs in the forked child until the program's exec. After fork
// the child only makes system calls, which are async-signal-safe: everything
// it needs is prepared before the fork, in a ChildSetup.
#pragma once

#include <cstddef>

namespace e2e {

// Where the child failed to start the program.
enum class ChildStage : int { ChangeDirectory = 1, Exec = 2, ForkJob = 3 };

// What the child reports through the close-on-exec pipe if it cannot start
// the program.
struct ChildFailure {
  ChildStage stage;
  int error;
};

// Everything the child needs, prepared before fork.
struct ChildSetup {
  int slave = -1;
  int goRead = -1;     // the child waits for a byte here before starting
  int failWrite = -1;  // close-on-exec, carries a ChildFailure
  int stdoutFd = -1;
  int stderrFd = -1;
  const int* closedFds = nullptr;
  size_t closedCount = 0;
  bool controllingTerminal = true;
  bool asJob = false;
  int jobWrite = -1;     // job mode: the job's pid, then its wait status
  int commandRead = -1;  // job mode: 'f' or 'b' while the job is stopped
  const char* cwd = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
};

// The child from its fork on: a session of its own on the terminal, then,
// once the harness says go, the program, directly or as a job
// (child_main.cpp).
[[noreturn]] void ChildMain(const ChildSetup& setup);

// Sets up the program's directory and descriptors and execs it.
[[noreturn]] void StartProgram(const ChildSetup& setup);

// Reports errno at `stage` to the harness and ends the child.
[[noreturn]] void ChildFail(const ChildSetup& setup, ChildStage stage);

// The job-control shell (job_shell.cpp).
[[noreturn]] void RunAsJob(const ChildSetup& setup);

}  // namespace e2e
