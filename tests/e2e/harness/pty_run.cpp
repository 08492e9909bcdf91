#include "harness/pty_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

extern char** environ;

namespace e2e {

Step WaitFor(const std::string& text) {
  Step step;
  step.kind = Step::Kind::WaitForText;
  step.text = text;
  return step;
}

Step SleepMs(int millis) {
  Step step;
  step.kind = Step::Kind::Sleep;
  step.millis = millis;
  return step;
}

Step SendSignal(int signal) {
  Step step;
  step.kind = Step::Kind::Signal;
  step.signal = signal;
  return step;
}

Step WriteTo(const std::string& path, const std::string& data) {
  Step step;
  step.kind = Step::Kind::WriteFile;
  step.path = path;
  step.text = data;
  return step;
}

Step TypeKeys(const std::string& keys) {
  Step step;
  step.kind = Step::Kind::Type;
  step.text = keys;
  return step;
}

namespace {
Step StepOf(Step::Kind kind) {
  Step step;
  step.kind = kind;
  return step;
}
Step WaitForState(char state) {
  Step step = StepOf(Step::Kind::WaitForState);
  step.state = state;
  return step;
}
}  // namespace

Step WaitUntilBlocked() { return WaitForState('S'); }
Step WaitUntilStopped() { return WaitForState('T'); }
Step ReadModes() { return StepOf(Step::Kind::ReadModes); }

Step Do(std::function<void(int pid)> action) {
  Step step = StepOf(Step::Kind::Do);
  step.action = std::move(action);
  return step;
}

Step ContinueInForeground() { return StepOf(Step::Kind::Foreground); }
Step ContinueInBackground() { return StepOf(Step::Kind::Background); }

std::string RunResult::RowText(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= screen.size()) return {};
  return RowTextOf(screen[static_cast<size_t>(row)]);
}

std::string RunResult::ScreenText() const { return ScreenTextOf(screen); }

