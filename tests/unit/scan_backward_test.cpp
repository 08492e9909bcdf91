// The block-wise backward scan against a literal byte-by-byte reading of the
// same log: one step per byte, each byte but LF put in front of the line being
// assembled, a line stored and searched at each CR.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/plain_log_scan.h"
#include "../support/unreadable_bytes.h"
#include "callerid/backward_scan.h"
#include "console/console.h"
#include "files/record_input.h"
#include "support/phase_test.h"

namespace {

// As both ends of a range, -1 matches no offset in a file, so no read is made to fail.
constexpr std::int64_t kNoFailure = -1;
constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

using Outcome = tolva_test::LogScanOutcome;
using tolva_test::PlainScan;

// The console writes plain text into a file: no key is ever waiting.
class BackwardScanTest : public tolva_test::PhaseTest {
 protected:
  // The counter gives each log of one test its own file name. It starts at 0 again for each test
  // because googletest builds a new fixture object every time; the files stay until TearDown
  // removes the directory.
  std::string WriteLog(const std::string& bytes) { return WriteFile("log" + std::to_string(logs_++), bytes); }

  // Packs one run of the block-wise scan into the same Outcome that PlainScan returns, so the two
  // compare field by field. The path passes through a ShortText, which keeps 255 bytes, so a
  // temporary directory with a longer path would make the open fail.
  Outcome FastScan(const std::string& path, std::int64_t size, const std::string& modemString, std::size_t blockSize,
                   std::int64_t unreadableFirst, std::int64_t unreadableLast) {
    RecordInput log;
    EXPECT_TRUE(OpenRecordInput(log, ShortText(path)));
    // The call names no file, so the range stays in force beyond this log and has to be set back
    // to none after the scan.
    FailRecordReadsForTest(unreadableFirst, unreadableLast);
    std::vector<char> block(blockSize);
    // Starting from a leftover value makes an empty result meaningful: the scan itself must have
    // cleared it.
    ShortText callerNumber = "left over";
    std::int64_t position = 0;
    // The scan begins at the second last byte. For the 90-byte worked example that is offset 88,
    // the CR of the last line; a log that ends without a line end loses its last character this
    // way. Size must be at least 2, or the start would be negative.
    const bool readAll = ScanLogBackwards(log, size - 2, ShortText(modemString), block, callerNumber, position);
    FailRecordReadsForTest(kNoFailure, kNoFailure);
    CloseRecordInput(log);
    return {readAll, std::string(callerNumber.View()), position};
  }

  int logs_ = 0;
};

// Each line holds exactly one CR, so count is also the number of lines the scan uses up on its way
// to what stands before them.
std::string Lines(int count, const std::string& text) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += text + std::to_string(i) + "\r\n";
  return lines;
}

// The number's line begins at offset 42 and the CR ending the RING line is at 40. Read backwards,
// that CR completes the number's line, and the scan stops one below it, which gives the position
// 39 in the table.
const std::string kWorkedExample =
    "12:00:00 Waiting for call\r\n12:00:05 RING\r\n12:00:06 nmbr = 5551234\r\n12:00:09 CONNECT 2400\r\n";

// Both ends of the unreadable range belong to it: 600 to 899 makes 899 the first failing byte met
// from above, so the reported position is 898.
struct LogCase {
  const char* name;
  std::string log;
  std::string modemString;
  std::int64_t unreadableFirst;
  std::int64_t unreadableLast;
  bool readAll;
  std::string callerNumber;  // when readAll
  std::int64_t position;     // where the scan stopped, or one below the failing offset
};

