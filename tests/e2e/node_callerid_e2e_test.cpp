// The node's choice of the log Tolva reads: the getty's CALLER_ID written
// afresh for each call, or only what the mailer added to its log since the
// node's previous call. The number Tolva acts on belongs to this call, or
// there is none.

#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "node_fixture.h"

namespace {

#ifdef TOLVA_NODE_TESTS

using namespace node_test;

// The LOGFILE the node writes: its first line, then the lines given.
std::string OwnLog(const std::string& lines = "") { return kOwnFirstLine + lines; }

// The node's lines for a run of Tolva after `says`, on the line ttyS1.
std::vector<std::string> RunLines(const std::vector<std::string>& says,
                                  const std::string& exit = "0: the run completed") {
  std::vector<std::string> lines = {"==== DATE line ttyS1"};
  for (const std::string& line : says) lines.push_back("tolva-node: " + line);
  lines.push_back("==== exit " + exit);
  return lines;
}

const std::string kNotRun = "Tolva is not run; the BBS starts without auto-login";

// A log that Debian's mgetty (1.2.1, `debug 9`) wrote on this project's
// simulated modem (tests/mgetty) for one call, LF ended.
std::string MgettyLog(const std::string& name) {
  return e2e::ReadFileBytes((std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string());
}
const std::string kMgettyNumberLine = "01/03 22:03:40 yV0    CND: NMBR = 5551234";

TEST(NodeCallerId, TheNumberFromTheGetty) {
  struct Case {
    const char* title;
    std::optional<std::string> callerId;  // nullopt: unset
    std::string logFileAfter;             // the LOGFILE Tolva read
    std::string callerFile;               // CALLERID.TXT
    Arguments arguments;
    std::vector<std::string> says = {};
    std::string modemString = "NMBR =";
    std::string mailerLog = "";
    bool throughWrapper = false;
  };
  const std::string forty(40, '9');
  const Case cases[] = {
      {"a number", "5551234", OwnLog("NMBR = 5551234\r\n"), "555-1234\r\n", kSam},
      {"a number, through the wrapper",
       "5551234",
       OwnLog("NMBR = 5551234\r\n"),
       "555-1234\r\n",
       kSam,
       {},
       "NMBR =",
       "",
       true},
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
  for (const Case& c : cases) {
    for (const std::string& shell : Ways(c.throughWrapper)) {
      SCOPED_TRACE(WayName(shell) + ": " + c.title);
      e2e::TempDir dir;
      // An earlier call's file, which must not give its number again.
      MakeBbs(dir, {.modemString = c.modemString,
                    .logNumber = "",
                    .files = {{"MAILER.LOG", OwnLog("NMBR = 2505550142\r\n")}, {"syslog", "NMBR = 2505550142\n"}}});
      Node node{.shell = shell, .mailerLog = c.mailerLog, .env = {"CALLER_ID_SOURCE=getty", "DEVICE=ttyS1"}};
      if (c.callerId) node.env.push_back("CALLER_ID=" + *c.callerId);

      const e2e::RunResult result = RunNode(dir, node);

      EXPECT_EQ(result.exitCode, 0) << result.Dump();
      EXPECT_EQ(result.raw, "") << result.Dump();
      EXPECT_EQ(BbsArguments(dir), c.arguments);
      EXPECT_EQ(dir.Read("MAILER.LOG"), c.logFileAfter);
      EXPECT_EQ(dir.Read("CALLERID.TXT"), c.callerFile);
      EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)), RunLines(c.says));
    }
  }
}

