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
      {"/Logs/Mixed.Log", "/Logs/Mixed.Log"},      // exists as written
      {"/LOGS/TODAY.LOG", "/Logs/today.log"},      // every component matched
      {"/Logs/TODAY.LOG", "/Logs/today.log"},
      {"/TWINS/A.LOG", "/twins/A.log"},            // of several, the first in byte order
      {"/LOGS/NEW.TXT", "/Logs/NEW.TXT"},          // nothing matches: made as written
      {"/NOWHERE/TODAY.LOG", "/NOWHERE/TODAY.LOG"},  // a missing directory stays missing
      {"/LOGS/./TODAY.LOG", "/Logs/./today.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolvePath(dir_ + c.name), dir_ + c.resolved) << c.name;
  }
}

TEST_F(ResolvePathTest, ARelativeNameStartsAtTheWorkingDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  EXPECT_EQ(ResolvePath("LOGS/TODAY.LOG"), "Logs/today.log");
  std::filesystem::current_path(before);
}

}  // namespace
