// The user file lookup: which record matches the caller's number, what is
// taken from it, what is shown, and how the lookup fails.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../support/unreadable_bytes.h"
#include "autologin/find_caller.h"
#include "autologin_test_support.h"
#include "program/context.h"

namespace autologin_test {
namespace {

using namespace std::string_literals;

constexpr int kNoMatch = -1;

// What a lookup leaves behind; {} stands for no match, with the fields empty and nothing on the
// console.
struct Expected {
  // The fields end in different ways. Spaces before a NUL stay in the name, so "Sam Q  " becomes
  // "Sam;Q;;", but are dropped from the password. A name filled up with spaces to its 31 bytes
  // loses them. A tab is no space: it stays, and the console shows it as U+25CB. Location is the
  // whole 25 bytes, with whatever follows its first NUL.
  std::string name, location, alias, phone, password;  // MatchedUser after the lookup
  std::string console;
};

struct LookupCase {
  const char* title;
  const char* areaCode;
  std::string callerNumber;
  std::vector<UserFields> records;
  std::string tail;  // bytes after the whole records
  // Bytes first to last fail to read (none when first is negative).
  struct {
    // Offsets count from the start of the file; record n, counted from 0, starts at 240 * n.
    std::int64_t first, last;
  } failingBytes = {-1, -1};
  int match = kNoMatch;  // which record's fields are expected
  Expected expected;
  // Checked without a match too: the number is cut down to its digits and loses its area code
  // either way.
  std::string numberAfter;  // CallerNumber after the lookup
};

const std::string kPadding = "\xEE\xEE\xEE";

// Sam's and Other's fields differ throughout, so one taken from the wrong record shows at once.
UserFields Sam(const std::string& phone) { return {"Sam Q Sample", "Vancouver, BC", "Sammy", phone, "!secret"}; }
UserFields Other(const std::string& phone) { return {"Olga Other", "Kelowna", "Olga", phone, "pw"}; }

// The console text for a match, each line ended by CR LF. The password is replaced by a fixed
// text, even where MatchedUser holds one.
std::string Lines(const std::string& name, const std::string& location, const std::string& alias,
                  const std::string& phone) {
  return "Name: " + name + "\r\nLocation: " + location + "\r\nAlias: " + alias + "\r\nPhone: " + phone +
         "\r\nPassword: <not displayed>\r\n";
}

// Sam's record matched; Location is its 25 bytes, shown with a space per NUL.
Expected SamFound(const std::string& phone) {
  // phone is the number as the lookup leaves it, such as 5550123, not as the record spells it. The
  // 13 characters of the location and 12 NULs make up its 25 bytes.
  return {"Sam;Q;Sample", "Vancouver, BC" + std::string(12, '\0'),
          "Sammy",        phone,
          "!secret",      Lines("Sam Q Sample", "Vancouver, BC" + std::string(12, ' '), "Sammy", phone)};
}

// Fills the Name field to its last byte, so the field's length alone ends it.
const std::string kName31 = "Bartholomew Quincy Worthington-";  // 31 bytes, no NUL

// Both numbers are reduced to digits, then an area code in front is dropped once, unless nothing
// would remain. With 604, (604)555-0123 becomes 5550123, while 1-604-555-0123 starts with 1 and
// keeps its 11 digits. With 555, the caller's 555-1234 becomes 1234 but the record's (555)555-1234
// becomes 5551234, so they differ. A failing read ends the search: bytes 530 to 540 lie in the
// third record (480 to 719), so Sam in the fourth is not reached. An empty number matches nothing,
// not even an empty phone.
const LookupCase kCases[] = {
    {"AreaCodeDroppedFromBothSides",
     "604",
     "(604)555-0123",
     {Other("555-0199"), Sam("555-0123")},
     "",
     {-1, -1},
     1,
     SamFound("5550123"),
     "5550123"},
    {"PhoneWithAreaCodeAndSpaces",
     "604",
     "(604)555-0123",
     {Sam("604 555 0123")},
     "",
     {-1, -1},
     0,
     SamFound("5550123"),
     "5550123"},
    {"PhoneWithAreaCodeInBrackets",
     "604",
     "(604)555-0123",
     {Sam("(604)5550123")},
     "",
     {-1, -1},
     0,
     SamFound("5550123"),
     "5550123"},
    {"LongDistancePrefixIsAnotherNumber",
     "604",
     "(604)555-0123",
     {Sam("1-604-555-0123")},
     "",
     {-1, -1},
     kNoMatch,
     {},
     "5550123"},
    {"LocalNumberStartingLikeAreaCode",
     "555",
     "555-1234",
     {Sam("555-1234")},
     "",
     {-1, -1},
     0,
     SamFound("1234"),
     "1234"},
    {"AreaCodeBeforeSuchNumberDiffers", "555", "555-1234", {Sam("(555)555-1234")}, "", {-1, -1}, kNoMatch, {}, "1234"},
    {"PhoneOfAreaCodeAloneKeepsIt", "604", "604", {Other("6040"), Sam("604")}, "", {-1, -1}, 1, SamFound("604"), "604"},
    {"FirstOfTwoSameNumbersWins",
     "604",
     "555-0123",
     {Sam("555-0123"), Other("555-0123")},
     "",
     {-1, -1},
     0,
     SamFound("5550123"),
     "5550123"},
    {"OnlyPhoneTakesPart",
     "604",
     "555-0123",
     {{"555-0123", "555-0123", "555-0123", "", "555-0123"}},
     "",
     {-1, -1},
     kNoMatch,
     {},
     "5550123"},
    {"NameWithTwoSpacesBeforeNul",
     "604",
     "555-0123",
     {{"Sam Q  ", "Home", "", "555-0123", ""}},
     "",
     {-1, -1},
     0,
     {"Sam;Q;;", "Home" + std::string(21, '\0'), "", "5550123", "",
      Lines("Sam Q  ", "Home" + std::string(21, ' '), "", "5550123")},
     "5550123"},
    {"NameOf31BytesWithoutNul",
     "604",
     "555-0123",
     {{kName31, "Home", "", "555-0123", ""}},
     "",
     {-1, -1},
     0,
     {"Bartholomew;Quincy;Worthington-", "Home" + std::string(21, '\0'), "", "5550123", "",
      Lines(kName31, "Home" + std::string(21, ' '), "", "5550123")},
     "5550123"},
    {"NameFilledWithSpacesLosesThem",
     "604",
     "555-0123",
     {{"Ann Lee" + std::string(24, ' '), "Home", "", "5550123", ""}},
     "",
     {-1, -1},
     0,
     {"Ann;Lee", "Home" + std::string(21, '\0'), "", "5550123", "",
      Lines("Ann Lee", "Home" + std::string(21, ' '), "", "5550123")},
     "5550123"},
    {"TabAtTheEndIsNoSpace",
     "604",
     "555-0123",
     {{"Ann Lee\t" + std::string(23, ' '), "Home", "", "5550123", ""}},
     "",
     {-1, -1},
     0,
     {"Ann;Lee\t", "Home" + std::string(21, '\0'), "", "5550123", "",
      Lines("Ann Lee\u25CB", "Home" + std::string(21, ' '), "", "5550123")},
     "5550123"},
    {"PasswordPaddedWithSpacesBeforeNul",
     "604",
     "555-0123",
     {{"Ann", "Home", "", "555-0123", "!pass word   "}},
     "",
     {-1, -1},
     0,
     {"Ann", "Home" + std::string(21, '\0'), "", "5550123", "!pass word",
      Lines("Ann", "Home" + std::string(21, ' '), "", "5550123")},
     "5550123"},
    {"PasswordOf16BytesWithoutNul",
     "604",
     "555-0123",
     {{"Ann", "Home", "", "555-0123", "Sixteen bytes   "}},
     "",
     {-1, -1},
     0,
     {"Ann", "Home" + std::string(21, '\0'), "", "5550123", "Sixteen bytes",
      Lines("Ann", "Home" + std::string(21, ' '), "", "5550123")},
     "5550123"},
    {"LocationShownWithWhatFollowsItsNul",
     "604",
     "555-0123",
     {{"Ann", "Kelowna\0old text"s, "Annie", "555-0123", ""}},
     "",
     {-1, -1},
     0,
     {"Ann", "Kelowna\0old text"s + std::string(9, '\0'), "Annie", "5550123", "",
      Lines("Ann", "Kelowna old text" + std::string(9, ' '), "Annie", "5550123")},
     "5550123"},
    {"FragmentAfterTwoRecordsNeverExamined",
     "604",
     "555-0123",
     {Other("555-0199"), Other("555-0198")},
     UserRecord(Sam("5550123")).substr(0, 100),
     {-1, -1},
     kNoMatch,
     {},
     "5550123"},
    {"FailingReadEndsTheSearch",
     "604",
     "555-0123",
     {Other("555-0199"), Other("555-0198"), Other("555-0197"), Sam("555-0123")},
     "",
     {240 * 2 + 50, 240 * 2 + 60},
     kNoMatch,
     {},
     "5550123"},
    {"RecordBeforeFailingReadStillFound",
     "604",
     "555-0123",
     {Sam("555-0123"), Other("555-0198")},
     "",
     {240 + 10, 240 + 20},
     0,
     SamFound("5550123"),
     "5550123"},
    {"EmptyUserFile", "604", "555-0123", {}, "", {-1, -1}, kNoMatch, {}, "5550123"},
    {"NoCallerNumberReadsNoRecord", "604", "", {Sam(""), Sam("none")}, "", {-1, -1}, kNoMatch, {}, ""},
    {"CapitalUnavailableIsNoDigits", "604", "UNAVAILABLE.", {Sam("unavailable.")}, "", {-1, -1}, kNoMatch, {}, ""},
};

// Test names and messages show the case by its title.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.title; }

class Lookup : public PhaseTest, public ::testing::WithParamInterface<LookupCase> {};

// Each case writes its own user file, runs the lookup once and compares the matched user, the
// console and CallerNumber. The strings are compared by length as well, so the NULs at the end of
// Location count.
TEST_P(Lookup, MatchesFieldsAndConsole) {
  const LookupCase& c = GetParam();
  WriteFile("user.bbs", UserFile(c.records) + c.tail);
  program.settings.AreaCode = c.areaCode;
  program.settings.UserFile = ShortText(Path("user.bbs"));
  program.CallerNumber = ShortText(c.callerNumber);
  // The range is global to the process and outlasts a test, so it is set for each case before the
  // lookup; {-1, -1} clears what an earlier case left.
  FailRecordReadsForTest(c.failingBytes.first, c.failingBytes.last);

  FindCaller();

  const MatchedUser& user = program.matchedUser;
  EXPECT_EQ(user.Name.View(), c.expected.name);
  EXPECT_EQ(user.Location.View(), c.expected.location);
  EXPECT_EQ(user.Alias.View(), c.expected.alias);
  EXPECT_EQ(user.Phone.View(), c.expected.phone);
  EXPECT_EQ(user.Password.View(), c.expected.password);
  EXPECT_EQ(ConsoleText(), c.expected.console);
  EXPECT_EQ(program.CallerNumber.View(), c.numberAfter);
}

INSTANTIATE_TEST_SUITE_P(UserFile, Lookup, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.title); });

