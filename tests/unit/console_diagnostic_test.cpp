// The console as a command-line tool's diagnostics, as the options use it on
// standard error: each line begun with the program's name, bytes as they are,
// LF line ends, no bell, no colour or clear sequences.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "program/end_program.h"
#include "support/phase_test.h"

namespace {

class DiagnosticConsole : public tolva_test::PhaseTest {
 protected:
  void SetUp() override {
    PhaseTest::SetUp();
    if (HasFatalFailure()) return;
    PrepareDiagnosticConsole(consoleFd_, "tolva: ");
  }
};

TEST_F(DiagnosticConsole, EachLineBeginsWithTheNameAndEndsWithLf) {
  ClearConsole();
  SetForeground(14);
  SetBackground(1);
  SoundBell();
  WriteText(ShortText("Cannot open "));
  // Bytes of a name as typed: high bytes, an escape, a TAB, a CR.
  WriteText(ShortText("a\xe9\xff\x1b[2J\t\rb"));
  WriteLineEnd();
  WriteText(ShortText("second"));
  WriteLineEnd();
  EXPECT_EQ(ConsoleText(), "tolva: Cannot open a\xe9\xff\x1b[2J\t\rb\ntolva: second\n");
}

TEST_F(DiagnosticConsole, ALongLineIsBegunOnceThoughItReachesTheFileInParts) {
  const std::string longText(200, 'x');
  WriteText(ShortText(longText));
  EXPECT_EQ(ConsoleText(), "tolva: " + longText.substr(0, 128));
  WriteLineEnd();
  EXPECT_EQ(ConsoleText(), "tolva: " + longText + "\n");
}

TEST_F(DiagnosticConsole, AFailureIsOneLineWithoutTheBell) {
  for (const Bell bell : {Bell::Sound, Bell::Silent}) {
    EmptyConsole();
    EXPECT_EXIT(FailAndExit({"No ", "BATCH", " keyword in the logfile!"}, exit_code::kFailure, bell),
                ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(ConsoleText(), "tolva: No BATCH keyword in the logfile!\n");
  }
}

}  // namespace
