// The start-up script's choice of the log Tolva reads: the getty's CALLER_ID
// written afresh for each call, or only what the mailer added to its log since
// the node's previous run. The number Tolva acts on belongs to this call, or
// there is none.

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "startup_fixture.h"

namespace {

#ifdef TOLVA_STARTUP_TESTS

using namespace startup;

// The LOGFILE the script writes: its first line, then the lines given.
std::string OwnLog(const std::string& lines = "") { return kOwnFirstLine + lines; }

// The script's lines for a run of Tolva after `says` on a line without a
// DEVICE name of its own ("tty" as the getty names it).
std::vector<std::string> RunLines(const std::vector<std::string>& says,
                                  const std::string& exit = "0: the run completed") {
  std::vector<std::string> lines = {"==== DATE line ttyS1"};
  for (const std::string& line : says) lines.push_back("bbs-startup: " + line);
  lines.push_back("==== exit " + exit);
  return lines;
}

const std::string kNotRun = "Tolva is not run; the BBS starts without auto-login";

TEST(StartupCallerId, TheNumberFromTheGetty) {
  struct Case {
    const char* title;
    std::optional<std::string> callerId;  // nullopt: unset
    std::string logFileAfter;             // the LOGFILE Tolva read
    std::string callerFile;               // CALLERID.TXT
    Arguments arguments;
    std::vector<std::string> says = {};
    std::string modemString = "NMBR =";
    std::string mailerLog = "";
  };
  const std::string forty(40, '9');
  const Case cases[] = {
      {"a number", "5551234", OwnLog("NMBR = 5551234\r\n"), "555-1234\r\n", kSam},
      {"a number with its area code", "6045551234", OwnLog("NMBR = 6045551234\r\n"), "(604)555-1234\r\n", kSam},
      {"a number written with dashes", "555-1234", OwnLog("NMBR = 5551234\r\n"), "555-1234\r\n", kSam},
      {"a withheld number", "P", OwnLog("NMBR = P\r\n"), "unavailable.\r\n", kOwnSwitches},
      {"none", "none", OwnLog(), "\r\n", kOwnSwitches, {"no number from the getty (CALLER_ID is none)"}},
      {"empty", "", OwnLog(), "\r\n", kOwnSwitches, {"no number from the getty (CALLER_ID is empty or unset)"}},
      {"unset",
       std::nullopt,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {"no number from the getty (CALLER_ID is empty or unset)"}},
      // A line end and a second marker line stay inside the one number.
      {"CR LF and a second marker line", "123\r\nNMBR = 5551234", OwnLog("NMBR = 123NMBR5551234\r\n"),
       "123NMBR5551234\r\n", kOwnSwitches},
      {"300 bytes", std::string(300, '9'), OwnLog("NMBR = " + forty + "\r\n"), forty + "\r\n", kOwnSwitches},
      {"no letter or digit",
       "\r\n-- ()",
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {"CALLER_ID holds no letter or digit; no number for this call"}},
      // The one character after the marker that Tolva skips is the space.
      {"a MODEMSTRING that ends with a space",
       "5551234",
       OwnLog("NMBR =  5551234\r\n"),
       "555-1234\r\n",
       kSam,
       {},
       "NMBR = "},
      {"a MAILER_LOG besides",
       "5551234",
       OwnLog("NMBR = 5551234\r\n"),
       "555-1234\r\n",
       kSam,
       {"MAILER_LOG is not used: CALLER_ID_SOURCE is getty"},
       "NMBR =",
       "syslog"},
  };
  for (const std::string& shell : Shells()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(shell + ": " + c.title);
      e2e::TempDir dir;
      // An earlier call's file, which must not give its number again.
      MakeBbs(dir, {.modemString = c.modemString,
                    .logNumber = "",
                    .files = {{"MAILER.LOG", OwnLog("NMBR = 2505550142\r\n")}, {"syslog", "NMBR = 2505550142\n"}}});
      Script script{.shell = shell, .mailerLog = c.mailerLog, .env = {"CALLER_ID_SOURCE=getty", "DEVICE=ttyS1"}};
      if (c.callerId) script.env.push_back("CALLER_ID=" + *c.callerId);

      const e2e::RunResult result = RunScript(dir, script);

      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(result.raw, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), c.arguments);
      EXPECT_EQ(dir.Read("MAILER.LOG"), c.logFileAfter);
      EXPECT_EQ(dir.Read("CALLERID.TXT"), c.callerFile);
      EXPECT_EQ(ScriptLines(dir.Read(kConsoleLog)), RunLines(c.says));
    }
  }
}

