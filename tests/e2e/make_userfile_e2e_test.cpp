// The sample user-file tool's report of what it wrote: the count of records,
// in the singular for one, and their bytes; a line short of fields named on
// standard error and counted in the summary, its record still written.

#include <gtest/gtest.h>

#include <string>

#include "harness/pty_run.h"

namespace {

#ifdef TOLVA_MAKE_USERFILE

struct ReportCase {
  const char* filler;  // the --filler count, or nullptr for none
  const char* table;
  const char* report;  // up to " to USERFILE"
};

const char kUser[] = "Sam Q Sample | Burnaby, BC | Sammy | 5551234 | secret\n";

TEST(MakeUserfile, ReportsTheRecordsItWrote) {
  const std::string twoUsers = std::string(kUser) + "Jo Public | Here | Jo | 5550000 | pw\n";
  const ReportCase cases[] = {
      {nullptr, "# no users\n", "Wrote 0 records (0 bytes)"},
      {nullptr, kUser, "Wrote 1 record (240 bytes)"},
      {"1", "", "Wrote 1 record (240 bytes)"},
      {nullptr, twoUsers.c_str(), "Wrote 2 records (480 bytes)"},
      {"2", kUser, "Wrote 3 records (720 bytes)"},
  };
  for (const ReportCase& c : cases) {
    e2e::TempDir dir;
    dir.Write("users.txt", c.table);
    e2e::RunOptions options;
    options.argv = {TOLVA_MAKE_USERFILE};
    if (c.filler != nullptr) options.argv.insert(options.argv.end(), {"--filler", c.filler});
    options.argv.insert(options.argv.end(), {"users.txt", "user.bbs"});
    options.cwd = dir.Path();
    options.stdoutToFile = true;
    const e2e::RunResult result = e2e::RunInPty(options);
    EXPECT_EQ(result.exitCode, 0) << c.report;
    EXPECT_EQ(result.stdoutText, std::string(c.report) + " to user.bbs\n");
  }
}

struct ShortLineCase {
  const char* table;
  const char* errors;  // standard error, each line after "users.txt:"
  const char* report;  // up to " to USERFILE"
};

TEST(MakeUserfile, NamesALineShortOfFields) {
  const ShortLineCase cases[] = {
      // One "|" lost: the Phone is empty, and the caller would never be found.
      {"Sam Q Sample | Burnaby, BC | Sammy 5551234 | secret\n",
       "users.txt:1: 4 fields of 5; the missing ones are empty\n",
       "Wrote 1 record (240 bytes) to user.bbs, 1 line short of fields"},
      {"# users\nJo\nSam Q Sample | Burnaby, BC | Sammy | 5551234 | secret\nAl | There\n",
       "users.txt:2: 1 field of 5; the missing ones are empty\n"
       "users.txt:4: 2 fields of 5; the missing ones are empty\n",
       "Wrote 3 records (720 bytes) to user.bbs, 2 lines short of fields"},
      {kUser, "", "Wrote 1 record (240 bytes) to user.bbs"},
  };
  for (const ShortLineCase& c : cases) {
    e2e::TempDir dir;
    dir.Write("users.txt", c.table);
    e2e::RunOptions options;
    options.argv = {TOLVA_MAKE_USERFILE, "users.txt", "user.bbs"};
    options.cwd = dir.Path();
    options.stdoutToFile = true;
    options.stderrToFile = true;
    const e2e::RunResult result = e2e::RunInPty(options);
    EXPECT_EQ(result.exitCode, 0) << c.table;
    EXPECT_EQ(result.stderrText, c.errors);
    EXPECT_EQ(result.stdoutText, std::string(c.report) + "\n");
  }
  // The short line's record is written as before: the fields it has in
  // their places, the rest empty.
  e2e::TempDir dir;
  dir.Write("users.txt", "Jo | Here\n");
  e2e::RunOptions options;
  options.argv = {TOLVA_MAKE_USERFILE, "users.txt", "user.bbs"};
  options.cwd = dir.Path();
  options.stdoutToFile = true;
  options.stderrToFile = true;
  ASSERT_EQ(e2e::RunInPty(options).exitCode, 0);
  dir.Write("full.txt", "Jo | Here | | |\n");
  options.argv = {TOLVA_MAKE_USERFILE, "full.txt", "full.bbs"};
  ASSERT_EQ(e2e::RunInPty(options).exitCode, 0);
  EXPECT_EQ(dir.Read("user.bbs"), dir.Read("full.bbs"));
}

#else

TEST(MakeUserfile, ReportsTheRecordsItWrote) { GTEST_SKIP() << "the sample user-file tool is not built"; }
TEST(MakeUserfile, NamesALineShortOfFields) { GTEST_SKIP() << "the sample user-file tool is not built"; }

#endif

}  // namespace
