/*
 * Tests reading a record file by offset: which files open, how size and reads behave at and past
 * the end, and beyond four gibibytes. Each test opens a RecordInput, asks for its size, bytes or
 * position, and closes it. ReadRecordBytes gives the count it got, 0 at or after the end and -1 on
 * failure. The last test uses the hooks that make chosen bytes fail, to reach errors a healthy
 * disk would not produce.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "../support/unreadable_bytes.h"
#include "files/record_input.h"
#include "support/phase_test.h"

namespace {

using RecordInputTest = tolva_test::TempDirTest;

TEST_F(RecordInputTest, OpensForReadingOnlySoAReadOnlyFileWillDo) {
  const std::string path = WriteFile("log", "0123456789");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  RecordInput input;
  ASSERT_TRUE(OpenRecordInput(input, ShortText(path)));
  // Root may open a 0444 file for writing, so opening it proves little in a root run; the flags
  // settle it. They must also show no O_NONBLOCK left on the descriptor.
  EXPECT_EQ(fcntl(input.fd, F_GETFL) & (O_ACCMODE | O_NONBLOCK), O_RDONLY);
  std::int64_t size = 0;
  EXPECT_TRUE(RecordInputSize(input, size));
  EXPECT_EQ(size, 10);
  CloseRecordInput(input);
}

TEST_F(RecordInputTest, OpensOnlyRegularFilesAndCharacterDevices) {
  std::filesystem::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const struct {
    std::string path;
    bool opens;
  } cases[] = {
      {WriteFile("plain", "x"), true}, {"/dev/null", true},
      {Path("folder"), false},         {Path("pipe"), false},  // seen at once, not waited on
      {Path("missing"), false},
  };
  for (const auto& c : cases) {
    RecordInput input;
    EXPECT_EQ(OpenRecordInput(input, ShortText(c.path)), c.opens) << c.path;
    // Reached after a refused open as well, so closing has to accept an input that never opened.
    CloseRecordInput(input);
  }
}

TEST_F(RecordInputTest, SizesAndOffsetsBeyondFourGibibytes) {
  const std::string path = Path("sparse");
  // The three bytes of "END" start here and finish exactly at 5 GiB, an offset that does not fit
  // in 32 bits. Seeking over the rest leaves a hole, which takes up hardly any disk space where
  // the file system supports it.
  const std::int64_t tailAt = (std::int64_t{5} << 30) - 3;
  {
    // The inner block closes the stream, so "END" is in the file before it is opened for reading.
    std::ofstream out(path, std::ios::binary);
    out.seekp(tailAt);
    out << "END";
  }
  RecordInput input;
  ASSERT_TRUE(OpenRecordInput(input, ShortText(path)));
  std::int64_t size = 0;
  ASSERT_TRUE(RecordInputSize(input, size));
  EXPECT_EQ(size, std::int64_t{5} << 30);
  char bytes[8] = {};
  // Starting one byte early gets the last zero of the hole and then "END": 4 bytes, though 8 were
  // asked for.
  EXPECT_EQ(ReadRecordBytes(input, tailAt - 1, bytes, 8), 4);
  // The explicit length keeps the leading NUL, which would otherwise end the literal at once.
  EXPECT_EQ(std::string(bytes, 4), std::string("\0END", 4));
  EXPECT_TRUE(SeekRecordInput(input, size - 2));
  CloseRecordInput(input);
}

TEST_F(RecordInputTest, ReadsAndPositionsByOffset) {
  RecordInput input;
  ASSERT_TRUE(OpenRecordInput(input, ShortText(WriteFile("log", "0123456789"))));
  // A read that runs over the end is short: 5 bytes asked at 8 of 10 give 2. Starting at 10 or 11
  // gives 0, which is no error, while a negative offset gives -1.
  const struct {
    std::int64_t offset;
    long count, got;
    std::string bytes;
  } reads[] = {
      {0, 4, 4, "0123"}, {7, 3, 3, "789"}, {8, 5, 2, "89"}, {10, 1, 0, ""}, {11, 1, 0, ""}, {-1, 1, -1, ""},
  };
  for (const auto& r : reads) {
    char bytes[16] = {};
    const long got = ReadRecordBytes(input, r.offset, bytes, r.count);
    EXPECT_EQ(got, r.got) << r.offset;
    if (got > 0) {
      EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), r.bytes) << r.offset;
    }
  }
  // Positioning fails only at a negative offset, as lseek does.
  for (const std::int64_t offset : {0, 5, 10, 100}) EXPECT_TRUE(SeekRecordInput(input, offset)) << offset;
  for (const std::int64_t offset : {-1, -2}) EXPECT_FALSE(SeekRecordInput(input, offset)) << offset;
  CloseRecordInput(input);
}

TEST_F(RecordInputTest, TheTestSeamMakesChosenBytesUnreadable) {
  RecordInput input;
  ASSERT_TRUE(OpenRecordInput(input, ShortText(WriteFile("log", std::string(100, 'x')))));
  constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();
  // The range first..last includes both ends. With only byte 50 unreadable, 20 bytes asked at 40
  // give the 10 from 40 to 49; the failure itself shows only to a read that starts at 50.
  const struct {
    std::int64_t first, last, offset;
    long count, got;
  } reads[] = {
      {50, 50, 40, 20, 10},                                     // stops short in front of the unreadable byte
      {50, 50, 50, 20, -1},                                     // starts on it
      {50, 50, 51, 20, 20},                                     // above it all is read
      {50, 59, 55, 1, -1},                                      // within the range
      {50, 59, 60, 1, 1},          {50, kToTheEnd, 90, 5, -1},  // a file cut short at 50
      {50, kToTheEnd, 0, 100, 50}, {-1, -1, 0, 100, 100},       // off
  };
  for (const auto& r : reads) {
    FailRecordReadsForTest(r.first, r.last);
    char bytes[100];
    EXPECT_EQ(ReadRecordBytes(input, r.offset, bytes, r.count), r.got)
        << r.first << ".." << r.last << " at " << r.offset;
  }
  // With one argument all from that offset on is unreadable: 99 fails and 29 still reads.
  FailRecordReadsAtForTest(30);
  char byte;
  EXPECT_EQ(ReadRecordBytes(input, 99, &byte, 1), -1);
  EXPECT_EQ(ReadRecordBytes(input, 29, &byte, 1), 1);
  CloseRecordInput(input);
}

}  // namespace