int RunResult::FindRow(const std::string& text) const {
  for (size_t row = 0; row < screen.size(); ++row) {
    if (RowTextOf(screen[row]).find(text) != std::string::npos) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

const Cell& RunResult::At(int row, int column) const {
  static const Cell outside;
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= screen.size() ||
      static_cast<size_t>(column) >= screen[static_cast<size_t>(row)].size()) {
    ADD_FAILURE() << "cell " << row << "," << column << " is off the screen";
    return outside;
  }
  return screen[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

namespace {

std::string Printable(const std::string& bytes, size_t limit) {
  std::string out;
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0x1B) {
      out += "\\e";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);  // UTF-8 passes through unchanged
    }
  }
  if (bytes.size() > limit) out += "...(" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::string Describe(const Step& step) {
  switch (step.kind) {
    case Step::Kind::WaitForText:
      return "WaitFor(\"" + Printable(step.text, 80) + "\")";
    case Step::Kind::Sleep:
      return "SleepMs(" + std::to_string(step.millis) + ")";
    case Step::Kind::Signal:
      return "SendSignal(" + std::to_string(step.signal) + ")";
    case Step::Kind::WriteFile:
      return "WriteTo(\"" + step.path + "\")";
    case Step::Kind::Type:
      return "TypeKeys(\"" + Printable(step.text, 80) + "\")";
    case Step::Kind::WaitForState:
      return std::string("WaitForState('") + step.state + "')";
    case Step::Kind::ReadModes:
      return "ReadModes()";
    case Step::Kind::Do:
      return "Do(...)";
    case Step::Kind::Foreground:
      return "ContinueInForeground()";
    case Step::Kind::Background:
      return "ContinueInBackground()";
  }
  return "?";
}

}  // namespace

std::string RunResult::Dump() const {
  std::string out = "--- program run ---\n";
  if (timedOut) out += "timed out and killed\n";
  if (termSignal != 0) {
    out += "ended by signal " + std::to_string(termSignal) + " (" +
           strsignal(termSignal) + ")\n";
  } else {
    out += "exit code " + std::to_string(exitCode) + "\n";
  }
  out += "steps completed: " + std::to_string(stepsCompleted) + "\n";
  if (!error.empty()) out += "error: " + error + "\n";
  out += "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorCol) +
         ", bells " + std::to_string(bells) + "\nscreen:\n";
  for (size_t row = 0; row < screen.size(); ++row) {
    char label[24];
    std::snprintf(label, sizeof label, "%2zu|", row);
    out += label + RowTextOf(screen[row]) + "\n";
  }
  out += "raw output:\n" + Printable(raw, 6000) + "\n";
  if (!stdoutText.empty()) out += "stdout:\n" + Printable(stdoutText, 2000) + "\n";
  if (!stderrText.empty()) out += "stderr:\n" + Printable(stderrText, 2000) + "\n";
  return out;
}

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long to keep reading after the program ended while something else
// (a background process it left behind) still holds the terminal open.
constexpr milliseconds kLeftoverGrace{200};
// How long to drain the terminal after killing the program at the timeout.
constexpr milliseconds kKillDrain{1000};
// Longest poll, so that the program's exit is noticed even when nothing
// happens on the terminal.
constexpr milliseconds kTick{20};
// Retry interval while a named pipe has no reader yet or is full.
constexpr milliseconds kRetry{2};
// Longest wait for type-ahead to arrive in the terminal's input queue.
constexpr milliseconds kTypeAheadWait{2000};

void CloseFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// What the child reports through the close-on-exec pipe if it cannot start
// the program.
struct ChildFailure {
  int stage;  // 1 = chdir, 2 = exec, 3 = fork of the job
  int error;
};

// Everything the child needs, prepared before fork: after fork the child
// only makes system calls.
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

[[noreturn]] void ChildFail(const ChildSetup& setup, int stage) {
  ChildFailure failure{stage, errno};
  ssize_t ignored = write(setup.failWrite, &failure, sizeof failure);
  (void)ignored;
  _exit(127);
}

[[noreturn]] void StartProgram(const ChildSetup& setup) {
  if (setup.cwd != nullptr && chdir(setup.cwd) != 0) ChildFail(setup, 1);
  if (setup.stdoutFd >= 0) dup2(setup.stdoutFd, STDOUT_FILENO);
  if (setup.stderrFd >= 0) dup2(setup.stderrFd, STDERR_FILENO);
  if (setup.failWrite > 3) close_range(3, static_cast<unsigned>(setup.failWrite - 1), 0);
  close_range(static_cast<unsigned>(setup.failWrite + 1), ~0U, 0);
  for (size_t i = 0; i < setup.closedCount; ++i) close(setup.closedFds[i]);

  execve(setup.argv[0], setup.argv, setup.envp);
  ChildFail(setup, 2);
}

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

// The job-control shell: runs the program as its foreground job in a process
// group of its own, waits for it, and hands its wait status to the harness.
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
  if (job < 0) ChildFail(setup, 3);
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

std::string NameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string name = NameOf(*entry);
    if (name == "COLUMNS" || name == "LINES") continue;
    bool changed = std::any_of(changes.begin(), changes.end(),
                               [&](const std::string& c) { return NameOf(c) == name; });
    if (!changed) env.emplace_back(*entry);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// An unlinked-on-exit capture file for the child's stdout or stderr.
struct CaptureFile {
  std::string path;
  int fd = -1;

  bool Create(std::string& error) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    pattern += "/tolva-e2e-out-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
      error = Errno("cannot create " + pattern);
      return false;
    }
    path = buffer.data();
    return true;
  }
  std::string TakeContent() {
    if (fd < 0) return {};
    CloseFd(fd);
    std::string content = ReadFileBytes(path);
    unlink(path.c_str());
    return content;
  }
  ~CaptureFile() {
    if (fd >= 0) {
      CloseFd(fd);
      unlink(path.c_str());
    }
  }
};