// LOGFILE is the node's own file in getty mode: anything else there is left
// as it is, and Tolva does not run on it. Nothing is written through a link,
// nor over another user's file, nor into a FIFO.
TEST(NodeCallerId, AFileNotTheNodesOwnIsNotReplaced) {
  enum class Plant { None, Link, Fifo, OtherUsers, OtherUsersDirectory, LinkedDirectory };
  struct Case {
    const char* title;
    std::string logFile;  // the configuration's LOGFILE
    std::vector<std::pair<std::string, std::string>> files;
    std::string says;
    Plant plant = Plant::None;  // done to logFile (or its directory) after the files are written
  };
  const std::string realLog = CrLog("2505550142");
  const std::string notReplaced =
      " does not begin with the node's first line, so it is not replaced (it may be the mailer's own log); give "
      "LOGFILE a file of its own, or remove an old copy";
  const std::string otherUser = "it, or a directory on its way, belongs to another user or may be written by others";
  // Files of the node's own kind, which a link or another user's file in
  // LOGFILE's place would have had replaced.
  const std::string own = OwnLog("NMBR = 2505550142\r\n");
  const Case cases[] = {
      {"the mailer's own log", "mailer.log", {{"mailer.log", realLog}}, "LOGFILE mailer.log" + notReplaced},
      {"a mailer's log with CR alone",
       "mailer.log",
       {{"mailer.log", "12:00:05 RING\r12:00:06 NMBR = 2505550142\r"}},
       "LOGFILE mailer.log" + notReplaced},
      {"an empty file", "mailer.log", {{"mailer.log", ""}}, "LOGFILE mailer.log" + notReplaced},
      {"a directory",
       "mailer.log",
       {{"mailer.log/keep", realLog}},
       "LOGFILE mailer.log is not replaced (it is not a regular file)"},
      {"a directory that is not there",
       "gone/mailer.log",
       {},
       "LOGFILE GONE/MAILER.LOG cannot be written (No such file or directory)"},
      {"a symbolic link to a file of the node's kind",
       "mailer.log",
       {{"elsewhere.log", own}},
       "LOGFILE mailer.log is not replaced (it is a symbolic link, or one is on its way)",
       Plant::Link},
      {"a directory on the way that is a symbolic link",
       "node1/mailer.log",
       {{"real/mailer.log", own}},
       "LOGFILE node1/mailer.log cannot be written (it is a symbolic link, or one is on its way)",
       Plant::LinkedDirectory},
      {"a named pipe", "mailer.log", {}, "LOGFILE mailer.log is not replaced (it is not a regular file)", Plant::Fifo},
      {"another user's file of the node's kind",
       "mailer.log",
       {{"mailer.log", own}},
       "LOGFILE mailer.log is not replaced (" + otherUser + ")",
       Plant::OtherUsers},
      // Above the node's own directory, which is root's: a root node whose
      // directory is another user's makes its files as that user instead.
      {"a directory on the way that is another user's",
       "node1/sub/mailer.log",
       {{"node1/sub/mailer.log", own}},
       "LOGFILE node1/sub/mailer.log cannot be written (" + otherUser + ")",
       Plant::OtherUsersDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const bool otherUsers = c.plant == Plant::OtherUsers || c.plant == Plant::OtherUsersDirectory;
    if (otherUsers && geteuid() != 0) {
      std::printf("skipped \"%s\": only root can give a file to another user\n", c.title);
      continue;
    }
    e2e::TempDir dir;
    MakeBbs(dir, {.logFile = c.logFile, .logNumber = "", .files = c.files});
    if (c.plant == Plant::Link) {
      ASSERT_EQ(symlink("elsewhere.log", dir.File("mailer.log").c_str()), 0);
    }
    if (c.plant == Plant::LinkedDirectory) {
      ASSERT_EQ(symlink("real", dir.File("node1").c_str()), 0);
    }
    if (c.plant == Plant::Fifo) dir.MakeFifo("mailer.log");
    if (c.plant == Plant::OtherUsers) {
      ASSERT_EQ(chown(dir.File("mailer.log").c_str(), 65534, 65534), 0);
    }
    if (c.plant == Plant::OtherUsersDirectory) {
      ASSERT_EQ(chown(dir.File("node1").c_str(), 65534, 65534), 0);
    }
    const Node node{
        .env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234", "DEVICE=ttyS1", "TOLVA_CONSOLE_LOG=" + kConsoleLog}};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_FALSE(result.timedOut) << result.Dump();
    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
    EXPECT_FALSE(dir.Exists("CALLERID.TXT"));
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(dir.Read(name), bytes) << name;
    if (c.plant == Plant::Link) {
      char target[64] = "";
      EXPECT_GT(readlink(dir.File("mailer.log").c_str(), target, sizeof target - 1), 0);
      EXPECT_STREQ(target, "elsewhere.log");
    }
    if (c.plant == Plant::OtherUsers) {
      struct stat status {};
      ASSERT_EQ(stat(dir.File("mailer.log").c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, 65534u);
    }
    EXPECT_EQ(FreshCopiesLeft(dir), std::vector<std::string>{});
    EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)),
              (std::vector<std::string>{"==== DATE line ttyS1", "tolva-node: " + c.says, "tolva-node: " + kNotRun}));
  }
}

