/*
 * Tests the bounded text type and the functions built on it: texts hold at most 255 bytes,
 * positions count from 1, and a NUL is a character like any other. Most tests run a table of cases
 * through one operation and compare the result as a std::string, so that every byte counts.
 * Out-of-range positions and counts are expected to be clamped or to have no effect, never to
 * fail.
 */
#include "text/short_text.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/plain_log_scan.h"
#include "text/upper_text.h"

namespace {

std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

std::string S(const ShortText& text) { return std::string(text.View()); }

TEST(ShortText, KeepsTheFirst255BytesAndTreatsNulAsACharacter) {
  EXPECT_EQ(ShortText(Repeat('x', 300)).Length(), 255);
  // The explicit length is needed because a plain literal would end at the NUL.
  const ShortText withNul(std::string("a\0b", 3));
  EXPECT_EQ(withNul.Length(), 3);
  EXPECT_EQ(withNul.At(2), 0);
  EXPECT_EQ(withNul.At(3), 'b');
}

TEST(ShortText, ConcatenationKeepsTheFirst255Characters) {
  const ShortText full(Repeat('a', 255));
  EXPECT_EQ(S(ShortText("ab") + ShortText("cd")), "abcd");
  EXPECT_EQ(S(full + ShortText("z")), Repeat('a', 255));
  // One character in front of a full text drops that text's last character.
  const ShortText joined = ShortText("z") + ShortText(Repeat('a', 254) + "b");
  EXPECT_EQ(S(joined), "z" + Repeat('a', 254));
  ShortText prepended(Repeat('a', 254) + "b");
  // The plain log scan assembles its lines with this helper, so it must drop the same last
  // character as the concatenation does; otherwise the reference for long lines would be wrong.
  tolva_test::PutInFront(prepended, 'z');
  EXPECT_EQ(S(prepended), S(joined));
}

struct PositionCase {
  std::string pattern, text;
  int expected;
};

// The result 0 means not found, which is free for that use because the first character is position
// 1. An empty pattern also gives 0, unlike std::string::find, which would find it at the start.
TEST(ShortText, PositionOfTheLeftmostOccurrence) {
  const PositionCase cases[] = {
      {"b", "abcb", 2},     {"abcb", "abcb", 1}, {"x", "abcb", 0},
      {"abcbc", "abcb", 0},  // pattern longer than the text
      {"", "abcb", 0},       // empty pattern
      {"", "", 0},          {"a", "", 0},        {std::string("\0", 1), std::string("a\0", 2), 2},
  };
  for (const PositionCase& c : cases) {
    EXPECT_EQ(Position(ShortText(c.pattern), ShortText(c.text)), c.expected) << c.pattern << " in " << c.text;
  }
}

struct SliceCase {
  int start, count;
  std::string expected;
};

// A start below 1 is moved to 1 without shortening the count: 0 with count 2 still gives two
// characters, "ab".
TEST(ShortText, CopyOfASlice) {
  const SliceCase cases[] = {
      {2, 2, "bc"},  {1, 5, "abcde"}, {0, 2, "ab"}, {-3, 1, "a"},  // start below 1 counts as 1
      {4, 10, "de"},                                               // count beyond the end stops there
      {6, 1, ""},    {5, 1, "e"},     {2, 0, ""},   {2, -1, ""},
  };
  for (const SliceCase& c : cases) {
    EXPECT_EQ(S(Copy(ShortText("abcde"), c.start, c.count)), c.expected) << c.start << "," << c.count;
  }
}

TEST(ShortText, Deletion) {
  const SliceCase cases[] = {
      {2, 2, "ade"},   {1, 5, ""},       {0, 1, "bcde"},  // start below 1 counts as 1
      {4, 100, "abc"},                                    // count beyond the end removes the rest
      {2, 0, "abcde"}, {2, -4, "abcde"}, {6, 1, "abcde"}, {1, 256, ""},
  };
  for (const SliceCase& c : cases) {
    ShortText text("abcde");
    text.Delete(c.start, c.count);
    EXPECT_EQ(S(text), c.expected) << c.start << "," << c.count;
  }
}

struct InsertCase {
  std::string piece;
  int position;
  std::string expected;
};

TEST(ShortText, Insertion) {
  const InsertCase cases[] = {
      {"XY", 1, "XYabc"}, {"XY", 2, "aXYbc"},  {"XY", 4, "abcXY"}, {"XY", 9, "abcXY"},  // beyond the length + 1 appends
      {"XY", 0, "XYabc"}, {"XY", -5, "XYabc"}, {"", 2, "abc"},
  };
  for (const InsertCase& c : cases) {
    ShortText text("abc");
    text.Insert(ShortText(c.piece), c.position);
    EXPECT_EQ(S(text), c.expected) << c.piece << " at " << c.position;
  }
  ShortText long_text(Repeat('a', 250));
  // 250 + 10 characters are five too many. One "a", the ten digits and 244 more "a" make 255, so
  // the loss falls on the end of the text and not on the inserted piece.
  long_text.Insert(ShortText("0123456789"), 2);
  EXPECT_EQ(S(long_text), "a0123456789" + Repeat('a', 244));
}

TEST(ShortText, EqualityIsExact) {
  EXPECT_EQ(ShortText("abc"), ShortText("abc"));
  EXPECT_FALSE(ShortText("abc") == ShortText("ABC"));
  EXPECT_FALSE(ShortText("abc") == ShortText("abc "));
  EXPECT_FALSE(ShortText(std::string("abc\0", 4)) == ShortText("abc"));
}

TEST(ShortText, NumberText) {
  EXPECT_EQ(S(NumberText(0)), "0");
  EXPECT_EQ(S(NumberText(-3)), "-3");
  // This is 2 to the power of 32, one more than 32 bits can hold. The smallest 64-bit value below
  // has no positive counterpart, so simply negating it would overflow.
  EXPECT_EQ(S(NumberText(4294967296LL)), "4294967296");
  EXPECT_EQ(S(NumberText(INT64_MIN)), "-9223372036854775808");
}

TEST(UpperText, UpperCasesAsciiLettersOnly) {
  // The backquote and the brace are the neighbours of a and z in ASCII and catch a range that is
  // one too wide; the bytes above 127 must stay. The length of 15 includes the literal's closing
  // NUL.
  const std::string input = std::string("abz AZ {`}\x81\xe4\0q", 15);
  const std::string expected = std::string("ABZ AZ {`}\x81\xe4\0Q", 15);
  EXPECT_EQ(S(UpperText(ShortText(input))), expected);
}

}  // namespace
