// The login batch file: the line written, the safe-byte rule for what comes
// from the user file, the file's mode, and the three ways writing it fails.

#include <sys/stat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "autologin/find_caller.h"
#include "autologin/write_login_batch.h"
#include "autologin_test_support.h"
#include "program/context.h"

namespace autologin_test {
namespace {

struct BatchCase {
  // Becomes part of the test's name, so titles must be unique and hold only letters, digits or
  // underscores.
  const char* title;
  std::string loadCommand;
  std::string name;  // as MatchedUser holds it, ";" for each space
  std::string password;
  // Allowing is not enough: the password is added, after ";y;", only when it starts with "!", and
  // "!" alone will do.
  bool allowPassword;
  std::string line;  // the batch file's line, without its CR LF
};

// 240 characters with the first dash after 19 of them. It stands above the table because objects
// in one source file are initialised in the order they are defined.
const std::string k240 = std::string(19, 'X') + "-" + std::string(220, 'Y');

// The login parameter goes in front of the first dash, even one inside the program's path, and is
// followed by one space. LineCutAt255 inserts "-j", the 17 characters of the name and that space,
// 20 in all: 240 + 20 = 260, so the last 5 Ys are lost and 215 of the 220 remain.
const BatchCase kBatchCases[] = {
    {"MatchedName", "BBSRUN.EXE -W -P1", "Sam;Q;Sample", "", false, "BBSRUN.EXE -jSam;Q;Sample -W -P1"},
    {"NoMatch", "BBSRUN.EXE -W -P1", "", "", false, "BBSRUN.EXE -j -W -P1"},
    {"PasswordAllowed", "BBSRUN.EXE -W -P1", "Sam;Q;Sample", "!secret", true,
     "BBSRUN.EXE -jSam;Q;Sample;y;!secret -W -P1"},
    {"PasswordWithoutBang", "BBSRUN.EXE -W -P1", "Sam;Q;Sample", "secret", true, "BBSRUN.EXE -jSam;Q;Sample -W -P1"},
    {"EmptyPassword", "BBSRUN.EXE -W -P1", "Sam;Q;Sample", "", true, "BBSRUN.EXE -jSam;Q;Sample -W -P1"},
    {"PasswordNotAllowed", "BBSRUN.EXE -W -P1", "Sam;Q;Sample", "!secret", false, "BBSRUN.EXE -jSam;Q;Sample -W -P1"},
    {"BangAlone", "BBSRUN.EXE -W", "Ann", "!", true, "BBSRUN.EXE -jAnn;y;! -W"},
    {"CommandStartingWithSwitch", "-W BBSRUN.EXE", "Ann", "", false, "-jAnn -W BBSRUN.EXE"},
    {"DashInsideProgramPath", "C:\\BBS-2\\BBSRUN.EXE -W", "Ann", "", false, "C:\\BBS-jAnn -2\\BBSRUN.EXE -W"},
    {"NameEndingInSpaces", "BBSRUN.EXE -W", "Sam;Q;;", "", false, "BBSRUN.EXE -jSam;Q;; -W"},
    {"LineCutAt255", k240, "Abcdefghij;Klmnop", "", false,
     std::string(19, 'X') + "-jAbcdefghij;Klmnop " + "-" + std::string(215, 'Y')},
};

// Test names and messages show the case by its title.
void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.title; }

class Batch : public PhaseTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batch, WritesTheLine) {
  const BatchCase& c = GetParam();
  program.settings.LoadCommand = ShortText(c.loadCommand);
  program.settings.BatchFile = ShortText(Path("login.bat"));
  program.settings.AllowPassword = c.allowPassword;
  program.matchedUser.Name = ShortText(c.name);
  program.matchedUser.Password = ShortText(c.password);
  // No lookup runs in this test, so the flag is set by hand along with the name; the rule for the
  // name's bytes is tested through FindCaller further down.
  program.matchedUser.NameIsSafe = true;
  // The old file is longer than any new line, so the exact comparison below would show any part of
  // it left in place.
  WriteFile("login.bat", "an earlier run's line that is longer than any written here\r\n" + std::string(300, 'z'));

  WriteLoginBatch();

