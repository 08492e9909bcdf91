// Checks of the pseudo-terminal harness itself, with /bin/sh standing in for
// the program.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/pty_run.h"

namespace {

using e2e::RunOptions;
using e2e::RunResult;

// Arguments appended to argv after this become $0, $1 and so on of the script.
RunOptions Shell(const std::string& script) {
  RunOptions options;
  options.argv = {"/bin/sh", "-c", script};
  options.timeoutMs = 5000;
  return options;
}

// The shell prints `bytes` unchanged (passed as an argument, not a format).
RunResult Print(const std::string& bytes) {
  RunOptions options = Shell("printf '%s' \"$1\"");
  // Fills $0, so that the bytes pushed next become the script's $1.
  options.argv.push_back("sh");
  options.argv.push_back(bytes);
  return e2e::RunInPty(options);
}

// The first row of a run that must exit 0.
std::string FirstRowOf(const RunOptions& options) {
  const RunResult r = e2e::RunInPty(options);
  // EXPECT rather than ASSERT: the function returns a value, so it can't stop early, and the
  // caller still compares the row.
  EXPECT_EQ(r.exitCode, 0) << r.Dump();
  return r.RowText(0);
}

struct CellCase {
  const char* what;
  std::string bytes;
  int column;
  std::u32string chars;
  int fg;
  int bg;
  bool blink;
};

// Each case prints its bytes from the top left corner and looks at one cell of row 0. In the
// first, SGR 94 is ANSI 12 and so PC 9, and SGR 41 is ANSI 1 and so PC 4. Bold with SGR 33 has to
// stay 6, where brightening would give 14. The wide glyph covers columns 0 and 1, which puts the
// "!" in column 2. For the blank cell, the cursor skips from column 2 to 6 without writing, so
// column 5 was never touched.
TEST(PtyHarness, RendersCellsWithPcColours) {
  const std::vector<CellCase> cases = {
      {"bright fg on bg", "\033[94;41mX", 0, U"X", 9, 4, false},
      {"default colours", "\033[94;41m\033[0mX", 0, U"X", -1, -1, false},
      {"default fg kept with bg", "\033[46mY", 0, U"Y", -1, 3, false},
      {"bold does not brighten", "\033[1;33mB", 0, U"B", 6, -1, false},
      {"blink", "\033[5;97;40mZ", 0, U"Z", 15, 0, true},
      {"box glyph", "\033[37m\xE2\x94\x8C", 0, U"\u250C", 7, -1, false},
      {"right half of a wide glyph", "\xE5\xAD\x97!", 1, U"", -1, -1, false},
      {"after a wide glyph", "\xE5\xAD\x97!", 2, U"!", -1, -1, false},
      {"blank cell", "ab\033[4C", 5, U" ", -1, -1, false},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = Print(c.bytes);
    ASSERT_EQ(r.exitCode, 0) << r.Dump();
    const e2e::Cell& cell = r.At(0, c.column);
    EXPECT_EQ(cell.chars, c.chars);
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.blink, c.blink);
  }
}

TEST(PtyHarness, MapsEveryAnsiColourToItsPcNumber) {
  struct Range {
    int firstSgr;
    bool background;
    std::vector<int> pc;  // PC colour expected for SGR firstSgr+0 .. +7
  };
  const std::vector<Range> ranges = {
      {30, false, {0, 4, 2, 6, 1, 5, 3, 7}},
      {90, false, {8, 12, 10, 14, 9, 13, 11, 15}},
      {40, true, {0, 4, 2, 6, 1, 5, 3, 7}},
      {100, true, {8, 12, 10, 14, 9, 13, 11, 15}},
  };
  for (const Range& range : ranges) {
    SCOPED_TRACE("SGR " + std::to_string(range.firstSgr));
    std::string bytes;
    // Puts one "#" in each column, so column i carries the colour of SGR firstSgr + i.
    for (int i = 0; i < 8; ++i) bytes += "\033[" + std::to_string(range.firstSgr + i) + "m#";
    RunResult r = Print(bytes);
    // Confirms that the eight glyphs stand in columns 0 to 7 before the loop below reads colours
    // by column.
    ASSERT_EQ(r.RowText(0), "########") << r.Dump();
    for (int i = 0; i < 8; ++i) {
      const e2e::Cell& cell = r.At(0, i);
      EXPECT_EQ(range.background ? cell.bg : cell.fg, range.pc[static_cast<size_t>(i)]) << "column " << i;
      // The ground that was not set has to keep the terminal's default; a mix-up of foreground and
      // background would show here.
      EXPECT_EQ(range.background ? cell.fg : cell.bg, -1) << "column " << i;
    }
  }
}

