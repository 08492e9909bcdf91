// How a run ends when the configuration cannot be used, seen on a
// pseudo-terminal: the message below the banner, the bell, the exit code, and
// interrupts that arrive while the configuration file is still being opened.

#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <string>

#include "harness/pty_run.h"
#include "support/same_modes.h"
#include "support/tolva_run.h"

namespace {

using e2e::SameModes;

constexpr int kMessageRow = 9;  // below the banner's empty line
const std::string kBannerEnd = "Version: 1.03";
// The banner's last bytes, its empty line included: once they are out, the run
// is at the configuration file.
const std::string kBannerDone = kBannerEnd + "\r\n\r\n";

// Everything the run wrote to the terminal after the banner's last text.
std::string AfterBanner(const e2e::RunResult& result) {
  const std::size_t at = result.raw.find(kBannerEnd);
  if (at == std::string::npos) return "(no banner)";
  return result.raw.substr(at + kBannerEnd.size());
}

TEST(ConfigRun, NoArgumentFailsBelowTheWholeBanner) {
  e2e::RunOptions options;
  options.argv = {TOLVA_BINARY};
  const e2e::RunResult result = e2e::RunInPty(options);

  ASSERT_EQ(result.exitCode, 1) << result.Dump();
  EXPECT_EQ(result.FindRow("Tolva - Searches the Mailer Logfile"), 1) << result.Dump();
  EXPECT_EQ(result.RowText(7), "                 Version: 1.03");
  EXPECT_EQ(result.RowText(8), "");
  EXPECT_EQ(result.RowText(kMessageRow), "No config file path/name entered on command line!");
  EXPECT_EQ(result.bells, 1);
  // The banner is complete before the bell: the bell comes after its empty line.
  EXPECT_EQ(AfterBanner(result).substr(0, 5), "\r\n\r\n\a") << result.Dump();
  EXPECT_EQ(result.At(kMessageRow, 0).fg, 7);  // light grey on black
  EXPECT_EQ(result.At(kMessageRow, 0).bg, 0);
}

TEST(ConfigRun, AFileThatCannotBeOpenedIsShownAsTyped) {
  e2e::TempDir dir;
  dir.Write("tolva.cfg", "LOGFILE mailer.log\r\n");
  dir.Write("settings/keep", "");
  const char* arguments[] = {"./nosuch.cfg", "TOLVA.CFG", "settings"};
  for (const char* argument : arguments) {
    const e2e::RunResult result = e2e::RunTolva(dir, argument);

    EXPECT_EQ(result.exitCode, 2) << argument << "\n" << result.Dump();
    EXPECT_EQ(result.RowText(kMessageRow), std::string("Cannot open ") + argument + " from command line!")
        << result.Dump();
    EXPECT_EQ(result.bells, 1) << argument;
  }
}

// The run blocks in opening a FIFO until a writer comes; an interrupt key
// pressed meanwhile shows after the message the configuration then causes.
// The key waits until the run sleeps in the open: the banner's last bytes are
// on the screen a moment before the run checks for a pending interrupt, and a
// key pressed in that moment rightly ends the run below the banner.
TEST(ConfigRun, InterruptKeyWhileTheOpenWaitsFollowsTheMessage) {
  e2e::TempDir dir;
  const std::string fifo = dir.MakeFifo("tolva.cfg");
  e2e::RunOptions options = e2e::TolvaIn(dir);
  options.steps = {
      e2e::WaitFor(kBannerDone),
      e2e::WaitUntilBlocked(),
      e2e::SendSignal(SIGINT),
      e2e::WriteTo(fifo,
                   "OUTPUT caller.txt\r\nLOADMAX max -w\r\nBATCH login.sh\r\n"
                   "MODEMSTRING NMBR = \r\nAREACODE 604\r\nUSERBBS user.bbs\r\n"),
  };
  const e2e::RunResult result = e2e::RunInPty(options);

  ASSERT_EQ(result.exitCode, 255) << result.Dump();
  EXPECT_EQ(result.RowText(kMessageRow), "No LOGFILE keyword in the logfile!") << result.Dump();
  EXPECT_EQ(result.RowText(kMessageRow + 1), "^C");
  const std::string tail = "No LOGFILE keyword in the logfile!\r\n^C\r\n";
  ASSERT_GE(result.raw.size(), tail.size());
  EXPECT_EQ(result.raw.substr(result.raw.size() - tail.size()), tail);
  EXPECT_EQ(result.bells, 1);
}

// SIGTERM (the BBS shutting down) while the open waits ends the run at once,
// with nothing written after the banner and the terminal's modes put back.
TEST(ConfigRun, TerminationWhileTheOpenWaitsEndsSilently) {
  e2e::TempDir dir;
  dir.MakeFifo("tolva.cfg");
  e2e::RunOptions options = e2e::TolvaIn(dir);
  options.steps = {e2e::WaitFor(kBannerDone), e2e::WaitUntilBlocked(), e2e::SendSignal(SIGTERM)};
  const e2e::RunResult result = e2e::RunInPty(options);

  ASSERT_EQ(result.exitCode, 255) << result.Dump();
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(AfterBanner(result), "\r\n\r\n") << result.Dump();
  EXPECT_EQ(result.RowText(kMessageRow), "");
  EXPECT_EQ(result.bells, 0);
  EXPECT_TRUE(SameModes(result.termiosBefore, result.termiosAfter));
}

}  // namespace
