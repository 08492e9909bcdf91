// When the console log cannot be written, the node's messages go to syslog,
// tagged tolva-node, and never to the caller's line. The node runs as root in
// a private mount namespace whose /dev/log is a datagram socket the test
// reads.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "node_fixture.h"

namespace {

#ifdef TOLVA_NODE_TESTS

using namespace node_test;

// In the namespace: a /dev of its own, the few nodes the node uses and the
// test's socket as /dev/log; then the node ($2) in its place. DIR ($1) holds
// the mount point dev/ and the socket log.socket.
constexpr char kPrivateDevLog[] =
    "set -e\n"
    "dev=$1/dev\n"
    "mount -n -t tmpfs -o mode=755 tolva-test-dev \"$dev\"\n"
    "for node in null zero tty; do : > \"$dev/$node\"; mount -n --bind \"/dev/$node\" \"$dev/$node\"; done\n"
    "mkdir \"$dev/pts\"\n"
    "mount -n --bind /dev/pts \"$dev/pts\"\n"
    "ln -s /proc/self/fd \"$dev/fd\"\n"
    ": > \"$dev/log\"\n"
    "mount -n --bind \"$1/log.socket\" \"$dev/log\"\n"
    "mount -n --move \"$dev\" /dev\n"
    "exec \"$2\"\n";

const std::vector<std::string> kInNamespace = {"/usr/bin/unshare", "--mount", "--propagation",
                                               "private",          "/bin/sh", "-c"};

// Why the namespace cannot be had here, or "".
std::string WhyNoNamespace() {
  if (geteuid() != 0) return "a private /dev/log needs root (a mount namespace of its own)";
  if (std::system("/usr/bin/unshare --mount --propagation private /bin/true 2> /dev/null") != 0) {
    return "root cannot make a private mount namespace here (unshare --mount failed)";
  }
  return "";
}

// The socket behind the namespace's /dev/log, closed with the object.
class LogSocket {
 public:
  explicit LogSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bound_ = fd_ >= 0 && path.size() < sizeof address.sun_path;
    if (bound_) {
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
  }
  ~LogSocket() {
    if (fd_ >= 0) close(fd_);
  }
  LogSocket(const LogSocket&) = delete;
  LogSocket& operator=(const LogSocket&) = delete;
  bool Bound() const { return bound_; }
  int Fd() const { return fd_; }

