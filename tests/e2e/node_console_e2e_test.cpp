// Where the node puts Tolva's console: off the caller's line, in a process
// group of its own without a controlling terminal, its text in the console log; on a terminal the sysop names; on the
// node's own terminal for a try by hand. (When the console log cannot be
// written: node_syslog_e2e_test.cpp.)

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "node_fixture.h"

namespace {

#ifdef TOLVA_NODE_TESTS

using namespace node_test;

const std::string kRunDone = "==== exit 0: the run completed";

// A terminal for TOLVA_TERMINAL: a pseudo-terminal that no session holds.
class SpareTerminal {
 public:
  SpareTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    name_ = ttyname(slave_);
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~SpareTerminal() {
    if (holder_ > 0) {
      kill(holder_, SIGKILL);
      waitpid(holder_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }
  const std::string& Name() const { return name_; }
  void Type(const std::string& keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
  }
  // Everything written to the terminal so far.
  std::string Output() const {
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    return output;
  }
  // Makes the terminal the controlling terminal of another session.
  void HoldInAnotherSession() {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    holder_ = fork();
    ASSERT_GE(holder_, 0);
    if (holder_ == 0) {
      setsid();
      const int fd = open(name_.c_str(), O_RDWR);
      (void)!write(ready[1], fd >= 0 ? "y" : "n", 1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  pid_t holder_ = -1;
  std::string name_;
};

Node GettyNode() {
  Node node;
  node.env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234", "DEVICE=ttyS1"};
  return node;
}

Bbs GettyBbs() {
  Bbs bbs;
  bbs.logNumber = "";
  return bbs;
}

// By default Tolva has no controlling terminal (/dev/tty is none there) and
// a process group of its own, so that no signal of the caller's line reaches
// it and nothing of its reaches the line; standard input from /dev/null; its
// console text is in the console log.
// A stand-in TOLVA notes how it was started, then runs the real one, which
// hands the login word back through TOLVA_LOGIN_FD.
TEST(NodeConsole, TolvaRunsOffTheCallersLine) {
  const std::string probe =
      "#!/bin/sh\n"
      "{\n"
      "  readlink /proc/$$/fd/0\n"
      "  if (: < /dev/tty) 2> /dev/null; then echo a terminal; else echo no terminal; fi\n"
      "  read -r pid command state parent group session terminal rest < /proc/$$/stat\n"
      "  if [ \"$group\" = $$ ]; then echo its own process group; else echo the node\\'s process group; fi\n"
      "  echo \"controlling terminal $terminal\"\n"
      "  echo \"$parent\"\n"
      "  echo \"$@\"\n"
      "} > probe.txt\n"
      "exec \"$REAL_TOLVA\" \"$@\"\n";
  std::vector<std::string> ways = Ways(true);
  ways.insert(ways.begin(), "");
  for (const std::string& shell : ways) {
    SCOPED_TRACE(WayName(shell));
    e2e::TempDir dir;
    MakeBbs(dir, GettyBbs());
    WriteProgram(dir, "probe-tolva", probe);
    Node node = GettyNode();
    node.shell = shell;
    node.tolva = dir.File("bin/probe-tolva");
    node.env.push_back(std::string("REAL_TOLVA=") + TOLVA_BINARY);
    pid_t nodePid = 0;
    node.steps = {e2e::Do([&nodePid](int pid) { nodePid = pid; })};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kSam);
    // Started by the node itself, with the configuration as its argument.
    EXPECT_EQ(dir.Read("probe.txt"), "/dev/null\nno terminal\nits own process group\ncontrolling terminal 0\n" +
                                         std::to_string(nodePid) + "\ntolva.cfg\n");
    const std::string console = dir.Read(kConsoleLog);
    EXPECT_TRUE(Contains(console, kBannerDone + "Reading log file to extract Caller-id info\r\n")) << console;
    EXPECT_TRUE(Contains(console, "The caller's phone number is: 555-1234\r\n")) << console;
    EXPECT_EQ(NodeLines(console), (std::vector<std::string>{"==== DATE line ttyS1", kRunDone}));
  }
}

// TOLVA_TERMINAL: Tolva's own terminal, in colour, where a key stops the log
// scan; one that cannot be had sends the run to the console log, which says
// why.
TEST(NodeConsole, TolvaOnTheTerminalTheSysopNames) {
  enum class Terminal { Spare, KeyTyped, Missing, RegularFile, OtherSession, OtherUser };
  struct Case {
    const char* title;
    Terminal terminal;
    std::string why;  // the console log's reason; "" when Tolva has the terminal
  };
  const Case cases[] = {
      {"a spare terminal", Terminal::Spare, ""},
      {"a key typed there", Terminal::KeyTyped, ""},
      {"a missing terminal", Terminal::Missing, "is not a terminal; the run goes here"},
      {"a regular file", Terminal::RegularFile, "is not a terminal; the run goes here"},
      {"another session's terminal", Terminal::OtherSession,
       "is the terminal of another session, or cannot be opened; the run goes here"},
      {"another user's terminal", Terminal::OtherUser, "is not the BBS user's to read and write; the run goes here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.terminal == Terminal::OtherUser && geteuid() != 0) {
      std::printf("skipped \"%s\": only root can give a terminal to another user\n", c.title);
      continue;
    }
    e2e::TempDir dir;
    MakeBbs(dir, GettyBbs());
    SpareTerminal spare;
    std::string name = spare.Name();
    if (c.terminal == Terminal::KeyTyped) spare.Type("x");
    if (c.terminal == Terminal::Missing) name = dir.File("tty9");
    if (c.terminal == Terminal::RegularFile) {
      dir.Write("tty9", "");
      name = dir.File("tty9");
    }
    if (c.terminal == Terminal::OtherSession) spare.HoldInAnotherSession();
    if (c.terminal == Terminal::OtherUser) {
      ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
    }
    spare.Output();  // the echo of a key typed there
    Node node = GettyNode();
    node.env.push_back("TOLVA_TERMINAL=" + name);

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    const std::string there = spare.Output();
    const std::string console = dir.Read(kConsoleLog);
    if (c.why.empty()) {
      // The banner in colour: light cyan on blue for the name.
      EXPECT_TRUE(Contains(there, "\x1b[96;44;25mTolva")) << there;
      EXPECT_TRUE(Contains(there, kBannerDone)) << there;
      EXPECT_FALSE(Contains(console, "Version: 1.03")) << console;
      EXPECT_EQ(NodeLines(console), (std::vector<std::string>{"==== DATE line ttyS1", kRunDone}));
    } else {
      EXPECT_EQ(there, "");
      EXPECT_TRUE(Contains(console, kBannerDone)) << console;
      EXPECT_EQ(NodeLines(console),
                (std::vector<std::string>{"==== DATE line ttyS1", "tolva-node: TOLVA_TERMINAL " + name + " " + c.why,
                                          kRunDone}));
    }
    if (c.terminal == Terminal::KeyTyped) {
      EXPECT_EQ(dir.Read("CALLERID.TXT"), "\r\n");
      EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
    } else {
      EXPECT_EQ(dir.Read("CALLERID.TXT"), "555-1234\r\n");
      EXPECT_EQ(BbsArguments(dir), kSam);
    }
  }
}

// TOLVA_TERMINAL=/dev/tty keeps Tolva on the node's own terminal, for a try
// by hand.
TEST(NodeConsole, TolvaOnTheNodesOwnTerminal) {
  e2e::TempDir dir;
  MakeBbs(dir, GettyBbs());
  Node node = GettyNode();
  node.env.push_back("TOLVA_TERMINAL=/dev/tty");

  const e2e::RunResult result = RunNode(dir, node);

  EXPECT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_GE(result.FindRow("The caller's phone number is: 555-1234"), 0) << result.Dump();
  EXPECT_TRUE(Contains(result.raw, "\x1b[96;44;25mTolva")) << result.Dump();
  EXPECT_EQ(BbsArguments(dir), kSam);
  EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)), (std::vector<std::string>{"==== DATE line ttyS1", kRunDone}));
}

// The umask and LC_ALL the node is given reach Tolva's run (its own, or a
// TOLVA it starts) and the BBS, as does the core-size limit, while the node's own files are the BBS
// user's alone; without DEVICE the heading names the terminal on standard
// input, or none.
TEST(NodeConsole, TheGivenUmaskLocaleAndLineName) {
  const std::string probe =
      "#!/bin/sh\n"
      "umask > tolva-umask.txt\n"
      "printf '%s' \"${LC_ALL-(unset)}\" > tolva-locale.txt\n"
      "exec \"$REAL_TOLVA\" \"$@\"\n";
  const std::string bbs = kFakeBbs + "umask > \"$0.umask\"\nulimit -c > \"$0.core\"\n";
  struct Case {
    const char* title;
    const char* input;    // standard input of the node, "" for the caller's line
    const char* heading;  // the heading's line name, up to its end or "*"
    bool standIn;         // TOLVA names the probe
  };
  const Case cases[] = {
      {"standard input is the caller's line", "", "==== DATE line /dev/pts/*", false},
      {"standard input is no terminal", "< /dev/null", "==== DATE line none", false},
      {"a TOLVA the node starts", "", "==== DATE line /dev/pts/*", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir;
    MakeBbs(dir, GettyBbs());
    WriteProgram(dir, "probe-tolva", probe);
    WriteProgram(dir, kBbsName, bbs);
    // The node turns core dumps off for itself, and gives the BBS the limit
    // back. (A sanitized node would find them off: AddressSanitizer turns them
    // off at its start unless told not to.)
    WriteProgram(dir, "caller",
                 "#!/bin/sh\numask 027\nulimit -S -c 1000 2> /dev/null\nulimit -c > caller.core\n"
                 "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}disable_coredump=0 exec \"$@\" " +
                     std::string(c.input) + "\n");
    Node node{.locale = "C.UTF-8",
              .env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234", "REAL_TOLVA=" + std::string(TOLVA_BINARY)},
              .startedBy = {dir.File("bin/caller")}};
    if (c.standIn) node.tolva = dir.File("bin/probe-tolva");

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kSam);
    EXPECT_EQ(dir.Read("bin/" + kBbsName + ".umask"), "0027\n");
    EXPECT_EQ(dir.Read("bin/" + kBbsName + ".locale"), "C.UTF-8");
    EXPECT_EQ(dir.Read("bin/" + kBbsName + ".core"), dir.Read("caller.core"));
    if (c.standIn) {
      EXPECT_EQ(dir.Read("tolva-umask.txt"), "0027\n");
      EXPECT_EQ(dir.Read("tolva-locale.txt"), "C.UTF-8");
    }
    // The files Tolva's run makes itself follow the umask.
    struct stat callerFile {};
    ASSERT_EQ(stat(dir.File("CALLERID.TXT").c_str(), &callerFile), 0);
    EXPECT_EQ(callerFile.st_mode & 0777, 0640u);
    for (const std::string& own : {std::string("MAILER.LOG"), kConsoleLog}) {
      struct stat status {};
      ASSERT_EQ(stat(dir.File(own).c_str(), &status), 0) << own;
      EXPECT_EQ(status.st_mode & 0777, 0600u) << own;
    }
    const std::vector<std::string> lines = NodeLines(dir.Read(kConsoleLog));
    ASSERT_EQ(lines.size(), 2u);
    const std::string heading = c.heading;
    if (heading.back() == '*') {
      EXPECT_EQ(lines[0].rfind(heading.substr(0, heading.size() - 1), 0), 0u) << lines[0];
    } else {
      EXPECT_EQ(lines[0], heading);
    }
    EXPECT_EQ(lines[1], kRunDone);
  }
}

#endif

}  // namespace
