#include "call/node_configuration.h"

#include <sys/stat.h>

#include "config/read_settings.h"
#include "files/resolve_path.h"
#include "call/node_context.h"
#include "program/context.h"

bool ConfigurationIsNoRegularFile() {
  struct stat status;
  return stat(node.environment.config.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

bool ReadNodeConfiguration(std::string& failure, std::uint8_t& failureCode) {
  program.configArgument = node.environment.config.c_str();
  if (!ReadSettingsReporting(failure, failureCode)) return false;
  ResolvePath(program.settings.LogFile.View(), node.logFile);
  node.modemString = program.settings.ModemString.View();
  node.settingsRead = true;
  return true;
}
