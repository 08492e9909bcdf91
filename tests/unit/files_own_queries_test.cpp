// The file layer's read-only queries answer as the calls they stand for:
// OwnLogAllowed as OpenOwnLogForAppending, OwnerOnlyFileAllowed as
// CreateOwnerOnlyFile, for each layout of a test's directory. The query is
// asked first, and must leave the directory as it was. A layout's path is
// spelt absolute, or relative from the directory that holds its last name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/descriptor.h"
#include "files/own_files.h"
#include "files/owner_only_file.h"
#include "files_layouts.h"
#include "files_working_directory.h"
#include "support/phase_test.h"

namespace {

using tolva_test::Directory;
using tolva_test::Link;
using tolva_test::NodeBelowShared;

// Relative: the path's last name, from the directory that holds it.
enum class Spelling { Absolute, Relative };

struct Layout {
  const char* name;
  std::function<void(const std::string& dir)> make;
  const char* path;  // in the directory; an absolute path as it is
  bool allowed;
  Spelling spelling = Spelling::Absolute;
};

// The mode is set by chmod because the umask would take bits away from a mode given at creation.
// The helpers return void, as ASSERT_EQ demands of the function it stands in.
void Write(const std::string& path, mode_t mode) {
  tolva_test::WriteBytes(path, "an earlier line\n");
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

const Layout kLogLayouts[] = {
    {"Missing", [](const std::string&) {}, "log", true},
    {"OwnFile", [](const std::string& d) { Write(d + "/log", 0600); }, "log", true},
    {"ReadByOthers", [](const std::string& d) { Write(d + "/log", 0644); }, "log", true},
    {"Link",
     [](const std::string& d) {
       Write(d + "/target", 0600);
       Link("target", d + "/log");
     },
     "log", false},
    {"Fifo", [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/log").c_str(), 0600), 0); }, "log", false},
    {"Directory", [](const std::string& d) { Directory(d + "/log", 0700); }, "log", false},
    {"InADirectoryAllMayWrite", [](const std::string& d) { Directory(d + "/shared", 0777); }, "shared/log", false},
    {"LinkOnTheWay",
     [](const std::string& d) {
       Directory(d + "/real", 0700);
       Link("real", d + "/way");
     },
     "way/log", false},
    {"DevNull", [](const std::string&) {}, "/dev/null", true},
    {"BelowADirectoryAllMayWrite", NodeBelowShared(0777), "shared/node/log", false},
    {"BelowADirectoryAllMayWriteByItsRelativeName", NodeBelowShared(0777), "shared/node/log", false,
     Spelling::Relative},
    {"BelowAStickyDirectoryAllMayWrite", NodeBelowShared(01777), "shared/node/log", true},
    {"BelowAStickyDirectoryAllMayWriteByItsRelativeName", NodeBelowShared(01777), "shared/node/log", true,
     Spelling::Relative},
};

const Layout kPasswordLayouts[] = {
    {"Missing", [](const std::string&) {}, "login.bat", true},
    {"Existing", [](const std::string& d) { Write(d + "/login.bat", 0644); }, "login.bat", true},
    {"HeldInAStickyDirectoryAllMayWrite", [](const std::string& d) { Directory(d + "/shared", 01777); },
     "shared/login.bat", false},
    {"PassingAStickyDirectoryAllMayWrite",
     [](const std::string& d) {
       Directory(d + "/shared", 01777);
       Directory(d + "/shared/own", 0755);
     },
     "shared/own/login.bat", true},
    {"PassingADirectoryAllMayWrite",
     [](const std::string& d) {
       Directory(d + "/shared", 0777);
       Directory(d + "/shared/own", 0755);
     },
     "shared/own/login.bat", false},
    {"LinkIntoADirectoryAllMayWrite",
     [](const std::string& d) {
       Directory(d + "/shared", 01777);
       Link("shared/login.bat", d + "/login.bat");
     },
     "login.bat", false},
    {"MissingDirectory", [](const std::string&) {}, "gone/login.bat", false},
    {"BelowADirectoryAllMayWriteByItsRelativeName", NodeBelowShared(0777), "shared/node/login.bat", false,
     Spelling::Relative},
    {"BelowAStickyDirectoryAllMayWriteByItsRelativeName", NodeBelowShared(01777), "shared/node/login.bat", true,
     Spelling::Relative},
};

// Every entry under the directory with its mode and size.
std::string Listing(const std::string& dir) {
  std::string listing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat status {};
    // lstat describes a link itself, so swapping a link for the file it leads to would show in the
    // listing.
    lstat(entry.path().c_str(), &status);
    listing +=
        entry.path().string() + " " + std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + "\n";
  }
  return listing;
}

// The path the layout names, as it spells it; for a relative one, the
// working directory is moved to the directory that holds it for the scope.
struct Spelt {
  Spelt(const Layout& layout, const std::string& dir)
      : full(layout.path[0] == '/' ? std::string(layout.path) : dir + "/" + layout.path),
        holder(layout.spelling == Spelling::Relative ? full.substr(0, full.rfind('/')) : ""),
        path(layout.spelling == Spelling::Relative ? full.substr(full.rfind('/') + 1) : full) {}
  std::string full;
  tolva_test::WorkingDirectory holder;
  std::string path;
};

using OwnQueries = tolva_test::TempDirTest;

TEST_F(OwnQueries, OwnLogAllowedAnswersAsTheAppendingOpen) {
  for (const Layout& layout : kLogLayouts) {
    SCOPED_TRACE(layout.name);
    const std::string dir = Path(layout.name);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    layout.make(dir);
    const Spelt spelt(layout, dir);
    const std::string& path = spelt.path;
    const std::string before = Listing(dir);
    OwnPlace place;
    bool exists = true;
    struct stat status {};
    const bool allowed = OwnLogAllowed(path, 0, place, exists, status);
    EXPECT_EQ(allowed, layout.allowed);
    EXPECT_EQ(Listing(dir), before);
    Descriptor log;
    EXPECT_EQ(OpenOwnLogForAppending(path, 0, log), allowed);
  }
}

TEST_F(OwnQueries, OwnerOnlyFileAllowedAnswersAsTheCreation) {
  for (const Layout& layout : kPasswordLayouts) {
    SCOPED_TRACE(layout.name);
    const std::string dir = Path(layout.name);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    layout.make(dir);
    const Spelt spelt(layout, dir);
    const std::string& path = spelt.path;
    const std::string before = Listing(dir);
    const bool allowed = OwnerOnlyFileAllowed(path);
    EXPECT_EQ(allowed, layout.allowed);
    EXPECT_EQ(Listing(dir), before);
    const Descriptor file(CreateOwnerOnlyFile(path));
    EXPECT_EQ(file.IsOpen(), allowed);
  }
}

}  // namespace
