#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "files/resolve_path.h"
#include "support/phase_test.h"

namespace {

class ResolvePathTest : public tolva_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"Logs/today.log", "Logs/Mixed.Log", "twins/a.log", "twins/A.log"}) {
      std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
      WriteFile(name, name);
    }
  }
};

TEST_F(ResolvePathTest, MatchesEachMissingComponentWithoutRegardToCase) {
  const struct {
    std::string name, resolved;
  } cases[] = {
      {"/Logs/Mixed.Log", "/Logs/Mixed.Log"},  // exists as written
      {"/LOGS/TODAY.LOG", "/Logs/today.log"},  // every component matched
      {"/Logs/TODAY.LOG", "/Logs/today.log"},
      {"/TWINS/A.LOG", "/twins/A.log"},              // of several, the first in byte order
      {"/LOGS/NEW.TXT", "/Logs/NEW.TXT"},            // nothing matches: made as written
      {"/NOWHERE/TODAY.LOG", "/NOWHERE/TODAY.LOG"},  // a missing directory stays missing
      {"/LOGS/./TODAY.LOG", "/Logs/./today.log"},
  };
  for (const auto& c : cases) {
    std::string path;
    EXPECT_TRUE(ResolvePath(dir_ + c.name, path)) << c.name;
    EXPECT_EQ(path, dir_ + c.resolved) << c.name;
  }
}

// The system would take such a name as cut at the NUL, so /LOGS/TODAY.LOG<NUL>X
// would name an existing file: it names none.
TEST_F(ResolvePathTest, ANameHoldingANulNamesNoFile) {
  for (const std::string& name :
       {std::string("/LOGS/TODAY.LOG\0X", 17), std::string("/Logs/today.log\0", 16), std::string("\0", 1)}) {
    std::string path = "untouched";
    errno = 0;
    EXPECT_FALSE(ResolvePath(dir_ + name, path)) << name;
    EXPECT_EQ(errno, ENOENT);
  }
}

TEST_F(ResolvePathTest, ARelativeNameStartsAtTheWorkingDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  std::string path;
  EXPECT_TRUE(ResolvePath("LOGS/TODAY.LOG", path));
  EXPECT_EQ(path, "Logs/today.log");
  std::filesystem::current_path(before);
}

}  // namespace
