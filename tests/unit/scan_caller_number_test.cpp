/*
 * Checks how a caller's number is cut out of a matched log line and then formatted by its length,
 * first the formatting alone and then both steps together.
 */
#include <gtest/gtest.h>

#include <string>

#include "callerid/caller_number.h"

namespace {

TEST(FormatCallerNumberTest, GoesByTheLengthAlone) {
  const struct {
    std::string number, formatted;
  } cases[] = {
      {"", "unavailable."},
      {"A", "unavailable."},
      {"AB", "unavailable."},
      {"ABC", "ABC"},
      {"ABCDEF", "ABCDEF"},
      {"ABCDEFG", "ABC-DEFG"},
      {"5551234", "555-1234"},
      {"ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGHI", "ABCDEFGHI"},
      {"ABCDEFGHIJ", "(ABC)DEF-GHIJ"},
      {"2125551234", "(212)555-1234"},
      {"ABCDEFGHIJK", "ABCDEFGHIJK"},
      {"5551234 ", "5551234 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatCallerNumber(ShortText(c.number)).View(), c.formatted) << '"' << c.number << '"';
  }
}

TEST(CallerNumberFromLineTest, CutsTheMarkerTheCharacterAfterItAndLeadingSpaces) {
  const std::string longLine = "\r" + std::string(248, 'X') + "NMBR =";  // 255 characters, the marker at 250
  // Positions count from 1 and include the leading CR. With the marker at 11 and length 6 the cut
  // takes 10 + 6 + 1 = 17 characters; length 7 takes 18, which costs the first digit and leaves
  // six, too few to be formatted.
  const struct {
    std::string line;
    int matchPosition, markerLength;
    std::string number;
  } cases[] = {
      {"\r12:00:06 NMBR = 5551234", 11, 6, "555-1234"},
      {"\r12:00:06 NMBR = 5551234", 11, 7, "551234"},
      {"\rNMBR =  \t 5551234  ", 2, 6, "\t 5551234  "},
      {"\rNMBR =", 2, 6, "unavailable."},
      {longLine, 250, 6, "unavailable."},  // a cut of 256 characters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallerNumberFromLine(ShortText(c.line), c.matchPosition, c.markerLength).View(), c.number) << c.line;
  }
}

}  // namespace
