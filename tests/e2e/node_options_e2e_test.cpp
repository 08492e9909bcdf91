// The node's command line: an argument that begins with "-" and is no option
// of the node is refused before anything is done (one line on standard error,
// exit status 2, no file touched, no BBS), itself or through the wrapper;
// a word without a "-", such as the line's name a getty passes, is ignored.

#include <sys/stat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "node_fixture.h"

namespace {

#ifdef TOLVA_NODE_TESTS

using namespace node_test;

// Every file under the directory with its bytes and mode.
std::map<std::string, std::string> Files(const e2e::TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    std::string& shown = files[entry.path().lexically_relative(dir.Path()).string()];
    shown = std::to_string(status.st_mode) + " " + std::to_string(status.st_mtim.tv_nsec) + " ";
    if (S_ISREG(status.st_mode)) shown += e2e::ReadFileBytes(entry.path());
  }
  return files;
}

struct Case {
  const char* title;
  std::string arguments;  // after the node's own name, as a shell reads them
  std::string refusal;    // the line on standard error; "" for a call
};

TEST(NodeOptions, RefusesAnArgumentThatIsNoOption) {
  const Case cases[] = {
      {"a mistyped --check", "--chek", "tolva-node: unknown option --chek (see tolva-node --help)"},
      {"after the line's name", "ttyS1 -x", "tolva-node: unknown option -x (see tolva-node --help)"},
      {"a lone dash", "-", "tolva-node: unknown option - (see tolva-node --help)"},
      {"a control byte", "'--a\tb'", "tolva-node: unknown option --a^Ib (see tolva-node --help)"},
      {"an option not first", "ttyS1 --check",
       "tolva-node: option --check must be the first argument (see tolva-node --help)"},
      {"a second option", "--check --help",
       "tolva-node: option --help must be the first argument (see tolva-node --help)"},
      {"a word without a dash", "ttyS1", ""},
  };
  for (const std::string& shell : Ways(true)) {
    for (const std::string& way : {std::string(), shell}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + ", " + WayName(way));
        e2e::TempDir dir;
        MakeBbs(dir,
                Bbs{.logFile = "node.log", .files = {{"LOGIN.BAT", "MAX -jOlga;Other -P/ETC/MAX/MAX.PRM -W\r\n"}}});
        const std::map<std::string, std::string> before = Files(dir);
        // The words come after the node's (or the wrapper's) own name.
        const Node node{.shell = way,
                        .env = {"CALLER_ID_SOURCE=getty", "CALLER_ID=5551234"},
                        .startedBy = {"/bin/sh", "-c", "exec \"$0\" \"$@\" " + c.arguments}};
        const e2e::RunResult result = RunNode(dir, node);
        if (c.refusal.empty()) {
          EXPECT_EQ(BbsArguments(dir), kSam) << result.Dump();
          continue;
        }
        EXPECT_EQ(result.exitCode, 2) << result.Dump();
        EXPECT_EQ(result.RowText(0), c.refusal) << result.Dump();
        EXPECT_EQ(result.RowText(1), "") << result.Dump();
        EXPECT_EQ(BbsArguments(dir), std::nullopt);
        EXPECT_EQ(Files(dir), before);
      }
    }
  }
}

#else

TEST(NodeOptions, RefusesAnArgumentThatIsNoOption) {
  GTEST_SKIP() << "the sample user-file tool (TOLVA_EXAMPLES) is not built";
}

#endif

}  // namespace
