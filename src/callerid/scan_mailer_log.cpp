#include "callerid/scan_mailer_log.h"

#include <cstdint>

#include "callerid/backward_scan.h"
#include "console/colours.h"
#include "console/console.h"
#include "files/record_input.h"
#include "program/context.h"
#include "program/end_program.h"

namespace {

using colour::kLightGrey, colour::kYellow;

// Static, so that the reading takes the same memory whatever the log's size.
char g_block[kLogBlockSize];

}  // namespace

void ScanMailerLog() {
  SetForeground(kLightGrey);
  WriteText("Reading log file to extract Caller-id info");
  WriteLineEnd();

  RecordInput log;
  if (!OpenRecordInput(log, program.settings.LogFile)) {
    FailAndExit({"Unable to open log file!"}, exit_code::kCannotOpen, Bell::Silent);
  }
  std::int64_t size = 0;
  // A size that cannot be told leaves no end to start from.
  if (!RecordInputSize(log, size)) FailAndExit({"Error finding end of file!"}, exit_code::kFailure, Bell::Silent);
  WriteText("Filesize is ");
  WriteNumber(size);
  WriteText(" bytes");
  WriteLineEnd();
  WriteLineEnd();

  // The last byte is never read. A log of 0 or 1 bytes gives a negative start,
  // which the file layer refuses.
  const std::int64_t start = size - 2;
  if (!SeekRecordInput(log, start)) FailAndExit({"Error finding end of file!"}, exit_code::kFailure, Bell::Silent);

  program.CallerNumber.Clear();
  std::int64_t position = start;
  if (!ScanLogBackwards(log, start, program.settings.ModemString, g_block, program.CallerNumber, position)) {
    FailAndExit({"can't seek ", NumberText(position)}, exit_code::kLogReadFailed, Bell::Silent);
  }
  CloseRecordInput(log);

  if (program.CallerNumber.Empty()) return;
  WriteText("The caller's phone number is: ");
  SetForeground(kYellow);
  WriteText(program.CallerNumber);
  WriteLineEnd();
  SetForeground(kLightGrey);
}
