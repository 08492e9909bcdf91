// The built tolva-node run on a pseudo-terminal (the caller's line) as a getty
// or a mailer runs it, itself or through the shipped wrapper
// examples/bbs-startup: against a small BBS made by each test, and a
// stand-in BBS program that records the arguments it was started with, byte
// for byte. Shared by the node_*_e2e_test files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/pty_run.h"

#if defined(TOLVA_MAKE_USERFILE) && defined(TOLVA_EXAMPLE_BBS) && defined(TOLVA_NODE_BINARY)
#define TOLVA_NODE_TESTS 1

namespace node_test {

// The wrapper a node set up for the old start-up script still names.
inline const std::string kWrapper = std::string(TOLVA_EXAMPLE_BBS) + "/../bbs-startup";
inline const std::string kBannerDone = "Version: 1.03\r\n\r\n";
// The first line of the LOGFILE the node writes.
inline const std::string kOwnFirstLine =
    "; bbs-startup: the caller-ID lines of this call alone; rewritten for every call\r\n";
// Where the console log is by default: beside the tests' LOGFILE.
inline const std::string kConsoleLog = "tolva-console.log";

// Name | Location | Alias | Phone | Password, for tolva-make-userfile.
inline const std::string kUsers =
    "Olga Other    | Kelowna, BC | Olga  | 250 555 0142  | !olga\n"
    "Sam Q Sample  | Burnaby, BC | Sammy | (604)555-1234 | !secret\n"
    "Ren\\xc3\\xa9e M\\xfcller\\xa0\\xff | Qu\\xe9bec | Ren\\xe9e | (604)555-7777 | !s\\xe9same\n";

// The stand-in BBS, found on PATH under a name that holds "-": each argument
// followed by a NUL byte into NAME.args, its LC_ALL into NAME.locale.
inline const std::string kFakeBbs =
    "#!/bin/sh\n"
    "for argument do printf '%s\\0' \"$argument\"; done > \"$0.args\"\n"
    "printf '%s' \"${LC_ALL-(unset)}\" > \"$0.locale\"\n";
inline const std::string kBbsName = "max-3.03";

using Arguments = std::vector<std::string>;
inline const Arguments kOwnSwitches = {"-p/etc/max/max.prm", "-w"};
inline const Arguments kSam = {"-jSam;Q;Sample", "-p/etc/max/max.prm", "-w"};
inline const Arguments kOlga = {"-jOlga;Other", "-p/etc/max/max.prm", "-w"};

inline std::string CrLog(const std::string& number) {
  return "12:00:05 RING\r\n12:00:06 NMBR = " + number + "\r\n12:00:09 CONNECT 2400\r\n";
}

// The members all have defaults, so that a test names only what it changes.
struct Bbs {
  std::string loadCommand = "max -p/etc/max/max.prm -w";
  std::string batch = "login.bat";
  std::string logFile = "mailer.log";
  std::string modemString = "NMBR =";
  std::string extraLines{};  // further configuration lines, CR LF ended
  // "" writes no mailer.log. A mailer.log written comes with the node's
  // record of it at its start (mailer.log.position), as the node's previous
  // call leaves it: LOGFILE alone then gives this call the number.
  std::string logNumber = "5551234";
  bool userFile = true;
  std::vector<std::pair<std::string, std::string>> files{};  // written before the run
};

// A stand-in program in the BBS's bin/ directory.
inline void WriteProgram(const e2e::TempDir& dir, const std::string& name, const std::string& text) {
  dir.Write("bin/" + name, text);
  ASSERT_EQ(chmod(dir.File("bin/" + name).c_str(), 0755), 0);
}

inline void MakeBbs(const e2e::TempDir& dir, const Bbs& bbs) {
  dir.Write("tolva.cfg", "LOGFILE " + bbs.logFile +
                             "\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
                             "MODEMSTRING " +
                             bbs.modemString + "\r\nLOADMAX " + bbs.loadCommand + "\r\nBATCH " + bbs.batch + "\r\n" +
                             bbs.extraLines);
  if (!bbs.logNumber.empty()) {
    dir.Write("mailer.log", CrLog(bbs.logNumber));
    struct stat status {};
    ASSERT_EQ(stat(dir.File("mailer.log").c_str(), &status), 0);
    dir.Write("mailer.log.position",
              std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " 0 mailer.log\n");
  }
  if (bbs.userFile) {
    dir.Write("users.txt", kUsers);
    const std::string make = std::string("'") + TOLVA_MAKE_USERFILE + "' '" + dir.File("users.txt") + "' '" +
                             dir.File("user.bbs") + "' > /dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  for (const auto& [name, bytes] : bbs.files) dir.Write(name, bytes);
  WriteProgram(dir, kBbsName, kFakeBbs);
}

// Likewise every member has its default.
struct Node {
  // "" runs tolva-node itself; a shell runs it through the wrapper.
  std::string shell{};
  std::string bbsCommand = kBbsName + " -p/etc/max/max.prm -w";
  // "" leaves TOLVA unset: the node's child runs Tolva's phases itself.
  std::string tolva{};
  std::string config = "tolva.cfg";
  std::string mailerLog{};  // "" leaves MAILER_LOG unset
  std::string batch{};      // "" leaves TOLVA_BATCH unset
  std::string locale{};     // "" leaves LC_ALL unset
  // Further environment changes, "NAME=value" or "NAME" (removed).
  std::vector<std::string> env{};
  std::vector<e2e::Step> steps{};
  // Words in front of the node's own, a program that then execs it.
  std::vector<std::string> startedBy{};
  // "" runs the built tolva-node; another path runs that program (the one the
  // fault library can reach, say).
  std::string program{};
  int timeoutMs = 10000;
};

inline e2e::RunResult RunNode(const e2e::TempDir& dir, const Node& node) {
  e2e::RunOptions options;
  options.argv = node.startedBy;
  if (node.shell.empty()) {
    options.argv.push_back(node.program.empty() ? std::string(TOLVA_NODE_BINARY) : node.program);
  } else {
    options.argv.push_back(node.shell);
    options.argv.push_back(kWrapper);
  }
  options.cwd = dir.Path();
  options.env = {
      "PATH=" + dir.File("bin") + ":/usr/bin:/bin",
      std::string("TOLVA_NODE=") + TOLVA_NODE_BINARY,
      node.tolva.empty() ? "TOLVA" : "TOLVA=" + node.tolva,
      "TOLVA_CONFIG=" + node.config,
      "BBS=" + node.bbsCommand,
      node.mailerLog.empty() ? "MAILER_LOG" : "MAILER_LOG=" + node.mailerLog,
      node.batch.empty() ? "TOLVA_BATCH" : "TOLVA_BATCH=" + node.batch,
      node.locale.empty() ? "LC_ALL" : "LC_ALL=" + node.locale,
      "CALLER_ID",
      "CALLER_ID_SOURCE",
      "DEVICE",
      "TOLVA_CONSOLE_LOG",
      "TOLVA_TERMINAL",
      "TOLVA_LOGIN_FD",
      "TOLVA_TIMEOUT",
  };
  options.env.insert(options.env.end(), node.env.begin(), node.env.end());
  options.steps = node.steps;
  options.timeoutMs = node.timeoutMs;
  return e2e::RunInPty(options);
}

// The arguments the stand-in BBS was started with; nullopt when it was not.
inline std::optional<Arguments> BbsArguments(const e2e::TempDir& dir) {
  const std::string name = "bin/" + kBbsName + ".args";
  if (!dir.Exists(name)) return std::nullopt;
  Arguments arguments;
  std::string recorded = dir.Read(name);
  for (std::size_t start = 0; start < recorded.size();) {
    const std::size_t end = recorded.find('\0', start);
    if (end == std::string::npos) {
      arguments.push_back(recorded.substr(start) + "(no NUL)");
      break;
    }
    arguments.push_back(recorded.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

// The console log's lines that the node wrote itself: its messages and the
// lines around each run of Tolva, the heading's date and time as DATE.
inline std::vector<std::string> NodeLines(const std::string& consoleLog) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < consoleLog.size()) {
    std::size_t end = consoleLog.find('\n', start);
    if (end == std::string::npos) end = consoleLog.size();
    std::string line = consoleLog.substr(start, end - start);
    // A run's heading: "==== YYYY-MM-DD HH:MM:SS line NAME", dated "DATE" here.
    if (line.rfind("==== 2", 0) == 0 && line.size() > 24) line = "==== DATE" + line.substr(24);
    if (line.rfind("tolva-node: ", 0) == 0 || line.rfind("==== ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

inline bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// The ways a row runs the node: tolva-node itself, or through the wrapper
// under each shell (where /bin/sh is another shell, bash may be).
inline std::vector<std::string> Ways(bool throughWrapper) {
  if (!throughWrapper) return {""};
  std::vector<std::string> shells = {"/bin/sh"};
  if (access("/bin/bash", X_OK) == 0) shells.push_back("/bin/bash");
  return shells;
}

inline std::string WayName(const std::string& shell) {
  return shell.empty() ? "tolva-node" : "bbs-startup under " + shell;
}

// The node's fresh files (".tolva-node-PID-N") left anywhere in the
// directory, which a call must never leave.
inline std::vector<std::string> FreshCopiesLeft(const e2e::TempDir& dir) {
  std::vector<std::string> left;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator entry(dir.Path(), error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().rfind(".tolva-node-", 0) == 0) left.push_back(entry->path().string());
  }
  return left;
}

// Waits (at most five seconds) until the file holds `text`.
inline void AwaitInFile(const e2e::TempDir& dir, const std::string& name, const std::string& text) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (dir.Exists(name) && Contains(dir.Read(name), text)) return;
    usleep(5000);
  }
  ADD_FAILURE() << name << " never held " << text;
}

}  // namespace node_test

#endif
