#include "callerid/write_caller_file.h"

#include "files/text_output.h"
#include "program/context.h"
#include "program/end_program.h"

namespace {

[[noreturn]] void FailOutput() {
  FailAndExit({"Could not write to OUTPUT file: ", program.settings.OutputFile}, exit_code::kFailure, Bell::Sound);
}

}  // namespace

void WriteCallerFile() {
  TextOutput output;
  if (!CreateTextOutput(output, program.settings.OutputFile, Access::Shared)) FailOutput();
  // Other programs read the number from this file: a line that could not be
  // written whole ends the run as a file that cannot be made does, and leaves
  // the file empty rather than holding part of a number.
  const bool written = WriteOutputText(output, program.CallerNumber) && WriteOutputLineEnd(output);
  const bool closed = CloseTextOutput(output, IfUnwritten::Empty);
  if (!written || !closed) FailOutput();
}
