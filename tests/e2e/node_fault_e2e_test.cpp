// Faults of tolva-node's own writes (the fresh LOGFILE, the position record,
// the console log), made by the preloaded fault library (tests/fault) in the
// real executable, on a small BBS with a stand-in BBS program that records
// its arguments. Whatever fails, the BBS is started, without auto-login when
// LOGFILE could not be made for this call; the failure is told in the console
// log when that can be written; nothing reaches the caller's line; and no
// file is left half made: no fresh file stays, LOGFILE is the old one or the
// new one whole, the position record the new one whole or none.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/pty_run.h"
#include "support/fault_run.h"

#if defined(TOLVA_MAKE_USERFILE)

namespace {

using Arguments = std::vector<std::string>;

// The node's own first line of LOGFILE, CR LF ended.
const std::string kFirstLine = "; bbs-startup: the caller-ID lines of this call alone; rewritten for every call\r\n";
// An earlier call's LOGFILE: Olga's number, so that a run of Tolva on it
// would log her in.
const std::string kOldLogFile = kFirstLine + "NMBR = 2505550142\r\n";
// The mailer's log: the earlier call's lines, then this call's.
const std::string kEarlierLines = "11:58:01 RING\r\n11:58:02 NMBR = 2505550142\r\n11:58:05 CONNECT 2400\r\n";
const std::string kCallLines = "12:00:05 RING\r\n12:00:06 NMBR = 5551234\r\n12:00:09 CONNECT 2400\r\n";
const std::string kGettyLogFile = kFirstLine + "NMBR = 5551234\r\n";
const std::string kMailerLogFile = kFirstLine + "12:00:06 NMBR = 5551234\r\n";
// LOGFILE as the mailer's log itself (LOGFILE alone), which the node only reads.
const std::string kMailersLogFile = kEarlierLines + kCallLines;

const std::string kUsers =
    "Olga Other    | Kelowna, BC | Olga  | 250 555 0142  | !olga\n"
    "Sam Q Sample  | Burnaby, BC | Sammy | (604)555-1234 | !secret\n";
// Each argument followed by a NUL byte into its own NAME.args.
const std::string kStandInBbs =
    "#!/bin/sh\n"
    "for argument do printf '%s\\0' \"$argument\"; done > \"$0.args\"\n";
const std::string kBbsName = "max-3.03";
const Arguments kPlain = {"-p/etc/max/max.prm", "-w"};
const Arguments kSam = {"-jSam;Q;Sample", "-p/etc/max/max.prm", "-w"};

enum class Source { Getty, MailerLog, LogFileAlone };
// The position record afterwards: the end of the mailer's log, or none (the
// earlier call's would give the next call this call's lines).
enum class Record { New, Removed };

struct NodeFaultCase {
  const char* title;
  Source source;
  std::string faults;  // TOLVA_FAULT
  Arguments bbsArguments = kPlain;
  // In the console log; "" where it cannot be written.
  std::string message{};
  std::string logFileAfter = kOldLogFile;
  Record recordAfter = Record::New;
  // false: the console log holds no line of the node's own.
  bool consoleLogWritten = true;
  bool consoleLogMade = true;
};

const char kFreshLogFileNotWritten[] = "tolva-node: cannot write the fresh LOGFILE .tolva-node-";
const char kFreshLogFileNotMade[] = "tolva-node: cannot make a fresh LOGFILE beside calls.log";
const char kFreshLogFileNotRenamed[] = "tolva-node: cannot rename .tolva-node-";
const char kRecordNotWritten[] = "tolva-node: cannot write the position record calls.log.position";
const char kNoRecordYet[] = "tolva-node: no record yet of where LOGFILE calls.log stood";
const char kNotRun[] = "tolva-node: Tolva is not run; the BBS starts without auto-login";

// The node's fresh files all have names holding ".tolva-node". With MAILER_LOG
// the node makes the fresh LOGFILE first, writes its first line and then the
// lines it keeps, then makes, writes, closes and renames the fresh position
// record, then closes and renames the fresh LOGFILE; the expected message
// tells which of the two a rule's nth call hit. With LOGFILE alone the node
// writes no LOGFILE: the record, beside OUTPUT, is its only fresh file.
const NodeFaultCase kNodeFaultCases[] = {
    // The fresh LOGFILE of the getty source.
    {.title = "ENOSPC on write of the fresh LOGFILE",
     .source = Source::Getty,
     .faults = "write:file=.tolva-node:ENOSPC",
     .message = kFreshLogFileNotWritten},
    {.title = "part of the fresh LOGFILE written, then ENOSPC",
     .source = Source::Getty,
     .faults = "write:file=.tolva-node:nth=1:short;write:file=.tolva-node:ENOSPC",
     .message = kFreshLogFileNotWritten},
    {.title = "a write of the fresh LOGFILE that makes no progress",
     .source = Source::Getty,
     .faults = "write:file=.tolva-node:zero",
     .message = kFreshLogFileNotWritten},
    {.title = "EIO on close of the fresh LOGFILE",
     .source = Source::Getty,
     .faults = "close:file=.tolva-node:EIO",
     .message = kFreshLogFileNotWritten},
    {.title = "a fresh LOGFILE that cannot take the old one's place",
     .source = Source::Getty,
     .faults = "rename:file=.tolva-node:EXDEV",
     .message = kFreshLogFileNotRenamed},
    {.title = "ENOSPC at the fresh LOGFILE's making",
     .source = Source::Getty,
     .faults = "open:file=.tolva-node:ENOSPC",
     .message = kFreshLogFileNotMade},
    {.title = "a mode of the fresh LOGFILE that cannot be set",
     .source = Source::Getty,
     .faults = "fchmod:file=.tolva-node:EPERM",
     .message = kFreshLogFileNotMade},
    {.title = "short writes of the fresh LOGFILE are completed",
     .source = Source::Getty,
     .faults = "write:file=.tolva-node:short",
     .bbsArguments = kSam,
     .logFileAfter = kGettyLogFile},

    // The fresh LOGFILE of the mailer's log: the lines are passed all the same.
    {.title = "ENOSPC on write of the kept lines",
     .source = Source::MailerLog,
     .faults = "write:file=.tolva-node:nth=2:ENOSPC",
     .message = kFreshLogFileNotWritten},
    {.title = "EIO on close of the fresh LOGFILE, MAILER_LOG",
     .source = Source::MailerLog,
     .faults = "close:file=.tolva-node:nth=2:EIO",
     .message = kFreshLogFileNotWritten},
    {.title = "a fresh LOGFILE that cannot take the old one's place, MAILER_LOG",
     .source = Source::MailerLog,
     .faults = "rename:file=.tolva-node:nth=2:EXDEV",
     .message = kFreshLogFileNotRenamed},

    // The position record.
    {.title = "ENOSPC on write of the position record",
     .source = Source::MailerLog,
     .faults = "write:file=.tolva-node:nth=3:ENOSPC",
     .message = kRecordNotWritten,
     .recordAfter = Record::Removed},
    {.title = "a write of the position record that makes no progress",
     .source = Source::MailerLog,
     .faults = "write:file=.tolva-node:nth=3:zero",
     .message = kRecordNotWritten,
     .recordAfter = Record::Removed},
    {.title = "EIO on close of the position record",
     .source = Source::MailerLog,
     .faults = "close:file=.tolva-node:nth=1:EIO",
     .message = kRecordNotWritten,
     .recordAfter = Record::Removed},
    {.title = "a position record that cannot take the old one's place",
     .source = Source::MailerLog,
     .faults = "rename:file=.position:EXDEV",
     .message = kRecordNotWritten,
     .recordAfter = Record::Removed},
    {.title = "short writes of the fresh LOGFILE and the record are completed",
     .source = Source::MailerLog,
     .faults = "write:file=.tolva-node:short",
     .bbsArguments = kSam,
     .logFileAfter = kMailerLogFile},

    // The console log: its lines go to the system log instead, and the call
    // goes on as without the fault.
    {.title = "ENOSPC on write of the console log",
     .source = Source::Getty,
     .faults = "write:file=tolva-console.log:ENOSPC",
     .bbsArguments = kSam,
     .logFileAfter = kGettyLogFile,
     .consoleLogWritten = false},
    {.title = "ENOSPC on write of the console log, MAILER_LOG",
     .source = Source::MailerLog,
     .faults = "write:file=tolva-console.log:ENOSPC",
     .bbsArguments = kSam,
     .logFileAfter = kMailerLogFile,
     .consoleLogWritten = false},
    {.title = "EACCES at the console log",
     .source = Source::Getty,
     .faults = "open:file=tolva-console.log:EACCES",
     .bbsArguments = kSam,
     .logFileAfter = kGettyLogFile,
     .consoleLogWritten = false,
     .consoleLogMade = false},
    // The record of LOGFILE alone: without it the call gets no number, and
    // the old one is gone, so that the next call does not get this call's.
    {.title = "ENOSPC on write of the record of LOGFILE alone",
     .source = Source::LogFileAlone,
     .faults = "write:file=.tolva-node:ENOSPC",
     .message = kRecordNotWritten,
     .logFileAfter = kMailersLogFile,
     .recordAfter = Record::Removed},
    {.title = "part of the record of LOGFILE alone written, then ENOSPC",
     .source = Source::LogFileAlone,
     .faults = "write:file=.tolva-node:nth=1:short;write:file=.tolva-node:ENOSPC",
     .message = kRecordNotWritten,
     .logFileAfter = kMailersLogFile,
     .recordAfter = Record::Removed},
    {.title = "a write of the record of LOGFILE alone that makes no progress",
     .source = Source::LogFileAlone,
     .faults = "write:file=.tolva-node:zero",
     .message = kRecordNotWritten,
     .logFileAfter = kMailersLogFile,
     .recordAfter = Record::Removed},
    {.title = "EIO on close of the record of LOGFILE alone",
     .source = Source::LogFileAlone,
     .faults = "close:file=.tolva-node:EIO",
     .message = kRecordNotWritten,
     .logFileAfter = kMailersLogFile,
     .recordAfter = Record::Removed},
    {.title = "a record of LOGFILE alone that cannot take the old one's place",
     .source = Source::LogFileAlone,
     .faults = "rename:file=.position:EXDEV",
     .message = kRecordNotWritten,
     .logFileAfter = kMailersLogFile,
     .recordAfter = Record::Removed},
    {.title = "ENOSPC at the making of the record of LOGFILE alone",
     .source = Source::LogFileAlone,
     .faults = "open:file=.tolva-node:ENOSPC",
     .message = kRecordNotWritten,
     .logFileAfter = kMailersLogFile,
     .recordAfter = Record::Removed},
    {.title = "a mode of the record of LOGFILE alone that cannot be set",
     .source = Source::LogFileAlone,
     .faults = "fchmod:file=.tolva-node:EPERM",
     .message = kRecordNotWritten,
     .logFileAfter = kMailersLogFile,
     .recordAfter = Record::Removed},
    {.title = "short writes of the record of LOGFILE alone are completed",
     .source = Source::LogFileAlone,
     .faults = "write:file=.tolva-node:short",
     .bbsArguments = kSam,
     .logFileAfter = kMailersLogFile},
    {.title = "ENOSPC on write of the console log, LOGFILE alone",
     .source = Source::LogFileAlone,
     .faults = "write:file=tolva-console.log:ENOSPC",
     .bbsArguments = kSam,
     .logFileAfter = kMailersLogFile,
     .consoleLogWritten = false},

    {.title = "the position record and the console log both fail",
     .source = Source::MailerLog,
     .faults = "write:file=.tolva-node:nth=3:ENOSPC;write:file=tolva-console.log:ENOSPC",
     .recordAfter = Record::Removed,
     .consoleLogWritten = false},
};

void PrintTo(const NodeFaultCase& c, std::ostream* out) { *out << c.title; }

// The file the position record is of.
std::string RecordedLog(Source source) { return source == Source::LogFileAlone ? "calls.log" : "mailer.log"; }

// The record of the mailer's log as it stands, at offset.
std::string RecordAt(const e2e::TempDir& dir, Source source, std::size_t offset) {
  const std::string log = RecordedLog(source);
  struct stat status {};
  EXPECT_EQ(stat(dir.File(log).c_str(), &status), 0);
  return std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " + std::to_string(offset) + " " +
         log + "\n";
}

// The record this call leaves when it is written whole: the mailer's log
// read to its end; LOGFILE alone to the end of its last line, which a CR
// ends, so the LF after it is read with the next call's lines.
std::string RecordAfterThisCall(const e2e::TempDir& dir, Source source) {
  const std::size_t end = kEarlierLines.size() + kCallLines.size();
  return RecordAt(dir, source, source == Source::LogFileAlone ? end - 1 : end);
}

void MakeBbs(const e2e::TempDir& dir, Source source) {
  dir.Write("tolva.cfg",
            "LOGFILE calls.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
            "MODEMSTRING NMBR =\r\nLOADMAX max -p/etc/max/max.prm -w\r\nBATCH login.bat\r\n");
  dir.Write("users.txt", kUsers);
  const std::string make = std::string("'") + TOLVA_MAKE_USERFILE + "' '" + dir.File("users.txt") + "' '" +
                           dir.File("user.bbs") + "' > /dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  dir.Write("calls.log", source == Source::LogFileAlone ? kMailersLogFile : kOldLogFile);
  dir.Write("bin/" + kBbsName, kStandInBbs);
  ASSERT_EQ(chmod(dir.File("bin/" + kBbsName).c_str(), 0755), 0);
  if (source == Source::MailerLog) dir.Write("mailer.log", kEarlierLines + kCallLines);
  if (source != Source::Getty) dir.Write("calls.log.position", RecordAt(dir, source, kEarlierLines.size()));
}

// A call of the node as the getty makes it: the caller's line is the node's
// terminal; standard output and error are caught to show that they stay empty.
e2e::RunResult RunNode(const e2e::TempDir& dir, Source source, const std::string& faults, const std::string& report,
                       const std::vector<e2e::Step>& steps = {}) {
  e2e::RunOptions options;
  options.steps = steps;
  options.argv = {TOLVA_NODE_FOR_FAULTS};
  options.cwd = dir.Path();
  options.stdoutToFile = true;
  options.stderrToFile = true;
  options.env = e2e::FaultEnvironment(faults, report);
  const bool getty = source == Source::Getty;
  options.env.insert(options.env.end(), {
                                            "PATH=" + dir.File("bin") + ":/usr/bin:/bin",
                                            "TOLVA_CONFIG=tolva.cfg",
                                            "BBS=" + kBbsName + " -p/etc/max/max.prm -w",
                                            getty ? "CALLER_ID_SOURCE=getty" : "CALLER_ID_SOURCE=log",
                                            getty ? "CALLER_ID=5551234" : "CALLER_ID",
                                            source == Source::MailerLog ? "MAILER_LOG=mailer.log" : "MAILER_LOG",
                                            "DEVICE=ttyS1",
                                            "TOLVA",
                                            "TOLVA_BATCH",
                                            "TOLVA_CONSOLE_LOG",
                                            "TOLVA_TERMINAL",
                                        });
  return e2e::RunInPty(options);
}

// The arguments the stand-in BBS was started with; nullopt when it was not.
std::optional<Arguments> BbsArguments(const e2e::TempDir& dir) {
  const std::string name = "bin/" + kBbsName + ".args";
  if (!dir.Exists(name)) return std::nullopt;
  Arguments arguments;
  const std::string recorded = dir.Read(name);
  for (std::size_t start = 0; start < recorded.size();) {
    std::size_t end = recorded.find('\0', start);
    if (end == std::string::npos) end = recorded.size();
    arguments.push_back(recorded.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class NodeFault : public ::testing::TestWithParam<NodeFaultCase> {};

TEST_P(NodeFault, StartsTheBbsAndLeavesNothingHalfMade) {
  const NodeFaultCase& c = GetParam();
  e2e::TempDir dir, reports;
  MakeBbs(dir, c.source);
  const std::string report = reports.File("faults");

  const e2e::RunResult result = RunNode(dir, c.source, c.faults, report);

  ASSERT_FALSE(result.timedOut) << result.Dump();
  EXPECT_NE(e2e::ReadFileBytes(report), "") << "no fault was made";
  const std::string consoleLog = dir.Exists("tolva-console.log") ? dir.Read("tolva-console.log") : "";
  EXPECT_EQ(result.exitCode, 0) << result.Dump() << consoleLog;
  EXPECT_EQ(BbsArguments(dir), c.bbsArguments) << consoleLog;
  // Nothing on the caller's line.
  EXPECT_EQ(result.raw, "");
  EXPECT_EQ(result.stdoutText, "");
  EXPECT_EQ(result.stderrText, "");

  if (!c.consoleLogWritten) {
    EXPECT_FALSE(Contains(consoleLog, "tolva-node: ")) << consoleLog;
    EXPECT_FALSE(Contains(consoleLog, "==== ")) << consoleLog;
  } else if (c.message.empty()) {
    EXPECT_FALSE(Contains(consoleLog, "cannot")) << consoleLog;
  } else {
    EXPECT_TRUE(Contains(consoleLog, c.message)) << consoleLog;
    if (c.bbsArguments == kPlain) {
      EXPECT_TRUE(Contains(consoleLog, kNotRun)) << consoleLog;
    }
  }

  EXPECT_EQ(dir.Read("calls.log"), c.logFileAfter);
  std::set<std::string> files = {"bin",       "CALLERID.TXT", "calls.log", "tolva-console.log",
                                 "tolva.cfg", "user.bbs",     "users.txt"};
  if (c.bbsArguments == kPlain) files.erase("CALLERID.TXT");  // Tolva did not run
  if (c.source == Source::MailerLog) files.insert("mailer.log");
  if (c.source != Source::Getty && c.recordAfter == Record::New) {
    files.insert("calls.log.position");
    EXPECT_EQ(dir.Read("calls.log.position"), RecordAfterThisCall(dir, c.source));
  }
  if (c.bbsArguments == kSam) files.insert("LOGIN.BAT");
  if (!c.consoleLogMade) files.erase("tolva-console.log");
  EXPECT_EQ(e2e::Entries(dir.Path()), files);  // no fresh file left, nothing else made
}

INSTANTIATE_TEST_SUITE_P(OwnFiles, NodeFault, ::testing::ValuesIn(kNodeFaultCases), [](const auto& param) {
  std::string name;
  for (const char byte : std::string(param.param.title))
    name += std::isalnum(static_cast<unsigned char>(byte)) ? byte : '_';
  return name;
});

// A call whose position record could not be written leaves no way for the
// next call to take this call's lines: the next call, whose lines in the
// mailer's log bring no number, starts the BBS without auto-login.
TEST(NodeRecordFault, TheNextCallDoesNotGetThisCallsNumber) {
  for (const char* faults :
       {"write:file=.tolva-node:nth=3:ENOSPC", "close:file=.tolva-node:nth=1:EIO", "rename:file=.position:EXDEV"}) {
    SCOPED_TRACE(faults);
    e2e::TempDir dir, reports;
    MakeBbs(dir, Source::MailerLog);
    ASSERT_EQ(RunNode(dir, Source::MailerLog, faults, reports.File("faults")).exitCode, 0);
    ASSERT_EQ(BbsArguments(dir), kPlain);
    dir.Write("mailer.log", dir.Read("mailer.log") + "12:10:05 RING\r\n12:10:09 CONNECT 2400\r\n");

    const e2e::RunResult next = RunNode(dir, Source::MailerLog, "", reports.File("none"));

    EXPECT_EQ(next.exitCode, 0) << next.Dump();
    EXPECT_EQ(BbsArguments(dir), kPlain) << dir.Read("tolva-console.log");
  }
}

// Likewise with LOGFILE alone: the next call, to which LOGFILE brought no new
// line, finds no record (the old one would hand it this call's lines) and
// starts the BBS without auto-login.
TEST(NodeRecordFault, TheNextCallOfLogFileAloneDoesNotGetThisCallsNumber) {
  for (const char* faults : {"write:file=.tolva-node:ENOSPC", "write:file=.tolva-node:zero",
                             "close:file=.tolva-node:EIO", "rename:file=.position:EXDEV"}) {
    SCOPED_TRACE(faults);
    e2e::TempDir dir, reports;
    MakeBbs(dir, Source::LogFileAlone);
    ASSERT_EQ(RunNode(dir, Source::LogFileAlone, faults, reports.File("faults")).exitCode, 0);
    ASSERT_EQ(BbsArguments(dir), kPlain);
    ASSERT_EQ(unlink(dir.File("bin/" + kBbsName + ".args").c_str()), 0);
    ASSERT_EQ(unlink(dir.File("tolva-console.log").c_str()), 0);

    const e2e::RunResult next = RunNode(dir, Source::LogFileAlone, "", reports.File("none"));

    EXPECT_EQ(next.exitCode, 0) << next.Dump();
    const std::string consoleLog = dir.Read("tolva-console.log");
    EXPECT_EQ(BbsArguments(dir), kPlain) << consoleLog;
    EXPECT_TRUE(Contains(consoleLog, kNoRecordYet)) << consoleLog;
    EXPECT_TRUE(Contains(consoleLog, kNotRun)) << consoleLog;
    EXPECT_FALSE(dir.Exists("CALLERID.TXT"));
    // This call's record is whole, at the end of LOGFILE.
    EXPECT_EQ(dir.Read("calls.log.position"), RecordAt(dir, Source::LogFileAlone, kMailersLogFile.size()));
  }
}

// A stop that comes while the node makes this call's files (the fault
// library pauses the node there) waits until they are whole: no fresh file is
// left, LOGFILE and the position record are this call's, and then the BBS is
// not started.
TEST(NodeStopFault, AStopWhileTheFilesAreMadeLeavesThemWhole) {
  struct Case {
    const char* title;
    Source source;
    std::string pause;  // TOLVA_FAULT
  };
  const Case moments[] = {
      {"at the fresh LOGFILE's first line", Source::Getty, "write:file=.tolva-node:nth=1:pause=300"},
      {"at the fresh LOGFILE's first line, MAILER_LOG", Source::MailerLog, "write:file=.tolva-node:nth=1:pause=300"},
      {"at the position record's renaming", Source::MailerLog, "rename:file=.position:pause=300"},
  };
  for (const Case& c : moments) {
    for (const int signal : {SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, SIGRTMIN}) {
      SCOPED_TRACE(std::string(c.title) + ", " + std::to_string(signal));
      e2e::TempDir dir, reports;
      MakeBbs(dir, c.source);
      const std::string report = reports.File("faults");
      const std::vector<e2e::Step> steps = {e2e::Do([&report](int) {
                                              for (int tries = 0; tries < 1000 && access(report.c_str(), F_OK) != 0;
                                                   ++tries) {
                                                usleep(5000);
                                              }
                                            }),
                                            e2e::SendSignal(signal)};

      const e2e::RunResult result = RunNode(dir, c.source, c.pause, report, steps);

      ASSERT_FALSE(result.timedOut) << result.Dump();
      EXPECT_EQ(result.exitCode, 1) << result.Dump();
      EXPECT_EQ(result.raw, "");
      EXPECT_EQ(BbsArguments(dir), std::nullopt);
      const std::string consoleLog = dir.Read("tolva-console.log");
      EXPECT_TRUE(Contains(consoleLog, "tolva-node: interrupted; the BBS is not started\n")) << consoleLog;
      EXPECT_EQ(dir.Read("calls.log"), c.source == Source::Getty ? kGettyLogFile : kMailerLogFile);
      std::set<std::string> files = {"bin", "calls.log", "tolva-console.log", "tolva.cfg", "user.bbs", "users.txt"};
      if (c.source == Source::MailerLog) {
        files.insert({"mailer.log", "calls.log.position"});
        EXPECT_EQ(dir.Read("calls.log.position"), RecordAfterThisCall(dir, c.source));
      }
      EXPECT_EQ(e2e::Entries(dir.Path()), files);  // no fresh file left, Tolva not run
    }
  }
}

}  // namespace

#endif
