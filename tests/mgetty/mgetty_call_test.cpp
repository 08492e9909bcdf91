// Calls answered by the real mgetty (Debian's package) on a modem simulated on
// a pseudo-terminal, through a node wrapper and the built tolva-node,
// set up as the README's mgetty hook-up says. What reaches the caller's side
// of the line is mgetty's text and the BBS's, never a byte of Tolva's.
//
// Every call runs in a private mount namespace of its own
// (mgetty-in-namespace.sh): its own /dev holding the line /dev/ttyV0, its own
// /etc/mgetty, /run and /var/log. So the calls run side by side, and nothing
// outside the test's directory changes. Where root cannot make such a
// namespace (mount_namespace_probe.h), the test is skipped with the reason.
// The BBS runs as the existing unprivileged user `nobody`, in a node directory
// that user owns.

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness/temp_dir.h"
#include "harness/user_record.h"
#include "mount_namespace_probe.h"

extern char** environ;

namespace {

const std::string kMgetty = "/sbin/mgetty";
const std::string kCallerIdCommand = "AT+VCID=1";
const std::string kIssue = "Welcome to the test BBS";
const std::string kLoginPrompt = "BBS login: ";
const std::string kBbsEnd = "BBS: end\r\n";
// Each wait of a call; a call takes a few seconds, most of them mgetty's own
// pauses, but the machine may be loaded.
constexpr auto kStepTimeout = std::chrono::seconds(60);

// One call: how the modem rings and what the caller types, and what the call
// must leave behind.
struct Call {
  std::string name;
  int rings = 2;              // mgetty's `rings`
  std::string callerIdLines;  // what the modem reports between the first and second RING
  std::string typed;          // the caller's answer to the login prompt
  std::string callerFile;     // the caller-number file after the call
  std::string bbsText;        // what the caller receives from the BBS
  std::string console;        // what the run's text in the console log holds
};

const std::string kNoLogin = "BBS: -w\r\nBBS: -p1\r\n" + kBbsEnd;
const std::string kKnownCaller = "The caller's phone number is: 555-1234\r\nName: Sam Q Sample\r\n";
// Tolva's banner, and the end of a run, in the console log.
const std::string kBannerEnd = "Version: 1.03\r\n";
const std::string kRunEnd = "==== exit 0: the run completed\n";

// A call from Sam Q Sample, whose number the user file holds: the BBS is
// started with his login word.
Call KnownCaller(const std::string& name, const std::string& callerIdLines, const std::string& typed) {
  return {.name = name,
          .callerIdLines = callerIdLines,
          .typed = typed,
          .callerFile = "555-1234\r\n",
          .bbsText = "BBS: -jSam;Q;Sample\r\n" + kNoLogin,
          .console = kKnownCaller};
}

// A call whose number, as Tolva shows it, matches no user: the number goes to
// the caller-number file and the BBS starts with its own switches alone.
Call UnmatchedCaller(const std::string& name, const std::string& callerIdLines, const std::string& typed,
                     const std::string& shown) {
  return {.name = name,
          .callerIdLines = callerIdLines,
          .typed = typed,
          .callerFile = shown + "\r\n",
          .bbsText = kNoLogin,
          .console = "The caller's phone number is: " + shown + "\r\n==== exit 0"};
}

const std::vector<Call> kCalls = {
    KnownCaller("known caller", "DATE = 1220\r\nTIME = 0714\r\nNMBR = 5551234\r\nNAME = SAM Q SAMPLE\r\n", "sam\r"),
    // The LF waits on the line, unread, while Tolva runs.
    KnownCaller("known caller typing CR LF", "DATE = 1220\r\nTIME = 0714\r\nNMBR = 5551234\r\n", "sam\r\n"),
    UnmatchedCaller("unknown caller", "DATE = 1220\r\nTIME = 0715\r\nNMBR = 5550000\r\n", "guest\r", "555-0000"),
    UnmatchedCaller("withheld number", "DATE = 1220\r\nTIME = 0716\r\nNMBR = P\r\n", "sam\r", "unavailable."),
    // mgetty picks up before the caller-ID report, which then never comes.
    {.name = "answered on the first ring",
     .rings = 1,
     .callerIdLines = "",
     .typed = "sam\r",
     .callerFile = "\r\n",
     .bbsText = kNoLogin,
     .console = "tolva-node: no number from the getty (CALLER_ID is none)\n"},
};

// The node's files: Tolva's configuration with paths relative to the node
// directory the wrapper starts the node program in, and the user file.
const std::string kTolvaConfig =
    "LOGFILE MAILER.LOG\r\nOUTPUT CALLERID.TXT\r\nUSERBBS USER.BBS\r\nAREACODE 604\r\n"
    "MODEMSTRING NMBR =\r\nLOADMAX MAX -W -P1\r\nBATCH LOGIN.BAT\r\n";

// The stand-in BBS: each argument on a line of its own, on the caller's line.
const std::string kFakeBbs =
    "#!/bin/sh\n"
    "for word do printf 'BBS: %s\\n' \"$word\"; done\n"
    "printf 'BBS: end\\n'\n";

bool WriteExecutable(const std::string& path, const std::string& text) {
  e2e::WriteFileBytes(path, text);
  return chmod(path.c_str(), 0755) == 0;
}

std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char character : bytes) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte == '\n') {
      text += "\\n\n";
    } else if (byte >= 32 && byte < 127 && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

std::string FileOrNote(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return "(no " + path + ")\n";
  return e2e::ReadFileBytes(path);
}

// The files of one line, laid out for mgetty-in-namespace.sh, and of its node.
struct LineFiles {
  std::string dir;   // the line directory
  std::string node;  // the node directory, the BBS user's
};

bool MakeLine(const std::string& dir, const std::string& bin, const Call& call, uid_t bbsUid, gid_t bbsGid,
              LineFiles* files) {
  files->dir = dir;
  files->node = dir + "/node";
  for (const char* sub : {"", "/dev", "/etc-mgetty", "/run", "/run/lock", "/log", "/log/mgetty", "/node"}) {
    if (mkdir((dir + sub).c_str(), 0755) != 0) return false;
  }
  e2e::WriteFileBytes(dir + "/run/utmp", "");
  e2e::WriteFileBytes(dir + "/log/wtmp", "");

  // mgetty.config as the README has it, with what a pseudo-terminal needs:
  // no DTR to toggle, and a login prompt and issue of the test's own.
  e2e::WriteFileBytes(dir + "/etc-mgetty/mgetty.config",
                      "port ttyV0\n"
                      "  data-only yes\n"
                      "  init-chat \"\" ATZ OK ATS0=0 OK " +
                          kCallerIdCommand +
                          " OK\n"
                          "  rings " +
                          std::to_string(call.rings) +
                          "\n"
                          "  login-conf-file /etc/mgetty/login.config.ttyV0\n"
                          "  toggle-dtr no\n"
                          "  issue-file /etc/mgetty/issue\n"
                          "  login-prompt " +
                          kLoginPrompt.substr(0, kLoginPrompt.size() - 1) + "\\040\n");
  e2e::WriteFileBytes(dir + "/etc-mgetty/issue", kIssue + "\n");
  // mgetty reads a login.config only when it is root's, mode 0600.
  const std::string loginConfig = dir + "/etc-mgetty/login.config.ttyV0";
  e2e::WriteFileBytes(loginConfig, "*\tnobody\tbbs\t" + files->node + "/bbs-node\n");
  if (chmod(loginConfig.c_str(), 0600) != 0) return false;

  // The node's wrapper, as the README has it: the node's directory and
  // settings, then the node program.
  const std::string& node = files->node;
  if (!WriteExecutable(node + "/bbs-node",
                       "#!/bin/sh\n"
                       "cd '" +
                           node +
                           "' || exit 1\n"
                           "CALLER_ID_SOURCE=getty\n"
                           "TOLVA_CONFIG=tolva.cfg\n"
                           "BBS='" +
                           bin +
                           "/max -w -p1'\n"
                           "export CALLER_ID_SOURCE TOLVA_CONFIG BBS\n"
                           "exec '" +
                           bin + "/tolva-node' \"$@\"\n")) {
    return false;
  }
  e2e::WriteFileBytes(node + "/tolva.cfg", kTolvaConfig);
  e2e::WriteFileBytes(node + "/USER.BBS", e2e::UserRecord("Olga Other", "250 555 0142", "!olga") +
                                              e2e::UserRecord("Sam Q Sample", "(604)555-1234", "!secret"));
  return chown(node.c_str(), bbsUid, bbsGid) == 0;
}

// The modem's end of the line: everything mgetty and the programs after it
// sent, read as it comes.
struct Modem {
  int master = -1;
  std::string received;
  std::size_t commandsTaken = 0;  // bytes of `received` already taken as commands
  std::string error;

  void Send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
        error = std::string("writing to the line: ") + std::strerror(errno);
        return;
      }
    }
  }

  // Reads what arrives within `millis`.
  void Read(int millis) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, millis) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
  }

  // Reads until `done` holds; false, with `error` set to what was awaited,
  // when it does not within the step timeout.
  bool Await(const std::string& what, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        error = "timed out waiting for " + what;
        return false;
      }
      Read(20);
    }
    return true;
  }

  // The next command mgetty sent (ended by CR), without the line ends that
  // came in front of it.
  bool NextCommand(std::string* command) {
    std::size_t end = std::string::npos;
    if (!Await("a command from mgetty", [&] {
          end = received.find('\r', commandsTaken);
          return end != std::string::npos;
        })) {
      return false;
    }
    *command = received.substr(commandsTaken, end - commandsTaken);
    command->erase(0, command->find_first_not_of("\r\n"));
    commandsTaken = end + 1;
    return true;
  }
};