// The scan ends at the 20th CR it meets. With CR LF lines the first CR is the one closing the last
// line and completes an empty line, so only 19 real lines are searched. With 19 lines after the
// number, the 20th CR is the number line's own at offset 17, hence position 16 and no number.
// Without a last line end no CR is spent on an empty line, and a 20th line is reached.
std::vector<LogCase> LogCases() {
  // No line is ever completed in these 1000 bytes, so the scan runs from offset 998 downwards and
  // only the unreadable range decides where it ends.
  const std::string noCr(1000, 'x');
  // The CR in front counts as a line's first character, and a line keeps 255. After 248 other
  // characters the marker therefore takes characters 250 to 255 and leaves no room for a number;
  // with the marker "=" and one space, 255 - 3 = 252 digits remain.
  return {
      {"worked example", kWorkedExample, "NMBR =", kNoFailure, kNoFailure, true, "555-1234", 39},
      {"marker with its trailing space", kWorkedExample, "NMBR = ", kNoFailure, kNoFailure, true, "551234", 39},
      {"ten characters", "a\r\n12:00:06 NMBR = 2125551234\r\n", "NMBR =", kNoFailure, kNoFailure, true, "(212)555-1234",
       0},
      {"one character", "a\r\n12:00:06 NMBR = O\r\n", "NMBR =", kNoFailure, kNoFailure, true, "unavailable.", 0},
      {"CR LF lines: the 19th line from the end is searched", "a\r\nNMBR = 5551234\r\n" + Lines(18, "line "),
       "NMBR =", kNoFailure, kNoFailure, true, "555-1234", 0},
      {"CR LF lines: the 20th line from the end is not", "a\r\nNMBR = 5551234\r\n" + Lines(19, "line "),
       "NMBR =", kNoFailure, kNoFailure, true, "", 16},
      {"last line without line end loses its last byte", "a\r\n12:00:06 NMBR = 5551234", "NMBR =", kNoFailure,
       kNoFailure, true, "555123", 0},
      {"without a last line end the 20th line from the end is searched",
       "a\r\nNMBR = 5551234\r\n" + Lines(18, "line ") + "last", "NMBR =", kNoFailure, kNoFailure, true, "555-1234", 0},
      {"a trailing end-of-file byte changes nothing", "a\r\nNMBR = 5551234\r\n" + Lines(19, "line ") + "\x1a",
       "NMBR =", kNoFailure, kNoFailure, true, "", 16},
      {"marker on the first line", "NMBR = 5551234\r\n12:00:09 CONNECT\r\n", "NMBR =", kNoFailure, kNoFailure, true, "",
       0},
      {"LF-only lines complete no line", "a\nNMBR = 5551234\nb\nc\n", "NMBR =", kNoFailure, kNoFailure, true, "", 0},
      {"an LF inside a line is left out", "a\r\nNMBR = 555\n1234\r\n", "NMBR =", kNoFailure, kNoFailure, true,
       "555-1234", 0},
      {"the marked line nearest the end wins", "a\r\nNMBR = 1112222\r\nNMBR = 3334444\r\nb\r\n", "NMBR =", kNoFailure,
       kNoFailure, true, "333-4444", 16},
      {"marker at the end of its line", "a\r\nNMBR =\r\n", "NMBR =", kNoFailure, kNoFailure, true, "unavailable.", 0},
      {"the character after the marker always goes", "a\r\nNMBR =15551234\r\n", "NMBR =", kNoFailure, kNoFailure, true,
       "555-1234", 0},
      {"leading spaces go", "a\r\nNMBR =    5551234\r\n", "NMBR =", kNoFailure, kNoFailure, true, "555-1234", 0},
      {"trailing spaces stay", "a\r\nNMBR = 5551234 \r\n", "NMBR =", kNoFailure, kNoFailure, true, "5551234 ", 0},
      {"other lengths stay as they are", "a\r\nNMBR = 55512345\r\n", "NMBR =", kNoFailure, kNoFailure, true, "55512345",
       0},
      {"letters match in either case", "a\r\nCid: 5551234\r\n", "CID:", kNoFailure, kNoFailure, true, "555-1234", 0},
      {"other bytes must match exactly", "a\r\nNMBR\x82= 5551234\r\n", "NMBR\x90=", kNoFailure, kNoFailure, true, "",
       0},
      {"a marker beyond character 255 of a 300-character line is not seen",
       "a\r\n" + std::string(260, 'x') + "NMBR = 5551234" + std::string(26, 'x') + "\r\n", "NMBR =", kNoFailure,
       kNoFailure, true, "", 0},
      {"a marker ending at character 255 leaves nothing", "a\r\n" + std::string(248, 'x') + "NMBR = 5551234\r\n",
       "NMBR =", kNoFailure, kNoFailure, true, "unavailable.", 0},
      {"the longest number has 252 characters", "a\r\n= " + std::string(300, '9') + "\r\n", "=", kNoFailure, kNoFailure,
       true, std::string(252, '9'), 0},
      {"a log of 2 bytes is read in one step at offset 0", "\r\n", "NMBR =", kNoFailure, kNoFailure, true, "", -1},
      {"a read failing at offset 500 reports 499", noCr, "NMBR =", 500, 500, false, "", 499},
      {"a failing first read", noCr, "NMBR =", 998, 998, false, "", 997},
      {"a log cut short before the first read", noCr, "NMBR =", 600, kToTheEnd, false, "", 997},
      {"a block read coming short", noCr, "NMBR =", 600, 899, false, "", 898},
      {"bytes above a failure are taken first", noCr + "\r\nNMBR = 5551234\r\n", "NMBR =", 500, 500, true, "555-1234",
       999},
      {"byte 0 is never read in a longer log", noCr, "NMBR =", 0, 0, true, "", 0},
      {"a 2-byte log failing at offset 0", "\r\n", "NMBR =", 0, 0, false, "", -1},
  };
}