// One node's calls in turn, each with what the mailer logged since the
// previous one: only this call's caller-ID lines reach Tolva. A log that is
// no longer the one recorded gives its call no number: read from its start,
// a copy of its old lines would log an earlier caller in.
TEST(NodeCallerId, OnlyWhatTheMailerAddedSinceThePreviousCall) {
  // What happens to the mailer's log before `added` is appended.
  enum class Change {
    None,
    Rotate,      // renamed, a new one begun
    Truncate,    // emptied (copytruncate)
    CopyOver,    // replaced by a copy of its old lines: cp and mv
    SedInPlace,  // sed -i, which writes a new file over it
  };
  struct Call {
    const char* title;
    std::string added;  // appended to the mailer's log before the call
    Change change;
    std::string logFileAfter;
    std::string callerFile;
    Arguments arguments;
    std::vector<std::string> says = {};
    bool getty = false;  // the call goes through the getty source instead
    // LOGFILE is, for this call, a file the node may not replace: Tolva
    // does not run, and what the mailer added is passed over.
    bool foreignLogFile = false;
  };
  std::string thirtyLines;
  for (int line = 1; line <= 30; ++line)
    thirtyLines += "Dec 20 12:01:00 mgetty[77]: line " + std::to_string(line) + "\n";
  const std::string noNumber = "; no number for this call, the next calls get the lines the mailer adds";
  const std::string noRecord = "no record yet of where MAILER_LOG syslog stood" + noNumber;
  const std::string changed =
      "MAILER_LOG syslog was rotated, replaced or cut short since the node's previous call" + noNumber;
  const Call calls[] = {
      {"the node's first call",
       "Dec 20 11:00:00 mgetty[70]: NMBR = 5551234\n",
       Change::None,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {noRecord}},
      {"a call with a number", "Dec 20 12:00:00 mgetty[77]: RING\nDec 20 12:00:06 mgetty[77]: nmbr = 5551234\n",
       Change::None, OwnLog("Dec 20 12:00:06 mgetty[77]: nmbr = 5551234\r\n"), "555-1234\r\n", kSam},
      {"a call without one", "Dec 20 12:10:00 mgetty[78]: RING\nDec 20 12:10:01 mgetty[78]: CONNECT\n", Change::None,
       OwnLog(), "\r\n", kOwnSwitches},
      // What the caller sends after the answer is the session's.
      {"a caller's text holding the marker after CONNECT",
       "20:14 RING\n20:14 NMBR = 5551234\n20:14 CONNECT 33600\n20:14 EMSI: system \"Joe NMBR = 5550100\"\n",
       Change::None, OwnLog("20:14 NMBR = 5551234\r\n"), "555-1234\r\n", kSam},
      // A mail call the mailer answered itself between two BBS calls.
      {"a mail call, then a call without a number",
       "20:20 RING\n20:20 NMBR = 2505550142\n20:20 CONNECT 33600\n20:21 EMSI mail session\n20:30 RING\n20:30 RING\n"
       "20:30 CONNECT 33600\n",
       Change::None, OwnLog(), "\r\n", kOwnSwitches},
      {"mgetty's log of a call", MgettyLog("mgetty-known-caller.log"), Change::None, OwnLog(kMgettyNumberLine + "\r\n"),
       "555-1234\r\n", kSam},
      {"mgetty's log of two calls", MgettyLog("mgetty-unknown-caller.log") + MgettyLog("mgetty-known-caller.log"),
       Change::None, OwnLog(kMgettyNumberLine + "\r\n"), "555-1234\r\n", kSam},
      {"mgetty's log of a call, then of one answered before the number",
       MgettyLog("mgetty-known-caller.log") + MgettyLog("mgetty-first-ring.log"), Change::None, OwnLog(), "\r\n",
       kOwnSwitches},
      {"a number and 30 lines after it", "Dec 20 12:20:06 mgetty[79]: NMBR = 2505550142\r\n" + thirtyLines,
       Change::None, OwnLog("Dec 20 12:20:06 mgetty[79]: NMBR = 2505550142\r\n"), "(250)555-0142\r\n", kOlga},
      {"a line the mailer is still writing", "Dec 20 12:30:06 mgetty[80]: NMBR = 555", Change::None, OwnLog(), "\r\n",
       kOwnSwitches},
      {"the rest of that line", "1234\n", Change::None, OwnLog("Dec 20 12:30:06 mgetty[80]: NMBR = 5551234\r\n"),
       "555-1234\r\n", kSam},
      // Changed rule: a rotated or cut log was read from its start.
      {"a rotated log",
       "Dec 20 12:40:06 mgetty[81]: NMBR = 2505550142\n",
       Change::Rotate,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {changed}},
      {"the call after a rotation", "Dec 20 12:41:06 mgetty[81]: NMBR = 2505550142\n", Change::None,
       OwnLog("Dec 20 12:41:06 mgetty[81]: NMBR = 2505550142\r\n"), "(250)555-0142\r\n", kOlga},
      {"a log cut short", "NMBR = 5551234\n", Change::Truncate, OwnLog(), "\r\n", kOwnSwitches, {changed}},
      {"a log replaced by a copy of its old lines (cp and mv)",
       "",
       Change::CopyOver,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {changed}},
      {"a log rewritten by sed -i", "", Change::SedInPlace, OwnLog(), "\r\n", kOwnSwitches, {changed}},
      {"a mailer that ends its lines with CR alone", "12:50:06 NMBR = 5551234\r12:50:09 CONNECT 2400\r", Change::None,
       OwnLog("12:50:06 NMBR = 5551234\r\n"), "555-1234\r\n", kSam},
      {"nothing added", "", Change::None, OwnLog(), "\r\n", kOwnSwitches},
      {"a LOGFILE the node may not replace",
       "Dec 20 12:55:06 mgetty[81]: NMBR = 5551234\n",
       Change::None,
       CrLog("2505550142"),
       "\r\n",
       kOwnSwitches,
       {"LOGFILE Mailer.Log does not begin with the node's first line, so it is not replaced (it may be the "
        "mailer's own log); give LOGFILE a file of its own, or remove an old copy",
        "Tolva is not run; the BBS starts without auto-login"},
       false,
       true},
      {"the next call, without a number", "Dec 20 12:58:00 mgetty[82]: RING\n", Change::None, OwnLog(), "\r\n",
       kOwnSwitches},
      // The record goes, so that a return to MAILER_LOG does not give every
      // call logged meanwhile.
      {"a call through the getty",
       "Dec 20 13:00:06 mgetty[82]: NMBR = 5551234\n",
       Change::None,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {"MAILER_LOG is not used: CALLER_ID_SOURCE is getty", "no number from the getty (CALLER_ID is none)"},
       true},
      {"back to MAILER_LOG",
       "Dec 20 13:10:06 mgetty[83]: NMBR = 2505550142\n",
       Change::None,
       OwnLog(),
       "\r\n",
       kOwnSwitches,
       {noRecord}},
  };
  e2e::TempDir dir;
  // Tolva reads the first in byte order of the names that match LOGFILE,
  // and the node writes that one: an old copy of its own.
  MakeBbs(dir, {.logNumber = "",
                .files = {{"mailer.log", CrLog("2505550142")},
                          {"Mailer.Log", OwnLog("NMBR = 2505550142\r\n")},
                          {"syslog", "Dec 20 10:00:00 mgetty[60]: NMBR = 2505550142\n"}}});
  const std::string syslog = dir.File("syslog");
  for (const Call& call : calls) {
    SCOPED_TRACE(call.title);
    switch (call.change) {
      case Change::None:
        break;
      case Change::Rotate:
        ASSERT_EQ(std::rename(syslog.c_str(), dir.File("syslog.1").c_str()), 0);
        dir.Write("syslog", "");
        break;
      case Change::Truncate:
        dir.Write("syslog", "");
        break;
      case Change::CopyOver:
        ASSERT_EQ(std::system(
                      ("cp '" + syslog + "' '" + syslog + ".new' && mv '" + syslog + ".new' '" + syslog + "'").c_str()),
                  0);
        break;
      case Change::SedInPlace:
        ASSERT_EQ(std::system(("sed -i 's/RING/RING/' '" + syslog + "'").c_str()), 0);
        break;
    }
    FILE* log = std::fopen(syslog.c_str(), "ab");
    ASSERT_NE(log, nullptr);
    std::fwrite(call.added.data(), 1, call.added.size(), log);
    std::fclose(log);
    if (call.foreignLogFile) dir.Write("Mailer.Log", CrLog("2505550142"));
    if (dir.Exists(kConsoleLog)) {
      ASSERT_EQ(unlink(dir.File(kConsoleLog).c_str()), 0);
    }
    Node node{.mailerLog = "syslog", .env = {"DEVICE=ttyS1"}};
    if (call.getty) {
      node.env.push_back("CALLER_ID_SOURCE=getty");
      node.env.push_back("CALLER_ID=none");
    }

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), call.arguments);
    EXPECT_EQ(dir.Read("Mailer.Log"), call.logFileAfter);
    EXPECT_EQ(dir.Read("mailer.log"), CrLog("2505550142"));
    EXPECT_EQ(dir.Read("CALLERID.TXT"), call.callerFile);
    std::vector<std::string> lines = RunLines(call.says);
    if (call.foreignLogFile) lines.pop_back();  // no run of Tolva to close
    EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)), lines);
    EXPECT_EQ(FreshCopiesLeft(dir), std::vector<std::string>{});
    if (call.foreignLogFile) dir.Write("Mailer.Log", OwnLog());
    if (call.getty) {
      EXPECT_FALSE(dir.Exists("Mailer.Log.position"));
      continue;
    }
    // Where the log was read to: its device, inode and the end of its last
    // whole line, or its end when its lines were passed over; and its name.
    struct stat st {};
    ASSERT_EQ(stat(syslog.c_str(), &st), 0);
    const std::string whole = dir.Read("syslog");
    const std::size_t end = whole.find_last_of("\r\n");
    const bool passedOver =
        call.foreignLogFile || (!call.says.empty() && (call.says[0] == noRecord || call.says[0] == changed));
    const std::size_t readTo = passedOver || end == std::string::npos ? whole.size() : end + 1;
    EXPECT_EQ(dir.Read("Mailer.Log.position"),
              std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + std::to_string(readTo) + " syslog\n");
  }
}