using LookupWithoutFile = PhaseTest;

// The exact text "unavailable." ends the lookup before the user file is opened: its directory does
// not exist, and yet the run goes on and the text is kept. In capitals it is taken for a number
// without digits instead, as the table above and the test below show.
TEST_F(LookupWithoutFile, UnavailableTouchesNoFile) {
  program.settings.AreaCode = "604";
  program.settings.UserFile = ShortText(Path("missing/user.bbs"));
  program.CallerNumber = "unavailable.";
  // Stands for an earlier match, which must be cleared even when nothing is looked up.
  program.matchedUser.Name = "left over";

  FindCaller();

  EXPECT_TRUE(program.matchedUser.Name.Empty());
  EXPECT_EQ(program.CallerNumber.View(), "unavailable.");
  EXPECT_EQ(ConsoleText(), "");
}

// The file is opened even for a number without digits, which could match no record, so
// "UNAVAILABLE." and an empty number end the run here as well. A directory in the file's place is
// refused with the same message.
TEST_F(LookupWithoutFile, UnopenableUserFileEndsTheRun) {
  struct Case {
    const char* name;
    std::string callerNumber;
  };
  const Case cases[] = {
      {"missing.bbs", "555-0123"},
      {"missing.bbs", "UNAVAILABLE."},
      {"missing.bbs", ""},
      {"a-directory", "555-0123"},
  };
  std::filesystem::create_directory(Path("a-directory"));
  for (const Case& c : cases) {
    // The brackets make a std::string first; c.name + " with " would add two pointers, which does
    // not compile.
    SCOPED_TRACE(c.name + (" with " + c.callerNumber));
    EmptyConsole();
    const std::string userFile = Path(c.name);
    program.settings.AreaCode = "604";
    program.settings.UserFile = ShortText(userFile);
    program.CallerNumber = ShortText(c.callerNumber);

    // FindCaller ends its process here, so it runs in a child, and the parent then reads the
    // console text the child left.
    EXPECT_EXIT(FindCaller(), ::testing::ExitedWithCode(3), "");

    EXPECT_EQ(ConsoleText(), "\aCannot open " + userFile + " for input!\r\n");
  }
}

}  // namespace
}  // namespace autologin_test
