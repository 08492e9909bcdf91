// The command line's options, through the real program on a pseudo-terminal:
// --help, --version and --settings answer on standard output or standard
// error, leave the terminal and every file alone, and only a first argument
// that is exactly an option counts as one.

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/pty_run.h"
#include "run/version.h"
#include "support/same_modes.h"
#include "support/tolva_run.h"

namespace {

using e2e::SameModes;

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kConfigFile = "tolva.cfg";
// The version is the release's, from the generated header; the licence lines
// as they read.
const std::string kVersionLines = std::string(kTolvaVersion) +
                                  "\n"
                                  "Copyright (c) 2026 The Tolva developers\n"
                                  "License MIT: free to use, change and redistribute; there is NO WARRANTY.\n";

// Every entry under the directory with its kind, size, mode and modification
// time: a file made, removed, written or touched changes it.
std::string Snapshot(const std::string& directory) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    const fs::file_status status = entry.symlink_status();
    // Appended piece by piece: g++ 12 at -O2 warns (-Wrestrict) about a chain
    // of concatenations that starts with a temporary.
    std::string line = entry.path().string();
    line += " ";
    line += std::to_string(static_cast<int>(status.type()));
    line += " ";
    line += std::to_string(static_cast<int>(status.permissions()));
    if (fs::is_regular_file(status)) {
      line += " ";
      line += std::to_string(entry.file_size());
      line += " ";
      line += std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& line : entries) all += line + "\n";
  return all;
}

// Runs the program with its output captured, and checks what every option
// owes: nothing reached the terminal (no clear, no colour, no bell), its modes
// are as they were, and the directory is unchanged.
e2e::RunResult RunOption(const std::vector<std::string>& argv, const e2e::TempDir& dir) {
  const std::string before = Snapshot(dir.Path());
  e2e::RunOptions options;
  options.argv = argv;
  options.cwd = dir.Path();
  options.stdoutToFile = true;
  options.stderrToFile = true;
  const e2e::RunResult result = e2e::RunInPty(options);
  EXPECT_EQ(result.raw, "") << result.Dump();
  EXPECT_TRUE(SameModes(result.termiosAfter, result.termiosBefore));
  EXPECT_EQ(Snapshot(dir.Path()), before);
  return result;
}

struct Program {
  const char* name;
  const char* binary;
  const char* usageStart;
};

const Program kPrograms[] = {
    {"tolva", TOLVA_BINARY,
     "Usage: tolva CONFIG\n"
     "  or:  tolva --settings CONFIG\n"
     "  or:  tolva --help | --version\n"},
#ifdef TOLVA_MAKE_USERFILE
    {"tolva-make-userfile (tolva)", TOLVA_MAKE_USERFILE,
     "Usage: tolva-make-userfile [--filler COUNT] TABLE USERFILE\n"
     "  or:  tolva-make-userfile --help | --version\n"},
#endif
};

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputAndDoNothingElse) {
  for (const Program& program : kPrograms) {
    e2e::TempDir dir;
    dir.Write(kConfigFile, "LOGFILE mailer.log\r\n");

    const e2e::RunResult help = RunOption({program.binary, "--help", "extra"}, dir);
    EXPECT_EQ(help.exitCode, 0) << program.name;
    EXPECT_TRUE(help.stdoutText.starts_with(program.usageStart)) << help.stdoutText;
    EXPECT_TRUE(help.stdoutText.ends_with("\n"));
    EXPECT_EQ(help.stderrText, "");

    const e2e::RunResult version = RunOption({program.binary, "--version"}, dir);
    EXPECT_EQ(version.exitCode, 0) << program.name;
    EXPECT_EQ(version.stdoutText, std::string(program.name) + " " + kVersionLines);
    EXPECT_EQ(version.stderrText, "");
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  for (const Program& program : kPrograms) {
    for (const char* option : {"--help", "--version"}) {
      e2e::RunOptions options;
      options.argv = {"/bin/sh", "-c", std::string("exec \"$0\" ") + option + " >/dev/full", program.binary};
      options.stderrToFile = true;
      const e2e::RunResult result = e2e::RunInPty(options);
      EXPECT_NE(result.exitCode, 0) << program.name << " " << option;
      EXPECT_NE(result.stderrText.find("write error"), std::string::npos) << result.stderrText;
      EXPECT_EQ(result.raw, "");
    }
  }
}

// A first argument that is not exactly an option is the configuration file's
// path, as typed, and the run goes as it always has: the banner, then the
// message for a file that cannot be opened.
TEST(CommandLine, AnythingButAnExactOptionIsTheConfigurationFile) {
  const char* arguments[] = {"./--help", "--Help", "--help ", "-h", "--version=1", "--settings=tolva.cfg", "--"};
  for (const char* argument : arguments) {
    e2e::TempDir dir;
    const e2e::RunResult result = e2e::RunTolva(dir, argument);
    EXPECT_EQ(result.exitCode, 2) << argument << "\n" << result.Dump();
    EXPECT_EQ(result.RowText(7), "                 Version: 1.03") << argument;
    EXPECT_EQ(result.RowText(9), std::string("Cannot open ") + argument + " from command line!") << argument;
    EXPECT_EQ(result.bells, 1) << argument;
  }
}

TEST(CommandLine, AConfigurationFileNamedLikeAnOptionIsReachedWithItsPath) {
  e2e::TempDir dir;
  dir.Write("mailer.log", "first\r\nNMBR = 5551234\r\n\r\n");
  dir.Write("--help",
            "LOGFILE mailer.log\r\nOUTPUT caller.txt\r\nLOADMAX max -w\r\nBATCH login.bat\r\n"
            "MODEMSTRING NMBR =\r\nAREACODE 604\r\nUSERBBS user.bbs\r\nDISABLE_AUTOLOGIN YES\r\n");
  const e2e::RunResult result = e2e::RunTolva(dir, "./--help");
  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.RowText(7), "                 Version: 1.03");
  EXPECT_EQ(dir.Read("CALLER.TXT"), "555-1234\r\n");
}

