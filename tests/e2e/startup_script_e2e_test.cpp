// The shipped start-up script, examples/bbs-startup, run on a pseudo-terminal
// as a mailer would run it: the built Tolva against a small BBS made by each
// test, and a stand-in BBS program that records the arguments it was started
// with, byte for byte.

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness/pty_run.h"

namespace {

#if defined(TOLVA_MAKE_USERFILE) && defined(TOLVA_EXAMPLE_BBS)

const std::string kScript = std::string(TOLVA_EXAMPLE_BBS) + "/../bbs-startup";
const std::string kBannerDone = "Version: 1.03\r\n\r\n";
const std::string kStopped = "bbs-startup: interrupted; the BBS is not started";

// Name | Location | Alias | Phone | Password, for tolva-make-userfile.
const std::string kUsers =
    "Olga Other    | Kelowna, BC | Olga  | 250 555 0142  | !olga\n"
    "Sam Q Sample  | Burnaby, BC | Sammy | (604)555-1234 | !secret\n"
    "Ren\\xc3\\xa9e M\\xfcller\\xa0\\xff | Qu\\xe9bec | Ren\\xe9e | (604)555-7777 | !s\\xe9same\n";

// The stand-in BBS, found on PATH under a name that holds "-": each argument
// followed by a NUL byte into NAME.args, its LC_ALL into NAME.locale.
const std::string kFakeBbs =
    "#!/bin/sh\n"
    "for argument do printf '%s\\0' \"$argument\"; done > \"$0.args\"\n"
    "printf '%s' \"${LC_ALL-(unset)}\" > \"$0.locale\"\n";
const std::string kBbsName = "max-3.03";

// A Tolva that writes a login line, then ends as an interrupted run does.
const std::string kInterruptedTolva =
    "#!/bin/sh\n"
    "printf 'MAX -jSam;Q;Sample -W\\r\\n' > LOGIN.BAT\n"
    "exit 255\n";

std::string CrLog(const std::string& number) {
  return "12:00:05 RING\r\n12:00:06 NMBR = " + number + "\r\n12:00:09 CONNECT 2400\r\n";
}

struct Bbs {
  std::string loadCommand = "max -p/etc/max/max.prm -w";
  std::string batch = "login.bat";
  std::string extraLines;             // further configuration lines, CR LF ended
  std::string logNumber = "5551234";  // "" writes no mailer.log
  bool userFile = true;
  std::vector<std::pair<std::string, std::string>> files;  // written before the run
};

// A stand-in program in the BBS's bin/ directory.
void WriteProgram(const e2e::TempDir& dir, const std::string& name, const std::string& text) {
  dir.Write("bin/" + name, text);
  ASSERT_EQ(chmod(dir.File("bin/" + name).c_str(), 0755), 0);
}

void MakeBbs(const e2e::TempDir& dir, const Bbs& bbs) {
  dir.Write("tolva.cfg", "LOGFILE mailer.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
                         "MODEMSTRING NMBR =\r\nLOADMAX " + bbs.loadCommand + "\r\nBATCH " + bbs.batch + "\r\n" +
                             bbs.extraLines);
  if (!bbs.logNumber.empty()) dir.Write("mailer.log", CrLog(bbs.logNumber));
  if (bbs.userFile) {
    dir.Write("users.txt", kUsers);
    const std::string make = std::string("'") + TOLVA_MAKE_USERFILE + "' '" + dir.File("users.txt") + "' '" +
                             dir.File("user.bbs") + "' > /dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  }
  for (const auto& [name, bytes] : bbs.files) dir.Write(name, bytes);
  WriteProgram(dir, kBbsName, kFakeBbs);
}

struct Script {
  std::string shell = "/bin/sh";
  std::string bbsCommand = kBbsName + " -p/etc/max/max.prm -w";
  std::string tolva = TOLVA_BINARY;
  std::string config = "tolva.cfg";
  std::string mailerLog;  // "" leaves MAILER_LOG unset
  std::string batch;      // "" leaves TOLVA_BATCH unset
  std::string locale;     // "" leaves LC_ALL unset
  std::vector<e2e::Step> steps;
};

e2e::RunResult RunScript(const e2e::TempDir& dir, const Script& script) {
  e2e::RunOptions options;
  options.argv = {script.shell, kScript};
  options.cwd = dir.Path();
  options.env = {
      "PATH=" + dir.File("bin") + ":/usr/bin:/bin",
      "TOLVA=" + script.tolva,
      "TOLVA_CONFIG=" + script.config,
      "BBS=" + script.bbsCommand,
      script.mailerLog.empty() ? "MAILER_LOG" : "MAILER_LOG=" + script.mailerLog,
      script.batch.empty() ? "TOLVA_BATCH" : "TOLVA_BATCH=" + script.batch,
      script.locale.empty() ? "LC_ALL" : "LC_ALL=" + script.locale,
  };
  options.steps = script.steps;
  return e2e::RunInPty(options);
}

// The arguments the stand-in BBS was started with; nullopt when it was not.
std::optional<std::vector<std::string>> BbsArguments(const e2e::TempDir& dir) {
  const std::string name = "bin/" + kBbsName + ".args";
  if (!dir.Exists(name)) return std::nullopt;
  std::vector<std::string> arguments;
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

using Arguments = std::vector<std::string>;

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

std::vector<std::string> Shells() {
  std::vector<std::string> shells = {"/bin/sh"};
  // Where /bin/sh is another shell, bash may be: its text handling follows
  // the locale.
  if (access("/bin/bash", X_OK) == 0) shells.push_back("/bin/bash");
  return shells;
}

TEST(StartupScript, StartsTheBbsWithTheLoginWordOrItsOwnSwitches) {
  const Arguments ownSwitches = {"-p/etc/max/max.prm", "-w"};
  const Arguments sam = {"-jSam;Q;Sample", "-p/etc/max/max.prm", "-w"};
  const std::string staleLine = "MAX -jOlga;Other -P/ETC/MAX/MAX.PRM -W\r\n";
  struct Case {
    const char* title;
    Bbs bbs;
    Script script;
    Arguments arguments;
    std::vector<std::pair<std::string, std::string>> filesAfter;
    std::vector<std::string> absentAfter;
    std::string says = "";  // the script's own message; "" for none
  };
  Bbs withPassword;
  withPassword.extraLines = "ALLOWPASSWORD YES\r\n";
  Bbs unknownCaller;
  unknownCaller.logNumber = "5550000";
  Bbs disabled;
  disabled.extraLines = "DISABLE_AUTOLOGIN YES\r\n";
  disabled.files = {{"Login.Bat", staleLine}};
  Bbs noUserFile;
  noUserFile.userFile = false;
  noUserFile.files = {{"LOGIN.BAT", staleLine}};
  Bbs otherCase;
  otherCase.batch = "node1/login.bat";
  otherCase.files = {{"Node1/Login.bat", staleLine}};
  Bbs hyphenInPath;
  hyphenInPath.loadCommand = "/opt/max-3.03/bin/max -w -p1";
  // The longest LOADMAX value (247 characters) whose first switch stands so
  // far back that Tolva's 255 characters end inside the login word.
  Bbs cutShort;
  cutShort.loadCommand = "max" + std::string(241, 'x') + " -w";
  Bbs lfLog;
  lfLog.logNumber = "";
  // Tolva reads the first in byte order of the names that match LOGFILE.
  lfLog.files = {{"syslog", Joined(LoggerLines(), 0, "\n")},
                 {"mailer.log", CrLog("2505550142")},
                 {"Mailer.Log", CrLog("2505550142")}};
  Bbs highBytes;
  highBytes.logNumber = "5557777";
  highBytes.extraLines = "ALLOWPASSWORD YES\r\n";
  Bbs logFileIsADirectory;
  logFileIsADirectory.logNumber = "";
  logFileIsADirectory.files = {{"syslog", Joined(LoggerLines(), 0, "\n")}, {"Mailer.Log/keep", ""}};
  Bbs explicitBatch;
  explicitBatch.files = {{"other.bat", staleLine}};

  Script noSwitches;
  noSwitches.bbsCommand = kBbsName;
  Script spaced;
  spaced.bbsCommand = "  " + kBbsName + "   -w  -p1 *.cfg ";
  Script withMailerLog;
  withMailerLog.mailerLog = "syslog";
  Script mailerLogIsLogFile;
  mailerLogIsLogFile.mailerLog = "mailer.log";
  Script utf8;
  utf8.locale = "C.UTF-8";
  Script batchGiven;
  batchGiven.batch = "other.bat";

  const std::string highName = "Ren\xc3\xa9" "e;M\xfc" "ller\xa0\xff";
  const Case cases[] = {
      {"a matched caller", Bbs(), Script(), sam,
       {{"LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}}, {}},
      {"a matched caller with a password", withPassword, Script(),
       Arguments{"-jSam;Q;Sample;y;!secret", "-p/etc/max/max.prm", "-w"}, {}, {}},
      {"an unknown caller gets a bare -j", unknownCaller, Script(), ownSwitches,
       {{"LOGIN.BAT", "MAX -j -P/ETC/MAX/MAX.PRM -W\r\n"}}, {}},
      {"auto-login disabled, an old batch file in another case", disabled, Script(), ownSwitches, {},
       {"Login.Bat", "LOGIN.BAT"}},
      {"a failing run (no user file), an old batch file", noUserFile, Script(), ownSwitches, {}, {"LOGIN.BAT"}},
      {"a batch file in a directory of another case", otherCase, Script(), sam,
       {{"Node1/LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}}, {"Node1/Login.bat"}},
      {"a LOADMAX whose program path holds -", hyphenInPath, spaced,
       Arguments{"-jSam;Q;Sample", "-w", "-p1", "*.cfg"},
       {{"LOGIN.BAT", "/OPT/MAX-jSam;Q;Sample -3.03/BIN/MAX -W -P1\r\n"}}, {}},
      {"a login word cut short at 255 characters", cutShort, Script(), ownSwitches,
       {{"LOGIN.BAT", "MAX" + std::string(241, 'X') + " -jSam;Q;Sa\r\n"}}, {}},
      {"a BBS without switches", Bbs(), noSwitches, Arguments{"-jSam;Q;Sample"}, {}, {}},
      {"an LF-only MAILER_LOG over an old copy", lfLog, withMailerLog, sam,
       {{"Mailer.Log", Joined(LoggerLines(), 10, "\r\n")}, {"mailer.log", CrLog("2505550142")}}, {"MAILER.LOG"}},
      {"name bytes 128-255 under a UTF-8 locale", highBytes, utf8,
       Arguments{"-j" + highName + ";y;!s\xe9" "same", "-p/etc/max/max.prm", "-w"}, {}, {}},
      {"TOLVA_BATCH names another file", explicitBatch, batchGiven, ownSwitches, {}, {"other.bat"}},
      // Without a fresh copy Tolva would read an earlier call's caller.
      {"a LOGFILE that cannot be written", logFileIsADirectory, withMailerLog, ownSwitches, {},
       {"CALLERID.TXT", "LOGIN.BAT"}, "bbs-startup: the log was not copied to Mailer.Log;"},
      {"a MAILER_LOG that is the LOGFILE itself", Bbs(), mailerLogIsLogFile, ownSwitches,
       {{"mailer.log", CrLog("5551234")}}, {"CALLERID.TXT", "LOGIN.BAT"},
       "bbs-startup: MAILER_LOG mailer.log is the configuration's LOGFILE;"},
  };
  for (const std::string& shell : Shells()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(shell + ": " + c.title);
      e2e::TempDir dir;
      MakeBbs(dir, c.bbs);
      Script script = c.script;
      script.shell = shell;

      const e2e::RunResult result = RunScript(dir, script);

      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(BbsArguments(dir), c.arguments);
      EXPECT_EQ(dir.Read("bin/" + kBbsName + ".locale"), c.script.locale.empty() ? "(unset)" : c.script.locale);
      for (const auto& [name, bytes] : c.filesAfter) EXPECT_EQ(dir.Read(name), bytes) << name;
      for (const std::string& name : c.absentAfter) EXPECT_FALSE(dir.Exists(name)) << name;
      if (c.says.empty()) {
        EXPECT_EQ(result.raw.find("bbs-startup:"), std::string::npos) << result.Dump();
      } else {
        EXPECT_GE(result.FindRow(c.says), 0) << result.Dump();
      }
    }
  }
}

// A run that ends with code 255, or a stop that reaches the script while
// Tolva runs, never starts the BBS, whatever the batch file holds.
TEST(StartupScript, AnInterruptedRunDoesNotStartTheBbs) {
  const std::string config =
      "LOGFILE mailer.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
      "MODEMSTRING NMBR =\r\nLOADMAX max -w\r\nBATCH login.bat\r\n";
  struct Case {
    const char* title;
    bool fakeTolva;
    std::vector<e2e::Step> steps;  // the configuration is a named pipe when there are steps
  };
  const Case cases[] = {
      {"Tolva ends with 255", true, {}},
      // The configuration waits in a named pipe, so the stop comes while Tolva runs.
      {"SIGTERM", false, {e2e::WaitFor(kBannerDone), e2e::SendSignal(SIGTERM)}},
      {"SIGHUP", false, {e2e::WaitFor(kBannerDone), e2e::SendSignal(SIGHUP)}},
      {"Ctrl-C", false, {e2e::WaitFor(kBannerDone), e2e::SendSignal(SIGINT), e2e::WriteTo("tolva.cfg", config)}},
  };
  for (const std::string& shell : Shells()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(shell + ": " + c.title);
      e2e::TempDir dir;
      Bbs bbs;
      bbs.files = {{"LOGIN.BAT", "MAX -jOlga;Other -W\r\n"}};
      MakeBbs(dir, bbs);
      Script script;
      script.shell = shell;
      // The script need not read the configuration itself.
      script.batch = "LOGIN.BAT";
      if (c.fakeTolva) {
        WriteProgram(dir, "fake-tolva", kInterruptedTolva);
        script.tolva = dir.File("bin/fake-tolva");
      } else {
        ASSERT_EQ(unlink(dir.File("tolva.cfg").c_str()), 0);
        dir.MakeFifo("tolva.cfg");
        for (e2e::Step step : c.steps) {
          if (step.kind == e2e::Step::Kind::WriteFile) step.path = dir.File(step.path);
          script.steps.push_back(step);
        }
      }

      const e2e::RunResult result = RunScript(dir, script);

      EXPECT_EQ(result.exitCode, 1) << result.Dump();
      EXPECT_EQ(result.error, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), std::nullopt);
      EXPECT_GE(result.FindRow(kStopped), 0) << result.Dump();
    }
  }
}

#else

TEST(StartupScript, StartsTheBbsWithTheLoginWordOrItsOwnSwitches) {
  GTEST_SKIP() << "the sample user-file tool is not built";
}

#endif

}  // namespace
