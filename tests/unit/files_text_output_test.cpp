#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "files/text_output.h"

namespace {

class TextOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolva-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string directory_;
};

TEST_F(TextOutputTest, ReplacesAnExistingFileWithTheLinesWritten) {
  const std::string path = directory_ + "/out.txt";
  std::ofstream(path) << std::string(2000, 'o');
  const std::string longText(255, 'L');  // several texts overrun the held buffer
  TextOutput output;
  ASSERT_TRUE(CreateTextOutput(output, ShortText(path), Access::Shared));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(WriteOutputText(output, ShortText(longText)));
    EXPECT_TRUE(WriteOutputLineEnd(output));
  }
  EXPECT_TRUE(CloseTextOutput(output));
  EXPECT_EQ(Read(path), longText + "\r\n" + longText + "\r\n" + longText + "\r\n");
}

TEST_F(TextOutputTest, OwnerOnlyAppliesToAnExistingFileToo) {
  const std::string path = directory_ + "/batch.bat";
  std::ofstream(path) << "old";
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  TextOutput output;
  ASSERT_TRUE(CreateTextOutput(output, ShortText(path), Access::OwnerOnly));
  EXPECT_TRUE(CloseTextOutput(output));
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(Read(path), "");
}

TEST_F(TextOutputTest, FailuresAreReported) {
  ASSERT_EQ(mkfifo((directory_ + "/pipe").c_str(), 0600), 0);
  TextOutput output;
  EXPECT_FALSE(CreateTextOutput(output, ShortText(directory_ + "/missing/out.txt"), Access::Shared));
  EXPECT_FALSE(CreateTextOutput(output, ShortText(directory_ + "/pipe"), Access::Shared));  // no reader: not waited on

  ASSERT_TRUE(CreateTextOutput(output, "/DEV/FULL", Access::Shared));
  WriteOutputText(output, "555-1234");
  WriteOutputLineEnd(output);
  EXPECT_FALSE(CloseTextOutput(output));
}

}  // namespace