// Both readings are held against the written-out values, so a mistake that the plain and the
// block-wise reading had in common would still show up here.
TEST_F(BackwardScanTest, TableOfLogsGivesTheExpectedResultsForEveryBlockSize) {
  for (const LogCase& c : LogCases()) {
    SCOPED_TRACE(c.name);
    const Outcome plain = PlainScan(c.log, c.modemString, c.unreadableFirst, c.unreadableLast);
    EXPECT_EQ(plain.readAll, c.readAll);
    EXPECT_EQ(plain.callerNumber, c.callerNumber);
    EXPECT_EQ(plain.position, c.position);
    const std::string path = WriteLog(c.log);
    // The outcome must not depend on how the log is cut into reads. Blocks of 1 and 3 bytes split
    // the line ends, markers and numbers across reads, while the largest takes these short logs in
    // few reads.
    for (const std::size_t blockSize : {std::size_t{1}, std::size_t{3}, std::size_t{64}, kLogBlockSize}) {
      SCOPED_TRACE("block of " + std::to_string(blockSize));
      const Outcome fast = FastScan(path, static_cast<std::int64_t>(c.log.size()), c.modemString, blockSize,
                                    c.unreadableFirst, c.unreadableLast);
      EXPECT_EQ(fast.readAll, c.readAll);
      // The number is compared after a failed read too: the failing rows expect it empty, not the
      // value it held before the scan.
      EXPECT_EQ(fast.callerNumber, c.callerNumber);
      EXPECT_EQ(fast.position, c.position);
    }
  }
}

// Logs built from the pieces that matter to the scan, in random order.
std::string RandomLog(std::mt19937& random) {
  // CR LF on its own stands here twice and so is drawn twice as often as another piece. The runs
  // of 120 and 300 letters push lines past 255 characters, the run of LFs adds nothing to a line,
  // and the run of CRs uses up 8 of the 20 lines at once. The NUL needs the count constructor,
  // since a literal "\0" would convert to an empty string.
  static const std::vector<std::string> pieces = {
      "\r\n",
      "\r",
      "\n",
      "\r\n",
      "NMBR = ",
      "nmbr =",
      "5551234",
      "2125551234",
      "O",
      " ",
      "   ",
      "12:00:06 ",
      "CONNECT 2400",
      "\x1a",
      std::string(1, '\0'),
      "=",
      "\xff",
      std::string(120, 'x'),
      std::string(300, 'y'),
      std::string(40, '\n'),
      std::string(8, '\r'),
      "\r\n\r\n\r\n\r\n",
  };
  // Zero pieces are possible and give an empty log, which the loop below fills up to a single CR
  // LF.
  std::uniform_int_distribution<int> pieceCount(0, 60);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string log;
  const int count = pieceCount(random);
  for (int i = 0; i < count; ++i) log += pieces[pick(random)];
  // At least 2 bytes: shorter logs never reach the scan.
  while (log.size() < 2) log += "\r\n";
  return log;
}

TEST_F(BackwardScanTest, RandomLogsGiveWhatTheByteByByteReadingGives) {
  // The fixed seed makes every run with the same standard library build the same logs, so a
  // failing round can be repeated.
  std::mt19937 random(20240604);
  // "X" also matches the long runs of small x, because letters match in either case, and "=" is
  // found inside the longer markers as well.
  const std::vector<std::string> markers = {"NMBR =", "NMBR = ", "=", "X", "CONNECT"};
  const std::vector<std::size_t> blockSizes = {1, 2, 7, 64, 255, 256, 1024, kLogBlockSize};
  std::uniform_int_distribution<std::size_t> pickMarker(0, markers.size() - 1);
  std::uniform_int_distribution<std::size_t> pickBlock(0, blockSizes.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int round = 0; round < 400; ++round) {
    const std::string log = RandomLog(random);
    const std::string& marker = markers[pickMarker(random)];
    std::int64_t first = kNoFailure, last = kNoFailure;
    // About three logs in ten get an unreadable range. It starts at a random byte of the log and
    // either runs to the end, like a log cut short, or covers 1 to 50 bytes.
    if (percent(random) < 30) {
      std::uniform_int_distribution<std::int64_t> offset(0, static_cast<std::int64_t>(log.size()) - 1);
      first = offset(random);
      last = percent(random) < 50 ? kToTheEnd : first + offset(random) % 50;
    }
    const Outcome plain = PlainScan(log, marker, first, last);
    const std::string path = WriteLog(log);
    // The plain reading is done once per round; each trial scans the same file again with a newly
    // drawn block size.
    for (int trial = 0; trial < 3; ++trial) {
      const std::size_t blockSize = blockSizes[pickBlock(random)];
      const Outcome fast = FastScan(path, static_cast<std::int64_t>(log.size()), marker, blockSize, first, last);
      SCOPED_TRACE("round " + std::to_string(round) + ", block of " + std::to_string(blockSize) + ", marker \"" +
                   marker + "\", unreadable " + std::to_string(first) + " to " + std::to_string(last));
      // ASSERT ends the test at the first difference, and the trace above names the round, block
      // size, marker and range needed to find it again.
      ASSERT_EQ(fast.readAll, plain.readAll);
      ASSERT_EQ(fast.callerNumber, plain.callerNumber);
      ASSERT_EQ(fast.position, plain.position);
    }
  }
}

