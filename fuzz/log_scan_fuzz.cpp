// The block-wise backward scan of the mailer log against the byte-by-byte
// reading, on a log, a marker and an unreadable range taken from the input, at
// block sizes from 1 byte to the program's own: the same caller's number, the
// same position and the same success or failure.
//
// The input: a flags byte (bits 0-1: 1 an unreadable range, 2 unreadable from
// an offset to the end; bits 2-4 all set: up to 12 KiB of NUL bytes in front
// of the log, so that it spans several blocks), the range's first byte counted
// down from the top of the log (2 bytes) and its length (1 byte), the number
// of NUL bytes (2 bytes, when asked for), the marker (a length byte, then its
// bytes), and the log itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/support/plain_log_scan.h"
#include "../tests/support/unreadable_bytes.h"
#include "callerid/backward_scan.h"
#include "files/record_input.h"
#include "harness/finding.h"
#include "harness/input_bytes.h"
#include "harness/memory_file.h"
#include "harness/unreadable_range.h"

namespace {

constexpr std::int64_t kNoFailure = -1;
constexpr std::size_t kBlockSizes[] = {1, 3, 64, 4096, kLogBlockSize};
// Above this size the reading in blocks of 1 and 3 bytes is left out: it
// would make every such input a thousand times slower than the rest.
constexpr std::size_t kSmallBlocksUpTo = 6 * 1024;
constexpr std::size_t kLongestMarker = 32;
// NUL bytes in front of the log: a few 4096-byte blocks' worth. (Logs over
// the program's own block are left out: the byte-by-byte reading of one takes
// a thousand times as long as the rest of an input.)
constexpr std::int64_t kMostZeros = 12 * 1024;

MemoryFile g_log;
std::vector<char> g_block(kLogBlockSize);

struct Case {
  std::int64_t unreadableFirst = kNoFailure;
  std::int64_t unreadableLast = kNoFailure;
  std::int64_t zeros = 0;
  std::string_view marker;
  std::string_view text;  // the log above the zeros
};

Case TakeCase(InputBytes& input) {
  Case c;
  const std::uint8_t flags = input.Byte();
  const std::uint16_t fromTop = input.Number16();
  const std::uint8_t length = input.Byte();
  if ((flags >> 2 & 7) == 7) c.zeros = input.Number16() % (kMostZeros + 1);
  c.marker = input.Text(kLongestMarker);
  c.text = input.rest;
  const std::int64_t size = c.zeros + static_cast<std::int64_t>(c.text.size());
  const std::int64_t first = size - 1 - fromTop % (size > 0 ? size : 1);
  const UnreadableRange unreadable = ChooseUnreadable(flags, first, length);
  c.unreadableFirst = unreadable.first;
  c.unreadableLast = unreadable.last;
  return c;
}

tolva_test::LogScanOutcome BlockScan(const Case& c, std::int64_t size, std::size_t blockSize) {
  const RecordInput log{g_log.fd};
  FailRecordReadsForTest(c.unreadableFirst, c.unreadableLast);
  ShortText callerNumber = "left over";
  std::int64_t position = 0;
  const bool readAll = ScanLogBackwards(log, size - 2, ShortText(c.marker), std::span(g_block.data(), blockSize),
                                        callerNumber, position);
  FailRecordReadsForTest(kNoFailure, kNoFailure);
  return {readAll, std::string(callerNumber.View()), position};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputBytes input(data, size);
  const Case c = TakeCase(input);
  const std::int64_t logSize = c.zeros + static_cast<std::int64_t>(c.text.size());
  // A log of 0 or 1 bytes has no offset to start from; the run fails before the scan.
  if (logSize < 2) return 0;
  FillMemoryFile(g_log, c.zeros, c.text);

  std::string log(static_cast<std::size_t>(c.zeros), '\0');
  log += c.text;
  const tolva_test::LogScanOutcome plain = tolva_test::PlainScan(log, c.marker, c.unreadableFirst, c.unreadableLast);
  for (const std::size_t blockSize : kBlockSizes) {
    if (blockSize < 64 && log.size() > kSmallBlocksUpTo) continue;
    const tolva_test::LogScanOutcome block = BlockScan(c, logSize, blockSize);
    if (block.readAll != plain.readAll || block.callerNumber != plain.callerNumber ||
        block.position != plain.position) {
      Finding(
          "log of %lld bytes, marker %s, unreadable %lld to %lld, blocks of %zu: read all %d, number %s, "
          "position %lld; byte by byte: read all %d, number %s, position %lld",
          static_cast<long long>(logSize), Quoted(c.marker).c_str(), static_cast<long long>(c.unreadableFirst),
          static_cast<long long>(c.unreadableLast), blockSize, block.readAll, Quoted(block.callerNumber).c_str(),
          static_cast<long long>(block.position), plain.readAll, Quoted(plain.callerNumber).c_str(),
          static_cast<long long>(plain.position));
    }
  }
  return 0;
}
