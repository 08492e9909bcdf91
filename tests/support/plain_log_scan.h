// The backward scan of the mailer log taken literally, one byte per step, as
// the reference the block-wise scan is held against (by the unit tests and the
// fuzz target): each byte but LF is put in front of the line being assembled,
// and at each CR the line is stored, upper-cased, and searched for the marker.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "callerid/caller_number.h"
#include "text/short_text.h"
#include "text/upper_text.h"

namespace tolva_test {

// Puts one byte in front of text; a text of 255 characters loses its last one.
inline void PutInFront(ShortText& text, unsigned char byte) {
  ShortText joined;
  joined.Append(byte);
  text = joined + text;
}

struct LogScanOutcome {
  bool readAll = true;
  std::string callerNumber;
  std::int64_t position = 0;
};

// The scan from offset log.size() - 2 down, over the log's bytes; the bytes
// from unreadableFirst to unreadableLast cannot be read (none when
// unreadableFirst is negative).
inline LogScanOutcome PlainScan(std::string_view log, std::string_view modemString, std::int64_t unreadableFirst,
                                std::int64_t unreadableLast) {
  const ShortText marker(modemString);
  const auto size = static_cast<std::int64_t>(log.size());
  std::int64_t scanPosition = size - 2;
  ShortText lineBuffer;
  int lineIndex = 1;
  ShortText callerNumber;
  while (true) {
    const bool readable = scanPosition >= 0 && scanPosition < size &&
                          !(unreadableFirst >= 0 && scanPosition >= unreadableFirst && scanPosition <= unreadableLast);
    const unsigned char byte = readable ? static_cast<unsigned char>(log[static_cast<std::size_t>(scanPosition)]) : 0;
    if (byte != '\n') PutInFront(lineBuffer, byte);
    callerNumber.Clear();
    if (byte == '\r') {
      const ShortText stored = UpperText(lineBuffer);
      lineBuffer.Clear();
      const int matchPosition = Position(marker, stored);
      if (matchPosition > 0) callerNumber = CallerNumberFromLine(stored, matchPosition, marker.Length());
      ++lineIndex;
    }
    --scanPosition;
    if (!readable) return {false, "", scanPosition};
    if (!(scanPosition >= 1 && lineIndex <= 20 && callerNumber.Empty())) break;
  }
  return {true, std::string(callerNumber.View()), scanPosition};
}

}  // namespace tolva_test
