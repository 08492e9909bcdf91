// Starts the program: prepares what the child needs (its pipes, capture
// files, arguments and environment), forks it, queues the type-ahead and
// lets it go on to exec.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "harness/child.h"
#include "harness/program.h"
#include "harness/type_ahead.h"

// Prepares everything the child needs, forks it and holds it at a pipe until the terminal is
// ready. Start makes the pipes and capture files, then the argument and environment arrays, all
// before fork, since the child may only make system calls afterwards. The parent then closes its
// copies of the child's ends, queues the type-ahead, gives up the slave end and writes the go
// byte. A job's pid is read last, because the shell forks the job only after that byte.
extern char** environ;

namespace e2e {
namespace {

std::string NameOf(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }

// An entry "A=9" replaces or adds A, and a bare "B" removes B: with A=1 and B=2 inherited, the
// changes {"A=9", "B"} leave A=9 and no B.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string name = NameOf(*entry);
    // Inherited sizes describe the test's own terminal and could override that of the
    // pseudo-terminal; a change may still set them.
    if (name == "COLUMNS" || name == "LINES") continue;
    bool changed = std::any_of(changes.begin(), changes.end(), [&](const std::string& c) { return NameOf(c) == name; });
    if (!changed) env.emplace_back(*entry);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them unchanged until
// fork. execve needs the closing null.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool Program::Start(int master, int slave, Clock::time_point deadline) {
  slave_ = slave;
  int go[2], fail[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    FailRun(result_, Errno("pipe"));
    return false;
  }
  // Ends held in members are closed by the destructor after a failure; goRead and failWrite are
  // locals and need closing on each early return.
  goWrite_ = go[1];
  int goRead = go[0];
  if (pipe2(fail, O_CLOEXEC) != 0) {
    FailRun(result_, Errno("pipe"));
    CloseFd(goRead);
    return false;
  }
  failRead_ = fail[0];
  int failWrite = fail[1];

  std::string captureError;
  if ((options_.stdoutToFile && !stdout_.Create(captureError)) ||
      (options_.stderrToFile && !stderr_.Create(captureError)) ||
      (options_.stdoutToClosedPipe && !MakeBrokenPipe(captureError)) ||
      (options_.asJob && !MakeJobPipes(captureError))) {
    FailRun(result_, captureError);
    CloseFd(goRead);
    CloseFd(failWrite);
    return false;
  }

  std::vector<std::string> args = options_.argv;
  std::vector<std::string> env = ChildEnvironment(options_.env);
  std::vector<char*> argPointers = PointersTo(args);
  std::vector<char*> envPointers = PointersTo(env);
  ChildSetup setup;
  setup.slave = slave_;
  setup.goRead = goRead;
  setup.failWrite = failWrite;
  // The broken pipe wins over a capture file. With neither, the descriptor is -1 and the child
  // keeps the terminal as its stdout.
  setup.stdoutFd = options_.stdoutToClosedPipe ? brokenPipe_ : stdout_.Fd();
  setup.stderrFd = stderr_.Fd();
  setup.closedFds = options_.closedFds.data();
  setup.closedCount = options_.closedFds.size();
  setup.controllingTerminal = options_.controllingTerminal;
  setup.asJob = options_.asJob;
  setup.jobWrite = jobWrite_;
  setup.commandRead = commandRead_;
  setup.cwd = options_.cwd.empty() ? nullptr : options_.cwd.c_str();
  setup.argv = argPointers.data();
  setup.envp = envPointers.data();

  pid_ = fork();
  if (pid_ == 0) ChildMain(setup);
  CloseFd(goRead);
  // The failure pipe reports end of file, the sign of a successful exec, only when no writing end
  // is left open, this one included.
  CloseFd(failWrite);
  CloseFd(brokenPipe_);
  CloseFd(jobWrite_);
  CloseFd(commandRead_);
  programPid_ = pid_;
  if (pid_ < 0) {
    FailRun(result_, Errno("fork"));
    return false;
  }

  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  if (!options_.typeAhead.empty()) QueueTypeAhead(master, slave_, options_.typeAhead, deadline, result_);
  CloseFd(slave_);  // from now on only the child holds the terminal open

  char goByte = 'g';
  if (write(goWrite_, &goByte, 1) != 1) AddProblem(result_, Errno("cannot start the child"));
  CloseFd(goWrite_);
  if (options_.asJob) ReadJobPid();
  return true;
}

bool Program::MakeBrokenPipe(std::string& error) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    error = Errno("pipe");
    return false;
  }
  // With no reader left, the program's writes raise SIGPIPE or fail with EPIPE.
  close(ends[0]);
  brokenPipe_ = ends[1];
  return true;
}

bool Program::MakeJobPipes(std::string& error) {
  int job[2], command[2];
  if (pipe2(job, O_CLOEXEC) != 0) {
    error = Errno("pipe");
    return false;
  }
  jobRead_ = job[0];
  jobWrite_ = job[1];
  if (pipe2(command, O_CLOEXEC) != 0) {
    error = Errno("pipe");
    return false;
  }
  commandRead_ = command[0];
  commandWrite_ = command[1];
  return true;
}

// The job-control shell reports the job's pid as soon as it has forked it.
void Program::ReadJobPid() {
  pid_t job = -1;
  ssize_t got;
  do {
    // Blocks until the shell has written the pid.
    got = read(jobRead_, &job, sizeof job);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof job) && job > 0) {
    programPid_ = job;
  } else {
    // programPid_ stays equal to pid_, which Signal takes to mean that there is no job.
    AddProblem(result_, "the job-control shell did not start the program");
  }
}

}  // namespace e2e
