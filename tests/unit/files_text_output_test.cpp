#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "files/text_output.h"
#include "support/phase_test.h"

namespace {

using tolva_test::ReadBytes;
using TextOutputTest = tolva_test::TempDirTest;

TEST_F(TextOutputTest, ReplacesAnExistingFileWithTheLinesWritten) {
  const std::string path = Path("out.txt");
  std::ofstream(path) << std::string(2000, 'o');
  const std::string longText(255, 'L');  // several texts overrun the held buffer
  TextOutput output;
  ASSERT_TRUE(CreateTextOutput(output, ShortText(path), Access::Shared));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(WriteOutputText(output, ShortText(longText)));
    EXPECT_TRUE(WriteOutputLineEnd(output));
  }
  EXPECT_TRUE(CloseTextOutput(output));
  EXPECT_EQ(ReadBytes(path), longText + "\r\n" + longText + "\r\n" + longText + "\r\n");
}

TEST_F(TextOutputTest, OwnerOnlyAppliesToAnExistingFileToo) {
  const std::string path = Path("batch.bat");
  std::ofstream(path) << "old";
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  TextOutput output;
  ASSERT_TRUE(CreateTextOutput(output, ShortText(path), Access::OwnerOnly));
  EXPECT_TRUE(CloseTextOutput(output));
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadBytes(path), "");
}

TEST_F(TextOutputTest, FailuresAreReported) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  TextOutput output;
  EXPECT_FALSE(CreateTextOutput(output, ShortText(Path("missing/out.txt")), Access::Shared));
  EXPECT_FALSE(CreateTextOutput(output, ShortText(Path("pipe")), Access::Shared));  // no reader: not waited on

  ASSERT_TRUE(CreateTextOutput(output, "/DEV/FULL", Access::Shared));
  WriteOutputText(output, "555-1234");
  WriteOutputLineEnd(output);
  EXPECT_FALSE(CloseTextOutput(output));
}

}  // namespace
