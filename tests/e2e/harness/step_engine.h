// Carries out a run's steps in order, each as far as it can go without
// waiting, while the run's loop goes on reading the terminal.
#pragma once

#include <cstddef>

#include "harness/program.h"
#include "harness/pty_run.h"
#include "harness/run_support.h"
#include "harness/terminal_link.h"

namespace e2e {

// What a step acts on, and where a step in progress keeps its state between
// goes.
struct StepContext {
  const RunOptions& options;
  RunResult& result;
  Program& program;
  TerminalLink& terminal;
  bool started = false;  // the step had a go before
  Clock::time_point sleepUntil{};
  int fileFd = -1;
  bool fileIsFifo = false;
  size_t fileDone = 0;
};

class StepEngine {
 public:
  StepEngine(const RunOptions& options, RunResult& result, Program& program, TerminalLink& terminal)
      : context_{options, result, program, terminal} {}
  ~StepEngine();
  StepEngine(const StepEngine&) = delete;
  StepEngine& operator=(const StepEngine&) = delete;

  // Carries out steps until one has to wait; `wake` is lowered to when the
  // waiting step wants to be looked at again.
  void Advance(Clock::time_point now, Clock::time_point& wake);
  // Records the step the run ended at, if any was left, saying `why`.
  void ReportUnfinished(const std::string& why);

 private:
  StepContext context_;
  size_t step_ = 0;
};

}  // namespace e2e
