// The password batch line is never put where others may write or redirect it:
// with ALLOWPASSWORD YES a batch file whose name, a symbolic link on the way or
// the final file lies in a directory writable by all, or whose way from the
// root (for a relative BATCH, the working directory's own way included) passes
// a directory another user owns or one writable by all without the sticky bit,
// is refused before anything is made or changed. A group-writable directory is
// accepted, and without ALLOWPASSWORD YES the file is written there as
// anywhere.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness/pty_run.h"
#include "harness/user_record.h"
#include "support/tolva_run.h"

namespace {

using e2e::LastRow;

const std::string kEarlierLine = "an earlier line\r\n";
const std::string kPasswordLine = "BBSRUN -jSam;Q;Sample;y;!secret -W -P1\r\n";
const std::string kPlainLine = "BBSRUN -jSam;Q;Sample -W -P1\r\n";

// A directory "shared" of the given mode and a directory "private" (0755) in
// the test's directory; the BBS in the directory start of it (made when
// missing) with its caller-number file already holding this caller's number,
// so that a refused run changes no file at all.
void MakeDirectories(const e2e::TempDir& dir, mode_t sharedMode) {
  for (const char* name : {"shared", "private"}) ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0) << name;
  ASSERT_EQ(chmod(dir.File("shared").c_str(), sharedMode), 0);
}

void MakeBbs(const e2e::TempDir& dir, const std::string& start, const std::string& batch, bool allowPassword) {
  const std::string at = start.empty() ? "" : start + "/";
  dir.Write(at + "tolva.cfg",
            "LOGFILE mailer.log\r\nOUTPUT callerid.txt\r\nUSERBBS user.bbs\r\nAREACODE 604\r\n"
            "MODEMSTRING NMBR =\r\nLOADMAX bbsrun -w -p1\r\nBATCH " +
                batch + "\r\nALLOWPASSWORD " + (allowPassword ? "YES" : "NO") + "\r\n");
  dir.Write(at + "mailer.log", "12:00:05 RING\r\n12:00:06 NMBR = 5551234\r\n12:00:09 CONNECT 2400\r\n");
  dir.Write(at + "user.bbs", e2e::UserRecord("Olga Other", "250 555 0142", "") +
                                 e2e::UserRecord("Sam Q Sample", "(604)555-1234", "!secret"));
  dir.Write(at + "callerid.txt", "555-1234\r\n");
}

void Link(const e2e::TempDir& dir, const std::string& name, const std::string& target) {
  ASSERT_EQ(symlink(target.c_str(), dir.File(name).c_str()), 0) << name;
}

void Earlier(const e2e::TempDir& dir, const std::string& name) { dir.Write(name, kEarlierLine); }

// Every entry under the directory, links not followed: its kind, mode, and
// its bytes or its link's target.
std::map<std::string, std::string> Tree(const e2e::TempDir& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    const std::string path = entry.path().lexically_relative(dir.Path());
    struct stat status {};
    EXPECT_EQ(lstat(entry.path().c_str(), &status), 0) << path;
    const std::string mode = std::to_string(status.st_mode & 07777);
    if (S_ISLNK(status.st_mode)) {
      tree[path] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (S_ISDIR(status.st_mode)) {
      tree[path] = "directory " + mode;
    } else {
      tree[path] = "file " + mode + " " + e2e::ReadFileBytes(entry.path());
    }
  }
  return tree;
}

std::string FileEntry(mode_t mode, const std::string& bytes) { return "file " + std::to_string(mode) + " " + bytes; }

using Setup = std::function<void(const e2e::TempDir&)>;

// The files and links besides the BBS: each directory (0755) in turn, the old
// batch file at `earlier` ("" for none), then each link (its name, its target)
// in turn.
Setup Made(const std::string& earlier, const std::vector<std::pair<std::string, std::string>>& links = {},
           const std::vector<std::string>& directories = {}) {
  return [earlier, links, directories](const e2e::TempDir& dir) {
    for (const std::string& name : directories) ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0) << name;
    if (!earlier.empty()) Earlier(dir, earlier);
    for (const auto& [name, target] : links) Link(dir, name, target);
  };
}

