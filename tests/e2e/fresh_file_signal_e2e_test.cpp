// A signal that ends the run while the fresh owner-only batch file exists and
// is not yet in place removes it: the old batch file stays exactly as it was
// and no half-made file is left. The run is held at one of its file calls by
// the preloaded fault library (tests/fault) and the signal sent meanwhile.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "harness/pty_run.h"
#include "harness/user_record.h"
#include "support/fault_run.h"

namespace {

const std::string kEarlierLine = "an earlier line\r\n";

void MakeBbs(const e2e::TempDir& dir) {
  dir.Write("tolva.cfg",
            "LOGFILE mailer.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
            "MODEMSTRING NMBR =\r\nLOADMAX bbsrun -w -p1\r\nBATCH login.bat\r\nALLOWPASSWORD YES\r\n");
  dir.Write("mailer.log", "12:00:05 RING\r\n12:00:06 NMBR = 5551234\r\n12:00:09 CONNECT 2400\r\n");
  dir.Write("user.bbs", e2e::UserRecord("Sam Q Sample", "(604)555-1234", "!secret"));
  dir.Write("callerid.txt", "555-1234\r\n");
  dir.Write("login.bat", kEarlierLine);
  EXPECT_EQ(chmod(dir.File("login.bat").c_str(), 0644), 0);
}

bool HasEnded(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field, state;
  // pid (comm) state ...; the name holds no space here.
  return !(stat >> field >> field >> state) || state == "Z";
}

// Waits until the held call has been reported, or the run has ended without.
// The shim makes the report file and then writes its line: only a line says
// the call is held.
bool HoldReported(const std::string& report) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(report, error);
  return !error && size > 0;
}

e2e::Step WaitForTheHold(const std::string& report) {
  return e2e::Do([report](int pid) {
    while (!HoldReported(report) && !HasEnded(pid)) usleep(1000);
  });
}

struct Case {
  const char* title;
  std::string hold;  // TOLVA_FAULT
  int signal;
  std::string batchAfter;
  mode_t batchMode;
};

const Case kCases[] = {
    // The fresh file exists: it goes, the old file stays.
    {"SIGTERM while its mode is set", "fchmod:file=.tolva-:hold", SIGTERM, kEarlierLine, 0644},
    {"SIGHUP while it is renamed", "rename:file=.tolva-:hold", SIGHUP, kEarlierLine, 0644},
    {"SIGALRM while its mode is set", "fchmod:file=.tolva-:hold", SIGALRM, kEarlierLine, 0644},
    {"a real-time signal while it is renamed", "rename:file=.tolva-:hold", SIGRTMIN + 3, kEarlierLine, 0644},
    // Before the fresh file is made nothing is there to remove; once it has
    // taken the old file's place it is the batch file, still empty.
    {"SIGTERM before it is made", "open:file=.tolva-:hold", SIGTERM, kEarlierLine, 0644},
    {"SIGTERM once it is in place", "write:file=login.bat:hold", SIGTERM, "", 0600},
};

TEST(FreshFileSignal, AnEndingSignalLeavesNoHalfMadeFile) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    e2e::TempDir dir, reports;
    MakeBbs(dir);
    const std::string report = reports.File("held");

    e2e::RunOptions options = e2e::FaultRunIn(dir, c.hold, report);
    options.steps = {WaitForTheHold(report), e2e::SendSignal(c.signal)};
    const e2e::RunResult result = e2e::RunInPty(options);

    ASSERT_FALSE(result.timedOut) << result.Dump();
    EXPECT_EQ(result.stepsCompleted, 2) << result.Dump();
    EXPECT_NE(e2e::ReadFileBytes(report), "") << "the run was not held";
    EXPECT_EQ(result.exitCode, 255) << result.Dump();
    EXPECT_EQ(e2e::Entries(dir.Path()),
              (std::set<std::string>{"callerid.txt", "login.bat", "mailer.log", "tolva.cfg", "user.bbs"}));
    EXPECT_EQ(dir.Read("login.bat"), c.batchAfter);
    struct stat status {};
    EXPECT_EQ(stat(dir.File("login.bat").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.batchMode);
  }
}

}  // namespace