// What the settings query gives for one configuration.
struct SettingsCase {
  const char* what;
  std::string config;                  // the bytes of tolva.cfg; "" for no file at all
  std::vector<std::string> arguments;  // after the program's path
  int exitCode;
  std::string out, err;
};

const std::string kRequired =
    "OUTPUT caller.txt\r\nLOADMAX max -w -p1\r\nBATCH login.bat\r\nMODEMSTRING NMBR =\r\nAREACODE 604\r\n"
    "USERBBS user.bbs\r\n";

const std::vector<std::string> kQuery = {"--settings", kConfigFile};

std::vector<SettingsCase> SettingsCases() {
  return {
      {"paths found in another letter case, component by component",
       "logfile logs/mailer.log second word\r\n"
       "Output caller.txt\r\n"
       "LOADMAX max -w -p1\r\n"
       "batch login.bat\r\n"
       "MODEMSTRING NMBR =\r\n"
       "AREACODE (604) 555\r\n"
       "USERBBS data/user.bbs\r\n",
       kQuery, 0,
       "LOGFILE=Logs/Mailer.log\n"
       "OUTPUT=CALLER.TXT\n"  // missing: created under the name as written
       "LOADMAX=MAX -W -P1\n"
       "MODEMSTRING=NMBR =\n"
       "AREACODE=604\n"
       "USERBBS=Data/User.bbs\n"
       "BATCH=Login.bat\n"  // the first of Login.bat and login.bat in byte order
       "DISABLE_AUTOLOGIN=NO\n"
       "ALLOWPASSWORD=NO\n",
       ""},
      {"a marker with inner and trailing spaces, the flags set, extra arguments ignored",
       "LOGFILE mailer.log\r\n" + kRequired +
           "MODEMSTRING  nmbr =  \r\nALLOWPASSWORD yes\r\n"
           "; DISABLE_AUTOLOGIN NO\r\n  x DISABLE_AUTOLOGIN yes\r\n",
       {"--settings", kConfigFile, "extra", "--help"},
       0,
       "LOGFILE=MAILER.LOG\nOUTPUT=CALLER.TXT\nLOADMAX=MAX -W -P1\nMODEMSTRING=NMBR =  \nAREACODE=604\n"
       "USERBBS=USER.BBS\nBATCH=Login.bat\nDISABLE_AUTOLOGIN=YES\nALLOWPASSWORD=YES\n",
       ""},
      {"bytes 128-255 and control bytes other than LF and NUL come out raw",
       "LOGFILE mailer.log\r\n" + kRequired + "LOADMAX max\xe9\xff -w\t\x1b[2J\r\nMODEMSTRING \x80\xa0=\r\n", kQuery, 0,
       "LOGFILE=MAILER.LOG\nOUTPUT=CALLER.TXT\nLOADMAX=MAX\xe9\xff -W\t\x1b[2J\nMODEMSTRING=\x80\xa0=\nAREACODE=604\n"
       "USERBBS=USER.BBS\nBATCH=Login.bat\nDISABLE_AUTOLOGIN=NO\nALLOWPASSWORD=NO\n",
       ""},
      {"a missing keyword", "LOGFILE mailer.log\r\nOUTPUT caller.txt\r\nLOADMAX max -w\r\n", kQuery, 3, "",
       "tolva: No BATCH keyword in the logfile!\n"},
      {"an LF-only file is one line", "LOGFILE mailer.log\nOUTPUT caller.txt\n", kQuery, 3, "",
       "tolva: No OUTPUT keyword in the logfile!\n"},
      {"a YES/NO line with neither", "ALLOWPASSWORD TRUE\r\nLOGFILE mailer.log\r\n", kQuery, 3, "",
       "tolva: No AllowPassword keyword in config file!\n"},
      {"a missing file", "", kQuery, 2, "", "tolva: Cannot open tolva.cfg from command line!\n"},
      {"a directory", "", {"--settings", "Logs"}, 2, "", "tolva: Cannot open Logs from command line!\n"},
      {"no configuration named",
       "LOGFILE mailer.log\r\n" + kRequired,
       {"--settings"},
       1,
       "",
       "tolva: No config file path/name entered on command line!\n"},
      {"an LF inside a value", "LOGFILE mailer.log\r\n" + kRequired + "MODEMSTRING NMBR\n=\r\n", kQuery, 3, "",
       "tolva: the MODEMSTRING value holds a line feed\n"},
      {"an LF inside a path", "LOGFILE mailer\n.log\r\n" + kRequired, kQuery, 3, "",
       "tolva: the LOGFILE value holds a line feed\n"},
      {"a NUL inside a value", "LOGFILE mailer.log\r\n" + kRequired + "BATCH a\0b\r\n"s, kQuery, 3, "",
       "tolva: the BATCH value holds a NUL byte\n"},
  };
}

