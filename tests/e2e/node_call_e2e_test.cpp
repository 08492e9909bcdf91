// The node's call: the login word handed back by Tolva's run and given to the
// BBS, which the node becomes (its process, its terminal); the runs that
// must not start the BBS, and a BBS that cannot be started.

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "node_fixture.h"
#include "support/fault_run.h"

namespace {

#ifdef TOLVA_NODE_TESTS

using namespace node_test;

const std::string kStopped = "tolva-node: interrupted; the BBS is not started";

// A Tolva that writes a login line, then ends as an interrupted run does.
const std::string kInterruptedTolva =
    "#!/bin/sh\n"
    "printf 'MAX -jSam;Q;Sample -W\\r\\n' > LOGIN.BAT\n"
    "exit 255\n";

// A logger's 50 lines; the caller-ID line is the 48th.
std::vector<std::string> LoggerLines() {
  std::vector<std::string> lines;
  for (int line = 1; line <= 50; ++line) {
    lines.push_back(line == 48 ? "Dec 20 12:00:06 mgetty[77]: NMBR = 5551234"
                               : "Dec 20 12:00:00 mgetty[77]: line " + std::to_string(line));
  }
  return lines;
}

// The lines from `first` (0-based) on, each followed by lineEnd.
std::string Joined(const std::vector<std::string>& lines, std::size_t first, const std::string& lineEnd) {
  std::string text;
  for (std::size_t i = first; i < lines.size(); ++i) text += lines[i] + lineEnd;
  return text;
}

TEST(NodeCall, StartsTheBbsWithTheLoginWordOrItsOwnSwitches) {
  const Arguments& ownSwitches = kOwnSwitches;
  const Arguments& sam = kSam;
  const std::string staleLine = "MAX -jOlga;Other -P/ETC/MAX/MAX.PRM -W\r\n";
  struct Case {
    const char* title;
    Bbs bbs;
    Node node;
    Arguments arguments;
    std::vector<std::pair<std::string, std::string>> filesAfter;
    std::vector<std::string> absentAfter;
    std::string says = "";  // the node's own messages in the console log; "" for none
    bool throughWrapper = false;
  };
  const std::string highName =
      "Ren\xc3\xa9"
      "e;M\xfc"
      "ller\xa0\xff";
  const Case cases[] = {
      {"a matched caller", Bbs(), Node(), sam, {{"LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}}, {}},
      {"a matched caller, through the wrapper",
       Bbs(),
       Node(),
       sam,
       {{"LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}},
       {},
       "",
       true},
      {"a matched caller with a password",
       Bbs{.extraLines = "ALLOWPASSWORD YES\r\n"},
       Node(),
       Arguments{"-jSam;Q;Sample;y;!secret", "-p/etc/max/max.prm", "-w"},
       {},
       {}},
      {"an unknown caller gets a bare -j",
       Bbs{.logNumber = "5550000"},
       Node(),
       ownSwitches,
       {{"LOGIN.BAT", "MAX -j -P/ETC/MAX/MAX.PRM -W\r\n"}},
       {}},
      {"auto-login disabled, an old batch file in another case",
       Bbs{.extraLines = "DISABLE_AUTOLOGIN YES\r\n", .files = {{"Login.Bat", staleLine}}},
       Node(),
       ownSwitches,
       {},
       {"Login.Bat", "LOGIN.BAT"}},
      {"a failing run (no user file), an old batch file",
       Bbs{.userFile = false, .files = {{"LOGIN.BAT", staleLine}}},
       Node(),
       ownSwitches,
       {},
       {"LOGIN.BAT"}},
      {"a batch file in a directory of another case",
       Bbs{.batch = "node1/login.bat", .files = {{"Node1/Login.bat", staleLine}}},
       Node(),
       sam,
       {{"Node1/LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}},
       {"Node1/Login.bat"}},
      {"a LOADMAX whose program path holds -",
       Bbs{.loadCommand = "/opt/max-3.03/bin/max -w -p1"},
       Node{.bbsCommand = "  " + kBbsName + "   -w  -p1 *.cfg "},
       Arguments{"-jSam;Q;Sample", "-w", "-p1", "*.cfg"},
       {{"LOGIN.BAT", "/OPT/MAX-jSam;Q;Sample -3.03/BIN/MAX -W -P1\r\n"}},
       {}},
      // The longest LOADMAX value (247 characters) whose first switch stands so
      // far back that Tolva's 255 characters end inside the login word. Changed
      // rule: the word comes from the run, not from the line, so the caller is
      // logged in.
      {"a login word cut short at 255 characters",
       Bbs{.loadCommand = "max" + std::string(241, 'x') + " -w"},
       Node(),
       sam,
       {{"LOGIN.BAT", "MAX" + std::string(241, 'X') + " -jSam;Q;Sa\r\n"}},
       {}},
      {"a BBS without switches", Bbs(), Node{.bbsCommand = kBbsName}, Arguments{"-jSam;Q;Sample"}, {}, {}},
      {"name bytes 128-255 under a UTF-8 locale",
       Bbs{.extraLines = "ALLOWPASSWORD YES\r\n", .logNumber = "5557777"},
       Node{.locale = "C.UTF-8"},
       Arguments{"-j" + highName +
                     ";y;!s\xe9"
                     "same",
                 "-p/etc/max/max.prm", "-w"},
       {},
       {}},
      // Changed rule: TOLVA_BATCH only names the file removed before the run;
      // the login word comes from the run.
      {"TOLVA_BATCH names another file",
       Bbs{.files = {{"other.bat", staleLine}}},
       Node{.batch = "other.bat"},
       sam,
       {{"LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}},
       {"other.bat"}},
      // Without a fresh copy Tolva would read an earlier call's caller.
      {"a LOGFILE that cannot be written",
       Bbs{.logNumber = "", .files = {{"syslog", Joined(LoggerLines(), 0, "\n")}, {"Mailer.Log/keep", ""}}},
       Node{.mailerLog = "syslog"},
       ownSwitches,
       {},
       {"CALLERID.TXT", "LOGIN.BAT"},
       "tolva-node: LOGFILE Mailer.Log is not replaced (it is not a regular file)\n"
       "tolva-node: Tolva is not run; the BBS starts without auto-login\n"},
      {"a MAILER_LOG that is the LOGFILE itself",
       Bbs(),
       Node{.mailerLog = "mailer.log"},
       ownSwitches,
       {{"mailer.log", CrLog("5551234")}},
       {"CALLERID.TXT", "LOGIN.BAT"},
       "tolva-node: MAILER_LOG mailer.log is the configuration's LOGFILE; give LOGFILE a file of its own\n"
       "tolva-node: Tolva is not run; the BBS starts without auto-login\n"},
      // TOLVA_BATCH names the batch file without the configuration.
      {"TOLVA_BATCH and a configuration that cannot be read",
       Bbs{.files = {{"broken.cfg", "LOGFILE mailer.log\r\n"}, {"other.bat", staleLine}}},
       Node{.config = "broken.cfg", .batch = "other.bat", .env = {"TOLVA_CONSOLE_LOG=" + kConsoleLog}},
       ownSwitches,
       {},
       {"other.bat", "CALLERID.TXT", "LOGIN.BAT"},
       "tolva-node: cannot read the configuration: "},
      {"the longest TOLVA_TIMEOUT", Bbs(), Node{.env = {"TOLVA_TIMEOUT=3600"}}, sam, {}, {}},
      {"a TOLVA_TIMEOUT of 0",
       Bbs(),
       Node{.env = {"TOLVA_TIMEOUT=0"}},
       sam,
       {},
       {},
       "tolva-node: TOLVA_TIMEOUT must be a whole number of seconds from 1 to 3600, not 0; 60 is used\n"},
      {"a TOLVA_TIMEOUT with a unit",
       Bbs(),
       Node{.env = {"TOLVA_TIMEOUT=90s"}},
       sam,
       {},
       {},
       "tolva-node: TOLVA_TIMEOUT must be a whole number of seconds from 1 to 3600, not 90s; 60 is used\n"},
  };
  for (const Case& c : cases) {
    for (const std::string& shell : Ways(c.throughWrapper)) {
      SCOPED_TRACE(WayName(shell) + ": " + c.title);
      e2e::TempDir dir;
      MakeBbs(dir, c.bbs);
      Node node = c.node;
      node.shell = shell;

      const e2e::RunResult result = RunNode(dir, node);

      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(BbsArguments(dir), c.arguments);
      EXPECT_EQ(dir.Read("bin/" + kBbsName + ".locale"), c.node.locale.empty() ? "(unset)" : c.node.locale);
      for (const auto& [name, bytes] : c.filesAfter) EXPECT_EQ(dir.Read(name), bytes) << name;
      for (const std::string& name : c.absentAfter) EXPECT_FALSE(dir.Exists(name)) << name;
      // Nothing but the BBS reaches the caller's line.
      EXPECT_EQ(result.raw, "") << result.Dump();
      const std::string console = dir.Read(kConsoleLog);
      if (c.says.empty()) {
        EXPECT_FALSE(Contains(console, "tolva-node:")) << console;
      } else {
        EXPECT_TRUE(Contains(console, c.says)) << console;
      }
    }
  }
}

// A run that ends with code 255, or a stop that reaches the node before or
// while Tolva runs, never starts the BBS, whatever the batch file holds, and
// the node ends with 1. Tolva runs in a process group of its own, off the
// caller's line, so a stop reaches it only through the node, which passes it
// on. The position in the mailer's
// log is recorded all the same: the call's lines are not left for the next,
// and no fresh file is left behind.
TEST(NodeCall, AStoppedCallDoesNotStartTheBbs) {
  enum class Moment {
    StandInEnds255,     // a stand-in TOLVA ends as an interrupted run does
    BeforeTolva,        // the stop is pending when the node starts
    WhileStandInRuns,   // a stand-in TOLVA waits; the node passes the stop on
    WhileStandInStops,  // a stand-in TOLVA has stopped itself; the stop reaches it all the same
    WhileTolvaReads,    // Tolva's own run waits at the opening of its user file
    WhileTolvaReadsOn,  // likewise, and the run then goes on after the signal
  };
  struct Case {
    const char* title;
    Moment moment;
    int signal;
    std::string closing;  // the run's closing line; "" when Tolva does not run
    bool throughWrapper = false;
  };
  const Case cases[] = {
      {"Tolva ends with 255", Moment::StandInEnds255, 0, "==== exit 255: interrupted"},
      {"Tolva ends with 255, through the wrapper", Moment::StandInEnds255, 0, "==== exit 255: interrupted", true},
      {"SIGTERM before Tolva starts", Moment::BeforeTolva, SIGTERM, ""},
      {"SIGINT before Tolva starts", Moment::BeforeTolva, SIGINT, ""},
      {"SIGHUP before Tolva starts", Moment::BeforeTolva, SIGHUP, ""},
      {"SIGQUIT before Tolva starts", Moment::BeforeTolva, SIGQUIT, ""},
      {"SIGUSR1 before Tolva starts", Moment::BeforeTolva, SIGUSR1, ""},
      {"SIGPIPE before Tolva starts", Moment::BeforeTolva, SIGPIPE, ""},
      {"SIGALRM before Tolva starts", Moment::BeforeTolva, SIGALRM, ""},
      {"SIGTERM while a TOLVA runs", Moment::WhileStandInRuns, SIGTERM, "==== exit 143: ended by signal 15"},
      {"SIGINT while a TOLVA runs", Moment::WhileStandInRuns, SIGINT, "==== exit 130: ended by signal 2"},
      {"SIGHUP while a TOLVA runs, through the wrapper", Moment::WhileStandInRuns, SIGHUP,
       "==== exit 129: ended by signal 1", true},
      {"SIGUSR1 while a TOLVA runs", Moment::WhileStandInRuns, SIGUSR1, "==== exit 138: ended by signal 10"},
      {"SIGHUP while a TOLVA is stopped", Moment::WhileStandInStops, SIGHUP, "==== exit 129: ended by signal 1"},
      {"SIGTERM while Tolva runs", Moment::WhileTolvaReads, SIGTERM, "==== exit 255: interrupted"},
      {"SIGHUP while Tolva runs", Moment::WhileTolvaReads, SIGHUP, "==== exit 255: interrupted"},
      {"SIGQUIT while Tolva runs", Moment::WhileTolvaReads, SIGQUIT, "==== exit 255: interrupted"},
      {"Ctrl-C while Tolva runs", Moment::WhileTolvaReadsOn, SIGINT, "==== exit 255: interrupted"},
  };
  const std::string oldLines = "Dec 20 11:00:00 mgetty[70]: NMBR = 2505550142\n";
  const std::string newLines = "Dec 20 12:00:06 mgetty[77]: NMBR = 5551234\n";
  for (const Case& c : cases) {
    for (const std::string& shell : Ways(c.throughWrapper)) {
      SCOPED_TRACE(WayName(shell) + ": " + c.title);
      e2e::TempDir dir, reports;
      MakeBbs(dir, {.logNumber = "",
                    .files = {{"LOGIN.BAT", "MAX -jOlga;Other -W\r\n"},
                              {"syslog", oldLines + newLines},
                              {"mailer.log", kOwnFirstLine}}});
      // The previous call read the log up to this call's lines.
      struct stat log {};
      ASSERT_EQ(stat(dir.File("syslog").c_str(), &log), 0);
      const std::string recordAfter = std::to_string(log.st_dev) + " " + std::to_string(log.st_ino) + " " +
                                      std::to_string(log.st_size) + " syslog\n";
      dir.Write("mailer.log.position", std::to_string(log.st_dev) + " " + std::to_string(log.st_ino) + " " +
                                           std::to_string(oldLines.size()) + " syslog\n");
      ASSERT_EQ(chmod(dir.File("mailer.log.position").c_str(), 0600), 0);
      Node node{.shell = shell, .env = {"TOLVA_CONSOLE_LOG=" + kConsoleLog}};
      const std::string name = c.signal == 0 ? "" : sigabbrev_np(c.signal);
      std::string passedOn;
      // This call's lines are those the mailer added to syslog since the record.
      node.mailerLog = "syslog";
      switch (c.moment) {
        case Moment::StandInEnds255:
          WriteProgram(dir, "fake-tolva", "#!/bin/sh\nprintf 'MAX -jSam;Q;Sample -W\\r\\n' > LOGIN.BAT\nexit 255\n");
          node.tolva = dir.File("bin/fake-tolva");
          break;
        case Moment::BeforeTolva:
          // Blocked and pending when the node starts, as the node holds it.
          node.startedBy = {"/usr/bin/perl", "-e",
                            "use POSIX; sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIG" + name + ")); kill '" + name +
                                "', $$; exec {$ARGV[0]} @ARGV; exit 127"};
          break;
        case Moment::WhileStandInRuns:
          WriteProgram(dir, "slow-tolva", "#!/bin/sh\n: > tolva-runs\nexec sleep 10\n");
          node.tolva = dir.File("bin/slow-tolva");
          node.steps = {e2e::Do([&dir](int) { AwaitInFile(dir, "tolva-runs", ""); }), e2e::SendSignal(c.signal)};
          break;
        case Moment::WhileStandInStops:
          WriteProgram(dir, "stopped-tolva", "#!/bin/sh\n: > tolva-runs\nkill -STOP $$\nexec sleep 10\n");
          node.tolva = dir.File("bin/stopped-tolva");
          node.steps = {e2e::Do([&dir](int) { AwaitInFile(dir, "tolva-runs", ""); }), e2e::SleepMs(100),
                        e2e::SendSignal(c.signal)};
          break;
        case Moment::WhileTolvaReads:
        case Moment::WhileTolvaReadsOn: {
          // The fault library holds the run's opening of its user file until
          // a signal is handled.
          node.program = TOLVA_NODE_FOR_FAULTS;
          const std::vector<std::string> faults =
              e2e::FaultEnvironment("open:file=user.bbs:hold", reports.File("faults"));
          node.env.insert(node.env.end(), faults.begin(), faults.end());
          node.steps = {e2e::Do([&reports](int) { AwaitInFile(reports, "faults", "user.bbs"); }),
                        e2e::SendSignal(c.signal)};
          break;
        }
      }
      if (c.moment != Moment::StandInEnds255 && c.moment != Moment::BeforeTolva) {
        passedOn = "tolva-node: SIG" + name + " passed on to Tolva\n";
      }

      const e2e::RunResult result = RunNode(dir, node);

      EXPECT_EQ(result.exitCode, 1) << result.Dump();
      EXPECT_EQ(result.error, "") << result.Dump();
      EXPECT_EQ(result.raw, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), std::nullopt);
      const std::string console = dir.Read(kConsoleLog);
      EXPECT_TRUE(Contains(console, passedOn)) << console;
      const std::string closing = c.closing.empty() ? "" : "\n" + c.closing;
      EXPECT_TRUE(Contains(console, closing + "\n" + kStopped + "\n")) << console;
      if (c.closing.empty()) {
        EXPECT_FALSE(Contains(console, "==== exit")) << console;
      }
      EXPECT_EQ(dir.Read("mailer.log.position"), recordAfter);
      EXPECT_EQ(dir.Read("mailer.log"), kOwnFirstLine + "Dec 20 12:00:06 mgetty[77]: NMBR = 5551234\r\n");
      EXPECT_EQ(FreshCopiesLeft(dir), std::vector<std::string>{});
    }
  }
}

// A run that has not ended 5 seconds after the line hung up (here a TOLVA
// that ignores SIGHUP) is killed, and the BBS is not started: the call is
// over, and the line is free for the next.
TEST(NodeCall, ARunThatOutlivesTheHangUpIsKilled) {
  e2e::TempDir dir;
  MakeBbs(dir, {});
  WriteProgram(dir, "deaf-tolva", "#!/bin/sh\ntrap '' HUP\n: > tolva-runs\nexec sleep 30\n");
  Node node{.tolva = dir.File("bin/deaf-tolva"), .env = {"DEVICE=ttyS1"}};
  node.steps = {e2e::Do([&dir](int) { AwaitInFile(dir, "tolva-runs", ""); }), e2e::SendSignal(SIGHUP)};

  const e2e::RunResult result = RunNode(dir, node);

  EXPECT_EQ(result.exitCode, 1) << result.Dump();
  EXPECT_EQ(result.raw, "") << result.Dump();
  EXPECT_EQ(BbsArguments(dir), std::nullopt);
  EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)),
            (std::vector<std::string>{"==== DATE line ttyS1", "tolva-node: SIGHUP passed on to Tolva",
                                      "tolva-node: Tolva's run had not ended 5 seconds after SIGHUP; it is killed",
                                      "==== exit 137: ended by signal 9", kStopped}));
}

// A run that takes longer than TOLVA_TIMEOUT is killed, and the BBS starts
// without auto-login: a TOLVA that sleeps, and Tolva's own run held at the
// opening of its user file.
TEST(NodeCall, ARunLongerThanTolvaTimeoutIsKilled) {
  for (const bool ownRun : {false, true}) {
    SCOPED_TRACE(ownRun ? "Tolva's own run" : "a TOLVA");
    e2e::TempDir dir, reports;
    MakeBbs(dir, {.files = {{"LOGIN.BAT", "MAX -jOlga;Other -W\r\n"}}});
    WriteProgram(dir, "sleepy-tolva", "#!/bin/sh\nexec sleep 30\n");
    Node node{.env = {"DEVICE=ttyS1", "TOLVA_TIMEOUT=1"}};
    if (ownRun) {
      node.program = TOLVA_NODE_FOR_FAULTS;
      const std::vector<std::string> faults = e2e::FaultEnvironment("open:file=user.bbs:hold", reports.File("faults"));
      node.env.insert(node.env.end(), faults.begin(), faults.end());
    } else {
      node.tolva = dir.File("bin/sleepy-tolva");
    }

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
    EXPECT_FALSE(dir.Exists("LOGIN.BAT"));
    const std::vector<std::string> lines = NodeLines(dir.Read(kConsoleLog));
    EXPECT_EQ(lines, (std::vector<std::string>{"==== DATE line ttyS1",
                                               "tolva-node: Tolva's run had not ended after 1 second (TOLVA_TIMEOUT); "
                                               "it is killed and the BBS starts without auto-login",
                                               "==== exit 137: ended by signal 9"}));
  }
}

// Under a file-size limit smaller than the console log, a write to it fails
// (EFBIG) instead of ending the node: its lines go to the system log, and
// the call goes on as without the limit.
TEST(NodeCall, AFileSizeLimitBelowTheConsoleLogsSize) {
  e2e::TempDir dir;
  const std::string earlier(4096, '.');
  MakeBbs(dir, {.files = {{kConsoleLog, earlier}}});
  ASSERT_EQ(chmod(dir.File(kConsoleLog).c_str(), 0600), 0);
  // 1 block: 512 bytes under sh's ulimit, 1024 under bash's.
  const Node node{.startedBy = {"/bin/sh", "-c", "ulimit -f 1 && exec \"$@\"", "sh"}};

  const e2e::RunResult result = RunNode(dir, node);

  EXPECT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.raw, "") << result.Dump();
  EXPECT_EQ(BbsArguments(dir), kSam);
  EXPECT_EQ(dir.Read("CALLERID.TXT"), "555-1234\r\n");
  EXPECT_EQ(dir.Read(kConsoleLog), earlier);
  EXPECT_EQ(FreshCopiesLeft(dir), std::vector<std::string>{});
}

// The BBS is the node's own process, exec'd by it: the process id the getty
// started, its session and the caller's line as its controlling terminal.
TEST(NodeCall, TheBbsKeepsTheNodesProcessAndTerminal) {
  // Its process id, session and controlling terminal (tty_nr, from
  // /proc/PID/stat), and the device of its standard input (major and minor,
  // in hexadecimal).
  const std::string bbs = kFakeBbs +
                          "read -r pid command state parent group session terminal rest < /proc/$$/stat\n"
                          "echo \"$$ $session $terminal $(stat -L -c '%t %T' /proc/$$/fd/0)\" > \"$0.process\"\n";
  for (const std::string& shell : {std::string(""), std::string("/bin/sh")}) {
    SCOPED_TRACE(WayName(shell));
    e2e::TempDir dir;
    MakeBbs(dir, Bbs());
    WriteProgram(dir, kBbsName, bbs);
    Node node{.shell = shell};
    pid_t nodePid = 0;
    node.steps = {e2e::Do([&nodePid](int pid) { nodePid = pid; })};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kSam);
    std::istringstream process(dir.Read("bin/" + kBbsName + ".process"));
    long pid = 0, session = 0;
    unsigned long terminal = 0, major = 0, minor = 0;
    process >> pid >> session >> terminal >> std::hex >> major >> minor;
    ASSERT_FALSE(process.fail()) << process.str();
    EXPECT_EQ(pid, nodePid);
    EXPECT_EQ(session, pid);  // the getty's session, led by the node
    // The controlling terminal is the caller's line.
    EXPECT_NE(terminal, 0u);
    EXPECT_EQ(terminal, (minor & 0xff) | (major << 8) | ((minor & ~0xfful) << 12));
  }
}

// A BBS that cannot be started ends the call as a shell would: 127 when its
// program is not found, 126 when it cannot be run, the reason in the console
// log.
TEST(NodeCall, ABbsThatCannotBeStarted) {
  struct Case {
    const char* title;
    std::string bbsCommand;
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {"not on PATH", "no-such-bbs -w", 127, "cannot start the BBS no-such-bbs (No such file or directory)"},
      {"a missing path", "/nonexistent/max -w", 127,
       "cannot start the BBS /nonexistent/max (No such file or directory)"},
      {"not executable", "./plain-file -w", 126, "cannot start the BBS ./plain-file (Permission denied)"},
      {"a directory", "./bin -w", 126, "cannot start the BBS ./bin (Permission denied)"},
      {"no program at all", "   ", 1, "BBS names no program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir;
    MakeBbs(dir, {.files = {{"plain-file", "#!/bin/sh\n"}}});
    const Node node{.bbsCommand = c.bbsCommand};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    const std::vector<std::string> lines = NodeLines(dir.Read(kConsoleLog));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "tolva-node: " + c.says);
    // Tolva's run was complete.
    EXPECT_EQ(dir.Read("CALLERID.TXT"), "555-1234\r\n");
  }
}

#else

TEST(NodeCall, StartsTheBbsWithTheLoginWordOrItsOwnSwitches) {
  GTEST_SKIP() << "the sample user-file tool (TOLVA_EXAMPLES) is not built";
}

#endif

}  // namespace
