// Every way a signal can end or interrupt a run, seen from outside: each
// signal at each point where the run waits, the terminal's modes before,
// during and after, the exit code and what the screen shows; and the run's
// standard descriptors when they are closed or lead to a pipe without reader.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "harness/pty_run.h"
#include "support/asan_options.h"
#include "support/same_modes.h"
#include "support/tolva_run.h"

namespace {

using e2e::SameModes;

const std::string kLog = "12:00:05 RING\r\n12:00:06 NMBR = 5551234\r\n12:00:09 CONNECT 2400\r\n";
// A log whose number is withheld: no user is looked up.
const std::string kUnavailableLog = "12:00:05 RING\r\n12:00:06 NMBR = O\r\n12:00:09 CONNECT 2400\r\n";
const std::string kNumberLine = "The caller's phone number is: 555-1234\r\n";
const std::string kReadingLine = "Reading log file to extract Caller-id info\r\n";
const std::string kBreakEcho = "^C\r\n";

std::string Config(const std::string& output, const std::string& lastLines = "DISABLE_AUTOLOGIN YES\r\n") {
  return "LOGFILE mailer.log\r\nOUTPUT " + output + "\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n" +
         "MODEMSTRING NMBR =\r\nLOADMAX bbsrun -w -p1\r\nBATCH login.bat\r\n" + lastLines;
}

// What the run showed, without the console's colour and clear sequences.
std::string Shown(const std::string& raw) {
  std::string shown;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
      i += 2;
      while (i < raw.size() && (raw[i] < 0x40 || raw[i] > 0x7e)) ++i;
      continue;
    }
    shown += raw[i];
  }
  return shown;
}

// The run's own mode: one keystroke counts, no echo, LF sent as it stands,
// the interrupt key still signals.
bool InRunMode(const termios& modes) {
  return (modes.c_lflag & (ICANON | ECHO)) == 0 && (modes.c_oflag & ONLCR) == 0 && (modes.c_lflag & ISIG) != 0;
}

// A place where the run waits and stays until the test lets it go on.
enum class WaitingPoint {
  ConfigOpen,   // the configuration file is a FIFO without writer
  OutputWrite,  // OUTPUT is a terminal whose output is stopped
};