// Writes without letting a vanished reader raise SIGPIPE in the test process.
ssize_t WriteWithoutSigpipe(int fd, const char* bytes, size_t length) {
  sigset_t pipeSet, old;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  sigset_t pendingBefore;
  sigpending(&pendingBefore);
  ssize_t n = write(fd, bytes, length);
  int saved = errno;
  if (n < 0 && saved == EPIPE && !sigismember(&pendingBefore, SIGPIPE)) {
    timespec zero{0, 0};
    sigtimedwait(&pipeSet, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return n;
}

int MillisUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  auto ms = std::chrono::duration_cast<milliseconds>(when - now).count() + 1;
  return static_cast<int>(std::min<long long>(ms, kTick.count()));
}

class Runner {
 public:
  Runner(const RunOptions& options, RunResult& result)
      : options_(options),
        result_(result),
        terminal_(options.rows, options.columns),
        deadline_(Clock::now() + milliseconds(options.timeoutMs)) {}

  ~Runner() {
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(goWrite_);
    CloseFd(failRead_);
    CloseFd(fileFd_);
    CloseFd(jobRead_);
    CloseFd(jobWrite_);
    CloseFd(commandRead_);
    CloseFd(commandWrite_);
    CloseFd(brokenPipe_);
  }

  void Run() {
    if (!Start()) {
      Finish();
      return;
    }
    Loop();
    Finish();
  }

 private:
  void Problem(const std::string& message) {
    if (!result_.error.empty()) result_.error += "; ";
    result_.error += message;
  }

  // Opens the terminal, forks the child and lets it exec once the terminal
  // is in its starting state. False if the program could not be started.
  bool Start() {
    if (options_.argv.empty()) {
      Problem("no program given");
      ADD_FAILURE() << result_.error;
      return false;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.columns);
    // No termios given: the kernel's defaults for a new terminal, the same
    // whatever terminal (if any) the tests run on.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      Problem(Errno("openpty"));
      ADD_FAILURE() << result_.error;
      return false;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(master_, &result_.termiosBefore);

    int go[2], fail[2];
    if (pipe2(go, O_CLOEXEC) != 0) {
      Problem(Errno("pipe"));
      ADD_FAILURE() << result_.error;
      return false;
    }
    goWrite_ = go[1];
    int goRead = go[0];
    if (pipe2(fail, O_CLOEXEC) != 0) {
      Problem(Errno("pipe"));
      ADD_FAILURE() << result_.error;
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
      Problem(captureError);
      ADD_FAILURE() << result_.error;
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
    setup.stdoutFd = options_.stdoutToClosedPipe ? brokenPipe_ : stdout_.fd;
    setup.stderrFd = stderr_.fd;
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
    CloseFd(failWrite);
    CloseFd(brokenPipe_);
    CloseFd(jobWrite_);
    CloseFd(commandRead_);
    programPid_ = pid_;
    if (pid_ < 0) {
      Problem(Errno("fork"));
      ADD_FAILURE() << result_.error;
      return false;
    }

    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!options_.typeAhead.empty()) QueueTypeAhead();
    CloseFd(slave_);  // from now on only the child holds the terminal open

    char goByte = 'g';
    if (write(goWrite_, &goByte, 1) != 1) Problem(Errno("cannot start the child"));
    CloseFd(goWrite_);
    if (options_.asJob) ReadJobPid();
    return true;
  }

  bool MakeBrokenPipe(std::string& error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      error = Errno("pipe");
      return false;
    }
    close(ends[0]);
    brokenPipe_ = ends[1];
    return true;
  }

  bool MakeJobPipes(std::string& error) {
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
  void ReadJobPid() {
    pid_t job = -1;
    ssize_t got;
    do {
      got = read(jobRead_, &job, sizeof job);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof job) && job > 0) {
      programPid_ = job;
    } else {
      Problem("the job-control shell did not start the program");
    }
  }

  // Signals for the program go to its process group.
  bool SignalProgram(int signal) {
    if (options_.asJob) return programPid_ != pid_ && kill(-programPid_, signal) == 0;
    return kill(-pid_, signal) == 0 || kill(pid_, signal) == 0;
  }

  // The state letter of /proc/PID/stat, 0 if it cannot be read.
  char ProgramState() const {
    const std::string stat = ReadProcFile("/proc/" + std::to_string(programPid_) + "/stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos || end + 2 >= stat.size()) return 0;
    return stat[end + 2];
  }

  static std::string ReadProcFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[1024];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
  }

  // Puts the type-ahead into the terminal's input queue as it is: the line
  // discipline is made transparent (no echo, no signals, no CR/NL mapping,
  // no line editing) while the keys go in, and the starting modes are put
  // back once they are all queued.
  void QueueTypeAhead() {
    termios quiet = result_.termiosBefore;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    quiet.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON |
                                            IXOFF | PARMRK | INPCK | BRKINT);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    if (tcsetattr(slave_, TCSANOW, &quiet) != 0) {
      Problem(Errno("tcsetattr for type-ahead"));
      return;
    }
    const std::string& keys = options_.typeAhead;
    size_t sent = 0;
    bool queued = false;
    Clock::time_point giveUp = std::min(deadline_, Clock::now() + kTypeAheadWait);
    while (Clock::now() < giveUp) {
      if (sent < keys.size()) {
        ssize_t n = write(master_, keys.data() + sent, keys.size() - sent);
        if (n > 0) sent += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      }
      // The keys travel to the input queue asynchronously; wait until they
      // are all there before the modes change back.
      int waiting = 0;
      if (ioctl(slave_, FIONREAD, &waiting) == 0 &&
          static_cast<size_t>(waiting) >= keys.size()) {
        queued = true;
        break;
      }
      poll(nullptr, 0, 1);
    }
    if (!queued) {
      Problem("type-ahead of " + std::to_string(keys.size()) +
              " bytes did not fit into the terminal's input queue");
      ADD_FAILURE() << result_.error;
    }
    tcsetattr(slave_, TCSANOW, &result_.termiosBefore);
  }

  void Loop() {
    for (;;) {
      Clock::time_point now = Clock::now();
      Reap();
      if (reaped_) {
        if (hup_) break;
        if (now - reapedAt_ >= kLeftoverGrace) {
          // Something the program left behind still holds the terminal.
          kill(-pid_, SIGKILL);
          if (programPid_ != pid_) kill(-programPid_, SIGKILL);
          break;
        }
      } else if (now >= deadline_) {
        TimeOut();
        return;
      }

      Clock::time_point wake = std::min(deadline_, now + kTick);
      if (!reaped_) AdvanceSteps(now, wake);

      pollfd fds[2];
      nfds_t count = 0;
      int masterSlot = -1, failSlot = -1;
      if (!hup_) {
        masterSlot = static_cast<int>(count);
        fds[count++] = pollfd{master_, static_cast<short>(POLLIN | (input_.empty() ? 0 : POLLOUT)), 0};
      }
      if (failRead_ >= 0) {
        failSlot = static_cast<int>(count);
        fds[count++] = pollfd{failRead_, POLLIN, 0};
      }
      int ready = poll(fds, count, MillisUntil(wake, Clock::now()));
      if (ready <= 0) continue;
      if (masterSlot >= 0) {
        short events = fds[masterSlot].revents;
        if (events & (POLLIN | POLLHUP | POLLERR)) ReadMaster((events & POLLHUP) != 0);
        if (!hup_ && (events & POLLOUT)) FlushInput();
      }
      if (failSlot >= 0 && fds[failSlot].revents != 0) ReadChildFailure();
    }
    ReportUnfinishedSteps("the program ended");
  }

  void TimeOut() {
    result_.timedOut = true;
    ReportUnfinishedSteps("timed out");
    if (programPid_ != pid_) kill(-programPid_, SIGKILL);
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    Clock::time_point until = Clock::now() + kKillDrain;
    while (!hup_ && Clock::now() < until) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, MillisUntil(until, Clock::now())) > 0) {
        ReadMaster((fd.revents & POLLHUP) != 0);
      }
    }
    if (!reaped_) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      RecordStatus(status);
    }
  }

  void ReportUnfinishedSteps(const std::string& why) {
    // Output read after the program was reaped still counts for waits.
    while (step_ < options_.steps.size() &&
           options_.steps[step_].kind == Step::Kind::WaitForText &&
           (result_.raw.find(options_.steps[step_].text) != std::string::npos ||
            ScreenText().find(options_.steps[step_].text) != std::string::npos)) {
      ++step_;
      ++result_.stepsCompleted;
    }
    if (step_ < options_.steps.size()) {
      Problem(why + " at step " + std::to_string(step_ + 1) + " of " +
              std::to_string(options_.steps.size()) + ", " +
              Describe(options_.steps[step_]));
    }
  }

  void Reap() {
    if (reaped_ || pid_ <= 0) return;
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      RecordStatus(status);
    } else if (done < 0 && errno != EINTR) {
      Problem(Errno("waitpid"));
      reaped_ = true;
      reapedAt_ = Clock::now();
    }
  }

  void RecordStatus(int status) {
    reaped_ = true;
    reapedAt_ = Clock::now();
    // A job's own status, as the job-control shell reported it before it
    // ended; if it was killed first, its own status stands.
    if (options_.asJob && jobRead_ >= 0) {
      int jobStatus = 0;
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

  void ReadMaster(bool hangup) {
    char buffer[4096];
    // Bounded, so a program that never stops writing cannot hold off the
    // timeout.
    for (int chunk = 0; chunk < 16; ++chunk) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        auto length = static_cast<size_t>(n);
        result_.raw.append(buffer, length);
        terminal_.Feed(buffer, length);
        input_ += terminal_.TakeReplies();
        screenStale_ = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN && !hangup) return;
      // EIO (or EOF): no process has the terminal open any more.
      hup_ = true;
      input_.clear();
      return;
    }
  }

  void FlushInput() {
    while (!input_.empty()) {
      ssize_t n = write(master_, input_.data(), input_.size());
      if (n > 0) {
        input_.erase(0, static_cast<size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        return;
      } else {
        input_.clear();  // nobody reads the terminal any more
        return;
      }
    }
  }

  void ReadChildFailure() {
    ChildFailure failure{};
    ssize_t n = read(failRead_, &failure, sizeof failure);
    if (n < 0 && errno == EINTR) return;
    CloseFd(failRead_);
    if (n != static_cast<ssize_t>(sizeof failure)) return;  // exec succeeded
    if (failure.stage == 1) {
      Problem("cannot change to directory " + options_.cwd + ": " +
              std::strerror(failure.error));
    } else {
      Problem("cannot run " + options_.argv[0] + ": " + std::strerror(failure.error));
    }
    ADD_FAILURE() << result_.error;
  }

  const std::string& ScreenText() {
    if (screenStale_) {
      screenText_ = terminal_.Text();
      screenStale_ = false;
    }
    return screenText_;
  }

  // Carries out steps until one has to wait; `wake` is lowered to when the
  // waiting step wants to be looked at again.
  void AdvanceSteps(Clock::time_point now, Clock::time_point& wake) {
    while (step_ < options_.steps.size()) {
      const Step& step = options_.steps[step_];
      bool done = false;
      switch (step.kind) {
        case Step::Kind::WaitForText:
          done = result_.raw.find(step.text) != std::string::npos ||
                 ScreenText().find(step.text) != std::string::npos;
          break;
        case Step::Kind::Sleep:
          if (!stepStarted_) sleepUntil_ = now + milliseconds(step.millis);
          done = now >= sleepUntil_;
          if (!done) wake = std::min(wake, sleepUntil_);
          break;
        case Step::Kind::Signal:
          if (!SignalProgram(step.signal)) Problem(Errno("kill"));
          done = true;
          break;
        case Step::Kind::WaitForState:
          done = ProgramState() == step.state;
          // A stopped job counts once its shell has taken the terminal back.
          if (done && step.state == 'T' && options_.asJob) done = tcgetpgrp(master_) != programPid_;
          if (!done) wake = std::min(wake, now + kRetry);
          break;
        case Step::Kind::ReadModes: {
          termios modes{};
          if (tcgetattr(master_, &modes) != 0) Problem(Errno("tcgetattr"));
          result_.termiosSeen.push_back(modes);
          done = true;
          break;
        }
        case Step::Kind::Do:
          if (step.action) step.action(programPid_);
          done = true;
          break;
        case Step::Kind::Foreground:
        case Step::Kind::Background: {
          const char how = step.kind == Step::Kind::Foreground ? 'f' : 'b';
          if (commandWrite_ < 0 || write(commandWrite_, &how, 1) != 1) {
            Problem("a job can be continued only with RunOptions::asJob");
          }
          done = true;
          break;
        }
        case Step::Kind::Type:
          if (!stepStarted_) {
            input_ += step.text;
            FlushInput();
          }
          done = input_.empty();
          break;
        case Step::Kind::WriteFile:
          done = ProgressWriteFile(step, now, wake);
          break;
      }
      stepStarted_ = true;
      if (!done) return;
      stepStarted_ = false;
      ++step_;
      ++result_.stepsCompleted;
    }
  }

  // One go at a WriteFile step; true once it is finished (or failed).
  bool ProgressWriteFile(const Step& step, Clock::time_point now, Clock::time_point& wake) {
    if (!stepStarted_) {
      struct stat st {};
      fileIsFifo_ = stat(step.path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
      fileDone_ = 0;
    }
    if (fileFd_ < 0) {
      if (fileIsFifo_) {
        // Opening a pipe's writing end without blocking fails until the
        // program has opened (or is opening) it for reading.
        fileFd_ = open(step.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fileFd_ < 0) {
          if (errno == ENXIO || errno == EINTR) {
            wake = std::min(wake, now + kRetry);
            return false;
          }
          Problem(Errno("cannot open " + step.path));
          return true;
        }
      } else {
        fileFd_ = open(step.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fileFd_ < 0) {
          Problem(Errno("cannot open " + step.path));
          return true;
        }
      }
    }
    while (fileDone_ < step.text.size()) {
      ssize_t n = WriteWithoutSigpipe(fileFd_, step.text.data() + fileDone_,
                                      step.text.size() - fileDone_);
      if (n > 0) {
        fileDone_ += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        wake = std::min(wake, now + kRetry);
        return false;
      } else {
        Problem(Errno("cannot write " + step.path));
        break;
      }
    }
    CloseFd(fileFd_);
    return true;
  }

  void Finish() {
    if (master_ >= 0) tcgetattr(master_, &result_.termiosAfter);
    CloseFd(master_);
    result_.bells = terminal_.Bells();
    terminal_.CursorPosition(result_.cursorRow, result_.cursorCol);
    result_.screen = terminal_.Cells();
    result_.stdoutText = stdout_.TakeContent();
    result_.stderrText = stderr_.TakeContent();
  }

  const RunOptions& options_;
  RunResult& result_;
  VirtualTerminal terminal_;
  Clock::time_point deadline_;

  int master_ = -1;
  int slave_ = -1;
  int goWrite_ = -1;
  int failRead_ = -1;
  pid_t pid_ = -1;
  pid_t programPid_ = -1;  // the program itself: pid_, or the job of the job-control shell
  int jobRead_ = -1, jobWrite_ = -1;
  int commandRead_ = -1, commandWrite_ = -1;
  int brokenPipe_ = -1;  // the writing end of the pipe for stdoutToClosedPipe
  CaptureFile stdout_, stderr_;

  bool reaped_ = false;
  Clock::time_point reapedAt_{};
  bool hup_ = false;
  std::string input_;  // waiting to be written to the terminal as keys
  std::string screenText_;
  bool screenStale_ = true;

  size_t step_ = 0;
  bool stepStarted_ = false;
  Clock::time_point sleepUntil_{};
  int fileFd_ = -1;
  bool fileIsFifo_ = false;
  size_t fileDone_ = 0;
};

}  // namespace

RunResult RunInPty(const RunOptions& options) {
  RunResult result;
  Runner runner(options, result);
  runner.Run();
  return result;
}

}  // namespace e2e
