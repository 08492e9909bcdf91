#include "call/node_environment.h"

#include <cstdlib>

namespace {

std::string Value(const char* name, const char* byDefault) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : byDefault;
}

}  // namespace

NodeEnvironment ReadNodeEnvironment() {
  NodeEnvironment environment;
  environment.config = Value("TOLVA_CONFIG", kDefaultConfig);
  environment.bbs = Value("BBS", kDefaultBbs);
  environment.callerIdSource = Value("CALLER_ID_SOURCE", kSourceLog);
  environment.mailerLog = Value("MAILER_LOG", "");
  environment.batch = Value("TOLVA_BATCH", "");
  environment.consoleLog = Value("TOLVA_CONSOLE_LOG", "");
  environment.terminal = Value("TOLVA_TERMINAL", "");
  environment.tolva = Value("TOLVA", "");
  environment.timeout = Value("TOLVA_TIMEOUT", "");
  const char* callerId = std::getenv("CALLER_ID");
  environment.callerIdSet = callerId != nullptr;
  environment.callerId = callerId != nullptr ? callerId : "";
  environment.device = Value("DEVICE", "");
  return environment;
}

bool TolvaTimeoutSeconds(const std::string& value, int& seconds) {
  seconds = kDefaultTolvaTimeout;
  if (value.empty()) return true;
  // Digits alone: no sign, space or unit; at most the digits of the highest.
  if (value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  int given = 0;
  for (const char digit : value) given = given * 10 + (digit - '0');
  if (given < kLeastTolvaTimeout || given > kMostTolvaTimeout) return false;
  seconds = given;
  return true;
}
