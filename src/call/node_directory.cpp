#include "call/node_directory.h"

#include "call/record_paths.h"
#include "call/node_context.h"

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NodeDirectory() {
  if (!node.settingsRead) return "";
  const NodeEnvironment& environment = node.environment;
  const bool logFileAlone = environment.callerIdSource == kSourceLog && environment.mailerLog.empty();
  if (!logFileAlone) return node.logFile.empty() ? "" : DirectoryOf(node.logFile);
  return DirectoryOf(LogFileRecordPath());
}