// The run's files and what it shows around one waiting point.
class WaitingRun {
 public:
  explicit WaitingRun(WaitingPoint point) : point_(point) {
    dir_.Write("mailer.log", kLog);
    if (point_ == WaitingPoint::ConfigOpen) {
      fifo_ = dir_.MakeFifo("tolva.cfg");
      return;
    }
    dir_.Write("tolva.cfg", Config("caller.txt"));
    // The configuration's upper-case name leads to a second pseudo-terminal.
    if (openpty(&outputMaster_, &outputSlave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    termios raw{};
    tcgetattr(outputSlave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(outputSlave_, TCSANOW, &raw);
    fcntl(outputMaster_, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(symlink(ttyname(outputSlave_), dir_.File("CALLER.TXT").c_str()), 0);
    tcflow(outputSlave_, TCOOFF);
  }
  ~WaitingRun() {
    if (outputSlave_ >= 0) close(outputSlave_);
    if (outputMaster_ >= 0) close(outputMaster_);
  }
  WaitingRun(const WaitingRun&) = delete;
  WaitingRun& operator=(const WaitingRun&) = delete;

  e2e::RunOptions Options() const {
    e2e::RunOptions options = e2e::TolvaIn(dir_);
    options.asJob = true;  // as under a login shell, so the stop signals stop it
    return options;
  }

  // Steps that bring the run to the waiting point.
  std::vector<e2e::Step> ToTheWait() const {
    return {e2e::WaitFor(point_ == WaitingPoint::ConfigOpen ? "Version: 1.03\r\n\r\n" : "555-1234"),
            e2e::WaitUntilBlocked()};
  }

  // The step that lets the run go on from the waiting point.
  e2e::Step GoOn() const {
    if (point_ == WaitingPoint::ConfigOpen) return e2e::WriteTo(fifo_, Config("caller.txt"));
    const int slave = outputSlave_;
    return e2e::Do([slave](int) { tcflow(slave, TCOON); });
  }

  // A run stopped at the wait by `stop`, then continued by `goOn`: its modes
  // are read once it waits again, and it is let go on to its end.
  e2e::RunResult StoppedAndContinued(int stop, const e2e::Step& goOn) const {
    e2e::RunOptions options = Options();
    options.steps = ToTheWait();
    options.steps.insert(options.steps.end(), {e2e::SendSignal(stop), e2e::WaitUntilStopped(), goOn,
                                               e2e::WaitUntilBlocked(), e2e::ReadModes(), GoOn()});
    return e2e::RunInPty(options);
  }

  // What the run showed after it reached the waiting point.
  std::string ShownAfterTheWait(const e2e::RunResult& result) const {
    const std::string shown = Shown(result.raw);
    const std::string marker = point_ == WaitingPoint::ConfigOpen ? "Version: 1.03\r\n\r\n" : kNumberLine;
    const std::size_t at = shown.find(marker);
    if (at == std::string::npos) return "(the run did not reach the waiting point)";
    return shown.substr(at + marker.size());
  }

  // What a run that goes on shows after the waiting point, to its end.
  std::string ShownToTheEnd() const {
    if (point_ == WaitingPoint::OutputWrite) return "";
    return kReadingLine + "Filesize is " + std::to_string(kLog.size()) + " bytes\r\n\r\n" + kNumberLine;
  }

  // With the interrupt key pressed at the wait: up to the next line end.
  std::string ShownWithTheBreak() const {
    return (point_ == WaitingPoint::ConfigOpen ? kReadingLine : "") + kBreakEcho;
  }

  // What reached the caller-number file.
  std::string CallerFile() {
    if (point_ == WaitingPoint::ConfigOpen) return dir_.Exists("CALLER.TXT") ? dir_.Read("CALLER.TXT") : "";
    std::string bytes;
    char buffer[256];
    ssize_t got;
    while ((got = read(outputMaster_, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
    return bytes;
  }

 private:
  WaitingPoint point_;
  e2e::TempDir dir_;
  std::string fifo_;
  int outputMaster_ = -1, outputSlave_ = -1;
};

// What a signal does to the run.
enum class Effect {
  InterruptKey,  // shown after the next line end, then 255
  EndsTheRun,    // 255 at once, nothing shown
  Ignored,       // the run goes on to its end
  Fault,         // the process ends by the signal
  Stops,         // the process stops and goes on after SIGCONT
};

struct SignalCase {
  const char* name;
  int signal;
  Effect effect;
};

const SignalCase kSignals[] = {
    {"INT", SIGINT, Effect::InterruptKey}, {"TERM", SIGTERM, Effect::EndsTheRun},
    {"HUP", SIGHUP, Effect::EndsTheRun},   {"QUIT", SIGQUIT, Effect::EndsTheRun},
    {"USR1", SIGUSR1, Effect::EndsTheRun}, {"USR2", SIGUSR2, Effect::EndsTheRun},
    {"ALRM", SIGALRM, Effect::EndsTheRun}, {"VTALRM", SIGVTALRM, Effect::EndsTheRun},
    {"PROF", SIGPROF, Effect::EndsTheRun}, {"IO", SIGIO, Effect::EndsTheRun},
    {"PWR", SIGPWR, Effect::EndsTheRun},   {"XCPU", SIGXCPU, Effect::EndsTheRun},
    {"RTMIN", 0, Effect::EndsTheRun},      {"PIPE", SIGPIPE, Effect::Ignored},
    {"XFSZ", SIGXFSZ, Effect::Ignored},    {"ABRT", SIGABRT, Effect::Fault},
    {"SEGV", SIGSEGV, Effect::Fault},      {"BUS", SIGBUS, Effect::Fault},
    {"TSTP", SIGTSTP, Effect::Stops},      {"TTIN", SIGTTIN, Effect::Stops},
    {"TTOU", SIGTTOU, Effect::Stops},
};

// Readable parameters in the tests' listing.
void PrintTo(const SignalCase& c, std::ostream* out) { *out << "SIG" << c.name; }
void PrintTo(WaitingPoint point, std::ostream* out) {
  *out << (point == WaitingPoint::ConfigOpen ? "configuration open" : "OUTPUT write");
}

// 0 in the table stands for the first real-time signal, not a constant.
int SignalOf(const SignalCase& c) { return c.signal == 0 ? SIGRTMIN : c.signal; }

// The sanitizers' runtime reports SIGSEGV, SIGBUS and SIGFPE itself; here the
// run must meet the system's default action, as it does in an ordinary build.
std::string WithoutSanitizerFaultHandlers() {
  return e2e::AsanOptionsWith("handle_segv=0:handle_sigbus=0:handle_sigfpe=0");
}

class SignalMatrix : public ::testing::TestWithParam<std::tuple<WaitingPoint, SignalCase>> {};

TEST_P(SignalMatrix, ModesComeBackAndTheRunEndsAsTheSignalSays) {
  const auto& [point, signalCase] = GetParam();
  const int signal = SignalOf(signalCase);
  WaitingRun run(point);
  e2e::RunOptions options = run.Options();
  options.env = {WithoutSanitizerFaultHandlers()};
  options.steps = run.ToTheWait();
  options.steps.push_back(e2e::SendSignal(signal));
  if (signalCase.effect == Effect::Stops) {
    options.steps.insert(options.steps.end(), {e2e::WaitUntilStopped(), e2e::ReadModes(), e2e::ContinueInForeground(),
                                               e2e::WaitUntilBlocked(), e2e::ReadModes()});
  }
  const bool goesOn = signalCase.effect == Effect::InterruptKey || signalCase.effect == Effect::Ignored ||
                      signalCase.effect == Effect::Stops;
  if (goesOn) options.steps.push_back(run.GoOn());

  const e2e::RunResult result = e2e::RunInPty(options);

  EXPECT_FALSE(result.timedOut) << result.Dump();
  EXPECT_EQ(result.error, "") << result.Dump();
  EXPECT_TRUE(SameModes(result.termiosBefore, result.termiosAfter)) << result.Dump();
  const std::string shown = run.ShownAfterTheWait(result);
  switch (signalCase.effect) {
    case Effect::InterruptKey:
      EXPECT_EQ(result.exitCode, 255) << result.Dump();
      EXPECT_EQ(shown, run.ShownWithTheBreak()) << result.Dump();
      break;
    case Effect::EndsTheRun:
      EXPECT_EQ(result.exitCode, 255) << result.Dump();
      EXPECT_EQ(shown, "") << result.Dump();
      EXPECT_EQ(run.CallerFile(), "");
      break;
    case Effect::Fault:
      EXPECT_EQ(result.termSignal, signal) << result.Dump();
      EXPECT_EQ(shown, "") << result.Dump();
      break;
    case Effect::Ignored:
    case Effect::Stops:
      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(shown, run.ShownToTheEnd()) << result.Dump();
      EXPECT_EQ(run.CallerFile(), "555-1234\r\n");
      break;
  }
  if (signalCase.effect == Effect::Stops) {
    ASSERT_EQ(result.termiosSeen.size(), 2u) << result.Dump();
    EXPECT_TRUE(SameModes(result.termiosSeen[0], result.termiosBefore)) << "stopped with the run's mode";
    EXPECT_TRUE(InRunMode(result.termiosSeen[1])) << "the run's mode did not come back";
  }
}

std::string CellName(const ::testing::TestParamInfo<SignalMatrix::ParamType>& info) {
  const char* point = std::get<0>(info.param) == WaitingPoint::ConfigOpen ? "ConfigOpen" : "OutputWrite";
  return std::string(point) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EachSignalAtEachWait, SignalMatrix,
                         ::testing::Combine(::testing::Values(WaitingPoint::ConfigOpen, WaitingPoint::OutputWrite),
                                            ::testing::ValuesIn(kSignals)),
                         CellName);

// A stopped run continued in the background (`bg`) leaves the terminal to the
// shell: its modes stay as they were found, and the run goes on to its end.
TEST(Stop, ContinuedInTheBackgroundLeavesTheModesAlone) {
  WaitingRun run(WaitingPoint::ConfigOpen);
  const e2e::RunResult result = run.StoppedAndContinued(SIGTSTP, e2e::ContinueInBackground());

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  ASSERT_EQ(result.termiosSeen.size(), 1u);
  EXPECT_TRUE(SameModes(result.termiosSeen[0], result.termiosBefore));
  EXPECT_TRUE(SameModes(result.termiosAfter, result.termiosBefore));
  // The terminal sends each LF as CR LF again, as the caller's modes say.
  std::string shown = run.ShownAfterTheWait(result);
  for (std::size_t at; (at = shown.find("\r\r\n")) != std::string::npos;) shown.erase(at, 1);
  EXPECT_EQ(shown, run.ShownToTheEnd());
}

// A stop from outside (SIGSTOP) cannot put the modes back; once continued in
// the foreground the run's mode is applied again, whatever the shell set
// meanwhile.
TEST(Stop, AfterSigstopTheRunsModeIsAppliedAgain) {
  WaitingRun run(WaitingPoint::ConfigOpen);
  const e2e::RunResult result = run.StoppedAndContinued(SIGSTOP, e2e::ContinueInForeground());

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  ASSERT_EQ(result.termiosSeen.size(), 1u);
  EXPECT_TRUE(InRunMode(result.termiosSeen[0]));
  EXPECT_TRUE(SameModes(result.termiosAfter, result.termiosBefore));
}

// A signal sent as the run starts finds it either before its signals are
// routed (the system's default action, with the terminal untouched) or after
// (255 and the modes put back): never the modes changed and left so.
TEST(EarlySignal, NeverLeavesTheModesChanged) {
  const int signals[] = {SIGHUP, SIGTERM, SIGUSR1, SIGALRM};
  e2e::TempDir dir;
  dir.Write("tolva.cfg", Config("caller.txt"));
  dir.Write("mailer.log", kLog);
  for (int round = 0; round < 8; ++round) {
    for (const int signal : signals) {
      e2e::RunOptions options = e2e::TolvaIn(dir);
      options.steps = {e2e::SendSignal(signal)};
      const e2e::RunResult result = e2e::RunInPty(options);
      SCOPED_TRACE(strsignal(signal));
      EXPECT_TRUE(SameModes(result.termiosBefore, result.termiosAfter)) << result.Dump();
      EXPECT_TRUE(result.exitCode == 255 || result.exitCode == 0 || result.termSignal == signal) << result.Dump();
    }
  }
}

// A signal that was ignored when the run started (as nohup or a script's
// trap leaves it) stays ignored: the run goes on to its end.
TEST(IgnoredAtStart, AnIgnoredHangupLetsTheRunGoOn) {
  WaitingRun run(WaitingPoint::ConfigOpen);
  e2e::RunOptions options = run.Options();
  options.asJob = false;
  options.argv.insert(options.argv.begin(), {"/bin/sh", "-c", "trap '' HUP; exec \"$0\" \"$@\""});
  options.steps = run.ToTheWait();
  options.steps.insert(options.steps.end(), {e2e::SendSignal(SIGHUP), run.GoOn()});
  const e2e::RunResult result = e2e::RunInPty(options);

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(run.ShownAfterTheWait(result), run.ShownToTheEnd());
  EXPECT_EQ(run.CallerFile(), "555-1234\r\n");
}

// The process holds the passwords of every record it reads: no core dump, for
// the whole run.
TEST(CoreDumps, AreOffWhileTheRunWaits) {
  WaitingRun run(WaitingPoint::ConfigOpen);
  e2e::RunOptions options = run.Options();
  std::string limits;
  options.steps = run.ToTheWait();
  const auto readLimits = [&limits](int pid) {
    limits = e2e::ReadFileBytes("/proc/" + std::to_string(pid) + "/limits");
  };
  options.steps.insert(options.steps.end(), {e2e::Do(readLimits), e2e::SendSignal(SIGTERM)});
  const e2e::RunResult result = e2e::RunInPty(options);

  ASSERT_EQ(result.exitCode, 255) << result.Dump();
  const std::size_t at = limits.find("Max core file size");
  ASSERT_NE(at, std::string::npos) << limits;
  const std::string line = limits.substr(at, limits.find('\n', at) - at);
  EXPECT_EQ(line.find("unlimited"), std::string::npos) << line;
  char soft[32] = "", hard[32] = "";
  ASSERT_EQ(std::sscanf(line.c_str() + std::strlen("Max core file size"), "%31s %31s", soft, hard), 2) << line;
  EXPECT_STREQ(soft, "0") << line;
  EXPECT_STREQ(hard, "0") << line;
}

// A run with no controlling terminal, on the log whose number is withheld.
e2e::RunOptions WithoutTerminalIn(const e2e::TempDir& dir, const std::string& config) {
  dir.Write("tolva.cfg", config);
  dir.Write("mailer.log", kUnavailableLog);
  e2e::RunOptions options = e2e::TolvaIn(dir);
  options.controllingTerminal = false;
  return options;
}

// With no terminal the console writes to standard output. Closed at start, it
// is /dev/null for the run, so the failure message cannot land in the batch
// file that would otherwise take descriptor 1.
TEST(Descriptors, ClosedAtStartNeverReceiveConsoleText) {
  const std::vector<std::vector<int>> closedSets = {{1}, {1, 2}, {0, 1, 2}, {0, 2}};
  for (const std::vector<int>& closed : closedSets) {
    std::string what = "closed:";
    for (const int fd : closed) what.append(" ").append(std::to_string(fd));
    SCOPED_TRACE(what);
    e2e::TempDir dir;
    e2e::RunOptions options = WithoutTerminalIn(dir,
                                                "LOGFILE mailer.log\r\nOUTPUT caller.txt\r\nUSERBBS user.bbs\r\n"
                                                "AREACODE 604\r\nMODEMSTRING NMBR =\r\nLOADMAX bbsrun\r\n"
                                                "BATCH login.bat\r\n");
    options.closedFds = closed;
    const e2e::RunResult result = e2e::RunInPty(options);

    EXPECT_EQ(result.exitCode, 3) << result.Dump();
    EXPECT_EQ(dir.Read("LOGIN.BAT"), "");
    EXPECT_EQ(dir.Read("CALLER.TXT"), "unavailable.\r\n");
    const bool stdoutOpen = std::find(closed.begin(), closed.end(), 1) == closed.end();
    const bool messageShown =
        result.raw.find("Something weird about LOADMAX string in config file! No -parameters!") != std::string::npos;
    EXPECT_EQ(messageShown, stdoutOpen) << result.Dump();
  }
}

// `tolva CFG | head` with no terminal: the reader has gone, the console's
// writes fail, and the run still writes its files and ends as it would.
TEST(Descriptors, StandardOutputWithoutReaderLetsTheRunWriteItsFiles) {
  e2e::TempDir dir;
  e2e::RunOptions options = WithoutTerminalIn(dir, Config("caller.txt", ""));
  options.stdoutToClosedPipe = true;
  const e2e::RunResult result = e2e::RunInPty(options);

  EXPECT_EQ(result.termSignal, 0) << result.Dump();
  EXPECT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(dir.Read("CALLER.TXT"), "unavailable.\r\n");
  EXPECT_EQ(dir.Read("LOGIN.BAT"), "BBSRUN -j -W -P1\r\n");
}

}  // namespace
