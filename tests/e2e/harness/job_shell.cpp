// The job-control shell, run in the forked child for RunOptions::asJob: it
// starts the program as its foreground job in a process group of its own,
// holds the terminal while the job is stopped, and hands the job's pid and
// wait status to the harness. Only async-signal-safe calls: it runs after
// fork.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "harness/child.h"

namespace e2e {
namespace {

void WriteToHarness(int fd, const void* data, size_t size) {
  ssize_t ignored = write(fd, data, size);
  (void)ignored;
}

// While the job is stopped the shell holds the terminal, until the harness
// says how the job goes on or someone else continues it. False once the job
// has ended; `status` is then its wait status.
bool WhileStopped(const ChildSetup& setup, pid_t job, int& status) {
  tcsetpgrp(STDIN_FILENO, getpgrp());
  for (;;) {
    pollfd command{setup.commandRead, POLLIN, 0};
    if (poll(&command, 1, 20) == 1) {
      char how = 0;
      if (read(setup.commandRead, &how, 1) != 1) {
        kill(-job, SIGKILL);  // the harness has gone
        how = 'b';
      }
      if (how == 'f') tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
      return true;
    }
    const pid_t changed = waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED);
    if (changed == job && (WIFEXITED(status) || WIFSIGNALED(status))) return false;
    if (changed == job && WIFCONTINUED(status)) return true;
  }
}

}  // namespace

[[noreturn]] void RunAsJob(const ChildSetup& setup) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, nullptr);  // so the shell may hand the terminal over

  const pid_t job = fork();
  if (job == 0) {
    // The job takes the terminal itself as well, as job-control shells do:
    // otherwise the program may start before the shell has handed it over
    // and find itself in the background.
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTTOU, &dfl, nullptr);
    StartProgram(setup);
  }
  if (job < 0) ChildFail(setup, ChildStage::ForkJob);
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  WriteToHarness(setup.jobWrite, &job, sizeof job);
  close(setup.failWrite);  // only the program holds it now, until its exec

  int status = 0;
  for (;;) {
    const pid_t changed = waitpid(job, &status, WUNTRACED);
    if (changed < 0 && errno == EINTR) continue;
    if (changed < 0) _exit(125);
    if (WIFSTOPPED(status)) {
      if (WhileStopped(setup, job, status)) continue;
    }
    break;
  }
  WriteToHarness(setup.jobWrite, &status, sizeof status);
  _exit(0);
}

}  // namespace e2e
