#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "files/resolve_path.h"

namespace {

class ResolvePathTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolva-resolve-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    for (const char* name : {"Logs/today.log", "Logs/Mixed.Log", "twins/a.log", "twins/A.log"}) {
      std::filesystem::create_directories(std::filesystem::path(directory_ + "/" + name).parent_path());
      std::ofstream(directory_ + "/" + name) << name;
    }
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string directory_;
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
    EXPECT_EQ(ResolvePath(directory_ + c.name), directory_ + c.resolved) << c.name;
  }
}

TEST_F(ResolvePathTest, ARelativeNameStartsAtTheWorkingDirectory) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory_);
  EXPECT_EQ(ResolvePath("LOGS/TODAY.LOG"), "Logs/today.log");
  std::filesystem::current_path(before);
}

}  // namespace
