// The start-up script restates a few of the program's facts in shell: the
// names of the settings it asks `tolva --settings` for, the exit codes it
// tells apart, and the word Tolva's login parameter begins with. Each is
// compared here with the program's own, so that a change on one side cannot
// leave the other behind unnoticed.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "autologin/login_parameter.h"
#include "config/text_settings.h"
#include "program/end_program.h"

namespace {

std::string Script() {
  std::ifstream file(TOLVA_STARTUP_SCRIPT, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every match of pattern's first group in text.
std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex expression(pattern);
  for (auto match = std::sregex_iterator(text.begin(), text.end(), expression); match != std::sregex_iterator();
       ++match) {
    found.insert((*match)[1]);
  }
  return found;
}

TEST(StartupScriptFacts, EverySettingItReadsIsOneTheQueryPrints) {
  std::set<std::string> printed;
  for (const TextSetting& setting : kTextSettings) printed.insert(setting.keyword);
  const std::set<std::string> read = Matches(Script(), R"(\n *setting ([A-Z_]+)\n)");
  ASSERT_FALSE(read.empty()) << "the script reads no setting with `setting NAME`";
  for (const std::string& name : read) EXPECT_TRUE(printed.count(name)) << name;
}

TEST(StartupScriptFacts, ItKnowsEveryExitCodeOfTheProgram) {
  const std::string script = Script();
  const std::set<std::string> told = Matches(script, R"(\n *([0-9]+)\) meaning=)");
  for (const int code : {exit_code::kSuccess, exit_code::kNoArgument, exit_code::kCannotOpen, exit_code::kFailure,
                         exit_code::kLogReadFailed, exit_code::kInterrupted}) {
    EXPECT_TRUE(told.count(std::to_string(code))) << "no meaning for exit code " << code;
  }
  // The two codes it acts on: after success it reads the batch line, after
  // an interrupt it does not start the BBS.
  EXPECT_EQ(Matches(script, R"(\"\$status\" -eq ([0-9]+) \])"),
            (std::set<std::string>{std::to_string(exit_code::kSuccess), std::to_string(exit_code::kInterrupted)}));
}

TEST(StartupScriptFacts, TheLoginWordItLooksForIsTheOneTolvaWrites) {
  const ShortText parameter = LoginParameter(MatchedUser{}, false);
  const std::string word(parameter.View().substr(0, 2));
  EXPECT_EQ(Matches(Script(), R"(login=(-[a-z])\$\{line#\*)"), std::set<std::string>{word});
}

}  // namespace