// LOGFILE alone as the mailer's log: the node keeps its record of LOGFILE
// beside OUTPUT, and Tolva runs only on the lines the mailer added since the
// node's previous call, when the line Tolva finds there is this call's.
TEST(NodeCallerId, LogFileAloneOnlyWhatTheMailerAddedSinceThePreviousCall) {
  enum class Change { None, Rotate, Truncate };
  struct Call {
    const char* title;
    std::string added;  // appended to LOGFILE before the call
    Change change = Change::None;
    Arguments arguments = kOwnSwitches;
    std::optional<std::string> callerFile = std::nullopt;  // nullopt: Tolva does not run
    std::vector<std::string> says = {};
    bool logChangesDuringTheRun = false;
  };
  const std::string log = "LOGFILE mailer/mgetty.log";
  const std::string noNumber = "; no number for this call, the next calls get the lines the mailer adds";
  const std::string nothingNew =
      log + " gained no caller-ID line of this call since the node's previous call; no number for this call";
  const std::string changed = log + " was rotated, replaced or cut short since the node's previous call" + noNumber;
  const std::string noRecord = "no record yet of where " + log + " stood" + noNumber;
  const Call calls[] = {
      {"the node's first call", CrLog("2505550142"), Change::None, kOwnSwitches, std::nullopt, {noRecord}},
      {"a call with a number", CrLog("5551234"), Change::None, kSam, "555-1234\r\n"},
      {"nothing added", "", Change::None, kOwnSwitches, std::nullopt, {nothingNew}},
      {"a call without one",
       "12:20:05 RING\r\n12:20:09 CONNECT 2400\r\n",
       Change::None,
       kOwnSwitches,
       std::nullopt,
       {nothingNew}},
      {"a caller's text holding the marker after CONNECT",
       "12:30:05 RING\r\n12:30:06 NMBR = 5551234\r\n12:30:09 CONNECT 2400\r\n12:30:10 EMSI: NMBR = 2505550142\r\n",
       Change::None,
       kOwnSwitches,
       std::nullopt,
       {"Tolva's reading of " + log +
        " would not stop at this call's caller-ID line (a later line holds MODEMSTRING, or Tolva does not reach "
        "it); no number for this call"}},
      {"a number whose line is not yet ended",
       "12:40:05 RING\r\n12:40:06 NMBR = 5551234",
       Change::None,
       kOwnSwitches,
       std::nullopt,
       {nothingNew}},
      {"the rest of that line and the answer", "\r\n12:40:09 CONNECT 2400\r\n", Change::None, kSam, "555-1234\r\n"},
      {"a rotated log", CrLog("5551234"), Change::Rotate, kOwnSwitches, std::nullopt, {changed}},
      {"the call after the rotation", CrLog("2505550142"), Change::None, kOlga, "(250)555-0142\r\n"},
      {"a log cut short", CrLog("5551234"), Change::Truncate, kOwnSwitches, std::nullopt, {changed}},
      {"a call during which the mailer writes LOGFILE",
       CrLog("5551234"),
       Change::None,
       kOwnSwitches,
       "555-1234\r\n",
       {log + " changed while Tolva ran; its login word is not used"},
       true},
  };
  e2e::TempDir dir;
  MakeBbs(dir, {.logFile = "mailer/mgetty.log", .logNumber = "", .files = {{"mailer/mgetty.log", ""}}});
  // A stand-in TOLVA: the real run, then the mailer writes a line.
  WriteProgram(dir, "busy-mailer-tolva",
               "#!/bin/sh\n\"$REAL_TOLVA\" \"$@\"\nstatus=$?\nprintf '12:59:00 RING\\r\\n' >> mailer/mgetty.log\n"
               "exit $status\n");
  const std::string logPath = dir.File("mailer/mgetty.log");
  for (const Call& call : calls) {
    SCOPED_TRACE(call.title);
    if (call.change == Change::Rotate) {
      ASSERT_EQ(std::rename(logPath.c_str(), dir.File("mailer/mgetty.log.1").c_str()), 0);
    }
    if (call.change != Change::None) dir.Write("mailer/mgetty.log", "");
    FILE* file = std::fopen(logPath.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(call.added.data(), 1, call.added.size(), file);
    std::fclose(file);
    for (const char* name : {kConsoleLog.c_str(), "CALLERID.TXT"}) {
      if (dir.Exists(name)) {
        ASSERT_EQ(unlink(dir.File(name).c_str()), 0);
      }
    }
    // Where the next call reads from: after the last CR, or the end when the
    // lines were passed over.
    const std::string whole = dir.Read("mailer/mgetty.log");
    struct stat st {};
    ASSERT_EQ(stat(logPath.c_str(), &st), 0);
    const bool passedOver = !call.says.empty() && (call.says[0] == noRecord || call.says[0] == changed);
    const std::size_t lastEnd = whole.rfind('\r');
    const std::size_t readTo = passedOver || lastEnd == std::string::npos ? whole.size() : lastEnd + 1;
    Node node{.env = {"DEVICE=ttyS1", "TOLVA_CONSOLE_LOG=" + kConsoleLog}};
    if (call.logChangesDuringTheRun) {
      node.tolva = dir.File("bin/busy-mailer-tolva");
      node.env.push_back(std::string("REAL_TOLVA=") + TOLVA_BINARY);
    }

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), call.arguments);
    if (call.callerFile) {
      EXPECT_EQ(dir.Read("CALLERID.TXT"), *call.callerFile);
    } else {
      EXPECT_FALSE(dir.Exists("CALLERID.TXT"));
    }
    std::vector<std::string> lines = {"==== DATE line ttyS1"};
    if (call.callerFile) lines.push_back("==== exit 0: the run completed");
    for (const std::string& line : call.says) lines.push_back("tolva-node: " + line);
    if (!call.callerFile) lines.push_back("tolva-node: " + kNotRun);
    EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)), lines);
    EXPECT_EQ(FreshCopiesLeft(dir), std::vector<std::string>{});
    // The record lies among the node's own files, beside OUTPUT.
    EXPECT_FALSE(dir.Exists("mailer/mgetty.log.position"));
    EXPECT_EQ(dir.Read("mgetty.log.position"), std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                                                   std::to_string(readTo) + " mailer/mgetty.log\n");
  }
}