TEST(SettingsQuery, PrintsTheSettingsAsTheRunReadsAndResolvesThem) {
  for (const SettingsCase& c : SettingsCases()) {
    e2e::TempDir dir;
    dir.Write("Logs/Mailer.log", "NMBR = 5551234\r\n");
    dir.Write("Data/User.bbs", "");
    dir.Write("login.bat", "");
    dir.Write("Login.bat", "");
    if (!c.config.empty()) dir.Write(kConfigFile, c.config);
    std::vector<std::string> argv = {TOLVA_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());

    const e2e::RunResult result = RunOption(argv, dir);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(result.stdoutText, c.out) << c.what;
    EXPECT_EQ(result.stderrText, c.err) << c.what;
  }
}

// While the query waits for its configuration (a FIFO with no writer yet), it
// holds no terminal open and the terminal keeps its modes.
TEST(SettingsQuery, NeverOpensOrChangesTheTerminal) {
  e2e::TempDir dir;
  const std::string fifo = dir.MakeFifo(kConfigFile);
  std::vector<std::string> terminalsHeld;
  e2e::RunOptions options;
  options.argv = {TOLVA_BINARY, "--settings", kConfigFile};
  options.cwd = dir.Path();
  options.stdoutToFile = true;
  options.stderrToFile = true;
  options.steps = {
      e2e::WaitUntilBlocked(),
      e2e::ReadModes(),
      e2e::Do([&terminalsHeld](int pid) {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        for (const fs::directory_entry& entry : fs::directory_iterator(fds)) {
          if (std::stoi(entry.path().filename().string()) <= STDERR_FILENO) continue;
          std::error_code error;
          const std::string target = fs::read_symlink(entry.path(), error).string();
          if (target.starts_with("/dev/pts/") || target == "/dev/tty") terminalsHeld.push_back(target);
        }
      }),
      e2e::WriteTo(fifo, "LOGFILE mailer.log\r\n" + kRequired),
  };
  const e2e::RunResult result = e2e::RunInPty(options);
  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_TRUE(result.stdoutText.starts_with("LOGFILE=MAILER.LOG\nOUTPUT=CALLER.TXT\n")) << result.stdoutText;
  EXPECT_EQ(result.raw, "");
  EXPECT_TRUE(terminalsHeld.empty()) << terminalsHeld.front();
  ASSERT_EQ(result.termiosSeen.size(), 1u);
  EXPECT_TRUE(SameModes(result.termiosSeen[0], result.termiosBefore));
}

}  // namespace