// LOGFILE is the script's own file in getty mode: anything else there is
// left as it is, and Tolva does not run on it.
TEST(StartupCallerId, AFileNotTheScriptsOwnIsNotReplaced) {
  struct Case {
    const char* title;
    std::string logFile;  // the configuration's LOGFILE
    std::vector<std::pair<std::string, std::string>> files;
    std::string says;
  };
  const std::string realLog = CrLog("2505550142");
  const Case cases[] = {
      {"the mailer's own log",
       "mailer.log",
       {{"mailer.log", realLog}},
       "LOGFILE mailer.log does not begin with this script's first line, so it is not replaced (it may be the "
       "mailer's own log); give LOGFILE a file of its own, or remove an old copy"},
      {"a mailer's log with CR alone",
       "mailer.log",
       {{"mailer.log", "12:00:05 RING\r12:00:06 NMBR = 2505550142\r"}},
       "LOGFILE mailer.log does not begin with this script's first line, so it is not replaced (it may be the "
       "mailer's own log); give LOGFILE a file of its own, or remove an old copy"},
      {"an empty file",
       "mailer.log",
       {{"mailer.log", ""}},
       "LOGFILE mailer.log does not begin with this script's first line, so it is not replaced (it may be the "
       "mailer's own log); give LOGFILE a file of its own, or remove an old copy"},
      {"a directory",
       "mailer.log",
       {{"mailer.log/keep", realLog}},
       "LOGFILE mailer.log is not a regular file, so it is not replaced"},
      {"a directory that is not there", "gone/mailer.log", {}, "cannot write GONE/.bbs-startup-PID beside LOGFILE"},
  };
  for (const std::string& shell : Shells()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(shell + ": " + c.title);
      e2e::TempDir dir;
      MakeBbs(dir, {.logFile = c.logFile, .logNumber = "", .files = c.files});
      const Script script{
          .shell = shell,
          .env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234", "DEVICE=ttyS1", "TOLVA_CONSOLE_LOG=" + kConsoleLog}};

      const e2e::RunResult result = RunScript(dir, script);

      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(result.raw, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
      EXPECT_FALSE(dir.Exists("CALLERID.TXT"));
      for (const auto& [name, bytes] : c.files) EXPECT_EQ(dir.Read(name), bytes) << name;
      std::vector<std::string> lines = ScriptLines(dir.Read(kConsoleLog));
      // The temporary file's name holds the script's process number.
      for (std::string& line : lines) {
        const std::size_t pid = line.find(".bbs-startup-");
        if (pid != std::string::npos) line.replace(pid + 13, line.find(' ', pid) - pid - 13, "PID");
      }
      EXPECT_EQ(lines, (std::vector<std::string>{"==== DATE line ttyS1", "bbs-startup: " + c.says,
                                                 "bbs-startup: " + kNotRun}));
    }
  }
}

// One node's calls in turn, each with what the mailer logged since the
// previous one: only this call's caller-ID lines reach Tolva.
TEST(StartupCallerId, OnlyWhatTheMailerAddedSinceThePreviousRun) {
  struct Call {
    const char* title;
    std::string added;      // appended to the mailer's log before the call
    bool rotate = false;    // the log is renamed and a new one begun with `added`
    bool truncate = false;  // the log is emptied first (copytruncate)
    std::string logFileAfter;
    std::string callerFile;
    Arguments arguments;
    std::vector<std::string> says = {};
    bool getty = false;  // the call goes through the getty source instead
    // LOGFILE is, for this call, a file the script may not replace: Tolva
    // does not run, and what the mailer added is passed over.
    bool foreignLogFile = false;
  };
  std::string thirtyLines;
  for (int line = 1; line <= 30; ++line)
    thirtyLines += "Dec 20 12:01:00 mgetty[77]: line " + std::to_string(line) + "\n";
  const std::string noRecord =
      "no record yet of where MAILER_LOG syslog stood; no number for this call, the next calls get the lines the "
      "mailer adds";
  const std::string fromStart = "MAILER_LOG syslog was rotated, replaced or cut short; it is read from its start";
  const Call calls[] = {
      {"the node's first call",
       "Dec 20 11:00:00 mgetty[70]: NMBR = 5551234\n",
       false,
       false,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {noRecord}},
      {"a call with a number", "Dec 20 12:00:00 mgetty[77]: RING\nDec 20 12:00:06 mgetty[77]: nmbr = 5551234\n", false,
       false, OwnLog("Dec 20 12:00:06 mgetty[77]: nmbr = 5551234\r\n"), "555-1234\r\n", kSam},
      {"a call without one", "Dec 20 12:10:00 mgetty[78]: RING\nDec 20 12:10:01 mgetty[78]: CONNECT\n", false, false,
       OwnLog(), "\r\n", kOwnSwitches},
      {"a number and 30 lines after it", "Dec 20 12:20:06 mgetty[79]: NMBR = 2505550142\r\n" + thirtyLines, false,
       false, OwnLog("Dec 20 12:20:06 mgetty[79]: NMBR = 2505550142\r\n"), "(250)555-0142\r\n", kOlga},
      {"a line the mailer is still writing", "Dec 20 12:30:06 mgetty[80]: NMBR = 555", false, false, OwnLog(), "\r\n",
       kOwnSwitches},
      {"the rest of that line", "1234\n", false, false, OwnLog("Dec 20 12:30:06 mgetty[80]: NMBR = 5551234\r\n"),
       "555-1234\r\n", kSam},
      {"a rotated log",
       "Dec 20 12:40:06 mgetty[81]: NMBR = 2505550142\n",
       true,
       false,
       OwnLog("Dec 20 12:40:06 mgetty[81]: NMBR = 2505550142\r\n"),
       "(250)555-0142\r\n",
       kOlga,
       {fromStart}},
      {"a log cut short",
       "NMBR = 5551234\n",
       false,
       true,
       OwnLog("NMBR = 5551234\r\n"),
       "555-1234\r\n",
       kSam,
       {fromStart}},
      {"a mailer that ends its lines with CR alone", "12:50:06 NMBR = 5551234\r12:50:09 CONNECT 2400\r", false, false,
       OwnLog("12:50:06 NMBR = 5551234\r\n"), "555-1234\r\n", kSam},
      {"nothing added", "", false, false, OwnLog(), "\r\n", kOwnSwitches},
      {"a LOGFILE the script may not replace",
       "Dec 20 12:55:06 mgetty[81]: NMBR = 5551234\n",
       false,
       false,
       CrLog("2505550142"),
       "\r\n",
       kOwnSwitches,
       {"LOGFILE Mailer.Log does not begin with this script's first line, so it is not replaced (it may be the "
        "mailer's own log); give LOGFILE a file of its own, or remove an old copy",
        "Tolva is not run; the BBS starts without auto-login"},
       false,
       true},
      {"the next call, without a number", "Dec 20 12:58:00 mgetty[82]: RING\n", false, false, OwnLog(), "\r\n",
       kOwnSwitches},
      // The record goes, so that a return to MAILER_LOG does not give every
      // call logged meanwhile.
      {"a call through the getty",
       "Dec 20 13:00:06 mgetty[82]: NMBR = 5551234\n",
       false,
       false,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {"MAILER_LOG is not used: CALLER_ID_SOURCE is getty", "no number from the getty (CALLER_ID is none)"},
       true},
      {"back to MAILER_LOG",
       "Dec 20 13:10:06 mgetty[83]: NMBR = 2505550142\n",
       false,
       false,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {noRecord}},
  };
  for (const std::string& shell : Shells()) {
    SCOPED_TRACE(shell);
    e2e::TempDir dir;
    // Tolva reads the first in byte order of the names that match LOGFILE,
    // and the script writes that one: an old copy of its own.
    MakeBbs(dir, {.logNumber = "",
                  .files = {{"mailer.log", CrLog("2505550142")},
                            {"Mailer.Log", OwnLog("NMBR = 2505550142\r\n")},
                            {"syslog", "Dec 20 10:00:00 mgetty[60]: NMBR = 2505550142\n"}}});
    for (const Call& call : calls) {
      SCOPED_TRACE(call.title);
      if (call.rotate) {
        ASSERT_EQ(std::rename(dir.File("syslog").c_str(), dir.File("syslog.1").c_str()), 0);
      }
      if (call.rotate || call.truncate) dir.Write("syslog", "");
      FILE* log = std::fopen(dir.File("syslog").c_str(), "ab");
      ASSERT_NE(log, nullptr);
      std::fwrite(call.added.data(), 1, call.added.size(), log);
      std::fclose(log);
      if (call.foreignLogFile) dir.Write("Mailer.Log", CrLog("2505550142"));
      if (dir.Exists(kConsoleLog)) {
        ASSERT_EQ(unlink(dir.File(kConsoleLog).c_str()), 0);
      }
      Script script{.shell = shell, .mailerLog = "syslog", .env = {"DEVICE=ttyS1"}};
      if (call.getty) {
        script.env.push_back("CALLER_ID_SOURCE=getty");
        script.env.push_back("CALLER_ID=none");
      }

      const e2e::RunResult result = RunScript(dir, script);

      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(result.raw, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), call.arguments);
      EXPECT_EQ(dir.Read("Mailer.Log"), call.logFileAfter);
      EXPECT_EQ(dir.Read("mailer.log"), CrLog("2505550142"));
      EXPECT_EQ(dir.Read("CALLERID.TXT"), call.callerFile);
      std::vector<std::string> lines = RunLines(call.says);
      if (call.foreignLogFile) lines.pop_back();  // no run of Tolva to close
      EXPECT_EQ(ScriptLines(dir.Read(kConsoleLog)), lines);
      if (call.foreignLogFile) dir.Write("Mailer.Log", OwnLog());
      if (call.getty) {
        EXPECT_FALSE(dir.Exists("Mailer.Log.position"));
        continue;
      }
      // Where the log was read to: its device, inode and the end of its
      // last whole line, and its name.
      struct stat st {};
      ASSERT_EQ(stat(dir.File("syslog").c_str(), &st), 0);
      std::string whole = dir.Read("syslog");
      const std::size_t end = whole.find_last_of("\r\n");
      const std::size_t readTo = call.foreignLogFile || (!call.says.empty() && call.says[0] == noRecord) ? whole.size()
                                 : end == std::string::npos                                              ? whole.size()
                                                                                                         : end + 1;
      EXPECT_EQ(dir.Read("Mailer.Log.position"), std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                                                     std::to_string(readTo) + " syslog\n");
    }
  }
}

