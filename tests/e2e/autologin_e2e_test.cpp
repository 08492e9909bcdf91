// Auto-login seen from outside: the built program run on a pseudo-terminal
// against a small BBS made by each test, its screen, exit code and files.

#include <sys/stat.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/pty_run.h"
#include "harness/user_record.h"
#include "support/tolva_run.h"

namespace {

using e2e::LastRow;
using e2e::RunTolva;

struct Bbs {
  std::string logNumber = "5551234";  // what follows the marker in the log
  std::string loadCommand = "bbsrun -w -p1";
  std::string batch = "login.bat";
  std::string extraLines;  // further configuration lines, CR LF ended
  bool userFile = true;

  Bbs& WithLogNumber(const std::string& text) {
    logNumber = text;
    return *this;
  }
  Bbs& WithLoadCommand(const std::string& text) {
    loadCommand = text;
    return *this;
  }
  Bbs& WithBatch(const std::string& path) {
    batch = path;
    return *this;
  }
  Bbs& WithLines(const std::string& lines) {
    extraLines = lines;
    return *this;
  }
  Bbs& WithoutUserFile() {
    userFile = false;
    return *this;
  }
};

// Writes the configuration, the mailer log and (unless left out) a user file
// whose second record is Sam Q Sample at (604)555-1234.
void MakeBbs(const e2e::TempDir& dir, const Bbs& bbs) {
  dir.Write("tolva.cfg",
            "LOGFILE mailer.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
            "MODEMSTRING NMBR =\r\nLOADMAX " +
                bbs.loadCommand + "\r\nBATCH " + bbs.batch + "\r\n" + bbs.extraLines);
  dir.Write("mailer.log", "12:00:05 RING\r\n12:00:06 NMBR = " + bbs.logNumber + "\r\n12:00:09 CONNECT 2400\r\n");
  if (bbs.userFile) {
    dir.Write("user.bbs", e2e::UserRecord("Olga Other", "250 555 0142", "") +
                              e2e::UserRecord("Sam Q Sample", "(604)555-1234", "!secret"));
  }
}

// A run that completes without looking anyone up: no bell, and the number
// is the last thing shown and what the caller-number file holds.
void ExpectTheNumberAlone(const e2e::RunResult& result, const e2e::TempDir& dir, const std::string& number) {
  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.bells, 0);
  EXPECT_EQ(LastRow(result), "The caller's phone number is: " + number);
  EXPECT_EQ(dir.Read("CALLERID.TXT"), number + "\r\n");
}

TEST(AutoLogin, PasswordAllowedGivesOwnerOnlyBatchFile) {
  e2e::TempDir dir;
  MakeBbs(dir, Bbs().WithLines("ALLOWPASSWORD YES\r\n"));
  dir.Write("LOGIN.BAT", "an earlier line\r\n");

  const e2e::RunResult result = RunTolva(dir);

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(LastRow(result), "Password: <not displayed>");
  EXPECT_EQ(result.raw.find("secret"), std::string::npos);
  EXPECT_EQ(dir.Read("LOGIN.BAT"), "BBSRUN -jSam;Q;Sample;y;!secret -W -P1\r\n");
  struct stat status {};
  ASSERT_EQ(stat(dir.File("LOGIN.BAT").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(AutoLogin, UnavailableNumberLeavesTheUserFileAlone) {
  e2e::TempDir dir;
  MakeBbs(dir, Bbs().WithLogNumber("O").WithoutUserFile());

  const e2e::RunResult result = RunTolva(dir);

  ExpectTheNumberAlone(result, dir, "unavailable.");
  EXPECT_EQ(dir.Read("LOGIN.BAT"), "BBSRUN -j -W -P1\r\n");
}

TEST(AutoLogin, DisabledLeavesUserFileUnopenedAndBatchFileAsItWas) {
  e2e::TempDir dir;
  MakeBbs(dir, Bbs().WithLines("DISABLE_AUTOLOGIN YES\r\n").WithoutUserFile());
  dir.Write("login.bat", "an earlier line\r\n");

  const e2e::RunResult result = RunTolva(dir);

  ExpectTheNumberAlone(result, dir, "555-1234");
  EXPECT_EQ(dir.Read("login.bat"), "an earlier line\r\n");
  EXPECT_FALSE(dir.Exists("LOGIN.BAT"));
}

TEST(AutoLogin, EachFailureEndsTheRunWithBellAndCode3) {
  struct Case {
    const char* title;
    Bbs bbs;
    std::string message;
    std::string batchAfter;  // the content of login.bat afterwards
  };
  const Case cases[] = {
      {"no switch empties the batch file", Bbs().WithLoadCommand("bbsrun"),
       "Something weird about LOADMAX string in config file! No -parameters!", ""},
      // The old file is replaced by a fresh one before the command is examined.
      {"no switch, passwords allowed", Bbs().WithLoadCommand("bbsrun").WithLines("ALLOWPASSWORD YES\r\n"),
       "Something weird about LOADMAX string in config file! No -parameters!", ""},
      {"missing directory, passwords allowed", Bbs().WithBatch("no-dir/login.bat").WithLines("ALLOWPASSWORD YES\r\n"),
       "Cannot open NO-DIR/LOGIN.BAT for output!", "an earlier line\r\n"},
      {"disk full", Bbs().WithBatch("/dev/full"), "Could not write to BATCH file!", "an earlier line\r\n"},
      {"missing directory", Bbs().WithBatch("no-dir/login.bat"), "Cannot open NO-DIR/LOGIN.BAT for output!",
       "an earlier line\r\n"},
      {"missing directory before no switch", Bbs().WithLoadCommand("bbsrun").WithBatch("no-dir/login.bat"),
       "Cannot open NO-DIR/LOGIN.BAT for output!", "an earlier line\r\n"},
      {"missing user file", Bbs().WithoutUserFile(), "Cannot open USER.BBS for input!", "an earlier line\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir;
    MakeBbs(dir, c.bbs);
    dir.Write("login.bat", "an earlier line\r\n");

    const e2e::RunResult result = RunTolva(dir);

    EXPECT_EQ(result.exitCode, 3) << result.Dump();
    EXPECT_EQ(result.bells, 1);
    EXPECT_EQ(LastRow(result), c.message);
    EXPECT_EQ(dir.Read("login.bat"), c.batchAfter);
    EXPECT_EQ(dir.Read("CALLERID.TXT"), "555-1234\r\n");
  }
}

}  // namespace
