// The user file read a chunk of whole records at a time hands out exactly the
// records that one-record reads would: up to a short fragment or a failing read.

#include <gtest/gtest.h>

#include <string>

#include "../support/unreadable_bytes.h"
#include "autologin_test_support.h"
#include "files/record_input.h"
#include "files/user_records.h"

namespace autologin_test {
namespace {

// Record k holds k in its first four bytes and is otherwise filled with 'r'.
std::string NumberedRecords(long count) {
  std::string bytes;
  for (long k = 0; k < count; ++k) {
    std::string record(kUserRecordBytes, 'r');
    for (int i = 0; i < 4; ++i) record[static_cast<std::size_t>(i)] = static_cast<char>((k >> (8 * i)) & 0xFF);
    bytes += record;
  }
  return bytes;
}

long RecordNumber(const unsigned char* record) {
  long k = 0;
  for (int i = 3; i >= 0; --i) k = k * 256 + record[i];
  return k;
}

using UserRecordChunks = PhaseTest;

TEST_F(UserRecordChunks, SameRecordsAsOneAtATime) {
  constexpr long kChunk = kUserRecordsPerChunk;
  constexpr long kSize = kUserRecordBytes;
  struct Case {
    const char* title;
    long records;
    long fragmentBytes;
    std::int64_t failFirst, failLast;  // unreadable bytes; none when failFirst < 0
    long expected;                     // records handed out
  };
  const Case cases[] = {
      {"empty file", 0, 0, -1, -1, 0},
      {"fragment alone", 0, 239, -1, -1, 0},
      {"one chunk exactly", kChunk, 0, -1, -1, kChunk},
      {"one record past a chunk", kChunk + 1, 0, -1, -1, kChunk + 1},
      {"fragment after two chunks", 2 * kChunk + 3, 100, -1, -1, 2 * kChunk + 3},
      {"failure at the first byte", 10, 0, 0, 0, 0},
      {"failure inside a record of the first chunk", 3 * kChunk, 0, 7 * kSize + 100, 7 * kSize + 100, 7},
      {"failure at the start of the second chunk", 3 * kChunk, 0, kChunk * kSize, kChunk * kSize, kChunk},
      {"failure in a record's last byte", 3 * kChunk, 0, (kChunk + 5) * kSize + 239, (kChunk + 5) * kSize + 239,
       kChunk + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WriteFile("user.bbs", NumberedRecords(c.records) + std::string(static_cast<std::size_t>(c.fragmentBytes), 'f'));
    FailRecordReadsForTest(c.failFirst, c.failLast);
    UserRecords records;
    ASSERT_TRUE(OpenUserRecords(records, ShortText(Path("user.bbs"))));

    long handedOut = 0;
    const unsigned char* first = nullptr;
    long count = 0;
    while (NextUserRecords(records, first, count)) {
      ASSERT_GT(count, 0);
      for (long k = 0; k < count; ++k) {
        const unsigned char* record = first + k * kUserRecordBytes;
        ASSERT_EQ(RecordNumber(record), handedOut);
        ASSERT_EQ(record[kUserRecordBytes - 1], 'r');
        ++handedOut;
      }
    }
    EXPECT_FALSE(NextUserRecords(records, first, count));  // stays ended
    CloseUserRecords(records);
    FailRecordReadsForTest(-1, -1);
    EXPECT_EQ(handedOut, c.expected);
  }
}

}  // namespace
}  // namespace autologin_test
