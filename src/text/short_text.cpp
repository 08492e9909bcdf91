/*
 * Keeps a text in a fixed array with a one-byte length, so each operation cuts its result to 255
 * bytes. The constructors and both joining operations go through Append, which does the cutting.
 * Positions count from 1 for callers and from 0 in the array, hence the shifts by one.
 */
#include "text/short_text.h"

#include <algorithm>
#include <cstring>

ShortText::ShortText(const char* text) : ShortText(std::string_view(text)) {}

ShortText::ShortText(std::string_view bytes) { Append(bytes); }

ShortText::ShortText(const void* bytes, std::size_t count)
    : ShortText(std::string_view(static_cast<const char*>(bytes), count)) {}

void ShortText::Append(std::string_view bytes) {
  const std::size_t room = static_cast<std::size_t>(kMaxLength - length_);
  const std::size_t taken = std::min(room, bytes.size());
  std::memcpy(bytes_ + length_, bytes.data(), taken);
  length_ = static_cast<std::uint8_t>(length_ + taken);
}

void ShortText::Append(unsigned char byte) {
  if (length_ < kMaxLength) bytes_[length_++] = byte;
}

// With "abcdef", start 2 and count 3, removed is 3 and tail is 2: "ef" moves to index 1 and leaves
// "aef".
void ShortText::Delete(int start, int count) {
  if (start < 1) start = 1;
  if (count <= 0 || start > length_) return;
  const int removed = std::min(count, length_ - start + 1);
  const int tail = length_ - (start - 1) - removed;
  std::memmove(bytes_ + start - 1, bytes_ + start - 1 + removed, static_cast<std::size_t>(tail));
  length_ = static_cast<std::uint8_t>(length_ - removed);
}

void ShortText::Insert(const ShortText& piece, int position) {
  if (position < 1) position = 1;
  if (position > length_ + 1) position = length_ + 1;
  // Built apart from this text, which therefore stays whole until the end, even when piece is the
  // same object.
  ShortText joined = Copy(*this, 1, position - 1);
  joined.Append(piece.View());
  joined.Append(View().substr(static_cast<std::size_t>(position - 1)));
  *this = joined;
}

ShortText operator+(const ShortText& a, const ShortText& b) {
  ShortText joined = a;
  joined.Append(b.View());
  return joined;
}

int Position(const ShortText& pattern, const ShortText& text) {
  // An empty pattern is turned away here because find would report it at index 0, giving 1.
  if (pattern.Empty() || pattern.Length() > text.Length()) return 0;
  const std::size_t found = text.View().find(pattern.View());
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

ShortText Copy(const ShortText& text, int start, int count) {
  if (start < 1) start = 1;
  if (start > text.Length() || count <= 0) return {};
  // Limiting count to what remains avoids adding start and count, which could overflow.
  const int taken = std::min(count, text.Length() - start + 1);
  return ShortText(text.View().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(taken)));
}

ShortText NumberText(std::int64_t value) {
  // Filled from the end backwards; the longest value, -9223372036854775808, takes 20 characters.
  char digits[24];
  int at = sizeof digits;
  // Work on the magnitude as unsigned so the most negative value stays exact.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // The body runs once even for 0, which gives "0".
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = '-';
  return ShortText(digits + at, sizeof digits - static_cast<std::size_t>(at));
}
