// The step engine. Each kind of step has one row in kKinds: its name in
// messages, what of it a message shows, and the function that gives it a go.
// A new kind of step needs its value in Step::Kind and its constructor
// (pty_run.h, steps.cpp), and here its row and its function.
#include "harness/step_engine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "harness/printable.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// Retry interval while a named pipe has no reader yet or is full, or the
// program is not yet in the state awaited.
constexpr milliseconds kRetry{2};

// One go at a step: true once it is finished (or failed). `wake` is lowered
// to when an unfinished step wants its next go.
using Go = bool (*)(StepContext& context, const Step& step, Clock::time_point now, Clock::time_point& wake);

// What of a step its description shows.
enum class Shown { Nothing, Text, Path, Millis, Signal, State, Action };

struct StepKind {
  Step::Kind kind = Step::Kind::Sleep;
  const char* name = nullptr;
  Shown shown = Shown::Nothing;
  Go go = nullptr;
};

bool AwaitText(StepContext& context, const Step& step, Clock::time_point, Clock::time_point&) {
  return context.terminal.HasShown(step.text);
}

bool Sleep(StepContext& context, const Step& step, Clock::time_point now, Clock::time_point& wake) {
  if (!context.started) context.sleepUntil = now + milliseconds(step.millis);
  const bool done = now >= context.sleepUntil;
  if (!done) wake = std::min(wake, context.sleepUntil);
  return done;
}

bool Signal(StepContext& context, const Step& step, Clock::time_point, Clock::time_point&) {
  if (!context.program.Signal(step.signal)) AddProblem(context.result, Errno("kill"));
  return true;
}

bool AwaitState(StepContext& context, const Step& step, Clock::time_point now, Clock::time_point& wake) {
  bool done = context.program.State() == step.state;
  // A stopped job counts once its shell has taken the terminal back.
  if (done && step.state == 'T' && context.options.asJob) {
    done = tcgetpgrp(context.terminal.Master()) != context.program.Pid();
  }
  if (!done) wake = std::min(wake, now + kRetry);
  return done;
}

bool ReadModes(StepContext& context, const Step&, Clock::time_point, Clock::time_point&) {
  termios modes{};
  if (tcgetattr(context.terminal.Master(), &modes) != 0) AddProblem(context.result, Errno("tcgetattr"));
  context.result.termiosSeen.push_back(modes);
  return true;
}

bool DoAction(StepContext& context, const Step& step, Clock::time_point, Clock::time_point&) {
  if (step.action) step.action(context.program.Pid());
  return true;
}

bool ContinueJob(StepContext& context, const Step& step, Clock::time_point, Clock::time_point&) {
  if (!context.program.ContinueJob(step.kind == Step::Kind::Foreground ? 'f' : 'b')) {
    AddProblem(context.result, "a job can be continued only with RunOptions::asJob");
  }
  return true;
}

bool Type(StepContext& context, const Step& step, Clock::time_point, Clock::time_point&) {
  if (!context.started) context.terminal.SendKeys(step.text);
  return !context.terminal.KeysWaiting();
}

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

bool WriteFile(StepContext& context, const Step& step, Clock::time_point now, Clock::time_point& wake) {
  if (!context.started) {
    struct stat st {};
    context.fileIsFifo = stat(step.path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    context.fileDone = 0;
  }
  if (context.fileFd < 0) {
    if (context.fileIsFifo) {
      // Opening a pipe's writing end without blocking fails until the
      // program has opened (or is opening) it for reading.
      context.fileFd = open(step.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (context.fileFd < 0) {
        if (errno == ENXIO || errno == EINTR) {
          wake = std::min(wake, now + kRetry);
          return false;
        }
        AddProblem(context.result, Errno("cannot open " + step.path));
        return true;
      }
    } else {
      context.fileFd = open(step.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (context.fileFd < 0) {
        AddProblem(context.result, Errno("cannot open " + step.path));
        return true;
      }
    }
  }
  while (context.fileDone < step.text.size()) {
    ssize_t n =
        WriteWithoutSigpipe(context.fileFd, step.text.data() + context.fileDone, step.text.size() - context.fileDone);
    if (n > 0) {
      context.fileDone += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      wake = std::min(wake, now + kRetry);
      return false;
    } else {
      AddProblem(context.result, Errno("cannot write " + step.path));
      break;
    }
  }
  CloseFd(context.fileFd);
  return true;
}

// Every kind of step, in the order of Step::Kind.
constexpr StepKind kKinds[] = {
    {Step::Kind::WaitForText, "WaitFor", Shown::Text, AwaitText},
    {Step::Kind::Sleep, "SleepMs", Shown::Millis, Sleep},
    {Step::Kind::Signal, "SendSignal", Shown::Signal, Signal},
    {Step::Kind::WriteFile, "WriteTo", Shown::Path, WriteFile},
    {Step::Kind::Type, "TypeKeys", Shown::Text, Type},
    {Step::Kind::WaitForState, "WaitForState", Shown::State, AwaitState},
    {Step::Kind::ReadModes, "ReadModes", Shown::Nothing, ReadModes},
    {Step::Kind::Do, "Do", Shown::Action, DoAction},
    {Step::Kind::Foreground, "ContinueInForeground", Shown::Nothing, ContinueJob},
    {Step::Kind::Background, "ContinueInBackground", Shown::Nothing, ContinueJob},
};

constexpr bool InKindOrder() {
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(InKindOrder(), "kKinds lists the kinds of step in the order of Step::Kind");

// A kind missing from the table is never finished and is shown as "?".
StepKind KindOf(Step::Kind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < std::size(kKinds) ? kKinds[index] : StepKind{};
}

std::string Describe(const Step& step) {
  const StepKind kind = KindOf(step.kind);
  if (kind.name == nullptr) return "?";
  std::string text = kind.name;
  text += '(';
  switch (kind.shown) {
    case Shown::Nothing:
      break;
    case Shown::Text:
      text.append("\"").append(Printable(step.text, 80)).append("\"");
      break;
    case Shown::Path:
      text.append("\"").append(step.path).append("\"");
      break;
    case Shown::Millis:
      text += std::to_string(step.millis);
      break;
    case Shown::Signal:
      text += std::to_string(step.signal);
      break;
    case Shown::State:
      text.append("'").append(1, step.state).append("'");
      break;
    case Shown::Action:
      text += "...";
      break;
  }
  return text + ')';
}

}  // namespace

StepEngine::~StepEngine() { CloseFd(context_.fileFd); }

void StepEngine::Advance(Clock::time_point now, Clock::time_point& wake) {
  const std::vector<Step>& steps = context_.options.steps;
  while (step_ < steps.size()) {
    const Step& step = steps[step_];
    const Go go = KindOf(step.kind).go;
    const bool done = go != nullptr && go(context_, step, now, wake);
    context_.started = true;
    if (!done) return;
    context_.started = false;
    ++step_;
    ++context_.result.stepsCompleted;
  }
}

void StepEngine::ReportUnfinished(const std::string& why) {
  const std::vector<Step>& steps = context_.options.steps;
  // Output read after the program was reaped still counts for waits.
  while (step_ < steps.size() && steps[step_].kind == Step::Kind::WaitForText &&
         context_.terminal.HasShown(steps[step_].text)) {
    ++step_;
    ++context_.result.stepsCompleted;
  }
  if (step_ < steps.size()) {
    AddProblem(context_.result, why + " at step " + std::to_string(step_ + 1) + " of " + std::to_string(steps.size()) +
                                    ", " + Describe(steps[step_]));
  }
}

}  // namespace e2e
