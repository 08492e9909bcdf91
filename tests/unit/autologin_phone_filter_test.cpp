// The search's cheap test of a record's Phone field: it may rule a record out
// only when the field's digits, up to its first NUL, cannot normalise to the
// number; and the scan over a chunk stops at the first record it lets through.

#include <gtest/gtest.h>

#include <string>

#include "autologin/user_record_fields.h"
#include "autologin_test_support.h"

namespace autologin_test {
namespace {

using namespace std::string_literals;

TEST(PhoneFilter, RulesOutOnlyWhatCannotMatch) {
  const struct {
    const char* title;
    std::string phone;  // the 15-byte field, NUL-padded
    std::string number;
    bool mayMatch;
  } cases[] = {
      {"the same digits", "5551234", "5551234", true},
      {"digits among other bytes", "(604) 555-1234", "5551234", true},
      {"a longer number ending in it", "16045551234", "5551234", true},
      {"one digit off at the end", "555-1235", "5551234", false},
      {"one digit off at the front", "455-1234", "5551234", false},
      {"fewer digits than the number", "51234", "5551234", false},
      {"digits after the NUL do not count",
       "555\0"
       "1234"s,
       "5551234", false},
      {"a NUL first",
       "\0"
       "5551234"s,
       "5551234", false},
      {"a NUL in the eighth byte",
       "1234567\0"
       "8"s,
       "1234567", true},
      {"a NUL in the ninth byte",
       "12345678\0"
       "9"s,
       "2345678", true},
      {"a NUL in the last byte", "12345678901234\0"s, "901234", true},
      {"fifteen digits, no NUL", "123456789012345", "9012345", true},
      {"fifteen digits, no NUL, last one off", "123456789012345", "9012346", false},
      {"trailing spaces and a letter", "5551234 x  ", "5551234", true},
      {"no digits", "none", "1", false},
      {"an empty number", "anything", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string record = UserRecord({"Sam", "", "", c.phone, ""});
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    EXPECT_EQ(PhoneMayMatch(bytes, ShortText(c.number)), c.mayMatch);
  }
}

TEST(PhoneFilter, ScanStopsAtTheFirstRecordLetThrough) {
  const std::string records =
      UserFile({{"A", "", "", "555-0000", ""}, {"B", "", "", "555-1234", ""}, {"C", "", "", "5551234", ""}});
  const auto* first = reinterpret_cast<const unsigned char*>(records.data());
  const auto* end = first + records.size();

  EXPECT_EQ(FirstPossibleMatch(first, end, ShortText("5551234")), first + 240);
  EXPECT_EQ(FirstPossibleMatch(first + 480, end, ShortText("5551234")), first + 480);
  EXPECT_EQ(FirstPossibleMatch(first, end, ShortText("9")), nullptr);
  EXPECT_EQ(FirstPossibleMatch(end, end, ShortText("5551234")), nullptr);
}

}  // namespace
}  // namespace autologin_test
