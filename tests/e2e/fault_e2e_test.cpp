// Faults of the file calls, made by a preloaded library (tests/fault) in the
// real executable: each ends the run with its message and code, and leaves
// every file as the case says. Also the owner-only batch file's guarantees
// and names that hold a NUL byte.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/pty_run.h"
#include "harness/user_record.h"
#include "support/fault_run.h"
#include "support/tolva_run.h"

namespace {

using e2e::Entries;
using e2e::LastRow;

const std::string kLog =
    "12:00:05 RING\r\n12:00:06 NMBR = 5551234\r\n12:00:09 CONNECT 2400\r\n12:00:10 Session start\r\n";
const std::int64_t kLogSize = static_cast<std::int64_t>(kLog.size());
const std::string kEarlierNumber = "an earlier number\r\n";
const std::string kEarlierLine = "an earlier line\r\n";
const std::string kNumber = "555-1234\r\n";
const std::string kLine = "BBSRUN -jSam;Q;Sample -W -P1\r\n";
const std::string kPasswordLine = "BBSRUN -jSam;Q;Sample;y;!secret -W -P1\r\n";
const std::string kLastRowOfAMatch = "Password: <not displayed>";
// Every name a configuration value gives, and the fresh file that replaces the
// batch file when passwords are allowed.
const std::string kEveryFile = "file=tolva.cfg|mailer.log|callerid.txt|user.bbs|login.bat|.tolva-";

// A BBS whose caller is Sam Q Sample, with the caller-number file and the
// batch file of an earlier run in place (the batch file readable by all).
void MakeBbs(const e2e::TempDir& dir, bool allowPassword, const std::string& configExtra = "") {
  dir.Write("tolva.cfg",
            "LOGFILE mailer.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
            "MODEMSTRING NMBR =\r\nLOADMAX bbsrun -w -p1\r\nBATCH login.bat\r\n" +
                std::string(allowPassword ? "ALLOWPASSWORD YES\r\n" : "") + configExtra);
  dir.Write("mailer.log", kLog);
  dir.Write("user.bbs", e2e::UserRecord("Olga Other", "250 555 0142", "") +
                            e2e::UserRecord("Sam Q Sample", "(604)555-1234", "!secret"));
  dir.Write("callerid.txt", kEarlierNumber);
  dir.Write("login.bat", kEarlierLine);
  EXPECT_EQ(chmod(dir.File("login.bat").c_str(), 0644), 0);
}

e2e::RunResult RunWithFaults(const e2e::TempDir& dir, const std::string& faults, const std::string& report) {
  return e2e::RunInPty(e2e::FaultRunIn(dir, faults, report));
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

const std::set<std::string> kBbsFiles = {"callerid.txt", "login.bat", "mailer.log", "tolva.cfg", "user.bbs"};

struct FaultCase {
  const char* title;
  std::string faults;  // TOLVA_FAULT
  bool allowPassword = false;
  int exitCode;
  std::string lastRow;
  int bells;
  // The bytes afterwards.
  std::string callerFile;
  std::string batchFile;
  mode_t batchMode = 0644;
  std::string logAfter = kLog;
};

std::string CantSeek(std::int64_t offset) { return "can't seek " + std::to_string(offset); }

const FaultCase kFaultCases[] = {
    // Reading the log: the offset shown is one below the byte that failed, as
    // when the log is read one byte at a time from its end.
    {.title = "EIO at a log offset",
     .faults = "pread:file=mailer.log:offset=" + std::to_string(kLogSize - 10) + ":EIO",
     .exitCode = 4,
     .lastRow = CantSeek(kLogSize - 11),
     .bells = 0,
     .callerFile = kEarlierNumber,
     .batchFile = kEarlierLine},
    {.title = "EIO at the first byte read",
     .faults = "pread:file=mailer.log:offset=" + std::to_string(kLogSize - 2) + ":EIO",
     .exitCode = 4,
     .lastRow = CantSeek(kLogSize - 3),
     .bells = 0,
     .callerFile = kEarlierNumber,
     .batchFile = kEarlierLine},
    // Cut to 20 bytes after the first byte was read: the next byte down is gone.
    {.title = "log cut short during the scan",
     .faults = "pread:file=mailer.log:nth=2:cut=20",
     .exitCode = 4,
     .lastRow = CantSeek(kLogSize - 4),
     .bells = 0,
     .callerFile = kEarlierNumber,
     .batchFile = kEarlierLine,
     .logAfter = kLog.substr(0, 20)},
    {.title = "short reads",
     .faults = "read:short;pread:short",
     .allowPassword = true,
     .exitCode = 0,
     .lastRow = kLastRowOfAMatch,
     .bells = 0,
     .callerFile = kNumber,
     .batchFile = kPasswordLine,
     .batchMode = 0600},
    {.title = "EINTR on every read",
     .faults = "read:every=2:EINTR;pread:every=2:EINTR",
     .exitCode = 0,
     .lastRow = kLastRowOfAMatch,
     .bells = 0,
     .callerFile = kNumber,
     .batchFile = kLine},
    {.title = "EINTR on every open, write and close",
     .faults = "open:" + kEveryFile + ":every=2:EINTR;write:" + kEveryFile + ":every=2:EINTR;close:" + kEveryFile +
               ":every=2:EINTR",
     .exitCode = 0,
     .lastRow = kLastRowOfAMatch,
     .bells = 0,
     .callerFile = kNumber,
     .batchFile = kLine},
    {.title = "EINTR on every open, write and close, passwords allowed",
     .faults = "open:" + kEveryFile + ":every=2:EINTR;write:" + kEveryFile + ":every=2:EINTR;close:" + kEveryFile +
               ":every=2:EINTR",
     .allowPassword = true,
     .exitCode = 0,
     .lastRow = kLastRowOfAMatch,
     .bells = 0,
     .callerFile = kNumber,
     .batchFile = kPasswordLine,
     .batchMode = 0600},
    // A failing read of the user file ends the search without a match.
    {.title = "EIO in the user file",
     .faults = "pread:file=user.bbs:EIO",
     .exitCode = 0,
     .lastRow = "The caller's phone number is: 555-1234",
     .bells = 0,
     .callerFile = kNumber,
     .batchFile = "BBSRUN -j -W -P1\r\n"},

    // Writing the caller-number file: no part of a number is left behind.
    {.title = "ENOSPC on write of OUTPUT",
     .faults = "write:file=callerid.txt:ENOSPC",
     .exitCode = 3,
     .lastRow = "Could not write to OUTPUT file: CALLERID.TXT",
     .bells = 1,
     .callerFile = "",
     .batchFile = kEarlierLine},
    {.title = "EIO on write of OUTPUT",
     .faults = "write:file=callerid.txt:EIO",
     .exitCode = 3,
     .lastRow = "Could not write to OUTPUT file: CALLERID.TXT",
     .bells = 1,
     .callerFile = "",
     .batchFile = kEarlierLine},
    {.title = "part of the number written, then ENOSPC",
     .faults = "write:file=callerid.txt:nth=1:short;write:file=callerid.txt:ENOSPC",
     .exitCode = 3,
     .lastRow = "Could not write to OUTPUT file: CALLERID.TXT",
     .bells = 1,
     .callerFile = "",
     .batchFile = kEarlierLine},
    {.title = "a write of OUTPUT that makes no progress",
     .faults = "write:file=callerid.txt:zero",
     .exitCode = 3,
     .lastRow = "Could not write to OUTPUT file: CALLERID.TXT",
     .bells = 1,
     .callerFile = "",
     .batchFile = kEarlierLine},
    {.title = "ENOSPC on close of OUTPUT",
     .faults = "close:file=callerid.txt:ENOSPC",
     .exitCode = 3,
     .lastRow = "Could not write to OUTPUT file: CALLERID.TXT",
     .bells = 1,
     .callerFile = "",
     .batchFile = kEarlierLine},
    {.title = "EIO on close of OUTPUT",
     .faults = "close:file=callerid.txt:EIO",
     .exitCode = 3,
     .lastRow = "Could not write to OUTPUT file: CALLERID.TXT",
     .bells = 1,
     .callerFile = "",
     .batchFile = kEarlierLine},
    {.title = "EINTR on close of OUTPUT is done",
     .faults = "close:file=callerid.txt:EINTR",
     .exitCode = 0,
     .lastRow = kLastRowOfAMatch,
     .bells = 0,
     .callerFile = kNumber,
     .batchFile = kLine},

    // Writing the batch file: whatever the failed write left.
    {.title = "ENOSPC on write of BATCH",
     .faults = "write:file=login.bat:ENOSPC",
     .exitCode = 3,
     .lastRow = "Could not write to BATCH file!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = ""},
    {.title = "EIO on write of BATCH, passwords allowed",
     .faults = "write:file=login.bat:EIO",
     .allowPassword = true,
     .exitCode = 3,
     .lastRow = "Could not write to BATCH file!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = "",
     .batchMode = 0600},
    {.title = "a write of BATCH that makes no progress",
     .faults = "write:file=login.bat:zero",
     .exitCode = 3,
     .lastRow = "Could not write to BATCH file!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = ""},
    {.title = "EIO on close of BATCH",
     .faults = "close:file=login.bat:EIO",
     .exitCode = 3,
     .lastRow = "Could not write to BATCH file!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = kLine},
    {.title = "ENOSPC on close of BATCH, passwords allowed",
     .faults = "close:file=login.bat:ENOSPC",
     .allowPassword = true,
     .exitCode = 3,
     .lastRow = "Could not write to BATCH file!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = kPasswordLine,
     .batchMode = 0600},

    // No descriptor left at each open.
    {.title = "EMFILE at the configuration file",
     .faults = "open:file=tolva.cfg:EMFILE",
     .exitCode = 2,
     .lastRow = "Cannot open tolva.cfg from command line!",
     .bells = 1,
     .callerFile = kEarlierNumber,
     .batchFile = kEarlierLine},
    {.title = "EMFILE at the log",
     .faults = "open:file=mailer.log:EMFILE",
     .exitCode = 2,
     .lastRow = "Unable to open log file!",
     .bells = 0,
     .callerFile = kEarlierNumber,
     .batchFile = kEarlierLine},
    {.title = "EMFILE at OUTPUT",
     .faults = "open:file=callerid.txt:EMFILE",
     .exitCode = 3,
     .lastRow = "Could not write to OUTPUT file: CALLERID.TXT",
     .bells = 1,
     .callerFile = kEarlierNumber,
     .batchFile = kEarlierLine},
    {.title = "EMFILE at the user file",
     .faults = "open:file=user.bbs:EMFILE",
     .exitCode = 3,
     .lastRow = "Cannot open USER.BBS for input!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = kEarlierLine},
    {.title = "EMFILE at BATCH",
     .faults = "open:file=login.bat:EMFILE",
     .exitCode = 3,
     .lastRow = "Cannot open LOGIN.BAT for output!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = kEarlierLine},
    {.title = "EMFILE at the fresh BATCH, passwords allowed",
     .faults = "open:file=.tolva-:EMFILE",
     .allowPassword = true,
     .exitCode = 3,
     .lastRow = "Cannot open LOGIN.BAT for output!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = kEarlierLine},

    // Making the owner-only batch file: the old one is left exactly as it was.
    {.title = "a mode that cannot be set",
     .faults = "fchmod:EPERM",
     .allowPassword = true,
     .exitCode = 3,
     .lastRow = "Cannot open LOGIN.BAT for output!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = kEarlierLine},
    {.title = "a fresh file that cannot take the old one's place",
     .faults = "rename:file=login.bat:EXDEV",
     .allowPassword = true,
     .exitCode = 3,
     .lastRow = "Cannot open LOGIN.BAT for output!",
     .bells = 1,
     .callerFile = kNumber,
     .batchFile = kEarlierLine},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.title; }

class Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Fault, EndsTheRunAsTheCaseSaysAndLeavesEveryFileAsItSays) {
  const FaultCase& c = GetParam();
  e2e::TempDir dir, reports;
  MakeBbs(dir, c.allowPassword);
  const std::string report = reports.File("faults");

  const e2e::RunResult result = RunWithFaults(dir, c.faults, report);

  ASSERT_FALSE(result.timedOut) << result.Dump();
  EXPECT_EQ(result.exitCode, c.exitCode) << result.Dump();
  EXPECT_EQ(LastRow(result), c.lastRow) << result.Dump();
  EXPECT_EQ(result.bells, c.bells);
  EXPECT_NE(e2e::ReadFileBytes(report), "") << "no fault was made";
  EXPECT_EQ(dir.Read("callerid.txt"), c.callerFile);
  EXPECT_EQ(dir.Read("login.bat"), c.batchFile);
  EXPECT_EQ(ModeOf(dir.File("login.bat")), c.batchMode);
  EXPECT_EQ(dir.Read("mailer.log"), c.logAfter);
  EXPECT_EQ(Entries(dir.Path()), kBbsFiles);  // nothing made under another name
}

INSTANTIATE_TEST_SUITE_P(FileCalls, Fault, ::testing::ValuesIn(kFaultCases), [](const auto& param) {
  std::string name;
  for (const char byte : std::string(param.param.title))
    name += std::isalnum(static_cast<unsigned char>(byte)) ? byte : '_';
  return name;
});

// A reader who opened the old batch file before the run keeps reading the old
// bytes: the password line is in a file of its own, 0600.
TEST(OwnerOnlyBatch, ADescriptorOpenedBeforeTheRunReadsTheOldFile) {
  e2e::TempDir dir;
  MakeBbs(dir, /*allowPassword=*/true);
  const int earlier = open(dir.File("login.bat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(earlier, 0);

  const e2e::RunResult result = e2e::RunTolva(dir);

  char bytes[128] = {};
  const ssize_t got = pread(earlier, bytes, sizeof bytes, 0);
  close(earlier);
  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  ASSERT_GE(got, 0);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), kEarlierLine);
  EXPECT_EQ(dir.Read("login.bat"), kPasswordLine);
  EXPECT_EQ(ModeOf(dir.File("login.bat")), 0600u);
  EXPECT_EQ(Entries(dir.Path()), kBbsFiles);
}

// Another user's batch file, which the run could write but whose mode it may
// not set, is left exactly as it was: its bytes, its mode, its owner.
TEST(OwnerOnlyBatch, AnotherOwnersBatchFileIsLeftAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  e2e::TempDir dir;
  MakeBbs(dir, /*allowPassword=*/true);
  std::filesystem::remove(dir.File("callerid.txt"));
  // The run's group may write the directory (writable by all, it would be
  // refused before the old file is looked at).
  ASSERT_EQ(chown(dir.Path().c_str(), 0, 65534), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0770), 0);
  ASSERT_EQ(chmod(dir.File("login.bat").c_str(), 0666), 0);

  const e2e::RunResult result = e2e::RunInPty(e2e::TolvaAsNobodyIn(dir));

  EXPECT_EQ(result.exitCode, 3) << result.Dump();
  EXPECT_EQ(LastRow(result), "Cannot open LOGIN.BAT for output!");
  EXPECT_EQ(result.bells, 1);
  EXPECT_EQ(dir.Read("login.bat"), kEarlierLine);
  struct stat status {};
  ASSERT_EQ(stat(dir.File("login.bat").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0666u);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(dir.Read("CALLERID.TXT"), kNumber);
  EXPECT_EQ(Entries(dir.Path()),
            (std::set<std::string>{"CALLERID.TXT", "login.bat", "mailer.log", "tolva.cfg", "user.bbs"}));
}

// The system would take a name as cut at its NUL byte: such a name names no
// file, whatever file its first part names.
TEST(FileNames, ANameHoldingANulNamesNoFile) {
  const std::string nul(1, '\0');
  const struct {
    const char* title;
    std::string line;  // replaces the value's own line
    int exitCode;
    std::string lastRow;
  } cases[] = {
      {"LOGFILE", "LOGFILE mailer.log" + nul + "x", 2, "Unable to open log file!"},
      {"OUTPUT", "OUTPUT callerid.txt" + nul + "x", 3, "Could not write to OUTPUT file: CALLERID.TXT X"},
      {"USERBBS", "USERBBS user.bbs" + nul + "x", 3, "Cannot open USER.BBS X for input!"},
      {"BATCH", "BATCH login.bat" + nul + "x", 3, "Cannot open LOGIN.BAT X for output!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir;
    MakeBbs(dir, false);
    // A later line of a keyword replaces its earlier value.
    dir.Write("tolva.cfg", e2e::ReadFileBytes(dir.File("tolva.cfg")) + c.line + "\r\n");
    for (const char* made : {"CALLERID.TXT", "LOGIN.BAT"}) EXPECT_FALSE(dir.Exists(made));

    const e2e::RunResult result = e2e::RunTolva(dir);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.Dump();
    EXPECT_EQ(LastRow(result), c.lastRow) << result.Dump();
    EXPECT_EQ(Entries(dir.Path()), kBbsFiles);
    EXPECT_EQ(dir.Read("login.bat"), kEarlierLine);
  }
}

}  // namespace
