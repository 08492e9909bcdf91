// A whole run of the demo BBS in examples/bbs, its user file made by the
// sample tool from the readable table, as scripts/demo runs it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/pty_run.h"
#include "support/tolva_run.h"

namespace {

#if defined(TOLVA_MAKE_USERFILE) && defined(TOLVA_EXAMPLE_BBS)

TEST(DemoBbs, ShowsTheCallerAndWritesBothFiles) {
  e2e::TempDir dir;
  const std::string example = TOLVA_EXAMPLE_BBS;
  // Only copies are used, so the run writes its output files in the temporary directory and the
  // example directory stays as it is.
  for (const char* name : {"tolva.cfg", "mailer.log", "users.txt"}) {
    dir.Write(name, e2e::ReadFileBytes(example + "/" + name));
  }
  // The single quotes keep a path with spaces as one shell word.
  const std::string make =
      std::string("'") + TOLVA_MAKE_USERFILE + "' '" + dir.File("users.txt") + "' '" + dir.File("user.bbs") + "'";
  // The run needs user.bbs, so a failing tool stops the test here.
  ASSERT_EQ(std::system((make + " > /dev/null").c_str()), 0);

  const e2e::RunResult result = e2e::RunTolva(dir);

  ASSERT_EQ(result.exitCode, 0) << result.Dump();
  EXPECT_EQ(result.bells, 0);
  const int numberRow = result.FindRow("The caller's phone number is: ");
  ASSERT_GE(numberRow, 0) << result.Dump();
  EXPECT_EQ(result.RowText(numberRow), "The caller's phone number is: 555-1234");
  // The label before the number takes columns 0 to 29, so the eight characters of 555-1234 fill
  // columns 30 to 37.
  for (int column = 30; column < 38; ++column) EXPECT_EQ(result.At(numberRow, column).fg, 14) << column;
  const std::string lines[] = {
      "Name: Sam Q Sample", "Location: Burnaby, BC", "Alias: Sammy", "Phone: 5551234", "Password: <not displayed>",
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(result.RowText(numberRow + 1 + i), lines[i]);
    EXPECT_EQ(result.At(numberRow + 1 + i, 0).fg, 7);
  }
  // Searches the raw bytes, so text that was later overwritten on the screen counts too.
  EXPECT_EQ(result.raw.find("secret"), std::string::npos);
  EXPECT_EQ(dir.Read("CALLERID.TXT"), "555-1234\r\n");
  // The spaces in Sam Q Sample become semicolons, and no password field follows the name.
  EXPECT_EQ(dir.Read("LOGIN.BAT"), "BBSRUN -jSam;Q;Sample -W -P1\r\n");
}

#else

TEST(DemoBbs, ShowsTheCallerAndWritesBothFiles) { GTEST_SKIP() << "the sample user-file tool is not built"; }

#endif

}  // namespace
