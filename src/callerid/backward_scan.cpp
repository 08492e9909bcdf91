#include "callerid/backward_scan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "callerid/caller_number.h"
#include "console/console.h"
#include "text/characters.h"
#include "text/upper_text.h"

namespace {

constexpr int kLinesSearched = 20;
// A stored line is its CR and at most this many characters of its text.
constexpr int kTextKept = ShortText::kMaxLength - 1;
// The first read after the first step: as much as tail reads at a time.
constexpr std::size_t kFirstReadSize = std::size_t{8} * 1024;

struct Scan {
  const RecordInput& log;
  const ShortText& marker;
  std::int64_t position;  // the offset the next step reads
  int linesStored = 0;
  // The first characters, LFs left out, of the text read since the last CR:
  // all that its line will keep of it.
  char head[kTextKept] = {};
  int headLength = 0;
  ShortText callerNumber = {};
};

bool Stopped(const Scan& scan) {
  return scan.position < 1 || scan.linesStored >= kLinesSearched || !scan.callerNumber.Empty();
}

// The bytes come in front of the text held: they were read after it.
void PutInFront(Scan& scan, const char* bytes, std::size_t count) {
  char joined[kTextKept];
  int length = 0;
  for (std::size_t i = 0; i < count && length < kTextKept; ++i) {
    if (bytes[i] != kLineFeed) joined[length++] = bytes[i];
  }
  const int kept = std::min(scan.headLength, kTextKept - length);
  std::memcpy(joined + length, scan.head, static_cast<std::size_t>(kept));
  length += kept;
  std::memcpy(scan.head, joined, static_cast<std::size_t>(length));
  scan.headLength = length;
}

// A CR was read: its line is stored and searched.
void StoreLine(Scan& scan) {
  ShortText line;
  line.Append(kCarriageReturn);
  line.Append(std::string_view(scan.head, static_cast<std::size_t>(scan.headLength)));
  line = UpperText(line);
  scan.headLength = 0;
  ++scan.linesStored;
  const int match = Position(scan.marker, line);
  if (match > 0) scan.callerNumber = CallerNumberFromLine(line, match, scan.marker.Length());
}

// Takes the steps for the bytes from scan.position down, bytes[count - 1]
// being the byte at scan.position, until they are all taken or the scan stops.
void TakeSteps(Scan& scan, const char* bytes, std::size_t count) {
  std::size_t end = count;
  while (end > 0) {
    const void* found = memrchr(bytes, kCarriageReturn, end);
    if (found == nullptr) {
      PutInFront(scan, bytes, end);
      scan.position -= static_cast<std::int64_t>(end);
      return;
    }
    const auto carriageReturn = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    PutInFront(scan, bytes + carriageReturn + 1, end - carriageReturn - 1);
    StoreLine(scan);
    scan.position -= static_cast<std::int64_t>(end - carriageReturn);
    end = carriageReturn;
    if (Stopped(scan)) return;
  }
}

// Reads the count bytes from scan.position down and takes their steps. False
// when a read fails; scan.position is then one below the offset that failed.
bool ReadDown(Scan& scan, std::span<char> block, std::size_t count) {
  const std::int64_t low = scan.position - static_cast<std::int64_t>(count) + 1;
  const long wanted = static_cast<long>(count);
  if (ReadRecordBytes(scan.log, low, block.data(), wanted) == wanted) {
    TakeSteps(scan, block.data(), count);
    return true;
  }
  // Failed or came short: one byte at a time from the top, so that the bytes
  // above the failure are taken first and the failing offset is the very one
  // the plain reading would meet.
  while (scan.position >= low) {
    char byte;
    if (ReadRecordBytes(scan.log, scan.position, &byte, 1) != 1) {
      --scan.position;
      return false;
    }
    TakeSteps(scan, &byte, 1);
    if (Stopped(scan)) break;
  }
  return true;
}

}  // namespace

bool ScanLogBackwards(const RecordInput& log, std::int64_t start, const ShortText& marker, std::span<char> block,
                      ShortText& callerNumber, std::int64_t& position) {
  Scan scan{log, marker, start};
  // The first step alone, so that a key already waiting stops the scan after one byte.
  bool readAll = ReadDown(scan, block, 1);
  // The reads start small and double up to the block's size: the number
  // mostly stands in the last few lines, and every page of the block that a
  // read touches for the first time costs the run a page fault.
  std::size_t readSize = std::min(kFirstReadSize, block.size());
  while (readAll && !Stopped(scan) && !KeyWaiting()) {
    // Offset 1 is the lowest read after the first step.
    const std::int64_t below = std::min<std::int64_t>(scan.position, static_cast<std::int64_t>(readSize));
    readAll = ReadDown(scan, block, static_cast<std::size_t>(below));
    readSize = std::min(readSize * 2, block.size());
  }
  position = scan.position;
  callerNumber = readAll ? scan.callerNumber : ShortText();
  return readAll;
}
