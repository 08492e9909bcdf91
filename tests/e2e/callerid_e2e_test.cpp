// The caller-ID phases seen on a pseudo-terminal: the scan of the mailer log,
// the number on the screen and the caller-number file.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "harness/pty_run.h"
#include "support/tolva_run.h"

namespace {

using e2e::RunTolva;

// Rows below the banner and its empty line.
constexpr int kReadingRow = 9, kSizeRow = 10, kEmptyRow = 11, kNumberRow = 12;
const std::string kNumberLabel = "The caller's phone number is: ";
const std::string kWorkedExample =
    "12:00:00 Waiting for call\r\n12:00:05 RING\r\n12:00:06 nmbr = 5551234\r\n12:00:09 CONNECT 2400\r\n";

// A configuration in the BBS's own style: lower-case values, CR LF lines.
std::string Config(const std::string& log, const std::string& output,
                   const std::string& modemString = "NMBR =", bool disableAutologin = true) {
  std::string config = "LOGFILE " + log + "\r\nOUTPUT " + output + "\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n" +
                       "MODEMSTRING " + modemString + "\r\nLOADMAX bbsrun -w -p1\r\nBATCH login.bat\r\n";
  if (disableAutologin) config += "DISABLE_AUTOLOGIN YES\r\n";
  return config;
}

TEST(CallerIdRun, TheWorkedExampleShowsTheNumberInYellow) {
  e2e::TempDir dir;
  dir.Write("tolva.cfg", Config("mailer.log", "callerid.txt"));
  dir.Write("mailer.log", kWorkedExample);
  const e2e::RunResult result = RunTolva(dir);

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.RowText(kReadingRow), "Reading log file to extract Caller-id info");
  EXPECT_EQ(result.RowText(kSizeRow), "Filesize is 90 bytes");
  EXPECT_EQ(result.RowText(kEmptyRow), "");
  EXPECT_EQ(result.RowText(kNumberRow), kNumberLabel + "555-1234");
  const int numberColumn = static_cast<int>(kNumberLabel.size());
  for (int column = 0; column < numberColumn + 8; ++column) {
    EXPECT_EQ(result.At(kNumberRow, column).fg, column < numberColumn ? 7 : 14) << "column " << column;
    EXPECT_EQ(result.At(kNumberRow, column).bg, 0) << "column " << column;
  }
  EXPECT_EQ(result.bells, 0);
  EXPECT_EQ(dir.Read("CALLERID.TXT"), "555-1234\r\n");  // made under the name as written
}

TEST(CallerIdRun, LowerCaseNamesAreFoundThroughUpperCaseValues) {
  e2e::TempDir dir;
  dir.Write("tolva.cfg", Config("logs/today.log", "out/callerid.txt"));
  dir.Write("logs/today.log", kWorkedExample);
  dir.Write("out/callerid.txt", "an older and longer number\r\n");
  const e2e::RunResult result = RunTolva(dir);

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.RowText(kNumberRow), kNumberLabel + "555-1234");
  EXPECT_EQ(dir.Read("out/callerid.txt"), "555-1234\r\n");
  EXPECT_FALSE(dir.Exists("OUT/CALLERID.TXT"));
  EXPECT_FALSE(dir.Exists("out/CALLERID.TXT"));
}

// The log is opened for reading only: a log the run may read but not write
// will do. As root the run drops to an unprivileged user, for whom the mode
// bits count.
TEST(CallerIdRun, AReadOnlyLogIsRead) {
  e2e::TempDir dir;
  dir.Write("tolva.cfg", Config("mailer.log", "out/callerid.txt"));
  dir.Write("mailer.log", kWorkedExample);
  std::filesystem::create_directory(dir.File("out"));
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.File("mailer.log").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.File("out").c_str(), 0777), 0);

  const e2e::RunResult result = e2e::RunInPty(geteuid() == 0 ? e2e::TolvaAsNobodyIn(dir) : e2e::TolvaIn(dir));

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.RowText(kNumberRow), kNumberLabel + "555-1234");
  EXPECT_EQ(dir.Read("out/CALLERID.TXT"), "555-1234\r\n");
}

TEST(CallerIdRun, ALogOfMoreThanFourGibibytesShowsItsTrueSize) {
  e2e::TempDir dir;
  dir.Write("tolva.cfg", Config("mailer.log", "callerid.txt"));
  const std::string tail = "\r\n12:00:05 RING\r\n12:00:06 NMBR = 2125551234\r\n12:00:09 CONNECT 2400\r\n";
  const std::uintmax_t size = (std::uintmax_t{5} << 30) + 7;
  { std::ofstream log(dir.File("mailer.log"), std::ios::binary); }
  std::filesystem::resize_file(dir.File("mailer.log"), size - tail.size());
  std::ofstream(dir.File("mailer.log"), std::ios::binary | std::ios::app) << tail;
  ASSERT_EQ(std::filesystem::file_size(dir.File("mailer.log")), size);
  const e2e::RunResult result = RunTolva(dir);

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.RowText(kSizeRow), "Filesize is 5368709127 bytes");
  EXPECT_EQ(result.RowText(kNumberRow), kNumberLabel + "(212)555-1234");
  EXPECT_EQ(dir.Read("CALLERID.TXT"), "(212)555-1234\r\n");
}

