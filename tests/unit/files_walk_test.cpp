// The walk to a file's place, under each policy, for each layout of a test's
// directory: which layouts each kind of file accepts, with which errno it
// refuses the others, and where an accepted walk ends. A path is judged by its
// absolute spelling, by its relative one from the directory that holds its
// last name (the working directory's way from the root then judged), or by
// both, which must agree.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "files/descriptor.h"
#include "files/file_walk.h"
#include "files_layouts.h"
#include "files_working_directory.h"
#include "support/phase_test.h"

namespace {

using tolva_test::Directory;
using tolva_test::Link;
using tolva_test::NodeBelowShared;

enum class Spelling { Absolute, Relative, Both };

struct Row {
  const char* title;
  std::function<void(const std::string& dir)> make;
  const char* path;  // in the test's directory
  Spelling spelling;
  // 0 when the policy accepts the path, else the errno of its refusal.
  int own;
  int oldBatch;
  int password;
  // Where the password walk ends, when a link leads it elsewhere.
  const char* followedTo = nullptr;
};

void Write(const std::string& path) { tolva_test::WriteBytes(path, "an earlier line\n"); }

const Row kRows[] = {
    {"a private directory", [](const std::string& d) { Directory(d + "/node", 0700); }, "node/log", Spelling::Both, 0,
     0, 0},
    {"a private directory below one all may write", NodeBelowShared(0777), "shared/node/log", Spelling::Both, EPERM,
     EPERM, EPERM},
    {"a private directory below a sticky one all may write", NodeBelowShared(01777), "shared/node/log", Spelling::Both,
     0, 0, 0},
    {"held in a sticky directory all may write", [](const std::string& d) { Directory(d + "/shared", 01777); },
     "shared/log", Spelling::Both, 0, EPERM, EPERM},
    {"held in a directory all may write", [](const std::string& d) { Directory(d + "/shared", 0777); }, "shared/log",
     Spelling::Both, EPERM, EPERM, EPERM},
    {"held in a group-writable directory", [](const std::string& d) { Directory(d + "/shared", 02775); }, "shared/log",
     Spelling::Both, 0, 0, 0},
    {"a directory link on the way",
     [](const std::string& d) {
       Directory(d + "/real", 0700);
       Link("real", d + "/way");
     },
     "way/log", Spelling::Absolute, ELOOP, ELOOP, 0, "real/log"},
    {"the file a link to a private directory's file",
     [](const std::string& d) {
       Directory(d + "/node", 0700);
       Write(d + "/node/target");
       Link("target", d + "/node/log");
     },
     "node/log", Spelling::Both, 0, 0, 0, "node/target"},
    {"the file a link into a sticky directory all may write",
     [](const std::string& d) {
       Directory(d + "/node", 0700);
       Directory(d + "/shared", 01777);
       Link("../shared/log", d + "/node/log");
     },
     "node/log", Spelling::Both, 0, 0, EPERM},
    {"a link in a sticky directory all may write to a private directory's file",
     [](const std::string& d) {
       Directory(d + "/node", 0700);
       Directory(d + "/shared", 01777);
       Link("../node/log", d + "/shared/log");
     },
     "shared/log", Spelling::Both, 0, EPERM, EPERM},
    {"an absolute link",
     [](const std::string& d) {
       Directory(d + "/node", 0700);
       Link(d + "/node/target", d + "/node/log");
     },
     "node/log", Spelling::Both, 0, 0, 0, "node/target"},
    {"a file on the way", [](const std::string& d) { Write(d + "/file"); }, "file/log", Spelling::Absolute, ENOTDIR,
     ENOTDIR, ENOTDIR},
    {"a missing directory on the way", [](const std::string&) {}, "gone/log", Spelling::Absolute, ENOENT, ENOENT,
     ENOENT},
    {"a name ending in a slash", [](const std::string& d) { Directory(d + "/node", 0700); }, "node/",
     Spelling::Absolute, EISDIR, EISDIR, EISDIR},
    {"a name ending in ..", [](const std::string& d) { Directory(d + "/node", 0700); }, "node/..", Spelling::Absolute,
     EISDIR, EISDIR, EISDIR},
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Walks the path under the policy and checks the outcome: refused with the
// errno, or accepted at the expected directory and name.
void ExpectWalk(const std::string& path, const WalkPolicy& policy, int refusal, const std::string& end) {
  OwnPlace place;
  errno = 0;
  const bool accepted = FindPlace(path, policy, place);
  if (refusal != 0) {
    EXPECT_FALSE(accepted);
    EXPECT_EQ(errno, refusal) << std::strerror(errno);
    return;
  }
  ASSERT_TRUE(accepted) << std::strerror(errno);
  const std::string::size_type slash = end.rfind('/');
  EXPECT_EQ(place.name, end.substr(slash + 1));
  struct stat walked {
  }, expected{};
  ASSERT_EQ(fstat(place.directory.Get(), &walked), 0);
  ASSERT_EQ(stat(end.substr(0, slash).c_str(), &expected), 0);
  EXPECT_TRUE(SameFile(walked, expected)) << end;
}

class FileWalk : public tolva_test::TempDirTest {
 protected:
  // Every row of the table, under each policy, in a directory of its own.
  void WalkEveryRow() {
    for (const Row& row : kRows) {
      SCOPED_TRACE(row.title);
      const std::string dir = Path(std::to_string(&row - kRows));
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
      row.make(dir);
      const std::string path = dir + "/" + row.path;
      const std::string followed = row.followedTo != nullptr ? dir + "/" + row.followedTo : path;
      const struct {
        const char* name;
        const WalkPolicy& policy;
        int refusal;
        const std::string& end;
      } policies[] = {
          {"own file", kOwnFileWalk, row.own, path},
          {"old batch file", kClosedPlaceWalk, row.oldBatch, path},
          {"password file", kPasswordFileWalk, row.password, followed},
      };
      for (const auto& p : policies) {
        SCOPED_TRACE(p.name);
        if (row.spelling != Spelling::Relative) {
          SCOPED_TRACE("absolute");
          ExpectWalk(path, p.policy, p.refusal, p.end);
        }
        if (row.spelling != Spelling::Absolute) {
          SCOPED_TRACE("relative");
          const std::string::size_type slash = path.rfind('/');
          const tolva_test::WorkingDirectory holder(path.substr(0, slash));
          ExpectWalk(path.substr(slash + 1), p.policy, p.refusal, p.end);
        }
      }
    }
  }
};

TEST_F(FileWalk, EachPolicyJudgesARelativeNameAsItsAbsoluteSpelling) { WalkEveryRow(); }

// With the way above the working directory judged once, as the node has it:
// a walk from another working directory, or after a refusal, judges afresh.
// In a child process, which alone keeps that setting.
TEST_F(FileWalk, TheWayJudgedOnceHoldsForItsOwnWorkingDirectoryAlone) {
  EXPECT_EXIT(
      {
        JudgeWorkingDirectoryOnce();
        WalkEveryRow();
        std::_Exit(HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