 private:
  int fd_;
  bool bound_ = false;
};

// Each datagram's tag and message, "tolva-node: message", with the
// priority, time and process id taken out; "(no tag)" and the datagram when
// it has none.
std::vector<std::string> Messages(const LogSocket& socket) {
  std::vector<std::string> messages;
  char datagram[2048];
  ssize_t got;
  while ((got = recv(socket.Fd(), datagram, sizeof datagram, MSG_DONTWAIT)) > 0) {
    const std::string text(datagram, static_cast<std::size_t>(got));
    const std::size_t tag = text.find("tolva-node[");
    const std::size_t end = text.find("]: ", tag);
    const bool user = text.rfind("<13>", 0) == 0;  // the user facility, notice
    if (!user || tag == std::string::npos || end == std::string::npos) {
      messages.push_back("(no tag) " + text);
    } else {
      messages.push_back("tolva-node: " + text.substr(end + 3));
    }
  }
  return messages;
}

TEST(NodeSyslog, AConsoleLogThatCannotBeWritten) {
  const std::string why = WhyNoNamespace();
  if (!why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* title;
    std::string extraLines;  // of the configuration
    std::string consoleLog;  // TOLVA_CONSOLE_LOG; "" leaves it unset
    std::vector<std::string> logged;
    Arguments arguments;
    std::string callerFile;  // "" when Tolva writes none
    std::string batchAfter;  // "(removed)" when there is none
    bool fifo = false;       // the console log is a named pipe that no one reads
    std::string tolva = "";  // TOLVA
  };
  const std::string oldBatch = "MAX -jOlga;Other -W\r\n";
  const std::string samBatch = "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n";
  const std::string heading = "tolva-node: ==== DATE line ttyS1";
  const std::string done = "tolva-node: ==== exit 0: the run completed";
  const std::string unreadable =
      "tolva-node: cannot read the configuration: No LOGFILE keyword in the logfile!; the BBS starts without "
      "auto-login";
  const std::string notKnown =
      "tolva-node: the node runs as root and its directory, whose owner Tolva's run would take, is not known (the "
      "configuration could not be read)";
  const std::string notRun = "tolva-node: Tolva is not run; the BBS starts without auto-login";
  const Case cases[] = {
      {"a console log in a missing directory",
       "",
       "gone/console.log",
       {"tolva-node: cannot write the console log gone/console.log (No such file or directory); Tolva's console "
        "text is dropped",
        heading, done},
       kSam,
       "555-1234\r\n",
       samBatch},
      {"a named pipe as the console log",
       "",
       "console.fifo",
       {"tolva-node: cannot write the console log console.fifo (it is not a regular file); Tolva's console text "
        "is dropped",
        heading, done},
       kSam,
       "555-1234\r\n",
       samBatch,
       true},
      // The configuration names no LOGFILE, so there is no console log
      // beside it; Tolva's run fails as the configuration's reading did.
      // Run as root, the node does not know whose rights the run would have,
      // and does not start it.
      {"a configuration that cannot be read", "LOGFILE \r\n", "",
       geteuid() == 0 ? std::vector<std::string>{"tolva-node: no console log (the configuration could not be read and "
                                                 "TOLVA_CONSOLE_LOG is unset); Tolva's console text is dropped",
                                                 heading, unreadable, notKnown, notRun}
                      : std::vector<std::string>{"tolva-node: no console log (the configuration could not be read and "
                                                 "TOLVA_CONSOLE_LOG is unset); Tolva's console text is dropped",
                                                 heading, unreadable,
                                                 "tolva-node: ==== exit 3: a configuration error, or a file could not "
                                                 "be used"},
       kOwnSwitches, "", oldBatch},
      // What the node's child says goes there too.
      {"a TOLVA that cannot be run",
       "",
       "gone/console.log",
       {"tolva-node: cannot write the console log gone/console.log (No such file or directory); Tolva's console "
        "text is dropped",
        heading, "tolva-node: cannot run TOLVA /nonexistent/tolva (No such file or directory)",
        "tolva-node: ==== exit 127: the program was not found"},
       kOwnSwitches,
       "",
       "(removed)",
       false,
       "/nonexistent/tolva"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir;
    Bbs bbs{.extraLines = c.extraLines, .logNumber = ""};
    // An old batch file, which a configuration that cannot be read leaves.
    bbs.files = {{"LOGIN.BAT", oldBatch}, {"dev/.keep", ""}};
    MakeBbs(dir, bbs);
    if (c.fifo) dir.MakeFifo(c.consoleLog);
    const LogSocket socket(dir.File("log.socket"));
    ASSERT_TRUE(socket.Bound());
    Node node{.tolva = c.tolva, .env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234", "DEVICE=ttyS1"}};
    if (!c.consoleLog.empty()) node.env.push_back("TOLVA_CONSOLE_LOG=" + c.consoleLog);
    node.startedBy = kInNamespace;
    node.startedBy.push_back(kPrivateDevLog);
    node.startedBy.push_back("sh");
    node.startedBy.push_back(dir.Path());

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_FALSE(result.timedOut) << result.Dump();
    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), c.arguments);
    std::vector<std::string> logged = Messages(socket);
    // The heading's date and time.
    for (std::string& line : logged) {
      if (line.rfind("tolva-node: ==== 2", 0) == 0 && line.size() > 36)
        line = "tolva-node: ==== DATE" + line.substr(36);
    }
    EXPECT_EQ(logged, c.logged);
    EXPECT_FALSE(dir.Exists(kConsoleLog));
    EXPECT_EQ(dir.Exists("CALLERID.TXT") ? dir.Read("CALLERID.TXT") : "", c.callerFile);
    EXPECT_EQ(dir.Exists("LOGIN.BAT") ? dir.Read("LOGIN.BAT") : "(removed)", c.batchAfter);
  }
}

#endif

}  // namespace