struct CallResult {
  std::string error;       // the step that failed; "" when the call went through
  int status = -1;         // the line's last program's exit status
  std::string callerSide;  // every byte sent to the caller after CONNECT
};

// The simulated modem and caller for one call on the line in `files`.
CallResult PlaceCall(const Call& call, const LineFiles& files, const std::string& namespaceScript) {
  CallResult result;
  Modem modem;
  modem.master = open("/dev/ptmx", O_RDWR | O_NOCTTY | O_CLOEXEC);
  char slaveName[64];
  if (modem.master < 0 || grantpt(modem.master) != 0 || unlockpt(modem.master) != 0 ||
      ptsname_r(modem.master, slaveName, sizeof slaveName) != 0) {
    result.error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return result;
  }
  // Held open for the whole call, so that the modem's end never reads EIO
  // while mgetty closes and reopens the line.
  const int slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    result.error = std::string("cannot open ") + slaveName + ": " + std::strerror(errno);
    close(modem.master);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string setupErrors = files.dir + "/setup.err";
  posix_spawn_file_actions_addopen(&actions, 2, setupErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words = {"unshare", "--mount",       "--propagation", "private",
                                    "/bin/sh", namespaceScript, files.dir,       slaveName};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "unshare", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.error = std::string("cannot run unshare: ") + std::strerror(spawned);
    close(slave);
    close(modem.master);
    return result;
  }

  bool ended = false;
  int status = 0;
  const auto hasEnded = [&] {
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended;
  };
  const auto sees = [&](const std::string& text, std::size_t from) {
    return [&modem, text, from] { return modem.received.find(text, from) != std::string::npos; };
  };
  const std::string lock = files.dir + "/run/lock/LCK..ttyV0";

  // The modem's side of the initialisation: OK to each command, up to the
  // caller-ID command. mgetty then gives up the line's lock and waits for a
  // call.
  std::string command;
  bool steps = true;
  do {
    steps = modem.NextCommand(&command);
    if (steps) modem.Send("\r\nOK\r\n");
  } while (steps && command != kCallerIdCommand);
  steps = steps && modem.Await("mgetty to wait for a call", [&] { return access(lock.c_str(), F_OK) != 0; });
  if (steps) {
    modem.Send("\r\nRING\r\n");
    if (call.rings > 1) modem.Send("\r\n" + call.callerIdLines + "\r\nRING\r\n");
    steps = modem.NextCommand(&command);
  }
  if (steps && command != "ATA") {
    modem.error = "mgetty sent " + command + " instead of ATA";
    steps = false;
  }
  std::size_t connected = modem.commandsTaken;
  if (steps) {
    modem.Send("\r\nCONNECT 33600\r\n");
    steps = modem.Await("the login prompt", sees(kLoginPrompt, connected));
  }
  if (steps) {
    modem.Send(call.typed);
    steps =
        modem.Await("the end of the BBS's text", sees(kBbsEnd, connected)) && modem.Await("the BBS to exit", hasEnded);
  }
  if (!steps) {
    result.error = modem.error.empty() ? "the call did not go through" : modem.error;
    if (!hasEnded()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  modem.Read(0);
  result.callerSide = modem.received.substr(std::min(connected, modem.received.size()));
  close(slave);
  close(modem.master);
  return result;
}

std::string Listing(const std::string& directory) {
  std::string names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    names += entry.path().filename().string() + "\n";
  }
  return names;
}

// What a failed call leaves to look at.
std::string Dump(const LineFiles& files, const CallResult& result) {
  return "caller's side:\n" + Printable(result.callerSide) + "\n--- setup errors:\n" +
         FileOrNote(files.dir + "/setup.err") + "--- mgetty's log:\n" +
         FileOrNote(files.dir + "/log/mgetty/mg_ttyV0.log") + "\n--- node directory:\n" + Listing(files.node) +
         "--- console log:\n" + FileOrNote(files.node + "/tolva-console.log");
}

TEST(MgettyCall, TheCallerReceivesMgettysAndTheBbssTextOnly) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "the calls need root: mgetty runs in a private mount namespace, with its own /dev, "
                    "/etc/mgetty, /run and /var/log bind-mounted over the system's";
  }
  if (access(kMgetty.c_str(), X_OK) != 0) {
    GTEST_SKIP() << kMgetty << " is not installed (apt-get install mgetty; scripts/test installs it as root)";
  }
  {
    e2e::TempDir scratch;
    const mgetty_test::NamespaceProbe probe = mgetty_test::ProbeMountNamespace(scratch.Path());
    ASSERT_NE(probe.outcome, mgetty_test::NamespaceProbe::Outcome::NotRun) << probe.words;
    if (probe.outcome == mgetty_test::NamespaceProbe::Outcome::Refused) {
      GTEST_SKIP() << "root cannot make a private mount namespace here (a chroot whose root is no mount point, "
                      "or a container without CAP_SYS_ADMIN), and each call needs one: "
                   << probe.words;
    }
  }
  const passwd* bbsUser = getpwnam("nobody");
  ASSERT_NE(bbsUser, nullptr) << "the BBS runs as the user nobody, which this system lacks";

  // The programs every line uses, in a directory the BBS's user may read.
  e2e::TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  for (std::filesystem::path up = dir.Path(); up != up.root_path(); up = up.parent_path()) {
    struct stat status {};
    ASSERT_TRUE(stat(up.c_str(), &status) == 0 && (status.st_mode & S_IXOTH) != 0)
        << "the BBS's user cannot reach " << up << "; set TMPDIR to a directory that others may search";
  }
  const std::string bin = dir.File("bin");
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  std::error_code copyError;
  ASSERT_TRUE(std::filesystem::copy_file(TOLVA_NODE_BINARY, bin + "/tolva-node", copyError)) << copyError.message();
  ASSERT_TRUE(WriteExecutable(bin + "/max", kFakeBbs));

  std::vector<LineFiles> lines(kCalls.size());
  for (std::size_t i = 0; i < kCalls.size(); ++i) {
    ASSERT_TRUE(
        MakeLine(dir.File("line" + std::to_string(i)), bin, kCalls[i], bbsUser->pw_uid, bbsUser->pw_gid, &lines[i]));
  }
  std::vector<CallResult> results(kCalls.size());
  std::vector<std::thread> calls;
  for (std::size_t i = 0; i < kCalls.size(); ++i) {
    calls.emplace_back([&, i] { results[i] = PlaceCall(kCalls[i], lines[i], TOLVA_MGETTY_NAMESPACE); });
  }
  for (std::thread& call : calls) call.join();

  for (std::size_t i = 0; i < kCalls.size(); ++i) {
    const Call& call = kCalls[i];
    const CallResult& result = results[i];
    SCOPED_TRACE(call.name);
    if (!result.error.empty()) {
      ADD_FAILURE() << result.error << "\n" << Dump(lines[i], result);
      continue;
    }
    EXPECT_EQ(result.status, 0) << Dump(lines[i], result);
    // mgetty's text ends with the echo of the login name; all that follows
    // is the BBS's.
    const std::string login = kLoginPrompt + call.typed.substr(0, call.typed.find('\r')) + "\r\n";
    const std::size_t loginAt = result.callerSide.find(login);
    if (loginAt == std::string::npos) {
      ADD_FAILURE() << "no echo of the login name\n" << Dump(lines[i], result);
      continue;
    }
    const std::string fromMgetty = result.callerSide.substr(0, loginAt + login.size());
    EXPECT_NE(fromMgetty.find(kIssue), std::string::npos) << Dump(lines[i], result);
    EXPECT_EQ(fromMgetty.find('\x1b'), std::string::npos) << Dump(lines[i], result);
    EXPECT_EQ(result.callerSide.substr(fromMgetty.size()), call.bbsText) << Dump(lines[i], result);
    EXPECT_EQ(FileOrNote(lines[i].node + "/CALLERID.TXT"), call.callerFile) << Dump(lines[i], result);
    // Tolva's text went to the console log instead.
    const std::string console = FileOrNote(lines[i].node + "/tolva-console.log");
    EXPECT_NE(console.find(kBannerEnd), std::string::npos) << console;
    EXPECT_NE(console.find(call.console), std::string::npos) << console;
    EXPECT_TRUE(console.ends_with(kRunEnd)) << console;
  }
}

}  // namespace