TEST(PtyHarness, ReportsTextCursorBellsAndExitCode) {
  RunResult r = e2e::RunInPty(Shell("printf 'hello  \\r\\n\\r\\n  world\\a\\a'; exit 7"));
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(r.termSignal, 0);
  EXPECT_FALSE(r.timedOut);
  // The two blanks printed after "hello" are trimmed, whereas the leading ones of "  world" stay.
  EXPECT_EQ(r.RowText(0), "hello");
  EXPECT_EQ(r.RowText(2), "  world");
  EXPECT_EQ(r.ScreenText(), "hello\n\n  world");
  EXPECT_EQ(r.FindRow("world"), 2);
  EXPECT_EQ(r.FindRow("absent"), -1);
  EXPECT_EQ(r.bells, 2);
  EXPECT_EQ(r.cursorRow, 2);
  // Two blanks and five letters leave the cursor in column 7; the bells do not move it.
  EXPECT_EQ(r.cursorCol, 7);
  EXPECT_NE(r.raw.find("world\a\a"), std::string::npos);
  EXPECT_EQ(r.error, "");
}

TEST(PtyHarness, ReportsDeathBySignal) {
  // $$ is the shell itself, so the harness's direct child dies of the signal and there is no exit
  // code to report, hence -1.
  RunResult r = e2e::RunInPty(Shell("kill -TERM $$"));
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.termSignal, SIGTERM);
  EXPECT_FALSE(r.timedOut);
}

TEST(PtyHarness, ChildSeesWindowSizeDirectoryAndEnvironment) {
  e2e::TempDir dir;
  // A COLUMNS inherited from the test's own shell must not reach the program.
  setenv("COLUMNS", "132", 1);
  // The "-unset" expansions print "unset" only for a variable that does not exist, so an empty
  // COLUMNS would be told apart from a missing one.
  RunOptions options = Shell("stty size; pwd -P; printf '%s|%s' \"${COLUMNS-unset}\" \"${TOLVA_E2E_SET-unset}\"");
  options.columns = 60;
  options.rows = 20;
  options.cwd = dir.Path();
  options.env = {"TOLVA_E2E_SET=yes"};
  RunResult r = e2e::RunInPty(options);
  // Later tests in this process must not inherit the value.
  unsetenv("COLUMNS");
  // The sizes are asserted, not expected, because the next line indexes the first row.
  ASSERT_EQ(r.screen.size(), 20u);
  ASSERT_EQ(r.screen[0].size(), 60u);
  EXPECT_EQ(r.RowText(0), "20 60") << r.Dump();
  // Both sides resolve symbolic links, so a temporary directory reached through one still compares
  // equal.
  EXPECT_EQ(r.RowText(1), std::filesystem::canonical(dir.Path()).string());
  EXPECT_EQ(r.RowText(2), "unset|yes");
}

TEST(PtyHarness, CapturesTerminalModesBeforeAndAfter) {
  // The modes belong to the terminal, not to the process that set them, so they can still be read
  // after the shell has ended.
  RunResult r = e2e::RunInPty(Shell("stty -echo -icanon"));
  ASSERT_EQ(r.exitCode, 0) << r.Dump();
  EXPECT_NE(r.termiosBefore.c_lflag & ECHO, 0u);
  EXPECT_NE(r.termiosBefore.c_lflag & ICANON, 0u);
  EXPECT_EQ(r.termiosAfter.c_lflag & ECHO, 0u);
  EXPECT_EQ(r.termiosAfter.c_lflag & ICANON, 0u);
}

