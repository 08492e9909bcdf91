// The running program seen from the harness: how it ended, signals and
// stops for it, its state in /proc, and what it left in its capture files.
#include "harness/program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "harness/child.h"

namespace e2e {
namespace {

// Tracks the forked child through its wait status, signals and /proc, and puts the outcome into
// the shared RunResult. pid_ is the forked child and programPid_ the program; they differ only for
// a job, where the child is the job-control shell. Reap polls and WaitForEnd blocks, and both hand
// the status to RecordStatus, which sets reaped_ so that the child is not waited for again.
std::string ReadProcFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[1024];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

}  // namespace

Program::~Program() {
  CloseFd(slave_);
  CloseFd(goWrite_);
  CloseFd(failRead_);
  CloseFd(jobRead_);
  CloseFd(jobWrite_);
  CloseFd(commandRead_);
  CloseFd(commandWrite_);
  CloseFd(brokenPipe_);
}

void Program::Reap() {
  if (reaped_ || pid_ <= 0) return;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    RecordStatus(status);
  } else if (done < 0 && errno != EINTR) {
    // Waiting again would not help, so the child counts as ended and the run loop can finish.
    AddProblem(result_, Errno("waitpid"));
    reaped_ = true;
    reapedAt_ = Clock::now();
  }
}

void Program::WaitForEnd() {
  if (reaped_) return;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  RecordStatus(status);
}

void Program::RecordStatus(int status) {
  reaped_ = true;
  reapedAt_ = Clock::now();
  // A job's own status, as the job-control shell reported it before it
  // ended; if it was killed first, its own status stands.
  if (options_.asJob && jobRead_ >= 0) {
    int jobStatus = 0;
    // The read must not wait for a status the shell never wrote. If the program exits with 3, the
    // shell itself exits with 0 and the 3 comes through this pipe.
    fcntl(jobRead_, F_SETFL, O_NONBLOCK);
    if (read(jobRead_, &jobStatus, sizeof jobStatus) == static_cast<ssize_t>(sizeof jobStatus)) {
      status = jobStatus;
    }
    CloseFd(jobRead_);
  }
  if (WIFEXITED(status)) {
    result_.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.exitCode = -1;
    result_.termSignal = WTERMSIG(status);
  }
}

bool Program::Signal(int signal) {
  // Equal pids mean no job was reported, and the signal must not hit the shell instead.
  if (options_.asJob) return programPid_ != pid_ && kill(-programPid_, signal) == 0;
  // The child leads a group of its own only after its setsid; until then only its pid can be
  // signalled.
  return kill(-pid_, signal) == 0 || kill(pid_, signal) == 0;
}

bool Program::ContinueJob(char how) { return commandWrite_ >= 0 && write(commandWrite_, &how, 1) == 1; }

void Program::KillAtTimeout() {
  if (programPid_ != pid_) kill(-programPid_, SIGKILL);
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
}

void Program::KillLeftovers() {
  kill(-pid_, SIGKILL);
  if (programPid_ != pid_) kill(-programPid_, SIGKILL);
}

char Program::State() const {
  const std::string stat = ReadProcFile("/proc/" + std::to_string(programPid_) + "/stat");
  // The name may itself hold spaces or parentheses, so the last ')' counts: in "12 (a b) S" it is
  // at 7 and the state at 9.
  const size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 2 >= stat.size()) return 0;
  return stat[end + 2];
}

void Program::ReadStartFailure() {
  ChildFailure failure{};
  ssize_t n = read(failRead_, &failure, sizeof failure);
  // The descriptor stays open, so the next poll leads back here.
  if (n < 0 && errno == EINTR) return;
  CloseFd(failRead_);
  if (n != static_cast<ssize_t>(sizeof failure)) return;  // exec succeeded
  if (failure.stage == ChildStage::ChangeDirectory) {
    FailRun(result_, "cannot change to directory " + options_.cwd + ": " + std::strerror(failure.error));
  } else {
    FailRun(result_, "cannot run " + options_.argv[0] + ": " + std::strerror(failure.error));
  }
}

void Program::TakeCaptures() {
  result_.stdoutText = stdout_.TakeContent();
  result_.stderrText = stderr_.TakeContent();
}

}  // namespace e2e
