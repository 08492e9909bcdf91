/*
 * Checks the reduction of a phone number to its digits, without the local area code in front.
 * NormalizePhone changes the text in place, so each case compares the same object afterwards; the
 * area code is also run through it against itself.
 */
#include "phone/normalize_phone.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PhoneCase {
  const char* areaCode;
  std::string text;
  std::string normalised;
};

TEST(NormalizePhone, KeepsTheDigitsAndDropsTheLocalAreaCode) {
  const PhoneCase cases[] = {
      {"604", "(604)555-0123", "5550123"},
      {"604", "604 555 0123", "5550123"},
      {"604", "555-0123", "5550123"},
      {"604", "1-604-555-0123", "16045550123"},
      {"555", "555-1234", "1234"},  // a local number beginning with the area code loses it
      {"555", "(555)555-1234", "5551234"},
      {"604", "604", "604"},  // exactly as long as the area code: kept
      {"604", "60", "60"},
      {"604", "6041", "1"},
      {"604", "unavailable.", ""},
      {"604", "UNAVAILABLE.", ""},
      {"604", "", ""},
      {"604",
       std::string("5\0"
                   "5\t5 a-b(1)",
                   12),
       "5551"},
      {"", "(604)555", "604555"},  // no area code: the digits alone
  };
  for (const PhoneCase& c : cases) {
    ShortText text(c.text);
    NormalizePhone(text, c.areaCode);
    EXPECT_EQ(text.View(), c.normalised) << c.areaCode << " / " << c.text;
  }
}

TEST(NormalizePhone, OnTheAreaCodeItselfKeepsItsDigits) {
  const PhoneCase cases[] = {
      {"(604)", "", "604"},
      {"6-0-4", "", "604"},
      {"N/A", "", ""},
  };
  for (const PhoneCase& c : cases) {
    ShortText areaCode(c.areaCode);
    // Both arguments are the same object, so the text changes while it also serves as the area
    // code; its digits must survive that.
    NormalizePhone(areaCode, areaCode);
    EXPECT_EQ(areaCode.View(), c.normalised) << c.areaCode;
  }
}

}  // namespace