TEST(PtyHarness, TypeAheadReachesTheProgramVerbatimAndUnechoed) {
  // ^C, CR and DEL would be a signal, a newline and an erase if the line
  // discipline saw them as typed keys.
  RunOptions options = Shell("stty -icanon min 0 time 5; dd bs=1 count=5 2>/dev/null | od -An -tx1");
  // The literal is split because a hex escape takes every hex digit that follows: "\x7fb" would be
  // read as one character.
  options.typeAhead =
      "a\x03\r\x7f"
      "b";
  RunResult r = e2e::RunInPty(options);
  EXPECT_EQ(r.exitCode, 0) << r.Dump();
  // The screen holds od's line and nothing else, so the five bytes arrived unchanged and none was
  // echoed.
  EXPECT_EQ(r.ScreenText(), " 61 03 0d 7f 62") << r.Dump();
  EXPECT_EQ(r.termiosBefore.c_lflag & ICANON, ICANON);
}

TEST(PtyHarness, TypesKeysOnceTextAppears) {
  RunOptions options = Shell("printf 'name? '; read name; printf 'got[%s]' \"$name\"");
  // The Enter key sends CR; the terminal's default modes turn it into the newline that ends the
  // shell's read, and echo that newline, which is why the answer lands on row 1.
  options.steps = {e2e::WaitFor("name?"), e2e::TypeKeys("bob\r")};
  RunResult r = e2e::RunInPty(options);
  EXPECT_EQ(r.exitCode, 0) << r.Dump();
  EXPECT_EQ(r.stepsCompleted, 2);
  EXPECT_EQ(r.RowText(0), "name? bob");  // echoed by the terminal
  EXPECT_EQ(r.RowText(1), "got[bob]");
}

TEST(PtyHarness, SendsSignalOnceTextAppears) {
  // "ready" is printed after the trap is set, so the signal cannot arrive too early. The sleeps
  // are short because a shell runs a trap only once its foreground command has ended.
  RunOptions options = Shell("trap 'printf caught; exit 3' INT; printf ready; while :; do sleep 0.02; done");
  options.steps = {e2e::WaitFor("ready"), e2e::SendSignal(SIGINT)};
  RunResult r = e2e::RunInPty(options);
  EXPECT_FALSE(r.timedOut) << r.Dump();
  EXPECT_EQ(r.exitCode, 3) << r.Dump();
  EXPECT_EQ(r.RowText(0), "readycaught");
}

TEST(PtyHarness, WritesIntoAFifoOnceTheProgramOpensIt) {
  e2e::TempDir dir;
  dir.MakeFifo("in");
  // The write is the first step: it has to wait for the reader by itself.
  RunOptions options = Shell("sleep 0.1; printf '<'; cat in; printf '>'");
  options.cwd = dir.Path();
  options.steps = {e2e::WriteTo(dir.File("in"), "through the pipe")};
  RunResult r = e2e::RunInPty(options);
  EXPECT_EQ(r.exitCode, 0) << r.Dump();
  // The closing ">" appears only after cat has seen the end of the input, so the step must also
  // have closed its end of the pipe.
  EXPECT_EQ(r.RowText(0), "<through the pipe>");
  EXPECT_EQ(r.error, "");
}

TEST(PtyHarness, RedirectsStdoutButNotTheTerminal) {
  RunOptions options = Shell("echo to-stdout; echo to-tty >/dev/tty; echo to-stderr >&2");
  options.stdoutToFile = true;
  RunResult r = e2e::RunInPty(options);
  EXPECT_EQ(r.exitCode, 0) << r.Dump();
  // The file keeps the bare newline. Standard error was not redirected and joins the /dev/tty line
  // on the screen.
  EXPECT_EQ(r.stdoutText, "to-stdout\n");
  EXPECT_EQ(r.ScreenText(), "to-tty\nto-stderr");
}

