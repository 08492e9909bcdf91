#include "run/tolva_run.h"

#include <fcntl.h>

#include <cstdlib>

#include "autologin/find_caller.h"
#include "autologin/login_parameter.h"
#include "autologin/write_login_batch.h"
#include "callerid/scan_mailer_log.h"
#include "callerid/write_caller_file.h"
#include "config/read_settings.h"
#include "console/console.h"
#include "files/file_calls.h"
#include "program/context.h"
#include "program/end_program.h"
#include "run/banner.h"
#include "run/signals.h"

namespace {

constexpr char kLoginWordVariable[] = "TOLVA_LOGIN_FD";

// The word of the parameter WriteLoginBatch put into the line; none when it
// carries no name ("-j" alone).
void TellLoginWord(int fd) {
  ShortText word = LoginParameter(program.matchedUser, program.settings.AllowPassword);
  word.Delete(word.Length(), 1);  // the space that ends it
  if (word.Length() > 2) WriteAllBytes(fd, word.View().data(), word.Length());
}

}  // namespace

void RunTolva(const char* configArgument, int loginWordFd, bool settingsRead) {
  // Signals are routed before the console changes the terminal's mode.
  RouteSignals();
  program.configArgument = configArgument;

  PrepareConsole();
  ShowBanner();
  if (!settingsRead) ReadSettings();
  ScanMailerLog();
  WriteCallerFile();
  if (!program.settings.DisableAutologin) {
    FindCaller();
    WriteLoginBatch();
    if (loginWordFd >= 0) TellLoginWord(loginWordFd);
  }
  EndProgram(exit_code::kSuccess);
}

int LoginWordDescriptorFromEnvironment() {
  const char* value = std::getenv(kLoginWordVariable);
  if (value == nullptr || *value < '0' || *value > '9') return -1;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  // The standard descriptors are the console's and the caller's, never the word's.
  if (*end != '\0' || fd <= 2 || fd > 65535 || fcntl(static_cast<int>(fd), F_GETFD) < 0) return -1;
  return static_cast<int>(fd);
}
