// Runs a program on a pseudo-terminal of its own, the way a user's terminal
// would, and reports what it left on the screen, what it wrote and how it
// ended.
//
//   e2e::RunOptions options;
//   options.argv = {TOLVA_BINARY, "tolva.cfg"};
//   options.cwd = dir.Path();
//   options.steps = {e2e::WaitFor("Press a key"), e2e::TypeKeys("\r")};
//   e2e::RunResult result = e2e::RunInPty(options);
//   EXPECT_EQ(result.exitCode, 0) << result.Dump();
#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/temp_dir.h"
#include "harness/virtual_terminal.h"

namespace e2e {

// Something done to the running program. Steps run one after the other.
struct Step {
  enum class Kind { WaitForText, Sleep, Signal, WriteFile, Type, WaitForState, ReadModes, Do, Foreground, Background };
  Kind kind = Kind::Sleep;
  // WaitForText: UTF-8 text awaited on the rendered screen (within a row) or
  // anywhere in the raw output. Type: bytes sent to the program as typed
  // keys. WriteFile: the data to write.
  std::string text;
  // WriteFile: an existing named pipe is opened for writing as soon as the
  // program has it open for reading; any other path is created or truncated.
  // The file is closed after the data is written.
  std::string path;
  int signal = 0;  // Signal: sent to the program's process group
  int millis = 0;  // Sleep
  // WaitForState: the state letter of /proc/PID/stat awaited for the program
  // ('S' asleep in a system call, 'T' stopped).
  char state = 0;
  std::function<void(int)> action;  // Do
};

Step WaitFor(const std::string& text);
Step SleepMs(int millis);
Step SendSignal(int signal);
Step WriteTo(const std::string& path, const std::string& data);
Step TypeKeys(const std::string& keys);
// Waits until the program sleeps in a system call (a blocking open, read or
// write), so that what follows finds it waiting there.
Step WaitUntilBlocked();
// Waits until the program is stopped (SIGTSTP, SIGSTOP...) and, for a job,
// until its shell has taken the terminal.
Step WaitUntilStopped();
// Records the terminal's modes at this point in RunResult::termiosSeen.
Step ReadModes();
// Runs `action` in the test process with the program's pid, for instance to
// let a waiting file go on or to look at the program in /proc.
Step Do(std::function<void(int pid)> action);
// For a program run as a job (RunOptions::asJob) that is stopped: continues it
// in the terminal's foreground, as a shell's `fg` does, or in its background
// with the terminal kept by the shell, as `bg` does.
Step ContinueInForeground();
Step ContinueInBackground();

struct RunOptions {
  // argv[0] is the path of the program (no PATH search).
  std::vector<std::string> argv;
  int columns = 80;
  int rows = 25;
  std::string cwd;  // "" = the test's working directory
  // Environment changes: "NAME=value" sets, "NAME" removes. COLUMNS and LINES
  // are always removed, so the window size comes from the terminal only.
  std::vector<std::string> env;
  // Keys typed before the program starts. They wait, unechoed and exactly as
  // given (no ^C signal, no CR to NL), in the terminal's input queue.
  std::string typeAhead;
  std::vector<Step> steps;
  // The program's process group is killed with SIGKILL when this runs out,
  // whether the steps are done or not.
  int timeoutMs = 10000;
  // Capture the program's stdout / stderr in RunResult instead of the
  // terminal. Whatever the program writes to /dev/tty still reaches the
  // terminal.
  bool stdoutToFile = false;
  bool stderrToFile = false;
  // Standard output is a pipe whose reading end is closed before the program
  // starts: every write to it fails with EPIPE (and raises SIGPIPE).
  bool stdoutToClosedPipe = false;
  // Descriptors among 0, 1 and 2 that are closed when the program starts.
  std::vector<int> closedFds;
  // false: the program gets a session of its own without a controlling
  // terminal (as under cron); its descriptors still lead to the terminal
  // unless redirected or closed, so what it writes there is still seen.
  bool controllingTerminal = true;
  // The program runs as the foreground job of a small job-control shell in
  // the terminal's session, which waits for it and takes the terminal while it
  // is stopped. Its process group is then not orphaned, so SIGTSTP, SIGTTIN
  // and SIGTTOU stop it as under a login shell. Signals go to the program's
  // own process group; a SIGCONT sent as a signal continues it in the
  // background.
  bool asJob = false;
};

struct RunResult {
  int exitCode = -1;  // exit status, -1 if killed by a signal
  int termSignal = 0;
  bool timedOut = false;
  int stepsCompleted = 0;  // steps carried out before the program ended
  // What went wrong around the program: it could not be started, a step was
  // still unfinished when it ended or timed out, a WriteFile failed. "" if
  // nothing.
  std::string error;
  std::string raw;  // every byte the program wrote to the terminal
  int bells = 0;
  int cursorRow = 0, cursorCol = 0;       // 0-based, after the run
  std::vector<std::vector<Cell>> screen;  // [row][column]
  // Terminal modes before the program started and after it ended.
  termios termiosBefore{}, termiosAfter{};
  std::vector<termios> termiosSeen;  // one for each ReadModes step carried out
  std::string stdoutText;            // only with stdoutToFile
  std::string stderrText;            // only with stderrToFile

  std::string RowText(int row) const;          // UTF-8, trailing blanks trimmed
  std::string ScreenText() const;              // rows joined by '\n', trailing empty rows trimmed
  int FindRow(const std::string& text) const;  // first row containing text, -1 if none
  const Cell& At(int row, int column) const;
  // Everything above in readable form, for failure messages.
  std::string Dump() const;
};

RunResult RunInPty(const RunOptions& options);

}  // namespace e2e
