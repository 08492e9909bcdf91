// SettingLineKeyword: the keyword a configuration line carries, as the reader
// takes it (case-blind, after leading spaces, a space after a text value's
// keyword; DISABLE_AUTOLOGIN anywhere in the line), or none.

#include <gtest/gtest.h>

#include <string>

#include "config/setting_line.h"

namespace {

struct Case {
  const char* line;
  const char* keyword;  // "" for none
};

const Case kCases[] = {
    {"LOGFILE /var/log/mailer.log", "LOGFILE"},
    {"   modemstring NMBR =", "MODEMSTRING"},
    {"AreaCode 604", "AREACODE"},
    {"BATCH login.bat", "BATCH"},
    {"LOGFILE", ""},        // no space after the keyword
    {"LOGFILE\t/log", ""},  // a TAB is no space
    {"LOGFLIE /log", ""},   // misspelt
    {"OUTPUTS x", ""},
    {"allowpassword yes", "ALLOWPASSWORD"},
    {"ALLOWPASSWORD maybe", "ALLOWPASSWORD"},  // the keyword, whose value the reader refuses
    {"set DISABLE_AUTOLOGIN YES", "DISABLE_AUTOLOGIN"},
    {"", ""},
};

TEST(SettingLineKeyword, FindsTheKeywordTheReaderTakes) {
  for (const Case& c : kCases) {
    EXPECT_EQ(std::string(SettingLineKeyword(c.line).View()), c.keyword) << c.line;
  }
}

}  // namespace
