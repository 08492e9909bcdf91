/*
 * Answers the command line's options without starting a run. IsOption tells the caller whether the
 * first argument is one; AnswerOption relies on that check, sends its text through Print and ends
 * the process. Exit 0 is reached only after the text was written.
 */
#include "tolva/command_line.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "config/read_settings.h"
#include "config/setting_lines.h"
#include "console/console.h"
#include "files/standard_output.h"
#include "program/context.h"
#include "program/end_program.h"
#include "run/version.h"

namespace {

constexpr std::string_view kHelp = "--help", kVersion = "--version", kSettings = "--settings";

constexpr char kUsage[] =
    "Usage: tolva CONFIG\n"
    "  or:  tolva --settings CONFIG\n"
    "  or:  tolva --help | --version\n"
    "Show the caller's number from the mailer log that the configuration file\n"
    "CONFIG names, write it to the caller-number file and, unless auto-login is\n"
    "disabled, write the batch line that logs the caller in to the BBS.\n"
    "\n"
    "  --settings CONFIG  print the settings CONFIG gives, one NAME=value line\n"
    "                     each, paths as the run would open them; nothing else\n"
    "                     is done\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Only a first argument that is exactly one of these options counts: give a\n"
    "configuration file named like one as ./--help.\n"
    "\n"
    "Exit status: 0 done; 1 no CONFIG; 2 CONFIG or the mailer log cannot be\n"
    "opened; 3 a configuration error or a failure on an output or user file;\n"
    "4 a failed read of the mailer log; 255 interrupted.\n"
    "Full documentation: man tolva\n";

void Print(std::string_view text) {
  // A failed write, as on a full disk, must not end in exit 0, or a script would take missing
  // output for a complete answer.
  if (!WriteStandardOutput(text)) {
    FailAndExit({"write error on standard output"}, exit_code::kFailure, Bell::Silent);
  }
}

}  // namespace

bool IsOption(const char* firstArgument) {
  // The constants are string views, so the characters are compared and not the pointers;
  // firstArgument must not be null.
  return firstArgument == kHelp || firstArgument == kVersion || firstArgument == kSettings;
}

void AnswerOption(int argc, char** argv) {
  // Failures are told as a command-line tool tells them; the terminal, if
  // there is one, is left alone.
  PrepareDiagnosticConsole(STDERR_FILENO, "tolva: ");
  const std::string_view option = argv[1];
  if (option == kSettings) {
    // Set before ReadSettings runs; null when CONFIG is left out. Arguments after CONFIG are not
    // looked at.
    program.configArgument = argc > 2 ? argv[2] : nullptr;
    ReadSettings();
    Print(SettingLines());
  } else if (option == kHelp) {
    Print(kUsage);
  } else {
    // Only --version is left here, given that IsOption accepted the argument.
    Print(std::string("tolva ") + kTolvaVersion + "\n" + kTolvaLicence);
  }
  // Every branch comes here once its text is out, which keeps the promise never to return.
  EndProgram(exit_code::kSuccess);
}
