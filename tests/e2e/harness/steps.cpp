// The steps a test gives a run: each constructor fills in one kind of Step.
// What each kind does is in step_engine.cpp.
#include <utility>

#include "harness/pty_run.h"

namespace e2e {
namespace {

using Kind = Step::Kind;

Step StepOf(Kind kind) {
  Step step;
  step.kind = kind;
  return step;
}

// A step of `kind` with one of its fields set.
template <typename Value>
Step StepWith(Kind kind, Value Step::*field, Value value) {
  Step step = StepOf(kind);
  step.*field = std::move(value);
  return step;
}

}  // namespace

Step WaitFor(const std::string& text) { return StepWith(Kind::WaitForText, &Step::text, text); }
Step SleepMs(int millis) { return StepWith(Kind::Sleep, &Step::millis, millis); }
Step SendSignal(int signal) { return StepWith(Kind::Signal, &Step::signal, signal); }
Step TypeKeys(const std::string& keys) { return StepWith(Kind::Type, &Step::text, keys); }
Step WaitUntilBlocked() { return StepWith(Kind::WaitForState, &Step::state, 'S'); }
Step WaitUntilStopped() { return StepWith(Kind::WaitForState, &Step::state, 'T'); }
Step ReadModes() { return StepOf(Kind::ReadModes); }
Step ContinueInForeground() { return StepOf(Kind::Foreground); }
Step ContinueInBackground() { return StepOf(Kind::Background); }

Step WriteTo(const std::string& path, const std::string& data) {
  Step step = StepWith(Kind::WriteFile, &Step::path, path);
  step.text = data;
  return step;
}

Step Do(std::function<void(int pid)> action) { return StepWith(Kind::Do, &Step::action, std::move(action)); }

}  // namespace e2e