// A key already waiting stops the scan after its first byte, the CR that ends
// the last line, before the marked line is reached; the key stays queued for
// whatever runs next, here the shell that reads it.
TEST(CallerIdRun, AKeyTypedAheadStopsTheScanAndStaysQueued) {
  e2e::TempDir dir;
  dir.Write("tolva.cfg", Config("mailer.log", "callerid.txt"));
  dir.Write("mailer.log", "12:00:05 RING\r\n12:00:06 NMBR = 5551234\r\n");
  const std::string script =
      "\"$0\" tolva.cfg; code=$?; stty -icanon min 0 time 10; key=$(dd bs=1 count=1 2>/dev/null); "
      "printf 'exit %s, key [%s]\\n' \"$code\" \"$key\"";
  e2e::RunOptions options;
  options.argv = {"/bin/sh", "-c", script, TOLVA_BINARY};
  options.cwd = dir.Path();
  options.typeAhead = "k";
  options.stdoutToFile = true;
  const e2e::RunResult result = e2e::RunInPty(options);

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.stdoutText, "exit 0, key [k]\n") << result.Dump();
  EXPECT_EQ(result.RowText(kSizeRow), "Filesize is 40 bytes");
  EXPECT_EQ(result.FindRow("The caller's phone number"), -1) << result.Dump();
  EXPECT_EQ(dir.Read("CALLERID.TXT"), "\r\n");

  // Without the key the same log gives the number.
  const e2e::RunResult control = RunTolva(dir);
  EXPECT_EQ(control.RowText(kNumberRow), kNumberLabel + "555-1234") << control.Dump();
}

// A run with OUTPUT set to a file that cannot take the number: the number is
// shown, then the message below it with the bell, and the run ends with code
// 3 before the login, so no batch file is made.
void ExpectTheOutputFailureBeforeTheLogin(const std::string& output, const std::string& message) {
  e2e::TempDir dir;
  dir.Write("tolva.cfg", Config("mailer.log", output, "NMBR =", /*disableAutologin=*/false));
  dir.Write("mailer.log", kWorkedExample);
  const e2e::RunResult result = RunTolva(dir);

  ASSERT_EQ(result.exitCode, 3) << result.Dump();
  EXPECT_EQ(result.bells, 1);
  EXPECT_EQ(result.RowText(kNumberRow), kNumberLabel + "555-1234");
  EXPECT_EQ(result.RowText(kNumberRow + 1), message);
  EXPECT_EQ(result.At(kNumberRow + 1, 0).fg, 7);
  EXPECT_FALSE(dir.Exists("login.bat"));
  EXPECT_FALSE(dir.Exists("LOGIN.BAT"));
}

TEST(CallerIdRun, AnOutputFileThatCannotBeMadeEndsTheRunBeforeTheLogin) {
  ExpectTheOutputFailureBeforeTheLogin("nodir/callerid.txt", "Could not write to OUTPUT file: NODIR/CALLERID.TXT");
}

// A full disk: the number on the screen, but no file to read it from, so the
// run ends as when the file cannot be made, before the login.
TEST(CallerIdRun, AFailedWriteOfTheOutputFileEndsTheRunBeforeTheLogin) {
  ExpectTheOutputFailureBeforeTheLogin("/dev/full", "Could not write to OUTPUT file: /DEV/FULL");
}

TEST(CallerIdRun, TheCallerNumberFileHoldsOneLine) {
  const struct {
    const char* name;
    std::string log, modemString, file;
  } cases[] = {
      {"no number", "12:00:05 RING\r\n", "NMBR =", "\r\n"},
      {"unavailable", "a\r\n12:00:06 NMBR = O\r\n", "NMBR =", "unavailable.\r\n"},
      {"ten digits", "a\r\n12:00:06 NMBR = 2125551234\r\n", "NMBR =", "(212)555-1234\r\n"},
      {"the longest number", "a\r\n= " + std::string(300, '9') + "\r\n", "=", std::string(252, '9') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempDir dir;
    dir.Write("tolva.cfg", Config("mailer.log", "callerid.txt", c.modemString));
    dir.Write("mailer.log", c.log);
    dir.Write("callerid.txt", std::string(400, 'o'));
    const e2e::RunResult result = RunTolva(dir);
    ASSERT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(dir.Read("callerid.txt"), c.file);
  }
}

}  // namespace
