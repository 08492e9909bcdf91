#include "call/record_paths.h"

#include "files/resolve_path.h"
#include "call/node_context.h"
#include "call/position_record.h"
#include "program/context.h"

std::string MailerLogRecordPath() { return node.logFile + kPositionRecordSuffix; }

std::string LogFileRecordPath() {
  std::string output;
  ResolvePath(program.settings.OutputFile.View(), output);
  const std::size_t outputSlash = output.rfind('/');
  const std::string directory = outputSlash == std::string::npos ? "" : output.substr(0, outputSlash + 1);
  const std::size_t logSlash = node.logFile.rfind('/');
  const std::string name = logSlash == std::string::npos ? node.logFile : node.logFile.substr(logSlash + 1);
  return directory + name + kPositionRecordSuffix;
}

std::vector<UnusedRecord> UnusedRecords() {
  const NodeEnvironment& environment = node.environment;
  const bool fromLog = environment.callerIdSource == kSourceLog;
  const bool fromMailer = fromLog && !environment.mailerLog.empty();
  const std::string mailerRecord = MailerLogRecordPath();
  const std::string logFileRecord = LogFileRecordPath();
  std::vector<UnusedRecord> unused;
  if (!fromMailer && !(fromLog && mailerRecord == logFileRecord)) unused.push_back({mailerRecord, "MAILER_LOG"});
  if ((!fromLog || fromMailer) && logFileRecord != mailerRecord) unused.push_back({logFileRecord, "LOGFILE alone"});
  return unused;
}
