// The forked child: a session of its own on the pseudo-terminal, signals as
// a fresh process has them, then the program's exec once the harness says go.
// Only async-signal-safe calls from the fork on.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "harness/child.h"

namespace e2e {

[[noreturn]] void ChildFail(const ChildSetup& setup, ChildStage stage) {
  ChildFailure failure{stage, errno};
  ssize_t ignored = write(setup.failWrite, &failure, sizeof failure);
  (void)ignored;
  _exit(127);
}

[[noreturn]] void StartProgram(const ChildSetup& setup) {
  if (setup.cwd != nullptr && chdir(setup.cwd) != 0) ChildFail(setup, ChildStage::ChangeDirectory);
  if (setup.stdoutFd >= 0) dup2(setup.stdoutFd, STDOUT_FILENO);
  if (setup.stderrFd >= 0) dup2(setup.stderrFd, STDERR_FILENO);
  if (setup.failWrite > 3) close_range(3, static_cast<unsigned>(setup.failWrite - 1), 0);
  close_range(static_cast<unsigned>(setup.failWrite + 1), ~0U, 0);
  for (size_t i = 0; i < setup.closedCount; ++i) close(setup.closedFds[i]);

  execve(setup.argv[0], setup.argv, setup.envp);
  ChildFail(setup, ChildStage::Exec);
}

[[noreturn]] void ChildMain(const ChildSetup& setup) {
  // A session of its own with the pty as controlling terminal, so the
  // program can open /dev/tty and is the foreground process group.
  setsid();
  if (setup.controllingTerminal && ioctl(setup.slave, TIOCSCTTY, 0) != 0) _exit(126);
  dup2(setup.slave, STDIN_FILENO);
  dup2(setup.slave, STDOUT_FILENO);
  dup2(setup.slave, STDERR_FILENO);

  // Whatever the test process ignores or blocks, the program starts clean.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  char go = 0;
  ssize_t got;
  do {
    got = read(setup.goRead, &go, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) _exit(126);  // the harness gave up

  if (setup.asJob) RunAsJob(setup);
  StartProgram(setup);
}

}  // namespace e2e
