#pragma once
// The bytes of a fuzzed file that cannot be read, chosen by the low two bits
// of a case's flags byte: 1 a range of length + 1 bytes from first, 2 every
// byte from first on, anything else none. A first below 0 counts as 0.

#include <cstdint>
#include <limits>

struct UnreadableRange {
  std::int64_t first = -1;  // -1: every byte can be read
  std::int64_t last = -1;
};

inline UnreadableRange ChooseUnreadable(std::uint8_t flags, std::int64_t first, std::int64_t length) {
  UnreadableRange range;
  if (first < 0) first = 0;
  switch (flags & 3) {
    case 1:
      range.first = first;
      range.last = first + length;
      break;
    case 2:
      range.first = first;
      range.last = std::numeric_limits<std::int64_t>::max();
      break;
    default:
      break;
  }
  return range;
}