TEST(PtyHarness, KillsTheProgramWhenAWaitIsNeverSatisfied) {
  // With exec, sleep takes over the shell's process, so the kill ends the sleeper itself and
  // leaves no child holding the terminal open.
  RunOptions options = Shell("printf started; exec sleep 60");
  options.timeoutMs = 300;
  options.steps = {e2e::WaitFor("started"), e2e::WaitFor("never printed")};
  RunResult r = e2e::RunInPty(options);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.termSignal, SIGKILL);
  // Only the first wait counts; the one that was still pending is named in the error.
  EXPECT_EQ(r.stepsCompleted, 1);
  EXPECT_NE(r.error.find("never printed"), std::string::npos) << r.error;
  EXPECT_EQ(r.RowText(0), "started");
}

TEST(PtyHarness, NamesTheStepThatWasLeftWhenTheProgramEnded) {
  e2e::TempDir dir;
  const std::string fifo = dir.MakeFifo("unread");
  struct Case {
    e2e::Step step;
    std::string named;
  };
  // None of these can finish against a program that exits at once: the text is not printed, nobody
  // opens the pipe, and the process ends without stopping. The sleep of a minute has to be cut
  // short too. The tab shows that control characters are named in escaped form.
  const std::vector<Case> cases = {
      {e2e::WaitFor("tab\there"), "WaitFor(\"tab\\x09here\")"},
      {e2e::SleepMs(60000), "SleepMs(60000)"},
      {e2e::WriteTo(fifo, "never read"), "WriteTo(\"" + fifo + "\")"},
      {e2e::WaitUntilStopped(), "WaitForState('T')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    RunOptions options = Shell("exit 0");
    options.steps = {c.step};
    RunResult r = e2e::RunInPty(options);
    // A program that ends before its steps do is an error of its own kind, not a timeout.
    EXPECT_FALSE(r.timedOut) << r.Dump();
    EXPECT_EQ(r.stepsCompleted, 0);
    EXPECT_EQ(r.error, "the program ended at step 1 of 1, " + c.named);
  }
}

// The shell's own process group and the terminal's foreground group, from
// /proc: "pgrp tpgid".
const std::string kGroups =
    "read -r stat </proc/$$/stat; set -- ${stat##*) }; if [ \"$3\" = \"$6\" ]; then printf fg; else printf bg; fi";

TEST(PtyHarness, AJobStopsAndGoesOnInTheForegroundOrTheBackground) {
  struct Case {
    const char* what;
    e2e::Step howItGoesOn;
    const char* seen;
  };
  // The part before "<" is printed before the stop, when the job still has the foreground; the
  // part after it shows which group has the terminal once the job goes on. A bare SIGCONT resumes
  // the job without handing it the terminal, so it ends up like "bg".
  const std::vector<Case> cases = {
      {"fg", e2e::ContinueInForeground(), "fg<fg"},
      {"bg", e2e::ContinueInBackground(), "fg<bg"},
      {"a SIGCONT continues it in the background", e2e::SendSignal(SIGCONT), "fg<bg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cutting the stat line after its last ") " leaves the state as $1, so $3 is the process group
    // and $6 the terminal's foreground group. The background job can still print because the
    // default modes do not set TOSTOP.
    RunOptions options = Shell(kGroups + "; printf '<'; kill -TSTP $$; " + kGroups);
    options.asJob = true;
    options.steps = {e2e::WaitUntilStopped(), c.howItGoesOn};
    RunResult r = e2e::RunInPty(options);
    EXPECT_EQ(r.exitCode, 0) << r.Dump();
    EXPECT_EQ(r.stepsCompleted, 2);
    EXPECT_EQ(r.RowText(0), c.seen) << r.Dump();
  }
}

TEST(PtyHarness, OutsideAJobTheStopKeyDoesNotStopTheProgram) {
  // The program leads a session of its own: its process group is orphaned,
  // and the kernel discards a stop signal of the terminal for it.
  EXPECT_EQ(FirstRowOf(Shell("printf a; kill -TSTP $$; printf b")), "ab");
}

TEST(PtyHarness, ReadsTheModesWhileTheProgramWaits) {
  bool done = false;
  // SIGSTOP cannot be discarded the way a terminal stop signal can, so this works without asJob.
  RunOptions options = Shell("stty -echo; kill -STOP $$; stty echo");
  // The order matters: the modes are read while the shell is stopped between its two stty calls,
  // and only the SIGCONT at the end lets it turn echo back on.
  options.steps = {e2e::WaitUntilStopped(), e2e::ReadModes(), e2e::Do([&done](int pid) { done = pid > 0; }),
                   e2e::SendSignal(SIGCONT)};
  RunResult r = e2e::RunInPty(options);
  EXPECT_EQ(r.exitCode, 0) << r.Dump();
  EXPECT_TRUE(done);
  // Guards the index below: one ReadModes step gives one entry.
  ASSERT_EQ(r.termiosSeen.size(), 1u);
  EXPECT_EQ(r.termiosSeen[0].c_lflag & ECHO, 0u);
  EXPECT_NE(r.termiosAfter.c_lflag & ECHO, 0u);
}

TEST(PtyHarness, WaitsUntilTheProgramBlocks) {
  RunOptions options = Shell("read line; printf 'got[%s]' \"$line\"");
  // The script prints no prompt to wait for, so the step watches for the program blocking in its
  // read instead.
  options.steps = {e2e::WaitUntilBlocked(), e2e::TypeKeys("x\r")};
  RunResult r = e2e::RunInPty(options);
  EXPECT_EQ(r.exitCode, 0) << r.Dump();
  // Row 0 holds the echoed "x".
  EXPECT_EQ(r.RowText(1), "got[x]");
}

TEST(PtyHarness, RunsWithoutAControllingTerminal) {
  // Opening /dev/tty fails for a process without a controlling terminal. The subshell confines
  // that failure, so the script itself goes on to the else branch.
  RunOptions options = Shell("if (exec 3</dev/tty) 2>/dev/null; then printf has; else printf none; fi");
  options.controllingTerminal = false;
  EXPECT_EQ(FirstRowOf(options), "none");  // written to standard output, still the terminal
}

TEST(PtyHarness, ClosesTheChosenStandardDescriptors) {
  RunOptions options = Shell(
      "for fd in 0 1 2; do if [ -e /proc/$$/fd/$fd ]; then printf 'open ' >&2; "
      "else printf 'closed ' >&2; fi; done");
  // Descriptor 2 stays open because the script reports through it.
  options.closedFds = {0, 1};
  // The script prints a blank after each word; the last one is trimmed with the row.
  EXPECT_EQ(FirstRowOf(options), "closed closed open");
}

TEST(PtyHarness, StandardOutputCanBeAPipeWithoutReader) {
  RunOptions options = Shell("echo lost");
  options.stdoutToClosedPipe = true;
  RunResult r = e2e::RunInPty(options);
  // echo is built into the shell, so the write to the pipe kills the shell itself, and the signal
  // shows up as the run's own.
  EXPECT_EQ(r.termSignal, SIGPIPE) << r.Dump();
}

TEST(PtyHarness, TempDirHoldsFilesUntilDestroyed) {
  std::string path;
  {
    e2e::TempDir dir;
    path = dir.Path();
    // The length is given because the data holds a NUL, at which a plain literal would end. The
    // subdirectory does not exist beforehand; Write has to create it.
    dir.Write("sub/data.bin", std::string("a\0b\r\n", 5));
    EXPECT_TRUE(dir.Exists("sub/data.bin"));
    EXPECT_FALSE(dir.Exists("other"));
    EXPECT_EQ(dir.Read("sub/data.bin"), std::string("a\0b\r\n", 5));
    EXPECT_EQ(e2e::ReadFileBytes(dir.File("sub/data.bin")), std::string("a\0b\r\n", 5));
  }
  // The directory is gone with everything in it once dir leaves its scope, which is why the path
  // was copied out.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