// The directory `other` (0755), what `make` makes, then `other` given to the
// user nobody (65534): a directory that neither root nor the run's user owns.
Setup OthersDirectory(const std::string& other, const Setup& make) {
  return [other, make](const e2e::TempDir& dir) {
    ASSERT_EQ(mkdir(dir.File(other).c_str(), 0755), 0) << other;
    make(dir);
    ASSERT_EQ(chown(dir.File(other).c_str(), 65534, 65534), 0) << other;
  };
}

// How BATCH is spelt: as the row writes it, from the directory the run starts
// in, or as that file's absolute path.
enum class Spelling { Relative, Absolute };

struct Case {
  const char* title;
  std::string batch;  // the BATCH value, from the directory the run starts in
  mode_t sharedMode;
  bool allowPassword;
  // "" when the run is refused; else the file (relative) that gets the line.
  std::string written;
  Setup make;  // files and links besides the BBS
  // The directory (relative, made when missing) the run starts in, which
  // holds the BBS; "" for the test's directory.
  std::string start = "";
  Spelling spelling = Spelling::Relative;
};

const Case kCases[] = {
    // Refused: nothing is made or changed, the old file included.
    {"a sticky directory writable by all", "shared/login.bat", 01777, true, "", Made("shared/login.bat")},
    {"a plain directory writable by all", "shared/login.bat", 0777, true, "", Made("shared/login.bat")},
    {"no old file in a directory writable by all", "shared/login.bat", 01777, true, "", Made("")},
    {"a link planted in a shared directory", "shared/login.bat", 01777, true, "",
     Made("private/login.bat", {{"shared/login.bat", "../private/login.bat"}})},
    {"a link leading into a shared directory", "login.bat", 01777, true, "",
     Made("shared/login.bat", {{"login.bat", "shared/login.bat"}})},
    {"a dangling link leading into a shared directory", "login.bat", 0777, true, "",
     Made("", {{"login.bat", "shared/login.bat"}})},
    {"a link to a link planted in a shared directory", "login.bat", 01777, true, "",
     Made("private/login.bat", {{"shared/next.bat", "../private/login.bat"}, {"login.bat", "shared/next.bat"}})},
    {"a directory link planted in a shared directory on the way", "shared/sub/login.bat", 01777, true, "",
     Made("private/login.bat", {{"shared/sub", "../private"}})},
    {"an absolute link leading into a shared directory", "login.bat", 01777, true, "",
     [](auto& d) {
       Made("shared/login.bat", {{"login.bat", d.File("shared/login.bat")}})(d);
     }},
    {"a private directory below one writable by all without the sticky bit", "shared/sub/login.bat", 0777, true, "",
     Made("shared/sub/login.bat", {}, {"shared/sub"})},
    {"a link into a private directory below one writable by all without the sticky bit", "login.bat", 0777, true, "",
     Made("shared/sub/login.bat", {{"login.bat", "shared/sub/login.bat"}}, {"shared/sub"})},
    {"the working directory below one writable by all without the sticky bit", "login.bat", 0777, true, "",
     Made("shared/sub/login.bat", {}, {"shared/sub"}), "shared/sub"},
    {"the absolute name of a file below one writable by all without the sticky bit", "login.bat", 0777, true, "",
     Made("shared/sub/login.bat", {}, {"shared/sub"}), "shared/sub", Spelling::Absolute},

    // Accepted.
    {"a group-writable directory", "shared/login.bat", 02775, true, "shared/login.bat", Made("shared/login.bat")},
    {"a link into a private directory", "login.bat", 01777, true, "private/login.bat",
     Made("private/login.bat", {{"login.bat", "private/login.bat"}})},
    {"a directory link on the way into a private directory", "sub/login.bat", 01777, true, "private/login.bat",
     Made("private/login.bat", {{"sub", "private"}})},
    {"a private directory below a sticky one writable by all", "shared/sub/login.bat", 01777, true,
     "shared/sub/login.bat", Made("shared/sub/login.bat", {}, {"shared/sub"})},
    {"the working directory below a sticky one writable by all", "login.bat", 01777, true, "shared/sub/login.bat",
     Made("shared/sub/login.bat", {}, {"shared/sub"}), "shared/sub"},
    {"the absolute name of a file below a sticky one writable by all", "login.bat", 01777, true, "shared/sub/login.bat",
     Made("shared/sub/login.bat", {}, {"shared/sub"}), "shared/sub", Spelling::Absolute},
    {"the working directory below a sticky one, a relative way up", "../../private/login.bat", 01777, true,
     "private/login.bat", Made("private/login.bat", {}, {"shared/sub"}), "shared/sub"},
    {"passwords not allowed, a sticky directory writable by all", "shared/login.bat", 01777, false, "shared/login.bat",
     Made("shared/login.bat")},
    {"passwords not allowed, a plain directory writable by all", "shared/login.bat", 0777, false, "shared/LOGIN.BAT",
     Made("")},
    {"passwords not allowed, a link planted in a shared directory", "shared/login.bat", 01777, false,
     "private/login.bat", Made("private/login.bat", {{"shared/login.bat", "../private/login.bat"}})},
    {"passwords not allowed, a private directory below one writable by all", "shared/sub/login.bat", 0777, false,
     "shared/sub/login.bat", Made("shared/sub/login.bat", {}, {"shared/sub"})},
};