  EXPECT_EQ(ReadBytes(Path("login.bat")), c.line + "\r\n");
  // LoadCommand itself is changed to the written line, so a second call needs it set anew or would
  // start from a command that already holds a login parameter.
  EXPECT_EQ(program.settings.LoadCommand.View(), c.line);
  EXPECT_EQ(ConsoleText(), "");
}

INSTANTIATE_TEST_SUITE_P(LoginBatch, Batch, ::testing::ValuesIn(kBatchCases),
                         [](const auto& param) { return std::string(param.param.title); });

// A user file of one record is looked up and the batch line written: the Name
// (and Password) reach the line only when each byte is safe there.
struct SafetyCase {
  const char* title;
  std::string name;  // as the record holds it
  std::string password;
  // Ends with the space that parts it from "-W"; "-j " alone means that the name was refused.
  std::string login;  // the line's login parameter
};

// A refused name takes the password with it, while a refused password leaves the name in place. A
// ";" in the record is refused although the line uses one for each space: "Jean-Luc Picard"
// becomes "Jean-Luc;Picard", but "Sam;Q" gives no name. The password starts with "!" but may hold
// no second one and, unlike the name, no space. Bytes such as 0x81 and 0x89 pass unchanged.
const SafetyCase kSafetyCases[] = {
    {"Semicolon", "Sam;Q", "", "-j "},
    {"Pipe", "Sam|Q", "", "-j "},
    {"Redirection", "Sam>Q", "", "-j "},
    {"Percent", "100%", "", "-j "},
    {"Dollar", "$HOME", "", "-j "},
    {"Backquote", "Sam`id`", "", "-j "},
    {"CarriageReturn", "Sam\rQ", "", "-j "},
    {"Tab", "Sam\tQ", "", "-j "},
    {"UnsafeNameDropsPasswordToo", "Sam&Q", "!secret", "-j "},
    {"Apostrophe", "O'Brien", "", "-jO'Brien "},
    {"DashAndSpace", "Jean-Luc Picard", "", "-jJean-Luc;Picard "},
    {"DotCommaUnderscore", "J.R. Smith, Jr_", "!secret", "-jJ.R.;Smith,;Jr_;y;!secret "},
    {"CodePageLetter", "Zo\x89 M\x81ller", "", "-jZo\x89;M\x81ller "},
    {"PasswordWithAmpersandLeftOut", "Jean-Luc", "!a&b", "-jJean-Luc "},
    {"PasswordWithSpaceLeftOut", "Jean-Luc", "!a b", "-jJean-Luc "},
    {"PasswordWithSecondBangLeftOut", "Jean-Luc", "!a!b", "-jJean-Luc "},
};

// Test names and messages show the case by its title.
void PrintTo(const SafetyCase& c, std::ostream* out) { *out << c.title; }

class Safety : public PhaseTest, public ::testing::WithParamInterface<SafetyCase> {};

TEST_P(Safety, OnlySafeBytesReachTheLine) {
  const SafetyCase& c = GetParam();
  // The record's phone equals CallerNumber below, so the lookup finds it in each case and an empty
  // login parameter comes from the byte rule, not from a failed match.
  WriteFile("user.bbs", UserRecord({c.name, "Home", "", "555-0123", c.password}));
  program.settings.AreaCode = "604";
  program.settings.UserFile = ShortText(Path("user.bbs"));
  program.settings.LoadCommand = "BBSRUN.EXE -W";
  program.settings.BatchFile = ShortText(Path("login.bat"));
  program.settings.AllowPassword = true;
  program.CallerNumber = "555-0123";

  FindCaller();
  WriteLoginBatch();

  EXPECT_EQ(ReadBytes(Path("login.bat")), "BBSRUN.EXE " + c.login + "-W\r\n");
  // The match is shown as ever.
  EXPECT_EQ(ConsoleText().substr(0, 6), "Name: ");
}

INSTANTIATE_TEST_SUITE_P(LoginBatch, Safety, ::testing::ValuesIn(kSafetyCases),
                         [](const auto& param) { return std::string(param.param.title); });

using BatchFileMode = PhaseTest;

