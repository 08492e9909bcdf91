#include "autologin/write_login_batch.h"

#include "autologin/load_command.h"
#include "autologin/login_parameter.h"
#include "files/text_output.h"
#include "program/context.h"
#include "program/end_program.h"

void WriteLoginBatch() {
  Settings& settings = program.settings;
  const ShortText parameter = LoginParameter(program.matchedUser, settings.AllowPassword);

  // With passwords allowed the line may hold one in the clear: owner only, in
  // a fresh file that no one who opened the old one can read.
  const Access access = settings.AllowPassword ? Access::OwnerOnly : Access::Shared;
  TextOutput batch;
  if (!CreateTextOutput(batch, settings.BatchFile, access)) {
    FailAndExit({"Cannot open ", settings.BatchFile, " for output!"}, exit_code::kFailure, Bell::Sound);
  }
  // The file is emptied (or replaced by an empty one) before the command is
  // examined, so a command without a switch leaves an empty batch file.
  const int firstDash = LoginParameterPlace(settings.LoadCommand);
  if (firstDash == 0) {
    FailAndExit({"Something weird about LOADMAX string in config file! No -parameters!"}, exit_code::kFailure,
                Bell::Sound);
  }
  settings.LoadCommand.Insert(parameter, firstDash);

  const bool written = WriteOutputText(batch, settings.LoadCommand) && WriteOutputLineEnd(batch);
  const bool closed = CloseTextOutput(batch, IfUnwritten::LeaveAsIs);
  if (!written || !closed) FailAndExit({"Could not write to BATCH file!"}, exit_code::kFailure, Bell::Sound);
}
