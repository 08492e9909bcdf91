/*
 * Forks the node's child, turns it into the Tolva run and waits for it in the parent. A pipe made
 * before the fork carries the login word back, and each side closes the end it does not use. While
 * waiting, the parent passes stops on; afterwards it takes the exit status first and the word only
 * when that status is 0.
 */
#include "node/tolva_child.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/descriptor.h"
#include "files/file_calls.h"
#include "node/node_context.h"
#include "node/node_log.h"
#include "process/child_process.h"
#include "process/given_state.h"
#include "process/run_program.h"
#include "run/process_setup.h"
#include "run/tolva_run.h"

namespace {

constexpr long kMostLoginWordBytes = 255;

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

[[noreturn]] void BecomeTolva(int loginWord) {
  const NodeEnvironment& environment = node.environment;
  const bool ownTerminal = environment.terminal == kOwnTerminal;
  // Comes before TakeTerminalIfFree, which can gain a controlling terminal only for a session
  // leader that has none.
  if (!ownTerminal) StartOwnSession();
  if (!PointStandardDescriptors(node.consoleLog.IsOpen() ? node.consoleLog.Get() : -1)) {
    // No console log: the run's text is dropped.
    Descriptor nothing(OpenRetrying("/dev/null", O_RDWR | O_CLOEXEC, 0));
    PointStandardDescriptors(nothing.Get());
  }
  if (node.terminalUsable && !TakeTerminalIfFree(environment.terminal.c_str())) {
    Say("TOLVA_TERMINAL " + environment.terminal +
        " is the terminal of another session, or cannot be opened; the run goes here");
  }
  // The interrupt and quit keys act on the run as on one started by hand.
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  // A stop that reached the child while blocked can be delivered here, which is why the default
  // actions are set first.
  RestoreGivenState(node.given);
  if (environment.tolva.empty()) {
    SecureProcess();
    RunTolva(environment.config.c_str(), loginWord, node.settingsRead);
  }
  // The pipe was made close-on-exec; without clearing that, the program would find the descriptor
  // named in TOLVA_LOGIN_FD closed.
  fcntl(loginWord, F_SETFD, 0);
  setenv("TOLVA_LOGIN_FD", std::to_string(loginWord).c_str(), 1);
  char* arguments[] = {const_cast<char*>(environment.tolva.c_str()), const_cast<char*>(environment.config.c_str()),
                       nullptr};
  RunProgram(arguments);
  // Kept at once, as the calls made by Say may change errno.
  const int failure = errno;
  Say("cannot run TOLVA " + environment.tolva + " (" + std::strerror(failure) + ")");
  // Ends without the exit handlers and buffered output that the child copied from the node.
  _exit(StatusOfUnrunnable(failure));
}

std::string ReadLoginWord(int fd) {
  // One byte more than the limit, so that a word of 256 bytes shows as too long instead of being
  // cut to 255. A bare "-j" is refused as well.
  char word[kMostLoginWordBytes + 1];
  const long got = ReadRetrying(fd, word, sizeof word);
  // A word that is longer, or holds a NUL, is none that the run wrote.
  if (got <= 2 || got > kMostLoginWordBytes || std::memchr(word, '\0', static_cast<std::size_t>(got)) != nullptr ||
      std::strncmp(word, "-j", 2) != 0) {
    return "";
  }
  return std::string(word, static_cast<std::size_t>(got));
}

}  // namespace

void RunTolvaChild() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    Say(std::string("cannot run Tolva (") + std::strerror(errno) + ")");
    node.tolvaStatus = 126;
    return;
  }
  Descriptor wordIn(ends[0]), wordOut(ends[1]);
  const pid_t child = StartChildProcess();
  if (child < 0) {
    Say(std::string("cannot run Tolva (") + std::strerror(errno) + ")");
    node.tolvaStatus = 126;
    return;
  }
  if (child == 0) {
    wordIn = Descriptor();
    BecomeTolva(wordOut.Release());
  }
  // Once the parent's copy is closed, only the run's side can keep the pipe open for writing.
  wordOut = Descriptor();
  int status = 0;
  int stop = 0;
  while (!AwaitChildOrStop(node.given, child, status, stop)) {
    // The first stop is the one remembered; later ones are still passed on, and the wait goes on
    // until the child has ended.
    if (node.stop == 0) node.stop = stop;
    if (PassSignal(child, stop)) Say(std::string(SignalName(stop)) + " passed on to Tolva");
  }
  node.tolvaStatus = ShellStatus(status);
  // The word is written before the run ends, and is short: it is all there.
  fcntl(wordIn.Get(), F_SETFL, O_NONBLOCK);
  // Being non-blocking, the read returns at once even if a process left by the run still holds the
  // write end and no word came.
  if (node.tolvaStatus == 0) node.loginWord = ReadLoginWord(wordIn.Get());
}