// Logs far longer than the first read: the reads grow from 8 KiB up to the
// block's size, and whatever they meet, the number, the start of the log or a
// failing byte near a read's edge, is met as by the byte-by-byte reading.
TEST_F(BackwardScanTest, LongLogsGiveWhatTheByteByByteReadingGives) {
  // Without a CR these lines count as one long line, so the 20-line limit cannot end the scan
  // before it has gone through some 300 KiB.
  std::string lfLines;
  while (lfLines.size() < 300 * 1024) lfLines += "12:00:00 Session line, no CR here\n";
  const std::string withNumber = "a\r\nNMBR = 5551234\r\n" + lfLines + "end\r\n";
  const std::string withoutCr = lfLines + "end\n";
  // The offset of the last byte of the first read after the first step, and
  // so on for the following ones (8, 16, 32 KiB...).
  const auto top = static_cast<std::int64_t>(withNumber.size()) - 3;
  // The first step takes the byte at size - 2 alone, so the next read has size - 3 at its top. Its
  // 8192 bytes end at top - 8191, and the 16384 bytes of the read after it end 16384 lower.
  const std::int64_t firstReadEnd = top - 8 * 1024 + 1, secondReadEnd = firstReadEnd - 16 * 1024;
  // The log is held by reference, so the strings above must outlive the table of cases.
  struct LongCase {
    const char* name;
    const std::string& log;
    std::int64_t unreadableFirst, unreadableLast;
  };
  const LongCase cases[] = {
      {"the number near the start", withNumber, kNoFailure, kNoFailure},
      {"no CR down to the start", withoutCr, kNoFailure, kNoFailure},
      {"the last byte of the first read fails", withNumber, firstReadEnd, firstReadEnd},
      {"the first byte of the second read fails", withNumber, firstReadEnd - 1, firstReadEnd - 1},
      {"the third read fails at its top", withNumber, secondReadEnd - 200, secondReadEnd - 1},
      {"a byte deep in a full-size read fails", withNumber, 40000, 40000},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome plain = PlainScan(c.log, "NMBR =", c.unreadableFirst, c.unreadableLast);
    const std::string path = WriteLog(c.log);
    // A block of 5000 bytes is smaller than the first 8 KiB read, so the edges worked out above
    // fall inside its reads; with the larger block they are tested as edges.
    for (const std::size_t blockSize : {std::size_t{5000}, kLogBlockSize}) {
      SCOPED_TRACE("block of " + std::to_string(blockSize));
      const Outcome fast = FastScan(path, static_cast<std::int64_t>(c.log.size()), "NMBR =", blockSize,
                                    c.unreadableFirst, c.unreadableLast);
      EXPECT_EQ(fast.readAll, plain.readAll);
      EXPECT_EQ(fast.callerNumber, plain.callerNumber);
      EXPECT_EQ(fast.position, plain.position);
    }
  }
}

// A key waiting before the scan starts stops it after its first byte, and the
// key stays waiting.
TEST_F(BackwardScanTest, AWaitingKeyStopsTheScanAfterOneByte) {
  // A socket pair lets the test play the keyboard: the console holds one end, and a byte written
  // to the other is a waiting key.
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  // The kind must be Terminal here, because a Plain console never reports a key.
  PrepareConsoleOn(ends[0], ConsoleKind::Terminal, 80);
  ASSERT_EQ(write(ends[1], "k", 1), 1);

  const std::string log = "a\r\nNMBR = 5551234\r\n";
  const Outcome fast =
      FastScan(WriteLog(log), static_cast<std::int64_t>(log.size()), "NMBR =", kLogBlockSize, kNoFailure, kNoFailure);
  // Being stopped by a key is no read failure. This log would give 555-1234 if it were scanned to
  // the end, so the empty number shows that the scan broke off.
  EXPECT_TRUE(fast.readAll);
  EXPECT_EQ(fast.callerNumber, "");
  // The log has 19 bytes: the scan takes the CR at offset 17 and stops at 16.
  EXPECT_EQ(fast.position, static_cast<std::int64_t>(log.size()) - 3);
  EXPECT_TRUE(KeyWaiting());

  // The console goes back to the fixture's file before the sockets are closed, so that it is not
  // left on a closed descriptor.
  PrepareConsoleOn(consoleFd_, ConsoleKind::Plain, 80);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
