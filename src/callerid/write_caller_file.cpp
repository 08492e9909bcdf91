#include "callerid/write_caller_file.h"

#include "files/text_output.h"
#include "program/context.h"
#include "program/end_program.h"

void WriteCallerFile() {
  TextOutput output;
  if (!CreateTextOutput(output, program.settings.OutputFile, Access::Shared)) {
    FailAndExit({"Could not write to OUTPUT file: ", program.settings.OutputFile}, exit_code::kFailure, Bell::Sound);
  }
  // A failed write or close is let pass: the number has been shown, and the
  // run goes on to the login.
  WriteOutputText(output, program.CallerNumber);
  WriteOutputLineEnd(output);
  CloseTextOutput(output);
}