// The file must end up with mode 0600 whether it is new or replaces one that others could read.
TEST_F(BatchFileMode, OwnerOnlyWhenPasswordsAllowed) {
  struct Case {
    bool existing;
    mode_t modeBefore;
  };
  const Case cases[] = {{false, 0}, {true, 0644}, {true, 0666}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing ? "existing file" : "new file");
    std::filesystem::remove(Path("login.bat"));
    if (c.existing) {
      WriteFile("login.bat", "old line\r\n");
      // chmod sets the exact mode, which the umask could narrow if it were only asked for at
      // creation.
      ASSERT_EQ(chmod(Path("login.bat").c_str(), c.modeBefore), 0);
    }
    program.settings.LoadCommand = "BBSRUN.EXE -W";
    program.settings.BatchFile = ShortText(Path("login.bat"));
    program.settings.AllowPassword = true;
    program.matchedUser = MatchedUser{};

    WriteLoginBatch();

    struct stat status {};
    ASSERT_EQ(stat(Path("login.bat").c_str(), &status), 0);
    // The mask drops the file type but keeps the set-ID and sticky bits with the permissions, so
    // an extra bit of either kind fails the test.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(Path("login.bat")), "BBSRUN.EXE -j -W\r\n");
  }
}

using BatchFailure = PhaseTest;

TEST_F(BatchFailure, EachFailureEndsTheRunWithItsMessage) {
  struct Case {
    const char* title;
    std::string batchFile;  // "" = login.bat in the test's directory
    std::string loadCommand;
    std::string message;  // {} stands for the batch file's name
    // True where the file had already been opened and emptied when the run ended; false where
    // login.bat keeps its old line.
    bool batchLeftEmpty;
    bool allowPassword = false;
  };
  const std::string missingDir = Path("no-such-dir/login.bat");
  // With both faults at once the missing directory is reported, so the file is opened before the
  // lack of a dash is noticed; that is why NoSwitch leaves an empty file. Writes to /dev/full fail
  // as on a full disk, and login.bat, which is not the target there, stays as it was.
  const Case cases[] = {
      {"MissingDirectory", missingDir, "BBSRUN.EXE -W", "Cannot open " + missingDir + " for output!", false},
      {"MissingDirectoryBeatsMissingSwitch", missingDir, "BBSRUN.EXE", "Cannot open " + missingDir + " for output!",
       false},
      {"NoSwitch", "", "BBSRUN.EXE", "Something weird about LOADMAX string in config file! No -parameters!", true},
      {"DiskFull", "/dev/full", "BBSRUN.EXE -W", "Could not write to BATCH file!", false},
      // With passwords allowed the old file is replaced at once, so the
      // same order shows: missing directory first, then an empty file.
      {"MissingDirectoryOwnerOnly", missingDir, "BBSRUN.EXE", "Cannot open " + missingDir + " for output!", false,
       true},
      {"NoSwitchOwnerOnly", "", "BBSRUN.EXE", "Something weird about LOADMAX string in config file! No -parameters!",
       true, true},
      {"DiskFullOwnerOnly", "/dev/full", "BBSRUN.EXE -W", "Could not write to BATCH file!", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EmptyConsole();
    // Written afresh for each case, because the NoSwitch cases leave it empty.
    WriteFile("login.bat", "old line\r\n");
    program.settings.LoadCommand = ShortText(c.loadCommand);
    program.settings.BatchFile = ShortText(c.batchFile.empty() ? Path("login.bat") : c.batchFile);
    program.settings.AllowPassword = c.allowPassword;
    program.matchedUser = MatchedUser{};

    // The call runs in a child process that must exit with code 3. Its changes to program are lost
    // with it, but what it did to files remains for the checks below.
    EXPECT_EXIT(WriteLoginBatch(), ::testing::ExitedWithCode(3), "");

    EXPECT_EQ(ConsoleText(), "\a" + c.message + "\r\n");
    EXPECT_EQ(ReadBytes(Path("login.bat")), c.batchLeftEmpty ? "" : "old line\r\n");
    // No fresh file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      EXPECT_TRUE(entry.path().filename() == "login.bat" || entry.path().filename() == "console.out") << entry.path();
    }
  }
}

}  // namespace
}  // namespace autologin_test
