// The user record's layout in literal offsets, as the BBS writes it: the one
// place besides src/files/user_record_layout.h that states them, so that a
// wrong offset or length there, which every fixture would share, is caught.

#include <gtest/gtest.h>

#include <string>

#include "../e2e/harness/user_record.h"
#include "autologin/user_record_fields.h"
#include "autologin_test_support.h"

namespace {

// Each field filled to its length with its own byte; 0xEE elsewhere.
std::string FullRecord() {
  std::string record(240, '\xEE');
  record.replace(0, 31, std::string(31, 'N'));
  record.replace(36, 25, std::string(25, 'L'));
  record.replace(72, 21, std::string(21, 'A'));
  record.replace(93, 15, std::string(15, '5'));
  record.replace(112, 16, std::string(16, 'P'));
  return record;
}

TEST(UserRecordLayout, TheLookupReadsEachFieldWhereItStands) {
  const std::string record = FullRecord();
  const MatchedUser fields = TakeUserFields(reinterpret_cast<const unsigned char*>(record.data()));
  EXPECT_EQ(fields.Name.View(), std::string(31, 'N'));
  EXPECT_EQ(fields.Location.View(), std::string(25, 'L'));
  EXPECT_EQ(fields.Alias.View(), std::string(21, 'A'));
  EXPECT_EQ(fields.Phone.View(), std::string(15, '5'));
  EXPECT_EQ(fields.Password.View(), std::string(16, 'P'));
}

TEST(UserRecordLayout, TheFixturesPutEachFieldWhereItStands) {
  EXPECT_EQ(autologin_test::UserRecord({std::string(31, 'N'), std::string(25, 'L'), std::string(21, 'A'),
                                        std::string(15, '5'), std::string(16, 'P')}),
            FullRecord());

  std::string record(240, '\0');
  record.replace(0, 3, "Sam");
  record.replace(36, 8, "Burnaby,");
  record.replace(72, 5, "Sammy");
  record.replace(93, 7, "5551234");
  record.replace(112, 3, "!pw");
  EXPECT_EQ(e2e::UserRecord("Sam", "5551234", "!pw"), record);
}

}  // namespace