// A MAILER_LOG that is no regular file is refused at once: a named pipe
// without a writer would wait for ever, a device can be endless.
TEST(NodeCallerId, AMailerLogThatIsNoRegularFileIsRefused) {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir;
    Bbs bbs{.logNumber = "", .files = {{"MAILER.LOG", OwnLog("NMBR = 5551234\r\n")}}};
    if (c.directory) bbs.files.push_back({"syslog/keep", ""});
    MakeBbs(dir, bbs);
    if (c.fifo) dir.MakeFifo("syslog");
    const Node node{.mailerLog = c.mailerLog, .env = {"DEVICE=ttyS1"}};

    const e2e::RunResult result = RunNode(dir, node);

    EXPECT_FALSE(result.timedOut) << result.Dump();
    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.raw, "") << result.Dump();
    EXPECT_EQ(BbsArguments(dir), kOwnSwitches);
    EXPECT_FALSE(dir.Exists("CALLERID.TXT"));
    EXPECT_EQ(NodeLines(dir.Read(kConsoleLog)),
              (std::vector<std::string>{"==== DATE line ttyS1",
                                        "tolva-node: MAILER_LOG " + c.mailerLog + " is not a readable regular file",
                                        "tolva-node: " + kNotRun}));
  }
}

#endif

}  // namespace
