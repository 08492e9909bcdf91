// The steps a test gives a run: each constructor fills in one kind of Step.
// What each kind does is in step_engine.cpp.
#include <utility>

#include "harness/pty_run.h"

namespace e2e {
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

Step WaitFor(const std::string& text) {
  Step step = StepOf(Step::Kind::WaitForText);
  step.text = text;
  return step;
}

Step SleepMs(int millis) {
  Step step = StepOf(Step::Kind::Sleep);
  step.millis = millis;
  return step;
}

Step SendSignal(int signal) {
  Step step = StepOf(Step::Kind::Signal);
  step.signal = signal;
  return step;
}

Step WriteTo(const std::string& path, const std::string& data) {
  Step step = StepOf(Step::Kind::WriteFile);
  step.path = path;
  step.text = data;
  return step;
}

Step TypeKeys(const std::string& keys) {
  Step step = StepOf(Step::Kind::Type);
  step.text = keys;
  return step;
}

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

}  // namespace e2e
