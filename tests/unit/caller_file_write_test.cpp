#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "callerid/write_caller_file.h"
#include "program/context.h"
#include "support/phase_test.h"

namespace {

using tolva_test::ReadBytes;
using WriteCallerFileTest = tolva_test::PhaseTest;

TEST_F(WriteCallerFileTest, ReplacesTheFileWithTheNumberAndCrLf) {
  const struct {
    std::string number;
    std::size_t size;
  } cases[] = {
      {"", 2}, {"unavailable.", 14}, {"555-1234", 10}, {"(212)555-1234", 15}, {std::string(252, '9'), 254},
  };
  // The value names the file in upper case; the lower-case file is the one replaced.
  const std::string path = Path("caller.txt");
  program.settings.OutputFile = ShortText(Path("CALLER.TXT"));
  for (const auto& c : cases) {
    tolva_test::WriteBytes(path, std::string(300, 'o') + "\r\n");
    program.CallerNumber = ShortText(c.number);
    WriteCallerFile();
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written, c.number + "\r\n");
    EXPECT_EQ(written.size(), c.size);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("CALLER.TXT")));
  EXPECT_EQ(ConsoleText(), "");
}

TEST_F(WriteCallerFileTest, AFileThatCannotBeMadeEndsTheRunWithTheBell) {
  program.settings.OutputFile = ShortText(Path("MISSING/CALLER.TXT"));
  program.CallerNumber = "555-1234";
  EXPECT_EXIT(WriteCallerFile(), testing::ExitedWithCode(3), "");
  EXPECT_EQ(ConsoleText(), "\aCould not write to OUTPUT file: " + dir_ + "/MISSING/CALLER.TXT\r\n");
}

TEST_F(WriteCallerFileTest, AFailedWriteEndsTheRunWithTheBell) {
  program.settings.OutputFile = "/DEV/FULL";
  program.CallerNumber = "555-1234";
  EXPECT_EXIT(WriteCallerFile(), testing::ExitedWithCode(3), "");
  EXPECT_EQ(ConsoleText(), "\aCould not write to OUTPUT file: /DEV/FULL\r\n");
}

// A file size limit lets the first write put down part of the line and fails
// the rest, as a disk that fills up does: no part of the number is left.
TEST_F(WriteCallerFileTest, ALineWrittenInPartLeavesTheFileEmpty) {
  const std::string path = WriteFile("caller.txt", "an earlier number\r\n");
  program.settings.OutputFile = ShortText(path);
  program.CallerNumber = ShortText(std::string(252, '9'));
  const auto writeUnderSizeLimit = [] {
    constexpr rlim_t kLimit = 200;  // below the line, above the console's text
    const rlimit limit{kLimit, kLimit};
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    WriteCallerFile();
  };
  EXPECT_EXIT(writeUnderSizeLimit(), testing::ExitedWithCode(3), "");
  EXPECT_EQ(ConsoleText(), "\aCould not write to OUTPUT file: " + path + "\r\n");
  EXPECT_EQ(ReadBytes(path), "");
}

}  // namespace
