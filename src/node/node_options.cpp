#include "node/node_options.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "files/file_calls.h"
#include "files/standard_output.h"
#include "check/check_report.h"
#include "check/node_check.h"
#include "process/given_state.h"
#include "call/node_context.h"
#include "run/version.h"

namespace {

// Held as string_view so that == compares the characters; two plain char pointers would be
// compared by address.
constexpr std::string_view kCheck = "--check", kHelp = "--help", kVersion = "--version";

constexpr char kUsage[] =
    "Usage: tolva-node\n"
    "  or:  tolva-node --check\n"
    "  or:  tolva-node --help | --version\n"
    "Start the BBS for a caller who has just connected: run Tolva on this call's\n"
    "number, then become the BBS, with the caller logged in when Tolva knows\n"
    "them. The settings come from the environment: TOLVA_CONFIG, BBS,\n"
    "CALLER_ID_SOURCE (log or getty), MAILER_LOG, TOLVA_BATCH, TOLVA_CONSOLE_LOG,\n"
    "TOLVA_TERMINAL, TOLVA and TOLVA_TIMEOUT (the seconds Tolva's run may take,\n"
    "1 to 3600, 60 by default); the getty's CALLER_ID and DEVICE.\n"
    "\n"
    "  --check    read everything a call would read and tell, one line each,\n"
    "             what a call would do with it (ok, note or problem); nothing\n"
    "             is written\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: the BBS's; 1 when the BBS is not started (interrupted, or BBS\n"
    "names no program); 126 or 127 when it cannot be run; 2 for an argument that\n"
    "begins with \"-\" and is no option here (nothing is done). --check: 0 when a\n"
    "call would work, 1 when there is a problem.\n"
    "Full documentation: man tolva-node\n";

constexpr int kWrongArguments = 2;

// Status 1 tells a calling script that the text could not be written to standard output.
int Print(std::string_view text) { return WriteStandardOutput(text) ? 0 : 1; }

bool IsOption(std::string_view argument) { return argument == kCheck || argument == kHelp || argument == kVersion; }

}  // namespace

bool IsNodeOption(const char* firstArgument) { return IsOption(firstArgument); }

int RefusedArgument(int argc, char** argv) {
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument.empty() || argument[0] != '-' || (at == 1 && IsOption(argument))) continue;
    const std::string line =
        "tolva-node: " +
        std::string(IsOption(argument) ? "option " + ShownPath(argument) + " must be the first argument"
                                       : "unknown option " + ShownPath(argument)) +
        " (see tolva-node --help)\n";
    WriteAllBytes(STDERR_FILENO, line.data(), static_cast<long>(line.size()));
    return kWrongArguments;
  }
  return 0;
}

int AnswerNodeOption(const char* option) {
  // Puts back the signal mask, umask and core limit first, so node.given must already have been
  // filled by TakeGivenState.
  RestoreGivenState(node.given);
  if (option == kCheck) return CheckNode();
  if (option == kHelp) return Print(kUsage);
  return Print(std::string("tolva-node ") + kTolvaVersion + "\n" + kTolvaLicence);
}
