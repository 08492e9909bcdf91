// The sample user-file tool's report of what it wrote: the count of records,
// in the singular for one, and their bytes.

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

#else

TEST(MakeUserfile, ReportsTheRecordsItWrote) { GTEST_SKIP() << "the sample user-file tool is not built"; }

#endif

}  // namespace
