// tolva CONFIG: shows the caller's number, writes it to the caller-number file
// and, unless disabled, writes the batch line that logs the caller in. The
// options (--help, --version, --settings CONFIG) answer and end instead.

#include "autologin/find_caller.h"
#include "autologin/write_login_batch.h"
#include "callerid/scan_mailer_log.h"
#include "callerid/write_caller_file.h"
#include "config/read_settings.h"
#include "console/console.h"
#include "program/context.h"
#include "program/end_program.h"
#include "run/banner.h"
#include "run/command_line.h"
#include "run/process_setup.h"
#include "run/signals.h"

int main(int argc, char** argv) {
  SecureProcess();
  // An option changes nothing that a signal would have to put back, so the
  // signals keep their ordinary actions.
  if (argc > 1 && IsOption(argv[1])) AnswerOption(argc, argv);
  // Signals are routed before the console changes the terminal's mode.
  RouteSignals();
  if (argc > 1) program.configArgument = argv[1];

  PrepareConsole();
  ShowBanner();
  ReadSettings();
  ScanMailerLog();
  WriteCallerFile();
  if (!program.settings.DisableAutologin) {
    FindCaller();
    WriteLoginBatch();
  }
  EndProgram(exit_code::kSuccess);
}