// Directories that another user owns: the test must run as root to give them
// to nobody.
const Case kOthersCases[] = {
    // Refused.
    {"the batch file in a directory another user owns", "other/login.bat", 0755, true, "",
     OthersDirectory("other", Made("other/login.bat"))},
    {"no old file in a directory another user owns", "other/login.bat", 0755, true, "",
     OthersDirectory("other", Made(""))},
    {"a private directory below one another user owns", "other/sub/login.bat", 0755, true, "",
     OthersDirectory("other", Made("other/sub/login.bat", {}, {"other/sub"}))},
    {"a link in a directory another user owns", "other/login.bat", 0755, true, "",
     OthersDirectory("other", Made("private/login.bat", {{"other/login.bat", "../private/login.bat"}}))},
    {"a link leading into a directory another user owns", "login.bat", 0755, true, "",
     OthersDirectory("other", Made("other/login.bat", {{"login.bat", "other/login.bat"}}))},
    {"the working directory below one another user owns", "login.bat", 0755, true, "",
     OthersDirectory("other", Made("other/sub/login.bat", {}, {"other/sub"})), "other/sub"},

    // Accepted.
    {"passwords not allowed, a directory another user owns", "other/login.bat", 0755, false, "other/login.bat",
     OthersDirectory("other", Made("other/login.bat"))},
};

void ExpectRunAsTheCaseSays(const Case& c) {
  SCOPED_TRACE(c.title);
  e2e::TempDir dir;
  MakeDirectories(dir, c.sharedMode);
  c.make(dir);
  const std::string batch =
      c.spelling == Spelling::Relative ? c.batch : dir.File(c.start.empty() ? c.batch : c.start + "/" + c.batch);
  MakeBbs(dir, c.start, batch, c.allowPassword);
  std::map<std::string, std::string> expected = Tree(dir);

  e2e::RunOptions options = e2e::TolvaIn(dir);
  if (!c.start.empty()) options.cwd = dir.File(c.start);
  const e2e::RunResult result = e2e::RunInPty(options);

  if (c.written.empty()) {
    EXPECT_EQ(result.exitCode, 3) << result.Dump();
    EXPECT_EQ(result.bells, 1);
    std::string shown = batch;
    for (char& byte : shown) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    EXPECT_EQ(LastRow(result), "Cannot open " + shown + " for output!");
  } else {
    EXPECT_EQ(result.exitCode, 0) << result.Dump();
    EXPECT_EQ(result.bells, 0);
    EXPECT_EQ(LastRow(result), "Password: <not displayed>");
    // Without passwords allowed an old file keeps its mode, a new one gets
    // 0666 less the umask (which the run inherits from the test).
    const mode_t mask = umask(0);
    umask(mask);
    const bool existed = expected.count(c.written) != 0;
    const mode_t mode = c.allowPassword ? 0600 : existed ? 0644 : 0666 & ~mask;
    expected[c.written] = FileEntry(mode, c.allowPassword ? kPasswordLine : kPlainLine);
  }
  EXPECT_EQ(Tree(dir), expected);
}

TEST(SharedDirectory, APasswordLineIsNeverPutWhereOthersMayWrite) {
  for (const Case& c : kCases) ExpectRunAsTheCaseSays(c);
}

TEST(SharedDirectory, APasswordLineIsNeverPutWhereAnotherUserOwnsTheWay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a directory to another user";
  for (const Case& c : kOthersCases) ExpectRunAsTheCaseSays(c);
}

}  // namespace
