// The program under test as the harness holds it: started on the
// pseudo-terminal, alone or as the job of the job-control shell, then
// signalled, looked at in /proc and watched until it ends.
#pragma once

#include <sys/types.h>

#include <string>

#include "harness/capture_file.h"
#include "harness/pty_run.h"
#include "harness/run_support.h"

namespace e2e {

class Program {
 public:
  Program(const RunOptions& options, RunResult& result) : options_(options), result_(result) {}
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Forks the child on the terminal's `slave` end, which the program then
  // owns alone, and lets it exec once the terminal is in its starting state
  // (type-ahead queued before `deadline`). False, with the problem recorded,
  // if it could not be started (program_start.cpp).
  bool Start(int master, int slave, Clock::time_point deadline);

  // The program itself: the child, or the job of the job-control shell.
  pid_t Pid() const { return programPid_; }

  // Notes how the child ended if it has, without waiting.
  void Reap();
  bool Reaped() const { return reaped_; }
  Clock::time_point ReapedAt() const { return reapedAt_; }
  // Waits for the child to end, unless it was reaped already.
  void WaitForEnd();

  // Sends `signal` to the program's process group; false if it could not.
  bool Signal(int signal);
  // Continues a stopped job in the foreground ('f') or background ('b');
  // false if the program does not run as a job.
  bool ContinueJob(char how);
  // Kills the child and the program's process groups at the timeout.
  void KillAtTimeout();
  // Kills whatever the ended program left behind holding the terminal.
  void KillLeftovers();

  // The state letter of /proc/PID/stat for the program, 0 if it cannot be
  // read.
  char State() const;

  // Closed when the program has been exec'd; readable if the child could not
  // start it (-1 once read).
  int StartFailureFd() const { return failRead_; }
  void ReadStartFailure();

  // Puts what the program wrote to its capture files into the result.
  void TakeCaptures();

 private:
  bool MakeBrokenPipe(std::string& error);
  bool MakeJobPipes(std::string& error);
  void ReadJobPid();
  void RecordStatus(int status);

  const RunOptions& options_;
  RunResult& result_;
  int slave_ = -1;
  int goWrite_ = -1;
  int failRead_ = -1;
  pid_t pid_ = -1;
  pid_t programPid_ = -1;
  int jobRead_ = -1, jobWrite_ = -1;
  int commandRead_ = -1, commandWrite_ = -1;
  int brokenPipe_ = -1;  // the writing end of the pipe for stdoutToClosedPipe
  CaptureFile stdout_, stderr_;
  bool reaped_ = false;
  Clock::time_point reapedAt_{};
};

}  // namespace e2e
