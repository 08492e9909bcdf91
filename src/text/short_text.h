#pragma once
// ShortText: a text of 0 to 255 bytes that carries its own length. Every byte
// value, NUL included, is an ordinary character. Characters are numbered from 1.
// Results longer than 255 characters keep their first 255, without a message.

#include <cstdint>
#include <string_view>

class ShortText {
 public:
  static constexpr int kMaxLength = 255;

  constexpr ShortText() = default;
  // Cut to the first 255 bytes.
  ShortText(const char* text);        // NOLINT(google-explicit-constructor): literals read naturally
  ShortText(std::string_view bytes);  // NOLINT(google-explicit-constructor)
  ShortText(const void* bytes, std::size_t count);

  int Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  // The character at position (1 to Length()).
  unsigned char At(int position) const { return bytes_[position - 1]; }
  const char* Data() const { return reinterpret_cast<const char*>(bytes_); }
  std::string_view View() const { return {Data(), length_}; }

  void Clear() { length_ = 0; }
  // Appends what fits of the bytes.
  void Append(std::string_view bytes);
  void Append(unsigned char byte);
  // Removes count characters from start on; a count of 0 or less or a start
  // beyond the length changes nothing; a start below 1 counts as 1.
  void Delete(int start, int count);
  // The characters in front of position, then piece, then the rest, cut to 255.
  // A position below 1 counts as 1; beyond the length + 1 appends the piece.
  void Insert(const ShortText& piece, int position);

  friend bool operator==(const ShortText& a, const ShortText& b) { return a.View() == b.View(); }

 private:
  std::uint8_t length_ = 0;
  unsigned char bytes_[kMaxLength] = {};
};

// The first 255 characters of the joined text.
ShortText operator+(const ShortText& a, const ShortText& b);

// Position of the leftmost occurrence of pattern in text, from 1; 0 when it does
// not occur, when the pattern is longer than the text, and when it is empty.
int Position(const ShortText& pattern, const ShortText& text);

// The characters from start on, at most count of them; a start below 1 counts
// as 1, a start beyond the length gives an empty text.
ShortText Copy(const ShortText& text, int start, int count);

// The value in decimal digits, "-" in front of a negative value.
ShortText NumberText(std::int64_t value);
