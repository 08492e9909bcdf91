#include "call/tolva_child.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "call/node_context.h"
#include "call/node_log.h"
#include "process/call_stops.h"
#include "process/child_process.h"
#include "process/given_state.h"
#include "process/run_program.h"
#include "run/process_setup.h"
#include "run/tolva_run.h"

namespace {

constexpr long kMostLoginWordBytes = 255;
// After a stop is passed on, the time the run has to end before it is
// killed: the caller is gone, and the next call waits for the line.
constexpr int kSecondsAfterStop = 5;

[[noreturn]] void BecomeTolva(int loginWord, const TolvaUser& user, bool terminalUsable) {
  const NodeEnvironment& environment = node.environment;
  if (!TakeTolvaUser(user)) _exit(126);
  // Off the caller's line: a session of its own where it is to take the
  // terminal TOLVA_TERMINAL names, a process group without a terminal
  // otherwise; on the node's own terminal for a try by hand.
  if (terminalUsable) {
    StartOwnSession();
  } else if (environment.terminal != kOwnTerminal && !LeaveControllingTerminal()) {
    Say(std::string("cannot take Tolva's run off the caller's line (") + std::strerror(errno) + ")");
    Say("Tolva is not run; the BBS starts without auto-login");
    _exit(126);
  }
  if (!PointStandardDescriptors(node.consoleLog.IsOpen() ? node.consoleLog.Get() : -1)) {
    // No console log: the run's text is dropped.
    Descriptor nothing(OpenRetrying("/dev/null", O_RDWR | O_CLOEXEC, 0));
    PointStandardDescriptors(nothing.Get());
  }
  if (terminalUsable && !TakeTerminalIfFree(environment.terminal.c_str())) {
    Say("TOLVA_TERMINAL " + environment.terminal +
        " is the terminal of another session, or cannot be opened; the run goes here");
  }
  GiveChildItsSignals(node.given);
  if (environment.tolva.empty()) {
    SecureProcess();
    RunTolva(environment.config.c_str(), loginWord, node.settingsRead);
  }
  fcntl(loginWord, F_SETFD, 0);
  SetForProgram("TOLVA_LOGIN_FD", std::to_string(loginWord));
  char* arguments[] = {const_cast<char*>(environment.tolva.c_str()), const_cast<char*>(environment.config.c_str()),
                       nullptr};
  RunProgram(arguments);
  const int failure = errno;
  Say("cannot run TOLVA " + environment.tolva + " (" + std::strerror(failure) + ")");
  _exit(StatusOfUnrunnable(failure));
}

std::string ReadLoginWord(int fd) {
  char word[kMostLoginWordBytes + 1];
  const long got = ReadRetrying(fd, word, sizeof word);
  // A word that is longer, or holds a NUL, is none that the run wrote.
  if (got <= 2 || got > kMostLoginWordBytes || std::memchr(word, '\0', static_cast<std::size_t>(got)) != nullptr ||
      std::strncmp(word, "-j", 2) != 0) {
    return "";
  }
  return std::string(word, static_cast<std::size_t>(got));
}

// TOLVA_TIMEOUT's seconds, or the default with a message.
int RunSeconds() {
  int seconds = 0;
  if (!TolvaTimeoutSeconds(node.environment.timeout, seconds)) {
    Say("TOLVA_TIMEOUT must be a whole number of seconds from " + std::to_string(kLeastTolvaTimeout) + " to " +
        std::to_string(kMostTolvaTimeout) + ", not " + node.environment.timeout + "; " + std::to_string(seconds) +
        " is used");
  }
  return seconds;
}

// Waits for the child's end, passing the stops on; kills it when it runs
// longer than TOLVA_TIMEOUT, or has not ended a few seconds after a stop.
void AwaitTolva(pid_t child, int runSeconds, int& status) {
  struct timespec deadline = MomentAfter(runSeconds);
  bool stopDeadline = false;
  int stop = 0;
  for (;;) {
    switch (AwaitChildOrStop(node.given, child, deadline, status, stop)) {
      case ChildWait::Ended:
        return;
      case ChildWait::Stop:
        if (node.stop == 0) {
          node.stop = stop;
          const struct timespec afterStop = MomentAfter(kSecondsAfterStop);
          if (afterStop.tv_sec < deadline.tv_sec) {
            deadline = afterStop;
            stopDeadline = true;
          }
        }
        if (PassSignal(child, stop)) Say(SignalName(stop) + " passed on to Tolva");
        break;
      case ChildWait::TimedOut:
        KillChild(child, status);
        if (stopDeadline) {
          Say("Tolva's run had not ended " + std::to_string(kSecondsAfterStop) + " seconds after " +
              SignalName(node.stop) + "; it is killed");
        } else {
          Say("Tolva's run had not ended after " + std::to_string(runSeconds) +
              (runSeconds == 1 ? " second" : " seconds") +
              " (TOLVA_TIMEOUT); it is killed and the BBS starts without auto-login");
        }
        return;
    }
  }
}

}  // namespace

TolvaRun RunTolvaChild(const TolvaUser& user, bool terminalUsable) {
  const int runSeconds = RunSeconds();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    Say(std::string("cannot run Tolva (") + std::strerror(errno) + ")");
    return {.status = 126, .loginWord = ""};
  }
  Descriptor wordIn(ends[0]), wordOut(ends[1]);
  const pid_t child = StartChildProcess();
  if (child < 0) {
    Say(std::string("cannot run Tolva (") + std::strerror(errno) + ")");
    return {.status = 126, .loginWord = ""};
  }
  if (child == 0) {
    wordIn = Descriptor();
    BecomeTolva(wordOut.Release(), user, terminalUsable);
  }
  wordOut = Descriptor();
  int status = 0;
  AwaitTolva(child, runSeconds, status);
  TolvaRun run{.status = ShellStatus(status), .loginWord = ""};
  // The word is written before the run ends, and is short: it is all there.
  fcntl(wordIn.Get(), F_SETFL, O_NONBLOCK);
  if (run.status == 0) run.loginWord = ReadLoginWord(wordIn.Get());
  return run;
}
