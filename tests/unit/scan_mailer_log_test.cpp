// The scan phase as the console shows it, its failures included.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "../support/unreadable_bytes.h"
#include "callerid/scan_mailer_log.h"
#include "console/console.h"
#include "files/record_input.h"
#include "program/context.h"
#include "support/phase_test.h"

namespace {

const std::string kIntro = "Reading log file to extract Caller-id info\r\n";
const std::string kWorkedExample =
    "12:00:00 Waiting for call\r\n12:00:05 RING\r\n12:00:06 nmbr = 5551234\r\n12:00:09 CONNECT 2400\r\n";

class ScanMailerLogTest : public tolva_test::PhaseTest {
 protected:
  void SetUp() override {
    // The base class resets the program-wide state, so the settings have to be made after it. A
    // failed ASSERT there returns only from the base SetUp, hence the check that follows.
    PhaseTest::SetUp();
    if (HasFatalFailure()) return;
    // The setting is in capitals while the tests create mailer.log, so they also rely on the file
    // being found under a name in other case.
    program.settings.LogFile = ShortText(Path("MAILER.LOG"));
    program.settings.ModemString = "NMBR =";
    program.CallerNumber = "left over";
  }

  void WriteLog(const std::string& bytes) const { WriteFile("mailer.log", bytes); }
};

TEST_F(ScanMailerLogTest, ShowsTheWorkedExamplesNumberAndSetsTheColourBack) {
  WriteLog(kWorkedExample);
  ScanMailerLog();
  EXPECT_EQ(program.CallerNumber, ShortText("555-1234"));
  EXPECT_EQ(ConsoleText(), kIntro + "Filesize is 90 bytes\r\n\r\nThe caller's phone number is: 555-1234\r\n");

  // With colours: the number in yellow, and what follows in light grey again.
  // (On a pipe, where no key is ever waiting.)
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  PrepareConsoleOn(pipeEnds[1], ConsoleKind::Terminal, 80);
  ScanMailerLog();
  // The change back to light grey is sent only with the next text, so something must be written
  // for it to appear.
  WriteText(ShortText("next"));
  WriteLineEnd();
  PrepareConsoleOn(consoleFd_, ConsoleKind::Plain, 80);
  // The loop below ends when read returns 0, which happens only once the write end is closed; left
  // open, it would wait forever.
  close(pipeEnds[1]);
  std::string shown;
  char bytes[512];
  for (ssize_t got; (got = read(pipeEnds[0], bytes, sizeof bytes)) > 0;)
    shown.append(bytes, static_cast<std::size_t>(got));
  close(pipeEnds[0]);
  EXPECT_EQ(shown, "\x1b[37;49;25m" + kIntro + "Filesize is 90 bytes\r\n\r\nThe caller's phone number is: " +
                       "\x1b[93;49;25m555-1234\r\n\x1b[37;49;25mnext\r\n");
}

TEST_F(ScanMailerLogTest, WritesNothingAfterTheEmptyLineWhenNoNumberIsFound) {
  WriteLog("12:00:05 RING\r\n12:00:09 CONNECT 2400\r\n");
  ScanMailerLog();
  EXPECT_TRUE(program.CallerNumber.Empty());
  EXPECT_EQ(ConsoleText(), kIntro + "Filesize is 38 bytes\r\n\r\n");
}

TEST_F(ScanMailerLogTest, FailsWithoutTheBell) {
  const std::string noCr(1000, 'x');
  const struct {
    const char* name;
    std::optional<std::string> log;  // none: no log file at all
    std::int64_t unreadable;         // an offset that cannot be read, or -1
    std::string shown;
    int code;
  } cases[] = {
      {"missing log", std::nullopt, -1, kIntro + "Unable to open log file!\r\n", 2},
      {"empty log", "", -1, kIntro + "Filesize is 0 bytes\r\n\r\nError finding end of file!\r\n", 3},
      {"one-byte log", "\r", -1, kIntro + "Filesize is 1 bytes\r\n\r\nError finding end of file!\r\n", 3},
      {"read failing at offset 500", noCr, 500, kIntro + "Filesize is 1000 bytes\r\n\r\ncan't seek 499\r\n", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's log, so that the case without one really finds none.
    std::filesystem::remove(Path("mailer.log"));
    if (c.log) WriteLog(*c.log);
    ASSERT_NO_FATAL_FAILURE(EmptyConsole());
    // Set before the exit test so that its child process starts with the failing offset.
    // ScanMailerLog ends that child, so the parent has to clear the range itself.
    FailRecordReadsForTest(c.unreadable, c.unreadable);
    EXPECT_EXIT(ScanMailerLog(), testing::ExitedWithCode(c.code), "");
    FailRecordReadsForTest(-1, -1);
    // The child writes to the same console file. Comparing the whole text also proves that no bell
    // character was sent.
    EXPECT_EQ(ConsoleText(), c.shown);
  }
}

TEST_F(ScanMailerLogTest, ADirectoryIsNoLog) {
  // POSIX lets a directory be opened for reading, so a successful open alone does not prove there
  // is a log; the result must be that of a missing file.
  std::filesystem::create_directory(Path("mailer.log"));
  EXPECT_EXIT(ScanMailerLog(), testing::ExitedWithCode(2), "");
  EXPECT_EQ(ConsoleText(), kIntro + "Unable to open log file!\r\n");
}

}  // namespace