// A MAILER_LOG that is no regular file is refused at once: a named pipe
// without a writer would wait for ever, a device can be endless.
TEST(StartupCallerId, AMailerLogThatIsNoRegularFileIsRefused) {
  struct Case {
    const char* title;
    std::string mailerLog;
    bool fifo = false;
    bool directory = false;
  };
  const Case cases[] = {
      {"a named pipe", "syslog", true},
      {"an endless device", "/dev/zero"},
      {"a directory", "syslog", false, true},
      {"a missing file", "syslog"},
  };
  for (const std::string& shell : Shells()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(shell + ": " + c.title);
      e2e::TempDir dir;
      Bbs bbs{.logNumber = "", .files = {{"MAILER.LOG", OwnLog("NMBR = 5551234\r\n")}}};
      if (c.directory) bbs.files.push_back({"syslog/keep", ""});
      MakeBbs(dir, bbs);
      if (c.fifo) dir.MakeFifo("syslog");
      const Script script{.shell = shell, .mailerLog = c.mailerLog, .env = {"DEVICE=ttyS1"}};

      const e2e::RunResult result = RunScript(dir, script);

      EXPECT_FALSE(result.timedOut) << result.Dump();
      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(result.raw, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
      EXPECT_FALSE(dir.Exists("CALLERID.TXT"));
      EXPECT_EQ(ScriptLines(dir.Read(kConsoleLog)),
                (std::vector<std::string>{"==== DATE line ttyS1",
                                          "bbs-startup: MAILER_LOG " + c.mailerLog + " is not a readable regular file",
                                          "bbs-startup: " + kNotRun}));
    }
  }
}

#endif

}  // namespace
