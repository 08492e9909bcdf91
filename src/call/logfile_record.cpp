#include "call/logfile_record.h"

#include "files/resolve_path.h"
#include "call/node_context.h"
#include "call/position_record.h"
#include "program/context.h"

std::string LogFileRecordPath() {
  std::string output;
  ResolvePath(program.settings.OutputFile.View(), output);
  const std::size_t outputSlash = output.rfind('/');
  const std::string directory = outputSlash == std::string::npos ? "" : output.substr(0, outputSlash + 1);
  const std::size_t logSlash = node.logFile.rfind('/');
  const std::string name = logSlash == std::string::npos ? node.logFile : node.logFile.substr(logSlash + 1);
  return directory + name + kPositionRecordSuffix;
}
