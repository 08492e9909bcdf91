// The shipped start-up script: the login word taken from Tolva's batch line
// and handed to the BBS, and the runs that must not start the BBS.

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "startup_fixture.h"

namespace {

#ifdef TOLVA_STARTUP_TESTS

using namespace startup;

const std::string kStopped = "bbs-startup: interrupted; the BBS is not started";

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

// Waits (at most ten seconds) until the file holds `text`.
void AwaitInFile(const e2e::TempDir& dir, const std::string& name, const std::string& text) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (dir.Exists(name) && Contains(dir.Read(name), text)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << name << " never held " << text;
}

TEST(StartupScript, StartsTheBbsWithTheLoginWordOrItsOwnSwitches) {
  const Arguments& ownSwitches = kOwnSwitches;
  const Arguments& sam = kSam;
  const std::string staleLine = "MAX -jOlga;Other -P/ETC/MAX/MAX.PRM -W\r\n";
  struct Case {
    const char* title;
    Bbs bbs;
    Script script;
    Arguments arguments;
    std::vector<std::pair<std::string, std::string>> filesAfter;
    std::vector<std::string> absentAfter;
    std::string says = "";  // the script's own messages in the console log; "" for none
  };
  const std::string highName =
      "Ren\xc3\xa9"
      "e;M\xfc"
      "ller\xa0\xff";
  const Case cases[] = {
      {"a matched caller", Bbs(), Script(), sam, {{"LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}}, {}},
      {"a matched caller with a password",
       Bbs{.extraLines = "ALLOWPASSWORD YES\r\n"},
       Script(),
       Arguments{"-jSam;Q;Sample;y;!secret", "-p/etc/max/max.prm", "-w"},
       {},
       {}},
      {"an unknown caller gets a bare -j",
       Bbs{.logNumber = "5550000"},
       Script(),
       ownSwitches,
       {{"LOGIN.BAT", "MAX -j -P/ETC/MAX/MAX.PRM -W\r\n"}},
       {}},
      {"auto-login disabled, an old batch file in another case",
       Bbs{.extraLines = "DISABLE_AUTOLOGIN YES\r\n", .files = {{"Login.Bat", staleLine}}},
       Script(),
       ownSwitches,
       {},
       {"Login.Bat", "LOGIN.BAT"}},
      {"a failing run (no user file), an old batch file",
       Bbs{.userFile = false, .files = {{"LOGIN.BAT", staleLine}}},
       Script(),
       ownSwitches,
       {},
       {"LOGIN.BAT"}},
      {"a batch file in a directory of another case",
       Bbs{.batch = "node1/login.bat", .files = {{"Node1/Login.bat", staleLine}}},
       Script(),
       sam,
       {{"Node1/LOGIN.BAT", "MAX -jSam;Q;Sample -P/ETC/MAX/MAX.PRM -W\r\n"}},
       {"Node1/Login.bat"}},
      {"a LOADMAX whose program path holds -",
       Bbs{.loadCommand = "/opt/max-3.03/bin/max -w -p1"},
       Script{.bbsCommand = "  " + kBbsName + "   -w  -p1 *.cfg "},
       Arguments{"-jSam;Q;Sample", "-w", "-p1", "*.cfg"},
       {{"LOGIN.BAT", "/OPT/MAX-jSam;Q;Sample -3.03/BIN/MAX -W -P1\r\n"}},
       {}},
      // The longest LOADMAX value (247 characters) whose first switch stands so
      // far back that Tolva's 255 characters end inside the login word.
      {"a login word cut short at 255 characters",
       Bbs{.loadCommand = "max" + std::string(241, 'x') + " -w"},
       Script(),
       ownSwitches,
       {{"LOGIN.BAT", "MAX" + std::string(241, 'X') + " -jSam;Q;Sa\r\n"}},
       {}},
      {"a BBS without switches", Bbs(), Script{.bbsCommand = kBbsName}, Arguments{"-jSam;Q;Sample"}, {}, {}},
      {"name bytes 128-255 under a UTF-8 locale",
       Bbs{.extraLines = "ALLOWPASSWORD YES\r\n", .logNumber = "5557777"},
       Script{.locale = "C.UTF-8"},
       Arguments{"-j" + highName +
                     ";y;!s\xe9"
                     "same",
                 "-p/etc/max/max.prm", "-w"},
       {},
       {}},
      {"TOLVA_BATCH names another file",
       Bbs{.files = {{"other.bat", staleLine}}},
       Script{.batch = "other.bat"},
       ownSwitches,
       {},
       {"other.bat"}},
      // Without a fresh copy Tolva would read an earlier call's caller.
      {"a LOGFILE that cannot be written",
       Bbs{.logNumber = "", .files = {{"syslog", Joined(LoggerLines(), 0, "\n")}, {"Mailer.Log/keep", ""}}},
       Script{.mailerLog = "syslog"},
       ownSwitches,
       {},
       {"CALLERID.TXT", "LOGIN.BAT"},
       "bbs-startup: LOGFILE Mailer.Log is not a regular file, so it is not replaced\n"
       "bbs-startup: Tolva is not run; the BBS starts without auto-login\n"},
      {"a MAILER_LOG that is the LOGFILE itself",
       Bbs(),
       Script{.mailerLog = "mailer.log"},
       ownSwitches,
       {{"mailer.log", CrLog("5551234")}},
       {"CALLERID.TXT", "LOGIN.BAT"},
       "bbs-startup: MAILER_LOG mailer.log is the configuration's LOGFILE; give LOGFILE a file of its own\n"
       "bbs-startup: Tolva is not run; the BBS starts without auto-login\n"},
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
      // Nothing but the BBS reaches the caller's line.
      EXPECT_EQ(result.raw, "") << result.Dump();
      const std::string console = dir.Read(kConsoleLog);
      if (c.says.empty()) {
        EXPECT_FALSE(Contains(console, "bbs-startup:")) << console;
      } else {
        EXPECT_TRUE(Contains(console, c.says)) << console;
      }
    }
  }
}

// A run that ends with code 255, or a stop that reaches the script while
// Tolva runs, never starts the BBS, whatever the batch file holds. Tolva runs
// in a session of its own, so a stop reaches it only through the script,
// which passes it on: Tolva then ends with 255 too.
TEST(StartupScript, AnInterruptedRunDoesNotStartTheBbs) {
  const std::string config =
      "LOGFILE mailer.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
      "MODEMSTRING NMBR =\r\nLOADMAX max -w\r\nBATCH login.bat\r\n";
  struct Case {
    const char* title;
    bool fakeTolva;
    int signal;  // sent once Tolva runs; the configuration is then a named pipe
    std::string passedOn;
    bool writeConfig;  // the pipe is then written, for a run that goes on
  };
  const Case cases[] = {
      {"Tolva ends with 255", true, 0, "", false},
      {"SIGTERM", false, SIGTERM, "bbs-startup: SIGTERM passed on to Tolva\n", false},
      {"SIGHUP", false, SIGHUP, "bbs-startup: SIGHUP passed on to Tolva\n", false},
      // Tolva goes on with the run once the stop has reached it.
      {"Ctrl-C", false, SIGINT, "bbs-startup: SIGINT passed on to Tolva\n", true},
  };
  for (const std::string& shell : Shells()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(shell + ": " + c.title);
      e2e::TempDir dir;
      MakeBbs(dir, {.files = {{"LOGIN.BAT", "MAX -jOlga;Other -W\r\n"}}});
      // The script need not read the configuration itself.
      Script script{.shell = shell, .batch = "LOGIN.BAT", .env = {"TOLVA_CONSOLE_LOG=" + kConsoleLog}};
      if (c.fakeTolva) {
        WriteProgram(dir, "fake-tolva", kInterruptedTolva);
        script.tolva = dir.File("bin/fake-tolva");
      } else {
        ASSERT_EQ(unlink(dir.File("tolva.cfg").c_str()), 0);
        dir.MakeFifo("tolva.cfg");
        script.steps = {e2e::Do([&dir](int) { AwaitInFile(dir, kConsoleLog, kBannerDone); }),
                        e2e::SendSignal(c.signal)};
        if (c.writeConfig) {
          const std::string passedOn = c.passedOn;
          script.steps.push_back(e2e::Do([&dir, passedOn](int) { AwaitInFile(dir, kConsoleLog, passedOn); }));
          script.steps.push_back(e2e::WriteTo(dir.File("tolva.cfg"), config));
        }
      }

      const e2e::RunResult result = RunScript(dir, script);

      EXPECT_EQ(result.exitCode, 1) << result.Dump();
      EXPECT_EQ(result.error, "") << result.Dump();
      EXPECT_EQ(result.raw, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), std::nullopt);
      const std::string console = dir.Read(kConsoleLog);
      EXPECT_TRUE(Contains(console, c.passedOn)) << console;
      EXPECT_TRUE(Contains(console, "\n==== exit 255: interrupted\n" + kStopped + "\n")) << console;
    }
  }
}

#else

TEST(StartupScript, StartsTheBbsWithTheLoginWordOrItsOwnSwitches) {
  GTEST_SKIP() << "the sample user-file tool is not built";
}

#endif

}  // namespace
