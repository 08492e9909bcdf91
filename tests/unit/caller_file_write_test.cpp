#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "callerid/write_caller_file.h"
#include "console/console.h"
#include "run/context.h"

namespace {

class WriteCallerFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolva-caller-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    consolePath_ = directory_ + "/console";
    console_ = open(consolePath_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(console_, 0);
    PrepareConsoleOn(console_, ConsoleKind::Plain, 80);
  }
  void TearDown() override {
    close(console_);
    std::filesystem::remove_all(directory_);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string directory_, consolePath_;
  int console_ = -1;
};

TEST_F(WriteCallerFileTest, ReplacesTheFileWithTheNumberAndCrLf) {
  const struct {
    std::string number;
    std::size_t size;
  } cases[] = {
      {"", 2},
      {"unavailable.", 14},
      {"555-1234", 10},
      {"(212)555-1234", 15},
      {std::string(252, '9'), 254},
  };
  // The value names the file in upper case; the lower-case file is the one replaced.
  const std::string path = directory_ + "/caller.txt";
  program.settings.OutputFile = ShortText(directory_ + "/CALLER.TXT");
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << std::string(300, 'o') << "\r\n";
    program.CallerNumber = ShortText(c.number);
    WriteCallerFile();
    const std::string written = Read(path);
    EXPECT_EQ(written, c.number + "\r\n");
    EXPECT_EQ(written.size(), c.size);
  }
  EXPECT_FALSE(std::filesystem::exists(directory_ + "/CALLER.TXT"));
  EXPECT_EQ(Read(consolePath_), "");
}

TEST_F(WriteCallerFileTest, AFileThatCannotBeMadeEndsTheRunWithTheBell) {
  program.settings.OutputFile = ShortText(directory_ + "/MISSING/CALLER.TXT");
  program.CallerNumber = "555-1234";
  EXPECT_EXIT(WriteCallerFile(), testing::ExitedWithCode(3), "");
  EXPECT_EQ(Read(consolePath_), "\aCould not write to OUTPUT file: " + directory_ + "/MISSING/CALLER.TXT\r\n");
}

TEST_F(WriteCallerFileTest, AFailedWriteIsLetPass) {
  program.settings.OutputFile = "/DEV/FULL";
  program.CallerNumber = "555-1234";
  WriteCallerFile();
  EXPECT_EQ(Read(consolePath_), "");
}

}  // namespace
